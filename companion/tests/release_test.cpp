// ReleaseDocument end to end (refusals that keep the directory releasable, removal at
// any depth within few descriptors, never into another file system), the process limits
// that stop an extraction (descriptors, file size), null pointers at both entry points,
// and concurrent extractions sharing the registry.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <cwctype>
#include <string>
#include <thread>
#include <vector>

#include "QORXSampleZipUtilities.h"
#include "extract_call.h"
#include "sandbox.h"
#include "small_stack.h"
#include "zip_build.h"
#include "zip_bytes.h"

namespace qorx::test {
namespace {

namespace fs = std::filesystem;

// An extraction of a small nested archive, made in the sandbox's TMPDIR.
ExtractCall ExtractNested(const Sandbox& box) {
  const std::string archive = box.InputPath("nested.zip");
  WriteArchive(archive, {{"d/m.bxt", "m", {}}, {"d/e/n.txt", "n", {}}});
  return CallExtract(Wide(archive), false);
}

// The form in which ListTree reports the nested archive: sorted paths relative to the root,
// folders ending in a slash. The archive names just the two files, so the folders d/ and d/e/ come
// from the extraction.
const std::vector<std::string> kNestedTree{"d/", "d/e/", "d/e/n.txt", "d/m.bxt"};

// The folder exists and is readable, but it was created by the test and so was never registered.
// Status 15 must come before anything inside is deleted, which the surviving keep.txt shows.
TEST(ReleaseTest, RefusesADirectoryItDidNotMake) {
  Sandbox box;
  const std::string mine = box.OutsidePath("mine");
  fs::create_directory(mine);
  WriteFile(Join(mine, "keep.txt"), "keep");
  std::string err;
  EXPECT_EQ(CallRelease(Wide(mine), err), 15);
  EXPECT_EQ(err, "QORXSampleZipUtilities: not a directory made by this extractor: " + mine + "\n");
  EXPECT_EQ(ReadFile(Join(mine, "keep.txt")), "keep");
}

TEST(ReleaseTest, SecondReleaseIsRefused) {
  Sandbox box;
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  std::string err;
  EXPECT_EQ(CallRelease(call.directory, err), 0);
  EXPECT_FALSE(fs::exists(Utf8(call.directory)));
  // The first release ended the registration along with the directory, so the same text is now as
  // unknown as a folder the extractor never made.
  EXPECT_EQ(CallRelease(call.directory, err), 15);
  EXPECT_EQ(err, "QORXSampleZipUtilities: not a directory made by this extractor: " + Utf8(call.directory) + "\n");
}

TEST(ReleaseTest, MatchesTheAnsweredTextExactly) {
  Sandbox box;
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  std::string err;
  const std::wstring sep(1, kWideSeparator);
  // The first three texts lead to the same directory on disk, through a trailing separator, a dot
  // and a step into d and back. The fourth is the file inside it. None equals the answered text,
  // so a release that normalised paths before looking them up would fail here.
  std::vector<std::wstring> variants{call.directory + sep, call.directory + sep + L".",
                                     call.directory + sep + L"d" + sep + L"..", call.filePath};
#if defined(_WIN32)
  // Names that Windows takes for the same folder are still other texts.
  std::wstring upper = call.directory;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  variants.push_back(upper);
  variants.push_back(L"\\\\?\\" + call.directory);
  variants.push_back(call.directory + L"/");
#endif
  for (const std::wstring& variant : variants) {
    EXPECT_EQ(CallRelease(variant, err), 15) << Utf8(variant);
    // A refusal must leave the files alone and the registration intact. The last release, with the
    // exact text, relies on the latter to return 0.
    EXPECT_TRUE(fs::exists(Utf8(call.filePath)));
  }
  EXPECT_EQ(CallRelease(call.directory, err), 0);
}

#if defined(_WIN32)
// A junction (under Wine: a Unix link, which Wine lists as a reparse point) planted in the
// tree is removed itself, never entered. Wine cannot remove a Unix link through Windows
// calls: there the release stops part way (16), keeps the directory registered, and
// finishes once the link is gone.
TEST(ReleaseTest, RemovesLinksInsideWithoutFollowingThem) {
  Sandbox box;
  const std::string target = box.OutsidePath("target");
  fs::create_directory(target);
  WriteFile(Join(target, "keep.txt"), "keep");
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  const std::string dir = Utf8(call.directory);
  const std::string link = Join(dir, "d/to-folder");
  if (!PlantFolderLink(link, target)) GTEST_SKIP() << "this system makes no folder link";
  // The file link is left out under Wine, where the leftovers expected further down list a single
  // link.
  if (!RunningUnderWine()) PlantFileLink(Join(dir, "d/e/to-file"), Join(target, "keep.txt"));

  std::string err;
  const int status = CallRelease(call.directory, err);
  // Checked before the two outcomes are told apart, because the link's target must be intact
  // whether the release finished or stopped.
  EXPECT_EQ(ListTree(target), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(ReadFile(Join(target, "keep.txt")), "keep");
  if (RunningUnderWine()) {
    EXPECT_EQ(status, 16);
    EXPECT_EQ(err, "QORXSampleZipUtilities: cannot remove the temporary directory: " + dir + "\n");
    // The release removed what it could: d/e and both files are gone, and what stays is the link,
    // marked with @, and the folder d that holds it.
    EXPECT_EQ(ListTree(dir), (std::vector<std::string>{"d/", "d/to-folder@"}));
    ASSERT_TRUE(RemovePlantedLink(link));
    EXPECT_EQ(CallRelease(call.directory, err), 0);
  } else {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
  }
  EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
}
#else
// Links are planted at three places: directly in the directory, beside a file two levels down, and
// in d, where the link leads to the sandbox's own base folder. The release must unlink the links
// themselves; following one would delete keep.txt or reach sandbox files outside the tree.
TEST(ReleaseTest, RemovesLinksInsideWithoutFollowingThem) {
  Sandbox box;
  const std::string target = box.OutsidePath("target");
  fs::create_directory(target);
  WriteFile(Join(target, "keep.txt"), "keep");
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  const std::string dir = Utf8(call.directory);
  ASSERT_TRUE(PlantFolderLink(Join(dir, "to-folder"), target));
  ASSERT_TRUE(PlantFileLink(Join(dir, "d/e/to-file"), Join(target, "keep.txt")));
  ASSERT_TRUE(PlantFolderLink(Join(dir, "d/to-sandbox"), box.Base()));

  std::string err;
  EXPECT_EQ(CallRelease(call.directory, err), 0);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
  EXPECT_EQ(ListTree(target), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(ReadFile(Join(target, "keep.txt")), "keep");
}
#endif

// The answered text still matches the registry here, but the folder at that path is a different
// one. Status 15 therefore needs a check of the folder's identity and not just of its name.
TEST(ReleaseTest, RefusesAnotherFolderNowAtTheAnsweredPath) {
  Sandbox box;
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  const std::string dir = Utf8(call.directory);
  const std::string moved = box.OutsidePath("moved");
  fs::rename(fs::path(call.directory), fs::path(Wide(moved)));
  fs::create_directory(fs::path(call.directory));
  WriteFile(Join(dir, "other.txt"), "other");

  std::string err;
  EXPECT_EQ(CallRelease(call.directory, err), 15);
  EXPECT_EQ(err, "QORXSampleZipUtilities: not a directory made by this extractor: " + dir + "\n");
  EXPECT_EQ(ReadFile(Join(dir, "other.txt")), "other");
  // The moved original is not hunted down: it keeps its whole tree at the new place.
  EXPECT_EQ(ListTree(moved), kNestedTree);
}

// The link leads to the very directory that was extracted, so a check that followed it would find
// the right folder and accept it. The link itself has to be examined.
TEST(ReleaseTest, RefusesALinkNowAtTheAnsweredPath) {
  Sandbox box;
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  const std::string dir = Utf8(call.directory);
  const std::string moved = box.OutsidePath("moved");
  fs::rename(fs::path(call.directory), fs::path(Wide(moved)));
  if (!PlantFolderLink(dir, moved)) GTEST_SKIP() << "this system makes no folder link";

  std::string err;
  EXPECT_EQ(CallRelease(call.directory, err), 15);
  EXPECT_EQ(err, "QORXSampleZipUtilities: not a directory made by this extractor: " + dir + "\n");
  const std::string name = fs::path(call.directory).filename().string();
  // A lock file named after the directory lies beside it in the temporary root and also survives
  // the refusal. It sorts first because a dot comes before @.
  EXPECT_EQ(ListTree(box.TmpRoot()), (std::vector<std::string>{name + ".lock", name + "@"}));
  EXPECT_EQ(ListTree(moved), kNestedTree);
  EXPECT_TRUE(RemovePlantedLink(dir));
}

// Renamed away and replaced, the directory is refused; put back, it is released.
TEST(ReleaseTest, ARefusedReleaseKeepsTheDirectoryForALaterOne) {
  Sandbox box;
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  const std::string dir = Utf8(call.directory);
  const std::string moved = box.OutsidePath("moved");
  fs::rename(fs::path(call.directory), fs::path(Wide(moved)));
  fs::create_directory(fs::path(call.directory));

  std::string err;
  EXPECT_EQ(CallRelease(call.directory, err), 15);
  EXPECT_EQ(err, "QORXSampleZipUtilities: not a directory made by this extractor: " + dir + "\n");
  fs::remove(fs::path(call.directory));
  fs::rename(fs::path(Wide(moved)), fs::path(call.directory));
  EXPECT_EQ(CallRelease(call.directory, err), 0);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
  // Once a release has succeeded, the path is forgotten, even though it was refused and accepted
  // in turn before.
  EXPECT_EQ(CallRelease(call.directory, err), 15);
}

#if !defined(_WIN32)
// A file that cannot be deleted stops the release part way (16); the directory stays
// registered, and once the file can go, the next release finishes.
TEST(ReleaseTest, AReleaseThatStopsPartWayCanBeFinished) {
  Sandbox box;
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  const std::string dir = Utf8(call.directory);
  const std::string pinned = Join(dir, "d/e/n.txt");
  if (!PinFile(pinned)) GTEST_SKIP() << "this file system cannot keep a file from being deleted";

  std::string err;
  EXPECT_EQ(CallRelease(call.directory, err), 16);
  EXPECT_EQ(err, "QORXSampleZipUtilities: cannot remove the temporary directory: " + dir + "\n");
  // The pinned file keeps its parent folders alive, while its deletable neighbour d/m.bxt is
  // already gone. One failure does not keep the rest of the tree from being removed.
  EXPECT_EQ(ListTree(dir), (std::vector<std::string>{"d/", "d/e/", "d/e/n.txt"}));
  ASSERT_TRUE(UnpinFile(pinned));
  EXPECT_EQ(CallRelease(call.directory, err), 0);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
}

// A folder of the sandbox bind-mounted inside the directory: the release never enters it
// (nothing of it is deleted) and stops part way; unmounted, the release finishes.
TEST(ReleaseTest, NeverEntersAnotherFileSystem) {
  Sandbox box;
  const std::string outside = box.OutsidePath("mounted");
  fs::create_directory(outside);
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(Join(outside, name), name);
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  const std::string dir = Utf8(call.directory);
  const std::string mountPoint = Join(dir, "d/parts");
  // The mount point is an ordinary empty folder of the tree. After the unmount it is that again,
  // so the second release can delete it.
  fs::create_directory(mountPoint);
  if (::mount(outside.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "mounting is not permitted here (a bind mount needs CAP_SYS_ADMIN)";
  }

  std::string err;
  // The status is stored so that the unmount comes before the checks. The later release and the
  // listing of the temporary root then see no mount.
  const int status = CallRelease(call.directory, err);
  ::umount2(mountPoint.c_str(), MNT_DETACH);
  EXPECT_EQ(status, 16);
  EXPECT_EQ(err, "QORXSampleZipUtilities: cannot remove the temporary directory: " + dir + "\n");
  EXPECT_EQ(ListTree(outside), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(CallRelease(call.directory, err), 0);
  EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
}

// What is directly in the temporary root, as one text: the names or "empty". One
// descriptor, whatever the depth below.
std::string Leftovers(const Sandbox& box) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(box.TmpRoot())) {
    // Owner files are passed over, so "empty" can be the answer while some are still there. Lock
    // files are not filtered out and count as leftovers.
    if (!IsOwnerFileName(entry.path().filename().string())) names.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order, and the callers compare the result as one text.
  std::sort(names.begin(), names.end());
  std::string out;
  // Each name is followed by a space, the last one too, so expected texts must end in a space as
  // well.
  for (const std::string& name : names) out += name + " ";
  return out.empty() ? "empty" : out;
}

// While it lives, a descriptor limit a little above what the process already holds.
class DescriptorLimit {
 public:
  // The limit is one above the highest descriptor number allowed. With 5 as the lowest free number
  // and 16 to spare it becomes 21, which leaves numbers up to 20; with 0 to spare the next open
  // fails.
  explicit DescriptorLimit(int spare) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    // Starting from a copy keeps the hard limit as it was. Lowering just the soft limit lets the
    // destructor raise it again without privileges.
    struct rlimit limit = saved_;
    limit.rlim_cur = static_cast<rlim_t>(LowestFreeDescriptor() + spare);
    // Without the limit in force the test would pass without proving anything, so the process ends
    // here.
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) std::abort();
  }
  // Restoring at the end of the scope is what lets callers list the temporary root afterwards,
  // since that listing needs a descriptor of its own.
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  // A copy would restore the limit when it is destroyed, possibly while the original is still
  // meant to hold it down.
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

 private:
  struct rlimit saved_ {};
};

// The extraction entry point called directly (a capture of stderr would take descriptors
// itself: the parent captures the child's instead); the directory answered, if any.
int Extract(const std::string& archive, std::wstring& directory) {
  std::vector<wchar_t> option(kProbeWideChars);
  std::vector<wchar_t> file(kProbeWideChars);
  std::vector<wchar_t> dir(kProbeWideChars);
  const int status = ExtractUtilFunction(Wide(archive).c_str(), option.data(), file.data(), dir.data(), false);
  // After a failure the caller gets an empty text instead of whatever the buffer holds.
  directory = status == 0 ? dir.data() : L"";
  return status;
}

// Folders one letter long, as deep as an answer of 511 characters allows below the root.
std::string DeepFolders(const Sandbox& box) {
  // The six X characters take the place of the generated part of the directory's name, so just the
  // length of this text matters.
  const std::size_t rootChars = box.TmpRoot().size() + std::string("/QORXzip-XXXXXX").size();
  // Each level costs two characters. With a root of 40 characters, rootChars is 55 and (511 - 55 -
  // 6) / 2 gives 225 levels; the full path of m.bxt is then exactly 511 characters long.
  const std::size_t levels = (QORX_ZIP_ANSWER_BUFFER_WIDE_CHARS - 1 - rootChars - std::string("/m.bxt").size()) / 2;
  std::string path;
  for (std::size_t i = 0; i < levels; ++i) path += "a/";
  return path;
}

// A deep tree removed with 16 descriptors to spare, after a failure (the last entry fails
// its CRC check) and on release (with another 1,000 levels made inside).
TEST(ReleaseDepthTest, RemovalFinishesAtAnyDepthWithFewDescriptors) {
  Sandbox box;
  const std::string deep = DeepFolders(box);
  // At two characters a level this asks for at least 200 levels, far more than the 16 spare
  // descriptors, so a removal that kept one open per level would run out.
  ASSERT_GE(deep.size(), 2U * 200) << "the sandbox's root is too long for a deep tree";
  RawEntry badCrc = StoredFile(deep + "z.txt", "z");
  // The wrong checksum belongs to the second entry, so the deep folders and m.bxt already exist
  // when the extraction fails and has to clean up.
  badCrc.crc = 0x12345678;
  const std::string bad = box.WriteInput("bad.zip", BuildZip({StoredFile(deep + "m.bxt", "m"), badCrc}));
  const std::string good = box.InputPath("good.zip");
  WriteArchive(good, {{deep + "m.bxt", "m", {}}});

  // Started before the children are forked, so they inherit the redirected stderr. One capture
  // spans both children, and the single line expected at the end also shows that the second one
  // printed nothing.
  StderrCapture capture;
  EXPECT_EQ(RunForked([&] {
              std::wstring dir;
              int status = -1;
              {
                // The inner block ends the limit before Leftovers opens the temporary root. Status
                // 3 is the CRC failure.
                const DescriptorLimit limit(16);
                status = Extract(bad, dir);
              }
              return std::to_string(status) + " " + Leftovers(box);
            }),
            "3 empty");
  EXPECT_EQ(RunForked([&] {
              const DescriptorLimit limit(16);
              std::wstring dir;
              if (const int status = Extract(good, dir); status != 0) return "extraction " + std::to_string(status);
              int folder = ::open(Utf8(dir).c_str(), O_RDONLY | O_DIRECTORY);
              // Each step works relative to the folder just opened, so no path grows with the
              // depth. A failed open leaves -1 in folder, which ends the loop and is reported
              // after it.
              for (int level = 0; level < 1000 && folder >= 0; ++level) {
                ::mkdirat(folder, "b", 0700);
                // The child is opened before its parent is closed, so the walk holds two
                // descriptors at a time at most and stays within the limit.
                const int next = ::openat(folder, "b", O_RDONLY | O_DIRECTORY);
                ::close(folder);
                folder = next;
              }
              if (folder < 0) return std::string("cannot make the deep tree");
              ::close(folder);
              // The release runs under the same limit and must also remove the 1,000 folders that
              // the extraction did not create.
              const int released = ReleaseDocument(dir.c_str());
              return std::to_string(released) + " " + Leftovers(box);
            }),
            "0 empty");
  EXPECT_EQ(capture.Take(), "QORXSampleZipUtilities: entry data fails its CRC check: " + deep + "z.txt\n");
}

// With no descriptor left, opening the archive, making the directory and releasing it
// say so (18); the directory stays releasable.
TEST(ReleaseDepthTest, ALackOfDescriptorsIsReportedAsSuch) {
  Sandbox box;
  const std::string archive = box.InputPath("m.zip");
  WriteArchive(archive, {{"m.bxt", "m", {}}});
  struct Row {
    int spare;
    std::string line;
  };
  // The spare count decides which step fails first. With none, the archive cannot be opened; with
  // one, the archive takes it and the temporary root is the next thing that cannot be opened, so
  // the message names that instead.
  const std::vector<Row> rows{{0, "QORXSampleZipUtilities: too many open files: " + archive + "\n"},
                              {1, "QORXSampleZipUtilities: too many open files: " + box.TmpRoot() + "\n"}};
  for (const Row& row : rows) {
    StderrCapture capture;
    EXPECT_EQ(RunForked([&] {
                std::wstring dir;
                int status = -1;
                {
                  const DescriptorLimit limit(row.spare);
                  status = Extract(archive, dir);
                }
                return std::to_string(status) + " " + Leftovers(box);
              }),
              "18 empty")
        << row.spare;
    EXPECT_EQ(capture.Take(), row.line);
  }
  StderrCapture capture;
  // The child's memory is lost to the parent, so everything goes back in one text: the directory,
  // a bar, then the outcome. The parent needs the directory to build the expected message.
  const std::string result = RunForked([&] {
    std::wstring dir;
    if (const int status = Extract(archive, dir); status != 0) return "extraction " + std::to_string(status);
    int refused = -1;
    {
      // The limit covers this one release. The listing and the second release come after it ends
      // and have descriptors again.
      const DescriptorLimit limit(0);
      refused = ReleaseDocument(dir.c_str());
    }
    const std::string name = fs::path(Utf8(dir)).filename().string();
    // The refused release must leave both the directory and its lock file. The plain name sorts
    // before the longer one that starts with it.
    const bool kept = Leftovers(box) == name + " " + name + ".lock ";
    const int released = ReleaseDocument(dir.c_str());
    return Utf8(dir) + "|" + std::to_string(refused) + (kept ? " kept " : " lost ") + std::to_string(released) + " " +
           Leftovers(box);
  });
  // The text is cut at the first bar: what precedes it is the directory, and the rest must read
  // "18 kept 0 empty".
  const std::string dir = result.substr(0, result.find('|'));
  EXPECT_EQ(result.substr(result.find('|') + 1), "18 kept 0 empty");
  EXPECT_EQ(capture.Take(), "QORXSampleZipUtilities: too many open files: " + dir + "\n");
}

// Directories kept at once cost no descriptor each: with 16 to spare, 200 extractions are
// kept and then released, and nothing is left.
TEST(ReleaseDepthTest, KeptDirectoriesHoldNoDescriptorEach) {
  Sandbox box;
  const std::string archive = box.InputPath("m.zip");
  WriteArchive(archive, {{"m.bxt", "m", {}}});
  constexpr int kKept = 200;
  EXPECT_EQ(RunForked([&] {
              // The limit stays in force for the whole child. If a kept directory held even one
              // descriptor, the loop would fail long before the 200th extraction.
              const DescriptorLimit limit(16);
              std::vector<std::wstring> dirs;
              for (int i = 0; i < kKept; ++i) {
                std::wstring dir;
                if (const int status = Extract(archive, dir); status != 0) {
                  return "extraction " + std::to_string(i) + ": " + std::to_string(status);
                }
                dirs.push_back(dir);
              }
              for (const std::wstring& dir : dirs) {
                if (const int released = ReleaseDocument(dir.c_str()); released != 0) {
                  return "release: " + std::to_string(released);
                }
              }
              return "kept " + std::to_string(dirs.size()) + ", " + Leftovers(box);
            }),
            "kept 200, empty");
  // Stricter than the child's own listing, which skips owner files: after the child has ended,
  // those must be gone too.
  EXPECT_TRUE(ListTreeWithOwners(box.TmpRoot()).empty());
}

// A file-size limit below the entry (SIGXFSZ ignored, so the write fails with EFBIG) is
// a write failure, not a full disk; the extraction leaves nothing.
TEST(WriteLimitTest, AFileSizeLimitIsAWriteFailureNotAFullDisk) {
  Sandbox box;
  const std::string archive = box.InputPath("m.zip");
  WriteArchive(archive, {{"m.bxt", std::string(300'000, 'm'), {}}});
  StderrCapture capture;
  // The signal setting and the limit are changed in a forked child, so they end with it and do not
  // affect later tests.
  EXPECT_EQ(RunForked([&] {
              ::signal(SIGXFSZ, SIG_IGN);
              struct rlimit limit {};
              ::getrlimit(RLIMIT_FSIZE, &limit);
              // The entry unpacks to 300,000 bytes, so the write hits the limit of 100,000 part
              // way and a partial file has to be cleaned up. Status 10 is the write failure.
              limit.rlim_cur = 100'000;
              if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
              std::wstring dir;
              const int status = Extract(archive, dir);
              return std::to_string(status) + " " + Leftovers(box);
            }),
            "10 empty");
  EXPECT_EQ(capture.Take(), "QORXSampleZipUtilities: cannot write the extracted file: m.bxt\n");
}
#endif

// Folders named "b", one in the other, made below dir until levels are made or a path
// would pass maxPathBytes; how many were made.
std::size_t MakeFolderChain(const std::wstring& dir, std::size_t levels, std::size_t maxPathBytes) {
  std::size_t made = 0;
#if defined(_WIN32)
  std::wstring path = L"\\\\?\\" + dir;
  while (made < levels && Utf8(path).size() + 2 < maxPathBytes) {
    path += L"\\b";
    if (!::CreateDirectoryW(path.c_str(), nullptr)) break;
    ++made;
  }
#else
  std::size_t pathBytes = Utf8(dir).size();
  int folder = ::open(Utf8(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (folder >= 0 && made < levels && pathBytes + 2 < maxPathBytes) {
    if (::mkdirat(folder, "b", 0700) != 0) break;
    const int next = ::openat(folder, "b", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(folder);
    folder = next;
    pathBytes += 2;
    ++made;
  }
  if (folder >= 0) ::close(folder);
#endif
  return made;
}

// A release removes what a program made inside the answered directory, however deep, on
// a 64 KiB stack: the removal keeps its walk on the heap. 400 levels (under Wine each call
// walks the whole path, so depth costs its square in time).
TEST(ReleaseDepthTest, AnyDepthIsReleasedOnASmallStack) {
  Sandbox box;
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  // Under Wine every path becomes a Unix path, which stops at PATH_MAX (4,096 bytes).
  constexpr std::size_t kLevels = 400;
  ASSERT_EQ(MakeFolderChain(call.directory, kLevels, 4000), kLevels) << "the sandbox's root is too long";
  int status = -1;
  StderrCapture capture;
  ASSERT_TRUE(qora::testing::RunOnStackOf(64 * 1024, [&] { status = ReleaseDocument(call.directory.c_str()); }));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(capture.Take(), "");
  EXPECT_TRUE(TopLevel(box.TmpRoot()).empty());
}

TEST(NullArgumentTest, EachPointerOfExtractUtilFunction) {
  Sandbox box;
  const std::string archive = box.InputPath("m.zip");
  WriteArchive(archive, {{"m.bxt", "m", {}}});
  const std::wstring path = Wide(archive);
  // Round 0 passes a null archive path, and rounds 1 to 3 null one output pointer each: in round 2
  // out[1] is null while the other arguments stay valid.
  for (int nulled = 0; nulled < 4; ++nulled) {
    // Buffers are filled afresh in every round with a marker character, so a single write into one
    // of them shows up in the count below.
    std::vector<std::vector<wchar_t>> buffers(3, std::vector<wchar_t>(kProbeWideChars, kSentinel));
    const wchar_t* archiveArg = nulled == 0 ? nullptr : path.c_str();
    wchar_t* out[3];
    for (int i = 0; i < 3; ++i) out[i] = nulled == i + 1 ? nullptr : buffers[static_cast<std::size_t>(i)].data();
    StderrCapture capture;
    EXPECT_EQ(ExtractUtilFunction(archiveArg, out[0], out[1], out[2], false), 14) << nulled;
    EXPECT_EQ(capture.Take(), "QORXSampleZipUtilities: null pointer argument: ExtractUtilFunction\n");
    // The arguments must be checked before any output is written: even the buffers that were
    // passed correctly still hold nothing but the marker.
    for (const auto& buffer : buffers) {
      EXPECT_EQ(std::count(buffer.begin(), buffer.end(), kSentinel), static_cast<long>(kProbeWideChars));
    }
    // The null check also comes before a directory is made, since the caller would have no way to
    // learn its name and release it.
    EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
  }
}

TEST(NullArgumentTest, ReleaseDocument) {
  StderrCapture capture;
  EXPECT_EQ(ReleaseDocument(nullptr), 14);
  EXPECT_EQ(capture.Take(), "QORXSampleZipUtilities: null pointer argument: ReleaseDocument\n");
}

TEST(ConcurrencyTest, ParallelExtractionsGetDistinctDirectoriesAndRelease) {
  Sandbox box;
  const std::string archive = box.InputPath("nested.zip");
  WriteArchive(archive, {{"d/m.bxt", std::string(100'000, 'm'), {}}, {"d/e/n.txt", "n", {}}});
  const std::wstring path = Wide(archive);
  constexpr int kThreads = 8;
  // Every thread gets its own buffer and status slot, allocated before the threads start. They
  // write to separate elements, so the test itself needs no lock.
  std::vector<std::vector<wchar_t>> dirs(kThreads, std::vector<wchar_t>(kProbeWideChars, kSentinel));
  std::vector<int> statuses(kThreads, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop changes it while threads run. The references
    // to the vectors stay valid because the threads are joined before the function returns.
    threads.emplace_back([&, t] {
      const auto k = static_cast<std::size_t>(t);
      std::vector<wchar_t> option(kProbeWideChars);
      std::vector<wchar_t> file(kProbeWideChars);
      statuses[k] = ExtractUtilFunction(path.c_str(), option.data(), file.data(), dirs[k].data(), true);
    });
  }
  // Joining comes before the assertions: a fatal one returns from the test, and destroying a
  // thread that is still joinable would terminate the process.
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> names;
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(statuses[static_cast<std::size_t>(t)], 0);
    names.push_back(fs::path(Utf8(dirs[static_cast<std::size_t>(t)].data())).filename().string() + "/");
  }
  // std::unique detects equal neighbours, so the names must be sorted for a shared directory to be
  // noticed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "two extractions shared a directory";
  // The joined thread objects are dropped so that the vector can hold the second batch, which
  // releases the directories in parallel, one per thread.
  threads.clear();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] { statuses[static_cast<std::size_t>(t)] = ReleaseDocument(dirs[static_cast<std::size_t>(t)].data()); });
  }
  for (std::thread& thread : threads) thread.join();
  for (int status : statuses) EXPECT_EQ(status, 0);
  EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
}

}  // namespace
}  // namespace qorx::test
