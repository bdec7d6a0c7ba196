// Entry-name, entry-type, clash, length and main-file rules of the extractor.
#include "entry_policy.h"

#include <algorithm>
#include <array>
#include <limits>

#include "lossless_utf8.h"

namespace qorx::policy {
namespace {

// EntryName::Joined, ParseEntryName and the NameSet keys share this one separator. No stored
// component contains it, so a joined name splits back into the same components.
constexpr char kSeparator = '/';
constexpr std::string_view kCurrentFolderPrefix = "./";
constexpr std::string_view kMacResourceFolder = "__MACOSX/";
constexpr std::string_view kMacResourcePrefix = "._";

constexpr std::array<std::string_view, 6> kModelExtensions{".bxt", ".bxb", ".abxt", ".abxb", ".x_t", ".x_b"};

// Kept in lower case because IsWindowsReservedName compares them with a stem already folded to
// lower case.
constexpr std::array<std::string_view, 6> kWindowsReservedStems{"con", "prn", "aux", "nul", "conin$", "conout$"};
constexpr std::array<std::string_view, 2> kWindowsNumberedStems{"com", "lpt"};
// The superscript digits that Windows also takes as port numbers: U+00B9, U+00B2, U+00B3.
constexpr std::array<std::string_view, 3> kWindowsSuperscriptDigits{"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
constexpr std::string_view kWindowsForbidden = "<>:\"|?*";

// Unix file types in the mode bits (the zip format's values, whatever the local system).
constexpr std::uint32_t kModeTypeMask = 0170000;
constexpr std::uint32_t kModeSocket = 0140000;
constexpr std::uint32_t kModeLink = 0120000;
constexpr std::uint32_t kModeRegular = 0100000;
constexpr std::uint32_t kModeBlockDevice = 0060000;
constexpr std::uint32_t kModeFolder = 0040000;
constexpr std::uint32_t kModeCharDevice = 0020000;
constexpr std::uint32_t kModeFifo = 0010000;

// Fixed parts of the two Unix extra fields; anything past them is a link target or a
// device number.
constexpr std::size_t kPkwareUnixFixedBytes = 12;  // atime, mtime, uid, gid
constexpr std::size_t kAsiUnixFixedBytes = 14;     // crc, mode, size or device, uid, gid
constexpr std::size_t kAsiUnixModeOffset = 4;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsControl(unsigned char byte) { return byte < 0x20U || byte == 0x7FU; }

// A type field of zero is ordinary, since some archives store permissions without a type. Folders
// are ordinary too: whether an entry is a folder comes from the trailing '/' of its name, not from
// here. Types not listed fall to kSpecial, so an unknown one is not taken for a file. Example:
// 0120777 masked with 0170000 gives 0120000, a link.
EntryKind KindOfMode(std::uint32_t mode) {
  switch (mode & kModeTypeMask) {
    case 0:
    case kModeRegular:
    case kModeFolder:
      return EntryKind::kOrdinary;
    case kModeLink:
      return EntryKind::kLink;
    case kModeSocket:
    case kModeBlockDevice:
    case kModeCharDevice:
    case kModeFifo:
    default:
      return EntryKind::kSpecial;
  }
}

// The dot check comes before the Windows rules: ".." also ends in a dot and would otherwise be
// answered as kWindowsName when windowsNames is set.
NameVerdict CheckComponent(std::string_view component, const NamePolicy& rules) {
  if (component.empty()) return NameVerdict::kEmptyComponent;
  if (component == "." || component == "..") return NameVerdict::kDotComponent;
  if (rules.windowsNames &&
      (HasWindowsForbiddenCharacter(component) || HasTrailingDotOrSpace(component) ||
       IsWindowsReservedName(component))) {
    return NameVerdict::kWindowsName;
  }
  return NameVerdict::kOk;
}

}  // namespace

// Testing out for emptiness places the separators correctly because parsing admits no empty
// component. A folder's trailing '/' is not restored: "a/b/" comes back as "a/b".
std::string EntryName::Joined() const {
  std::string out;
  for (const std::string& component : components) {
    if (!out.empty()) out.push_back(kSeparator);
    out.append(component);
  }
  return out;
}

// Checks on the whole name run first, then each component is checked as it is split off.
// "./docs/a.txt" gives the components "docs" and "a.txt"; "docs/" gives "docs" with isFolder set.
// On a refusal out may hold the components accepted so far, so use it only after kOk.
NameVerdict ParseEntryName(std::string_view name, const NamePolicy& rules, EntryName& out) {
  out.components.clear();
  out.isFolder = false;
  // In valid UTF-8 the bytes of a multi-byte character are all 0x80 or above, so the byte searches
  // below for '/', '\\' and control characters cannot match inside one.
  if (!qora::text::IsValidUtf8(name)) return NameVerdict::kInvalidUtf8;
  if (std::any_of(name.begin(), name.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); })) {
    return NameVerdict::kControlCharacter;
  }
  if (name.find('\\') != std::string_view::npos) return NameVerdict::kBackslash;
  // Some archivers write every name below "./": that one prefix is dropped and the rest
  // checked as any name ("./" alone, and every other '.' component, stays refused).
  if (name.size() > kCurrentFolderPrefix.size() && name.substr(0, kCurrentFolderPrefix.size()) == kCurrentFolderPrefix) {
    // Dropped before the absolute-path and drive-letter checks, so that these see what remains:
    // ".//etc" becomes "/etc" and "./C:/x" becomes "C:/x", and both are refused.
    name.remove_prefix(kCurrentFolderPrefix.size());
  }
  if (!name.empty() && name.front() == kSeparator) return NameVerdict::kAbsolutePath;
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return NameVerdict::kDriveLetter;
  if (!name.empty() && name.back() == kSeparator) {
    out.isFolder = true;
    // One slash is removed, no more: "a//" leaves "a/", whose second component is empty and is
    // refused below.
    name.remove_suffix(1);
  }
  // The body runs at least once, so an empty name reaches CheckComponent and is refused as an
  // empty component.
  for (;;) {
    const std::size_t cut = name.find(kSeparator);
    const std::string_view component = name.substr(0, cut);
    const NameVerdict verdict = CheckComponent(component, rules);
    if (verdict != NameVerdict::kOk) return verdict;
    out.components.emplace_back(component);
    if (cut == std::string_view::npos) break;
    name.remove_prefix(cut + 1);
  }
  return NameVerdict::kOk;
}

