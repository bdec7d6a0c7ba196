// The option loop through GetArgs: path, wide-name, text and integer options with their
// limits and messages, the ORed status, the early exits and the required-file check.
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "QORAopUtilities.h"
#include "translator_parse.h"

namespace {

using qora::test::Describe;
using qora::test::FreshSettings;
using qora::test::Parse;
using qora::test::Parsed;
using qora::test::Repeat;
using qora::test::Utf8;
using S = QORAArgParser;
using Args = std::vector<std::wstring>;

// Each test hands an argument list to Parse and then checks the returned status, the captured
// output and the static members of QORAArgParser, which the file reads through the alias S. Those
// members outlive a Parse call, so the table tests call FreshSettings before each row, while a few
// tests parse twice without it to see what a refused value leaves behind. A flag such as -iinfo
// placed after a failing option shows whether the loop went on. The number of HELP lines shows
// which steps asked for the help: a missing value, the required-file check, or both.
class OptionLoop : public qora::test::SettingsTest {};

// The two required file names, so that a case shows only its own output.
Args WithFiles(Args arguments) {
  // The file names come first, so a tested -i or -o is a later occurrence and replaces them. When
  // that option is refused, in.bxt or out.bxt is still in place.
  Args all = {L"-i", L"in.bxt", L"-o", L"out.bxt"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

// The first character is not ASCII, so counting bytes instead of characters would show:
// PathOf(512) is 512 wide characters but 513 bytes in UTF-8, and the message must say 512. The
// argument must be at least 1, since characters - 1 would wrap around for 0.
std::wstring PathOf(std::size_t characters) { return L"\u00e9" + Repeat(L'p', characters - 1); }
std::string NarrowA(std::size_t n) { return std::string(n, 'a'); }
std::wstring WideA(std::size_t n) { return Repeat(L'a', n); }

// --- Path options: 511 wide characters are stored, 512 refused with 512 twice.

struct PathRow {
  const wchar_t* option;
  // Points at the parser's own static buffer, so a row reads directly what Parse stored. The rows
  // for -o and -oattribinfo share one buffer.
  wchar_t* member;
  const wchar_t* before;  // what the member holds when the option is refused
};

// Only the rows that write the input or output file expect a name in the last column, because
// WithFiles has already filled those two members. The others start out empty.
const PathRow kPathRows[] = {
    {L"-i", S::pszInputFile, L"in.bxt"},
    {L"-o", S::pszOutputFile, L"out.bxt"},
    {L"-oattribinfo", S::pszOutputFile, L"out.bxt"},
    {L"-iassemblyinfo", S::pszInputAssemInfoFile, L""},
    {L"-log", S::pszLogFile, L""},
    {L"-options", S::pszOptionsFile, L""},
    {L"-UDAFile", S::pszUDAFile, L""},
    {L"-oinfo", S::pszOutputInfoFile, L""},
    {L"-opmiinfo", S::pszOutputPMIInfoFile, L""},
    {L"-psread", S::pszPSFile, L""},
    {L"-report", S::pszReportFilePath, L""},
    {L"-config", S::pszConfigFolderPath, L""},
    {L"-L", S::pszInputOutputListFile, L""},
};

// The longest accepted path is 511 characters, which with its terminator makes 512, the limit
// named in the message. The -iinfo at the end is reached only if the option took exactly one value
// and did not stop the loop.
TEST_F(OptionLoop, EveryPathOptionStores511CharactersAndRefuses512) {
  for (const PathRow& row : kPathRows) {
    SCOPED_TRACE(Utf8(row.option));
    FreshSettings();
    const std::wstring fits = PathOf(511);
    Parsed parsed = Parse(WithFiles({row.option, fits, L"-iinfo"}));
    EXPECT_EQ(parsed.status, 0);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(std::wstring(row.member), fits);
    EXPECT_TRUE(S::displayInputDocumentInfo);

    // Without this reset the member would still hold the 511-character path from the first half,
    // and the comparison with row.before would fail.
    FreshSettings();
    const std::wstring tooLong = PathOf(512);
    parsed = Parse(WithFiles({row.option, tooLong, L"-iinfo"}));
    EXPECT_EQ(parsed.status, 1);
    EXPECT_EQ(parsed.out, "Length of filename (" + Utf8(tooLong) +
                              ") at (512) characters exceeds maximum allowable of (512)\n");
    EXPECT_EQ(std::wstring(row.member), row.before);
    EXPECT_TRUE(S::displayInputDocumentInfo) << "the loop goes on after a refused path";
  }
}

// The three parses share their settings on purpose. The refused name must leave the 511 characters
// of the first parse in place, and the four-character name of the third must end at its own
// terminator, with nothing of the long name showing behind it.
TEST_F(OptionLoop, TheViewNameStores511CharactersExactlyAndRefuses512WithItsOwnMessage) {
  const std::wstring fits = PathOf(511);
  Parsed parsed = Parse(WithFiles({L"-TranslateViewName", fits}));
  EXPECT_EQ(parsed.status, 0);
  EXPECT_EQ(std::wstring(S::pszTranslateViewName), fits);

  const std::wstring tooLong = PathOf(512);
  parsed = Parse(WithFiles({L"-TranslateViewName", tooLong, L"-iinfo"}));
  EXPECT_EQ(parsed.status, 1);
  EXPECT_EQ(parsed.out,
            "Length of viewname (" + Utf8(tooLong) + ") at (512) characters exceeds maximum allowable of (512)\n");
  EXPECT_EQ(std::wstring(S::pszTranslateViewName), fits);
  EXPECT_TRUE(S::displayInputDocumentInfo);

  parsed = Parse(WithFiles({L"-TranslateViewName", L"\u8996\u5716 \u00e9"}));
  EXPECT_EQ(parsed.status, 0);
  EXPECT_STREQ(S::pszTranslateViewName, L"\u8996\u5716 \u00e9");
}

// --- The path options that do more than copy.

struct ExtraCase {
  Args arguments;
  int status;
  std::string out;
  // Runs after Parse and captures nothing: the members it checks are static.
  std::function<void()> verify;
};

// The switch follows the presence of a value, not its acceptance. With 600 characters -report
// still turns _reportGeneration on while its path stays empty, and -config behaves alike. Only an
// option without a value leaves its switch off.
TEST_F(OptionLoop, ReportConfigAndListFileSetTheirSwitchesAsDescribed) {
  const std::wstring p600 = PathOf(600);
  const std::string refused600 =
      "Length of filename (" + Utf8(p600) + ") at (600) characters exceeds maximum allowable of (512)\n";
  // For -L the two required-file checks are off even after a refused list name, so that row prints
  // the length message and no HELP. A bare -L leaves them on, which gives HELP twice: once for the
  // missing value and once for the missing file names. The bare -report and -config rows have
  // their file names and print it once.
  const ExtraCase cases[] = {
      {WithFiles({L"-report", L"r.txt"}), 0, "",
       [] {
         EXPECT_TRUE(S::_reportGeneration);
         EXPECT_STREQ(S::pszReportFilePath, L"r.txt");
       }},
      {WithFiles({L"-report", p600}), 1, refused600,
       [] {
         EXPECT_TRUE(S::_reportGeneration);
         EXPECT_STREQ(S::pszReportFilePath, L"");
       }},
      {WithFiles({L"-report"}), 1, "HELP\n", [] { EXPECT_FALSE(S::_reportGeneration); }},
      {WithFiles({L"-config", L"cfg dir"}), 0, "",
       [] {
         EXPECT_TRUE(S::_configOverride);
         EXPECT_STREQ(S::pszConfigFolderPath, L"cfg dir");
       }},
      {WithFiles({L"-config", p600}), 1, refused600,
       [] {
         EXPECT_TRUE(S::_configOverride);
         EXPECT_STREQ(S::pszConfigFolderPath, L"");
       }},
      {WithFiles({L"-config"}), 1, "HELP\n", [] { EXPECT_FALSE(S::_configOverride); }},
      // A list file names the inputs and outputs: no file name is required any more.
      {{L"-L", L"list.txt"}, 0, "",
       [] {
         EXPECT_STREQ(S::pszInputOutputListFile, L"list.txt");
         EXPECT_FALSE(S::checkForInputFileArg);
         EXPECT_FALSE(S::checkForOutputFileArg);
         EXPECT_TRUE(S::isOnlyBxtDump);
       }},
      {{L"-L", p600}, 1, refused600,
       [] {
         EXPECT_STREQ(S::pszInputOutputListFile, L"");
         EXPECT_FALSE(S::checkForInputFileArg);
         EXPECT_FALSE(S::checkForOutputFileArg);
       }},
      {{L"-L"}, 1, "HELP\nHELP\n",
       [] {
         EXPECT_TRUE(S::checkForInputFileArg);
         EXPECT_TRUE(S::checkForOutputFileArg);
       }},
  };
  for (const ExtraCase& c : cases) {
    SCOPED_TRACE(Describe(c.arguments));
    FreshSettings();
    const Parsed parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.status, c.status);
    EXPECT_EQ(parsed.out, c.out);
    c.verify();
  }
}

// --- Text options: each form's limit, its length message (with n and the limit) and its
// invalid-characters message. "-oformat" and "-nb" speak with the input-format texts.

struct TextCase {
  const wchar_t* option;
  std::wstring value;
  char* member;
  int status;
  std::string out;
  // Left unset for values with an invalid character, because the conversion may already have
  // written the characters before it, here "ab", into the member. After a length refusal the
  // member must still read "before".
  std::optional<std::string> stored;  // what the member reads afterwards (unset: not checked)
};

// Each option has three rows: one character below the limit is stored, the limit itself is refused
// by length, and a short value with an unconvertible character is refused by the conversion. For
// -ounit with its limit of 20, 19 characters pass and 20 fail, which leaves room for the
// terminator.
TEST_F(OptionLoop, EveryTextFormKeepsItsLimitAndSpeaksWithItsOwnTexts) {
  // Three characters are below every limit in the table, so this value passes the length check and
  // fails in the conversion. U+4E2D appears in the message as its three UTF-8 bytes.
  const std::wstring invalid = L"ab\u4e2d";
  const std::string invalidUtf8 = "ab\xE4\xB8\xAD";
  const TextCase cases[] = {
      {L"-oformat", WideA(24), S::pszOutputFormat, 0, "", NarrowA(24)},
      {L"-oformat", WideA(25), S::pszOutputFormat, 1,
       "Length of input format (" + NarrowA(25) + ") at (25) characters exceeds maximum allowable of (25)\n",
       "before"},
      {L"-oformat", invalid, S::pszOutputFormat, 1, "Input format (" + invalidUtf8 + ") contained invalid characters\n",
       std::nullopt},
      {L"-iformat", WideA(24), S::pszInputFormat, 0, "", NarrowA(24)},
      {L"-iformat", WideA(25), S::pszInputFormat, 1,
       "Length of input format (" + NarrowA(25) + ") at (25) characters exceeds maximum allowable of (25)\n",
       "before"},
      {L"-iformat", invalid, S::pszInputFormat, 1, "Input format (" + invalidUtf8 + ") contained invalid characters\n",
       std::nullopt},
      {L"-iPschema", WideA(511), S::pszInputPschema, 0, "", NarrowA(511)},
      {L"-iPschema", WideA(512), S::pszInputPschema, 1,
       "Length of Input schema (" + NarrowA(512) + ") at (512) characters exceeds maximum allowable of (512)\n",
       "before"},
      {L"-iPschema", invalid, S::pszInputPschema, 1,
       "Input schema path (" + invalidUtf8 + ") contained invalid characters\n", std::nullopt},
      {L"-ounit", WideA(19), S::pszTargetUnit, 0, "", NarrowA(19)},
      {L"-ounit", WideA(20), S::pszTargetUnit, 1,
       "Length of target unit (" + NarrowA(20) + ") at (20) characters exceeds maximum allowable of (20)\n", "before"},
      {L"-ounit", invalid, S::pszTargetUnit, 1, "Target unit (" + invalidUtf8 + ") contained invalid characters\n",
       std::nullopt},
      {L"-iunit", WideA(19), S::pszSourceUnit, 0, "", NarrowA(19)},
      {L"-iunit", WideA(20), S::pszSourceUnit, 1,
       "Length of source unit (" + NarrowA(20) + ") at (20) characters exceeds maximum allowable of (20)\n", "before"},
      {L"-iunit", invalid, S::pszSourceUnit, 1, "Source unit (" + invalidUtf8 + ") contained invalid characters\n",
       std::nullopt},
      {L"-r", WideA(255), S::pszRepresentation, 0, "", NarrowA(255)},
      {L"-r", WideA(256), S::pszRepresentation, 1,
       "Length of representation type/s (" + NarrowA(256) +
           ") at (256) characters exceeds maximum allowable of (256)\n",
       "before"},
      {L"-r", invalid, S::pszRepresentation, 1,
       "Representation type/s (" + invalidUtf8 + ") contained invalid characters\n", std::nullopt},
      {L"-nb", WideA(24), S::inputNbEvents, 0, "", NarrowA(24)},
      {L"-nb", WideA(25), S::inputNbEvents, 1,
       "Length of input format (" + NarrowA(25) + ") at (25) characters exceeds maximum allowable of (25)\n",
       "before"},
      {L"-nb", invalid, S::inputNbEvents, 1, "Input format (" + invalidUtf8 + ") contained invalid characters\n",
       std::nullopt},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(Describe({c.option, c.value}));
    FreshSettings();
    // A known text in the buffer tells a member that was left alone from one that was cleared or
    // partly written.
    std::strcpy(c.member, "before");
    const Parsed parsed = Parse(WithFiles({c.option, c.value, L"-iinfo"}));
    EXPECT_EQ(parsed.status, c.status);
    EXPECT_EQ(parsed.out, c.out);
    if (c.stored) {
      EXPECT_EQ(std::string(c.member), *c.stored);
    }
    EXPECT_TRUE(S::displayInputDocumentInfo) << "the loop goes on after a refused text";
  }
}

// isPSchemaSet therefore does not mean that a usable schema path was stored: the name with U+4E2D
// is refused with status 1 and still sets it. Only the 512-character value, stopped before the
// conversion, leaves it false.
TEST_F(OptionLoop, TheSchemaFlagIsSetOnceTheConversionWasAttemptedButNotAfterTheLengthCheck) {
  const struct {
    std::wstring value;
    int status;
    bool set;
  } cases[] = {{L"schema.xsd", 0, true}, {L"sch\u4e2dema.xsd", 1, true}, {WideA(512), 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe({c.value}));
    FreshSettings();
    EXPECT_EQ(Parse(WithFiles({L"-iPschema", c.value})).status, c.status);
    EXPECT_EQ(S::isPSchemaSet, c.set);
  }
}

TEST_F(OptionLoop, AConversionLeavesTheLocaleAsItFoundIt) {
  // Not "C" (the conversion's own locale), so that one that never switches back shows.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "");
  // Copied into a string, since the text setlocale returns may be overwritten by the next
  // setlocale call, and the parse below may change the locale.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(before, "C") << "no locale other than \"C\" to start from";
  const auto longestCharacterBefore = MB_CUR_MAX;  // the thread's own locale shows here
  // ASCII needs no locale; the letter U+4E2D goes through the conversion under "C".
  Parse(WithFiles({L"-iformat", L"STEP", L"-ounit", L"m\u4e2d", L"-iunit", L"mm"}));
  // The -ounit value fails in the middle of its conversion, between two that succeed, so the
  // locale has to be restored on the failing path as well as on the normal one.
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), before);
  EXPECT_EQ(MB_CUR_MAX, longestCharacterBefore);
}

