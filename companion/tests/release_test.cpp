// ReleaseDocument end to end, null pointers at both entry points, and concurrent
// extractions sharing the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cwctype>
#include <string>
#include <thread>
#include <vector>

#include "QORXSampleZipUtilities.h"
#include "extract_call.h"
#include "sandbox.h"
#include "zip_build.h"

namespace qorx::test {
namespace {

namespace fs = std::filesystem;

// An extraction of a small nested archive, made in the sandbox's TMPDIR.
ExtractCall ExtractNested(const Sandbox& box) {
  const std::string archive = box.InputPath("nested.zip");
  WriteArchive(archive, {{"d/m.bxt", "m", {}}, {"d/e/n.txt", "n", {}}});
  return CallExtract(Wide(archive), false);
}

const std::vector<std::string> kNestedTree{"d/", "d/e/", "d/e/n.txt", "d/m.bxt"};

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
  EXPECT_EQ(CallRelease(call.directory, err), 15);
  EXPECT_EQ(err, "QORXSampleZipUtilities: not a directory made by this extractor: " + Utf8(call.directory) + "\n");
}

TEST(ReleaseTest, MatchesTheAnsweredTextExactly) {
  Sandbox box;
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  std::string err;
  const std::wstring sep(1, kWideSeparator);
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
  if (!RunningUnderWine()) PlantFileLink(Join(dir, "d/e/to-file"), Join(target, "keep.txt"));

  std::string err;
  const int status = CallRelease(call.directory, err);
  EXPECT_EQ(ListTree(target), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(ReadFile(Join(target, "keep.txt")), "keep");
  if (RunningUnderWine()) {
    EXPECT_EQ(status, 16);
    EXPECT_EQ(err, "QORXSampleZipUtilities: cannot remove the temporary directory: " + dir + "\n");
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
  EXPECT_EQ(ListTree(moved), kNestedTree);
}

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
  EXPECT_EQ(ListTree(box.TmpRoot()), std::vector<std::string>{fs::path(call.directory).filename().string() + "@"});
  EXPECT_EQ(ListTree(moved), kNestedTree);
  EXPECT_TRUE(RemovePlantedLink(dir));
}

TEST(NullArgumentTest, EachPointerOfExtractUtilFunction) {
  Sandbox box;
  const std::string archive = box.InputPath("m.zip");
  WriteArchive(archive, {{"m.bxt", "m", {}}});
  const std::wstring path = Wide(archive);
  for (int nulled = 0; nulled < 4; ++nulled) {
    std::vector<std::vector<wchar_t>> buffers(3, std::vector<wchar_t>(kProbeWideChars, kSentinel));
    const wchar_t* archiveArg = nulled == 0 ? nullptr : path.c_str();
    wchar_t* out[3];
    for (int i = 0; i < 3; ++i) out[i] = nulled == i + 1 ? nullptr : buffers[static_cast<std::size_t>(i)].data();
    StderrCapture capture;
    EXPECT_EQ(ExtractUtilFunction(archiveArg, out[0], out[1], out[2], false), 14) << nulled;
    EXPECT_EQ(capture.Take(), "QORXSampleZipUtilities: null pointer argument: ExtractUtilFunction\n");
    for (const auto& buffer : buffers) {
      EXPECT_EQ(std::count(buffer.begin(), buffer.end(), kSentinel), static_cast<long>(kProbeWideChars));
    }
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
  std::vector<std::vector<wchar_t>> dirs(kThreads, std::vector<wchar_t>(kProbeWideChars, kSentinel));
  std::vector<int> statuses(kThreads, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const auto k = static_cast<std::size_t>(t);
      std::vector<wchar_t> option(kProbeWideChars);
      std::vector<wchar_t> file(kProbeWideChars);
      statuses[k] = ExtractUtilFunction(path.c_str(), option.data(), file.data(), dirs[k].data(), true);
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> names;
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(statuses[static_cast<std::size_t>(t)], 0);
    names.push_back(fs::path(Utf8(dirs[static_cast<std::size_t>(t)].data())).filename().string() + "/");
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "two extractions shared a directory";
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
