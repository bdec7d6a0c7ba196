// End to end through the shared library: archives and paths that must be refused, each
// attack its own case. Every case checks the status, the exact stderr line, untouched
// buffers, an empty temporary root and an untouched outside folder. Hazards of one
// platform's file names or file types are rows of that platform only.
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include "substitute.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "extract_call.h"
#include "sandbox.h"
#include "zip_build.h"
#include "zip_bytes.h"

namespace qorx::test {
namespace {

// Names each instance of a table after its label.
struct ByLabel {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& p) const {
    return p.param.label;
  }
};

namespace fs = std::filesystem;

using MakeArchive = std::function<std::string(const Sandbox&)>;  // returns the path to extract

MakeArchive Raw(std::vector<RawEntry> entries) {
  return [entries](const Sandbox& box) { return box.WriteInput("case.zip", BuildZip(entries)); };
}

MakeArchive Bytes(std::string bytes) {
  return [bytes](const Sandbox& box) { return box.WriteInput("case.zip", bytes); };
}

MakeArchive Libzip(std::string archiveName, std::vector<FileSpec> files) {
  return [archiveName, files](const Sandbox& box) {
    const std::string path = box.InputPath(archiveName);
    WriteArchive(path, files);
    return path;
  };
}

RawEntry WithFlags(RawEntry entry, std::uint16_t flags) {
  entry.flags = flags;
  return entry;
}

RawEntry WithMethod(RawEntry entry, std::uint16_t method) {
  entry.method = method;
  return entry;
}

RawEntry WithDeclaredSize(RawEntry entry, std::uint64_t size) {
  entry.declaredSize = size;
  return entry;
}

RawEntry WithCrc(RawEntry entry, std::uint32_t crc) {
  entry.crc = crc;
  return entry;
}

RawEntry WithExtra(RawEntry entry, std::string extra) {
  entry.extra = std::move(extra);
  return entry;
}

RawEntry SharingLocalRecordOf(RawEntry entry, std::size_t index) {
  entry.sharesLocalRecordOf = index;
  return entry;
}

RawEntry CompressedEntry(const Sandbox& box, std::string name, std::uint16_t method, const std::string& content) {
  const Payload payload = Compress(method, content, box.InputPath("scratch.zip"));
  RawEntry entry;
  entry.name = std::move(name);
  entry.payload = payload.bytes;
  entry.method = method;
  entry.crc = payload.crc;
  entry.declaredSize = content.size();
  return entry;
}

std::string ValidArchiveBytes() {
  return BuildZip({StoredFile("a/m.bxt", std::string(300, 'm')), StoredFile("a/n.txt", "notes")});
}

std::vector<RawEntry> Numbered(std::size_t count) {
  std::vector<RawEntry> entries;
  for (std::size_t i = 0; i < count; ++i) entries.push_back(StoredFile("f" + std::to_string(i) + ".bxt", "x"));
  return entries;
}

// An extra field of no meaning to the extractor, to hold other records.
constexpr std::uint16_t kOpaqueExtraId = 0x7A7A;
// Local records nest this many deep in one chain: an extra field holds at most 64 KiB.
constexpr std::size_t kNestedRecordsPerChain = 1000;

// A deflate stream of empty stored blocks: it inflates to nothing, however long it is.
std::string EmptyDeflateBlocks(std::size_t blocks) {
  std::string stream;
  for (std::size_t i = 0; i < blocks; ++i) stream.append("\x00\x00\x00\xFF\xFF", 5);
  return stream.append("\x01\x00\x00\xFF\xFF", 5);
}

// The overlap bomb: entries declared empty whose local records nest, each in the local
// extra field of the one before, so that every entry of a chain has one shared stream of
// empty deflate blocks as its data. Each header agrees with its central record; only the
// overlap is wrong.
std::string NestedOverlap(const std::vector<std::string>& names, std::size_t blocks) {
  const std::string stream = EmptyDeflateBlocks(blocks);
  std::string region;
  std::vector<CentralRecord> records;
  for (std::size_t first = 0; first < names.size(); first += kNestedRecordsPerChain) {
    const std::size_t end = std::min(names.size(), first + kNestedRecordsPerChain);
    std::vector<RawEntry> chain;
    for (std::size_t k = first; k < end; ++k) {
      RawEntry entry;
      entry.name = names[k];
      entry.method = kMethodDeflate;
      entry.compressedSize = stream.size();
      chain.push_back(entry);
    }
    std::string nested;  // built from the innermost record out
    for (std::size_t k = chain.size(); k-- > 0;) {
      nested = LocalRecord(chain[k], k + 1 == chain.size() ? std::string() : ExtraField(kOpaqueExtraId, nested));
    }
    std::uint64_t offset = region.size();
    for (const RawEntry& entry : chain) {
      records.push_back({entry, offset});
      offset += LocalRecord(entry, "").size() + 4;  // the next record starts in this one's extra field
    }
    region.append(nested).append(stream);
  }
  return BuildZipOver(region, records);
}

std::vector<std::string> NumberedNames(std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back("p" + std::to_string(i) + ".txt");
  return names;
}

// Stored entries whose data runs on over every record after them: each entry holds the
// later ones. Sizes and checksums match what is read, so only the overlap is wrong.
std::string ChainedOverlap(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string tail;
  std::vector<RawEntry> entries(files.size());
  for (std::size_t k = files.size(); k-- > 0;) {
    entries[k] = StoredFile(files[k].first, files[k].second + tail);
    tail = LocalRecord(entries[k], "") + files[k].second + tail;
  }
  std::vector<CentralRecord> records;
  std::uint64_t offset = 0;
  for (std::size_t k = 0; k < files.size(); ++k) {
    records.push_back({entries[k], offset});
    offset += LocalRecord(entries[k], "").size() + files[k].second.size();
  }
  return BuildZipOver(tail, records);
}

// A stored entry that declares one byte more than it holds: that byte is the first of the
// next local record ('P'), and the checksum covers it.
std::string OverlapByOneByte() {
  RawEntry first = StoredFile("m.bxt", "model");
  first.compressedSize = 6;
  first.declaredSize = 6;
  first.crc = Crc32("modelP");
  const RawEntry second = StoredFile("n.txt", "notes");
  const std::string region = LocalRecord(first, "") + first.payload + LocalRecord(second, "") + second.payload;
  return BuildZipOver(region, {{first, 0}, {second, LocalRecord(first, "").size() + first.payload.size()}});
}

// A stored entry with an extra field in its local header only, whose declared size takes
// in the first 8 bytes of the central directory: a check that counts the local header
// without its extra field sees the data end where the directory begins.
std::string OverlapIntoCentralDirectory() {
  RawEntry entry = StoredFile("m.bxt", "abcd");
  const std::string localExtra = ExtraField(kOpaqueExtraId, "1234");
  entry.compressedSize = 12;
  entry.declaredSize = 12;
  const std::string centralStart = BuildZipOver("", {{entry, 0}}).substr(0, 8);
  entry.crc = Crc32("abcd" + centralStart);
  return BuildZipOver(LocalRecord(entry, localExtra) + entry.payload, {{entry, 0}});
}

// The entries behind a hole of zeros in front of the archive's records: the file's size
// counts the hole, the entries hold none of it.
std::string BehindHole(std::size_t holeBytes, const std::vector<RawEntry>& entries) {
  std::string region(holeBytes, '\0');
  std::vector<CentralRecord> records;
  for (const RawEntry& entry : entries) {
    records.push_back({entry, region.size()});
    region.append(LocalRecord(entry, entry.extra)).append(entry.payload);
  }
  return BuildZipOver(region, records);
}

// The ASi Unix extra field: checksum, mode, size or device, owner, group, then a link target.
std::string AsiUnixField(std::uint16_t mode, const std::string& target) {
  std::string data(4, '\0');
  data.push_back(static_cast<char>(mode & 0xFFU));
  data.push_back(static_cast<char>(mode >> 8));
  data.append(8, '\0');
  return ExtraField(0x756E, data + target);
}

#if !defined(_WIN32)
// An honest bzip2 entry that fills the 1100x budget of the compressed bytes to within less
// than one read, then an entry that declares 1 byte and holds a megabyte: only counting
// what is written can stop it, and it is stopped by the ratio before its size lie shows.
std::string RatioReachedByCounting(const Sandbox& box) {
  const std::string zeros(std::size_t{1} << 20, '\0');
  RawEntry liar = WithDeclaredSize(CompressedEntry(box, "liar.dat", kMethodBzip2, zeros), 1);
  std::size_t honestBytes = 200'000;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const RawEntry honest = CompressedEntry(box, "honest.bxt", kMethodBzip2, std::string(honestBytes, '\0'));
    const std::size_t cap = 1100 * (honest.payload.size() + liar.payload.size());
    if (honestBytes <= cap && honestBytes + 65536 > cap) return box.WriteInput("case.zip", BuildZip({honest, liar}));
    honestBytes = cap - 32768;
  }
  ADD_FAILURE() << "could not size the ratio fixture";
  return box.InputPath("missing.zip");
}
#endif

