// QORAopUtilities: the command-line layer of the model-translation drivers.
// The one public header: both parser classes, the settings record, the free functions.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include "QORAopUtilitiesVersion.h"

// One export macro. Building the DLL: dllexport; its clients: dllimport; ELF: default
// visibility (the library is built with hidden visibility, so only what is marked here
// is exported). QORAOP_STATIC is for the library's own in-process tests, which link its
// objects directly.
#if defined(QORAOP_STATIC)
#define QORAOP_API
#elif defined(_WIN32)
#if defined(QORAOP_BUILDING)
#define QORAOP_API __declspec(dllexport)
#else
#define QORAOP_API __declspec(dllimport)
#endif
#else
#define QORAOP_API __attribute__((visibility("default")))
#endif

// The help callback a driver registers: called, with no arguments, wherever a parser
// shows its help. May be null; the parser then prints a fixed reminder instead.
using QORAHelpCallback = void (*)();

// The length of every path buffer of the library, in characters with the terminator: the
// path members of the settings record (wide, and the narrow -iPschema), getFilename's
// usual capacity, and each of the three buffers a driver hands to LoadZipUtilsLibrary
// (the companion never writes more). Drivers size their own path buffers by it.
inline constexpr std::size_t QORAOP_PATH_CHARACTERS = 512;

// ---------------------------------------------------------------------------------
// The translator parser.
//
// GetArgs re-reads the process command line in wide form (the arguments given to it are
// never read), walks the option table from left to right and stores every result in the
// settings record below: public static members shared by every parser object of the
// process and kept after the parser is destroyed. Nothing is reset between parses.
//
// An archive argument ("-iZip archive.zip", "-iZipWithPathChange archive.zip") is extracted
// by the companion library into a temporary directory, which this parser owns and removes
// in its destructor: a driver must finish with an extracted file before destroying the
// parser that extracted it.
//
// Copying: a copy takes the help callback only. Each temporary directory stays with the
// parser whose parse created it, so it is removed exactly once, by that parser's
// destructor, and never while that parser lives. Copy assignment likewise replaces the
// help callback and keeps the target's own directories.
//
// Statuses: 0 is success, any other value failure (1 as a rule; a failed archive
// extraction passes on the companion's own status). The parser throws nothing of its own.
// Not thread-safe: the settings record is process-wide.
// ---------------------------------------------------------------------------------
class QORAOP_API QORAArgParser {
 public:
  // A parser that shows its help through help (may be null).
  explicit QORAArgParser(QORAHelpCallback help);
  // A parser with other's help callback and no directories of its own.
  QORAArgParser(const QORAArgParser& other);
  // Takes other's help callback; keeps this parser's own directories.
  QORAArgParser& operator=(const QORAArgParser& other);
  // Removes the temporary directories of this parser's archive extractions, first to last.
  ~QORAArgParser();

  // Parses the process command line; argc and argv are not read (0 and null are fine).
  // Returns 0 on success. On failure the reason has been printed to standard output
  // (an invalid argument, an over-long value, a missing value or required file name
  // shows the help), and the settings stored before the failure stay stored.
  int GetArgs(int argc, char* argv[]);

  // Shows the help: true when the callback was called, false when there is none and
  // "Please register your help message with QORAArgParser \n" was printed instead.
  bool printHelp() const;

