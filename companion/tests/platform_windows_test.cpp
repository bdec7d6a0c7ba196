// The Windows platform layer on its own: the private directory under GetTempPathW,
// creation that never replaces or follows anything, removal that never enters a reparse
// point, the archive's file type, and the UTF-8 and UTF-16 conversions. Links are planted
// as junctions, or under Wine (which makes none) as Unix links that Wine lists as reparse
// points; a test that cannot plant one is skipped.
#include "platform.h"

#include <windows.h>
#undef CreateFile  // TempDir::CreateFile, not the Windows macro

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sandbox.h"

namespace qorx::platform {
namespace {

namespace fs = std::filesystem;
using test::Join;
using test::ListTree;
using test::ReadFile;
using test::Sandbox;
using test::Utf8;
using test::Wide;

// Each test starts with a created TempDir under the sandbox's temp root and a folder outside it
// holding keep.txt. A test that plants a link aims it at that folder or file, so an unchanged
// keep.txt and listing show that nothing was followed.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(dir_.Create(PlanTempDir()), IoStatus::kOk);
    path_ = Utf8(dir_.Answer());
    target_ = box_.OutsidePath("target");
    fs::create_directory(Wide(target_));
    test::WriteFile(Join(target_, "keep.txt"), "keep");
  }
  // Links go before the directory, because under Wine Remove cannot delete a planted Unix link and
  // would leave its parent folders behind. The status of Remove is not checked: some tests have
  // already removed the directory themselves.
  void TearDown() override {
    for (const std::string& link : planted_) test::RemovePlantedLink(link);
    dir_.Remove();
  }

  // Plants a folder link to the outside target at the relative path, or skips the test.
  bool Plant(const std::string& relative) {
    // A link is recorded for TearDown after it has been made; false tells the caller to skip.
    const std::string link = Join(path_, relative);
    if (!test::PlantFolderLink(link, target_)) return false;
    planted_.push_back(link);
    return true;
  }

  // Members are destroyed in reverse order, so dir_ goes before the sandbox whose temp root holds
  // it.
  Sandbox box_;
  TempDir dir_;
  std::string path_;
  std::string target_;
  std::vector<std::string> planted_;
};

TEST_F(TempDirTest, IsPrivateUniqueAndPlannedLengthIsExact) {
  EXPECT_TRUE(test::IsOwnerOnly(path_));
  // The length planned before creation must match the real path, although the last characters of
  // the name are not known until then.
  EXPECT_EQ(PlanTempDir().answerWideChars, dir_.Answer().size());
  EXPECT_EQ(fs::path(dir_.Answer()).parent_path().wstring(), Wide(box_.TmpRoot()));
  const std::wstring name = fs::path(dir_.Answer()).filename().wstring();
  // Searching backwards from position 0 can match at the start alone, so this is a prefix check.
  // The prefix has 8 characters and the whole name 14, which leaves 6 that vary between
  // directories.
  EXPECT_EQ(name.rfind(L"QORXzip-", 0), 0U) << Utf8(name);
  EXPECT_EQ(name.size(), 14U);
  TempDir second;
  ASSERT_EQ(second.Create(PlanTempDir()), IoStatus::kOk);
  EXPECT_NE(second.Answer(), dir_.Answer());
  EXPECT_FALSE(second.Identity() == dir_.Identity());
  EXPECT_EQ(second.Remove(), IoStatus::kOk);
}

TEST_F(TempDirTest, FilesAndFoldersAreOwnerOnly) {
  // The number is how many leading components are folders; a full file path can be passed with its
  // last component left out of the count, as the long-path test does.
  ASSERT_EQ(dir_.MakeFolders({"a", "b"}, 2), IoStatus::kOk);
  OutputFile file;
  ASSERT_EQ(dir_.CreateFile({"a", "b", "m.bxt"}, file), IoStatus::kOk);
  ASSERT_EQ(file.Close(), IoStatus::kOk);
  for (const char* made : {"a", "a/b", "a/b/m.bxt"}) EXPECT_TRUE(test::IsOwnerOnly(Join(path_, made))) << made;
}

