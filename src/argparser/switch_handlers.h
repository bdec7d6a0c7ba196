// The switch handlers of the option loop: the flags that take no value and the options
// whose value is a word or a number from a small fixed vocabulary.
#pragma once

class QORAArgParser;

namespace qora::argparser {

// One switch: the member it writes, its vocabulary and what any other value does (its
// shape is in switch_rules.h). The rules themselves are data in switch_handlers.cpp; the
// option table refers to them.
struct SwitchRule;

// Applies rule to value (null for a flag, which takes none). The result is the step's
// status: 0, or 1 for a refused -optUnit (after its message and parser's help) or an
// over-long -useFilePtrConst value (after its message), which leave their member as it was.
int ApplySwitch(const SwitchRule& rule, const wchar_t* value, const QORAArgParser& parser);

namespace switches {
// The flags.
extern const SwitchRule kIBRepInfo;       // -ibrepinfo: displayInputDocumentBRepInfo true
extern const SwitchRule kIInfo;           // -iinfo: displayInputDocumentInfo true
extern const SwitchRule kProgress;        // -progress: isReportingProgress true
extern const SwitchRule kNoProgress;      // -noprogress: isReportingProgress false
// The options with a value, in the order of the option table.
extern const SwitchRule kHoleFeatures;                  // -optHoleFeatures
extern const SwitchRule kFlattenManufacturingFeatures;  // -optFlattenManufacturingFeatures
extern const SwitchRule kThreadFeatures;                // -optThreadFeatures
extern const SwitchRule kAssemblyFeatures;              // -optAssemblyFeatures
extern const SwitchRule kUnit;                          // -optUnit
extern const SwitchRule kAssemblyXML;                   // -optAssemblyXML
extern const SwitchRule kInfoMode;                      // -optInfoMode
extern const SwitchRule kReadNonVisibleLayers;          // -optReadNonVisibleLayers
extern const SwitchRule kHiddenEntities;                // -optHiddenEntities
extern const SwitchRule kCollectionRemovalAlgo;         // -collectionRemovalAlgo
extern const SwitchRule kCombinePMIAndManufacturing;    // -combinePMIAndManufacturing
extern const SwitchRule kDumpLeaderTailPoint;           // -optDumpLeaderTailPoint
extern const SwitchRule kCompareMode;                   // -compareMode
extern const SwitchRule kUseFilePtrConst;               // -useFilePtrConst
extern const SwitchRule kCSharpMode;                    // -CSharpMode
extern const SwitchRule kTranslateUsingVueGeometry;     // -translateUsingVueGeometry
extern const SwitchRule kTranslateOnlyProductStructure; // -translateOnlyProductStructure
extern const SwitchRule kTranslateBrixGeometryByImport; // -translateBrixGeometryByImport
extern const SwitchRule kTranslateInstancingData;       // -translateInstancingData
extern const SwitchRule kDoProductStructurePostProcess; // -doProductStructurePostProcess
}  // namespace switches

}  // namespace qora::argparser