#if defined(_WIN32)
// A named pipe offered by this process (held open until it exits), as the archive path.
std::string OfferedPipe(const Sandbox& box) {
  const std::string name = "\\\\.\\pipe\\qorx-test-" + box.Base().substr(box.Base().rfind(kSeparator) + 1);
  static std::vector<HANDLE> offered;
  offered.push_back(::CreateNamedPipeW(Wide(name).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr));
  return name;
}
#endif

using EnvList = std::vector<std::pair<std::string, std::string>>;

// In an EnvList, this name stands for every variable of the temporary root.
constexpr char kTempRoot[] = "{TMP}";

struct HostileCase {
  const char* label;
  MakeArchive make;
  bool withPathChange;
  EnvList env;  // "{B}" in a value stands for the sandbox folder, "{S}" for the separator
  int status;
  std::string line;  // the exact stderr text; "{A}" stands for the archive path, "{B}" for the sandbox
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }


class HostileExtractTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileExtractTest, IsRefusedAndLeavesNothing) {
  const HostileCase& c = GetParam();
  Sandbox box;
  fs::create_directory(box.OutsidePath("target"));
  const auto expand = [&box](const std::string& text) {
    return Substitute(Substitute(text, "{B}", box.Base()), "{S}", std::string(1, kSeparator));
  };
  std::vector<std::unique_ptr<ScopedEnv>> env;
  for (const auto& [name, value] : c.env) {
    const std::vector<std::string> names = name == kTempRoot ? TempRootVariables() : std::vector<std::string>{name};
    for (const std::string& variable : names) env.push_back(std::make_unique<ScopedEnv>(variable, expand(value)));
  }
  const std::string archive = c.make(box);

