// What the extractor accepts from an archive: entry names, entry types, name clashes,
// answer lengths and the main-file rule. Pure functions over names and numbers; no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "QORXSampleZipUtilities.h"
#include "messages.h"

namespace qorx::policy {

// Each caller buffer holds this many wide characters, terminator included.
inline constexpr std::size_t kAnswerBufferWideChars = QORX_ZIP_ANSWER_BUFFER_WIDE_CHARS;
inline constexpr std::size_t kMaxAnswerWideChars = kAnswerBufferWideChars - 1;

// Rules that depend on where files land. windowsNames adds the hazards of Windows file
// names (':' of drive letters and alternate data streams, reserved device names, trailing
// dot or space, <>"|?*) and makes '\' a separator of the archive path. A backslash in
// an entry name is refused on every platform.
struct NamePolicy {
  bool windowsNames = false;
};

enum class NameVerdict {
  kOk,
  kAbsolutePath,
  kDriveLetter,
  kBackslash,
  kDotComponent,
  kEmptyComponent,
  kControlCharacter,
  kInvalidUtf8,
  kWindowsName,
};

// An accepted entry name split into its components (never empty, no '.', '..' or "").
struct EntryName {
  std::vector<std::string> components;
  bool isFolder = false;  // the name ended with '/'

  std::string Joined() const;  // components joined by '/', without a trailing '/'
  const std::string& BaseName() const { return components.back(); }
  std::size_t Depth() const { return components.size() - 1; }
};

// Checks a UTF-8 entry name as libzip decoded it and splits it; one leading "./" is
// dropped first (components and Joined() never show it). On anything but kOk the output
// is unspecified.
NameVerdict ParseEntryName(std::string_view utf8Name, const NamePolicy& rules, EntryName& out);

Reason ReasonFor(NameVerdict verdict);

// Windows hazards of one component, used when NamePolicy::windowsNames is set.
// Reserved: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-COM9, LPT0-LPT9 and COM/LPT with a
// superscript digit 1, 2 or 3, in any ASCII case, alone or before an extension (spaces
// before the dot included).
bool IsWindowsReservedName(std::string_view component);
bool HasWindowsForbiddenCharacter(std::string_view component);
bool HasTrailingDotOrSpace(std::string_view component);

// Entry types, from the external attributes and from the extra fields that carry Unix
// file types.
enum class EntryKind { kOrdinary, kLink, kSpecial };

// Host systems whose external attributes carry a Unix mode in their high 16 bits.
inline constexpr std::uint8_t kHostUnix = 3;
inline constexpr std::uint8_t kHostOsX = 19;

EntryKind ClassifyExternalAttributes(std::uint8_t madeByHost, std::uint32_t externalAttributes);

// The two extra fields that can name a link target or a device.
inline constexpr std::uint16_t kPkwareUnixExtraId = 0x000D;
inline constexpr std::uint16_t kAsiUnixExtraId = 0x756E;

EntryKind ClassifyExtraField(std::uint16_t id, const std::uint8_t* data, std::size_t lengthBytes);

// ASCII letters folded to lower case; other bytes unchanged.
std::string FoldAsciiCase(std::string_view text);

enum class ClashVerdict { kOk, kDuplicate, kFileFolderClash };

Reason ReasonFor(ClashVerdict verdict);

// The names of one archive, compared with ASCII case folded: refuses a second entry of
// one name (a trailing '/' ignored) and a file whose name is also a folder of another
// entry, in either order.
class NameSet {
 public:
  ClashVerdict Add(const EntryName& name);

 private:
  enum class Kind { kFile, kFolder, kImpliedFolder };
  std::unordered_map<std::string, Kind> kinds_;
};

// Base names of the files that land side by side with path change.
class FlatNameSet {
 public:
  bool Add(std::string_view baseName);  // false: that name (ASCII case folded) is taken

 private:
  std::unordered_set<std::string> names_;
};

// Wide characters of a UTF-8 text, as the caller will receive it.
std::size_t WideLength(std::string_view utf8);

// Whether directory + separator + relative path fits a caller buffer.
bool FitsAnswer(std::size_t directoryWideChars, std::string_view relativeUtf8);

// Model extensions, compared exactly.
bool HasModelExtension(std::string_view name);

// The name without its extension (from the last '.' that is not the first character).
std::string_view StemOf(std::string_view name);

// The file name without extension of an archive path given as UTF-8 text (the platform's
// Utf8Text of the caller's path); '\\' also ends a folder with windowsNames.
std::string ArchiveStem(std::string_view archivePathUtf8, const NamePolicy& rules);

enum class MainFileOutcome { kChosen, kNone, kAmbiguous };

struct MainFileChoice {
  MainFileOutcome outcome = MainFileOutcome::kNone;
  std::size_t chosen = 0;                // index into the paths, when kChosen
  std::vector<std::size_t> finalists;    // the candidates left, when kAmbiguous
};

// The main file among the regular files of an archive, given by their '/'-joined archive
// paths: (1) not under "__MACOSX/" and not named "._*"; (2) only those with a model
// extension if any has one; (3) only the shallowest; (4) the single one left, else the
// one whose stem equals the archive's stem.
MainFileChoice ChooseMainFile(const std::vector<std::string_view>& filePaths, std::string_view archiveStem);

}  // namespace qorx::policy
