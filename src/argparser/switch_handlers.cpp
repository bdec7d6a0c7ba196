// The switch rules as data: value vocabularies, the unit table and the information
// modes, and the four small handlers that apply them.
#include "switch_handlers.h"

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "QORAopUtilities.h"
#include "console.h"
#include "messages.h"
#include "platform/platform.h"
#include "switch_rules.h"

namespace qora::argparser {

namespace {

using S = QORAArgParser;

// Matched letter for letter unless the rule ignores case, so "True" and "tRUE" are not true words
// here.
constexpr const wchar_t* kTrueWordList[] = {L"1", L"true", L"TRUE"};
constexpr const wchar_t* kFalseWordList[] = {L"0", L"false", L"FALSE"};
// "True" is in neither family; -CSharpMode and -useFilePtrConst accept it on their own.
constexpr const wchar_t* kCapitalTrueList[] = {L"True"};
// Narrower than the false words: for -collectionRemovalAlgo "0" stores 0, but "false" is any other
// value and stores 1.
constexpr const wchar_t* kZeroList[] = {L"0"};
constexpr const wchar_t* kOneList[] = {L"1"};
// The information modes of -optInfoMode, compared without regard to letter case.
constexpr const wchar_t* kPmiAndDisplayList[] = {L"pmianddisplay"};
constexpr const wchar_t* kDisplayOnlyList[] = {L"displayonly"};
constexpr const wchar_t* kPmiOnlyList[] = {L"pmionly"};

constexpr WordFamily kTrueWords = {kTrueWordList, std::size(kTrueWordList)};
constexpr WordFamily kFalseWords = {kFalseWordList, std::size(kFalseWordList)};
constexpr WordFamily kCapitalTrue = {kCapitalTrueList, std::size(kCapitalTrueList)};
constexpr WordFamily kZero = {kZeroList, std::size(kZeroList)};
constexpr WordFamily kOne = {kOneList, std::size(kOneList)};
constexpr WordFamily kPmiAndDisplay = {kPmiAndDisplayList, std::size(kPmiAndDisplayList)};
constexpr WordFamily kDisplayOnly = {kDisplayOnlyList, std::size(kDisplayOnlyList)};
constexpr WordFamily kPmiOnly = {kPmiOnlyList, std::size(kPmiOnlyList)};

// Does the work of std::strlen, which the standard does not make constexpr, so that the assertion
// below can run at compile time.
constexpr std::size_t NarrowLength(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}
constexpr bool EveryUnitNameFits() {
  for (const char* name : kUnitNames) {
    if (NarrowLength(name) + 1 > sizeof(QORAArgParser::outputFileUnitName)) return false;
  }
  return true;
}
// kLastUnit follows from the number of names, 2 + 12 - 1 = 13, so adding or removing a name stops
// the build here until the range is updated.
static_assert(kLastUnit == 13, "-optUnit numbers run from 2 to 13");
static_assert(EveryUnitNameFits(), "every unit name fits outputFileUnitName with its terminator");

bool SameWord(const wchar_t* value, const wchar_t* word, bool ignoreCase) {
  return ignoreCase ? platform::WideCompareIgnoreCase(value, word) == 0 : std::wcscmp(value, word) == 0;
}

// The first family that holds the word decides, and the first entry without a family ends the
// vocabulary, so choices must have no gaps. With kFlattenManufacturingFeatures "FALSE" gives 0,
// "true" gives 1 and "yes" runs through to otherwise, 2.
int Decide(const SwitchRule& rule, const wchar_t* value) {
  for (const Choice& choice : rule.choices) {
    if (choice.family == nullptr) break;
    for (std::size_t i = 0; i < choice.family->count; ++i) {
      if (SameWord(value, choice.family->words[i], rule.ignoreCase)) return choice.value;
    }
  }
  return rule.otherwise;
}

void Store(const SwitchRule& rule, int value) {
  // This test must come first: INT_MIN is not 0, so a boolean rule would otherwise store true.
  if (value == kStoresNothing) return;
  if (rule.flag != nullptr) *rule.flag = value != 0;
  if (rule.number != nullptr) *rule.number = value;
}

// value is null for a flag and stays unread; the number to store sits in otherwise.
int ApplyFlag(const SwitchRule& rule, const wchar_t*, const QORAArgParser&) {
  Store(rule, rule.otherwise);
  return 0;
}

int ApplyWords(const SwitchRule& rule, const wchar_t* value, const QORAArgParser&) {
  Store(rule, Decide(rule, value));
  return 0;
}

// -useFilePtrConst: the vocabulary, after a length check of its own.
int ApplyBoundedWords(const SwitchRule& rule, const wchar_t* value, const QORAArgParser& parser) {
  // Five characters are the most that pass: "False" is looked up and stores false, "falsely" with
  // seven is refused before anything is stored.
  const std::size_t length = std::wcslen(value);
  if (length >= kBoolValueLimitWideChars) {
    console::Print(messages::kBoolTooLong, value, static_cast<std::ptrdiff_t>(length),
                   static_cast<int>(kBoolValueLimitWideChars));
    return 1;
  }
  return ApplyWords(rule, value, parser);
}

// -optUnit: the number names a unit, whose name (with its terminator) goes to the start
// of outputFileUnitName; the bytes after the terminator keep what they held.
int ApplyUnit(const SwitchRule&, const wchar_t* value, const QORAArgParser& parser) {
  const int unit = platform::WideToInt(value);
  // The range check must precede the lookup, as it keeps the index within 0 to 11. "4" gives
  // kUnitNames[2], "millimeter", and 11 bytes are copied with the terminator.
  if (unit < kFirstUnit || unit > kLastUnit) {
    console::Print(messages::kOptUnitOutOfRange, value);
    parser.printHelp();
    return 1;
  }
  const char* name = kUnitNames[unit - kFirstUnit];
  std::memcpy(S::outputFileUnitName, name, std::strlen(name) + 1);
  return 0;
}

}  // namespace

int ApplySwitch(const SwitchRule& rule, const wchar_t* value, const QORAArgParser& parser) {
  return rule.apply(rule, value, parser);
}

// Each rule: handler, bool member, int member, {family, value stored}..., any other value.
namespace switches {

// The extern declarations in switch_handlers.h give these const objects external linkage, which
// the option table needs to take their addresses. A flag's empty choices are never consulted.
const SwitchRule kIBRepInfo = {ApplyFlag, &S::displayInputDocumentBRepInfo, nullptr, {}, 1, false};
const SwitchRule kIInfo = {ApplyFlag, &S::displayInputDocumentInfo, nullptr, {}, 1, false};
const SwitchRule kProgress = {ApplyFlag, &S::isReportingProgress, nullptr, {}, 1, false};
// Writes the same member as kProgress, so the one applied later wins.
const SwitchRule kNoProgress = {ApplyFlag, &S::isReportingProgress, nullptr, {}, 0, false};

// Just a false word turns this off; "no" and "False" store true.
const SwitchRule kHoleFeatures = {ApplyWords, &S::dumpHoleFeatures, nullptr, {{&kFalseWords, 0}}, 1, false};
const SwitchRule kFlattenManufacturingFeatures = {
    ApplyWords, nullptr, &S::FlattenManufacturingFeatures, {{&kFalseWords, 0}, {&kTrueWords, 1}}, 2, false};
const SwitchRule kThreadFeatures = {ApplyWords, &S::dumpThreadFeatures, nullptr, {{&kFalseWords, 0}}, 1, false};
const SwitchRule kAssemblyFeatures = {
    ApplyWords, &S::doImportAssemblyFeature, nullptr, {{&kTrueWords, 1}}, kStoresNothing, false};
const SwitchRule kUnit = {ApplyUnit, nullptr, nullptr, {}, kStoresNothing, false};
// The false at the end concerns the value, so "True" stores false; kAnyCase in the option table is
// a separate field of the row.
const SwitchRule kAssemblyXML = {ApplyWords, &S::AssemblyXML, nullptr, {{&kTrueWords, 1}}, 0, false};
// "PMIOnly" stores 2, since case is ignored, but "2" is no listed word and leaves dumpModeInfo
// alone.
const SwitchRule kInfoMode = {ApplyWords,
                              nullptr,
                              &S::dumpModeInfo,
                              {{&kPmiAndDisplay, 0}, {&kDisplayOnly, 1}, {&kPmiOnly, 2}},
                              kStoresNothing,
                              true};
const SwitchRule kReadNonVisibleLayers = {ApplyWords, &S::isReadNonVisibleLayers, nullptr, {{&kTrueWords, 1}}, 0,
                                          false};
const SwitchRule kHiddenEntities = {ApplyWords, &S::isHiddenEntities, nullptr, {{&kTrueWords, 1}}, 0, false};
const SwitchRule kCollectionRemovalAlgo = {ApplyWords, nullptr, &S::_g_collectionRemovalAlgo, {{&kZero, 0}}, 1,
                                           false};
const SwitchRule kCombinePMIAndManufacturing = {
    ApplyWords, nullptr, &S::_combinePMIAndManufacturing, {{&kZero, 0}}, 1, false};
// The member starts as true, so a value such as "yes" or "True" turns it off.
const SwitchRule kDumpLeaderTailPoint = {ApplyWords, &S::_g_dumpLeaderTailPoint, nullptr, {{&kTrueWords, 1}}, 0,
                                         false};
// "true" is in neither family and leaves the mode as it was.
const SwitchRule kCompareMode = {
    ApplyWords, nullptr, &S::_gCompareMode, {{&kOne, 1}, {&kZero, 0}}, kStoresNothing, false};
// "True" alone stores true; "1", "true" and "TRUE" store false.
const SwitchRule kUseFilePtrConst = {
    ApplyBoundedWords, &S::useFilePtrConstuctor, nullptr, {{&kCapitalTrue, 1}}, 0, false};
const SwitchRule kCSharpMode = {
    ApplyWords, &S::cSharpMode, nullptr, {{&kTrueWords, 1}, {&kCapitalTrue, 1}}, 0, false};
const SwitchRule kTranslateUsingVueGeometry = {
    ApplyWords, &S::_translateUsingVueGeometry, nullptr, {{&kTrueWords, 1}}, 0, false};
const SwitchRule kTranslateOnlyProductStructure = {
    ApplyWords, &S::_translateOnlyProductStructure, nullptr, {{&kTrueWords, 1}}, 0, false};
const SwitchRule kTranslateBrixGeometryByImport = {
    ApplyWords, &S::_translateBrixGeomByImport, nullptr, {{&kTrueWords, 1}}, 0, false};
const SwitchRule kTranslateInstancingData = {
    ApplyWords, &S::_translateInstancingData, nullptr, {{&kTrueWords, 1}}, 0, false};
// Starts as true, as the member of kDumpLeaderTailPoint does: giving the option with an unlisted
// word switches it off.
const SwitchRule kDoProductStructurePostProcess = {
    ApplyWords, &S::_doProductStructurePostProcess, nullptr, {{&kTrueWords, 1}}, 0, false};

}  // namespace switches

}  // namespace qora::argparser