  const ExtractCall call = CallExtract(Wide(archive), c.withPathChange);
  EXPECT_EQ(call.status, c.status);
  EXPECT_EQ(call.stderrText, expand(Substitute(c.line, "{A}", archive)));
  EXPECT_TRUE(call.buffersUntouched);
  EXPECT_EQ(ListTree(box.TmpRoot()), std::vector<std::string>{});
  EXPECT_EQ(ListTree(Join(box.Base(), "out")), std::vector<std::string>{"target/"});
}

constexpr char kPrefix[] = "QORXSampleZipUtilities: ";

std::string Line(const std::string& reason, const std::string& subject) {
  return kPrefix + reason + ": " + subject + "\n";
}

#if !defined(_WIN32)
const std::string kZeros1MiB(std::size_t{1} << 20, '\0');
#endif

INSTANTIATE_TEST_SUITE_P(
    UnsafeNames, HostileExtractTest,
    ::testing::Values(
        HostileCase{"parent", Raw({StoredFile("../evil.bxt", "x")}), false, {}, 4,
                    Line("unsafe entry name ('.' or '..' component)", "../evil.bxt")},
        HostileCase{"parent_inside", Raw({StoredFile("m.bxt", "m"), StoredFile("a/../../evil.bxt", "x")}), false, {},
                    4, Line("unsafe entry name ('.' or '..' component)", "a/../../evil.bxt")},
        HostileCase{"parent_with_path_change", Raw({StoredFile("../evil.bxt", "x")}), true, {}, 4,
                    Line("unsafe entry name ('.' or '..' component)", "../evil.bxt")},
        HostileCase{"absolute", Raw({StoredFile("/etc/evil.bxt", "x")}), false, {}, 4,
                    Line("unsafe entry name (absolute path)", "/etc/evil.bxt")},
        HostileCase{"drive_letter", Raw({StoredFile("C:/evil.bxt", "x")}), false, {}, 4,
                    Line("unsafe entry name (drive letter)", "C:/evil.bxt")},
        HostileCase{"drive_relative", Raw({StoredFile("m.bxt", "m"), StoredFile("c:evil.bxt", "x")}), false, {}, 4,
                    Line("unsafe entry name (drive letter)", "c:evil.bxt")},
        HostileCase{"backslash", Raw({StoredFile("..\\evil.bxt", "x")}), false, {}, 4,
                    Line("unsafe entry name (backslash)", "..\\evil.bxt")},
        HostileCase{"empty_component", Raw({StoredFile("a//evil.bxt", "x")}), false, {}, 4,
                    Line("unsafe entry name (empty component)", "a//evil.bxt")},
        HostileCase{"control_character", Raw({StoredFile("evil\n.bxt", "x")}), false, {}, 4,
                    Line("unsafe entry name (control character)", "evil?.bxt")},
        // Only one leading "./" is dropped.
        HostileCase{"dot_slash_then_parent", Raw({StoredFile("m.bxt", "m"), StoredFile("./../evil.bxt", "x")}), false,
                    {}, 4, Line("unsafe entry name ('.' or '..' component)", "./../evil.bxt")},
        HostileCase{"dot_slash_twice", Raw({StoredFile("././evil.bxt", "x")}), true, {}, 4,
                    Line("unsafe entry name ('.' or '..' component)", "././evil.bxt")},
        HostileCase{"dot_slash_alone", Raw({FolderEntry("./"), StoredFile("m.bxt", "m")}), false, {}, 4,
                    Line("unsafe entry name ('.' or '..' component)", "./")},
        HostileCase{"dot_slash_then_absolute", Raw({StoredFile(".//etc/evil.bxt", "x")}), false, {}, 4,
                    Line("unsafe entry name (absolute path)", ".//etc/evil.bxt")}),
    ByLabel());