// Meant for refusals: kOk has no reason of its own and ends as kInternal.
Reason ReasonFor(NameVerdict verdict) {
  switch (verdict) {
    case NameVerdict::kAbsolutePath: return Reason::kAbsolutePath;
    case NameVerdict::kDriveLetter: return Reason::kDriveLetter;
    case NameVerdict::kBackslash: return Reason::kBackslash;
    case NameVerdict::kDotComponent: return Reason::kDotComponent;
    case NameVerdict::kEmptyComponent: return Reason::kEmptyComponent;
    case NameVerdict::kControlCharacter: return Reason::kControlCharacter;
    case NameVerdict::kInvalidUtf8: return Reason::kInvalidUtf8;
    case NameVerdict::kWindowsName: return Reason::kWindowsName;
    case NameVerdict::kOk: break;
  }
  return Reason::kInternal;
}

// The stem ends at the first dot, not the last: "NUL.tar.gz" gives "nul", and "con .txt" gives
// "con " and then "con".
bool IsWindowsReservedName(std::string_view component) {
  // The device names stay reserved with any extension and with spaces before it.
  std::string stem = FoldAsciiCase(component.substr(0, component.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (std::string_view reserved : kWindowsReservedStems) {
    if (stem == reserved) return true;
  }
  const std::string_view prefix = std::string_view(stem).substr(0, 3);
  if (std::find(kWindowsNumberedStems.begin(), kWindowsNumberedStems.end(), prefix) == kWindowsNumberedStems.end()) {
    return false;
  }
  // Exactly one digit must follow: "com1" is reserved, while "com" and "com10" are not. The
  // superscript digits take two bytes each in UTF-8, hence the separate comparison of the whole
  // remainder.
  const std::string_view number = std::string_view(stem).substr(prefix.size());
  if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') return true;
  return std::find(kWindowsSuperscriptDigits.begin(), kWindowsSuperscriptDigits.end(), number) !=
         kWindowsSuperscriptDigits.end();
}

bool HasWindowsForbiddenCharacter(std::string_view component) {
  return component.find_first_of(kWindowsForbidden) != std::string_view::npos;
}

// Windows drops such endings when it opens a path, so "a." and "a" would reach the same file.
bool HasTrailingDotOrSpace(std::string_view component) {
  return !component.empty() && (component.back() == '.' || component.back() == ' ');
}

// The upper 16 bits hold a Unix mode only for these hosts; for others they are ignored. Example:
// 0xA1FF0000 shifted gives 0xA1FF, octal 0120777, a link.
EntryKind ClassifyExternalAttributes(std::uint8_t madeByHost, std::uint32_t externalAttributes) {
  if (madeByHost != kHostUnix && madeByHost != kHostOsX) return EntryKind::kOrdinary;
  return KindOfMode(externalAttributes >> 16);
}

EntryKind ClassifyExtraField(std::uint16_t id, const std::uint8_t* data, std::size_t lengthBytes) {
  if (id == kPkwareUnixExtraId) {
    return lengthBytes > kPkwareUnixFixedBytes ? EntryKind::kLink : EntryKind::kOrdinary;
  }
  if (id == kAsiUnixExtraId && data != nullptr && lengthBytes >= kAsiUnixModeOffset + 2) {
    // The mode is stored low byte first: the bytes FF A1 give 0xA1FF, a link.
    const auto mode = static_cast<std::uint32_t>(data[kAsiUnixModeOffset] | (data[kAsiUnixModeOffset + 1] << 8));
    const EntryKind kind = KindOfMode(mode);
    if (kind != EntryKind::kOrdinary) return kind;
    // Bytes past the fixed part mark a link even when the mode says regular: a length of 14 is
    // ordinary, 15 is a link.
    return lengthBytes > kAsiUnixFixedBytes ? EntryKind::kLink : EntryKind::kOrdinary;
  }
  return EntryKind::kOrdinary;
}

// Bytes of 0x80 and above stay as they are, so UTF-8 text stays valid and accented letters that
// differ in case stay distinct.
std::string FoldAsciiCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), FoldAscii);
  return out;
}