// --- "-nb": the count is read from the text in inputNbEvents, also after a refusal.

TEST_F(OptionLoop, TheEventCountIsReadFromTheStoredTextAndSaturatesAtTheIntLimits) {
  // Reading skips leading blanks, takes an optional sign and stops at the first character that is
  // no digit; without digits the count is 0. Too large a number must stop at the int limit and not
  // be cut to 32 bits: 99999999999 would then become 1215752191. The row of 24 nines still fits
  // the text limit of 25 but is too large for a 64-bit integer as well.
  const struct {
    std::wstring value;
    const char* text;
    int count;
  } cases[] = {
      {L"12x", "12x", 12},
      {L"  -42", "  -42", -42},
      {L"\t7", "\t7", 7},
      {L"+5", "+5", 5},
      {L"abc", "abc", 0},
      {L"", "", 0},
      {L"2147483647", "2147483647", INT_MAX},
      {L"2147483648", "2147483648", INT_MAX},
      {L"99999999999", "99999999999", INT_MAX},
      {L"999999999999999999999999", "999999999999999999999999", INT_MAX},
      {L"-2147483648", "-2147483648", INT_MIN},
      {L"-2147483649", "-2147483649", INT_MIN},
      {L"-99999999999", "-99999999999", INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe({c.value}));
    FreshSettings();
    // A value that no row expects, so a count of 0 for "abc" or an empty text shows that the
    // parser wrote it.
    S::nb_events = 555;
    const Parsed parsed = Parse(WithFiles({L"-nb", c.value}));
    EXPECT_EQ(parsed.status, 0);
    EXPECT_STREQ(S::inputNbEvents, c.text);
    EXPECT_EQ(S::nb_events, c.count);
  }
}

