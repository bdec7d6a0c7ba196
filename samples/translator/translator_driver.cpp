// A sample translator driver: reads its command line with QORAArgParser, then "translates"
// the input model into the output file. The translation is stood in for by a copy (text
// or binary, as the files' extensions say); without an output file the first lines of
// the input are shown instead.
#include <QORAopUtilities.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "driver_output.h"
#include "shown_text.h"

namespace {

using S = QORAArgParser;

// Turns a command line into one file operation: a copy of the input into the output, or a preview
// when no output is named. The parser leaves its results in static members, which main and
// PrintSummary read through S, so they are meaningful only after GetArgs has returned 0. main then
// prints the summary, opens the input, and calls either ShowStart or Copy. Failures end with the
// parser's own status, 2 for the input, 3 for the output, or kOutputFailed from the exit handler.
constexpr const char* kProgram = "translator_driver";
// The exit status when standard output could not be written (a full disk, say).
constexpr int kOutputFailed = 4;
constexpr int kPreviewLines = 10;
// Four full rows of the hex preview, which breaks after every 16 bytes.
constexpr std::size_t kPreviewBytes = 64;

// Has two callers: main for a lone --help or -h, and the parser, which receives it as its help
// callback.
void PrintHelp() {
  std::fputs(
      "Usage: translator_driver -i <input> -o <output> [options]\n"
      "       translator_driver -iZip <archive> -o <output> [options]\n"
      "\n"
      "Files (each value is one argument; quote paths with spaces; at most 511 characters):\n"
      "  -i <file>                  input model (.bxt/.abxt text, .bxb/.abxb binary, .x_t, .x_b)\n"
      "  -o <file>                  output file, written as text or binary by its extension\n"
      "  -oattribinfo <file>        the same as -o\n"
      "  -iZip <archive>            a zip archive holding the input model: it is extracted to a\n"
      "                             temporary directory (removed when the driver ends) and its\n"
      "                             main model is taken as the input\n"
      "  -iZipWithPathChange <archive>\n"
      "                             the same, with every file of the archive put in one\n"
      "                             directory (for assemblies that name their parts bare)\n"
      "  -iassemblyinfo <file>      input assembly information file\n"
      "  -log <file>                log file\n"
      "  -options <file>            options file\n"
      "  -UDAFile <file>            UDA file\n"
      "  -oinfo <file>              output information file\n"
      "  -opmiinfo <file>           output PMI information file\n"
      "  -psread <file>             PS file to read\n"
      "  -report <file>             generate a report into this file\n"
      "  -config <folder>           configuration folder (overrides the default configuration)\n"
      "  -L <file>                  file listing inputs and outputs; -i and -o are then optional\n"
      "\n"
      "Formats, units and texts (plain ASCII):\n"
      "  -iformat <name>            input format name (at most 24 characters)\n"
      "  -oformat <name>            output format name (at most 24 characters)\n"
      "  -iunit <unit>              unit of the input (at most 19 characters)\n"
      "  -ounit <unit>              unit of the output (at most 19 characters)\n"
      "  -optUnit <2..13>           unit of the output file: 2 nanometer, 3 micrometer,\n"
      "                             4 millimeter, 5 centimeter, 6 decimeter, 7 meter, 8 inch,\n"
      "                             9 foot, 10 mile, 11 kilometer, 12 milliinch, 13 microinch\n"
      "  -r <types>                 representation type or types (at most 255 characters)\n"
      "  -iPschema <path>           input schema (at most 511 characters)\n"
      "  -nb <count>                number of events (at most 24 characters)\n"
      "  -TranslateViewName <name>  name of the view to translate (at most 511 characters)\n"
      "  -partSaveVersion <n>       version in which parts are saved\n"
      "\n"
      "Switches without a value:\n"
      "  -iinfo                     show information about the input document\n"
      "  -ibrepinfo                 show B-rep information about the input document\n"
      "  -progress, -noprogress     report progress (the default), or not\n"
      "\n"
      "Switches with a value; true is 1, true or TRUE, false is 0, false or FALSE:\n"
      "  -optHoleFeatures <bool>                  dump hole features (default on; only false turns it off)\n"
      "  -optThreadFeatures <bool>                dump thread features (default on; only false turns it off)\n"
      "  -optFlattenManufacturingFeatures <v>     flatten manufacturing features: false 0, true 1, other 2\n"
      "  -optAssemblyFeatures <bool>              import assembly features (only true changes it)\n"
      "  -optAssemblyXML <bool>                   assembly XML (the option in any letter case)\n"
      "  -optInfoMode <mode>                      pmianddisplay (default), displayonly or pmionly\n"
      "  -optReadNonVisibleLayers <bool>          read layers that are not visible\n"
      "  -optHiddenEntities <bool>                include hidden entities\n"
      "  -optDumpLeaderTailPoint <bool>           dump leader tail points (default on; only true keeps it)\n"
      "  -collectionRemovalAlgo <0|1>             collection-removal algorithm (default 1)\n"
      "  -combinePMIAndManufacturing <0|1>        combine PMI and manufacturing information\n"
      "  -compareMode <0|1>                       comparison mode\n"
      "  -useFilePtrConst <True>                  use the file-pointer constructor (only True sets it)\n"
      "  -CSharpMode <bool|True>                  C# mode\n"
      "  -translateUsingVueGeometry <bool>        translate using that geometry\n"
      "  -translateOnlyProductStructure <bool>    translate the product structure only\n"
      "  -translateBrixGeometryByImport <bool>    translate kernel geometry by import\n"
      "  -translateInstancingData <bool>          translate instancing data\n"
      "  -doProductStructurePostProcess <bool>    post-process the product structure (default on)\n"
      "\n"
      "The driver's own words, each as the only argument:\n"
      "  --help, -h                 this help\n"
      "  --version                  the driver's version, which is the library's\n"
      "\n"
      "Options are case-sensitive. The exit status is 0 on success.\n",
      stdout);
}

// Call it only after GetArgs has succeeded. An empty string member counts as an option that was
// not given, and its line or field is left out or replaced by a placeholder.
void PrintSummary() {
  // The string returned by Shown is a temporary that lives until the end of the full statement, so
  // its c_str() is valid inside the printf call but must not be stored for later.
  std::printf("input:   %s (%s)\n", sample::Shown(S::pszInputFile).c_str(), S::_g_FileTextMode ? "text" : "binary");
  if (S::pszOutputFile[0] != L'\0') {
    std::printf("output:  %s (%s)\n", sample::Shown(S::pszOutputFile).c_str(),
                IsOutputFileText(S::pszOutputFile) ? "text" : "binary");
  } else {
    std::printf("output:  none; showing the start of the input\n");
  }
  // One given format is enough for the line to appear: with only an input format of ABC it reads
  // "formats: ABC -> (by extension)".
  if (S::pszInputFormat[0] != '\0' || S::pszOutputFormat[0] != '\0') {
    std::printf("formats: %s -> %s\n",
                S::pszInputFormat[0] != '\0' ? sample::Shown(S::pszInputFormat).c_str() : "(by extension)",
                S::pszOutputFormat[0] != '\0' ? sample::Shown(S::pszOutputFormat).c_str() : "(by extension)");
  }
  // Any of the three units brings out the whole line, with a dash for the others. A target of mm
  // alone gives "source -, target mm, output file -".
  if (S::pszSourceUnit[0] != '\0' || S::pszTargetUnit[0] != '\0' || S::outputFileUnitName[0] != '\0') {
    std::printf("units:   source %s, target %s, output file %s\n",
                S::pszSourceUnit[0] ? sample::Shown(S::pszSourceUnit).c_str() : "-",
                S::pszTargetUnit[0] ? sample::Shown(S::pszTargetUnit).c_str() : "-",
                S::outputFileUnitName[0] ? S::outputFileUnitName : "-");
  }
  if (S::pszTranslateViewName[0] != L'\0') std::printf("view:    %s\n", sample::Shown(S::pszTranslateViewName).c_str());
  if (S::_reportGeneration) std::printf("report:  %s\n", sample::Shown(S::pszReportFilePath).c_str());
  if (S::_configOverride) std::printf("config:  %s\n", sample::Shown(S::pszConfigFolderPath).c_str());

  // The switches whose value differs from the one they have before any parse.
  const struct {
    const char* option;
    bool value;
    // Written by hand, so it must equal the value the parser's member has before parsing. If the
    // two drift apart, an untouched switch is listed as changed, or a changed one is missing from
    // the list.
    bool initial;
  } flags[] = {
      {"-progress", S::isReportingProgress, true},
      {"-optHoleFeatures", S::dumpHoleFeatures, true},
      {"-optThreadFeatures", S::dumpThreadFeatures, true},
      {"-optDumpLeaderTailPoint", S::_g_dumpLeaderTailPoint, true},
      {"-doProductStructurePostProcess", S::_doProductStructurePostProcess, true},
      {"-iinfo", S::displayInputDocumentInfo, false},
      {"-ibrepinfo", S::displayInputDocumentBRepInfo, false},
      {"-optHiddenEntities", S::isHiddenEntities, false},
      {"-optReadNonVisibleLayers", S::isReadNonVisibleLayers, false},
      {"-optAssemblyXML", S::AssemblyXML, false},
      {"-optAssemblyFeatures", S::doImportAssemblyFeature, false},
      {"-useFilePtrConst", S::useFilePtrConstuctor, false},
      {"-CSharpMode", S::cSharpMode, false},
      {"-translateUsingVueGeometry", S::_translateUsingVueGeometry, false},
      {"-translateOnlyProductStructure", S::_translateOnlyProductStructure, false},
      {"-translateBrixGeometryByImport", S::_translateBrixGeomByImport, false},
      {"-translateInstancingData", S::_translateInstancingData, false},
  };
  // The initial value decides whether an explicit 0 is visible. A stored 0 for -compareMode
  // differs from -1 and is printed as "-compareMode=0", while a stored 0 for
  // -combinePMIAndManufacturing equals its initial value and is not listed.
  const struct {
    const char* option;
    int value;
    int initial;
  } numbers[] = {
      {"-optFlattenManufacturingFeatures", S::FlattenManufacturingFeatures, 0},
      {"-optInfoMode", S::dumpModeInfo, 0},
      {"-collectionRemovalAlgo", S::_g_collectionRemovalAlgo, 1},
      {"-combinePMIAndManufacturing", S::_combinePMIAndManufacturing, 0},
      {"-compareMode", S::_gCompareMode, -1},
      {"-partSaveVersion", S::_iSaveVersion, -1},
      {"-nb", S::nb_events, 0},
  };
  // Each entry brings its own leading space, which is why the final format has none after the
  // colon. Progress turned off and a count of 5 give "changed: -progress=off -nb=5".
  std::string changed;
  for (const auto& flag : flags) {
    if (flag.value != flag.initial) changed += std::string(" ") + flag.option + "=" + (flag.value ? "on" : "off");
  }
  for (const auto& number : numbers) {
    if (number.value != number.initial) {
      changed += std::string(" ") + number.option + "=" + std::to_string(number.value);
    }
  }
  std::printf("changed:%s\n", changed.empty() ? " nothing" : changed.c_str());
}

// Shows the first lines of a text input, or the first bytes of a binary one in hex.
void ShowStart(std::FILE* in, bool text) {
  std::printf("---\n");
  if (text) {
    char line[512];
    // The limit counts fgets calls, not whole lines: a line longer than 511 characters arrives in
    // several pieces, and each piece uses up one of the ten. fgets keeps the newline, so fputs
    // adds none.
    for (int n = 0; n < kPreviewLines && std::fgets(line, sizeof line, in) != nullptr; ++n) std::fputs(line, stdout);
  } else {
    unsigned char bytes[kPreviewBytes];
    // A short file gives fewer bytes than the buffer holds, so the loop below is bounded by got.
    // An empty file prints nothing between the two markers.
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, in);
    // A row ends after its sixteenth byte or after the last byte read. With 20 bytes the newlines
    // follow i = 15 and i = 19, giving rows of 16 and 4.
    for (std::size_t i = 0; i < got; ++i) std::printf("%02x%s", bytes[i], (i % 16 == 15 || i + 1 == got) ? "\n" : " ");
  }
  std::printf("---\n");
}

