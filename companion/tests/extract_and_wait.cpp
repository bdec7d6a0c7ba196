// Helper program for the tests of directories left by killed processes: extracts the
// archive named by its one argument with the library beside it, and then waits, holding
// the directory, until it is killed. Exit status 2 on a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "QORXSampleZipUtilities.h"
#include "lossless_utf8.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: extract_and_wait <archive>\n");
    return 2;
  }
  std::wstring archive;
#if defined(_WIN32)
  (void)argv;  // narrow: the ANSI code page's letters only
  int argumentCount = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &argumentCount);
  if (arguments == nullptr || argumentCount != 2) return 2;
  archive = arguments[1];
  ::LocalFree(arguments);
#else
  archive = qora::text::DecodeUtf8Lossless(argv[1]);
#endif
  std::vector<wchar_t> option(QORX_ZIP_ANSWER_BUFFER_WIDE_CHARS);
  std::vector<wchar_t> file(QORX_ZIP_ANSWER_BUFFER_WIDE_CHARS);
  std::vector<wchar_t> dir(QORX_ZIP_ANSWER_BUFFER_WIDE_CHARS);
  ExtractUtilFunction(archive.c_str(), option.data(), file.data(), dir.data(), false);
  for (;;) {
#if defined(_WIN32)
    ::Sleep(INFINITE);
#else
    ::pause();
#endif
  }
}