// The first parse alone cannot show that the count is read again, as 12 was already there from the
// accepted "12x". The second half therefore makes the stored text and the count disagree before
// another refusal.
TEST_F(OptionLoop, ARefusedEventCountKeepsTheEarlierTextAndReadsTheCountFromIt) {
  Parsed parsed = Parse(WithFiles({L"-nb", L"12x", L"-nb", WideA(30)}));
  EXPECT_EQ(parsed.status, 1);
  EXPECT_EQ(parsed.out,
            "Length of input format (" + NarrowA(30) + ") at (30) characters exceeds maximum allowable of (25)\n");
  EXPECT_STREQ(S::inputNbEvents, "12x");
  EXPECT_EQ(S::nb_events, 12);

  // The count is derived again after the refusal, from the text kept from before.
  std::strcpy(S::inputNbEvents, "7");
  // With the text at "7" and the count at 0, a result of 7 can only come from reading the kept
  // text again.
  S::nb_events = 0;
  parsed = Parse(WithFiles({L"-nb", WideA(25)}));
  EXPECT_EQ(parsed.status, 1);
  EXPECT_EQ(S::nb_events, 7);
}

// Text without a number gives version 0 with status 0, so a caller cannot tell "abc" or an empty
// value from "0". Numbers outside the int range stop at INT_MAX or INT_MIN, as they do for -nb.
TEST_F(OptionLoop, ThePartSaveVersionIsReadAsADecimalIntegerWithoutAnyMessage) {
  const struct {
    const wchar_t* value;
    int version;
  } cases[] = {{L"-3", -3},      {L"abc", 0},       {L" 12x", 12},
               {L"+4", 4},       {L"", 0},          {L"2147483647", INT_MAX},
               {L"99999999999", INT_MAX}, {L"-99999999999", INT_MIN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe({c.value}));
    FreshSettings();
    const Parsed parsed = Parse(WithFiles({L"-partSaveVersion", c.value}));
    EXPECT_EQ(parsed.status, 0);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(S::_iSaveVersion, c.version);
  }
}