// The stand-in for a translation.
bool Copy(std::FILE* in, std::FILE* out) {
  char buffer[1 << 14];
  std::size_t n = 0;
  // The buffer holds 16384 bytes, so an input of 40000 bytes read in binary takes reads of 16384,
  // 16384 and 7232, then one of 0 that ends the loop.
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    // A short write stops the copy at once. Both streams stay open, because closing them is the
    // caller's task on every path.
    if (std::fwrite(buffer, 1, n, out) != n) return false;
  }
  // fread returns 0 at the end of the file and on an error alike, and only ferror tells them
  // apart. True does not yet mean that the output is stored: its last bytes may still be in the
  // stream's buffer until main closes it.
  return !std::ferror(in);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Comes first so that every return below, the help and version ones included, passes through the
  // check of standard output. Returning from main destroys the parser before exit handlers run, so
  // anything its destructor prints is checked too.
  sample::SetUpOutput(kProgram, kOutputFailed);
  // The driver's own words, answered before the parser sees the command line.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    // Reached only when the word is the sole argument; alongside others it goes to the parser like
    // any other argument.
    PrintHelp();
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s (QORAopUtilities) %s\n", kProgram, QORAOP_VERSION_STRING);
    return 0;
  }
  // The parser owns the directories of archive inputs: it lives until the work is done.
  QORAArgParser parser(PrintHelp);
  const int status = parser.GetArgs(argc, argv);
  // A status of 256 has a zero low byte and is returned as 1, while a status of 3 is returned
  // unchanged.
  if (status != 0) {
    sample::Error("the command line was not accepted (status %d)", status);
    // An exit status keeps only its low byte: make sure a failure never reads as success.
    return (status & 0xFF) != 0 ? status : 1;
  }
  // An accepted command line can still lack an input, for example when only -L is given, so this
  // is tested before anything is opened.
  if (S::pszInputFile[0] == L'\0') {
    sample::Error("no input file named (-L lists are not processed by this sample; give -i)");
    return 2;
  }
  // Printed before any file is opened, so the settings are on view even when an open fails.
  PrintSummary();

  // The second argument selects the direction: true opens for reading, false for writing.
  std::FILE* in = OpenFile(S::pszInputFile, true);
  if (in == nullptr) {
    // Saved at once, because building the message and flushing standard output inside Error can
    // both change errno before strerror would read it.
    const int error = errno;
    sample::Error("cannot open the input file %s: %s", sample::Shown(S::pszInputFile).c_str(), std::strerror(error));
    return 2;
  }
  if (S::pszOutputFile[0] == L'\0') {
    // The test used for output names is applied to the input's name here, to choose between lines
    // and hex.
    ShowStart(in, IsOutputFileText(S::pszInputFile));
    std::fclose(in);
    return 0;
  }
  // Opened only after the input, so an input that cannot be read leaves no new or emptied output
  // file behind.
  std::FILE* out = OpenFile(S::pszOutputFile, false);
  if (out == nullptr) {
    const int error = errno;
    sample::Error("cannot create the output file %s: %s", sample::Shown(S::pszOutputFile).c_str(), std::strerror(error));
    // The streams are plain pointers without an owner, so this early return has to close the input
    // itself.
    std::fclose(in);
    return 3;
  }
  // The result is kept instead of returning at once, so that both streams are closed after a
  // failed copy as well.
  const bool copied = Copy(in, out);
  std::fclose(in);
  // The close stands first because || skips its right side once the left is true: with the
  // operands swapped, a failed copy would leave the output open. fclose also writes out the
  // remaining buffer, so a full disk may show up only here.
  if (std::fclose(out) != 0 || !copied) {
    sample::Error("writing %s failed", sample::Shown(S::pszOutputFile).c_str());
    return 3;
  }
  // Printed only once the output has been closed without error. The 0 returned next can still
  // become kOutputFailed if this line cannot be written.
  std::printf("done:    %s written\n", sample::Shown(S::pszOutputFile).c_str());
  return 0;
}