// Names shown in a message: C1 controls (a terminal's CSI, OSC and ST among them) are
// shown as '?', as C0 controls and DEL are; the characters next to them are not.
INSTANTIATE_TEST_SUITE_P(
    ShownNames, HostileExtractTest,
    ::testing::Values(
        HostileCase{"c1_controls", Raw({UnixEntry("\xC2\x9B" "2J\xC2\x9D" "0;t\xC2\x9C.bxt", 0120777, "/")}), false,
                    {}, 5, Line("symbolic or hard link entry", "?2J?0;t?.bxt")},
        HostileCase{"c1_bounds", Raw({UnixEntry("~\xC2\x80\xC2\x9F\xC2\xA0.bxt", 0120777, "/")}), false, {}, 5,
                    Line("symbolic or hard link entry", "~??\xC2\xA0.bxt")},
        HostileCase{"c1_in_candidates", Libzip("pick.zip", {{"a\xC2\x9B[31m.bxt", "a", {}}, {"b.bxt", "b", {}}}),
                    false, {}, 9, Line("more than one main file candidate", "a?[31m.bxt, b.bxt")}),
    ByLabel());

#if !defined(_WIN32)
// A path's bytes outside valid UTF-8 are each shown as '?' (Windows paths are UTF-16).
INSTANTIATE_TEST_SUITE_P(
    ShownPaths, HostileExtractTest,
    ::testing::Values(HostileCase{"invalid_utf8_in_archive_path",
                                  [](const Sandbox& box) { return box.WriteInput("bad\xFF\xC3.zip", "no archive"); },
                                  false, {}, 3, Line("not a zip archive", "{B}{S}in{S}bad??.zip")}),
    ByLabel());
#endif

#if defined(_WIN32)
const std::string kWindowsName = "unsafe entry name (not allowed on Windows)";

// Names that are safe on POSIX but not as Windows file names; each is refused before
// anything is written.
INSTANTIATE_TEST_SUITE_P(
    WindowsNames, HostileExtractTest,
    ::testing::Values(
        HostileCase{"stream", Raw({StoredFile("m.bxt:evil", "x")}), false, {}, 4, Line(kWindowsName, "m.bxt:evil")},
        HostileCase{"stream_of_folder", Raw({StoredFile("m.bxt", "m"), StoredFile("data:s/n.txt", "x")}), false, {}, 4,
                    Line(kWindowsName, "data:s/n.txt")},
        HostileCase{"device_con", Raw({StoredFile("m.bxt", "m"), StoredFile("CON", "x")}), false, {}, 4,
                    Line(kWindowsName, "CON")},
        HostileCase{"device_with_extension", Raw({StoredFile("nul.bxt", "x")}), false, {}, 4,
                    Line(kWindowsName, "nul.bxt")},
        HostileCase{"device_as_folder", Raw({StoredFile("Aux/m.bxt", "x")}), false, {}, 4,
                    Line(kWindowsName, "Aux/m.bxt")},
        HostileCase{"device_port", Raw({StoredFile("com1.x_t", "x")}), false, {}, 4, Line(kWindowsName, "com1.x_t")},
        HostileCase{"device_port_with_path_change", Raw({StoredFile("d/LPT9", "x"), StoredFile("m.bxt", "m")}), true,
                    {}, 4, Line(kWindowsName, "d/LPT9")},
        HostileCase{"device_superscript_port", Raw({StoredFile("lpt\xC2\xB2.bxt", "x")}), false, {}, 4,
                    Line(kWindowsName, "lpt\xC2\xB2.bxt")},
        HostileCase{"device_console_input", Raw({StoredFile("CONIN$", "x"), StoredFile("m.bxt", "m")}), false, {}, 4,
                    Line(kWindowsName, "CONIN$")},
        HostileCase{"trailing_dot", Raw({StoredFile("m.bxt.", "x")}), false, {}, 4, Line(kWindowsName, "m.bxt.")},
        HostileCase{"trailing_space", Raw({StoredFile("m.bxt ", "x")}), false, {}, 4, Line(kWindowsName, "m.bxt ")},
        HostileCase{"folder_trailing_dot", Raw({StoredFile("d./m.bxt", "x")}), false, {}, 4,
                    Line(kWindowsName, "d./m.bxt")},
        HostileCase{"wildcard", Raw({StoredFile("m*.bxt", "x")}), false, {}, 4, Line(kWindowsName, "m*.bxt")},
        HostileCase{"quote", Raw({StoredFile("m\".bxt", "x")}), false, {}, 4, Line(kWindowsName, "m\".bxt")}),
    ByLabel());

// Case folded beyond ASCII: the file system, not the name check, finds these, and the
// second file is refused rather than written over the first.
INSTANTIATE_TEST_SUITE_P(
    WindowsCase, HostileExtractTest,
    ::testing::Values(HostileCase{"case_only_beyond_ascii",
                                  Raw({StoredFile("m.bxt", "m"), WithFlags(StoredFile("\xC3\x89.txt", "1"), kFlagUtf8Name),
                                       WithFlags(StoredFile("\xC3\xA9.txt", "2"), kFlagUtf8Name)}),
                                  false, {}, 7, Line("duplicate entry name", "\xC3\xA9.txt")},
                      HostileCase{"bzip2_not_built", Raw({WithMethod(StoredFile("m.bxt", "x"), kMethodBzip2)}), false,
                                  {}, 6, Line("unsupported compression method", "m.bxt")}),
    ByLabel());