// --- The loop: consumption of values, later occurrences, ORed status, early exits.

TEST_F(OptionLoop, AValueIsTakenWhateverItHoldsAndTheLaterOccurrenceWins) {
  // The first -i takes the following "-o" as its file name, although it looks like an option. The
  // next -o then stores a.bxt, and -oattribinfo replaces it because both write pszOutputFile.
  Parsed parsed = Parse({L"-i", L"-o", L"-o", L"a.bxt", L"-oattribinfo", L"b.bxt"});
  EXPECT_EQ(parsed.status, 0);
  EXPECT_EQ(parsed.out, "");
  EXPECT_STREQ(S::pszInputFile, L"-o");
  EXPECT_STREQ(S::pszOutputFile, L"b.bxt");

  // If -ibrepinfo took a value it would swallow -i, and c.bxt would then be reached as an argument
  // that is no option and end the parse.
  parsed = Parse({L"-ibrepinfo", L"-i", L"c.bxt", L"-o", L"d.bxt", L"-noprogress", L"-progress"});
  EXPECT_EQ(parsed.status, 0);
  EXPECT_TRUE(S::displayInputDocumentBRepInfo) << "a flag takes no value";
  EXPECT_STREQ(S::pszInputFile, L"c.bxt");
  EXPECT_TRUE(S::isReportingProgress);
}

