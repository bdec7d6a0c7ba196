// The smallest driver of each parser, built out of tree against the installed library.
#include <QORAopUtilities.h>

#include <cstdio>
#include <cstring>

// Runs both parsers over the same command line, the second only when the first returns 0, and
// prints what each one found.
static void Help() { std::printf("usage: consumer -i <input> -o <output>\n"); }

int main(int argc, char* argv[]) {
  QORAArgParser translator(Help);
  const int status = translator.GetArgs(argc, argv);
  if (status != 0) return status;
  std::printf("input: %ls\noutput: %ls\n", QORAArgParser::pszInputFile, QORAArgParser::pszOutputFile);

  const char* names[] = {"i", "o"};
  QORAopArgParser named(2, names, argc, argv, Help, false);
  const char* input = nullptr;
  if (!named.IsSuccess() || !named.GetStringValueFor("i", input)) return 2;
  std::printf("named input: %s\nversion: %s\n", input, QORAOP_VERSION_STRING);
  // Exit status 0 needs in.bxt as the input; another name gives 3.
  return std::strcmp(input, "in.bxt") == 0 ? 0 : 3;
}
