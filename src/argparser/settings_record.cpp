// The settings record: the public static members of QORAArgParser with their initial
// values, and the snapshot that the library's tests use to save and restore them.
#include <cstring>

#include "QORAopUtilities.h"
#include "settings_snapshot.h"

// Static, so all QORAArgParser objects share one record, and constructing or copying a parser
// resets nothing in it. Literal and zero initialisers need no code at start-up, which Initial()
// relies on.
bool QORAArgParser::_g_dumpLeaderTailPoint = true;
bool QORAArgParser::isReportingProgress = true;
bool QORAArgParser::checkForInputFileArg = true;
bool QORAArgParser::checkForOutputFileArg = true;
// -compareMode stores just 1 or 0, so -1 still shows that it has set nothing.
int QORAArgParser::_gCompareMode = -1;
bool QORAArgParser::_gCompareBrepIds = true;
bool QORAArgParser::_gCompareAnnotationNames = true;
bool QORAArgParser::_gCompareAnnotationIds = true;
bool QORAArgParser::_gCompareDisplayInfo = true;
bool QORAArgParser::_gCompareDimensionExtremities = true;
bool QORAArgParser::_g_FileTextMode = true;
bool QORAArgParser::dumpHoleFeatures = true;
bool QORAArgParser::dumpThreadFeatures = true;
// validateRequiredFilenames writes this or the next member, not both, and neither for an extension
// outside its table, so -1 can outlast that check.
int QORAArgParser::_g_BrixFileType = -1;
int QORAArgParser::_g_GenericFileType = -1;
int QORAArgParser::_iSaveVersion = -1;
bool QORAArgParser::_doProductStructurePostProcess = true;
int QORAArgParser::_g_collectionRemovalAlgo = 1;
char QORAArgParser::outputFileUnitName[20] = {};
int QORAArgParser::dumpModeInfo = 0;
char QORAArgParser::inputNbEvents[25] = {};
bool QORAArgParser::isPSchemaSet = false;
bool QORAArgParser::displayInputDocumentInfo = false;
bool QORAArgParser::displayInputDocumentBRepInfo = false;
bool QORAArgParser::isHiddenEntities = false;
bool QORAArgParser::isReadNonVisibleLayers = false;
bool QORAArgParser::AssemblyXML = false;
bool QORAArgParser::isOnlyBxtDump = false;
char QORAArgParser::pszTargetUnit[20] = {};
int QORAArgParser::nb_events = 0;
wchar_t QORAArgParser::pszOutputInfoFile[QORAOP_PATH_CHARACTERS] = {};
// Holds a locale name of up to 199 characters; saveLocaleCTYPE leaves it zeroed for a longer one,
// and restoreSavedLocale then does nothing.
char QORAArgParser::pszSavedLocaleCTYPE[200] = {};
char QORAArgParser::pszInputFormat[25] = {};
bool QORAArgParser::doImportAssemblyFeature = false;
bool QORAArgParser::useFilePtrConstuctor = false;
bool QORAArgParser::cSharpMode = false;
int QORAArgParser::FlattenManufacturingFeatures = 0;
char QORAArgParser::pszOutputFormat[25] = {};
bool QORAArgParser::_translateUsingVueGeometry = false;
bool QORAArgParser::_translateOnlyProductStructure = false;
bool QORAArgParser::_translateBrixGeomByImport = false;
bool QORAArgParser::_translateInstancingData = false;
bool QORAArgParser::_reportGeneration = false;
bool QORAArgParser::_configOverride = false;
wchar_t QORAArgParser::pszInputFile[QORAOP_PATH_CHARACTERS] = {};
wchar_t QORAArgParser::pszOutputFile[QORAOP_PATH_CHARACTERS] = {};
wchar_t QORAArgParser::pszInputAssemInfoFile[QORAOP_PATH_CHARACTERS] = {};
wchar_t QORAArgParser::pszLogFile[QORAOP_PATH_CHARACTERS] = {};
wchar_t QORAArgParser::pszOptionsFile[QORAOP_PATH_CHARACTERS] = {};
wchar_t QORAArgParser::pszUDAFile[QORAOP_PATH_CHARACTERS] = {};
char QORAArgParser::pszSourceUnit[20] = {};
int QORAArgParser::_combinePMIAndManufacturing = 0;
// A snapshot copies this pointer, not the characters behind it, so changes to that text are not
// undone by Restore.
char* QORAArgParser::_gpDocVersionValue = nullptr;
char QORAArgParser::pszRepresentation[256] = {};
wchar_t QORAArgParser::pszOutputPMIInfoFile[QORAOP_PATH_CHARACTERS] = {};
wchar_t QORAArgParser::pszPSFile[QORAOP_PATH_CHARACTERS] = {};
// Narrow, unlike the wide paths around it: this size is in bytes, and the option table fills it by
// the Text conversion.
char QORAArgParser::pszInputPschema[QORAOP_PATH_CHARACTERS] = {};
wchar_t QORAArgParser::pszTranslateViewName[QORAOP_PATH_CHARACTERS] = {};
wchar_t QORAArgParser::pszInputOutputListFile[QORAOP_PATH_CHARACTERS] = {};
wchar_t QORAArgParser::pszReportFilePath[QORAOP_PATH_CHARACTERS] = {};
wchar_t QORAArgParser::pszConfigFolderPath[QORAOP_PATH_CHARACTERS] = {};

// The layout the public header promises drivers.
static_assert(sizeof(bool) == 1 && sizeof(int) == 4, "bool is one byte, int 32 bits");
static_assert(sizeof(QORAArgParser::pszInputFile) == QORAOP_PATH_CHARACTERS * sizeof(wchar_t),
              "the wide paths hold QORAOP_PATH_CHARACTERS characters");

namespace qora::settings {

// memcpy serves scalars and arrays alike, where plain assignment would not compile for the
// buffers. The size of the field equals that of the member, because decltype gives both one type.
Snapshot Capture() {
  Snapshot snapshot;
#define QORA_CAPTURE(name) std::memcpy(&snapshot.name, &QORAArgParser::name, sizeof snapshot.name);
  QORA_SETTINGS_MEMBERS(QORA_CAPTURE)
#undef QORA_CAPTURE
  return snapshot;
}

void Restore(const Snapshot& snapshot) {
#define QORA_RESTORE(name) std::memcpy(&QORAArgParser::name, &snapshot.name, sizeof snapshot.name);
  QORA_SETTINGS_MEMBERS(QORA_RESTORE)
#undef QORA_RESTORE
}

// The first call fixes the values for good: the local static is filled once, even if another
// initialiser calls this before g_takeInitialAtLoad does.
const Snapshot& Initial() {
  // Taken during the library's own initialisation, before any driver code runs; the
  // members themselves are constant-initialised, so they hold their initial values.
  static const Snapshot initial = Capture();
  return initial;
}

namespace {
// Nothing reads this reference; its initialiser makes the call at load. Without it the first test
// to ask for Initial() would capture whatever the record held by then.
[[maybe_unused]] const Snapshot& g_takeInitialAtLoad = Initial();
}  // namespace

}  // namespace qora::settings