// Three steps fail here: -optUnit with 1, below its range of 2 to 13, a six-character bool at its
// limit of 6, and a 25-character format. The status is still 1 and not 3, since the results are
// ORed and not added. The single HELP belongs to -optUnit; both file names are present, so the
// required-file check adds none.
TEST_F(OptionLoop, AFailingStepMakesTheParseFailButTheLoopGoesOn) {
  const Parsed parsed = Parse({L"-optUnit", L"1", L"-useFilePtrConst", L"TRUEXX", L"-iformat", WideA(25),
                               L"-iinfo", L"-i", L"a.bxt", L"-o", L"b.bxt", L"-ounit", L"mm"});
  EXPECT_EQ(parsed.status, 1);
  EXPECT_EQ(parsed.out,
            "\n-optUnit value provided 1 is wrong, it should be between 2 to 13 as given in the help.\n"
            "HELP\n"
            "Length of bool (TRUEXX) at (6) characters exceeds maximum allowable of (6)\n"
            "Length of input format (" +
                NarrowA(25) + ") at (25) characters exceeds maximum allowable of (25)\n");
  EXPECT_TRUE(S::displayInputDocumentInfo);
  EXPECT_STREQ(S::pszInputFile, L"a.bxt");
  EXPECT_STREQ(S::pszOutputFile, L"b.bxt");
  EXPECT_STREQ(S::pszTargetUnit, "mm");
}

