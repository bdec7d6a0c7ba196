// The names of the settings record's members, once, for code that must visit them all.
#pragma once

// Each use passes a macro X that turns one name into one piece of code: Snapshot gets a field of
// the member's own type, Capture and Restore a memcpy of it. X must supply its own semicolon, as
// the entries are joined by spaces alone. A static member added to QORAArgParser needs an entry
// here, or Restore leaves it as a test changed it; a name that is no member stops the build. Every
// line but the last ends in a backslash, which continues the macro.
#define QORA_SETTINGS_MEMBERS(X)                                                          \
  X(_g_dumpLeaderTailPoint) X(isReportingProgress) X(checkForInputFileArg)                \
  X(checkForOutputFileArg) X(_gCompareMode) X(_gCompareBrepIds) X(_gCompareAnnotationNames) \
  X(_gCompareAnnotationIds) X(_gCompareDisplayInfo) X(_gCompareDimensionExtremities)      \
  X(_g_FileTextMode) X(dumpHoleFeatures) X(dumpThreadFeatures) X(_g_BrixFileType)         \
  X(_g_GenericFileType) X(_iSaveVersion) X(_doProductStructurePostProcess)                \
  X(_g_collectionRemovalAlgo) X(outputFileUnitName) X(dumpModeInfo) X(inputNbEvents)      \
  X(isPSchemaSet) X(displayInputDocumentInfo) X(displayInputDocumentBRepInfo)             \
  X(isHiddenEntities) X(isReadNonVisibleLayers) X(AssemblyXML) X(isOnlyBxtDump)           \
  X(pszTargetUnit) X(nb_events) X(pszOutputInfoFile) X(pszSavedLocaleCTYPE)               \
  X(pszInputFormat) X(doImportAssemblyFeature) X(useFilePtrConstuctor) X(cSharpMode)      \
  X(FlattenManufacturingFeatures) X(pszOutputFormat) X(_translateUsingVueGeometry)        \
  X(_translateOnlyProductStructure) X(_translateBrixGeomByImport) X(_translateInstancingData) \
  X(_reportGeneration) X(_configOverride) X(pszInputFile) X(pszOutputFile)                \
  X(pszInputAssemInfoFile) X(pszLogFile) X(pszOptionsFile) X(pszUDAFile) X(pszSourceUnit) \
  X(_combinePMIAndManufacturing) X(_gpDocVersionValue) X(pszRepresentation)               \
  X(pszOutputPMIInfoFile) X(pszPSFile) X(pszInputPschema) X(pszTranslateViewName)         \
  X(pszInputOutputListFile) X(pszReportFilePath) X(pszConfigFolderPath)
