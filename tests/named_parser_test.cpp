// The named-argument parser's registry and pair parser, in process: the grammar, the
// changes to the caller's argv, the wide values, the help and the locale flag.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "QORAopUtilities.h"
#include "named_test_support.h"
#include "opargparser/named_parser_impl.h"

namespace {

using qora::test::HelpCalls;
using qora::test::kNamedHelpReminder;
using qora::test::NamedArgv;
using qora::test::NamePointers;
using qora::test::OutputCapture;
using qora::test::Widen;

// Builds parsers in process over small argument arrays and checks what they capture, what they do
// to the array and when they show the help. The parse runs inside the parser's constructor, so a
// test first sets up the arguments, the output capture and the command line, and only then
// constructs the parser. A NamedArgv owns the strings and also sets the process's wide command
// line; it is declared before the parser and therefore outlives it. The fixture zeroes the
// help-call counter because that counter is a static shared by the tests of the process. Later
// tests query the registry class directly and watch the process-wide locale.
class NamedParserTest : public qora::test::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    HelpCalls() = 0;
  }
};

// ---------------------------------------------------------------------------------
// The grammar: pairs from the end, registered names only, the reserved help argument.

struct Expected {
  std::string name;
  std::optional<std::string> value;  // nullopt: not found
};

// One argument array with the registered names, and the answers wanted afterwards. The lookups in
// expected are made after a failed parse too, so a row can state which pairs had been captured
// before it stopped.
struct GrammarCase {
  const char* label;
  std::vector<std::string> names;
  std::vector<std::string> arguments;
  bool success;
  std::string out;  // no help callback: the reminder stands for the help
  std::vector<Expected> expected;
};

// Pairs are read from the end. In "-a 1 -c 3 -b 2" the pair b=2 is captured, then c is not
// registered and the parse stops, so a is not found. With "-a 1 -a 2" the earlier pair is read
// last, and its value 1 is the one that stands. An odd count shifts the pairing: "xprog -a 1 -b"
// splits into (1, -b) and (xprog, -a), which without their first characters name "" and "prog".
const GrammarCase kGrammarCases[] = {
    {"ProgramNameOnly", {"a"}, {"prog"}, false, kNamedHelpReminder, {{"a", std::nullopt}}},
    {"HelpAlone", {"h"}, {"prog", "-h"}, false, kNamedHelpReminder, {{"h", std::nullopt}}},
    {"HelpAmongOthersIsTheNameH", {"h", "a"}, {"prog", "-a", "1", "-h", "2"}, true, "", {{"h", "2"}, {"a", "1"}}},
    {"TwoPairs", {"a", "b"}, {"prog", "-a", "1", "-b", "2"}, true, "", {{"a", "1"}, {"b", "2"}}},
    {"FirstOccurrenceWins", {"a"}, {"prog", "-a", "1", "-a", "2"}, true, "", {{"a", "1"}}},
    {"AnyFirstCharacterIsDropped", {"a"}, {"prog", "xa", "1"}, true, "", {{"a", "1"}}},
    {"AValueMayBeginWithADash", {"a"}, {"prog", "-a", "-b"}, true, "", {{"a", "-b"}}},
    {"AnUnregisteredNameKeepsTheLaterPairs",
     {"a", "b"},
     {"prog", "-a", "1", "-c", "3", "-b", "2"},
     false,
     kNamedHelpReminder,
     {{"a", std::nullopt}, {"b", "2"}}},
    {"OddCountTakesAValueAsAName",
     {"a", "b"},
     {"prog", "-a", "1", "-b"},
     false,
     kNamedHelpReminder,
     {{"a", std::nullopt}, {"b", std::nullopt}}},
    {"OddCountReachesTheProgramName",
     {"", "prog"},
     {"xprog", "-a", "1", "-b"},
     true,
     "",
     {{"", "-b"}, {"prog", "-a"}}},
    {"ADashAloneNamesTheEmptyName", {""}, {"prog", "-", "v"}, true, "", {{"", "v"}}},
    {"AnEmptyArgumentNamesTheEmptyName", {""}, {"prog", "", "v"}, true, "", {{"", "v"}}},
    {"NoNamesRegistered", {}, {"prog", "-a", "1"}, false, kNamedHelpReminder, {}},
    {"NamesAreCaseSensitive", {"A"}, {"prog", "-a", "1"}, false, kNamedHelpReminder, {{"A", std::nullopt}}},
    {"NamesAreNotTrimmed", {"a"}, {"prog", "-a ", "1"}, false, kNamedHelpReminder, {{"a", std::nullopt}}},
    {"NameTwiceRegisteredFirstPositionWins", {"a", "a"}, {"prog", "-a", "1"}, true, "", {{"a", "1"}}},
    {"ZipAloneIsNoArchiveForm", {"a"}, {"prog", "-Zip", "x.zip"}, false, kNamedHelpReminder, {}},
    {"LowerCaseZipIsNoArchiveForm", {"a"}, {"prog", "-izip", "x.zip"}, false, kNamedHelpReminder, {}},
    {"ARegisteredZipNameIsOrdinary", {"iZip"}, {"prog", "-iZip", "x.zip"}, true, "", {{"iZip", "x.zip"}}},
    {"ARegisteredPathChangeNameIsOrdinary",
     {"iZipWithPathChange"},
     {"prog", "-iZipWithPathChange", "x.zip"},
     true,
     "",
     {{"iZipWithPathChange", "x.zip"}}},
};

