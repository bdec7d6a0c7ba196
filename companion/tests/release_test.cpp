// ReleaseDocument end to end, null pointers at both entry points, and concurrent
// extractions sharing the registry.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

TEST(ReleaseTest, RefusesADirectoryItDidNotMake) {
  Sandbox box;
  const std::string mine = box.OutsidePath("mine");
  fs::create_directory(mine);
  std::ofstream(mine + "/keep.txt") << "keep";
  std::string err;
  EXPECT_EQ(CallRelease(Wide(mine), err), 15);
  EXPECT_EQ(err, "QORXSampleZipUtilities: not a directory made by this extractor: " + mine + "\n");
  EXPECT_EQ(ReadFile(mine + "/keep.txt"), "keep");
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
  for (const std::wstring& variant : {call.directory + L"/", call.directory + L"/.", call.directory + L"/d/..",
                                      call.filePath}) {
    EXPECT_EQ(CallRelease(variant, err), 15) << Utf8(variant);
    EXPECT_TRUE(fs::exists(Utf8(call.filePath)));
  }
  EXPECT_EQ(CallRelease(call.directory, err), 0);
}

TEST(ReleaseTest, RemovesLinksInsideWithoutFollowingThem) {
  Sandbox box;
  const std::string target = box.OutsidePath("target");
  fs::create_directory(target);
  std::ofstream(target + "/keep.txt") << "keep";
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  const std::string dir = Utf8(call.directory);
  fs::create_directory_symlink(target, dir + "/to-folder");
  fs::create_symlink(target + "/keep.txt", dir + "/d/e/to-file");
  fs::create_symlink(box.Base(), dir + "/d/to-sandbox");

  std::string err;
  EXPECT_EQ(CallRelease(call.directory, err), 0);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(ListTree(box.TmpRoot()).empty());
  EXPECT_EQ(ListTree(target), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(ReadFile(target + "/keep.txt"), "keep");
}

TEST(ReleaseTest, RefusesAnotherFolderNowAtTheAnsweredPath) {
  Sandbox box;
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  const std::string dir = Utf8(call.directory);
  const std::string moved = box.OutsidePath("moved");
  fs::rename(dir, moved);
  fs::create_directory(dir);
  std::ofstream(dir + "/other.txt") << "other";

  std::string err;
  EXPECT_EQ(CallRelease(call.directory, err), 15);
  EXPECT_EQ(err, "QORXSampleZipUtilities: not a directory made by this extractor: " + dir + "\n");
  EXPECT_EQ(ReadFile(dir + "/other.txt"), "other");
  EXPECT_EQ(ListTree(moved), (std::vector<std::string>{"d/", "d/e/", "d/e/n.txt", "d/m.bxt"}));
}

TEST(ReleaseTest, RefusesALinkNowAtTheAnsweredPath) {
  Sandbox box;
  const ExtractCall call = ExtractNested(box);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  const std::string dir = Utf8(call.directory);
  const std::string moved = box.OutsidePath("moved");
  fs::rename(dir, moved);
  fs::create_directory_symlink(moved, dir);

  std::string err;
  EXPECT_EQ(CallRelease(call.directory, err), 15);
  EXPECT_EQ(err, "QORXSampleZipUtilities: not a directory made by this extractor: " + dir + "\n");
  EXPECT_TRUE(fs::is_symlink(dir));
  EXPECT_EQ(ListTree(moved), (std::vector<std::string>{"d/", "d/e/", "d/e/n.txt", "d/m.bxt"}));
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
