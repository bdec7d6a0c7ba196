// The switch options through GetArgs: every vocabulary with words of both families and
// of neither, the flags, -optUnit with its unit table and -useFilePtrConst's length.
#include <cstring>
#include <string>
#include <vector>

#include "QORAopUtilities.h"
#include "translator_parse.h"

namespace {

using qora::test::Describe;
using qora::test::FreshSettings;
using qora::test::Parse;
using qora::test::Parsed;
using qora::test::Utf8;
using S = QORAArgParser;

// Each test runs a command line through Parse and then compares the static settings of
// QORAArgParser, the printed text and the status with what is expected. The settings are shared by
// the whole process, so the table loops call FreshSettings before each case and only then put in
// the starting value; a leftover would otherwise decide the next case. One large table covers the
// on/off and numeric vocabularies through Member, which lets bool and int settings share a row
// type. The later tests cover flags without a value, repeated options, the unit name buffer and
// refused values, after which the parse still reads the arguments that follow.
class SwitchOptions : public qora::test::SettingsTest {};

// A member of the settings record, read and written as an int.
struct Member {
  // One of the two pointers is set and the other is null, as Bool and Int below build them. Set
  // and Get test flag first and use number only when flag is null, so a Member with both null must
  // never be built.
  bool* flag;
  int* number;
  // Const because it writes through the pointer and leaves the Member itself alone, which lets the
  // const table rows change the setting they name. For a bool setting any nonzero value becomes
  // true and reads back as 1, so a start value such as 5 makes sense only for int settings.
  void Set(int value) const {
    if (flag != nullptr) *flag = value != 0;
    else *number = value;
  }
  int Get() const { return flag != nullptr ? (*flag ? 1 : 0) : *number; }
};

// Takes a reference so that the address kept is that of the setting itself; a Member copied into
// many rows still points at the one setting.
Member Bool(bool& member) { return {&member, nullptr}; }
Member Int(int& member) { return {nullptr, &member}; }

struct SwitchCase {
  const wchar_t* option;
  const wchar_t* value;
  Member member;
  // Differs from after in every row where the option has to write. The int settings mostly start
  // at 5, a number no word here yields, so 5 to 2 proves a write and 5 to 5 proves that the
  // setting was left alone.
  int before;
  int after;
};

TEST_F(SwitchOptions, EachVocabularyMapsItsWordsAndEveryOtherValueAsItsRuleSays) {
  const Member hole = Bool(S::dumpHoleFeatures);
  const Member flatten = Int(S::FlattenManufacturingFeatures);
  const Member thread = Bool(S::dumpThreadFeatures);
  const Member assemblyFeatures = Bool(S::doImportAssemblyFeature);
  const Member assemblyXml = Bool(S::AssemblyXML);
  const Member infoMode = Int(S::dumpModeInfo);
  const Member nonVisible = Bool(S::isReadNonVisibleLayers);
  const Member hidden = Bool(S::isHiddenEntities);
  const Member removal = Int(S::_g_collectionRemovalAlgo);
  const Member combine = Int(S::_combinePMIAndManufacturing);
  const Member leader = Bool(S::_g_dumpLeaderTailPoint);
  const Member compare = Int(S::_gCompareMode);
  const Member filePtr = Bool(S::useFilePtrConstuctor);
  const Member cSharp = Bool(S::cSharpMode);
  const Member vue = Bool(S::_translateUsingVueGeometry);
  const Member structureOnly = Bool(S::_translateOnlyProductStructure);
  const Member byImport = Bool(S::_translateBrixGeomByImport);
  const Member instancing = Bool(S::_translateInstancingData);
  const Member postProcess = Bool(S::_doProductStructurePostProcess);
  // "True" belongs to neither the false words nor the true words, which makes it the telling case:
  // it sets -optHoleFeatures, gives 2 for -optFlattenManufacturingFeatures, leaves
  // -optAssemblyFeatures as it was and clears -optAssemblyXML. An option moved from one rule to
  // another would fail on that row first.
  const SwitchCase cases[] = {
      // A false word clears, anything else sets.
      {L"-optHoleFeatures", L"0", hole, 1, 0},
      {L"-optHoleFeatures", L"false", hole, 1, 0},
      {L"-optHoleFeatures", L"FALSE", hole, 1, 0},
      {L"-optHoleFeatures", L"False", hole, 0, 1},
      {L"-optHoleFeatures", L"1", hole, 0, 1},
      {L"-optHoleFeatures", L"no", hole, 0, 1},
      {L"-optHoleFeatures", L"", hole, 0, 1},
      {L"-optThreadFeatures", L"FALSE", thread, 1, 0},
      {L"-optThreadFeatures", L"0", thread, 1, 0},
      {L"-optThreadFeatures", L"False", thread, 0, 1},
      {L"-optThreadFeatures", L"off", thread, 0, 1},
      // Three ways: false words 0, true words 1, anything else 2.
      {L"-optFlattenManufacturingFeatures", L"0", flatten, 5, 0},
      {L"-optFlattenManufacturingFeatures", L"false", flatten, 5, 0},
      {L"-optFlattenManufacturingFeatures", L"FALSE", flatten, 5, 0},
      {L"-optFlattenManufacturingFeatures", L"1", flatten, 5, 1},
      {L"-optFlattenManufacturingFeatures", L"true", flatten, 5, 1},
      {L"-optFlattenManufacturingFeatures", L"TRUE", flatten, 5, 1},
      {L"-optFlattenManufacturingFeatures", L"yes", flatten, 5, 2},
      {L"-optFlattenManufacturingFeatures", L"True", flatten, 5, 2},
      {L"-optFlattenManufacturingFeatures", L"2", flatten, 5, 2},
      // A true word sets; anything else leaves the member as it was.
      {L"-optAssemblyFeatures", L"1", assemblyFeatures, 0, 1},
      {L"-optAssemblyFeatures", L"true", assemblyFeatures, 0, 1},
      {L"-optAssemblyFeatures", L"TRUE", assemblyFeatures, 0, 1},
      {L"-optAssemblyFeatures", L"false", assemblyFeatures, 1, 1},
      {L"-optAssemblyFeatures", L"0", assemblyFeatures, 1, 1},
      {L"-optAssemblyFeatures", L"True", assemblyFeatures, 0, 0},
      {L"-optAssemblyFeatures", L"yes", assemblyFeatures, 0, 0},
      // A true word sets, anything else clears; the option text in any letter case.
      {L"-optAssemblyXML", L"1", assemblyXml, 0, 1},
      {L"-optAssemblyXML", L"true", assemblyXml, 0, 1},
      {L"-optAssemblyXML", L"TRUE", assemblyXml, 0, 1},
      {L"-optAssemblyXML", L"True", assemblyXml, 1, 0},
      {L"-optAssemblyXML", L"yes", assemblyXml, 1, 0},
      {L"-optassemblyxml", L"TRUE", assemblyXml, 0, 1},
      {L"-OPTASSEMBLYXML", L"1", assemblyXml, 0, 1},
      {L"-OptAssemblyXml", L"True", assemblyXml, 1, 0},
      // The information modes in any letter case; anything else leaves the member.
      {L"-optInfoMode", L"pmianddisplay", infoMode, 5, 0},
      {L"-optInfoMode", L"PmiAndDisplay", infoMode, 5, 0},
      {L"-optInfoMode", L"displayonly", infoMode, 5, 1},
      {L"-optInfoMode", L"DisplayOnly", infoMode, 5, 1},
      {L"-optInfoMode", L"pmionly", infoMode, 5, 2},
      {L"-optInfoMode", L"PMIONLY", infoMode, 5, 2},
      {L"-optInfoMode", L"pmi", infoMode, 5, 5},
      {L"-optInfoMode", L"pmionlyx", infoMode, 5, 5},
      {L"-optInfoMode", L"1", infoMode, 5, 5},
      {L"-optInfoMode", L"", infoMode, 5, 5},
      {L"-optReadNonVisibleLayers", L"TRUE", nonVisible, 0, 1},
      {L"-optReadNonVisibleLayers", L"true", nonVisible, 0, 1},
      {L"-optReadNonVisibleLayers", L"1", nonVisible, 0, 1},
      {L"-optReadNonVisibleLayers", L"True", nonVisible, 1, 0},
      {L"-optHiddenEntities", L"1", hidden, 0, 1},
      {L"-optHiddenEntities", L"False", hidden, 1, 0},
      {L"-optHiddenEntities", L"on", hidden, 1, 0},
      // Exactly "0" gives 0, anything else 1.
      {L"-collectionRemovalAlgo", L"0", removal, 1, 0},
      {L"-collectionRemovalAlgo", L"false", removal, 0, 1},
      {L"-collectionRemovalAlgo", L"", removal, 0, 1},
      {L"-collectionRemovalAlgo", L"00", removal, 0, 1},
      {L"-collectionRemovalAlgo", L"7", removal, 0, 1},
      {L"-combinePMIAndManufacturing", L"0", combine, 1, 0},
      {L"-combinePMIAndManufacturing", L"1", combine, 0, 1},
      {L"-combinePMIAndManufacturing", L"no", combine, 0, 1},
      {L"-optDumpLeaderTailPoint", L"TRUE", leader, 0, 1},
      {L"-optDumpLeaderTailPoint", L"False", leader, 1, 0},
      // Exactly "1" or "0"; anything else leaves the member.
      {L"-compareMode", L"1", compare, 5, 1},
      {L"-compareMode", L"0", compare, 5, 0},
      {L"-compareMode", L"2", compare, 5, 5},
      {L"-compareMode", L"true", compare, 5, 5},
      {L"-compareMode", L"01", compare, 5, 5},
      {L"-compareMode", L"", compare, 5, 5},
      // Only "True" sets; the true words clear.
      {L"-useFilePtrConst", L"True", filePtr, 0, 1},
      {L"-useFilePtrConst", L"true", filePtr, 1, 0},
      {L"-useFilePtrConst", L"TRUE", filePtr, 1, 0},
      {L"-useFilePtrConst", L"1", filePtr, 1, 0},
      {L"-useFilePtrConst", L"True ", filePtr, 1, 0},
      {L"-useFilePtrConst", L"TRUEX", filePtr, 1, 0},
      // The true words and "True" set, anything else clears.
      {L"-CSharpMode", L"True", cSharp, 0, 1},
      {L"-CSharpMode", L"1", cSharp, 0, 1},
      {L"-CSharpMode", L"true", cSharp, 0, 1},
      {L"-CSharpMode", L"TRUE", cSharp, 0, 1},
      {L"-CSharpMode", L"yes", cSharp, 1, 0},
      {L"-CSharpMode", L"TRUe", cSharp, 1, 0},
      {L"-translateUsingVueGeometry", L"1", vue, 0, 1},
      {L"-translateUsingVueGeometry", L"True", vue, 1, 0},
      {L"-translateOnlyProductStructure", L"true", structureOnly, 0, 1},
      {L"-translateOnlyProductStructure", L"0", structureOnly, 1, 0},
      {L"-translateBrixGeometryByImport", L"TRUE", byImport, 0, 1},
      {L"-translateBrixGeometryByImport", L"y", byImport, 1, 0},
      {L"-translateInstancingData", L"1", instancing, 0, 1},
      {L"-translateInstancingData", L"FALSE", instancing, 1, 0},
      {L"-doProductStructurePostProcess", L"true", postProcess, 0, 1},
      {L"-doProductStructurePostProcess", L"True", postProcess, 1, 0},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(Describe({c.option, c.value}));
    // Has to come before Set, because restoring the record would wipe out the starting value.
    FreshSettings();
    c.member.Set(c.before);
    // Both file names are given so that the required-file check passes; the status and the output
    // then depend on the tested option alone.
    const Parsed parsed = Parse({L"-i", L"in.bxt", L"-o", L"out.bxt", c.option, c.value});
    EXPECT_EQ(parsed.status, 0);
    // Words outside a vocabulary are accepted in silence too, so this holds for every row.
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(c.member.Get(), c.after);
  }
}

TEST_F(SwitchOptions, TheFlagsTakeNoValue) {
  const struct {
    // The two progress flags share one setting and start from opposite values, so each has to
    // change it to pass.
    const wchar_t* flag;
    bool* member;
    bool before;
    bool after;
  } cases[] = {
      {L"-ibrepinfo", &S::displayInputDocumentBRepInfo, false, true},
      {L"-iinfo", &S::displayInputDocumentInfo, false, true},
      {L"-progress", &S::isReportingProgress, false, true},
      {L"-noprogress", &S::isReportingProgress, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.flag));
    FreshSettings();
    *c.member = c.before;
    // The flag stands before -i on purpose: if it took the next argument as its value, -i would be
    // swallowed and the input name checked below would not arrive.
    const Parsed parsed = Parse({c.flag, L"-i", L"in.bxt", L"-o", L"out.bxt"});
    EXPECT_EQ(parsed.status, 0);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(*c.member, c.after);
    EXPECT_STREQ(S::pszInputFile, L"in.bxt");
  }
}

