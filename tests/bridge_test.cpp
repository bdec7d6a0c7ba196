// The companion bridge, run three times by ctest with a different library on the
// search path: none, one without the entry points, and the recording test companion.
#include <cstring>
#include <cwchar>
#include <string>

#include "QORAopUtilities.h"
#include "archive/companion_bridge.h"
#include "platform/platform.h"
#include "test_companion.h"
#include "test_support.h"

namespace {

using qora::test::OutputCapture;

// Checks what the bridge's extraction and release calls return, print and write for each kind of
// library the loader can meet. The three groups exclude one another: one needs the load to fail,
// one a library that lacks both entry points, and one the recording companion, so a run can
// satisfy only the group that fits its library. Output is captured around the calls and compared
// as whole strings, which makes the stream and the exact wording part of what is checked.
const std::string kLibraryFile = qora::platform::LibraryFileName("QORXSampleZipUtilities");

// The load failure names the file as loaded and the platform's own error code.
std::string LoadFailure() {
  int code = 0;
  // This separate load attempt supplies the error code, so no platform value is written into the
  // expected text.
  EXPECT_EQ(qora::platform::LoadLibraryByName(kLibraryFile.c_str(), code), nullptr);
  return "\nQORAOP CAUTION : QORXLibrary::Load failed for " + kLibraryFile + " with error code = " +
         std::to_string(code) + " \n";
}

// Each array gets its own letter and no terminator, so a stray write of even one null character is
// noticed. Until something fills them, the arrays must not be read as strings.
struct Buffers {
  wchar_t word[512];
  wchar_t file[512];
  wchar_t dir[512];
  Buffers() {
    std::wmemset(word, L'w', 512);
    std::wmemset(file, L'f', 512);
    std::wmemset(dir, L'd', 512);
  }
  bool Untouched() const {
    for (int i = 0; i < 512; ++i) {
      if (word[i] != L'w' || file[i] != L'f' || dir[i] != L'd') return false;
    }
    return true;
  }
};

TEST(BridgeAbsent, ExtractionReportsTheFailedLoadOnStandardErrorEveryTime) {
  const std::string expected = LoadFailure();
#if defined(_WIN32)
  EXPECT_EQ(expected.find("code = 0 "), std::string::npos);
#else
  EXPECT_NE(expected.find("libQORXSampleZipUtilities.so"), std::string::npos);
#endif
  Buffers buffers;
  OutputCapture capture;
  EXPECT_EQ(LoadZipUtilsLibrary(L"a.zip", buffers.word, buffers.file, buffers.dir, false), 1);
  EXPECT_EQ(LoadZipUtilsLibrary(L"a.zip", buffers.word, buffers.file, buffers.dir, true), 1);
  EXPECT_EQ(capture.Out(), "");
  // The message appears twice because each call reports for itself; an earlier failure does not
  // silence a later one.
  EXPECT_EQ(capture.Err(), expected + expected);
  EXPECT_TRUE(buffers.Untouched());
}

TEST(BridgeAbsent, ReleaseReturnsZeroAfterTheMessage) {
  const std::string expected = LoadFailure();
  OutputCapture capture;
  // Release answers 0 even when the load failed, unlike the 1 from extraction, so only the message
  // shows the failure.
  EXPECT_EQ(RemoveTempDirectory(L"tempdir-1"), 0);
  EXPECT_EQ(capture.Out(), "");
  EXPECT_EQ(capture.Err(), expected);
}

TEST(BridgeAbsent, AnEmptyLibraryNameLoadsNothingAndPrintsNothing) {
  // Any non-null address would do as a marker: the call must leave the caller's pointer as it was.
  void* address = reinterpret_cast<void*>(&RemoveTempDirectory);
  OutputCapture capture;
  qora::archive::FindLibraryFunctionAddress("", "ExtractUtilFunction", address);
  EXPECT_EQ(address, reinterpret_cast<void*>(&RemoveTempDirectory));
  EXPECT_EQ(capture.Out() + capture.Err(), "");
}

TEST(BridgeNoEntry, EachEntryPointMissingIsReportedOnStandardOutput) {
  Buffers buffers;
  OutputCapture capture;
  EXPECT_EQ(LoadZipUtilsLibrary(L"a.zip", buffers.word, buffers.file, buffers.dir, false), 1);
  EXPECT_EQ(RemoveTempDirectory(L"tempdir-1"), 0);
  // A missing entry point goes to standard output, a failed load to standard error.
  EXPECT_EQ(capture.Out(), "No ExtractUtilFunction function in library.\nNo ReleaseDocument function in library.\n");
  EXPECT_EQ(capture.Err(), "");
  EXPECT_TRUE(buffers.Untouched());
}

class BridgeRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qora::test::RecordingCompanionLoaded());
    qora::test::ClearCompanionCalls();
  }
  // A result such as -7 set in one test would otherwise carry over into the next.
  void TearDown() override { qora::test::SetCompanionResult(0); }
};

TEST_F(BridgeRecording, ArgumentsReachTheEntryPointUnchangedAndNothingIsPrinted) {
  Buffers buffers;
  OutputCapture capture;
  EXPECT_EQ(LoadZipUtilsLibrary(L"dir/\u00E9.zip", buffers.word, buffers.file, buffers.dir, true), 0);
  EXPECT_EQ(capture.Out() + capture.Err(), "");
  const auto calls = qora::test::CompanionCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].isExtract);
  EXPECT_EQ(calls[0].path, L"dir/\u00E9.zip");
  EXPECT_EQ(calls[0].optionWord, buffers.word);
  EXPECT_EQ(calls[0].filePath, buffers.file);
  EXPECT_EQ(calls[0].directory, buffers.dir);
  EXPECT_TRUE(calls[0].withPathChange);
  EXPECT_STREQ(buffers.word, L"-i");
}

TEST_F(BridgeRecording, TheEntryPointsResultIsReturnedUnchanged) {
  // 1 is also what the bridge returns for its own failures; 3 and -7 show that a result is not
  // reduced to 0 or 1.
  for (int result : {0, 1, 3, -7}) {
    qora::test::SetCompanionResult(result);
    Buffers buffers;
    EXPECT_EQ(LoadZipUtilsLibrary(L"a.zip", buffers.word, buffers.file, buffers.dir, false), result);
  }
  EXPECT_FALSE(qora::test::CompanionCalls().back().withPathChange);
}

TEST_F(BridgeRecording, ReleaseHandsTheDirectoryOver) {
  OutputCapture capture;
  EXPECT_EQ(RemoveTempDirectory(L"tempdir-9"), 0);
  EXPECT_EQ(capture.Out() + capture.Err(), "");
  const auto calls = qora::test::CompanionCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].isExtract);
  EXPECT_EQ(calls[0].path, L"tempdir-9");
}

}  // namespace