  // --- The settings record. Text buffers hold NUL-terminated text (a buffer of N
  // characters holds at most N - 1); lengths are in characters of the element type.
  static bool _g_dumpLeaderTailPoint;           // true;  -optDumpLeaderTailPoint
  static bool isReportingProgress;              // true;  -progress / -noprogress
  static bool checkForInputFileArg;             // true;  cleared by -L
  static bool checkForOutputFileArg;            // true;  cleared by -L
  static int _gCompareMode;                     // -1;    -compareMode 0 or 1
  static bool _gCompareBrepIds;                 // true;  for drivers, never written
  static bool _gCompareAnnotationNames;         // true;  for drivers, never written
  static bool _gCompareAnnotationIds;           // true;  for drivers, never written
  static bool _gCompareDisplayInfo;             // true;  for drivers, never written
  static bool _gCompareDimensionExtremities;    // true;  for drivers, never written
  static bool _g_FileTextMode;                  // true;  from the input file's extension
  static bool dumpHoleFeatures;                 // true;  -optHoleFeatures
  static bool dumpThreadFeatures;               // true;  -optThreadFeatures
  static int _g_BrixFileType;                   // -1;    0 .bxt/.bxb, 1 .abxt/.abxb
  static int _g_GenericFileType;                // -1;    0 .x_t/.x_b
  static int _iSaveVersion;                     // -1;    -partSaveVersion
  static bool _doProductStructurePostProcess;   // true;  -doProductStructurePostProcess
  static int _g_collectionRemovalAlgo;          // 1;     -collectionRemovalAlgo
  static char outputFileUnitName[20];           // "";    -optUnit
  static int dumpModeInfo;                      // 0;     -optInfoMode (0, 1, 2)
  static char inputNbEvents[25];                // "";    -nb
  static bool isPSchemaSet;                     // false; -iPschema
  static bool displayInputDocumentInfo;         // false; -iinfo
  static bool displayInputDocumentBRepInfo;     // false; -ibrepinfo
  static bool isHiddenEntities;                 // false; -optHiddenEntities
  static bool isReadNonVisibleLayers;           // false; -optReadNonVisibleLayers
  static bool AssemblyXML;                      // false; -optAssemblyXML (any case)
  static bool isOnlyBxtDump;                    // false; set when no output file is named
  static char pszTargetUnit[20];                // "";    -ounit
  static int nb_events;                         // 0;     -nb
  static wchar_t pszOutputInfoFile[QORAOP_PATH_CHARACTERS];  // "";    -oinfo
  static char pszSavedLocaleCTYPE[200];         // "";    saveLocaleCTYPE's slot
  static char pszInputFormat[25];               // "";    -iformat
  static bool doImportAssemblyFeature;          // false; -optAssemblyFeatures
  static bool useFilePtrConstuctor;             // false; -useFilePtrConst
  static bool cSharpMode;                       // false; -CSharpMode
  static int FlattenManufacturingFeatures;      // 0;     -optFlattenManufacturingFeatures
  static char pszOutputFormat[25];              // "";    -oformat
  static bool _translateUsingVueGeometry;       // false; -translateUsingVueGeometry
  static bool _translateOnlyProductStructure;   // false; -translateOnlyProductStructure
  static bool _translateBrixGeomByImport;       // false; -translateBrixGeometryByImport
  static bool _translateInstancingData;         // false; -translateInstancingData
  static bool _reportGeneration;                // false; -report
  static bool _configOverride;                  // false; -config
  static wchar_t pszInputFile[QORAOP_PATH_CHARACTERS];  // "";    -i
  static wchar_t pszOutputFile[QORAOP_PATH_CHARACTERS];  // "";    -o, -oattribinfo
  static wchar_t pszInputAssemInfoFile[QORAOP_PATH_CHARACTERS];  // "";    -iassemblyinfo
  static wchar_t pszLogFile[QORAOP_PATH_CHARACTERS];  // "";    -log
  static wchar_t pszOptionsFile[QORAOP_PATH_CHARACTERS];  // "";    -options
  static wchar_t pszUDAFile[QORAOP_PATH_CHARACTERS];  // "";    -UDAFile
  static char pszSourceUnit[20];                // "";    -iunit
  static int _combinePMIAndManufacturing;       // 0;     -combinePMIAndManufacturing
  static char* _gpDocVersionValue;              // null;  the driver's to own, never written
  static char pszRepresentation[256];           // "";    -r
  static wchar_t pszOutputPMIInfoFile[QORAOP_PATH_CHARACTERS];  // "";    -opmiinfo
  static wchar_t pszPSFile[QORAOP_PATH_CHARACTERS];  // "";    -psread
  static char pszInputPschema[QORAOP_PATH_CHARACTERS];  // "";    -iPschema
  static wchar_t pszTranslateViewName[QORAOP_PATH_CHARACTERS];  // "";    -TranslateViewName
  static wchar_t pszInputOutputListFile[QORAOP_PATH_CHARACTERS];  // "";    -L
  static wchar_t pszReportFilePath[QORAOP_PATH_CHARACTERS];  // "";    -report
  static wchar_t pszConfigFolderPath[QORAOP_PATH_CHARACTERS];  // "";    -config

 private:
  friend class QORAArgParserTestPeer;  // the library's own tests

  // The acquisition step alone: count is set to 0, then to the vector's length. The
  // vector pointer must be null on entry. Returns 0 or 1 (with its message).
  int GetConvertedArgs(int argc, char* argv[], int& count, wchar_t**& wideArgv);
  // The option loop over a wide vector whose entry 0 is the program name.
  int ParseConvertedArgs(int count, wchar_t** wideArgv);
  // Releases a vector obtained by GetConvertedArgs.
  void FreeConvertedArgs(int count, wchar_t** wideArgv);
  int validateArgCount(int count);
  int validateRequiredFilenames();
  void ReleaseDocument(const wchar_t* directory);
  // The bounded narrow conversion of a format name into dest (size in bytes, limit 25).
  int GetInputFormat(const wchar_t* value, char* dest, std::size_t destSize);
  int GetOutputFormat(const wchar_t* value, char* dest, std::size_t destSize);

  QORAHelpCallback help_;
  // Directories made by this parser's archive extractions, in the order of extraction.
  std::vector<std::unique_ptr<wchar_t[]>> tempDirectories_;
};

