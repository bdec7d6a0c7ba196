// The translator parser's option table as data: 46 rows of option text, value kind,
// target member, limit and vocabulary, in their fixed order of comparison. Read by the
// option loop and by the options reference (docs/options.md).
#pragma once

#include <cstddef>
#include <iterator>

#include "QORAopUtilities.h"
#include "narrow_conversion.h"
#include "switch_handlers.h"

namespace qora::argparser {

// Every wide path member of the settings record, and the view name, holds this many wide
// characters, terminator included.
inline constexpr std::size_t kWideBufferCharacters = QORAOP_PATH_CHARACTERS;

// What an option takes from the command line and where it goes.
enum class ValueKind : unsigned char {
  Flag,      // no value (a switch rule)
  Path,      // getFilename into a wide buffer
  WideName,  // the same copy, with the view-name message
  Text,      // the bounded narrow conversion into a narrow buffer
  Integer,   // _wtoi of the value
  Switch,    // a word or number of a switch rule
};

// What a row does besides storing its value.
enum class Extra : unsigned char {
  None,
  Report,      // -report: _reportGeneration true before the copy
  Config,      // -config: _configOverride true before the copy
  ListFile,    // -L: neither file name is required any more, after the copy
  EventCount,  // -nb: nb_events read from inputNbEvents after the conversion
};

struct OptionRow {
  const wchar_t* text;
  std::size_t textLength;  // in wide characters: the lookup groups the rows by it
  ValueKind kind;
  bool ignoreCase;
  wchar_t* wide;                 // Path, WideName: a buffer of kWideBufferCharacters
  char* narrow;                  // Text
  std::size_t narrowBytes;       //   its size in bytes
  const NarrowForm* form;        //   the form of the conversion
  int* integer;                  // Integer
  const SwitchRule* rule;        // Flag, Switch
  Extra extra;
};

template <std::size_t N>
constexpr OptionRow Path(const wchar_t (&text)[N], wchar_t (&member)[kWideBufferCharacters],
                         Extra extra = Extra::None) {
  return {text, N - 1, ValueKind::Path, false, member, nullptr, 0, nullptr, nullptr, nullptr, extra};
}
template <std::size_t N>
constexpr OptionRow WideName(const wchar_t (&text)[N], wchar_t (&member)[kWideBufferCharacters]) {
  return {text, N - 1, ValueKind::WideName, false, member, nullptr, 0, nullptr, nullptr, nullptr, Extra::None};
}
template <std::size_t N, std::size_t Bytes>
constexpr OptionRow Text(const wchar_t (&text)[N], char (&member)[Bytes], const NarrowForm& form,
                         Extra extra = Extra::None) {
  return {text, N - 1, ValueKind::Text, false, nullptr, member, Bytes, &form, nullptr, nullptr, extra};
}
template <std::size_t N>
constexpr OptionRow Integer(const wchar_t (&text)[N], int& member) {
  return {text, N - 1, ValueKind::Integer, false, nullptr, nullptr, 0, nullptr, &member, nullptr, Extra::None};
}
template <std::size_t N>
constexpr OptionRow Flag(const wchar_t (&text)[N], const SwitchRule& rule) {
  return {text, N - 1, ValueKind::Flag, false, nullptr, nullptr, 0, nullptr, nullptr, &rule, Extra::None};
}
template <std::size_t N>
constexpr OptionRow Switch(const wchar_t (&text)[N], const SwitchRule& rule, bool ignoreCase = false) {
  return {text, N - 1, ValueKind::Switch, ignoreCase, nullptr, nullptr, 0, nullptr, nullptr, &rule, Extra::None};
}
inline constexpr bool kAnyCase = true;

// The option table, in its order of comparison. "-oformat" and "-nb" use the input-format
// form of the conversion, with its messages.
inline constexpr OptionRow kOptions[] = {
    Path(L"-i", QORAArgParser::pszInputFile),
    Path(L"-o", QORAArgParser::pszOutputFile),
    Path(L"-oattribinfo", QORAArgParser::pszOutputFile),
    Text(L"-oformat", QORAArgParser::pszOutputFormat, kInputFormatForm),
    Text(L"-iformat", QORAArgParser::pszInputFormat, kInputFormatForm),
    Flag(L"-ibrepinfo", switches::kIBRepInfo),
    Path(L"-iassemblyinfo", QORAArgParser::pszInputAssemInfoFile),
    Path(L"-log", QORAArgParser::pszLogFile),
    Text(L"-iPschema", QORAArgParser::pszInputPschema, kInputSchemaForm),
    Flag(L"-iinfo", switches::kIInfo),
    Text(L"-ounit", QORAArgParser::pszTargetUnit, kTargetUnitForm),
    Text(L"-iunit", QORAArgParser::pszSourceUnit, kSourceUnitForm),
    Path(L"-options", QORAArgParser::pszOptionsFile),
    Path(L"-UDAFile", QORAArgParser::pszUDAFile),
    Flag(L"-progress", switches::kProgress),
    Flag(L"-noprogress", switches::kNoProgress),
    Text(L"-r", QORAArgParser::pszRepresentation, kRepresentationForm),
    Path(L"-oinfo", QORAArgParser::pszOutputInfoFile),
    Path(L"-opmiinfo", QORAArgParser::pszOutputPMIInfoFile),
    Path(L"-psread", QORAArgParser::pszPSFile),
    Switch(L"-optHoleFeatures", switches::kHoleFeatures),
    Switch(L"-optFlattenManufacturingFeatures", switches::kFlattenManufacturingFeatures),
    Switch(L"-optThreadFeatures", switches::kThreadFeatures),
    Switch(L"-optAssemblyFeatures", switches::kAssemblyFeatures),
    Switch(L"-optUnit", switches::kUnit),
    Switch(L"-optAssemblyXML", switches::kAssemblyXML, kAnyCase),
    Switch(L"-optInfoMode", switches::kInfoMode),
    Switch(L"-optReadNonVisibleLayers", switches::kReadNonVisibleLayers),
    Switch(L"-optHiddenEntities", switches::kHiddenEntities),
    Switch(L"-collectionRemovalAlgo", switches::kCollectionRemovalAlgo),
    Switch(L"-combinePMIAndManufacturing", switches::kCombinePMIAndManufacturing),
    Switch(L"-optDumpLeaderTailPoint", switches::kDumpLeaderTailPoint),
    Text(L"-nb", QORAArgParser::inputNbEvents, kInputFormatForm, Extra::EventCount),
    Switch(L"-compareMode", switches::kCompareMode),
    Switch(L"-useFilePtrConst", switches::kUseFilePtrConst),
    WideName(L"-TranslateViewName", QORAArgParser::pszTranslateViewName),
    Switch(L"-CSharpMode", switches::kCSharpMode),
    Integer(L"-partSaveVersion", QORAArgParser::_iSaveVersion),
    Switch(L"-translateUsingVueGeometry", switches::kTranslateUsingVueGeometry),
    Switch(L"-translateOnlyProductStructure", switches::kTranslateOnlyProductStructure),
    Switch(L"-translateBrixGeometryByImport", switches::kTranslateBrixGeometryByImport),
    Switch(L"-translateInstancingData", switches::kTranslateInstancingData),
    Switch(L"-doProductStructurePostProcess", switches::kDoProductStructurePostProcess),
    Path(L"-report", QORAArgParser::pszReportFilePath, Extra::Report),
    Path(L"-config", QORAArgParser::pszConfigFolderPath, Extra::Config),
    Path(L"-L", QORAArgParser::pszInputOutputListFile, Extra::ListFile),
};
static_assert(std::size(kOptions) == 46, "the option table has 46 rows");

}  // namespace qora::argparser
