// What the library's tests share: the settings-and-locale fixture, the command-line seam,
// helper programs beside the test program, and (from common/testing) output capture and
// running programs as real processes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "argparser/settings_snapshot.h"
#include "process_io.h"

namespace qora::test {

// Output capture and process spawning, shared with the companion's tests.
using qora::testing::OutputCapture;
using qora::testing::ProcessResult;
using qora::testing::RunProcess;

// Every test that parses derives from this: the settings record starts at its initial
// values, and the record, the locale and the command-line seam are put back afterwards.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  settings::Snapshot saved_{};
  std::string saved_locale_;
};

// Sets the process's wide argument vector seen by the library (program name first).
void SetCommandLine(std::vector<std::wstring> arguments);
// Makes the next acquisitions of the wide argument vector fail (until cleared).
void SetCommandLineFails(bool fails);

std::wstring Repeat(wchar_t c, std::size_t count);
// UTF-8 bytes of wide text (what the console layer writes for it).
std::string Utf8(const std::wstring& text);

// The directory of the running test program.
std::string ProgramDirectory();

// Name of a program built beside the test program ("name" or "name.exe").
std::string HelperProgram(const std::string& name);

}  // namespace qora::test
