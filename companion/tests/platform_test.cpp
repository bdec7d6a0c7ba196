// The POSIX platform layer on its own: creation through the directory handle never
// replaces or follows anything, a directory that does not turn out private is not kept,
// and removal never follows a link nor enters another file system.
#include "platform.h"

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "sandbox.h"

namespace qorx::platform {
namespace {

namespace fs = std::filesystem;
using test::ListTree;
using test::ReadFile;
using test::Sandbox;
using test::Utf8;

// Gives each test a fresh temporary directory, plus a folder outside it that holds one file,
// keep.txt. Tests plant links to that outside folder and then compare its listing or the file's
// text, so a call that followed a link shows up as a change there.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(dir_.Create(PlanTempDir()), IoStatus::kOk);
    path_ = Utf8(dir_.Answer());
    target_ = box_.OutsidePath("target");
    fs::create_directory(target_);
    std::ofstream(target_ + "/keep.txt") << "keep";
  }
  // The status is ignored because some tests have already removed the directory themselves.
  void TearDown() override { dir_.Remove(); }

  // Declared before dir_, so it is destroyed after it: the sandbox still stands while the
  // directory is let go.
  Sandbox box_;
  TempDir dir_;
  std::string path_;
  std::string target_;
};

TEST_F(TempDirTest, IsPrivateAndPlannedLengthIsExact) {
  EXPECT_EQ(test::ModeBits(path_), 0700U);
  // The length is planned before a directory exists, so a second plan for the same root has to
  // give the same number as the answer really has.
  EXPECT_EQ(PlanTempDir().answerWideChars, dir_.Answer().size());
  EXPECT_EQ(fs::path(path_).parent_path().string(), box_.TmpRoot());
}

TEST_F(TempDirTest, CreateFileNeverReplacesAFile) {
  OutputFile first;
  ASSERT_EQ(dir_.CreateFile({"m.bxt"}, first), IoStatus::kOk);
  ASSERT_EQ(first.Write("one", 3), IoStatus::kOk);
  ASSERT_EQ(first.Close(), IoStatus::kOk);
  OutputFile second;
  EXPECT_EQ(dir_.CreateFile({"m.bxt"}, second), IoStatus::kExists);
  // The old text shows that the refused call did not truncate the file on its way to kExists.
  EXPECT_EQ(ReadFile(path_ + "/m.bxt"), "one");
}

TEST_F(TempDirTest, CreateFileDoesNotFollowALinkInItsPlace) {
  // The link leads to a file that exists, so an open that followed it could succeed and empty
  // keep.txt.
  fs::create_symlink(target_ + "/keep.txt", path_ + "/m.bxt");
  OutputFile file;
  EXPECT_EQ(dir_.CreateFile({"m.bxt"}, file), IoStatus::kExists);
  EXPECT_EQ(ReadFile(target_ + "/keep.txt"), "keep");
}

TEST_F(TempDirTest, FoldersAreNotEnteredThroughLinks) {
  fs::create_directory_symlink(target_, path_ + "/d");
  // The 2 is how many leading components to make as folders. Here "d" already leads to a real
  // folder, so following it would make "e" inside target_.
  EXPECT_EQ(dir_.MakeFolders({"d", "e"}, 2), IoStatus::kExists);
  OutputFile file;
  EXPECT_EQ(dir_.CreateFile({"d", "x.bxt"}, file), IoStatus::kExists);
  EXPECT_EQ(ListTree(target_), std::vector<std::string>{"keep.txt"});
}

TEST_F(TempDirTest, MakeFoldersReusesItsOwnFolders) {
  ASSERT_EQ(dir_.MakeFolders({"a", "b"}, 2), IoStatus::kOk);
  // Finds "a" from the first call and adds "c" beside "b". An existing folder is accepted here,
  // whereas a link in the same place gives kExists.
  ASSERT_EQ(dir_.MakeFolders({"a", "c"}, 2), IoStatus::kOk);
  EXPECT_EQ(test::ModeBits(path_ + "/a/b"), 0700U);
  EXPECT_EQ(ListTree(path_), (std::vector<std::string>{"a/", "a/b/", "a/c/"}));
}

