// What the library's tests share: output capture, the settings-and-locale fixture, the
// command-line seam, and running helper programs as real processes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "argparser/settings_snapshot.h"

namespace qora::test {

// Captures what the process writes to stdout and stderr (file descriptors 1 and 2)
// between construction and Finish(). Carriage returns are dropped, so expected texts are
// written with "\n" on every platform.
class OutputCapture {
 public:
  OutputCapture();
  ~OutputCapture();
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;
  // Stops capturing (once); the texts stay available afterwards.
  void Finish();
  const std::string& Out() { Finish(); return out_; }
  const std::string& Err() { Finish(); return err_; }

 private:
  struct Redirect {
    int fd = -1;
    int saved = -1;
    std::FILE* file = nullptr;
  };
  static Redirect Start(int fd, std::FILE* stream);
  static std::string Stop(Redirect& redirect, std::FILE* stream);
  Redirect out_redirect_;
  Redirect err_redirect_;
  bool finished_ = false;
  std::string out_;
  std::string err_;
};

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

struct ProcessResult {
  int status = -1;
  std::string out;  // carriage returns dropped
  std::string err;
};

// Runs program (a path) with exactly these arguments (UTF-8), with extra environment
// variables set, and waits for it.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

// Name of a program built beside the test program ("name" or "name.exe").
std::string HelperProgram(const std::string& name);

}  // namespace qora::test
