// The option loop: the option table (option_table.h) walked in its fixed order by one
// loop, with the handlers of the path, wide-name, text and integer options, and the
// expansion of archive pairs.
#include <array>
#include <cstddef>
#include <cwchar>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "QORAopUtilities.h"
#include "archive/archive_expansion.h"
#include "archive/temporary_directories.h"
#include "console.h"
#include "messages.h"
#include "narrow_conversion.h"
#include "option_table.h"
#include "platform/platform.h"
#include "switch_handlers.h"

namespace {

namespace ap = qora::argparser;
using ap::Extra;
using ap::kOptions;
using ap::kWideBufferCharacters;
using ap::OptionRow;
using ap::ValueKind;
using S = QORAArgParser;

// The lookup: the rows grouped by the length of their text, in table order within each
// group, derived from the table at compile time. An argument is compared only with the
// rows of its own length, in the order of the table, so the first match is the same row
// as in a walk over the whole table.
constexpr std::size_t kLongestOption = 32;  // "-optFlattenManufacturingFeatures"
constexpr std::size_t kRowCount = std::size(kOptions);

struct LengthIndex {
  // Rows of length L are rows[start[L]] up to rows[start[L + 1]].
  std::array<std::size_t, kLongestOption + 2> start;
  std::array<std::size_t, kRowCount> rows;
};

constexpr LengthIndex MakeLengthIndex() {
  LengthIndex index{};
  std::size_t next = 0;
  for (std::size_t length = 0; length <= kLongestOption; ++length) {
    index.start[length] = next;
    for (std::size_t r = 0; r < kRowCount; ++r) {
      if (kOptions[r].textLength == length) index.rows[next++] = r;
    }
  }
  index.start[kLongestOption + 1] = next;
  return index;
}
constexpr LengthIndex kByLength = MakeLengthIndex();
static_assert(kByLength.start[kLongestOption + 1] == kRowCount,
              "every option text has at most kLongestOption characters");

// The argument's length, counted only as far as an option text can reach: longer
// arguments give kLongestOption + 1.
std::size_t OptionLength(const wchar_t* argument) {
  std::size_t n = 0;
  while (n <= kLongestOption && argument[n] != L'\0') ++n;
  return n;
}

bool SameText(const wchar_t* a, const wchar_t* b, std::size_t length) {
  for (std::size_t k = 0; k < length; ++k) {
    if (a[k] != b[k]) return false;
  }
  return true;
}

// The first row that matches the argument; null when none does.
const OptionRow* FindOption(const wchar_t* argument) {
  const std::size_t length = OptionLength(argument);
  if (length > kLongestOption) return nullptr;
  for (std::size_t k = kByLength.start[length]; k < kByLength.start[length + 1]; ++k) {
    const OptionRow& row = kOptions[kByLength.rows[k]];
    if (row.ignoreCase ? qora::platform::WideCompareIgnoreCase(argument, row.text) == 0
                       : SameText(argument, row.text, length)) {
      return &row;
    }
  }
  return nullptr;
}

int CopyViewName(const wchar_t* value, wchar_t* member) {
  const std::size_t length = std::wcslen(value);
  if (length >= kWideBufferCharacters) {
    qora::console::Print(qora::messages::kViewnameTooLong, value, static_cast<std::ptrdiff_t>(length),
                         static_cast<int>(kWideBufferCharacters));
    return 1;
  }
  std::wmemset(member, L'\0', kWideBufferCharacters);
  std::wmemcpy(member, value, length);
  return 0;
}

// The row's handler for its value; the result is the step's status.
int ApplyValue(const OptionRow& row, const wchar_t* value, const QORAArgParser& parser) {
  switch (row.kind) {
    case ValueKind::Path: {
      if (row.extra == Extra::Report) S::_reportGeneration = true;
      if (row.extra == Extra::Config) S::_configOverride = true;
      const int status = getFilename(value, row.wide, kWideBufferCharacters);
      if (row.extra == Extra::ListFile) {
        S::checkForInputFileArg = false;
        S::checkForOutputFileArg = false;
      }
      return status;
    }
    case ValueKind::WideName:
      return CopyViewName(value, row.wide);
    case ValueKind::Text: {
      const int status = ap::ConvertBounded(value, row.narrow, row.narrowBytes, *row.form);
      // Also after a refusal: the count then comes from the text kept from before.
      if (row.extra == Extra::EventCount) S::nb_events = qora::platform::NarrowToInt(S::inputNbEvents);
      return status;
    }
    case ValueKind::Integer:
      *row.integer = qora::platform::WideToInt(value);
      return 0;
    case ValueKind::Switch:
      return ap::ApplySwitch(*row.rule, value, parser);
    case ValueKind::Flag:
      break;
  }
  return 0;
}

// Each of the three buffers of one archive extraction, in wide characters.
constexpr std::size_t kArchiveBufferWideChars = QORAOP_PATH_CHARACTERS;

// The vector the option loop runs over: the caller's entries (only read, never released
// here), with the archive pairs replaced by the companion's answers, which it owns. One
// copy of the caller's pointers, made at the first replacement; like the caller's vector
// it ends with a null entry.
class RebuiltVector {
 public:
  RebuiltVector(int count, wchar_t** original) : count_(count), original_(original) {}
  wchar_t** Entries() { return entries_.empty() ? original_ : entries_.data(); }
  void Replace(int position, std::unique_ptr<wchar_t[]> text) {
    if (entries_.empty()) {
      const auto count = static_cast<std::size_t>(count_);
      entries_.assign(original_, original_ + count);
      entries_.push_back(nullptr);
      owned_.resize(count);
    }
    const auto at = static_cast<std::size_t>(position);
    entries_[at] = text.get();
    owned_[at] = std::move(text);  // an answer replaced in its turn is released here
  }

