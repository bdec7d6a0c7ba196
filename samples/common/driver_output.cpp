// The sample drivers' error line and the check of their standard output at exit.
#include "driver_output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sample {
namespace {

// SetUpOutput stores the program name and failure status here and registers the exit handler that
// reads them. Error prints the same name, which stays "driver" until SetUpOutput runs.
const char* g_program = "driver";
int g_outputFailedStatus = 1;

void CloseStandardOutput() {
  // Read before fclose, which ends the stream: an earlier write may have failed even when the
  // close succeeds.
  const bool failedBefore = std::ferror(stdout) != 0;
  errno = 0;
  if (std::fclose(stdout) != 0 || failedBefore) {
    std::fprintf(stderr, "%s: cannot write the standard output%s%s\n", g_program, errno != 0 ? ": " : "",
                 errno != 0 ? std::strerror(errno) : "");
    std::_Exit(g_outputFailedStatus);
  }
}

}  // namespace

void SetUpOutput(const char* program, int outputFailedStatus) {
  // Only the pointer is kept, so the text must live until exit.
  g_program = program;
  g_outputFailedStatus = outputFailedStatus;
  std::atexit(CloseStandardOutput);
}

void Error(const char* format, ...) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: ", g_program);
  va_list values;
  va_start(values, format);
  std::vfprintf(stderr, format, values);
  va_end(values);
  std::fputc('\n', stderr);
}

}  // namespace sample
