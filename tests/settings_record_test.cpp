// The settings record: the initial values every driver may rely on before any parse.
#include <cwchar>

#include "QORAopUtilities.h"
#include "test_support.h"

namespace {

using P = QORAArgParser;

// Pins down the static members of QORAArgParser as a test first sees them: flags, modes, and the
// size and zero content of the text buffers. Both tests run on the SettingsTest fixture, whose
// SetUp puts settings::Initial() in place, so they read that restored record and not what an
// earlier test left. Neither test parses anything.
class SettingsRecord : public qora::test::SettingsTest {};

TEST_F(SettingsRecord, HoldsItsInitialValuesAtLoad) {
  // The flags are copied into a plain bool array, so a failing check reports only the loop
  // variable and not which member differed.
  const bool trueAtLoad[] = {P::isReportingProgress, P::checkForInputFileArg, P::checkForOutputFileArg,
                             P::_g_FileTextMode, P::dumpHoleFeatures, P::dumpThreadFeatures,
                             P::_doProductStructurePostProcess, P::_g_dumpLeaderTailPoint, P::_gCompareBrepIds,
                             P::_gCompareAnnotationNames, P::_gCompareAnnotationIds, P::_gCompareDisplayInfo,
                             P::_gCompareDimensionExtremities};
  for (bool value : trueAtLoad) EXPECT_TRUE(value);
  const bool falseAtLoad[] = {P::isPSchemaSet, P::displayInputDocumentInfo, P::displayInputDocumentBRepInfo,
                              P::isHiddenEntities, P::isReadNonVisibleLayers, P::AssemblyXML, P::isOnlyBxtDump,
                              P::doImportAssemblyFeature, P::useFilePtrConstuctor, P::cSharpMode,
                              P::_translateUsingVueGeometry, P::_translateOnlyProductStructure,
                              P::_translateBrixGeomByImport, P::_translateInstancingData, P::_reportGeneration,
                              P::_configOverride};
  for (bool value : falseAtLoad) EXPECT_FALSE(value);
  EXPECT_EQ(P::_gCompareMode, -1);
  EXPECT_EQ(P::_g_BrixFileType, -1);
  EXPECT_EQ(P::_g_GenericFileType, -1);
  EXPECT_EQ(P::_iSaveVersion, -1);
  EXPECT_EQ(P::_g_collectionRemovalAlgo, 1);
  EXPECT_EQ(P::dumpModeInfo, 0);
  EXPECT_EQ(P::nb_events, 0);
  EXPECT_EQ(P::FlattenManufacturingFeatures, 0);
  EXPECT_EQ(P::_combinePMIAndManufacturing, 0);
  EXPECT_EQ(P::_gpDocVersionValue, nullptr);
}

// Taking the array by reference keeps N, so every element is compared and not just the text up to
// the first terminator. T{} is the zero of either character type.
template <typename T, std::size_t N>
bool AllZero(const T (&buffer)[N]) {
  for (const T& c : buffer) {
    if (c != T{}) return false;
  }
  return true;
}

TEST_F(SettingsRecord, BuffersAreEmptyArraysOfTheirExactLengths) {
  // sizeof gives the full length only while the member is an array; turned into a pointer, it
  // would yield the pointer's size and fail here.
  EXPECT_EQ(sizeof P::outputFileUnitName, 20u);
  EXPECT_EQ(sizeof P::pszTargetUnit, 20u);
  EXPECT_EQ(sizeof P::pszSourceUnit, 20u);
  EXPECT_EQ(sizeof P::inputNbEvents, 25u);
  EXPECT_EQ(sizeof P::pszInputFormat, 25u);
  EXPECT_EQ(sizeof P::pszOutputFormat, 25u);
  EXPECT_EQ(sizeof P::pszSavedLocaleCTYPE, 200u);
  EXPECT_EQ(sizeof P::pszRepresentation, 256u);
  EXPECT_EQ(sizeof P::pszInputPschema, 512u);
  // The length is part of this pointer type, so a buffer that is not exactly 512 wchar_t stops the
  // build. That replaces a sizeof check, whose result would vary with the platform: 1024 bytes
  // with a 2-byte wchar_t, 2048 with a 4-byte one.
  const wchar_t(*wide[])[512] = {&P::pszOutputInfoFile, &P::pszInputFile, &P::pszOutputFile,
                                 &P::pszInputAssemInfoFile, &P::pszLogFile, &P::pszOptionsFile,
                                 &P::pszUDAFile, &P::pszOutputPMIInfoFile, &P::pszPSFile,
                                 &P::pszTranslateViewName, &P::pszInputOutputListFile, &P::pszReportFilePath,
                                 &P::pszConfigFolderPath};
  for (auto* buffer : wide) EXPECT_TRUE(AllZero(*buffer));
  EXPECT_TRUE(AllZero(P::outputFileUnitName) && AllZero(P::pszTargetUnit) && AllZero(P::pszSourceUnit) &&
              AllZero(P::inputNbEvents) && AllZero(P::pszInputFormat) && AllZero(P::pszOutputFormat) &&
              AllZero(P::pszRepresentation) && AllZero(P::pszInputPschema));
}

}  // namespace
