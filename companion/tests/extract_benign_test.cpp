// End to end through the shared library: archives that must extract, the answers, the
// files on disk and their release.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "QORXSampleZipUtilities.h"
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

using EnvList = std::vector<std::pair<std::string, std::string>>;

std::vector<std::unique_ptr<ScopedEnv>> SetAll(const EnvList& env) {
  std::vector<std::unique_ptr<ScopedEnv>> scoped;
  for (const auto& [name, value] : env) scoped.push_back(std::make_unique<ScopedEnv>(name, value));
  return scoped;
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind(kSeparator) + 1); }
std::string EntryBaseName(const std::string& name) { return name.substr(name.rfind('/') + 1); }

// What every successful extraction must show: "-i", a fresh private folder that is, with
// its lock file, the only thing in the temporary root, and the main file inside it.
void ExpectGoodAnswer(const Sandbox& box, const ExtractCall& call, const std::string& mainFile) {
  EXPECT_EQ(call.stderrText, "");
  EXPECT_TRUE(call.nothingPastTerminator);
  EXPECT_EQ(call.optionWord, L"-i");
  const std::string dir = Utf8(call.directory);
  EXPECT_EQ(TopLevel(box.TmpRoot()), (std::vector<std::string>{BaseName(dir) + ".lock", BaseName(dir) + "/"}));
  EXPECT_EQ(fs::path(dir).parent_path().string(), box.TmpRoot());
  EXPECT_EQ(BaseName(dir).rfind("QORXzip-", 0), 0U) << dir;
  EXPECT_TRUE(IsOwnerOnly(dir)) << dir;
  EXPECT_EQ(call.filePath, call.directory + kWideSeparator + Wide(NativePath(mainFile)));
  EXPECT_LT(call.filePath.size(), std::size_t{QORX_ZIP_ANSWER_BUFFER_WIDE_CHARS});
  EXPECT_LT(call.directory.size(), std::size_t{QORX_ZIP_ANSWER_BUFFER_WIDE_CHARS});
}

void ExpectReleased(const Sandbox& box, const std::wstring& directory) {
  std::string err;
  EXPECT_EQ(CallRelease(directory, err), 0);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
}

struct BenignCase {
  const char* label;
  std::string archiveName;
  std::vector<FileSpec> files;
  bool withPathChange;
  std::string mainFile;           // as answered, relative to the directory
  std::vector<std::string> tree;  // what the directory holds
  EnvList env;
};

void PrintTo(const BenignCase& c, std::ostream* os) { *os << c.label; }

class BenignExtractTest : public ::testing::TestWithParam<BenignCase> {};

TEST_P(BenignExtractTest, ExtractsAnswersAndReleases) {
  const BenignCase& c = GetParam();
  Sandbox box;
  const auto env = SetAll(c.env);
  const std::string archive = box.InputPath(c.archiveName);
  WriteArchive(archive, c.files);

  const ExtractCall call = CallExtract(Wide(archive), c.withPathChange);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  ExpectGoodAnswer(box, call, c.mainFile);
  EXPECT_EQ(ListTree(box.TmpRoot()).size(), 2 + c.tree.size()) << "the directory, its lock file and the tree";
  const std::string dir = Utf8(call.directory);
  EXPECT_EQ(ListTree(dir), c.tree);
  for (const FileSpec& file : c.files) {
    if (file.name.back() == '/') continue;
    const std::string landed = c.withPathChange ? EntryBaseName(file.name) : file.name;
    EXPECT_EQ(ReadFile(Join(dir, landed)), file.content) << landed;
    EXPECT_TRUE(IsOwnerOnly(Join(dir, landed))) << landed;
  }
  ExpectReleased(box, call.directory);
}

const std::string kUmlautFolder = "Gr\xC3\xB6\xC3\x9F" "e";     // "Größe"
const std::string kCjkModel = "\xE6\xA8\xA1\xE5\x9E\x8B.bxt";    // "模型.bxt"
const std::string kTildeNotes = "\xC3\xB1otes.txt";             // "ñotes.txt"
const std::string kAstralModel = "\xF0\x9F\x92\x80.bxt";      // U+1F480 ".bxt"

