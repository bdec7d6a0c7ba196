// The reason table (status and text of every failure) and the one place that prints.
#include "messages.h"

#include <array>
#include <cstdio>
#include <string>

#include "lossless_utf8.h"

namespace qorx {
namespace {

// A row ties a Reason, the precise cause that is printed, to the coarser Status that callers
// receive. Several reasons may share one status: kNoSpace and kWriteFailed both give
// Status::kWriteFailed, and only the text tells them apart.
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
    {Reason::kOverlappingEntries, Status::kOverlapping, "entries overlap each other or the central directory"},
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
    {Reason::kExpansionRatio, Status::kLimitExceeded, "the archive expands more than 1100 times its compressed data"},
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

// Compares each row's reason with its index. A forgotten row is caught too: the array is sized by
// kCount, so the missing rows at the end are zero-filled, and their reason 0 matches only index 0.
// Whether a row has the right status or text is not checked.
constexpr bool RowsInEnumOrder() {
  for (std::size_t i = 0; i < kReasons.size(); ++i) {
    if (static_cast<std::size_t>(kReasons[i].reason) != i) return false;
  }
  return true;
}
// InfoOf indexes the table by the enum value instead of searching it, so a row out of place would
// give another reason's status and text.
static_assert(RowsInEnumOrder(), "kReasons rows must follow the order of enum Reason");

// The reason must be a real one: kCount is the table's size, one past the last row, and the index
// is not checked.
const ReasonInfo& InfoOf(Reason reason) { return kReasons[static_cast<std::size_t>(reason)]; }

// What stands in a message for a character or byte that must not reach a terminal as it is.
constexpr char kShownInstead = '?';

// C0 controls and DEL, and the C1 controls U+0080 to U+009F (CSI, OSC, ST among them).
bool IsControl(char32_t codePoint) { return codePoint < 0x20U || (codePoint >= 0x7FU && codePoint <= 0x9FU); }

// The subject as a terminal may show it on one line: every control character and every
// byte outside valid UTF-8 becomes one kShownInstead.
void AppendShown(std::string& line, std::string_view subject) {
  // Each pass removes at least one byte, so the loop ends even on a subject that is wholly
  // malformed.
  while (!subject.empty()) {
    char32_t codePoint = 0;
    // A length of 0 means that no valid sequence starts here; codePoint is then not looked at,
    // since the test below stops at the length.
    const std::size_t length = qora::text::DecodeUtf8Sequence(subject, codePoint);
    if (length == 0 || IsControl(codePoint)) {
      line.push_back(kShownInstead);
    } else {
      // The original bytes are copied, not encoded again, so valid text other than controls comes
      // out unchanged.
      line.append(subject.substr(0, length));
    }
    // A malformed byte is skipped alone and decoding resumes at the next one: FF 41 is shown as
    // "?A". A valid control character goes as a whole, so the two bytes C2 9B give a single '?'.
    subject.remove_prefix(length == 0 ? 1 : length);
  }
}

}  // namespace

// For callers that need the status without printing anything; Report is the one that prints.
Status StatusOf(Reason reason) { return InfoOf(reason).status; }

// The view points at a string literal in the table, so it stays valid for the whole run and needs
// no copy.
std::string_view TextOf(Reason reason) { return InfoOf(reason).text; }

// Returns the status of the reason so that a caller can print and fail in one statement, as
// Release does with return Report(...). The subject may be raw text such as a path, since it is
// filtered before it is printed.
Status Report(Reason reason, std::string_view subject) {
  // Looked up outside the try block, because the return at the end needs it even when building the
  // line fails.
  const ReasonInfo& info = InfoOf(reason);
  try {
    std::string line;
    // The 3 covers ": " and the newline. AppendShown never lengthens the subject, as each '?'
    // replaces at least one byte, so this reservation is enough for the whole line.
    line.reserve(kMessagePrefix.size() + info.text.size() + subject.size() + 3);
    line.append(kMessagePrefix).append(info.text).append(": ");
    AppendShown(line, subject);
    line.push_back('\n');
    // The line goes out in one call, not piece by piece, which keeps reports from several threads
    // from mixing within a line. The result is ignored: a failed write to stderr does not change
    // the status returned.
    std::fwrite(line.data(), 1, line.size(), stderr);
  } catch (...) {
    // Out of memory while building the line: the status still tells the caller.
  }
  return info.status;
}

}  // namespace qorx
