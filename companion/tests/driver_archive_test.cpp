// Both sample drivers on the bundled archive, run as a user runs them with this library
// beside them (on Windows: the DLL in the drivers' folder): each parser takes the main file
// the library extracted, the driver reads it, and nothing stays in the temporary root.
#include <zip.h>

#include <gtest/gtest.h>

#include "substitute.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "sandbox.h"

namespace qorx::test {
namespace {

struct ByLabel {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& p) const {
    return p.param.label;
  }
};

// One member of the bundled archive, read with libzip.
std::string Member(const std::string& archive, const char* name) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (zip == nullptr) return "(cannot open " + archive + ")";
  std::string content;
  if (zip_file_t* file = zip_fopen(zip, name, 0)) {
    char buffer[4096];
    for (zip_int64_t got; (got = zip_fread(file, buffer, sizeof buffer)) > 0;) {
      content.append(buffer, static_cast<std::size_t>(got));
    }
    zip_fclose(file);
  }
  zip_discard(zip);
  return content;
}

struct DriverCase {
  const char* label;
  const char* driver;
  std::vector<std::string> arguments;  // "{ZIP}" the bundled archive, "{OUT}" the output file
  std::vector<std::string> lines;      // stdout lines that must be there; "{T}" the temporary root
  bool writesOutput;                   // the output file must hold the archive's main model
};

void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.label; }


class DriverArchiveTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(DriverArchiveTest, ReadsTheExtractedMainFileAndLeavesNoDirectory) {
  const DriverCase& c = GetParam();
  Sandbox box;  // the drivers inherit its temporary root
  const std::string archive = HostPath(QORX_TEST_ASSEMBLY_ZIP);
  const std::string output = box.OutsidePath("out.bxt");
  std::vector<std::string> arguments;
  for (const std::string& argument : c.arguments) {
    arguments.push_back(Substitute(Substitute(argument, "{ZIP}", archive), "{OUT}", output));
  }

  const qora::testing::ProcessResult run = qora::testing::RunProcess(HostPath(c.driver), arguments);
  const std::string& printed = run.out;
  EXPECT_EQ(run.status, 0) << printed << run.err;
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < printed.size();) {
    const std::size_t end = printed.find('\n', from);
    lines.push_back(printed.substr(from, end - from));
    from = end == std::string::npos ? printed.size() : end + 1;
  }
  // The input line names the extracted file: <root><sep>QORXzip-XXXXXX<sep>assembly.bxt.
  const std::string extractedPrefix = box.TmpRoot() + kSeparator + "QORXzip-";
  bool namesExtractedFile = false;
  for (const std::string& line : lines) {
    const std::size_t at = line.find(extractedPrefix);
    namesExtractedFile = namesExtractedFile ||
                         (at != std::string::npos &&
                          line.find(kSeparator + std::string("assembly.bxt"), at + extractedPrefix.size()) != std::string::npos);
  }
  EXPECT_TRUE(namesExtractedFile) << printed;
  for (const std::string& expected : c.lines) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n" << printed;
  }
  if (c.writesOutput) {
    // A text model is copied in text mode: on Windows its lines end with "\r\n".
    EXPECT_EQ(Substitute(ReadFile(output), "\r\n", "\n"), Member(archive, "assembly.bxt"));
  }
  EXPECT_EQ(ListTree(box.TmpRoot()), std::vector<std::string>{}) << "a temporary directory was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, DriverArchiveTest,
    ::testing::Values(
        DriverCase{"translator", QORX_TEST_TRANSLATOR_DRIVER, {"-iZip", "{ZIP}", "-o", "{OUT}"}, {}, true},
        DriverCase{"translator_with_path_change",
                   QORX_TEST_TRANSLATOR_DRIVER,
                   {"-iZipWithPathChange", "{ZIP}", "-o", "{OUT}"},
                   {},
                   true},
        DriverCase{"named",
                   QORX_TEST_NAMED_DRIVER,
                   {"-iZip", "{ZIP}", "-ids", "1,2,3", "-tolerance", "0.5"},
                   {"first line # bxt text model: assembly", "ids        3: 1 2 3"},
                   false}),
    ByLabel());

}  // namespace
}  // namespace qorx::test