// Registers every leading path as well as the full name, so clashes are found in whatever order
// entries come. "Docs/a.txt" adds "docs" as an implied folder and "docs/a.txt" as a file; a later
// file "docs" then clashes. Paths added before a clash is found stay in the set.
ClashVerdict NameSet::Add(const EntryName& name) {
  std::string key;
  for (std::size_t i = 0; i < name.components.size(); ++i) {
    if (i > 0) key.push_back(kSeparator);
    key.append(FoldAsciiCase(name.components[i]));
    const bool last = i + 1 == name.components.size();
    auto [it, inserted] = kinds_.try_emplace(
        key, last ? (name.isFolder ? Kind::kFolder : Kind::kFile) : Kind::kImpliedFolder);
    if (inserted) continue;
    Kind& existing = it->second;
    if (!last) {
      if (existing == Kind::kFile) return ClashVerdict::kFileFolderClash;
      continue;
    }
    if (existing != Kind::kImpliedFolder) return ClashVerdict::kDuplicate;
    if (!name.isFolder) return ClashVerdict::kFileFolderClash;
    // An implied folder may be named by one entry of its own. Marking it explicit makes a second
    // such entry a duplicate.
    existing = Kind::kFolder;
  }
  return ClashVerdict::kOk;
}

Reason ReasonFor(ClashVerdict verdict) {
  return verdict == ClashVerdict::kDuplicate ? Reason::kDuplicateName : Reason::kFileFolderClash;
}

bool FlatNameSet::Add(std::string_view baseName) { return names_.insert(FoldAsciiCase(baseName)).second; }

std::size_t WideLength(std::string_view utf8) { return qora::text::DecodeUtf8Lossless(utf8).size(); }

