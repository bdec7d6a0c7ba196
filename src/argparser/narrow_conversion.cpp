// The bounded narrow conversion and its six forms.
#include "narrow_conversion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>

#include "QORAopUtilities.h"
#include "console.h"
#include "messages.h"
#include "platform/platform.h"

namespace qora::argparser {

namespace m = qora::messages;

// Each limit is the size of the member the form converts into: a value of that many
// wide characters or more is refused.
inline constexpr std::size_t kFormatLimitWideChars = sizeof(QORAArgParser::pszInputFormat);
inline constexpr std::size_t kUnitLimitWideChars = sizeof(QORAArgParser::pszTargetUnit);
inline constexpr std::size_t kRepresentationLimitWideChars = sizeof(QORAArgParser::pszRepresentation);
inline constexpr std::size_t kInputSchemaLimitWideChars = sizeof(QORAArgParser::pszInputPschema);
// A resized member stops the build here, because its limit decides which values are accepted and
// is the number printed in the length message.
static_assert(kFormatLimitWideChars == 25 && kUnitLimitWideChars == 20 && kRepresentationLimitWideChars == 256 &&
                  kInputSchemaLimitWideChars == QORAOP_PATH_CHARACTERS,
              "the limits of the narrow forms");

const NarrowForm kInputFormatForm = {kFormatLimitWideChars, m::kInputFormatTooLong, m::kInputFormatInvalid, false};
// With no length message, an output format of 25 characters or more fails with status 1 alone.
const NarrowForm kOutputFormatForm = {kFormatLimitWideChars, nullptr, m::kOutputFormatInvalid, false};
const NarrowForm kTargetUnitForm = {kUnitLimitWideChars, m::kTargetUnitTooLong, m::kTargetUnitInvalid, false};
const NarrowForm kSourceUnitForm = {kUnitLimitWideChars, m::kSourceUnitTooLong, m::kSourceUnitInvalid, false};
const NarrowForm kRepresentationForm = {kRepresentationLimitWideChars, m::kRepresentationTooLong, m::kRepresentationInvalid,
                                        false};
const NarrowForm kInputSchemaForm = {kInputSchemaLimitWideChars, m::kInputSchemaTooLong, m::kInputSchemaInvalid, true};

namespace {

// ASCII is the one range that every C runtime's "C" locale maps to itself, byte for
// byte: such values need no locale at all.
bool IsAscii(const wchar_t* value, std::size_t length) {
  // An empty value passes without a single comparison. The unsigned cast turns a negative wchar_t,
  // possible where the type is signed, into a huge number, so it counts as non-ASCII.
  for (std::size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned long>(value[i]) > 0x7FUL) return false;
  }
  return true;
}

// Writes no terminator: the caller must have zero-filled dest and checked that length is below its
// size. The constant result lets it share one conditional expression with the locale conversion.
bool CopyAscii(const wchar_t* value, std::size_t length, char* dest) {
  for (std::size_t i = 0; i < length; ++i) dest[i] = static_cast<char>(value[i]);
  return true;
}

}  // namespace

int ConvertBounded(const wchar_t* value, char* dest, std::size_t destSize, const NarrowForm& form) {
  if (value == nullptr || dest == nullptr) return 1;
  const std::size_t length = std::wcslen(value);
  // Both comparisons keep room for the terminator: with a limit of 25, 24 characters pass and 25
  // are refused. A destSize of 0 refuses every value, even an empty one.
  if (length >= form.limitWideChars || length >= destSize) {
    if (form.lengthMessage != nullptr) {
      console::Print(form.lengthMessage, value, static_cast<std::ptrdiff_t>(length), static_cast<int>(form.limitWideChars));
    }
    return 1;
  }
  // Cleared only after the length check, so a value that is too long leaves the earlier text in
  // place, which the event count in ApplyValue relies on.
  std::memset(dest, 0, destSize);
  saveLocaleCTYPE();
  const bool converted = IsAscii(value, length) ? CopyAscii(value, length, dest)
                                                : platform::NarrowUnderCLocale(dest, value, std::min(form.limitWideChars, destSize));
  // Set before the result is examined: a schema name with an unconvertible character still counts
  // as given, while one that is too long returned earlier and does not.
  if (form.setsInputSchemaFlag) QORAArgParser::isPSchemaSet = true;
  // By now the earlier text in dest is gone, unlike after a length refusal.
  if (!converted) {
    console::Print(form.invalidMessage, value);
    return 1;
  }
  return 0;
}

}  // namespace qora::argparser

int QORAArgParser::GetInputFormat(const wchar_t* value, char* dest, std::size_t destSize) {
  return qora::argparser::ConvertBounded(value, dest, destSize, qora::argparser::kInputFormatForm);
}

int QORAArgParser::GetOutputFormat(const wchar_t* value, char* dest, std::size_t destSize) {
  return qora::argparser::ConvertBounded(value, dest, destSize, qora::argparser::kOutputFormatForm);
}
