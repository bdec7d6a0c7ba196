// A driver of a project that builds QORAopUtilities as a sub-project: takes an archive
// input and shows the first line of the model the companion extracted.
#include <QORAopUtilities.h>

#include <cstdio>

static void Help() { std::printf("usage: archive_driver -iZip <archive> -o <output>\n"); }

int main(int argc, char* argv[]) {
  QORAArgParser parser(Help);
  if (const int status = parser.GetArgs(argc, argv)) return status;
  std::FILE* model = OpenFile(QORAArgParser::pszInputFile, true);
  if (model == nullptr) {
    std::printf("cannot open %ls\n", QORAArgParser::pszInputFile);
    return 2;
  }
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, model) != nullptr;
  std::fclose(model);
  std::printf("model: %s", read ? line : "(empty)\n");
  return 0;
}