TEST_F(TempDirTest, RemoveDeletesLinksNotTheirTargets) {
  ASSERT_EQ(dir_.MakeFolders({"a", "b"}, 2), IoStatus::kOk);
  fs::create_directory_symlink(target_, path_ + "/a/to-folder");
  fs::create_symlink(target_ + "/keep.txt", path_ + "/a/b/to-file");
  EXPECT_EQ(dir_.Remove(), IoStatus::kOk);
  // symlink_status looks at the name itself, so even a dangling link left at path_ would count as
  // still there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(path_)));
  EXPECT_EQ(ListTree(target_), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(ReadFile(target_ + "/keep.txt"), "keep");
}

TEST_F(TempDirTest, RemoveAnsweredDirChecksIdentity) {
  // Same volume, but an object number one higher: a directory that differs in half of its identity
  // is already refused.
  const DirIdentity other{dir_.Identity().volume, dir_.Identity().object + 1};
  // The one lock serves all three calls below, so a refusal has to leave it usable for the removal
  // that succeeds at the end.
  DirLock lock = dir_.TakeLock();
  EXPECT_EQ(RemoveAnsweredDir(dir_.Answer(), other, lock, 1), IoStatus::kNotOurs);
  // Asked again with eight threads, because the identity has to be checked before the removal is
  // shared out.
  EXPECT_EQ(RemoveAnsweredDir(dir_.Answer(), other, lock, 8), IoStatus::kNotOurs);
  EXPECT_TRUE(fs::exists(path_));
  EXPECT_TRUE(fs::exists(path_ + ".lock"));
  EXPECT_EQ(RemoveAnsweredDir(dir_.Answer(), dir_.Identity(), lock, 1), IoStatus::kOk);
  EXPECT_FALSE(fs::exists(path_));
  // The lock file lies beside the directory, so an empty root means that both are gone.
  EXPECT_TRUE(ListTree(box_.TmpRoot()).empty());
}

// Trees for the removal shared out over threads: the level it shares found through
// folders that hold one folder, or top itself; links at that level and below it.
struct SharedRemovalCase {
  const char* label;
  std::vector<std::string> folders;  // made in order, '/'-joined below the directory
  std::vector<std::string> files;
  std::vector<std::string> folderLinks;  // links to the outside folder
  std::vector<std::string> fileLinks;    // links to the outside file
};

void PrintTo(const SharedRemovalCase& c, std::ostream* os) { *os << c.label; }

// TempDirTest already brings in ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class SharedRemovalTest : public TempDirTest,
                          public ::testing::WithParamInterface<std::tuple<SharedRemovalCase, std::size_t>> {};

TEST_P(SharedRemovalTest, RemovesAllAndFollowsNoLink) {
  const auto& [c, threads] = GetParam();
  // create_directory makes one level at a time, so a case must list "a" before "a/b".
  for (const std::string& folder : c.folders) fs::create_directory(path_ + "/" + folder);
  for (const std::string& file : c.files) test::WriteFile(path_ + "/" + file, file);
  // Links come after the folders because some lie deep in the tree, such as a/b/c/d1/e/to-folder,
  // and need their parent first.
  for (const std::string& link : c.folderLinks) fs::create_directory_symlink(target_, path_ + "/" + link);
  for (const std::string& link : c.fileLinks) fs::create_symlink(target_ + "/keep.txt", path_ + "/" + link);
  DirLock lock = dir_.TakeLock();
  EXPECT_EQ(RemoveAnsweredDir(dir_.Answer(), dir_.Identity(), lock, threads), IoStatus::kOk);
  EXPECT_FALSE(fs::exists(fs::symlink_status(path_)));
  EXPECT_TRUE(ListTree(box_.TmpRoot()).empty());
  EXPECT_EQ(ListTree(target_), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(ReadFile(target_ + "/keep.txt"), "keep");
}

std::vector<std::string> Numbered(const std::string& prefix, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// In the long chain, a and a/b each hold one folder, and a/b/c is the first level with several
// entries to share out. In the last case a/b holds nothing but a link to a folder; taking it for
// one more link of the chain would empty target_. The 40 files outnumber the largest thread count,
// 8.
const SharedRemovalCase kSharedRemovals[] = {
    {"empty", {}, {}, {}, {}},
    {"one_file", {}, {"m.bxt"}, {}, {}},
    {"only_a_link_to_a_folder", {}, {}, {"to-folder"}, {}},
    {"files_and_links_at_the_top", {}, Numbered("f", 40), {"to-folder"}, {"to-file"}},
    {"folders_below_a_chain_of_single_folders",
     {"a", "a/b", "a/b/c", "a/b/c/d0", "a/b/c/d1", "a/b/c/d1/e"},
     {"a/b/c/d0/x", "a/b/c/d1/y", "a/b/c/d1/e/z", "a/b/c/top.txt"},
     {"a/b/c/to-folder", "a/b/c/d1/e/to-folder"},
     {"a/b/c/d0/to-file"}},
    {"a_chain_ending_in_a_link", {"a", "a/b"}, {}, {"a/b/to-folder"}, {}},
};

// Six trees with three thread counts each give 18 tests, with names such as empty_threads_1. The
// thread count in the name keeps the three runs of one tree apart, since test names must be
// unique.
INSTANTIATE_TEST_SUITE_P(Trees, SharedRemovalTest,
                         ::testing::Combine(::testing::ValuesIn(kSharedRemovals),
                                            ::testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{8})),
                         [](const ::testing::TestParamInfo<std::tuple<SharedRemovalCase, std::size_t>>& p) {
                           return std::string(std::get<0>(p.param).label) + "_threads_" +
                                  std::to_string(std::get<1>(p.param));
                         });

TEST_F(TempDirTest, RemoveAfterAFailureNeverEntersAnotherFileSystem) {
  ASSERT_EQ(dir_.MakeFolders({"d", "parts"}, 2), IoStatus::kOk);
  for (const char* name : {"a.txt", "b.txt"}) test::WriteFile(target_ + "/" + name, name);
  const std::string mountPoint = path_ + "/d/parts";
  // A bind mount shows the device number of its source, so when both folders lie on one file
  // system, comparing device numbers would not reveal the border.
  if (::mount(target_.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "mounting is not permitted here (a bind mount needs CAP_SYS_ADMIN)";
  }
  // The result is kept and checked after the unmount, so that the mount is gone before the checks
  // and the cleanup run.
  const IoStatus removed = dir_.Remove();
  ::umount2(mountPoint.c_str(), MNT_DETACH);
  EXPECT_EQ(removed, IoStatus::kFailed);
  EXPECT_EQ(ListTree(target_), (std::vector<std::string>{"a.txt", "b.txt", "keep.txt"}));
  // Must follow the unmount: with target_ still mounted below path_, remove_all would delete the
  // outside files.
  fs::remove_all(path_);
  fs::remove(path_ + ".lock");
}

// A directory made for another owner than the process's user, as a file system that
// ignores the owner would show it: made in a thread whose file-system user is another
// (setfsuid applies to the calling thread only), it fails the owner check and is removed
// again with its lock file.
TEST(TempDirCreateTest, ADirectoryThatIsNotPrivateIsRemovedAgain) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a directory as another user needs root";
  Sandbox box;
  // Lets the other user pass through the base folder and, with the next line, create entries in
  // the temporary root. Without both, Create would fail for lack of access and never reach the
  // owner check.
  ASSERT_EQ(::chmod(box.Base().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(box.TmpRoot().c_str(), 01777), 0);
  constexpr uid_t kOtherUser = 12345;
  IoStatus created = IoStatus::kOk;
  std::thread other([&] {
    ::setfsuid(kOtherUser);
    // setfsuid reports no error and returns the previous user, so a second call tells whether the
    // first took effect. kNotFound then serves as the mark for "could not switch".
    if (static_cast<uid_t>(::setfsuid(kOtherUser)) != kOtherUser) {
      created = IoStatus::kNotFound;
      return;
    }
    TempDir dir;
    created = dir.Create(PlanTempDir());
  });
  // Joining first makes it valid to read created here, which the other thread wrote.
  other.join();
  ASSERT_NE(created, IoStatus::kNotFound) << "setfsuid did not take";
  EXPECT_EQ(created, IoStatus::kFailed);
  EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
}

TEST(OpenArchiveTest, RefusesWhatIsNotARegularFile) {
  Sandbox box;
  ArchiveFile file;
  EXPECT_EQ(OpenArchive(test::Wide(box.Base()), file), IoStatus::kNotRegularFile);
  EXPECT_EQ(OpenArchive(test::Wide(box.InputPath("missing")), file), IoStatus::kNotFound);
  // A device opens for reading without an error, so the refusal has to come from its file type.
  EXPECT_EQ(OpenArchive(L"/dev/null", file), IoStatus::kNotRegularFile);
  const std::string path = box.WriteInput("a.zip", "12345");
  // The same object is used after three refusals, so a failed open must leave it fit for another
  // try.
  ASSERT_EQ(OpenArchive(test::Wide(path), file), IoStatus::kOk);
  EXPECT_EQ(file.SizeBytes(), 5U);
}

// POSIX names are bytes: every path comes back as it was, valid UTF-8 or not.
TEST(TextTest, ConversionsAreLossless) {
  std::wstring wide;
  ASSERT_TRUE(WideName("caf\xC3\xA9/\xF0\x9F\x92\x80", wide));
  // wchar_t has 32 bits here, so the four bytes F0 9F 92 80 become the single character 1F480 and
  // no surrogate pair.
  EXPECT_EQ(wide, L"caf\x00E9/\U0001F480");
  // A byte that is not valid UTF-8 travels as DC00 plus its value: FF becomes DCFF, and turns back
  // into the one byte FF.
  EXPECT_EQ(Utf8Text(L"/in/\xDCFF.zip"), "/in/\xFF.zip");
  EXPECT_EQ(Utf8Text(L"/in/\x00F1.zip"), "/in/\xC3\xB1.zip");
}

}  // namespace
}  // namespace qorx::platform
