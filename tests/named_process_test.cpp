// The named-argument parser in real processes: the helper driver is spawned with an exact
// command line, so the narrow argv is the one the C runtime made (UTF-8 on Linux, the
// ANSI code page on Windows) and the wide values come from the process's own command line.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "named_test_support.h"

namespace {

using qora::test::HelperProgram;
using qora::test::ProcessResult;
using qora::test::RunProcess;

// Runs a helper program with given arguments and environment, then compares its exit status and
// printed lines with exact expectations. The names to register travel in the variable QORA_NAMES
// as a comma-separated list, so the command line carries nothing but the arguments under test. The
// helper prints values as hexadecimal digits, which keeps the comparison independent of any
// console encoding. The archive tests at the end follow the same path, and the first of them also
// reads a log file once the process has ended.
ProcessResult RunHelper(const std::vector<std::string>& arguments,
                        const std::vector<std::pair<std::string, std::string>>& environment) {
  return RunProcess(HelperProgram("named_args_helper"), arguments, environment);
}

struct ProcessCase {
  const char* label;
  std::vector<std::string> arguments;  // UTF-8
  // Comma-separated; the helper reports the names in this order, with "missing" for one that has
  // no value.
  std::string names;
  // 0 goes with a successful parse and 1 with a failed one.
  int status;
  std::string out;
};

#if defined(_WIN32)
// The narrow argv holds the ANSI code page (1252), with "?" for what it cannot hold.
#define QORA_NARROW(utf8, ansi) ansi
#else
// Both arguments must be string literals, because the chosen one is joined at compile time with
// the literals around it.
#define QORA_NARROW(utf8, ansi) utf8
#endif

// U+00E9 is c3a9 in UTF-8 and e9 in code page 1252, while U+0416 is d096 in UTF-8 and has no place
// in 1252, so it arrives there as 3f, the question mark. The wide column is the same on both
// platforms, four digits to a unit: 00e9 and 0416.
const ProcessCase kProcessCases[] = {
    {"AsciiPairs",
     {"-input", "a.bxt", "-count", "3"},
     "input,count,other",
     0,
     "input narrow=612e627874 wide=0061002e006200780074\n"
     "count narrow=33 wide=0033\n"
     "other missing\n"
     "success=1 locale=C\n"},
    {"NonAsciiValuesDescribeOneArgument",
     {"-latin", "caf\xC3\xA9", "-cyrillic", "\xD0\x96x"},
     "latin,cyrillic",
     0,
     "latin narrow=" QORA_NARROW("636166c3a9", "636166e9") " wide=00630061006600e9\n"
     "cyrillic narrow=" QORA_NARROW("d09678", "3f78") " wide=04160078\n"
     "success=1 locale=C\n"},
    {"ValuesWithSpacesAndQuotes",
     {"-a", "two words", "-b", "say \"hi\" c:\\dir\\"},
     "a,b",
     0,
     "a narrow=74776f20776f726473 wide=00740077006f00200077006f007200640073\n"
     "b narrow=736179202268692220633a5c6469725c wide=0073006100790020002200680069002200200063003a005c006400690072005c\n"
     "success=1 locale=C\n"},
    {"ProgramNameOnlyShowsTheHelp", {}, "a", 1, "helper help\na missing\nsuccess=0 locale=C\n"},
    {"AnUnknownNameShowsTheHelp",
     {"-a", "1", "-c", "2"},
     "a",
     1,
     "helper help\na missing\nsuccess=0 locale=C\n"},
};

class NamedProcess : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(NamedProcess, PrintsTheValuesTheParserCaptured) {
  const ProcessCase& c = GetParam();
  const ProcessResult result = RunHelper(c.arguments, {{"QORA_NAMES", c.names}});
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(CommandLines, NamedProcess, ::testing::ValuesIn(kProcessCases),
                         qora::test::LabelOf<ProcessCase>);

TEST(NamedProcessLocale, TheFlagSetsTheUsersDefaultLocale) {
  const ProcessResult result =
      RunHelper({"-a", "1"}, {{"QORA_NAMES", "a"}, {"QORA_USER_LOCALE", "1"}, {"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(result.status, 0);
#if defined(_WIN32)
  // The name of the default locale depends on the machine here, so the test asks only that some
  // locale is reported and that it is not "C".
  EXPECT_EQ(result.out.find("success=1 locale=C\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("success=1 locale="), std::string::npos) << result.out;
#else
  EXPECT_EQ(result.out, "a narrow=31 wide=0031\nsuccess=1 locale=C.UTF-8\n");
#endif
}

// With the recording test companion on the library search path.
TEST(NamedProcessArchive, TheExtractedFileIsTheValueInUtf8AndTheDirectoryIsReleased) {
  const std::string log = qora::test::ProgramDirectory() + "/named_process_archive.log";
  // Removed first, so that whatever is read afterwards was written by this run.
  std::remove(log.c_str());
  const ProcessResult result =
      RunHelper({"-a", "1", "-iZip", "a.zip"}, {{"QORA_NAMES", "a,i"}, {"QORX_TEST_LOG", log}});
  // The argument -iZip gives its value to the registered name i. The digits below spell
  // a.zip.main.bxt, so the value is the path of the extracted file and not the archive that was
  // passed.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "a narrow=31 wide=0031\n"
            "i narrow=612e7a69702e6d61696e2e627874 wide=0061002e007a00690070002e006d00610069006e002e006200780074\n"
            "success=1 locale=C\n");
  std::ifstream in(log, std::ios::binary);
  std::string calls((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Closed before the removal, because Windows does not delete a file that is still open in this
  // way.
  in.close();
  std::remove(log.c_str());
  std::string cleaned;
  for (char ch : calls) {
    // Carriage returns are dropped so that one expected text serves for both kinds of line end.
    if (ch != '\r') cleaned.push_back(ch);
  }
  // The whole log is compared, which fixes the order and the number of calls: one extraction, then
  // one release of its directory.
  EXPECT_EQ(cleaned, "extract a.zip 0\nrelease tempdir-1 0\n");
}

TEST(NamedProcessArchive, ANonAsciiArchivePathGivesAMultiByteNarrowValue) {
  // The path-change form also stores its value under i. Its first character takes two narrow
  // bytes, c3 a9, but a single wide unit, 00e9.
  const ProcessResult result = RunHelper({"-iZipWithPathChange", "\xC3\xA9.zip"}, {{"QORA_NAMES", "i"}});
  EXPECT_EQ(result.status, 0);
  // UTF-8 on both platforms, unlike an ordinary narrow argument.
  EXPECT_EQ(result.out,
            "i narrow=c3a92e7a69702e6d61696e2e627874 wide=00e9002e007a00690070002e006d00610069006e002e006200780074\n"
            "success=1 locale=C\n");
}

}  // namespace
