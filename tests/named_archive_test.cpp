// The named-argument parser's archive expansion, against the recording test companion:
// the answered option takes the extracted file, the directory is released at
// destruction, and every failure leaves the position and the list as documented.
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "QORAopUtilities.h"
#include "named_test_support.h"
#include "opargparser/named_parser_impl.h"
#include "test_companion.h"

namespace {

using qora::test::CompanionCall;
using qora::test::CompanionCalls;
using qora::test::kNamedHelpReminder;
using qora::test::NamedArgv;
using qora::test::OutputCapture;

// Checks how the named parser turns an archive option into an ordinary value. A test sets the
// companion's result and option word, builds a parser on a NamedArgv, reads the values while the
// parser lives, and then looks at the recorded calls; where releases are counted, an inner scope
// destroys the parser first. The companion's settings and call list are shared by all tests in the
// process, so the fixture resets the settings before and after each one and clears the list at the
// start. One group calls ExpandArchiveArgument directly, without a command line.
class NamedArchiveTest : public qora::test::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_TRUE(qora::test::RecordingCompanionLoaded());
    qora::test::SetCompanionResult(0);
    qora::test::SetCompanionOptionWord(L"-i");
    qora::test::ClearCompanionCalls();
  }
  void TearDown() override {
    qora::test::SetCompanionResult(0);
    qora::test::SetCompanionOptionWord(L"-i");
    SettingsTest::TearDown();
  }
  // Filters a fresh copy of the call list and keeps its order, so a result taken before the parser
  // is destroyed does not show later releases.
  static std::vector<CompanionCall> Releases() {
    std::vector<CompanionCall> releases;
    for (const auto& call : CompanionCalls()) {
      if (!call.isExtract) releases.push_back(call);
    }
    return releases;
  }
  // Counts attempts, not successes: an extraction that the companion answers with an error is in
  // the list too.
  static std::vector<CompanionCall> Extractions() {
    std::vector<CompanionCall> extractions;
    for (const auto& call : CompanionCalls()) {
      if (call.isExtract) extractions.push_back(call);
    }
    return extractions;
  }
};

// The number N of a "tempdir-N" directory that the recording companion made.
int DirectoryNumber(const std::wstring& directory) {
  const std::wstring prefix = L"tempdir-";
  // Another prefix gives -1, and a prefix without digits gives 0 from wcstol, so callers test for
  // a number above 0. "tempdir-7" gives 7.
  if (directory.compare(0, prefix.size(), prefix) != 0) return -1;
  return static_cast<int>(std::wcstol(directory.c_str() + prefix.size(), nullptr, 10));
}

// ---------------------------------------------------------------------------------
// The archive forms, each answered with "-i" for the registered name i.

struct FormCase {
  const char* label;
  // The option as typed; the test widens it for the wide vector too.
  std::string word;
  // The flag the companion must receive for this form.
  bool withPathChange;
};

// The name in front of Zip does not choose the option that is filled. Even "-xZip" and "-modelZip"
// end up in i, because the companion answers "-i" for all of them.
const FormCase kFormCases[] = {
    {"Plain", "-iZip", false},
    {"WithPathChange", "-iZipWithPathChange", true},
    {"AnyFourCharacterNameEndingInZip", "-xZip", false},
    {"ALongerName", "-modelZip", false},
    {"AnyFirstCharacter", "+iZip", false},
};

