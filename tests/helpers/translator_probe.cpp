// A translator driver for the tests: parses its command line with GetArgs and prints the
// status and the main settings, wide text escaped so that the output is plain ASCII
// (a character outside printable ASCII as \u{hex}, a backslash as \\).
// With QORA_PROBE_SCRIBBLE set it first overwrites its own argv entries, to show that
// GetArgs never reads them.
#include <QORAopUtilities.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

void Help() { std::fputs("HELP\n", stdout); }

template <typename Char>
void PrintEscaped(const char* name, const Char* text) {
  std::printf("%s=", name);
  for (; *text != 0; ++text) {
    const auto c = static_cast<unsigned long>(static_cast<typename std::make_unsigned<Char>::type>(*text));
    if (c == '\\') std::fputs("\\\\", stdout);
    else if (c >= 0x20 && c < 0x7f) std::putchar(static_cast<int>(c));
    else std::printf("\\u{%lx}", c);
  }
  std::putchar('\n');
}

}  // namespace

int main(int argc, char* argv[]) {
  if (std::getenv("QORA_PROBE_SCRIBBLE") != nullptr) {
    for (int i = 1; i < argc; ++i) {
      std::memset(argv[i], 'x', std::strlen(argv[i]));
    }
    static char bogus[] = "-bogus";
    if (argc > 1) argv[1] = bogus;
  }
  QORAArgParser parser(Help);
  const int status = parser.GetArgs(argc, argv);
  std::fflush(stdout);
  using S = QORAArgParser;
  std::printf("status=%d\n", status);
  PrintEscaped("i", S::pszInputFile);
  PrintEscaped("o", S::pszOutputFile);
  PrintEscaped("log", S::pszLogFile);
  PrintEscaped("view", S::pszTranslateViewName);
  PrintEscaped("iformat", S::pszInputFormat);
  PrintEscaped("oformat", S::pszOutputFormat);
  PrintEscaped("ounit", S::pszTargetUnit);
  PrintEscaped("unit", S::outputFileUnitName);
  std::printf("text=%d brix=%d onlyDump=%d progress=%d\n", S::_g_FileTextMode ? 1 : 0, S::_g_BrixFileType,
              S::isOnlyBxtDump ? 1 : 0, S::isReportingProgress ? 1 : 0);
  return status;
}