TEST_F(TempDirTest, CreateFileNeverReplacesAFile) {
  OutputFile first;
  ASSERT_EQ(dir_.CreateFile({"m.bxt"}, first), IoStatus::kOk);
  ASSERT_EQ(first.Write("one", 3), IoStatus::kOk);
  ASSERT_EQ(first.Close(), IoStatus::kOk);
  // The second spelling differs in case alone, which Windows takes for the same file, so it has to
  // be refused like the first.
  for (const char* spelling : {"m.bxt", "M.BXT"}) {
    OutputFile second;
    EXPECT_EQ(dir_.CreateFile({spelling}, second), IoStatus::kExists) << spelling;
  }
  EXPECT_EQ(ReadFile(Join(path_, "m.bxt")), "one");
}

TEST_F(TempDirTest, CreateFileIsRefusedWhereAFolderOrLinkIs) {
  // The folder check comes before the link is planted, so it still runs on a system where the rest
  // is skipped.
  ASSERT_EQ(dir_.MakeFolders({"f.bxt"}, 1), IoStatus::kOk);
  OutputFile onFolder;
  EXPECT_EQ(dir_.CreateFile({"f.bxt"}, onFolder), IoStatus::kExists);
  if (!Plant("l.bxt")) GTEST_SKIP() << "this system makes no folder link";
  OutputFile onLink;
  EXPECT_EQ(dir_.CreateFile({"l.bxt"}, onLink), IoStatus::kExists);
  EXPECT_EQ(ListTree(target_), std::vector<std::string>{"keep.txt"});
}

TEST_F(TempDirTest, CreateFileDoesNotFollowAFileLinkInItsPlace) {
  const std::string link = Join(path_, "m.bxt");
  if (!test::PlantFileLink(link, Join(target_, "keep.txt"))) GTEST_SKIP() << "this system makes no file link";
  // Plant makes folder links, so this file link is recorded by hand for TearDown to remove.
  planted_.push_back(link);
  OutputFile file;
  EXPECT_EQ(dir_.CreateFile({"m.bxt"}, file), IoStatus::kExists);
  EXPECT_EQ(ReadFile(Join(target_, "keep.txt")), "keep");
}

TEST_F(TempDirTest, FoldersAreNotEnteredThroughLinks) {
  if (!Plant("d")) GTEST_SKIP() << "this system makes no folder link";
  // Here the link stands in the middle of the path, not at its end. Had it been entered, e/ or
  // x.bxt would appear in the outside target's listing.
  EXPECT_EQ(dir_.MakeFolders({"d", "e"}, 2), IoStatus::kExists);
  OutputFile file;
  EXPECT_EQ(dir_.CreateFile({"d", "x.bxt"}, file), IoStatus::kExists);
  EXPECT_EQ(ListTree(target_), std::vector<std::string>{"keep.txt"});
}

TEST_F(TempDirTest, MakeFoldersReusesItsOwnFoldersAndRefusesAFile) {
  ASSERT_EQ(dir_.MakeFolders({"a", "b"}, 2), IoStatus::kOk);
  // "A" has to find the existing "a": the listing below shows c/ beside b/ under the one folder
  // and no second spelling.
  ASSERT_EQ(dir_.MakeFolders({"A", "c"}, 2), IoStatus::kOk);
  OutputFile file;
  ASSERT_EQ(dir_.CreateFile({"a", "f"}, file), IoStatus::kOk);
  ASSERT_EQ(file.Close(), IoStatus::kOk);
  // f is a file where a folder is needed, so the call is refused and f is left as it was.
  EXPECT_EQ(dir_.MakeFolders({"a", "f", "g"}, 3), IoStatus::kExists);
  EXPECT_EQ(ListTree(path_), (std::vector<std::string>{"a/", "a/b/", "a/c/", "a/f"}));
}