class NamedArchiveForms : public NamedArchiveTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(NamedArchiveForms, TheAnsweredOptionTakesTheFileAndTheEarlierPairsAreStillParsed) {
  const FormCase& c = GetParam();
  NamedArgv args({"prog", "-a", "1", c.word, "d/x.zip", "-b", "2"},
                 std::vector<std::wstring>{L"prog", L"-a", L"1", qora::test::Widen(c.word), L"d/\u00E9.zip", L"-b",
                                           L"2"});
  const char* names[] = {"a", "i", "b"};
  {
    OutputCapture capture;
    QORAopArgParser parser(3, names, args.argc(), args.argv(), nullptr, false);
    EXPECT_TRUE(parser.IsSuccess());
    EXPECT_EQ(capture.Out() + capture.Err(), "");
    const wchar_t* wide = nullptr;
    const char* narrow = nullptr;
    ASSERT_TRUE(parser.GetWStringValueFor("i", wide));
    ASSERT_TRUE(parser.GetStringValueFor("i", narrow));
    // The companion's file name is the archive path with ".main.bxt" added, so the value also
    // proves which path reached it.
    EXPECT_STREQ(wide, L"d/\u00E9.zip.main.bxt");
    // The UTF-8 form of the wide value, not the caller's narrow argument.
    EXPECT_STREQ(narrow, "d/\xC3\xA9.zip.main.bxt");
    // Pairs are taken from the end, so b is parsed before the archive and a after it. Finding a
    // shows that parsing went on past the expanded pair.
    for (const char* name : {"a", "b"}) {
      const char* value = nullptr;
      EXPECT_TRUE(parser.GetStringValueFor(name, value)) << name;
    }
    const auto extractions = Extractions();
    ASSERT_EQ(extractions.size(), 1u);
    EXPECT_EQ(extractions[0].path, L"d/\u00E9.zip");
    EXPECT_EQ(extractions[0].withPathChange, c.withPathChange);
    EXPECT_TRUE(Releases().empty());  // not before destruction
  }
  // The parser's destructor has run by now, and it is what hands the directory back.
  const auto releases = Releases();
  ASSERT_EQ(releases.size(), 1u);
  EXPECT_GT(DirectoryNumber(releases[0].path), 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, NamedArchiveForms, ::testing::ValuesIn(kFormCases),
                         qora::test::LabelOf<FormCase>);

// ---------------------------------------------------------------------------------
// The answered option word.

struct WordCase {
  const char* label;
  // What the companion writes as its answer; the first character is dropped before the lookup,
  // whatever it is.
  std::wstring word;
  std::vector<std::string> names;
  std::optional<std::string> foundName;  // nullopt: the expansion fails
};

// "-inputfile" leaves the nine characters inputfile. The registered inputfi and inputfil are its
// first seven and eight, so a lookup that cut the word short would wrongly find one of them. In
// the last row "?" is registered to catch a conversion that puts a substitute character in place
// of the one it cannot convert.
const WordCase kWordCases[] = {
    {"Registered", L"-i", {"a", "i"}, "i"},
    {"NotRegistered", L"-q", {"i"}, std::nullopt},
    {"AnyFirstCharacterIsDropped", L"xi", {"i"}, "i"},
    {"EightBytesOrMoreAreLookedUpWhole", L"-inputfile", {"inputfi", "inputfil", "inputfile"}, "inputfile"},
    {"EightBytesOrMoreAreNeverCutToAShorterName", L"-inputfile", {"inputfi", "inputfil"}, std::nullopt},
    // No single-byte form under the "C" locale.
    {"NotConvertibleUnderTheCurrentLocale", L"-\u0416", {"i", "?"}, std::nullopt},
};

class NamedArchiveWords : public NamedArchiveTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(NamedArchiveWords, NameTheOptionOrFailWithTheDirectoryRecorded) {
  const WordCase& c = GetParam();
  qora::test::SetCompanionOptionWord(c.word);
  NamedArgv args({"prog", "-iZip", "a.zip"});
  const auto names = qora::test::NamePointers(c.names);
  {
    OutputCapture capture;
    QORAopArgParser parser(static_cast<int>(names.size()), names.data(), args.argc(), args.argv(), nullptr, false);
    EXPECT_EQ(parser.IsSuccess(), c.foundName.has_value());
    EXPECT_EQ(capture.Out(), c.foundName ? "" : kNamedHelpReminder);
    for (const std::string& name : c.names) {
      // A preset value shows that a failed lookup leaves the caller's pointer alone.
      const wchar_t* wide = L"untouched";
      // An empty optional equals no string, so in the failing cases each registered name is
      // expected to be missing.
      EXPECT_EQ(parser.GetWStringValueFor(name.c_str(), wide), c.foundName == name) << name;
      EXPECT_STREQ(wide, c.foundName == name ? L"a.zip.main.bxt" : L"untouched") << name;
    }
  }
  // Recorded before the lookup: released at destruction whether the word was found or not.
  EXPECT_EQ(Releases().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Words, NamedArchiveWords, ::testing::ValuesIn(kWordCases),
                         qora::test::LabelOf<WordCase>);

// ---------------------------------------------------------------------------------
// Failures and the directory list.

TEST_F(NamedArchiveTest, AFailedExtractionFailsTheParseAndRecordsNothing) {
  qora::test::SetCompanionResult(3);
  NamedArgv args({"prog", "-a", "1", "-iZip", "a.zip", "-b", "2"});
  const char* names[] = {"a", "i", "b"};
  {
    OutputCapture capture;
    QORAopArgParser parser(3, names, args.argc(), args.argv(), nullptr, false);
    EXPECT_FALSE(parser.IsSuccess());
    EXPECT_EQ(capture.Out(), kNamedHelpReminder);
    const char* value = nullptr;
    EXPECT_FALSE(parser.GetStringValueFor("i", value));
    // The failure stops the parse at the archive. From the end, b was already stored, while a was
    // still to come.
    EXPECT_FALSE(parser.GetStringValueFor("a", value));
    EXPECT_TRUE(parser.GetStringValueFor("b", value));
  }
  EXPECT_EQ(Extractions().size(), 1u);
  // A directory goes on the list only after a successful extraction, so here there is nothing to
  // give back.
  EXPECT_TRUE(Releases().empty());
}

TEST_F(NamedArchiveTest, ADirectoryIsReleasedAfterALaterFailureOfTheParse) {
  // c is not registered and stands before the archive, so it is reached after the extraction, when
  // the directory is already recorded.
  NamedArgv args({"prog", "-c", "3", "-iZip", "a.zip"});
  const char* names[] = {"i"};
  {
    OutputCapture capture;
    QORAopArgParser parser(1, names, args.argc(), args.argv(), nullptr, false);
    EXPECT_FALSE(parser.IsSuccess());
  }
  EXPECT_EQ(Releases().size(), 1u);
}

TEST_F(NamedArchiveTest, DirectoriesAreReleasedOnceEachInTheOrderOfExtraction) {
  // Pairs are taken from the end: second.zip is extracted first.
  NamedArgv args({"prog", "-iZip", "first.zip", "-oZip", "second.zip"});
  // Only i is registered; "-oZip" still works because the answered word, not the typed one, is
  // looked up.
  const char* names[] = {"i"};
  {
    QORAopArgParser parser(1, names, args.argc(), args.argv(), nullptr, false);
    EXPECT_TRUE(parser.IsSuccess());
    // Both answered "-i": the first occurrence on the command line stays.
    const wchar_t* wide = nullptr;
    ASSERT_TRUE(parser.GetWStringValueFor("i", wide));
    EXPECT_STREQ(wide, L"first.zip.main.bxt");
  }
  const auto calls = CompanionCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_TRUE(calls[0].isExtract);
  EXPECT_EQ(calls[0].path, L"second.zip");
  EXPECT_TRUE(calls[1].isExtract);
  EXPECT_EQ(calls[1].path, L"first.zip");
  EXPECT_FALSE(calls[2].isExtract);
  EXPECT_FALSE(calls[3].isExtract);
  // The first release must be the directory of second.zip, the next one that of first.zip. Only
  // the difference of 1 is checked, so the test does not depend on the number the companion starts
  // from.
  const int first = DirectoryNumber(calls[2].path);
  EXPECT_GT(first, 0);
  EXPECT_EQ(DirectoryNumber(calls[3].path), first + 1);
}

TEST_F(NamedArchiveTest, TheArchivePathComesFromTheWideVector) {
  NamedArgv args({"prog", "-iZip", "narrow.zip"}, std::vector<std::wstring>{L"prog", L"-iZip", L"\u0416.zip"});
  const char* names[] = {"i"};
  QORAopArgParser parser(1, names, args.argc(), args.argv(), nullptr, false);
  ASSERT_EQ(Extractions().size(), 1u);
  EXPECT_EQ(Extractions()[0].path, L"\u0416.zip");
  const char* narrow = nullptr;
  ASSERT_TRUE(parser.GetStringValueFor("i", narrow));
  // D0 96 is the UTF-8 form of U+0416, so the narrow value was made from the wide one and not from
  // narrow.zip.
  EXPECT_STREQ(narrow, "\xD0\x96.zip.main.bxt");
}

TEST_F(NamedArchiveTest, ARegisteredArchiveNameIsNeverExtracted) {
  NamedArgv args({"prog", "-iZip", "a.zip", "-iZipWithPathChange", "b.zip"});
  // An exact match with a registered name comes before the archive reading, so both pairs are
  // plain name and value.
  const char* names[] = {"iZip", "iZipWithPathChange"};
  QORAopArgParser parser(2, names, args.argc(), args.argv(), nullptr, false);
  EXPECT_TRUE(parser.IsSuccess());
  EXPECT_TRUE(CompanionCalls().empty());
}

// ---------------------------------------------------------------------------------
// The expansion on its own: the value position and the directory list.

struct PositionCase {
  const char* label;
  int result;          // what the companion returns
  std::wstring word;
  bool expanded;
  // A successful expansion uses up one pair, name and value, which takes 5 to 3. On failure the
  // position must stay at 5.
  int positionAfter;   // from 5
  // How many directories are on the list after the call, which is also how many releases must
  // follow.
  std::size_t directories;
};

// The second row separates the two effects: the extraction worked, so its directory is recorded,
// but no option took the file, so the position stays.
const PositionCase kPositionCases[] = {
    {"Found", 0, L"-i", true, 3, 1},
    {"WordNotRegistered", 0, L"-q", false, 5, 1},
    {"ExtractionFailed", 3, L"-i", false, 5, 0},
    {"ExtractionFailedWithOne", 1, L"-i", false, 5, 0},
};

class NamedArchiveExpansion : public NamedArchiveTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(NamedArchiveExpansion, MovesThePositionBackByTwoOnlyWhenItFillsAValue) {
  const PositionCase& c = GetParam();
  qora::test::SetCompanionResult(c.result);
  qora::test::SetCompanionOptionWord(c.word);
  const char* names[] = {"i"};
  // Built without a command line, so the single call below is the only thing that can change the
  // position or the list.
  QORAopArgParserImpl registry(1, names, nullptr, false);
  int position = 5;
  EXPECT_EQ(registry.ExpandArchiveArgument(L"a.zip", position, false), c.expanded);
  EXPECT_EQ(position, c.positionAfter);
  EXPECT_EQ(registry.TemporaryDirectoryCount(), c.directories);
  // Called directly so that the list can be inspected afterwards: it must be empty, with one
  // release recorded per directory.
  registry.ReleaseTemporaryDirectories();
  EXPECT_EQ(registry.TemporaryDirectoryCount(), 0u);
  EXPECT_EQ(Releases().size(), c.directories);
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedArchiveExpansion, ::testing::ValuesIn(kPositionCases),
                         qora::test::LabelOf<PositionCase>);

// ---------------------------------------------------------------------------------
// The option word is read under the current locale, which the locale flag sets before
// the parse.

class NamedArchiveLocale : public NamedArchiveTest {
 protected:
  void SetUp() override {
    NamedArchiveTest::SetUp();
#if !defined(_WIN32)
    const char* previous = std::getenv("LC_ALL");
    // Copied before setenv, which may invalidate the pointer from getenv.
    if (previous != nullptr) savedLcAll_ = previous;
    // LC_ALL outranks the other locale variables, so setlocale with an empty name now selects
    // C.UTF-8.
    setenv("LC_ALL", "C.UTF-8", 1);
#endif
  }
  void TearDown() override {
#if !defined(_WIN32)
    // A variable that was not set before has to be removed again; setting it to an empty text
    // would not be the same state.
    if (savedLcAll_) setenv("LC_ALL", savedLcAll_->c_str(), 1);
    else unsetenv("LC_ALL");
#endif
    NamedArchiveTest::TearDown();
  }

