// Status codes of the two entry points and the one-line reasons printed with them.
// Every fixed text is defined here once; printing happens only through Report().
#pragma once

#include <cstddef>
#include <string_view>

namespace qorx {

// Results of ExtractUtilFunction and ReleaseDocument (documented in the public header).
enum class Status : int {
  kOk = 0,
  kInternal = 1,
  kCannotOpen = 2,
  kBadArchive = 3,
  kUnsafeName = 4,
  kSpecialEntry = 5,
  kUnsupported = 6,
  kNameClash = 7,
  kLimitExceeded = 8,
  kMainFile = 9,
  kWriteFailed = 10,
  kNameTooLong = 11,
  kTempDir = 12,
  kBadSetting = 13,
  kBadArgument = 14,
  kNotOurs = 15,
  kRemoveFailed = 16,
  kOverlapping = 17,
  kNoDescriptors = 18,
  kUnsafeTempRoot = 19,
};

// Why an operation failed; each reason has one status and one fixed text.
enum class Reason : std::size_t {
  kInternal,
  kNullArgument,
  kCannotOpen,
  kNotRegularFile,
  kCannotRead,
  kEmptyArchive,
  kNotZip,
  kDamaged,
  kEntryCrc,
  kEntrySize,
  kEntryUnreadable,
  kOverlappingEntries,
  kAbsolutePath,
  kDriveLetter,
  kBackslash,
  kDotComponent,
  kEmptyComponent,
  kControlCharacter,
  kInvalidUtf8,
  kWindowsName,
  kLinkEntry,
  kSpecialEntry,
  kEncrypted,
  kUnsupportedMethod,
  kDuplicateName,
  kFileFolderClash,
  kFlatDuplicate,
  kTooManyEntries,
  kTooManyBytes,
  kExpansionRatio,
  kNoMainFile,
  kAmbiguousMainFile,
  kNoSpace,
  kWriteFailed,
  kNameTooLong,
  kTempRootTooLong,
  kTempDirFailed,
  kBadSetting,
  kNotOurs,
  kRemoveFailed,
  kNoDescriptors,
  kUnsafeTempRoot,
  kCount,
};

// Every line starts with this.
inline constexpr std::string_view kMessagePrefix = "QORXSampleZipUtilities: ";

Status StatusOf(Reason reason);
std::string_view TextOf(Reason reason);

// Writes "QORXSampleZipUtilities: <text>: <subject>\n" to stderr as bytes. The subject is
// UTF-8 (or the lossless bytes of a path); control characters in it (C0, DEL and C1) and
// bytes outside valid UTF-8 are each shown as '?', so that the message stays one line and
// sends a terminal no escape sequence. Returns the reason's status.
Status Report(Reason reason, std::string_view subject);

}  // namespace qorx