// The settings are not restored between these parses, so the first occurrence in each command line
// has to establish the value that the second one must not disturb.
TEST_F(SwitchOptions, AValueOutsideTheVocabularyLetsAnEarlierOccurrenceStand) {
  Parse({L"-i", L"a", L"-o", L"b", L"-optAssemblyFeatures", L"true", L"-optAssemblyFeatures", L"false"});
  EXPECT_TRUE(S::doImportAssemblyFeature);
  Parse({L"-i", L"a", L"-o", L"b", L"-compareMode", L"0", L"-compareMode", L"2"});
  EXPECT_EQ(S::_gCompareMode, 0);
  Parse({L"-i", L"a", L"-o", L"b", L"-optInfoMode", L"pmionly", L"-optInfoMode", L"pmi"});
  EXPECT_EQ(S::dumpModeInfo, 2);
  // "TRUEXX" is refused for its six characters before its wording matters. The five characters of
  // "TRUEX" would be accepted and would clear the setting.
  Parse({L"-i", L"a", L"-o", L"b", L"-useFilePtrConst", L"True", L"-useFilePtrConst", L"TRUEXX"});
  EXPECT_TRUE(S::useFilePtrConstuctor);
  // Both numbers are in range here, so the later one wins: 3 writes "micrometer" and 8 then writes
  // "inch" over it.
  Parse({L"-i", L"a", L"-o", L"b", L"-optUnit", L"3", L"-optUnit", L"8"});
  EXPECT_STREQ(S::outputFileUnitName, "inch");
  // The buffer still holds "inch" from the parse above, so finding "micrometer" shows that 3 was
  // applied and that 14 wrote nothing.
  Parse({L"-i", L"a", L"-o", L"b", L"-optUnit", L"3", L"-optUnit", L"14"});
  EXPECT_STREQ(S::outputFileUnitName, "micrometer");
}

