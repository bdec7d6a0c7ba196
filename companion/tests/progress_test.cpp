// The progress line's text and when it is wanted.
#include "progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace qorx::progress {
namespace {

// Two value-parameterised suites run tables of cases against Wanted and Format. A row holds the
// arguments together with the result they must give, and the test body makes one call and
// compares. GoogleTest finds the PrintTo overloads through the row's namespace, so a failure shows
// readable values instead of raw bytes.
struct WantedCase {
  bool terminal;
  // Null stands for an unset setting and differs from empty text, though both leave the line
  // wanted on a terminal. The value "0" still counts as quiet, as "1" does.
  const char* quiet;
  bool wanted;
};

void PrintTo(const WantedCase& c, std::ostream* os) {
  *os << (c.terminal ? "terminal" : "not a terminal") << ", quiet " << (c.quiet ? c.quiet : "unset");
}

class ProgressWantedTest : public ::testing::TestWithParam<WantedCase> {};

TEST_P(ProgressWantedTest, OnlyOnATerminalAndNotQuiet) {
  const WantedCase& c = GetParam();
  EXPECT_EQ(Wanted(c.terminal, c.quiet), c.wanted);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressWantedTest,
                         ::testing::Values(WantedCase{true, nullptr, true}, WantedCase{true, "", true},
                                           WantedCase{true, "1", false}, WantedCase{true, "0", false},
                                           WantedCase{false, nullptr, false}, WantedCase{false, "", false},
                                           WantedCase{false, "1", false}));

struct FormatCase {
  const char* label;
  std::string archive;
  std::uint64_t filesDone, filesTotal, bytesDone, bytesTotal;
  long long elapsedMilliseconds;
  std::string line;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.label; }

class ProgressFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ProgressFormatTest, Text) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(Format(c.archive, c.filesDone, c.filesTotal, c.bytesDone, c.bytesTotal,
                   std::chrono::milliseconds(c.elapsedMilliseconds)),
            c.line);
}

// Sizes are divided by 1,048,576, so 52,428,800 bytes read 50.0 MiB, and 1049 ms reads 1.0 s. Both
// slash kinds end a folder name, control characters become question marks, and zero totals must
// still give a line.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProgressFormatTest,
    ::testing::Values(
        FormatCase{"posix_path", "/data/in/model.zip", 120, 2000, 52'428'800, 268'435'456, 1049,
                   "QORXSampleZipUtilities: extracting model.zip: 120/2000 files, 50.0/256.0 MiB, 1.0 s"},
        FormatCase{"windows_path", "C:\\in\\m.zip", 0, 1, 0, 1'048'576, 12'345,
                   "QORXSampleZipUtilities: extracting m.zip: 0/1 files, 0.0/1.0 MiB, 12.3 s"},
        FormatCase{"bare_name_done", "a.zip", 3, 3, 1'572'864, 1'572'864, 2'000,
                   "QORXSampleZipUtilities: extracting a.zip: 3/3 files, 1.5/1.5 MiB, 2.0 s"},
        FormatCase{"control_characters", "/in/a\rb\x1b.zip", 1, 2, 0, 0, 1'000,
                   "QORXSampleZipUtilities: extracting a?b?.zip: 1/2 files, 0.0/0.0 MiB, 1.0 s"}),
    [](const ::testing::TestParamInfo<FormatCase>& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace qorx::progress