#endif

INSTANTIATE_TEST_SUITE_P(
    SpecialEntries, HostileExtractTest,
    ::testing::Values(
        HostileCase{"symlink", Raw({UnixEntry("link.bxt", 0120777, "/etc/passwd")}), false, {}, 5,
                    Line("symbolic or hard link entry", "link.bxt")},
        HostileCase{"symlink_then_file_through_it",
                    [](const Sandbox& box) {
                      return box.WriteInput("case.zip", BuildZip({UnixEntry("link", 0120777, box.OutsidePath("target")),
                                                                  StoredFile("link/evil.bxt", "x")}));
                    },
                    false, {}, 5, Line("symbolic or hard link entry", "link")},
        HostileCase{"symlink_with_path_change", Raw({StoredFile("m.bxt", "m"), UnixEntry("d/l.txt", 0120777, "/")}),
                    true, {}, 5, Line("symbolic or hard link entry", "d/l.txt")},
        HostileCase{"hard_link_in_unix_extra",
                    Raw({WithExtra(StoredFile("m.bxt", ""), ExtraField(0x000D, std::string(12, '\0') + "/etc/passwd"))}),
                    false, {}, 5, Line("symbolic or hard link entry", "m.bxt")},
        HostileCase{"link_in_asi_extra_of_dos_entry",
                    [](const Sandbox& box) {
                      RawEntry entry = StoredFile("m.bxt", "");
                      entry.madeByHost = kHostMsDos;
                      entry.externalAttributes = 0;
                      entry.extra = AsiUnixField(0120777, "/etc/passwd");
                      return box.WriteInput("case.zip", BuildZip({entry}));
                    },
                    false, {}, 5, Line("symbolic or hard link entry", "m.bxt")},
        HostileCase{"char_device", Raw({UnixEntry("dev.bxt", 0020644, "")}), false, {}, 5,
                    Line("device, FIFO or socket entry", "dev.bxt")},
        HostileCase{"block_device", Raw({UnixEntry("dev.bxt", 0060644, "")}), false, {}, 5,
                    Line("device, FIFO or socket entry", "dev.bxt")},
        HostileCase{"fifo", Raw({UnixEntry("dev.bxt", 0010644, "")}), false, {}, 5,
                    Line("device, FIFO or socket entry", "dev.bxt")},
        HostileCase{"socket", Raw({UnixEntry("dev.bxt", 0140755, "")}), false, {}, 5,
                    Line("device, FIFO or socket entry", "dev.bxt")}),
    ByLabel());

INSTANTIATE_TEST_SUITE_P(
    Unsupported, HostileExtractTest,
    ::testing::Values(HostileCase{"encrypted", Raw({WithFlags(StoredFile("secret.bxt", "x"), kFlagEncrypted)}), false,
                                  {}, 6, Line("encrypted entry", "secret.bxt")},
                      HostileCase{"unknown_method", Raw({WithMethod(StoredFile("m.bxt", "x"), 77)}), false, {}, 6,
                                  Line("unsupported compression method", "m.bxt")},
                      HostileCase{"deflate64", Raw({WithMethod(StoredFile("m.bxt", "x"), 9)}), false, {}, 6,
                                  Line("unsupported compression method", "m.bxt")},
                      // Neither build's libzip carries xz or LZMA.
                      HostileCase{"xz_not_built", Raw({WithMethod(StoredFile("m.bxt", "x"), 95)}), false, {}, 6,
                                  Line("unsupported compression method", "m.bxt")},
                      HostileCase{"lzma_not_built", Raw({WithMethod(StoredFile("m.bxt", "x"), 14)}), false, {}, 6,
                                  Line("unsupported compression method", "m.bxt")}),
    ByLabel());

