// The reason table (status and text of every failure) and the one place that prints.
#include "messages.h"

#include <array>
#include <cstdio>
#include <string>

namespace qorx {
namespace {

struct ReasonInfo {
  Reason reason;
  Status status;
  std::string_view text;
};

// One row per Reason, in the enum's order (checked below at compile time).
constexpr std::array<ReasonInfo, static_cast<std::size_t>(Reason::kCount)> kReasons{{
    {Reason::kInternal, Status::kInternal, "internal failure"},
    {Reason::kNullArgument, Status::kBadArgument, "null pointer argument"},
    {Reason::kCannotOpen, Status::kCannotOpen, "cannot open the archive"},
    {Reason::kNotRegularFile, Status::kCannotOpen, "the archive is not a regular file"},
    {Reason::kCannotRead, Status::kCannotOpen, "cannot read the archive"},
    {Reason::kEmptyArchive, Status::kBadArchive, "the archive is empty"},
    {Reason::kNotZip, Status::kBadArchive, "not a zip archive"},
    {Reason::kDamaged, Status::kBadArchive, "the archive is damaged"},
    {Reason::kEntryCrc, Status::kBadArchive, "entry data fails its CRC check"},
    {Reason::kEntrySize, Status::kBadArchive, "entry size differs from its header"},
    {Reason::kEntryUnreadable, Status::kBadArchive, "entry data cannot be read"},
    {Reason::kAbsolutePath, Status::kUnsafeName, "unsafe entry name (absolute path)"},
    {Reason::kDriveLetter, Status::kUnsafeName, "unsafe entry name (drive letter)"},
    {Reason::kBackslash, Status::kUnsafeName, "unsafe entry name (backslash)"},
    {Reason::kDotComponent, Status::kUnsafeName, "unsafe entry name ('.' or '..' component)"},
    {Reason::kEmptyComponent, Status::kUnsafeName, "unsafe entry name (empty component)"},
    {Reason::kControlCharacter, Status::kUnsafeName, "unsafe entry name (control character)"},
    {Reason::kInvalidUtf8, Status::kUnsafeName, "unsafe entry name (not valid UTF-8)"},
    {Reason::kWindowsName, Status::kUnsafeName, "unsafe entry name (not allowed on Windows)"},
    {Reason::kLinkEntry, Status::kSpecialEntry, "symbolic or hard link entry"},
    {Reason::kSpecialEntry, Status::kSpecialEntry, "device, FIFO or socket entry"},
    {Reason::kEncrypted, Status::kUnsupported, "encrypted entry"},
    {Reason::kUnsupportedMethod, Status::kUnsupported, "unsupported compression method"},
    {Reason::kDuplicateName, Status::kNameClash, "duplicate entry name"},
    {Reason::kFileFolderClash, Status::kNameClash, "a file and a folder share a name"},
    {Reason::kFlatDuplicate, Status::kNameClash, "two files share a name after path change"},
    {Reason::kTooManyEntries, Status::kLimitExceeded, "more entries than the limit"},
    {Reason::kTooManyBytes, Status::kLimitExceeded, "extracted size exceeds the limit"},
    {Reason::kExpansionRatio, Status::kLimitExceeded, "the archive expands more than 1100 times its size"},
    {Reason::kNoMainFile, Status::kMainFile, "no file to open in the archive"},
    {Reason::kAmbiguousMainFile, Status::kMainFile, "more than one main file candidate"},
    {Reason::kNoSpace, Status::kWriteFailed, "not enough free space"},
    {Reason::kWriteFailed, Status::kWriteFailed, "cannot write the extracted file"},
    {Reason::kNameTooLong, Status::kNameTooLong, "extracted path too long"},
    {Reason::kTempRootTooLong, Status::kNameTooLong, "temporary directory path too long"},
    {Reason::kTempDirFailed, Status::kTempDir, "cannot create the temporary directory"},
    {Reason::kBadSetting, Status::kBadSetting, "invalid limit setting"},
    {Reason::kNotOurs, Status::kNotOurs, "not a directory made by this extractor"},
    {Reason::kRemoveFailed, Status::kRemoveFailed, "cannot remove the temporary directory"},
    {Reason::kNoDescriptors, Status::kNoDescriptors, "too many open files"},
    {Reason::kUnsafeTempRoot, Status::kUnsafeTempRoot, "unsafe temporary root (others may replace what is made in it)"},
}};

constexpr bool RowsInEnumOrder() {
  for (std::size_t i = 0; i < kReasons.size(); ++i) {
    if (static_cast<std::size_t>(kReasons[i].reason) != i) return false;
  }
  return true;
}
static_assert(RowsInEnumOrder(), "kReasons rows must follow the order of enum Reason");

const ReasonInfo& InfoOf(Reason reason) { return kReasons[static_cast<std::size_t>(reason)]; }

bool IsControl(unsigned char byte) { return byte < 0x20U || byte == 0x7FU; }

}  // namespace

Status StatusOf(Reason reason) { return InfoOf(reason).status; }

std::string_view TextOf(Reason reason) { return InfoOf(reason).text; }

Status Report(Reason reason, std::string_view subject) {
  const ReasonInfo& info = InfoOf(reason);
  try {
    std::string line;
    line.reserve(kMessagePrefix.size() + info.text.size() + subject.size() + 3);
    line.append(kMessagePrefix).append(info.text).append(": ");
    for (char c : subject) line.push_back(IsControl(static_cast<unsigned char>(c)) ? '?' : c);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
  } catch (...) {
    // Out of memory while building the line: the status still tells the caller.
  }
  return info.status;
}

}  // namespace qorx
