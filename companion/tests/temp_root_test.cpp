// The temporary root end to end: a root that others could write into is refused, the
// directory is answered by its canonical path whatever way the variable names the root,
// and a directory left by a process that was killed is removed by the next extraction
// (one whose owner is alive, or without the lock file's marker, stays).
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "extract_call.h"
#include "sandbox.h"
#include "zip_build.h"

namespace qorx::test {
namespace {

namespace fs = std::filesystem;

std::string BaseName(const std::wstring& path) { return fs::path(path).filename().string(); }

// What the root holds while one extraction is kept: its directory and lock file.
std::vector<std::string> KeptBy(const std::wstring& directory) {
  return {BaseName(directory) + ".lock", BaseName(directory) + "/"};
}

#if !defined(_WIN32)
struct RootCase {
  const char* label;
  unsigned mode;
  bool otherOwner;  // owned by a user that is neither this one nor root (needs root)
  int status;
};

void PrintTo(const RootCase& c, std::ostream* os) { *os << c.label; }

class TempRootSafetyTest : public ::testing::TestWithParam<RootCase> {};

TEST_P(TempRootSafetyTest, OnlyARootOthersCannotWriteIntoIsUsed) {
  const RootCase& c = GetParam();
  constexpr uid_t kOtherUser = 12345;
  if (c.otherOwner && ::geteuid() != 0) GTEST_SKIP() << "giving the root to another user needs root";
  Sandbox box;
  const std::string archive = box.InputPath("m.zip");
  WriteArchive(archive, {{"m.bxt", "m", {}}});
  ASSERT_EQ(::chmod(box.TmpRoot().c_str(), c.mode), 0);
  if (c.otherOwner) {
    ASSERT_EQ(::chown(box.TmpRoot().c_str(), kOtherUser, kOtherUser), 0);
  }

  const ExtractCall call = CallExtract(Wide(archive), false);
  EXPECT_EQ(call.status, c.status) << call.stderrText;
  if (c.status == 0) {
    std::string err;
    EXPECT_EQ(CallRelease(call.directory, err), 0);
  } else {
    EXPECT_EQ(call.stderrText, "QORXSampleZipUtilities: unsafe temporary root (others may replace what is made in "
                               "it): " + box.TmpRoot() + "\n");
  }
  EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
  ::chmod(box.TmpRoot().c_str(), 0700);
}

INSTANTIATE_TEST_SUITE_P(
    Roots, TempRootSafetyTest,
    ::testing::Values(RootCase{"private", 0700, false, 0},
                      RootCase{"readable_by_all", 0755, false, 0},
                      RootCase{"writable_by_all_with_sticky_bit", 01777, false, 0},
                      RootCase{"writable_by_all", 0777, false, 19},
                      RootCase{"writable_by_others_only", 0703, false, 19},
                      RootCase{"writable_by_group", 0770, false, 19},
                      RootCase{"owned_by_another_user", 0755, true, 19},
                      RootCase{"owned_by_another_user_with_sticky_bit", 01777, true, 19}),
    [](const ::testing::TestParamInfo<RootCase>& p) { return std::string(p.param.label); });
#endif

// The directory is answered, and released, by the root's canonical path: no link, '.'
// or '..' of the variable's spelling shows in it.
TEST(TempRootCanonicalTest, TheAnswerNamesTheRootWithoutLinksOrDots) {
  Sandbox box;
  const std::string archive = box.InputPath("m.zip");
  WriteArchive(archive, {{"m.bxt", "m", {}}});
  const std::string link = box.OutsidePath("tmplink");
  std::vector<std::string> spellings{Join(box.TmpRoot(), ".."), Join(box.Base(), "./in/../tmp")};
  spellings.front() = Join(spellings.front(), "tmp");
  if (PlantFolderLink(link, box.TmpRoot())) spellings.push_back(link);
  for (const std::string& spelling : spellings) {
    std::vector<std::unique_ptr<ScopedEnv>> env;
    for (const std::string& variable : TempRootVariables()) env.push_back(std::make_unique<ScopedEnv>(variable, spelling));
    const ExtractCall call = CallExtract(Wide(archive), false);
    ASSERT_EQ(call.status, 0) << spelling << ": " << call.stderrText;
    EXPECT_EQ(Utf8(fs::path(call.directory).parent_path().wstring()), box.TmpRoot()) << spelling;
    EXPECT_EQ(call.filePath, call.directory + kWideSeparator + L"m.bxt") << spelling;
    std::string err;
    EXPECT_EQ(CallRelease(call.directory, err), 0) << spelling << ": " << err;
    EXPECT_TRUE(ListTree(box.TmpRoot()).empty()) << spelling;
  }
  if (spellings.size() == 3) {
    EXPECT_TRUE(RemovePlantedLink(link));
  }
}

// Polls, a millisecond apart, until ready() holds; false when it never did.
template <typename Ready>
bool AwaitCondition(Ready ready) {
  constexpr int kMaxPolls = 20'000;
  for (int poll = 0; poll < kMaxPolls; ++poll) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Whether a directory with a lock file beside it holds m.bxt with at least that many bytes.
bool SomeoneWrites(const Sandbox& box, std::uintmax_t bytes) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(fs::path(Wide(box.TmpRoot())), ignored)) {
    if (entry.path().extension() != ".lock") continue;
    const fs::path file = fs::path(entry.path()).replace_extension() / "m.bxt";
    const std::uintmax_t size = fs::file_size(file, ignored);
    if (!ignored && size >= bytes) return true;
  }
  return false;
}

// A helper process that extracts the archive and holds the directory until killed.
std::unique_ptr<RunningProgram> StartExtraction(const std::string& archive) {
  return std::make_unique<RunningProgram>(HostPath(QORX_TEST_EXTRACT_AND_WAIT), std::vector<std::string>{archive});
}

// Killed as soon as its directory holds part of the file, the helper leaves directory and
// lock file behind; the next extraction removes them.
TEST(StaleDirectoryTest, AKilledExtractionIsRemovedByTheNextOne) {
  Sandbox box;
  const std::string big = box.InputPath("big.zip");
  WriteArchive(big, {{"m.bxt", std::string(std::size_t{128} << 20, 'm'), {}}});
  const std::string small = box.InputPath("small.zip");
  WriteArchive(small, {{"m.bxt", "m", {}}});
  {
    const auto helper = StartExtraction(big);
    ASSERT_TRUE(helper->Started());
    ASSERT_TRUE(AwaitCondition([&] { return SomeoneWrites(box, 1); })) << "the helper never started writing";
    helper->Kill();
  }
  const std::vector<std::string> left = TopLevel(box.TmpRoot());
  ASSERT_EQ(left.size(), 2U) << "the killed helper's directory and lock file";
  ASSERT_TRUE(AwaitCondition([&] { return OwnerGone(Join(box.TmpRoot(), left[0])); }))
      << "the killed helper's lock is never let go of";

  const ExtractCall call = CallExtract(Wide(small), false);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  EXPECT_EQ(TopLevel(box.TmpRoot()), KeptBy(call.directory));
  std::string err;
  EXPECT_EQ(CallRelease(call.directory, err), 0);
  EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
}

// Directories that only look left behind stay: one whose owner is alive, one whose lock
// file lacks the marker, one without a lock file. Once its owner is killed, the first goes.
TEST(StaleDirectoryTest, OnlyProvablyAbandonedDirectoriesAreRemoved) {
  Sandbox box;
  const std::string small = box.InputPath("small.zip");
  WriteArchive(small, {{"m.bxt", "m", {}}});
  const std::string unmarked = Join(box.TmpRoot(), "QORXzip-abcdef");
  const std::string unlocked = Join(box.TmpRoot(), "QORXzip-ghijkl");
  for (const std::string& lookalike : {unmarked, unlocked}) {
    fs::create_directory(fs::path(Wide(lookalike)));
    fs::permissions(fs::path(Wide(lookalike)), fs::perms::owner_all, fs::perm_options::replace);
  }
  WriteFile(unmarked + ".lock", "someone else's lock\n");

  auto helper = StartExtraction(small);
  ASSERT_TRUE(helper->Started());
  ASSERT_TRUE(AwaitCondition([&] { return SomeoneWrites(box, 1) && TopLevel(box.TmpRoot()).size() == 5; }))
      << "the helper's directory and lock, and the two look-alikes";
  const std::vector<std::string> before = TopLevel(box.TmpRoot());

  const ExtractCall call = CallExtract(Wide(small), false);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  std::string err;
  EXPECT_EQ(CallRelease(call.directory, err), 0);
  EXPECT_EQ(TopLevel(box.TmpRoot()), before);

  helper.reset();  // killed
  fs::remove(fs::path(Wide(unmarked + ".lock")));
  fs::remove(fs::path(Wide(unmarked)));
  fs::remove(fs::path(Wide(unlocked)));
  const std::vector<std::string> left = TopLevel(box.TmpRoot());
  ASSERT_EQ(left.size(), 2U) << "the killed helper's directory and lock file";
  ASSERT_TRUE(AwaitCondition([&] { return OwnerGone(Join(box.TmpRoot(), left[0])); }))
      << "the killed helper's lock is never let go of";

  // A root is looked at once per process, at its first extraction there (this process's
  // was the one above): the next process to extract there removes what the killed owner
  // left, before it makes its own.
  // TopLevel lists the root alone: a listing that entered the folders would hold them open
  // while the next process looks.
  const auto next = StartExtraction(small);
  ASSERT_TRUE(next->Started());
  EXPECT_TRUE(AwaitCondition([&] {
    const std::vector<std::string> now = TopLevel(box.TmpRoot());
    return now.size() == 2 && now[0] != left[0] && now[1] != left[1];
  })) << "the killed owner's directory and lock file are gone, the next process's are there";
  std::size_t owners = 0;
  for (const std::string& name : ListTreeWithOwners(box.TmpRoot())) owners += IsOwnerFileName(name) ? 1U : 0U;
  EXPECT_LE(owners, 1U) << "the killed owner's owner file goes too (the next process's may be there)";
}

#if !defined(_WIN32)
// The proof of life that a process keeps in a root is one owner file, however many of its
// directories it keeps there (one descriptor, not one a directory): each lock file names
// it, and it goes with the last of them.
TEST(OwnerFileTest, OneOwnerFileIsKeptWhileAnyDirectoryIsAndGoesWithTheLast) {
  Sandbox box;
  const std::string archive = box.InputPath("m.zip");
  WriteArchive(archive, {{"m.bxt", "m", {}}});
  const ExtractCall first = CallExtract(Wide(archive), false);
  const ExtractCall second = CallExtract(Wide(archive), false);
  ASSERT_EQ(first.status, 0) << first.stderrText;
  ASSERT_EQ(second.status, 0) << second.stderrText;
  std::vector<std::string> owners;
  for (const std::string& name : ListTreeWithOwners(box.TmpRoot())) {
    if (IsOwnerFileName(name)) owners.push_back(name);
  }
  ASSERT_EQ(owners.size(), 1U);
  EXPECT_EQ(ReadFile(Join(box.TmpRoot(), owners[0])), "QORXSampleZipUtilities owner\n");
  for (const ExtractCall* call : {&first, &second}) {
    EXPECT_EQ(ReadFile(Utf8(call->directory) + ".lock"), "QORXSampleZipUtilities directory lock\n" + owners[0] + "\n");
  }
  std::string err;
  EXPECT_EQ(CallRelease(first.directory, err), 0) << err;
  std::vector<std::string> kept = KeptBy(second.directory);
  kept.push_back(BaseName(second.directory) + "/m.bxt");
  kept.push_back(owners[0]);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(ListTreeWithOwners(box.TmpRoot()), kept) << "the owner file stays while a directory is kept";
  EXPECT_EQ(CallRelease(second.directory, err), 0) << err;
  EXPECT_TRUE(ListTreeWithOwners(box.TmpRoot()).empty()) << "the owner file goes with the last directory";
}
#endif

}  // namespace
}  // namespace qorx::test