struct ExitCase {
  Args arguments;
  int status;
  std::string out;
};

// A missing value and an unknown argument end the parse differently. After a missing value the
// required-file check still runs, so {"-i"} gives HELP twice, but once when WithFiles supplies the
// names. After an unknown argument the parse returns at once, so {"-I", "a.bxt"} prints no HELP
// although no file name was stored. Options match exactly, including case and trailing blanks: "-i
// " is not "-i".
TEST_F(OptionLoop, TheEarlyExitsAndHowOftenTheHelpIsShown) {
  const ExitCase cases[] = {
      // The program name alone: the help once, before any option; no required-file check.
      {{}, 1, "HELP\n"},
      // A value option as the last argument: the help, and again from the required-file check.
      {{L"-i"}, 1, "HELP\nHELP\n"},
      {{L"-i", L"a.bxt", L"-o"}, 1, "HELP\nHELP\n"},
      {WithFiles({L"-iformat"}), 1, "HELP\n"},
      {WithFiles({L"-optUnit"}), 1, "HELP\n"},
      {WithFiles({L"-TranslateViewName"}), 1, "HELP\n"},
      {WithFiles({L"-partSaveVersion"}), 1, "HELP\n"},
      // An archive option word as the last argument: the missing-value rule.
      {WithFiles({L"-iZip"}), 1, "HELP\n"},
      {{L"-iZipWithPathChange"}, 1, "HELP\nHELP\n"},
      // An argument that is no option: the message, at once, and no required-file check.
      {{L"-I", L"a.bxt"}, 1, "*** Error : invalid argument (Arguments are case sensitive ) - -I\n"},
      {{L"-OPTINFOMODE", L"displayonly"}, 1,
       "*** Error : invalid argument (Arguments are case sensitive ) - -OPTINFOMODE\n"},
      {{L"xZip", L"a.zip"}, 1, "*** Error : invalid argument (Arguments are case sensitive ) - xZip\n"},
      {{L"-izip", L"a.zip"}, 1, "*** Error : invalid argument (Arguments are case sensitive ) - -izip\n"},
      {{L"-iZIP", L"a.zip"}, 1, "*** Error : invalid argument (Arguments are case sensitive ) - -iZIP\n"},
      {{L""}, 1, "*** Error : invalid argument (Arguments are case sensitive ) - \n"},
      {{L"-\u00fc", L"x"}, 1, "*** Error : invalid argument (Arguments are case sensitive ) - -\xC3\xBC\n"},
      {{L"-i", L"a.bxt", L"-o", L"b.bxt", L"-i ", L"c.bxt"}, 1,
       "*** Error : invalid argument (Arguments are case sensitive ) - -i \n"},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(Describe(c.arguments));
    FreshSettings();
    const Parsed parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.status, c.status);
    EXPECT_EQ(parsed.out, c.out);
    // Error messages and help go to the standard output, so nothing may appear on the error
    // stream.
    EXPECT_EQ(parsed.err, "");
  }
}