 private:
  int count_;
  wchar_t** original_;
  std::vector<wchar_t*> entries_;
  std::vector<std::unique_ptr<wchar_t[]>> owned_;
};

}  // namespace

int QORAArgParser::ParseConvertedArgs(int count, wchar_t** wideArgv) {
  // Each archive pair is replaced by the companion's answer and the whole vector is then
  // parsed again from the start, its result the result of the call: a further archive
  // pair is expanded by that parse in the same way. Done here as a loop over one rebuilt
  // vector, so that memory stays linear and the stack flat in the number of pairs.
  RebuiltVector vector(count, wideArgv);
  // Where a pass may start, and the statuses it starts with: see the end of the loop.
  int resumeAt = 1;
  int resumeStatus = 0;
  for (;;) {
    if (validateArgCount(count) != 0) return 1;
    wchar_t** const argv = vector.Entries();
    const std::size_t outputBefore = qora::console::OutputEvents();
    int status = resumeStatus;
    int archiveAt = 0;  // the position of an archive word to expand, when not 0
    qora::archive::ArchiveForm form = qora::archive::ArchiveForm::None;
    int i = resumeAt;
    while (i < count) {
      const wchar_t* argument = argv[i];
      const OptionRow* row = FindOption(argument);
      const bool isLast = i + 1 >= count;
      if (row == nullptr) {
        form = qora::archive::TranslatorArchiveForm(argument);
        if (form == qora::archive::ArchiveForm::None) {
          qora::console::Print(qora::messages::kInvalidArgument, argument);
          return 1;  // nothing after it is looked at, and no required-file check
        }
        if (isLast) {  // an archive word without its archive: the missing-value rule
          printHelp();
          status = 1;
          break;
        }
        archiveAt = i;  // this pass goes no further, and its statuses are not kept
        break;
      }
      if (row->kind == ValueKind::Flag) {
        ap::ApplySwitch(*row->rule, nullptr, *this);
        i += 1;
        continue;
      }
      if (isLast) {  // the missing-value rule
        printHelp();
        status = 1;
        break;
      }
      status |= ApplyValue(*row, argv[i + 1], *this);
      i += 2;
    }
    if (archiveAt == 0) return status | validateRequiredFilenames();

    qora::archive::ArchiveAnswer answer;
    const int extracted =
        qora::archive::ExtractArchive(argv[archiveAt + 1], form, kArchiveBufferWideChars, answer);
    if (extracted != 0) return extracted;  // nothing recorded, no required-file check
    // Recorded before the next pass: the directory is this parser's from now on,
    // whatever that pass makes of the answer.
    qora::archive::RecordDirectory(tempDirectories_, qora::archive::CompactCopy(answer.directory.get()));
    vector.Replace(archiveAt, qora::archive::CompactCopy(answer.optionWord.get()));
    vector.Replace(archiveAt + 1, qora::archive::CompactCopy(answer.file.get()));

    // The next pass goes over everything before the archive word again. When nothing came
    // out of that stretch (no message, no help), going over it again would only store the
    // same values in the same members, silently, with the same statuses: the next pass
    // then starts at the expanded pair with those statuses, which keeps many pairs
    // linear. Otherwise it starts from the beginning, so that every message and help of
    // the stretch appears again, as it must.
    const bool silent = qora::console::OutputEvents() == outputBefore;
    resumeAt = silent ? archiveAt : 1;
    resumeStatus = silent ? status : 0;
  }
}