class NamedGrammar : public NamedParserTest, public ::testing::WithParamInterface<GrammarCase> {};

TEST_P(NamedGrammar, CapturesThePairsAndReportsTheOutcome) {
  const GrammarCase& c = GetParam();
  NamedArgv args(c.arguments);
  // These pointers refer to the strings inside the case object, which outlives the parser, so the
  // registered names stay valid for every lookup below.
  const auto names = NamePointers(c.names);
  // Capturing has to begin before the next line, because a failed parse prints its reminder from
  // within the constructor.
  OutputCapture capture;
  QORAopArgParser parser(static_cast<int>(names.size()), names.data(), args.argc(), args.argv(), nullptr, false);
  EXPECT_EQ(parser.IsSuccess(), c.success);
  // An archive form would have called the bridge, which reports on standard error.
  EXPECT_EQ(capture.Out(), c.out);
  EXPECT_EQ(capture.Err(), "");
  for (const Expected& e : c.expected) {
    // A sentinel, so that a lookup which fails but still writes its output is noticed.
    const char* narrow = "untouched";
    const wchar_t* wide = L"untouched";
    EXPECT_EQ(parser.GetStringValueFor(e.name.c_str(), narrow), e.value.has_value()) << e.name;
    EXPECT_EQ(parser.GetWStringValueFor(e.name.c_str(), wide), e.value.has_value()) << e.name;
    // One comparison covers both outcomes: a name that was found must give its value, and a name
    // that was not must leave the sentinel in place.
    EXPECT_STREQ(narrow, e.value.value_or("untouched").c_str()) << e.name;
    // Widen turns each char into one wchar_t, which is enough here because the texts in the table
    // are ASCII.
    EXPECT_STREQ(wide, Widen(e.value.value_or("untouched")).c_str()) << e.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedGrammar, ::testing::ValuesIn(kGrammarCases),
                         qora::test::LabelOf<GrammarCase>);

// ---------------------------------------------------------------------------------
// Argument counts that leave nothing to parse.

struct CountCase {
  const char* label;
  int argc;
  bool helpShown;
};

// The array behind these counts holds a complete and valid pair, so a parser that looked past the
// count would succeed. A count of 1 is treated as a user who typed only the program name and gets
// the help; 0 and -1 fail without it.
const CountCase kCountCases[] = {
    {"ProgramNameOnly", 1, true},
    {"Zero", 0, false},
    {"Negative", -1, false},
};

class NamedArgumentCount : public NamedParserTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(NamedArgumentCount, FailsWithTheHelpOnlyForTheProgramNameAlone) {
  NamedArgv args({"prog", "-a", "1"});
  const char* names[] = {"a"};
  OutputCapture capture;
  // The count comes from the case and not from args.argc(), which would be 3.
  QORAopArgParser parser(1, names, GetParam().argc, args.argv(), qora::test::CountingHelp, false);
  EXPECT_FALSE(parser.IsSuccess());
  EXPECT_EQ(HelpCalls(), GetParam().helpShown ? 1 : 0);
  // A registered callback takes the place of the printed reminder, so standard output stays empty
  // even in the case that shows the help.
  EXPECT_EQ(capture.Out(), "");
  const char* value = nullptr;
  EXPECT_FALSE(parser.GetStringValueFor("a", value));
  // Had the pair been parsed, this entry would now point one character further, at "a".
  EXPECT_EQ(args.argv()[1], args.Original(1));
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedArgumentCount, ::testing::ValuesIn(kCountCases),
                         qora::test::LabelOf<CountCase>);

// ---------------------------------------------------------------------------------
// The caller's argv.

TEST_F(NamedParserTest, NameEntriesPointOneCharacterFurtherAndValueEntriesStay) {
  NamedArgv args({"prog", "-a", "1", "-b", "2"});
  const char* names[] = {"a", "b"};
  QORAopArgParser parser(2, names, args.argc(), args.argv(), nullptr, false);
  ASSERT_TRUE(parser.IsSuccess());
  EXPECT_EQ(args.argv()[0], args.Original(0));
  // The first character of a name is dropped by moving the array entry and not by copying the
  // text, so the caller sees "a" here after the parse. A value entry keeps its start, whatever
  // character it begins with.
  EXPECT_EQ(args.argv()[1], args.Original(1) + 1);
  EXPECT_EQ(args.argv()[2], args.Original(2));
  EXPECT_EQ(args.argv()[3], args.Original(3) + 1);
  EXPECT_EQ(args.argv()[4], args.Original(4));
  EXPECT_STREQ(args.Original(1), "-a");  // the characters are not changed
}

// Four entries leave no separate program name: entries 2 and 0 stand in name position and move,
// while entries 1 and 3 stay as values although they begin with a dash.
TEST_F(NamedParserTest, AnOddCountAdvancesTheProgramNameToo) {
  NamedArgv args({"xprog", "-a", "1", "-b"});
  const char* names[] = {"", "prog"};
  QORAopArgParser parser(2, names, args.argc(), args.argv(), nullptr, false);
  EXPECT_EQ(args.argv()[0], args.Original(0) + 1);
  EXPECT_EQ(args.argv()[2], args.Original(2) + 1);
  EXPECT_EQ(args.argv()[1], args.Original(1));
  EXPECT_EQ(args.argv()[3], args.Original(3));
}

// An empty string holds nothing but its terminator, so stepping over a first character would leave
// the entry pointing outside the string. It stays where it is and matches the registered empty
// name.
TEST_F(NamedParserTest, AnEmptyNameArgumentIsNotAdvancedPastItsEnd) {
  NamedArgv args({"prog", "", "v"});
  const char* names[] = {""};
  QORAopArgParser parser(1, names, args.argc(), args.argv(), nullptr, false);
  EXPECT_TRUE(parser.IsSuccess());
  EXPECT_EQ(args.argv()[1], args.Original(1));
}

TEST_F(NamedParserTest, PairsBeforeAFailureAreNotTouched) {
  NamedArgv args({"prog", "-a", "1", "-c", "3", "-b", "2"});
  const char* names[] = {"a", "b"};
  // Swallows the reminder, which the failing parse prints because no callback is given.
  OutputCapture capture;
  QORAopArgParser parser(2, names, args.argc(), args.argv(), nullptr, false);
  EXPECT_EQ(args.argv()[1], args.Original(1));
  // The name that stops the parse is not registered, yet its entry has moved by the time the
  // parser gives up. Only entry 1, in the pair that was not reached, still has its dash.
  EXPECT_EQ(args.argv()[3], args.Original(3) + 1);
  EXPECT_EQ(args.argv()[5], args.Original(5) + 1);
}

// Null entries are no arguments: the parse fails with the help where it meets one.
struct NullCase {
  const char* label;
  // Indexes into the five-entry array that are set to null before the parse.
  std::vector<int> nullPositions;
  // What a lookup of "b" gives afterwards. Its pair is the last one and is read first, so it
  // survives a null that the parser meets later.
  std::optional<std::string> valueOfB;
};

// With five entries the pairs are (3, 4) and then (1, 2), and entry 0 belongs to neither. A null
// at 1 or 2 therefore stops the parse after b=2 was captured, a null at 4 stops it before anything
// was, and a null at 0 is not met at all.
const NullCase kNullCases[] = {
    {"NullName", {1}, "2"},
    {"NullValue", {2}, "2"},
    {"NullLastValue", {4}, std::nullopt},
    {"NullProgramNameIsNeverReadForEvenCounts", {0}, "2"},
};

class NamedNullEntries : public NamedParserTest, public ::testing::WithParamInterface<NullCase> {};

TEST_P(NamedNullEntries, FailWithTheHelpAndDoNotCrash) {
  NamedArgv args({"prog", "-a", "1", "-b", "2"});
  // Only the pointer array is changed. The wide command line was set from all five strings when
  // args was constructed, so it is still complete, and a failure can come only from the narrow
  // null.
  for (int position : GetParam().nullPositions) args.argv()[position] = nullptr;
  const char* names[] = {"a", "b"};
  QORAopArgParser parser(2, names, args.argc(), args.argv(), qora::test::CountingHelp, false);
  // The null program name is the one case that must succeed, so the expected outcome is worked out
  // from the position and needs no field in the table.
  const bool programNameOnly = GetParam().nullPositions == std::vector<int>{0};
  EXPECT_EQ(parser.IsSuccess(), programNameOnly);
  EXPECT_EQ(HelpCalls(), programNameOnly ? 0 : 1);
  const char* value = "untouched";
  EXPECT_EQ(parser.GetStringValueFor("b", value), GetParam().valueOfB.has_value());
  EXPECT_STREQ(value, GetParam().valueOfB.value_or("untouched").c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedNullEntries, ::testing::ValuesIn(kNullCases),
                         qora::test::LabelOf<NullCase>);

// The count promises three arguments while the array is null. The process's wide command line does
// hold the full pair, so a success here would mean that the parser had taken its arguments from
// there.
TEST_F(NamedParserTest, ANullArgumentArrayFailsWithTheHelp) {
  qora::test::SetCommandLine({L"prog", L"-a", L"1"});
  const char* names[] = {"a"};
  QORAopArgParser parser(1, names, 3, nullptr, qora::test::CountingHelp, false);
  EXPECT_FALSE(parser.IsSuccess());
  EXPECT_EQ(HelpCalls(), 1);
}

// ---------------------------------------------------------------------------------
// Wide values come from the process's wide argument vector.

TEST_F(NamedParserTest, TheWideValueIsTheProcessArgumentAtTheSamePosition) {
  // Narrow and wide deliberately differ, as they do where the narrow code page cannot
  // hold a character.
  NamedArgv args({"prog", "-a", "caf?", "-b", "x"}, std::vector<std::wstring>{L"prog", L"-a", L"caf\u00E9", L"-b",
                                                                               L"\u0416"});
  const char* names[] = {"a", "b"};
  QORAopArgParser parser(2, names, args.argc(), args.argv(), nullptr, false);
  ASSERT_TRUE(parser.IsSuccess());
  const char* narrow = nullptr;
  const wchar_t* wide = nullptr;
  ASSERT_TRUE(parser.GetStringValueFor("a", narrow));
  ASSERT_TRUE(parser.GetWStringValueFor("a", wide));
  // Both getters answer for the same position, 2, but from different sources: the narrow value is
  // the array entry, and the wide one is entry 2 of the process's vector.
  EXPECT_STREQ(narrow, "caf?");
  EXPECT_STREQ(wide, L"caf\u00E9");
  // The two forms of this value have nothing in common, "x" against U+0416, so a wide value
  // decoded from the narrow one could not pass.
  ASSERT_TRUE(parser.GetStringValueFor("b", narrow));
  ASSERT_TRUE(parser.GetWStringValueFor("b", wide));
  EXPECT_STREQ(narrow, "x");
  EXPECT_STREQ(wide, L"\u0416");
}

// The process vector has entries 0 to 2. Position 2 lies inside it, so the wide value is L"one"
// and not the narrow "1"; position 4 lies beyond its end, so "two" is decoded from the narrow
// array.
TEST_F(NamedParserTest, WithoutAWideEntryTheNarrowArgumentIsDecoded) {
  // The caller passes more arguments than the process has.
  NamedArgv args({"prog", "-a", "1", "-b", "two"}, std::vector<std::wstring>{L"prog", L"-a", L"one"});
  const char* names[] = {"a", "b"};
  QORAopArgParser parser(2, names, args.argc(), args.argv(), nullptr, false);
  ASSERT_TRUE(parser.IsSuccess());
  const wchar_t* wide = nullptr;
  ASSERT_TRUE(parser.GetWStringValueFor("a", wide));
  EXPECT_STREQ(wide, L"one");
  ASSERT_TRUE(parser.GetWStringValueFor("b", wide));
  EXPECT_STREQ(wide, L"two");
}

#if !defined(_WIN32)
// The bytes C3 A9 decode to one character, U+00E9. FF cannot occur in UTF-8 and becomes 0xDC00 +
// 0xFF = 0xDCFF, which keeps the byte recognisable, so six bytes give five wide characters.
TEST_F(NamedParserTest, ADecodedNarrowArgumentKeepsItsInvalidBytes) {
  // The wide vector stops after the program name, which forces the value at position 2 through the
  // decoding path.
  NamedArgv args({"prog", "-a", "caf\xC3\xA9\xFF"}, std::vector<std::wstring>{L"prog"});
  const char* names[] = {"a"};
  QORAopArgParser parser(1, names, args.argc(), args.argv(), nullptr, false);
  const wchar_t* wide = nullptr;
  ASSERT_TRUE(parser.GetWStringValueFor("a", wide));
  EXPECT_EQ(std::wstring(wide), (std::wstring{L'c', L'a', L'f', L'\u00E9', static_cast<wchar_t>(0xDCFF)}));
}
#endif

// Without the wide vector the whole parse fails, so even the narrow getter finds nothing for a
// pair that was plainly given. The message takes the place of the help: the registered callback is
// not called.
TEST_F(NamedParserTest, AFailedAcquisitionIsReportedWithoutALineEndOrTheHelp) {
  NamedArgv args({"prog", "-a", "1"});
  qora::test::SetCommandLineFails(true);
  const char* names[] = {"a"};
  OutputCapture capture;
  QORAopArgParser parser(1, names, args.argc(), args.argv(), qora::test::CountingHelp, false);
  EXPECT_FALSE(parser.IsSuccess());
  EXPECT_EQ(capture.Out(), "Unable to convert one or more arguments to wide character form");
  EXPECT_EQ(HelpCalls(), 0);
  const char* value = nullptr;
  EXPECT_FALSE(parser.GetStringValueFor("a", value));
}

// ---------------------------------------------------------------------------------
// The help.

TEST_F(NamedParserTest, PrintHelpMessageCallsTheCallback) {
  NamedArgv args({"prog", "-a", "1"});
  const char* names[] = {"a"};
  OutputCapture capture;
  QORAopArgParser parser(1, names, args.argc(), args.argv(), qora::test::CountingHelp, false);
  // The result is true because a callback exists. Calling twice shows that the help is not held
  // back after the first time, and the total of 2 shows that the successful parse added no call of
  // its own.
  EXPECT_TRUE(parser.PrintHelpMessage());
  EXPECT_TRUE(parser.PrintHelpMessage());
  EXPECT_EQ(HelpCalls(), 2);
  EXPECT_EQ(capture.Out(), "");
}

TEST_F(NamedParserTest, PrintHelpMessageWithoutACallbackPrintsTheReminder) {
  NamedArgv args({"prog", "-c", "1"});
  const char* names[] = {"a"};
  OutputCapture capture;
  QORAopArgParser parser(1, names, args.argc(), args.argv(), nullptr, false);
  // The failed parse leaves the parser in working order.
  EXPECT_FALSE(parser.PrintHelpMessage());
  // One reminder comes from the failed parse in the constructor and one from the explicit call,
  // which returns false because it had no callback to call.
  EXPECT_EQ(capture.Out(), std::string(kNamedHelpReminder) + kNamedHelpReminder);
}

// The unregistered c is met in the last pair and ends the parse there. The valid pair before it is
// not visited, and nothing afterwards shows the help again.
TEST_F(NamedParserTest, TheHelpIsShownOnceForAFailedParse) {
  NamedArgv args({"prog", "-a", "1", "-c", "3"});
  const char* names[] = {"a"};
  QORAopArgParser parser(1, names, args.argc(), args.argv(), qora::test::CountingHelp, false);
  EXPECT_FALSE(parser.IsSuccess());
  EXPECT_EQ(HelpCalls(), 1);
}

// ---------------------------------------------------------------------------------
// The registry on its own.

TEST_F(NamedParserTest, FindNameGivesTheFirstPositionOfExactlyEqualBytes) {
  // The entries are chosen to collide: "in" is registered twice, "input" begins with it, and "In"
  // differs only in case.
  const char* names[] = {"in", "input", "", "in", "In"};
  // The registry takes names, a callback and the locale flag but no arguments, so lookups can be
  // tested without a parse.
  QORAopArgParserImpl registry(5, names, nullptr, false);
  struct Case {
    const char* name;
    int position;
  };
  const Case cases[] = {{"in", 0}, {"input", 1}, {"", 2}, {"In", 4}, {"inp", -1}, {"IN", -1}, {"input ", -1}};
  for (const Case& c : cases) {
    // 99 is neither a valid position nor the -1 that stands for "not found", so the check below
    // also proves that a failed lookup writes its output. The value getters differ in this: on
    // failure they leave theirs alone.
    int position = 99;
    EXPECT_EQ(registry.FindName(c.name, position), c.position >= 0) << c.name;
    EXPECT_EQ(position, c.position) << c.name;
  }
}

// Zero or a negative count means that there are no names, and the null array must then not be
// read.
TEST_F(NamedParserTest, FindNameWithoutNamesFindsNothing) {
  for (int count : {0, -3}) {
    QORAopArgParserImpl registry(count, nullptr, nullptr, false);
    int position = 99;
    EXPECT_FALSE(registry.FindName("", position));
    EXPECT_EQ(position, -1);
  }
}

// A null entry is not the same as an empty name, so looking up "" fails. The entry still takes up
// its place, which is why "a" is found at position 1 and not at 0.
TEST_F(NamedParserTest, ANullRegisteredNameMatchesNothing) {
  const char* names[] = {nullptr, "a"};
  QORAopArgParserImpl registry(2, names, nullptr, false);
  int position = 99;
  EXPECT_FALSE(registry.FindName("", position));
  EXPECT_TRUE(registry.FindName("a", position));
  EXPECT_EQ(position, 1);
}

// ---------------------------------------------------------------------------------
// The locale flag: the user's default, set before the parse, for good.

class NamedLocaleFlag : public NamedParserTest {
 protected:
  void SetUp() override {
    NamedParserTest::SetUp();
    // The text is copied into a string at once, because the pointer from getenv need not stay
    // valid when setenv changes the variable below.
    const char* previous = std::getenv("LC_ALL");
    savedLcAll_ = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
#if !defined(_WIN32)
    // A user default that differs from the "C" locale every process starts in.
    setenv("LC_ALL", "C.UTF-8", 1);
#endif
    // Starting from "C" means that a different locale seen later in a test was set by the code
    // under test.
    std::setlocale(LC_ALL, "C");
  }
  void TearDown() override {
#if !defined(_WIN32)
    // A variable that was absent before the test is removed again and not set to an empty text, so
    // later tests see the environment as it was.
    if (savedLcAll_) setenv("LC_ALL", savedLcAll_->c_str(), 1);
    else unsetenv("LC_ALL");
#endif
    NamedParserTest::TearDown();
  }
  // The name the user's default locale has, learnt without leaving it set.
  static std::string UserDefaultLocale() {
    // Copied before the next call, since setlocale may reuse the storage that its result points
    // to.
    const std::string name = std::setlocale(LC_ALL, "");
    std::setlocale(LC_ALL, "C");
    return name;
  }

 private:
  std::optional<std::string> savedLcAll_;
};

TEST_F(NamedLocaleFlag, TrueSetsTheUsersDefaultAndLeavesIt) {
  const std::string userDefault = UserDefaultLocale();
  // If the user's default were "C" as well, a parser that ignored the flag would pass, so the test
  // stops here.
  ASSERT_NE(userDefault, "C");
  // With 0 and -1 there is nothing to parse and the parse fails, yet the locale must change all
  // the same: the flag takes effect whatever the count is.
  for (int argc : {3, 0, -1}) {
    // Reset in each round; otherwise the locale left by the round before would satisfy the checks.
    std::setlocale(LC_ALL, "C");
    NamedArgv args({"prog", "-a", "1"});
    const char* names[] = {"a"};
    {
      // The parser lives in a block of its own, so that the check after the block runs once it has
      // been destroyed and shows that the destructor does not put the old locale back.
      QORAopArgParser parser(1, names, argc, args.argv(), nullptr, true);
      EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), userDefault) << argc;
    }
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), userDefault) << argc;
  }
}

TEST_F(NamedLocaleFlag, FalseLeavesTheLocaleAlone) {
  NamedArgv args({"prog", "-a", "1"});
  const char* names[] = {"a"};
  QORAopArgParser parser(1, names, args.argc(), args.argv(), nullptr, false);
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

// An empty registry makes the parse fail, since "a" cannot be found, but the flag is still
// honoured and outlasts the parser.
TEST_F(NamedLocaleFlag, TrueWithoutNamesIsSafe) {
  NamedArgv args({"prog", "-a", "1"});
  {
    QORAopArgParser parser(0, nullptr, args.argc(), args.argv(), nullptr, true);
    EXPECT_FALSE(parser.IsSuccess());
  }
  EXPECT_STRNE(std::setlocale(LC_ALL, nullptr), "C");
}

}  // namespace