INSTANTIATE_TEST_SUITE_P(
    Archives, BenignExtractTest,
    ::testing::Values(
        BenignCase{"one_file", "single.zip", {{"m.bxt", "model data", {}}}, false, "m.bxt", {"m.bxt"}, {}},
        BenignCase{"empty_main_file", "single.zip", {{"m.bxt", "", {}}}, false, "m.bxt", {"m.bxt"}, {}},
        BenignCase{"nested_folders",
                   "nested.zip",
                   {{"top/", "", {}},
                    {"top/readme.txt", "read me", {}},
                    {"top/sub/", "", {}},
                    {"top/sub/m.x_t", "main", {}},
                    {"top/sub/deeper/part.bxt", "part", {}}},
                   false,
                   "top/sub/m.x_t",
                   {"top/", "top/readme.txt", "top/sub/", "top/sub/deeper/", "top/sub/deeper/part.bxt",
                    "top/sub/m.x_t"},
                   {}},
        BenignCase{"folders_only_implied", "implied.zip", {{"a/b/m.bxt", "m", {}}}, false, "a/b/m.bxt",
                   {"a/", "a/b/", "a/b/m.bxt"}, {}},
        BenignCase{"nested_with_path_change",
                   "nested.zip",
                   {{"top/", "", {}},
                    {"top/readme.txt", "read me", {}},
                    {"top/sub/m.x_t", "main", {}},
                    {"top/sub/deeper/part.bxt", "part", {}}},
                   true,
                   "m.x_t",
                   {"m.x_t", "part.bxt", "readme.txt"},
                   {}},
        BenignCase{"main_by_archive_name", "gear.zip", {{"other.bxt", "o", {}}, {"gear.bxt", "g", {}}}, false,
                   "gear.bxt", {"gear.bxt", "other.bxt"}, {}},
        BenignCase{"main_by_archive_name_with_path_change",
                   "gear.zip",
                   {{"x/gear.bxt", "g", {}}, {"y/other.bxt", "o", {}}},
                   true,
                   "gear.bxt",
                   {"gear.bxt", "other.bxt"},
                   {}},
        BenignCase{"mac_resources_ignored",
                   "mac.zip",
                   {{"m.bxt", "m", {}}, {"__MACOSX/._m.bxt", "r", {}}, {"._x.bxt", "r", {}}},
                   false,
                   "m.bxt",
                   {"._x.bxt", "__MACOSX/", "__MACOSX/._m.bxt", "m.bxt"},
                   {}},
        BenignCase{"same_base_name_in_two_folders_plain",
                   "parts.zip",
                   {{"x/part.txt", "1", {}}, {"y/part.txt", "2", {}}, {"m.bxt", "m", {}}},
                   false,
                   "m.bxt",
                   {"m.bxt", "x/", "x/part.txt", "y/", "y/part.txt"},
                   {}},
        BenignCase{"non_ascii_names",
                   "utf8.zip",
                   {{kUmlautFolder + "/" + kCjkModel, "model", {}}, {kUmlautFolder + "/" + kTildeNotes, "n", {}}},
                   false,
                   kUmlautFolder + "/" + kCjkModel,
                   {kUmlautFolder + "/", kUmlautFolder + "/" + kTildeNotes, kUmlautFolder + "/" + kCjkModel},
                   {}},
        BenignCase{"non_ascii_names_with_path_change",
                   "utf8.zip",
                   {{kUmlautFolder + "/" + kCjkModel, "model", {}}, {kUmlautFolder + "/" + kTildeNotes, "n", {}}},
                   true,
                   kCjkModel,
                   {kTildeNotes, kCjkModel},
                   {}},
        // Beyond U+FFFF: a UTF-16 surrogate pair on Windows, one character on Linux.
        BenignCase{"astral_name", "astral.zip", {{"d/" + kAstralModel, "m", {}}}, false, "d/" + kAstralModel,
                   {"d/", "d/" + kAstralModel}, {}},
        // A leading "./" (as some archivers write every name) is dropped: the files land,
        // are counted for depth and are answered without it.
        BenignCase{"leading_dot_slash",
                   "dots.zip",
                   {{"./parts/", "", {}}, {"./m.x_t", "main", {}}, {"./parts/p.x_t", "part", {}}},
                   false,
                   "m.x_t",
                   {"m.x_t", "parts/", "parts/p.x_t"},
                   {}},
        BenignCase{"leading_dot_slash_counts_no_depth", "dots.zip", {{"d/n.x_t", "n", {}}, {"./m.x_t", "m", {}}},
                   false, "m.x_t", {"d/", "d/n.x_t", "m.x_t"}, {}},
        BenignCase{"leading_dot_slash_with_path_change",
                   "dots.zip",
                   {{"./a/m.x_t", "m", {}}, {"./b/part.txt", "p", {}}},
                   true,
                   "m.x_t",
                   {"m.x_t", "part.txt"},
                   {}},
        BenignCase{"entry_limit_at_n",
                   "three.zip",
                   {{"d/", "", {}}, {"d/m.bxt", "m", {}}, {"n.txt", "n", {}}},
                   false,
                   "d/m.bxt",
                   {"d/", "d/m.bxt", "n.txt"},
                   {{"QORX_ZIP_MAX_ENTRIES", "3"}}},
        BenignCase{"byte_limit_at_n",
                   "ten.zip",
                   {{"m.bxt", "0123456789", {}}},
                   false,
                   "m.bxt",
                   {"m.bxt"},
                   {{"QORX_ZIP_MAX_TOTAL_BYTES", "10"}}}),
    ByLabel());