// --- -optUnit.

TEST_F(SwitchOptions, EveryUnitNumberNamesItsUnit) {
  // The number is read as decimal even with a leading zero: "013" is 13 and gives microinch, where
  // an octal reading would give 11, kilometer.
  const struct {
    const wchar_t* value;
    const char* unit;
  } cases[] = {
      {L"2", "nanometer"}, {L"3", "micrometer"}, {L"4", "millimeter"}, {L"5", "centimeter"},
      {L"6", "decimeter"}, {L"7", "meter"},      {L"8", "inch"},       {L"9", "foot"},
      {L"10", "mile"},     {L"11", "kilometer"}, {L"12", "milliinch"}, {L"13", "microinch"},
      // Read as _wtoi reads: white space, a sign, digits up to the first other character.
      {L"7abc", "meter"},  {L" 7", "meter"},     {L"+7", "meter"},     {L"013", "microinch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.value));
    FreshSettings();
    const Parsed parsed = Parse({L"-i", L"a", L"-o", L"b", L"-optUnit", c.value});
    EXPECT_EQ(parsed.status, 0);
    EXPECT_EQ(parsed.out, "");
    EXPECT_STREQ(S::outputFileUnitName, c.unit);
  }
}

TEST_F(SwitchOptions, ANumberOutsideTwoToThirteenIsRefusedWithTheHelpAndTheLoopGoesOn) {
  // 1 and 14 lie just outside the range, and "abc" and the empty value have no digits and count as
  // 0. The number 4294967304 is 2^32 + 8, so cutting it to 32 bits would leave 8 and wrongly
  // select inch; -8 would do the same if its sign were dropped.
  for (const wchar_t* value : {L"1", L"14", L"0", L"-8", L"abc", L"", L"99999999999", L"4294967304"}) {
    SCOPED_TRACE(Utf8(value));
    FreshSettings();
    // No unit has this name, so any write to the buffer would show.
    std::strcpy(S::outputFileUnitName, "kept");
    // The information flag and both files come after the refused unit, so the checks below fail if
    // the loop stops there.
    const Parsed parsed = Parse({L"-optUnit", value, L"-iinfo", L"-i", L"a", L"-o", L"b"});
    EXPECT_EQ(parsed.status, 1);
    // The message repeats the value as it was typed, not the number read from it. The help appears
    // once, because both files are present and the required-file check has nothing to add.
    EXPECT_EQ(parsed.out, "\n-optUnit value provided " + Utf8(value) +
                              " is wrong, it should be between 2 to 13 as given in the help.\nHELP\n");
    EXPECT_STREQ(S::outputFileUnitName, "kept");
    EXPECT_TRUE(S::displayInputDocumentInfo);
    EXPECT_STREQ(S::pszInputFile, L"a");
  }
}

TEST_F(SwitchOptions, TheUnitNameOverwritesOnlyTheStartOfTheBuffer) {
  const struct {
    const wchar_t* value;
    // The whole buffer as expected after the parse. "inch" and its terminator take five bytes, so
    // the old text goes on at 'f'; "micrometer" takes eleven and the old text goes on at 'l'.
    char bytes[20];
  } cases[] = {
      {L"8", {'i', 'n', 'c', 'h', '\0', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', '\0'}},
      {L"3", {'m', 'i', 'c', 'r', 'o', 'm', 'e', 't', 'e', 'r', '\0', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', '\0'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.value));
    FreshSettings();
    // Nineteen letters and the terminator fill all 20 bytes, each position with its own letter, so
    // a byte that was cleared or moved can be seen.
    std::memcpy(S::outputFileUnitName, "abcdefghijklmnopqrs", 20);
    EXPECT_EQ(Parse({L"-i", L"a", L"-o", L"b", L"-optUnit", c.value}).status, 0);
    // Compares bytes because a string comparison would stop at the first terminator and miss the
    // tail. The failure text is built with an explicit length for the same reason.
    EXPECT_EQ(std::memcmp(S::outputFileUnitName, c.bytes, 20), 0)
        << std::string(S::outputFileUnitName, 20);
  }
}

// --- -useFilePtrConst.

TEST_F(SwitchOptions, AFilePointerValueOfSixCharactersOrMoreIsRefusedWithItsLength) {
  // Six is the shortest length refused: "TRUEX" and "True " with five characters are accepted in
  // the large table above. The message prints the real length first, so ten characters show as
  // (10), while the second number stays 6.
  const struct {
    const wchar_t* value;
    const char* out;
  } cases[] = {
      {L"TRUEXX", "Length of bool (TRUEXX) at (6) characters exceeds maximum allowable of (6)\n"},
      {L"True  ", "Length of bool (True  ) at (6) characters exceeds maximum allowable of (6)\n"},
      {L"TrueTrueTr", "Length of bool (TrueTrueTr) at (10) characters exceeds maximum allowable of (6)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.value));
    FreshSettings();
    // Starts true because an accepted value other than "True" would clear it; still true
    // afterwards means the refused value was never compared.
    S::useFilePtrConstuctor = true;
    const Parsed parsed = Parse({L"-i", L"a", L"-o", L"b", L"-useFilePtrConst", c.value, L"-iinfo"});
    EXPECT_EQ(parsed.status, 1);
    // Unlike a refused unit, a refused length does not show the help.
    EXPECT_EQ(parsed.out, c.out);
    EXPECT_TRUE(S::useFilePtrConstuctor);
    EXPECT_TRUE(S::displayInputDocumentInfo);
  }
}

TEST_F(SwitchOptions, ASwitchAsTheLastArgumentIsTheMissingValueRule) {
  // Starts true so that treating the missing value as an empty or unknown word, which would clear
  // it, is noticed.
  S::cSharpMode = true;
  const Parsed parsed = Parse({L"-i", L"a", L"-o", L"b", L"-CSharpMode"});
  EXPECT_EQ(parsed.status, 1);
  EXPECT_EQ(parsed.out, "HELP\n");
  EXPECT_TRUE(S::cSharpMode);
}

}  // namespace
