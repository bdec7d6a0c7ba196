// A sample named-argument driver: registers the options it accepts with QORAopArgParser,
// reads every value through the typed getters and prints what it would work with.
#include <QORAopUtilities.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver_output.h"
#include "shown_text.h"

namespace {

// The accepted names, written without their leading dash. "i" is what the companion
// answers for the model of an archive given as -iZip or -iZipWithPathChange.
constexpr const char* kNames[] = {"input", "i", "output", "tolerance", "verbosity", "overwrite", "ids"};
constexpr int kNameCount = static_cast<int>(sizeof kNames / sizeof kNames[0]);

constexpr double kDefaultTolerance = 0.001;
constexpr int kDefaultVerbosity = 1;

constexpr const char* kProgram = "named_driver";

enum ExitStatus { kOk = 0, kBadCommandLine = 1, kBadIds = 2, kOutputFailed = 3 };

void PrintHelp() {
  std::fputs(
      "Usage: named_driver -input <model> [-output <file>] [-tolerance <real>] [-verbosity <int>]\n"
      "                    [-overwrite true|false] [-ids <int>,<int>,...]\n"
      "       named_driver -iZip <archive> ...   (the archive's main model is the input)\n"
      "\n"
      "Every option is a name and a value, in that order; the value is the next argument,\n"
      "even when it begins with a dash. Names are case-sensitive. The first occurrence of a\n"
      "name wins.\n"
      "  -input <model>        the input model (required, or -iZip / -iZipWithPathChange)\n"
      "  -output <file>        where the result goes (default: none, the model is only checked)\n"
      "  -tolerance <real>     modelling tolerance, always with a decimal point (default 0.001)\n"
      "  -verbosity <int>      0 quiet, 1 normal, 2 and more chatty (default 1)\n"
      "  -overwrite <bool>     true (any case) or 1 to replace an existing output (default false)\n"
      "  -ids <list>           comma-separated entity ids, for example 3,17,42\n"
      "  -h, --help            this help, when it is the only argument\n"
      "  --version             the driver's version (the library's), when it is the only argument\n",
      stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  sample::SetUpOutput(kProgram, kOutputFailed);
  // The driver's own words, answered before the parser sees the command line.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintHelp();
    return kOk;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s (QORAopUtilities) %s\n", kProgram, QORAOP_VERSION_STRING);
    return kOk;
  }
  // The user's locale for everything the driver prints; the parser still reads reals
  // with a decimal point.
  QORAopArgParser parser(kNameCount, kNames, argc, argv, PrintHelp, true);
  if (!parser.IsSuccess()) {
    sample::Error("the command line was not understood (see the help above)");
    return kBadCommandLine;
  }

  const char* input = nullptr;
  const wchar_t* wideInput = nullptr;
  if (!parser.GetStringValueFor("input", input) && !parser.GetStringValueFor("i", input)) {
    sample::Error("no input model: give -input <model> or -iZip <archive>");
    parser.PrintHelpMessage();
    return kBadCommandLine;
  }
  if (!parser.GetWStringValueFor("input", wideInput)) parser.GetWStringValueFor("i", wideInput);

  const char* output = "(none)";
  parser.GetStringValueFor("output", output);
  double tolerance = kDefaultTolerance;
  parser.GetDoubleValueFor("tolerance", tolerance);
  int verbosity = kDefaultVerbosity;
  parser.GetIntegerValueFor("verbosity", verbosity);
  bool overwrite = false;
  parser.GetBooleanValueFor("overwrite", overwrite);

  std::vector<int> ids;
  const char* idsText = nullptr;
  try {
    parser.GetArrayValueFor("ids", ids);
  } catch (const std::invalid_argument&) {
    parser.GetStringValueFor("ids", idsText);
    sample::Error("-ids \"%s\": every comma-separated piece must begin with a number", sample::Shown(idsText).c_str());
    return kBadIds;
  } catch (const std::out_of_range&) {
    parser.GetStringValueFor("ids", idsText);
    sample::Error("-ids \"%s\": an id is outside the range of int", sample::Shown(idsText).c_str());
    return kBadIds;
  }

  std::printf("input      %s (%zu characters)\n", sample::Shown(input).c_str(), std::wcslen(wideInput));
  std::printf("output     %s\n", sample::Shown(output).c_str());
  std::printf("tolerance  %g\n", tolerance);
  std::printf("verbosity  %d\n", verbosity);
  std::printf("overwrite  %s\n", overwrite ? "yes" : "no");
  std::printf("ids        %zu:", ids.size());
  for (int id : ids) std::printf(" %d", id);
  std::printf("\n");

  // The work: read the model (text or binary by its extension) while the parser, and so
  // any directory an archive was extracted into, is still alive.
  if (FILE* model = OpenFile(wideInput, true)) {
    char line[256];
    if (std::fgets(line, sizeof line, model) != nullptr) std::printf("first line %s", line);
    std::fclose(model);
  } else {
    std::printf("first line (the model cannot be opened)\n");
  }
  // The parser goes out of scope here: a temporary directory of an archive input is
  // removed then, so a real driver finishes with the extracted model first.
  return kOk;
}