INSTANTIATE_TEST_SUITE_P(
    NameClashes, HostileExtractTest,
    ::testing::Values(
        HostileCase{"duplicate", Raw({StoredFile("m.bxt", "1"), StoredFile("m.bxt", "2")}), false, {}, 7,
                    Line("duplicate entry name", "{A}")},
        HostileCase{"case_only_duplicate", Raw({StoredFile("M.bxt", "1"), StoredFile("m.bxt", "2")}), false, {}, 7,
                    Line("duplicate entry name", "m.bxt")},
        HostileCase{"folder_and_file_of_one_name", Raw({FolderEntry("a/"), StoredFile("A", "x"), StoredFile("m.bxt", "")}),
                    false, {}, 7, Line("duplicate entry name", "A")},
        HostileCase{"file_then_folder_below_it", Raw({StoredFile("a", "x"), StoredFile("a/b.bxt", "y")}), false, {}, 7,
                    Line("a file and a folder share a name", "a/b.bxt")},
        HostileCase{"folder_below_then_file", Raw({StoredFile("a/b.bxt", "y"), StoredFile("a", "x")}), false, {}, 7,
                    Line("a file and a folder share a name", "a")},
        HostileCase{"folder_then_file_case_only", Raw({StoredFile("Dir/m.bxt", "m"), StoredFile("dir", "x")}), false,
                    {}, 7, Line("a file and a folder share a name", "dir")},
        HostileCase{"base_names_with_path_change",
                    Raw({StoredFile("x/part.txt", "1"), StoredFile("y/PART.txt", "2"), StoredFile("m.bxt", "m")}), true,
                    {}, 7, Line("two files share a name after path change", "y/PART.txt")},
        HostileCase{"dot_slash_duplicate", Raw({StoredFile("./m.bxt", "1"), StoredFile("m.bxt", "2")}), false, {}, 7,
                    Line("duplicate entry name", "m.bxt")}),
    ByLabel());

const std::string kRatio = "the archive expands more than 1100 times its compressed data";
const std::string kOverlap = "entries overlap each other or the central directory";