TEST(StoredPermissionsTest, AreNeverApplied) {
  Sandbox box;
  const std::string archive = box.InputPath("modes.zip");
  WriteArchive(archive, {{"d/", "", 040777U}, {"d/m.bxt", "m", 0104777U}, {"run.sh", "#!", 0100755U}});
  const ExtractCall call = CallExtract(Wide(archive), false);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  const std::string dir = Utf8(call.directory);
  for (const char* made : {"d", "d/m.bxt", "run.sh"}) EXPECT_TRUE(IsOwnerOnly(Join(dir, made))) << made;
  ExpectReleased(box, call.directory);
}

// Names written byte by byte: the UTF-8 flag set, unset with valid UTF-8, unset with a
// byte that only CP437 explains.
struct RawNameCase {
  const char* label;
  std::string storedName;
  std::uint16_t flags;
  std::wstring answeredName;
};

void PrintTo(const RawNameCase& c, std::ostream* os) { *os << c.label; }

class RawNameTest : public ::testing::TestWithParam<RawNameCase> {};

TEST_P(RawNameTest, DecodedAsLibzipGuesses) {
  const RawNameCase& c = GetParam();
  Sandbox box;
  RawEntry entry = StoredFile(c.storedName, "m");
  entry.flags = c.flags;
  const std::string archive = box.WriteInput("names.zip", BuildZip({entry}));
  const ExtractCall call = CallExtract(Wide(archive), false);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  EXPECT_EQ(call.filePath, call.directory + kWideSeparator + c.answeredName);
  EXPECT_EQ(ReadFile(Utf8(call.filePath)), "m");
  ExpectReleased(box, call.directory);
}

INSTANTIATE_TEST_SUITE_P(Names, RawNameTest,
                         ::testing::Values(RawNameCase{"flagged_utf8", "caf\xC3\xA9.bxt", kFlagUtf8Name,
                                                       L"caf\x00E9.bxt"},
                                           RawNameCase{"unflagged_utf8", "caf\xC3\xA9.bxt", 0, L"caf\x00E9.bxt"},
                                           RawNameCase{"unflagged_cp437", "caf\x82.bxt", 0, L"caf\x00E9.bxt"},
                                           RawNameCase{"unflagged_cp437_box", "\xC9\xCD.bxt", 0,
                                                       L"\x2554\x2550.bxt"}),
                         ByLabel());

// A name made of blocks of "é" (one wide character, two bytes) that gives the wanted
// number of wide characters and ends with ".bxt".
std::string NameOfWideLength(std::size_t wideChars) {
  const std::string e = "\xC3\xA9";
  std::string name;
  while (wideChars > 101 + 5) {
    for (int i = 0; i < 100; ++i) name += e;
    name += "/";
    wideChars -= 101;
  }
  for (std::size_t i = 0; i + 4 < wideChars; ++i) name += e;
  return name + ".bxt";
}