TEST_F(OptionLoop, AnInvalidArgumentKeepsWhatWasStoredAndSkipsEverythingAfterIt) {
  const Parsed parsed = Parse({L"-i", L"a.bxt", L"-bogus", L"-o", L"b.bxt", L"-iinfo"});
  EXPECT_EQ(parsed.status, 1);
  EXPECT_STREQ(S::pszInputFile, L"a.bxt");
  EXPECT_STREQ(S::pszOutputFile, L"");
  EXPECT_FALSE(S::displayInputDocumentInfo);
  // No output name was stored, so the required-file check would have set this flag, as it does for
  // an input name alone. False therefore shows that the check was skipped.
  EXPECT_FALSE(S::isOnlyBxtDump) << "the required-file check did not run";
}

TEST_F(OptionLoop, WithoutACallbackTheHelpIsTheReminder) {
  // The reminder takes the place of HELP and appears as often: once for the missing value and once
  // from the required-file check.
  const Parsed parsed = Parse({L"-i"}, nullptr);
  EXPECT_EQ(parsed.status, 1);
  EXPECT_EQ(parsed.out,
            "Please register your help message with QORAArgParser \n"
            "Please register your help message with QORAArgParser \n");
}

// --- The required-file check and the input file's kind.

struct RequiredCase {
  Args arguments;
  int status;
  std::string out;
  // True in the rows without an output name, whether the parse succeeds or not; a missing input
  // name alone does not set it.
  bool onlyBxtDump;
  // The opposite of textMode in the rows whose extension is recognized, so a write that did not
  // happen would show.
  bool textModeBefore;
  bool textMode;
  // 0 for .bxt and .bxb, 1 for .abxt and .abxb, and otherwise still the 7 set before the parse.
  int brixType;
  // 0 for .x_t and .x_b, otherwise still the 8 set before the parse.
  int genericType;
};