// Entries whose bytes (local header at its real length through the compressed data)
// overlap: refused before anything is written, however many there are.
INSTANTIATE_TEST_SUITE_P(
    Overlaps, HostileExtractTest,
    ::testing::Values(
        // Two central records point at one local record (whose name only one of them has).
        HostileCase{"shared_local_record",
                    Raw({StoredFile("a.bxt", "data"), SharingLocalRecordOf(StoredFile("b.bxt", "data"), 0)}), false, {},
                    17, Line(kOverlap, "{A}")},
        HostileCase{"nested_local_records", Bytes(NestedOverlap({"m.bxt", "p1.txt", "p2.txt"}, 64)), false, {}, 17,
                    Line(kOverlap, "{A}")},
        HostileCase{"nested_local_records_with_path_change", Bytes(NestedOverlap({"m.bxt", "d/p1.txt"}, 64)), true, {},
                    17, Line(kOverlap, "{A}")},
        HostileCase{"data_runs_over_later_records",
                    Bytes(ChainedOverlap({{"m.bxt", "model"}, {"p1.txt", "one"}, {"p2.txt", "two"}})), false, {}, 17,
                    Line(kOverlap, "{A}")},
        HostileCase{"by_one_byte", Bytes(OverlapByOneByte()), false, {}, 17, Line(kOverlap, "{A}")},
        HostileCase{"into_central_directory", Bytes(OverlapIntoCentralDirectory()), false, {}, 17,
                    Line(kOverlap, "{A}")},
        // As many entries as the limit lets in.
        HostileCase{"bomb_of_50000", Bytes(NestedOverlap(NumberedNames(50'000), 16)), false, {}, 17,
                    Line(kOverlap, "{A}")}),
    ByLabel());

INSTANTIATE_TEST_SUITE_P(
    Bombs, HostileExtractTest,
    ::testing::Values(
        HostileCase{"entries_over_limit", Raw(Numbered(3)), false, {{"QORX_ZIP_MAX_ENTRIES", "2"}}, 8,
                    Line("more entries than the limit", "{A}")},
        HostileCase{"entries_over_default_limit", Raw(Numbered(50'001)), false, {}, 8,
                    Line("more entries than the limit", "{A}")},
        HostileCase{"bytes_over_limit", Raw({StoredFile("m.bxt", "0123456789")}), false,
                    {{"QORX_ZIP_MAX_TOTAL_BYTES", "9"}}, 8, Line("extracted size exceeds the limit", "{A}")},
        HostileCase{"bytes_over_limit_counted_not_declared",
                    Raw({WithDeclaredSize(StoredFile("m.bxt", std::string(5000, 'x')), 10)}), false,
                    {{"QORX_ZIP_MAX_TOTAL_BYTES", "1000"}}, 8, Line("extracted size exceeds the limit", "{A}")},
        HostileCase{"ratio_declared_stored", Raw({WithDeclaredSize(StoredFile("m.bxt", "x"), 1'000'000)}), false, {},
                    8, Line(kRatio, "{A}")},
        // The ratio counts the compressed bytes that the entries hold, not the file's size.
        HostileCase{"ratio_declared_behind_hole",
                    [](const Sandbox& box) {
                      const RawEntry entry = WithDeclaredSize(
                          CompressedEntry(box, "m.bxt", kMethodDeflate, std::string(std::size_t{1} << 20, '\0')),
                          2'000'000);
                      return box.WriteInput("case.zip", BehindHole(std::size_t{1} << 20, {entry}));
                    },
                    false, {}, 8, Line(kRatio, "{A}")}),
    ByLabel());

#if !defined(_WIN32)
// Past deflate's own ratio only another method goes: bzip2, which the Windows build of
// libzip does not carry (such entries are refused there as unsupported, below).
INSTANTIATE_TEST_SUITE_P(
    BzipBombs, HostileExtractTest,
    ::testing::Values(
        HostileCase{"ratio_declared",
                    [](const Sandbox& box) {
                      return box.WriteInput("case.zip", BuildZip({CompressedEntry(box, "m.bxt", kMethodBzip2, kZeros1MiB)}));
                    },
                    false, {}, 8, Line(kRatio, "{A}")},
        HostileCase{"ratio_counted_not_declared", RatioReachedByCounting, false, {}, 8, Line(kRatio, "{A}")},
        HostileCase{"ratio_counted_behind_hole",
                    [](const Sandbox& box) {
                      const RawEntry liar = WithDeclaredSize(CompressedEntry(box, "m.bxt", kMethodBzip2, kZeros1MiB), 1);
                      return box.WriteInput("case.zip", BehindHole(std::size_t{1} << 20, {liar}));
                    },
                    false, {}, 8, Line(kRatio, "{A}")}),
    ByLabel());
#endif

INSTANTIATE_TEST_SUITE_P(
    DamagedArchives, HostileExtractTest,
    ::testing::Values(
        HostileCase{"declared_size_smaller", Raw({WithDeclaredSize(StoredFile("m.bxt", "12345"), 3)}), false, {}, 3,
                    Line("entry size differs from its header", "m.bxt")},
        HostileCase{"declared_size_larger", Raw({WithDeclaredSize(StoredFile("m.bxt", "12345"), 100)}), false, {}, 3,
                    Line("entry size differs from its header", "m.bxt")},
        HostileCase{"deflate_declared_smaller",
                    [](const Sandbox& box) {
                      return box.WriteInput("case.zip", BuildZip({WithDeclaredSize(
                                                            CompressedEntry(box, "m.bxt", kMethodDeflate,
                                                                            std::string(200'000, 'A')),
                                                            10)}));
                    },
                    false, {}, 3, Line("entry size differs from its header", "m.bxt")},
        HostileCase{"deflate_declared_larger",
                    [](const Sandbox& box) {
                      return box.WriteInput("case.zip", BuildZip({WithDeclaredSize(
                                                            CompressedEntry(box, "m.bxt", kMethodDeflate, "12345"), 100)}));
                    },
                    false, {}, 3, Line("entry size differs from its header", "m.bxt")},
        HostileCase{"bad_crc", Raw({WithCrc(StoredFile("m.bxt", "12345"), 0x12345678)}), false, {}, 3,
                    Line("entry data fails its CRC check", "m.bxt")},
        HostileCase{"corrupt_deflate_stream", Raw({WithMethod(StoredFile("m.bxt", "\xFF\xFF\xFF\xFF"), kMethodDeflate)}),
                    false, {}, 3, Line("entry data cannot be read", "m.bxt")},
        HostileCase{"flagged_utf8_not_utf8", Raw({WithFlags(StoredFile("m\xFF.bxt", "x"), kFlagUtf8Name)}), false, {}, 3,
                    Line("the archive is damaged", "{A}")},
        HostileCase{"truncated_in_data", Bytes(ValidArchiveBytes().substr(0, 200)), false, {}, 3,
                    Line("not a zip archive", "{A}")},
        HostileCase{"truncated_in_end_record", Bytes(ValidArchiveBytes().substr(0, ValidArchiveBytes().size() - 5)),
                    false, {}, 3, Line("not a zip archive", "{A}")},
        HostileCase{"not_an_archive", Bytes("just some text, no archive here\n"), false, {}, 3,
                    Line("not a zip archive", "{A}")},
        HostileCase{"empty_file", Bytes(""), false, {}, 3, Line("the archive is empty", "{A}")}),
    ByLabel());

INSTANTIATE_TEST_SUITE_P(
    ArchivePaths, HostileExtractTest,
    ::testing::Values(
        HostileCase{"directory", [](const Sandbox& box) { return box.InputFolder(); }, false, {}, 2,
                    Line("the archive is not a regular file", "{A}")},
        HostileCase{"missing", [](const Sandbox& box) { return box.InputPath("missing.zip"); }, false, {}, 2,
                    Line("cannot open the archive", "{A}")},
        HostileCase{"empty_path", [](const Sandbox&) { return std::string(); }, false, {}, 2,
                    Line("cannot open the archive", "")}),
    ByLabel());

// What stands for a FIFO and a device on each platform; opening must not wait.
#if defined(_WIN32)
INSTANTIATE_TEST_SUITE_P(
    SpecialArchivePaths, HostileExtractTest,
    ::testing::Values(
        // A pipe that a server offers: opening it must not wait for data, and it is refused.
        HostileCase{"named_pipe", OfferedPipe, false, {}, 2, Line("the archive is not a regular file", "{A}")},
        HostileCase{"device", [](const Sandbox&) { return std::string("NUL"); }, false, {}, 2,
                    Line("the archive is not a regular file", "NUL")}),
    ByLabel());
#else
INSTANTIATE_TEST_SUITE_P(
    SpecialArchivePaths, HostileExtractTest,
    ::testing::Values(
        HostileCase{"fifo",
                    [](const Sandbox& box) {
                      const std::string path = box.InputPath("pipe.zip");
                      ::mkfifo(path.c_str(), 0600);
                      return path;
                    },
                    false, {}, 2, Line("the archive is not a regular file", "{A}")},
        HostileCase{"device", [](const Sandbox&) { return std::string("/dev/null"); }, false, {}, 2,
                    Line("the archive is not a regular file", "/dev/null")}),
    ByLabel());
#endif

std::vector<FileSpec> TwelveModels() {
  std::vector<FileSpec> files;
  for (int i = 10; i < 22; ++i) files.push_back({"f" + std::to_string(i) + ".bxt", "x", {}});
  return files;
}

INSTANTIATE_TEST_SUITE_P(
    MainFile, HostileExtractTest,
    ::testing::Values(
        HostileCase{"folders_only", Libzip("pick.zip", {{"a/", "", {}}, {"a/b/", "", {}}}), false, {}, 9,
                    Line("no file to open in the archive", "{A}")},
        HostileCase{"mac_resources_only", Libzip("pick.zip", {{"__MACOSX/._m.bxt", "r", {}}, {"._n.bxt", "r", {}}}),
                    false, {}, 9, Line("no file to open in the archive", "{A}")},
        HostileCase{"no_entries", Bytes(BuildZip({})), false, {}, 9, Line("no file to open in the archive", "{A}")},
        HostileCase{"two_candidates", Libzip("pick.zip", {{"b.bxt", "b", {}}, {"a.bxt", "a", {}}, {"c.txt", "c", {}}}),
                    false, {}, 9, Line("more than one main file candidate", "b.bxt, a.bxt")},
        HostileCase{"two_candidates_with_path_change",
                    Libzip("pick.zip", {{"x/a.bxt", "a", {}}, {"y/b.bxt", "b", {}}}), true, {}, 9,
                    Line("more than one main file candidate", "x/a.bxt, y/b.bxt")},
        HostileCase{"many_candidates", Libzip("pick.zip", TwelveModels()), false, {}, 9,
                    Line("more than one main file candidate",
                         "f10.bxt, f11.bxt, f12.bxt, f13.bxt, f14.bxt, f15.bxt, f16.bxt, f17.bxt, f18.bxt, f19.bxt, "
                         "and 2 more")}),
    ByLabel());

INSTANTIATE_TEST_SUITE_P(
    Surroundings, HostileExtractTest,
    ::testing::Values(
        HostileCase{"tmpdir_missing", Libzip("m.zip", {{"m.bxt", "m", {}}}), false, {{kTempRoot, "{B}{S}missing"}},
                    12, Line("cannot create the temporary directory", "{B}{S}missing")},
        HostileCase{"tmpdir_is_a_file",
                    [](const Sandbox& box) {
                      box.WriteInput("plain-file", "x");
                      WriteArchive(box.InputPath("m.zip"), {{"m.bxt", "m", {}}});
                      return box.InputPath("m.zip");
                    },
                    false, {{kTempRoot, "{B}{S}in{S}plain-file"}}, 12,
                    Line("cannot create the temporary directory", "{B}{S}in{S}plain-file")},
        HostileCase{"entry_limit_not_a_number", Libzip("m.zip", {{"m.bxt", "m", {}}}), false,
                    {{"QORX_ZIP_MAX_ENTRIES", "abc"}}, 13, Line("invalid limit setting", "QORX_ZIP_MAX_ENTRIES=abc")},
        HostileCase{"byte_limit_zero", Libzip("m.zip", {{"m.bxt", "m", {}}}), false, {{"QORX_ZIP_MAX_TOTAL_BYTES", "0"}},
                    13, Line("invalid limit setting", "QORX_ZIP_MAX_TOTAL_BYTES=0")},
        HostileCase{"byte_limit_overflows", Libzip("m.zip", {{"m.bxt", "m", {}}}), false,
                    {{"QORX_ZIP_MAX_TOTAL_BYTES", "18446744073709551616"}}, 13,
                    Line("invalid limit setting", "QORX_ZIP_MAX_TOTAL_BYTES=18446744073709551616")},
        // 2^64 + 10: a value that wraps would be 10, a limit the extraction keeps to.
        HostileCase{"byte_limit_overflows_to_a_small_value", Libzip("m.zip", {{"m.bxt", "m", {}}}), false,
                    {{"QORX_ZIP_MAX_TOTAL_BYTES", "18446744073709551626"}}, 13,
                    Line("invalid limit setting", "QORX_ZIP_MAX_TOTAL_BYTES=18446744073709551626")}),
    ByLabel());

}  // namespace
}  // namespace qorx::test