// The answered file path may have 511 wide characters, not 512; bytes do not count.
TEST(AnswerLengthTest, FilePathOf511FitsAnd512IsRefused) {
  Sandbox box;
  // directory = root + separator + "QORXzip-XXXXXX"; file = directory + separator + name
  const std::size_t directoryChars = Wide(box.TmpRoot()).size() + 15;
  for (const std::size_t total : {std::size_t{511}, std::size_t{512}}) {
    const std::string name = NameOfWideLength(total - directoryChars - 1);
    const std::string archive = box.InputPath("long.zip");
    WriteArchive(archive, {{name, "m", {}}});
    const ExtractCall call = CallExtract(Wide(archive), false);
    if (total == 511) {
      ASSERT_EQ(call.status, 0) << call.stderrText;
      EXPECT_EQ(call.filePath.size(), 511U);
      EXPECT_TRUE(call.nothingPastTerminator);
      EXPECT_EQ(ReadFile(Utf8(call.filePath)), "m");
      ExpectReleased(box, call.directory);
    } else {
      EXPECT_EQ(call.status, 11);
      EXPECT_EQ(call.stderrText, "QORXSampleZipUtilities: extracted path too long: " + name + "\n");
      EXPECT_TRUE(call.buffersUntouched);
      EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
    }
  }
}

// Windows: a root this long is refused by GetTempPathW itself; the library names it from
// the variable, so the same limit and message hold on both platforms.
TEST(AnswerLengthTest, DirectoryOf511IsAcceptedAnd512Refused) {
  Sandbox box;
  const std::string archive = box.InputPath("m.zip");
  WriteArchive(archive, {{"m.bxt", "m", {}}});
  for (const std::size_t dirChars : {std::size_t{511}, std::size_t{512}}) {
    // A root of dirChars - 15 characters, made of folders of at most 200.
    std::string root = box.Base();
    const std::size_t rootChars = dirChars - 15;
    while (root.size() < rootChars) {
      const std::size_t left = rootChars - root.size();
      root += kSeparator + std::string(left > 201 ? 150 : left - 1, 'r');
    }
    ASSERT_EQ(root.size(), rootChars);
#if !defined(_WIN32)
    // (Windows refuses a root this long before it looks at it: nothing to make there.)
    fs::create_directories(root);
#endif
    std::vector<std::unique_ptr<ScopedEnv>> env;
    for (const std::string& variable : TempRootVariables()) env.push_back(std::make_unique<ScopedEnv>(variable, root));
    const ExtractCall call = CallExtract(Wide(archive), false);
    EXPECT_TRUE(call.buffersUntouched);
#if defined(_WIN32)
    for (const std::string& made : ListTree(box.Base())) EXPECT_EQ(made.find("QORXzip-"), std::string::npos) << made;
#else
    EXPECT_TRUE(fs::is_empty(root));
#endif
    if (dirChars == 511) {
      // The directory would fit, but no file inside it can.
      EXPECT_EQ(call.status, 11);
      EXPECT_EQ(call.stderrText, "QORXSampleZipUtilities: extracted path too long: m.bxt\n");
    } else {
      EXPECT_EQ(call.status, 11);
      EXPECT_EQ(call.stderrText, "QORXSampleZipUtilities: temporary directory path too long: " + root + "\n");
    }
  }
}

#if !defined(_WIN32)
// Every path that lands is held to 511 wide characters, not only the main file's: a file
// that is not the main file (with path change only its base name lands) and a folder entry
// (made only without path change). A long temporary root makes a landing name of 100
// characters end at 511 or 512. (Windows refuses roots this long before looking at them.)
struct LandingCase {
  const char* label;
  bool withPathChange;
  std::string folder;  // in the archive, before the long name
  bool longIsFolder;   // the long name is a folder entry, else a file
  bool lands;          // whether anything is made at the long name
};

void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.label; }

class LandingPathTest : public ::testing::TestWithParam<LandingCase> {};

// A folder of rootChars characters below the sandbox, made of folders of at most 150.
std::string LongRoot(const Sandbox& box, const std::string& name, std::size_t rootChars) {
  std::string root = Join(box.Base(), name);
  while (root.size() < rootChars) {
    const std::size_t left = rootChars - root.size();
    root += kSeparator + std::string(left > 201 ? 150 : left - 1, 'r');
  }
  fs::create_directories(root);
  return root;
}