// The 1 taken off is for the separator between directory and file. The first check keeps the
// unsigned subtraction from wrapping.
bool FitsAnswer(std::size_t directoryWideChars, std::string_view relativeUtf8) {
  if (directoryWideChars >= kMaxAnswerWideChars) return false;
  return WideLength(relativeUtf8) <= kMaxAnswerWideChars - directoryWideChars - 1;
}

bool HasModelExtension(std::string_view name) {
  return std::any_of(kModelExtensions.begin(), kModelExtensions.end(), [name](std::string_view ext) {
    // The size test must come first: for a shorter name the subtraction would wrap and substr
    // would throw. Case counts here, so ".X_T" does not match.
    return name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext;
  });
}

// The last dot counts, and a leading one does not: "part.v2.x_t" gives "part.v2", ".hidden" stays
// whole.
std::string_view StemOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return (dot == std::string_view::npos || dot == 0) ? name : name.substr(0, dot);
}

std::string ArchiveStem(std::string_view archivePathUtf8, const NamePolicy& rules) {
  // Without Windows rules a backslash is an ordinary file name character, so it does not end a
  // folder there.
  const std::size_t cut = archivePathUtf8.find_last_of(rules.windowsNames ? "/\\" : "/");
  const std::string_view fileName = cut == std::string_view::npos ? archivePathUtf8 : archivePathUtf8.substr(cut + 1);
  return std::string(StemOf(fileName));
}

// Each step narrows the candidates left by the one before; the answered indexes refer to
// filePaths. Models are preferred before depth is compared: of "readme.txt" and "cad/a.x_t" the
// second is chosen, although it lies deeper.
MainFileChoice ChooseMainFile(const std::vector<std::string_view>& filePaths, std::string_view archiveStem) {
  struct Candidate {
    std::size_t index;
    std::string_view baseName;
    std::size_t depth;
  };
  // Step 1: the regular files, less what macOS adds to archives.
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < filePaths.size(); ++i) {
    const std::string_view path = filePaths[i];
    const std::size_t cut = path.rfind(kSeparator);
    const std::string_view baseName = cut == std::string_view::npos ? path : path.substr(cut + 1);
    if (path.substr(0, kMacResourceFolder.size()) == kMacResourceFolder) continue;
    if (baseName.substr(0, kMacResourcePrefix.size()) == kMacResourcePrefix) continue;
    candidates.push_back({i, baseName, static_cast<std::size_t>(std::count(path.begin(), path.end(), kSeparator))});
  }
  const auto keepOnly = [&candidates](auto predicate) {
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&predicate](const Candidate& c) { return !predicate(c); }),
                     candidates.end());
  };
  // Step 2: model files, if there are any.
  if (std::any_of(candidates.begin(), candidates.end(),
                  [](const Candidate& c) { return HasModelExtension(c.baseName); })) {
    // Done only when a model exists; otherwise an archive without models would lose all its
    // candidates here.
    keepOnly([](const Candidate& c) { return HasModelExtension(c.baseName); });
  }
  // Step 3: the shallowest.
  std::size_t shallowest = std::numeric_limits<std::size_t>::max();
  for (const Candidate& c : candidates) shallowest = std::min(shallowest, c.depth);
  keepOnly([shallowest](const Candidate& c) { return c.depth == shallowest; });

  // Step 4: the one left, or the one named like the archive.
  MainFileChoice choice;
  if (candidates.empty()) return choice;
  if (candidates.size() == 1) {
    choice.outcome = MainFileOutcome::kChosen;
    choice.chosen = candidates.front().index;
    return choice;
  }
  std::vector<std::size_t> matching;
  for (const Candidate& c : candidates) {
    if (StemOf(c.baseName) == archiveStem) matching.push_back(c.index);
  }
  // Two matches decide nothing: "a.x_t" and "a.x_b" in an archive with the stem "a" remain
  // ambiguous.
  if (matching.size() == 1) {
    choice.outcome = MainFileOutcome::kChosen;
    choice.chosen = matching.front();
    return choice;
  }
  choice.outcome = MainFileOutcome::kAmbiguous;
  // Lists all the shallowest candidates, not just those that match the archive's stem, in the
  // order of filePaths.
  for (const Candidate& c : candidates) choice.finalists.push_back(c.index);
  return choice;
}

}  // namespace qorx::policy
