// A driver that knows nothing but the public header: it reads the settings record by
// its qualified names and calls every free function, against the shared library.
#include <QORAopUtilities.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

int failures = 0;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main() {
  Check(QORAArgParser::isReportingProgress && QORAArgParser::checkForInputFileArg, "true settings");
  Check(QORAArgParser::_gCompareMode == -1 && QORAArgParser::_iSaveVersion == -1, "-1 settings");
  Check(QORAArgParser::_g_collectionRemovalAlgo == 1 && QORAArgParser::nb_events == 0, "int settings");
  Check(!QORAArgParser::useFilePtrConstuctor && !QORAArgParser::cSharpMode, "false settings");
  Check(QORAArgParser::_gpDocVersionValue == nullptr, "pointer setting");
  Check(QORAArgParser::pszInputFile[0] == L'\0' && sizeof QORAArgParser::pszInputFile == 512 * sizeof(wchar_t),
        "wide buffer");
  Check(sizeof QORAArgParser::pszRepresentation == 256 && QORAArgParser::pszRepresentation[0] == '\0',
        "narrow buffer");

  Check(!IsOutputFileText(L"m.bxb") && IsOutputFileText(L"m.bxt"), "IsOutputFileText");
  wchar_t name[16] = {};
  Check(getFilename(L"model.bxt", name, 16) == 0 && std::wcscmp(name, L"model.bxt") == 0, "getFilename");
  saveLocaleCTYPE();
  restoreSavedLocale();
  Check(QORAArgParser::pszSavedLocaleCTYPE[0] != '\0', "saveLocaleCTYPE");
  Check(HALVERN_ZEB2_INTERNAL_QORAopUtilities() == 1, "marker");
  Check(OpenFile(L"/no/such/dir/x.bxt", true) == nullptr, "OpenFile");
  Check(QORAOP_VERSION_MAJOR >= 1 && std::strlen(QORAOP_VERSION_STRING) > 0, "version");
  // The bridge is reachable; with no companion on the path it reports and fails.
  wchar_t word[512], file[512], dir[512];
  const int status = LoadZipUtilsLibrary(L"none.zip", word, file, dir, false);
  Check(status != 0 || std::wcslen(word) > 0, "LoadZipUtilsLibrary");
  (void)RemoveTempDirectory;
  std::printf("%s\n", failures == 0 ? "header-only driver: ok" : "header-only driver: failed");
  return failures == 0 ? 0 : 1;
}
