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

inline constexpr std::size_t kFormatLimit = 25;
inline constexpr std::size_t kUnitLimit = 20;
inline constexpr std::size_t kRepresentationLimit = 256;
inline constexpr std::size_t kInputSchemaLimit = 512;

const NarrowForm kInputFormatForm = {kFormatLimit, m::kInputFormatTooLong, m::kInputFormatInvalid, false};
const NarrowForm kOutputFormatForm = {kFormatLimit, nullptr, m::kOutputFormatInvalid, false};
const NarrowForm kTargetUnitForm = {kUnitLimit, m::kTargetUnitTooLong, m::kTargetUnitInvalid, false};
const NarrowForm kSourceUnitForm = {kUnitLimit, m::kSourceUnitTooLong, m::kSourceUnitInvalid, false};
const NarrowForm kRepresentationForm = {kRepresentationLimit, m::kRepresentationTooLong, m::kRepresentationInvalid,
                                        false};
const NarrowForm kInputSchemaForm = {kInputSchemaLimit, m::kInputSchemaTooLong, m::kInputSchemaInvalid, true};

namespace {

// ASCII is the one range that every C runtime's "C" locale maps to itself, byte for
// byte: such values need no locale at all.
bool IsAscii(const wchar_t* value, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned long>(value[i]) > 0x7FUL) return false;
  }
  return true;
}

bool CopyAscii(const wchar_t* value, std::size_t length, char* dest) {
  for (std::size_t i = 0; i < length; ++i) dest[i] = static_cast<char>(value[i]);
  return true;
}

}  // namespace

int ConvertBounded(const wchar_t* value, char* dest, std::size_t destSize, const NarrowForm& form) {
  if (value == nullptr || dest == nullptr) return 1;
  const std::size_t length = std::wcslen(value);
  if (length >= form.limit || length >= destSize) {
    if (form.lengthMessage != nullptr) {
      console::Print(form.lengthMessage, value, static_cast<std::ptrdiff_t>(length), static_cast<int>(form.limit));
    }
    return 1;
  }
  std::memset(dest, 0, destSize);
  saveLocaleCTYPE();
  const bool converted = IsAscii(value, length) ? CopyAscii(value, length, dest)
                                                : platform::NarrowUnderCLocale(dest, value, std::min(form.limit, destSize));
  if (form.setsInputSchemaFlag) QORAArgParser::isPSchemaSet = true;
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