 private:
  // Empty when LC_ALL was not set at the start.
  std::optional<std::string> savedLcAll_;
};

TEST_F(NamedArchiveLocale, AWordOutsideTheCLocaleIsFoundUnderTheUsersDefault) {
  const wchar_t word[] = L"-\u20AC";
  // The name as the user's default locale writes it.
  std::setlocale(LC_ALL, "");
  char narrow[16] = {};
  // In UTF-8 the hyphen takes one byte, the euro sign three and the terminator one, so 5 of the 16
  // bytes are used.
  const std::size_t bytes = std::wcstombs(narrow, word, sizeof narrow);
  std::setlocale(LC_ALL, "C");
  if (bytes == static_cast<std::size_t>(-1)) GTEST_SKIP() << "the user's default locale has no euro sign";
  // Skips the hyphen, as the parser drops the first character of the word; under UTF-8 the name is
  // the three bytes E2 82 AC.
  const std::string name(narrow + 1);
  qora::test::SetCompanionOptionWord(word);

  for (bool setUserLocale : {false, true}) {
    // Each round starts from "C", so in the second one only the parser's flag can bring in the
    // user's locale.
    std::setlocale(LC_ALL, "C");
    NamedArgv args({"prog", "-iZip", "a.zip"});
    const char* names[] = {name.c_str()};
    OutputCapture capture;
    QORAopArgParser parser(1, names, args.argc(), args.argv(), nullptr, setUserLocale);
    // Without the flag the euro sign has no narrow form under "C", so the word matches nothing and
    // the parse fails. With it, the conversion gives the same bytes as the registered name.
    EXPECT_EQ(parser.IsSuccess(), setUserLocale);
    const char* value = nullptr;
    EXPECT_EQ(parser.GetStringValueFor(name.c_str(), value), setUserLocale);
  }
}

}  // namespace