TEST_F(TempDirTest, LongPathsBeyondMaxPathAreMade) {
  // 511 characters is more than MAX_PATH: the long-path form is used inside.
  const std::vector<std::string> components{std::string(200, 'a'), std::string(200, 'b'), "m.bxt"};
  // Each component is within the 255 characters Windows allows a name, so the total length is what
  // is tested: 200 + 1 + 200 + 1 + 5 gives 407 below the directory, already past MAX_PATH (260).
  ASSERT_EQ(dir_.MakeFolders(components, 2), IoStatus::kOk);
  OutputFile file;
  ASSERT_EQ(dir_.CreateFile(components, file), IoStatus::kOk);
  ASSERT_EQ(file.Write("long", 4), IoStatus::kOk);
  ASSERT_EQ(file.Close(), IoStatus::kOk);
  EXPECT_GT(path_.size() + 410, std::size_t{MAX_PATH});
  EXPECT_EQ(dir_.Remove(), IoStatus::kOk);
  // The lock file lies in the temp root beside the directory, so an empty root shows that both are
  // gone.
  EXPECT_TRUE(ListTree(box_.TmpRoot()).empty());
}

TEST_F(TempDirTest, RemoveDeletesALinkNotItsTarget) {
  ASSERT_EQ(dir_.MakeFolders({"a", "b"}, 2), IoStatus::kOk);
  if (!Plant("a/to-folder")) GTEST_SKIP() << "this system makes no folder link";
  // The status is kept for later because it depends on the system, while the target must be
  // untouched on either.
  const IoStatus removed = dir_.Remove();
  EXPECT_EQ(ListTree(target_), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(ReadFile(Join(target_, "keep.txt")), "keep");
  // Wine cannot remove a Unix link through Windows calls; the rest is gone all the same.
  if (test::RunningUnderWine()) {
    EXPECT_EQ(removed, IoStatus::kFailed);
    // The listing marks a link with "@". b/ is gone, but a/ stays because the link still keeps it
    // from being empty.
    EXPECT_EQ(ListTree(path_), (std::vector<std::string>{"a/", "a/to-folder@"}));
    for (const std::string& link : planted_) EXPECT_TRUE(test::RemovePlantedLink(link));
    // Cleared so that TearDown does not try to remove the same links again.
    planted_.clear();
    fs::remove_all(Wide(path_));
  } else {
    EXPECT_EQ(removed, IoStatus::kOk);
    EXPECT_TRUE(ListTree(box_.TmpRoot()).empty());
  }
}

TEST_F(TempDirTest, RemoveClearsAReadOnlyFile) {
  OutputFile file;
  ASSERT_EQ(dir_.CreateFile({"r.bxt"}, file), IoStatus::kOk);
  ASSERT_EQ(file.Close(), IoStatus::kOk);
  // Windows refuses a plain delete of a read-only file, so Remove has to deal with the attribute
  // first.
  ASSERT_TRUE(::SetFileAttributesW(Wide(Join(path_, "r.bxt")).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(dir_.Remove(), IoStatus::kOk);
  EXPECT_TRUE(ListTree(box_.TmpRoot()).empty());
}

// As after an extraction: the directory stays, no longer held, and is released by text.
TEST(RemoveAnsweredDirTest, ChecksIdentityAndRefusesALink) {
  Sandbox box;
  std::wstring answer;
  DirIdentity identity;
  // Declared outside the block so that the lock outlives the TempDir it is taken from.
  DirLock lock;
  {
    TempDir made;
    ASSERT_EQ(made.Create(PlanTempDir()), IoStatus::kOk);
    ASSERT_EQ(made.MakeFolders({"d"}, 1), IoStatus::kOk);
    answer = made.Answer();
    identity = made.Identity();
    lock = made.TakeLock();
  }
  // The volume matches and the object number is one off, so comparing volumes alone would wrongly
  // accept it.
  const DirIdentity other{identity.volume, identity.object + 1};
  EXPECT_EQ(RemoveAnsweredDir(answer, other, lock, 1), IoStatus::kNotOurs);
  EXPECT_EQ(RemoveAnsweredDir(L"", identity, lock, 1), IoStatus::kNotOurs);
  // Three entries mean that neither refused call deleted anything.
  EXPECT_EQ(ListTree(box.TmpRoot()).size(), 3U) << "the directory, its folder and its lock file";

  const std::string moved = box.OutsidePath("moved");
  // A rename keeps the directory's identity, so a link left at the old path leads to an object
  // that matches.
  fs::rename(fs::path(answer), fs::path(Wide(moved)));
  if (test::PlantFolderLink(Utf8(answer), moved)) {
    // Opened, a link may look like its target (same identity): the listing tells.
    EXPECT_EQ(RemoveAnsweredDir(answer, identity, lock, 1), IoStatus::kNotOurs);
    EXPECT_EQ(ListTree(moved), std::vector<std::string>{"d/"});
    ASSERT_TRUE(test::RemovePlantedLink(Utf8(answer)));
  }
  // Run whether or not a link could be planted. The old name must be free again by now, which is
  // why the link is removed first.
  fs::rename(fs::path(Wide(moved)), fs::path(answer));
  EXPECT_EQ(RemoveAnsweredDir(answer, identity, lock, 1), IoStatus::kOk);
  EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
}

// A folder made somewhere other than the planned root (here through a link the plan did
// not resolve, to a folder of another length) is not used: it and its lock file are
// removed again, and the target is as it was.
TEST(TempDirCreateTest, AFolderThatIsNotWherePlannedIsRemovedAgain) {
  Sandbox box;
  const std::string target = box.OutsidePath("a-target-of-another-length");
  fs::create_directory(Wide(target));
  test::WriteFile(Join(target, "keep.txt"), "keep");
  const std::string link = box.OutsidePath("via");
  if (!test::PlantFolderLink(link, target)) GTEST_SKIP() << "this system makes no folder link";
  TempDirPlan plan;
  // Filled in by hand instead of by PlanTempDir, so that the root stays the unresolved link.
  plan.nativeRoot = link;
  plan.wideRoot = Wide(link);
  plan.sweepStale = false;
  TempDir dir;
  EXPECT_EQ(dir.Create(plan), IoStatus::kFailed);
  EXPECT_EQ(ListTree(target), std::vector<std::string>{"keep.txt"});
  EXPECT_TRUE(test::RemovePlantedLink(link));
}

TEST(PlanTest, TooLongARootIsNamedAndCannotBeCreated) {
  Sandbox box;
  const std::string root = Join(box.Base(), std::string(300, 'r'));
  std::vector<std::unique_ptr<test::ScopedEnv>> env;
  for (const std::string& variable : test::TempRootVariables()) {
    // The trailing backslash must not reach the plan: nativeRoot is expected without it.
    env.push_back(std::make_unique<test::ScopedEnv>(variable, root + "\\"));
  }
  const TempDirPlan plan = PlanTempDir();
  EXPECT_EQ(plan.nativeRoot, root);
  // The 15 are one separator and the 14 characters of the directory's name.
  EXPECT_EQ(plan.answerWideChars, root.size() + 15);
  // An empty wideRoot marks a root that cannot be used, while nativeRoot still holds its text so
  // that it can be named in a message.
  EXPECT_TRUE(plan.wideRoot.empty());
  TempDir dir;
  EXPECT_EQ(dir.Create(plan), IoStatus::kFailed);
  EXPECT_TRUE(ListTree(box.Base()).size() == 3U) << "only in/, out/ and tmp/";
}

TEST(OpenArchiveTest, RefusesWhatIsNotARegularFile) {
  Sandbox box;
  ArchiveFile file;
  EXPECT_EQ(OpenArchive(Wide(box.Base()), file), IoStatus::kNotRegularFile);
  EXPECT_EQ(OpenArchive(Wide(box.InputPath("missing")), file), IoStatus::kNotFound);
  // Windows reports a missing folder with another error code than a missing file; both must come
  // out as kNotFound.
  EXPECT_EQ(OpenArchive(Wide(Join(box.Base(), "no/such/folder/a.zip")), file), IoStatus::kNotFound);
  EXPECT_EQ(OpenArchive(L"NUL", file), IoStatus::kNotRegularFile);
  const std::wstring pipeName = L"\\\\.\\pipe\\qorx-platform-test-" + Wide(fs::path(box.Base()).filename().string());
  // The pipe has to exist while it is opened, or the answer would be about a missing name and not
  // about the file type.
  const HANDLE pipe = ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenArchive(pipeName, file), IoStatus::kNotRegularFile);
  ::CloseHandle(pipe);
  const std::string path = box.WriteInput("a.zip", "12345");
  // The same ArchiveFile is used again after the refusals, so a failed open must leave it usable.
  ASSERT_EQ(OpenArchive(Wide(path), file), IoStatus::kOk);
  EXPECT_EQ(file.SizeBytes(), 5U);
}

struct WideNameCase {
  const char* label;
  std::string utf8;
  bool ok;
  // Compared when ok is true; the refused cases leave it empty.
  std::wstring wide;
};

void PrintTo(const WideNameCase& c, std::ostream* os) { *os << c.label; }

class WideNameTest : public ::testing::TestWithParam<WideNameCase> {};

TEST_P(WideNameTest, Utf16) {
  const WideNameCase& c = GetParam();
  std::wstring wide;
  ASSERT_EQ(WideName(c.utf8, wide), c.ok);
  if (c.ok) {
    EXPECT_EQ(wide, c.wide);
    // Converting back must give the original bytes, which checks Utf8Text on the same names.
    EXPECT_EQ(Utf8Text(wide), c.utf8);
  }
}

// The astral case needs a pair: U+1F480 less 0x10000 is 0xF480, whose upper bits give D83D and
// lower ten bits DC80. The overlong case is "/" spelled in two bytes; accepting it would let a
// separator into a name unseen. The surrogate case encodes U+D800, which UTF-8 does not allow.
INSTANTIATE_TEST_SUITE_P(
    Names, WideNameTest,
    ::testing::Values(WideNameCase{"ascii", "m.bxt", true, L"m.bxt"},
                      WideNameCase{"empty", "", true, L""},
                      WideNameCase{"latin", "caf\xC3\xA9", true, L"caf\x00E9"},
                      WideNameCase{"cjk", "\xE6\xA8\xA1", true, L"\x6A21"},
                      WideNameCase{"astral_pair", "\xF0\x9F\x92\x80", true, L"\xD83D\xDC80"},
                      WideNameCase{"stray_byte", "a\xFF", false, L""},
                      WideNameCase{"overlong", "\xC0\xAF", false, L""},
                      WideNameCase{"surrogate", "\xED\xA0\x80", false, L""}),
    [](const ::testing::TestParamInfo<WideNameCase>& p) { return std::string(p.param.label); });

TEST(Utf8TextTest, AnUnpairedSurrogateBecomesTheReplacementCharacter) {
  // Unlike WideName, which refuses bad input, this direction substitutes U+FFFD and carries on.
  // The literals are split because "b" is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(Utf8Text(L"a\xD800" L"b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Utf8Text(L"C:\\in\\\x00F1.zip"), "C:\\in\\\xC3\xB1.zip");
  EXPECT_EQ(Utf8Text(L""), "");
}

TEST(SeparatorTest, IsBackslashAndWindowsNamesApply) {
  EXPECT_EQ(Separator(), L'\\');
  EXPECT_TRUE(UsesWindowsNames());
}

}  // namespace
}  // namespace qorx::platform
