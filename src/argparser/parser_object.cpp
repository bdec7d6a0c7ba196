// The translator parser object: construction, copying, the acquisition of the wide
// argument vector, the help, and the two checks that frame the option loop.
#include <cwchar>

#include "QORAopUtilities.h"
#include "archive/temporary_directories.h"
#include "console.h"
#include "messages.h"
#include "platform/platform.h"

namespace {

// The input file's extension decides its kind; kKeepsFileType leaves that setting alone.
struct InputKindRow {
  const wchar_t* extension;
  bool textMode;
  int brixFileType;
  int genericFileType;
};

// Differs from -1, the initial value of both file-type members, and from the 0 and 1 that rows
// store.
constexpr int kKeepsFileType = -2;

// Matching is case-sensitive: "part.x_t" gives text mode and _g_GenericFileType 0 and leaves
// _g_BrixFileType alone, while "part.X_T" matches no row and changes nothing.
constexpr InputKindRow kInputKinds[] = {
    {L".bxt", true, 0, kKeepsFileType},          {L".bxb", false, 0, kKeepsFileType},
    {L".abxt", true, 1, kKeepsFileType},         {L".abxb", false, 1, kKeepsFileType},
    {L".x_t", true, kKeepsFileType, 0},          {L".x_b", false, kKeepsFileType, 0},
};

}  // namespace

QORAArgParser::QORAArgParser(QORAHelpCallback help) : help_(help) {}

// Directories stay with the parser whose parse created them: a copy takes the callback.
QORAArgParser::QORAArgParser(const QORAArgParser& other) : help_(other.help_) {}

QORAArgParser& QORAArgParser::operator=(const QORAArgParser& other) {
  help_ = other.help_;
  return *this;
}

QORAArgParser::~QORAArgParser() { qora::archive::ReleaseDirectories(tempDirectories_); }

int QORAArgParser::GetArgs(int, char*[]) {
  int count = 0;
  const qora::platform::WideArgv wideArgv(qora::platform::AcquireWideArgv(count));
  if (!wideArgv) {
    qora::console::Print(qora::messages::kUnableToConvert);
    return 1;
  }
  return ParseConvertedArgs(count, wideArgv.get());
}

// The help is counted as output before the callback runs, because a callback may write without
// Print; with no callback, Print adds a second count.
bool QORAArgParser::printHelp() const {
  qora::console::NoteHelpShown();
  if (help_ != nullptr) {
    help_();
    return true;
  }
  qora::console::Print(qora::messages::kRegisterHelpTranslator);
  return false;
}

// wideArgv must come in null, so that a vector the caller still holds is not overwritten and lost.
// count is 0 after this refusal. A vector obtained here belongs to the caller, who returns it
// through FreeConvertedArgs.
int QORAArgParser::GetConvertedArgs(int, char*[], int& count, wchar_t**& wideArgv) {
  count = 0;
  if (wideArgv != nullptr) {
    qora::console::Print(qora::messages::kTargetNotNull);
    return 1;
  }
  wideArgv = qora::platform::AcquireWideArgv(count);
  if (wideArgv == nullptr) {
    qora::console::Print(qora::messages::kUnableToConvert);
    return 1;
  }
  return 0;
}

void QORAArgParser::FreeConvertedArgs(int, wchar_t** wideArgv) { qora::platform::ReleaseWideArgv(wideArgv); }

// count includes the program name, so 1 means that no option was given.
int QORAArgParser::validateArgCount(int count) {
  if (count > 1) return 0;
  printHelp();
  return 1;
}

// A missing name sets the status but does not end the method: isOnlyBxtDump and the file kind are
// still derived. The else keeps the help from appearing twice when both names are missing.
int QORAArgParser::validateRequiredFilenames() {
  int result = 0;
  if (checkForInputFileArg && pszInputFile[0] == L'\0') {
    printHelp();
    result = 1;
  } else if (checkForOutputFileArg && pszOutputFile[0] == L'\0') {
    printHelp();
    result = 1;
  }
  if (pszOutputFile[0] == L'\0') isOnlyBxtDump = true;

  const wchar_t* dot = std::wcsrchr(pszInputFile, L'.');
  if (dot == nullptr) return result;
  for (const InputKindRow& row : kInputKinds) {
    if (std::wcscmp(dot, row.extension) != 0) continue;
    _g_FileTextMode = row.textMode;
    if (row.brixFileType != kKeepsFileType) _g_BrixFileType = row.brixFileType;
    if (row.genericFileType != kKeepsFileType) _g_GenericFileType = row.genericFileType;
    break;
  }
  return result;
}

void QORAArgParser::ReleaseDocument(const wchar_t* directory) { RemoveTempDirectory(directory); }