TEST_P(LandingPathTest, LongestLandingPathIs511) {
  const LandingCase& c = GetParam();
  Sandbox box;
  const std::string longName = c.longIsFolder ? std::string(100, 'f') : std::string(96, 'n') + ".txt";
  const std::string entry = c.folder + longName;
  const std::string landing = c.withPathChange ? longName : entry;
  const std::string archive = box.InputPath("long.zip");
  WriteArchive(archive, {{"m.bxt", "m", {}}, {c.longIsFolder ? entry + "/" : entry, c.longIsFolder ? "" : "x", {}}});
  for (const std::size_t total : {std::size_t{511}, std::size_t{512}}) {
    // directory = root + separator + "QORXzip-XXXXXX"; landing path = directory + separator + landing
    const std::string root = LongRoot(box, "root" + std::to_string(total), total - 16 - landing.size());
    ScopedEnv tmpdir(TempRootVariables().front(), root);
    const ExtractCall call = CallExtract(Wide(archive), c.withPathChange);
    if (total == 511 || !c.lands) {
      ASSERT_EQ(call.status, 0) << total << " " << call.stderrText;
      EXPECT_EQ(fs::exists(Join(Utf8(call.directory), landing)), c.lands) << total;
      ExpectReleased(box, call.directory);
    } else {
      EXPECT_EQ(call.status, 11);
      EXPECT_EQ(call.stderrText, "QORXSampleZipUtilities: extracted path too long: " + entry + "\n");
      EXPECT_TRUE(call.buffersUntouched);
      EXPECT_TRUE(fs::is_empty(root));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AnswerLength, LandingPathTest,
    ::testing::Values(LandingCase{"other_file", false, "d/", false, true},
                      LandingCase{"other_file_with_path_change", true, "deep/er/", false, true},
                      LandingCase{"folder_entry", false, "", true, true},
                      LandingCase{"nested_folder_entry", false, "d/", true, true},
                      LandingCase{"folder_entry_with_path_change_is_not_made", true, "d/", true, false}),
    ByLabel());
#endif

// Doubled trailing separators (and, on Windows, '/' for '\\') in the variable give the
// same directory, named in the platform's form.
TEST(TempRootTest, TrailingSeparatorsOfTheRootAreNotDoubled) {
  Sandbox box;
  const std::string archive = box.InputPath("m.zip");
  WriteArchive(archive, {{"m.bxt", "m", {}}});
  std::vector<std::string> spellings{box.TmpRoot() + kSeparator + kSeparator};
#if defined(_WIN32)
  std::string forward = box.TmpRoot();
  std::replace(forward.begin(), forward.end(), '\\', '/');
  spellings.push_back(forward + "/");
#endif
  for (const std::string& spelling : spellings) {
    ScopedEnv root(TempRootVariables().front(), spelling);
    const ExtractCall call = CallExtract(Wide(archive), false);
    ASSERT_EQ(call.status, 0) << call.stderrText;
    ExpectGoodAnswer(box, call, "m.bxt");
    ExpectReleased(box, call.directory);
  }
}

#if defined(_WIN32)
// GetTempPathW's order: TMP first, then TEMP.
TEST(TempRootTest, TempServesWhenTmpIsUnset) {
  Sandbox box;
  const std::string archive = box.InputPath("m.zip");
  WriteArchive(archive, {{"m.bxt", "m", {}}});
  ScopedEnv tmp("TMP", std::nullopt);
  const ExtractCall call = CallExtract(Wide(archive), false);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  ExpectGoodAnswer(box, call, "m.bxt");
  ExpectReleased(box, call.directory);
}
#else
TEST(TempRootTest, RelativeTmpdirFallsBackToSlashTmp) {
  Sandbox box;
  const std::string archive = box.InputPath("m.zip");
  WriteArchive(archive, {{"m.bxt", "m", {}}});
  ScopedEnv tmpdir("TMPDIR", "relative/dir");
  const ExtractCall call = CallExtract(Wide(archive), false);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  EXPECT_EQ(call.directory.rfind(L"/tmp/QORXzip-", 0), 0U);
  std::string err;
  EXPECT_EQ(CallRelease(call.directory, err), 0);
  EXPECT_FALSE(fs::exists(Utf8(call.directory)));
}
#endif

}  // namespace
}  // namespace qorx::test