// The kind comes from what follows the last dot of the whole input path, compared exactly and with
// case. So dir.old/model.abxb is recognized, while model.bxt.gz, model.BXT and dir.bxt/model
// change nothing. It is also read when the check fails: model.bxt without an output name gives
// HELP and status 1 but still sets text mode and kind 0. With both names missing, HELP appears
// only once.
TEST_F(OptionLoop, TheRequiredFileNamesAndTheKindOfTheInputFile) {
  // Before each case the two kinds hold values that no extension gives, and the text mode
  // is set so that a row which writes it changes it.
  constexpr int B = 7;  // _g_BrixFileType before
  // Differs from B, so a value written to the wrong one of the two members would show.
  constexpr int G = 8;  // _g_GenericFileType before
  const RequiredCase cases[] = {
      {{L"-iinfo"}, 1, "HELP\n", true, false, false, B, G},
      {{L"-i", L"model.bxt"}, 1, "HELP\n", true, false, true, 0, G},
      {{L"-o", L"out.bxt"}, 1, "HELP\n", false, false, false, B, G},
      {{L"-i", L"model.bxt", L"-o", L"out.x_b"}, 0, "", false, false, true, 0, G},
      {{L"-i", L"model.bxb", L"-o", L"o"}, 0, "", false, true, false, 0, G},
      {{L"-i", L"model.abxt", L"-o", L"o"}, 0, "", false, false, true, 1, G},
      {{L"-i", L"dir.old/model.abxb", L"-o", L"o"}, 0, "", false, true, false, 1, G},
      {{L"-i", L"part.x_t", L"-o", L"o"}, 0, "", false, false, true, B, 0},
      {{L"-i", L"part.x_b", L"-o", L"o"}, 0, "", false, true, false, B, 0},
      {{L"-i", L"model.BXT", L"-o", L"o"}, 0, "", false, false, false, B, G},
      {{L"-i", L"model.bxt.gz", L"-o", L"o"}, 0, "", false, false, false, B, G},
      {{L"-i", L"model", L"-o", L"o"}, 0, "", false, false, false, B, G},
      {{L"-i", L"dir.bxt/model", L"-o", L"o"}, 0, "", false, false, false, B, G},
      {{L"-i", L"model.bxtx", L"-o", L"o"}, 0, "", false, false, false, B, G},
      {{L"-L", L"list.txt", L"-i", L"in.abxb"}, 0, "", true, true, false, 1, G},
  };
  for (const RequiredCase& c : cases) {
    SCOPED_TRACE(Describe(c.arguments));
    FreshSettings();
    S::_g_BrixFileType = B;
    S::_g_GenericFileType = G;
    S::_g_FileTextMode = c.textModeBefore;
    const Parsed parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.status, c.status);
    EXPECT_EQ(parsed.out, c.out);
    EXPECT_EQ(S::isOnlyBxtDump, c.onlyBxtDump);
    EXPECT_EQ(S::_g_FileTextMode, c.textMode);
    EXPECT_EQ(S::_g_BrixFileType, c.brixType);
    EXPECT_EQ(S::_g_GenericFileType, c.genericType);
  }
}

// Both starting values are needed. The rows of the table above start these names with false, where
// a parser that wrongly wrote false would go unnoticed; starting with true exposes it.
TEST_F(OptionLoop, AnExtensionThatChangesNothingLeavesTheTextModeAsItWas) {
  for (const wchar_t* name : {L"model.BXT", L"model", L"model.bxt.gz"}) {
    SCOPED_TRACE(Utf8(name));
    for (bool before : {true, false}) {
      FreshSettings();
      S::_g_FileTextMode = before;
      Parse({L"-i", name, L"-o", L"o"});
      EXPECT_EQ(S::_g_FileTextMode, before);
    }
  }
}

// The required-file check sets the flag when the output name is missing but does not clear it when
// there is one. A true left from an earlier parse therefore stays until something else resets it.
TEST_F(OptionLoop, AnOutputNameKeepsTheOnlyDumpFlagAsItWas) {
  S::isOnlyBxtDump = true;
  EXPECT_EQ(Parse({L"-i", L"a.bxt", L"-o", L"b.bxt"}).status, 0);
  EXPECT_TRUE(S::isOnlyBxtDump);
}

// Turning the check off removes the HELP and the failing status that an input name alone would
// otherwise give. The missing output name still sets isOnlyBxtDump.
TEST_F(OptionLoop, WithOnlyTheOutputCheckOffAnInputNameIsEnough) {
  S::checkForOutputFileArg = false;
  const Parsed parsed = Parse({L"-i", L"a.bxt"});
  EXPECT_EQ(parsed.status, 0);
  EXPECT_EQ(parsed.out, "");
  EXPECT_TRUE(S::isOnlyBxtDump);
}

}  // namespace