// ---------------------------------------------------------------------------------
// The named-argument parser.
//
// The constructor registers the names (written without their leading dash) and parses
// argc/argv at once, in name/value pairs taken from the end of the command line. Each
// name argument's entry of argv is advanced by one character (the pointer changes, not
// the characters). Every name found gets a narrow value (the argv text) and a wide value
// (the process's wide argument at the same position; where the process vector has no
// entry at that position, the narrow argument decoded from the process's narrow
// encoding: UTF-8 with byte escapes on Linux, the ANSI code page on Windows).
//
// Getters return false, leaving their output untouched, for a name that is not
// registered or was not given; pointers they hand out stay valid, and identical across
// calls, until the parser is destroyed. The destructor removes the temporary
// directories of archive arguments, first to last.
// ---------------------------------------------------------------------------------
class QORAopArgParserImpl;

class QORAOP_API QORAopArgParser {
 public:
  // nameCount names; argc/argv exactly as main received them; help may be null. With
  // setUserLocale true the whole C locale is set to the user's default before parsing,
  // and left so.
  QORAopArgParser(int nameCount, const char* const* names, int argc, char** argv,
                  QORAHelpCallback help, bool setUserLocale);
  ~QORAopArgParser();
  QORAopArgParser(const QORAopArgParser&) = delete;
  QORAopArgParser& operator=(const QORAopArgParser&) = delete;

  // True when the whole command line was understood.
  bool IsSuccess() const;
  // Calls the help callback (true), or prints
  // "Please register your help message with QORAopArgParser \n" (false).
  bool PrintHelpMessage() const;

  // The narrow value: a pointer into the parser, valid until it is destroyed.
  bool GetStringValueFor(const char* name, const char*& value) const;
  // The wide value: a pointer into the parser, valid until it is destroyed.
  bool GetWStringValueFor(const char* name, const wchar_t*& value) const;
  // atoi of the narrow value; true for any text that was given.
  bool GetIntegerValueFor(const char* name, int& value) const;
  // atof of the narrow value, always with a decimal point; the numeric locale is left
  // as it was.
  bool GetDoubleValueFor(const char* name, double& value) const;
  // true for "true" in any case or exactly "1", false for anything else.
  bool GetBooleanValueFor(const char* name, bool& value) const;
  // Appends std::stoi of each comma-separated piece. Throws std::invalid_argument or
  // std::out_of_range for a bad piece, after appending the pieces before it.
  bool GetArrayValueFor(const char* name, std::vector<int>& values) const;

 private:
  QORAopArgParserImpl* impl_;
  bool success_;
};

// ---------------------------------------------------------------------------------
// Free functions for drivers.
// ---------------------------------------------------------------------------------

// False (binary) exactly for the extensions ".bxb" and ".abxb" (case-sensitive, from the
// last dot); true for every other name.
QORAOP_API bool IsOutputFileText(const wchar_t* fileName);

// Opens fileName for reading ("r" or "rb") or writing ("w+" or "wb+": created or
// truncated), text or binary as IsOutputFileText says. Null when it cannot be opened;
// nothing is printed. The caller closes the stream with fclose.
QORAOP_API FILE* OpenFile(const wchar_t* fileName, bool forReading);

// Saves the current LC_CTYPE locale name in QORAArgParser::pszSavedLocaleCTYPE (left
// empty when the name has 200 characters or more). One slot: saves do not nest.
QORAOP_API void saveLocaleCTYPE();
// Sets LC_CTYPE to the saved name; does nothing while the slot is empty.
QORAOP_API void restoreSavedLocale();

extern "C" {
// Copies source into dest (capacity in wide characters, terminator included). A source
// of capacity characters or more prints
// "Length of filename (%ls) at (%zd) characters exceeds maximum allowable of (%zd)\n",
// leaves dest untouched and returns 1; otherwise dest is zero-filled, written, and 0 is
// returned.
QORAOP_API int getFilename(const wchar_t* source, wchar_t* dest, std::size_t capacity);

// A marker: returns 1 and does nothing else.
QORAOP_API int HALVERN_ZEB2_INTERNAL_QORAopUtilities();

// Loads the companion library QORXSampleZipUtilities by name (QORXSampleZipUtilities.dll
// on Windows, libQORXSampleZipUtilities.so elsewhere) and calls its ExtractUtilFunction
// with the arguments unchanged. Returns its result, or 1 when the library (message on
// standard error) or the entry point (message on standard output) cannot be reached.
QORAOP_API int LoadZipUtilsLibrary(const wchar_t* archivePath, wchar_t* optionWord,
                                   wchar_t* filePath, wchar_t* directory,
                                   bool withPathChange);
// Calls the companion's ReleaseDocument with directory and returns its result, or 0
// when the library or the entry point cannot be reached (with the same messages).
QORAOP_API int RemoveTempDirectory(const wchar_t* directory);
}
