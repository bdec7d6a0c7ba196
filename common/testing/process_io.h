// What the tests of the library and of the companion share: capturing what the process
// writes to its standard streams, and running a program as a real process with an exact
// argument vector. Test code only.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace qora::testing {

enum class Streams { kOutAndErr, kErrOnly };

// Captures what the process writes to stdout and stderr (file descriptors 1 and 2, or 2
// alone) between construction and Finish(). Carriage returns are dropped, so expected
// texts are written with "\n" on every platform (the Windows C runtime's text mode).
class OutputCapture {
 public:
  explicit OutputCapture(Streams streams = Streams::kOutAndErr);
  ~OutputCapture();
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;
  // Stops capturing (once); the texts stay available afterwards.
  void Finish();
  const std::string& Out() {
    Finish();
    return out_;
  }
  const std::string& Err() {
    Finish();
    return err_;
  }

 private:
  struct Redirect {
    int fd = -1;
    int saved = -1;
    std::FILE* file = nullptr;
  };
  static Redirect Start(int fd, std::FILE* stream);
  static std::string Stop(Redirect& redirect, std::FILE* stream);
  Redirect outRedirect_;
  Redirect errRedirect_;
  bool finished_ = false;
  std::string out_;
  std::string err_;
};

struct ProcessResult {
  int status = -1;  // the exit status; 128 + the signal's number when a signal ended it
  std::string out;  // carriage returns dropped
  std::string err;
};

// Runs program (a path) with exactly these arguments (UTF-8; any characters, quoted on
// Windows so that the program's CommandLineToArgvW gives them back unchanged), with the
// extra environment variables set, and waits for it. Standard input is this process's.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

}  // namespace qora::testing
