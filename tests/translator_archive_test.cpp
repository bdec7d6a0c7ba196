// The translator parser's archive fallback, run by ctest twice: with the recording test
// companion on the library search path (TranslatorArchive.*) and with none
// (TranslatorArchiveAbsent.*).
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QORAopUtilities.h"
#include "parser_peer.h"
#include "platform/platform.h"
#include "small_stack.h"
#include "test_companion.h"
#include "translator_parse.h"

namespace {

using qora::test::CompanionCall;
using qora::test::CompanionCalls;
using qora::test::Describe;
using qora::test::FreshSettings;
using qora::test::HelpMarker;
using qora::test::Parse;
using qora::test::Parsed;
using qora::test::ParseWith;
using qora::test::Repeat;
using qora::test::Utf8;
using Peer = QORAArgParserTestPeer;
using S = QORAArgParser;
using Args = std::vector<std::wstring>;

// Fixture for the tests that need the recording companion. The companion keeps its result, option
// word and call list in one process-wide state, so whatever a test configures would reach the next
// test unless it is put back here.
class TranslatorArchive : public qora::test::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // library that cannot record. TearDown still runs.
    ASSERT_TRUE(qora::test::RecordingCompanionLoaded());
    qora::test::ClearCompanionCalls();
  }
  void TearDown() override {
    // Back to success and "-i", the values the tests take for granted when they configure nothing.
    qora::test::SetCompanionResult(0);
    qora::test::SetCompanionOptionWord(L"-i");
    SettingsTest::TearDown();
  }
};

// Filters the shared call list and keeps its order, so index 0 is the first extraction since the
// last clear. The result is a copy: calls made later do not show up in it.
std::vector<CompanionCall> Extractions() {
  std::vector<CompanionCall> out;
  for (const CompanionCall& call : CompanionCalls()) {
    if (call.isExtract) out.push_back(call);
  }
  return out;
}

// For a release the record's path holds the directory handed back, so these strings can go
// straight to DirectoryNumber.
std::vector<std::wstring> Releases() {
  std::vector<std::wstring> out;
  for (const CompanionCall& call : CompanionCalls()) {
    if (!call.isExtract) out.push_back(call.path);
  }
  return out;
}

// The recording companion names its directories tempdir-1, tempdir-2, ... in the order of
// extraction, across the whole test program.
int DirectoryNumber(const std::wstring& directory) {
  const std::wstring prefix = L"tempdir-";
  // Any other name gives -1, while "tempdir-12" gives 12. The companion increments before it
  // names, so real numbers start at 1 and a check for more than 0 tells the two apart.
  if (directory.compare(0, prefix.size(), prefix) != 0) return -1;
  return std::stoi(directory.substr(prefix.size()));
}

TEST_F(TranslatorArchive, AnArchivePairIsExtractedAndTheAnswerParsedInItsPlace) {
  // The rows differ in how the word ends: a path change is expected where it ends in
  // ZipWithPathChange. The last row contains that text but ends in Zip, so it expects false. Its
  // "-o" does not matter either, because the companion's answer "-i" picks the option.
  const struct {
    const wchar_t* word;
    bool withPathChange;
  } cases[] = {
      {L"-iZip", false},
      {L"abZip", false},
      {L"-iZipWithPathChange", true},
      {L"ZipWithPathChange", true},
      {L"-oZipWithPathChangeZip", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.word));
    FreshSettings();
    // The list is emptied for each row because the checks below expect exactly one extraction and
    // one release.
    qora::test::ClearCompanionCalls();
    {
      // The inner block ends the parser's life before the releases are counted: its destructor is
      // what hands the directories back.
      QORAArgParser parser(HelpMarker);
      const Parsed parsed = ParseWith(parser, {c.word, L"dir/\u00e9 \u4e2d.zip", L"-o", L"out.bxt"});
      EXPECT_EQ(parsed.status, 0);
      EXPECT_EQ(parsed.out, "");
      EXPECT_STREQ(S::pszInputFile, L"dir/\u00e9 \u4e2d.zip.main.bxt");
      EXPECT_STREQ(S::pszOutputFile, L"out.bxt");
      EXPECT_EQ(Peer::TempDirectoryCount(parser), 1u);
      const auto extractions = Extractions();
      ASSERT_EQ(extractions.size(), 1u);
      EXPECT_EQ(extractions[0].path, L"dir/\u00e9 \u4e2d.zip");
      EXPECT_EQ(extractions[0].withPathChange, c.withPathChange);
      EXPECT_TRUE(Releases().empty()) << "nothing is released while the parser lives";
    }
    const auto releases = Releases();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_GT(DirectoryNumber(releases[0]), 0);
  }
}

TEST_F(TranslatorArchive, TheAnsweredWordDecidesWhichOptionTakesTheExtractedFile) {
  // With this answer the file from -iZip must land in the output name, and the earlier -i must
  // keep its value. A parser that went by the archive word itself would overwrite in.bxt.
  qora::test::SetCompanionOptionWord(L"-o");
  const Parsed parsed = Parse({L"-i", L"in.bxt", L"-iZip", L"a.zip"});
  EXPECT_EQ(parsed.status, 0);
  EXPECT_STREQ(S::pszOutputFile, L"a.zip.main.bxt");
  EXPECT_STREQ(S::pszInputFile, L"in.bxt");
}

TEST_F(TranslatorArchive, ArgumentsBeforeThePairAreParsedTwiceAndThoseAfterItOnce) {
  // Twenty-five characters are already refused, as the expected message shows, so this is the
  // shortest name that makes the option speak.
  const std::wstring longFormat = Repeat(L'f', 25);
  const std::string formatMessage =
      "Length of input format (" + std::string(25, 'f') + ") at (25) characters exceeds maximum allowable of (25)\n";
  // Two faulty options stand before the pair and one after it. The outer loop reports the first
  // two and stops at -iZip; the inner parse reports them again and then reaches -optUnit 14, which
  // makes five messages in all.
  const Parsed parsed = Parse({L"-iformat", longFormat, L"-optUnit", L"1", L"-iZip", L"a.zip", L"-optUnit", L"14",
                               L"-o", L"out.bxt"});
  EXPECT_EQ(parsed.status, 1);
  EXPECT_EQ(parsed.out,
            // The loop over the command line, up to the archive word.
            formatMessage +
                "\n-optUnit value provided 1 is wrong, it should be between 2 to 13 as given in the help.\nHELP\n"
                // The inner parse, over everything.
                + formatMessage +
                "\n-optUnit value provided 1 is wrong, it should be between 2 to 13 as given in the help.\nHELP\n"
                "\n-optUnit value provided 14 is wrong, it should be between 2 to 13 as given in the help.\nHELP\n");
  // A rejected value makes the status 1 but does not end the parse, so the names that follow are
  // still stored.
  EXPECT_STREQ(S::pszOutputFile, L"out.bxt");
  EXPECT_STREQ(S::pszInputFile, L"a.zip.main.bxt");
}

TEST_F(TranslatorArchive, EachFurtherPairRepeatsTheMessagesBeforeIt) {
  // Every parse goes over everything before its archive pair again: -optUnit 1 speaks
  // and shows the help once in each parse that reaches it.
  const std::string unitMessage =
      "\n-optUnit value provided 1 is wrong, it should be between 2 to 13 as given in the help.\nHELP\n";
  // Two pairs mean three parses: the first stops at a.zip, the second at b.zip, the third reaches
  // the end. An argument before both pairs is therefore read three times, one between them twice
  // and one after them once.
  const struct {
    const char* name;
    Args arguments;
    int status;
    std::string out;
  } cases[] = {
      {"nothing to say", {L"-iformat", L"STEP", L"-iZip", L"a.zip", L"-iZip", L"b.zip", L"-o", L"out.bxt"}, 0, ""},
      {"a message between the pairs: in the second and third parse",
       {L"-iformat", L"STEP", L"-iZip", L"a.zip", L"-optUnit", L"1", L"-iZip", L"b.zip", L"-o", L"out.bxt"}, 1,
       unitMessage + unitMessage},
      {"a message before both pairs: in each of the three parses",
       {L"-optUnit", L"1", L"-iZip", L"a.zip", L"-iformat", L"STEP", L"-iZip", L"b.zip", L"-o", L"out.bxt"}, 1,
       unitMessage + unitMessage + unitMessage},
      {"a message after the last pair: in the third parse only",
       {L"-iformat", L"STEP", L"-iZip", L"a.zip", L"-iZip", L"b.zip", L"-optUnit", L"1", L"-o", L"out.bxt"}, 1,
       unitMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSettings();
    qora::test::ClearCompanionCalls();
    const Parsed parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.status, c.status);
    EXPECT_EQ(parsed.out, c.out);
    // Both answers are "-i", so the later pair replaces the input name set by the earlier one.
    EXPECT_STREQ(S::pszInputFile, L"b.zip.main.bxt");
    EXPECT_STREQ(S::pszInputFormat, "STEP");
    EXPECT_STREQ(S::pszOutputFile, L"out.bxt");
    // Arguments are read again but archives are not extracted again: an expanded pair has been
    // replaced by its answer before the next parse starts.
    EXPECT_EQ(Extractions().size(), 2u);
  }
}

TEST_F(TranslatorArchive, TheInnerParseMakesItsOwnRequiredFileCheck) {
  // The answer fills the input; the output is missing: the help, once.
  const Parsed parsed = Parse({L"-iZip", L"a.zip"});
  EXPECT_EQ(parsed.status, 1);
  // A single HELP shows that the outer parse does not repeat the check once the inner one has made
  // it.
  EXPECT_EQ(parsed.out, "HELP\n");
  EXPECT_TRUE(S::isOnlyBxtDump);
}

TEST_F(TranslatorArchive, TheCompanionsFailureIsTheStatusAndNothingElseHappens) {
  // 1 is also the parser's own error status; 3 and -2 show that the companion's value is passed on
  // unchanged, whatever its sign.
  for (int result : {1, 3, -2}) {
    SCOPED_TRACE(result);
    FreshSettings();
    qora::test::ClearCompanionCalls();
    qora::test::SetCompanionResult(result);
    {
      QORAArgParser parser(HelpMarker);
      // The output name is left out on purpose: if the required-file check ran after the failure,
      // it would print the help.
      const Parsed parsed = ParseWith(parser, {L"-iZip", L"a.zip", L"-iinfo"});
      EXPECT_EQ(parsed.status, result);
      EXPECT_EQ(parsed.out, "") << "no help from a required-file check";
      EXPECT_FALSE(S::displayInputDocumentInfo) << "later arguments are not parsed";
      EXPECT_FALSE(S::isOnlyBxtDump);
      EXPECT_EQ(Peer::TempDirectoryCount(parser), 0u);
    }
    EXPECT_TRUE(Releases().empty());
  }
}

TEST_F(TranslatorArchive, TwoArchivePairsRecordTwoDirectoriesReleasedInCommandLineOrder) {
  {
    QORAArgParser parser(HelpMarker);
    // Both pairs now answer "-o", so the second overwrites the output name of the first, and the
    // input has to come from a plain -i. Both directories must still be recorded.
    qora::test::SetCompanionOptionWord(L"-o");
    const Parsed parsed = ParseWith(parser, {L"-i", L"in.bxt", L"-oZip", L"first.zip", L"-iZip", L"second.zip"});
    EXPECT_EQ(parsed.status, 0);
    EXPECT_EQ(parsed.out, "");
    const auto extractions = Extractions();
    ASSERT_EQ(extractions.size(), 2u);
    EXPECT_EQ(extractions[0].path, L"first.zip");
    EXPECT_EQ(extractions[1].path, L"second.zip");
    EXPECT_STREQ(S::pszOutputFile, L"second.zip.main.bxt");
    EXPECT_EQ(Peer::TempDirectoryCount(parser), 2u);
  }
  const auto releases = Releases();
  ASSERT_EQ(releases.size(), 2u);
  // Numbers run on across tests, so the difference is compared and not the numbers themselves.
  EXPECT_EQ(DirectoryNumber(releases[1]), DirectoryNumber(releases[0]) + 1) << "first extracted, first released";
}

TEST_F(TranslatorArchive, ThousandsOfPairsAreExpandedInOrderOnASmallStack) {
  // Each pair is expanded and the whole vector parsed again, as many times as there are
  // pairs; neither the stack nor a copy of the vector may grow with each expansion.
  constexpr int kPairs = 3000;
  // 512 KiB shared by 3000 pairs leaves about 174 bytes for each, too little for a nested parse
  // per pair, so a recursive expansion would overflow this stack.
  constexpr std::size_t kStackBytes = 512 * 1024;
  Args arguments = {L"-o", L"out.bxt"};
  for (int i = 0; i < kPairs; ++i) {
    arguments.push_back(L"-iZip");
    arguments.push_back(L"a" + std::to_wstring(i) + L".zip");
  }
  Parsed parsed;
  {
    QORAArgParser parser(HelpMarker);
    ASSERT_TRUE(qora::testing::RunOnStackOf(kStackBytes, [&] { parsed = ParseWith(parser, arguments); }));
    EXPECT_EQ(parsed.status, 0);
    EXPECT_EQ(parsed.out, "");
    EXPECT_STREQ(S::pszInputFile, (L"a" + std::to_wstring(kPairs - 1) + L".zip.main.bxt").c_str());
    EXPECT_EQ(Peer::TempDirectoryCount(parser), static_cast<std::size_t>(kPairs));
    const auto extractions = Extractions();
    ASSERT_EQ(extractions.size(), static_cast<std::size_t>(kPairs));
    for (int i = 0; i < kPairs; ++i) {
      // ASSERT stops at the first wrong entry, where EXPECT could report thousands.
      ASSERT_EQ(extractions[static_cast<std::size_t>(i)].path, L"a" + std::to_wstring(i) + L".zip") << i;
    }
    EXPECT_TRUE(Releases().empty());
  }
  const auto releases = Releases();
  ASSERT_EQ(releases.size(), static_cast<std::size_t>(kPairs));
  for (std::size_t i = 1; i < releases.size(); ++i) {
    ASSERT_EQ(DirectoryNumber(releases[i]), DirectoryNumber(releases[i - 1]) + 1) << "first extracted, first released";
  }
}

TEST_F(TranslatorArchive, EachGetArgsExtractsAgainIntoANewDirectory) {
  {
    QORAArgParser parser(HelpMarker);
    EXPECT_EQ(ParseWith(parser, {L"-iZip", L"a.zip", L"-o", L"o.bxt"}).status, 0);
    // The arguments passed here are empty, yet a second extraction follows: the parser reads the
    // wide argument vector, which still holds the previous command line. The directories add up in
    // the parser until it is destroyed.
    EXPECT_EQ(parser.GetArgs(0, nullptr), 0);
    EXPECT_EQ(Peer::TempDirectoryCount(parser), 2u);
  }
  const auto releases = Releases();
  ASSERT_EQ(releases.size(), 2u);
  EXPECT_NE(releases[0], releases[1]);
}

TEST_F(TranslatorArchive, AnAnsweredWordThatIsNoOptionIsAnInvalidArgumentAndTheDirectoryStaysRecorded) {
  // The answer is parsed like a typed word, so the error names -model and not -iZip. The directory
  // was recorded before that, which is why it is still released.
  qora::test::SetCompanionOptionWord(L"-model");
  {
    QORAArgParser parser(HelpMarker);
    const Parsed parsed = ParseWith(parser, {L"-o", L"out.bxt", L"-iZip", L"a.zip", L"-iinfo"});
    EXPECT_EQ(parsed.status, 1);
    EXPECT_EQ(parsed.out, "*** Error : invalid argument (Arguments are case sensitive ) - -model\n");
    EXPECT_FALSE(S::displayInputDocumentInfo);
    EXPECT_EQ(Peer::TempDirectoryCount(parser), 1u);
  }
  EXPECT_EQ(Releases().size(), 1u) << "released once, although the parse failed";
}

TEST_F(TranslatorArchive, AnArchiveWordAsTheLastArgumentExtractsNothing) {
  // Both file names are present, so the help comes from the archive word lacking its value and not
  // from the required-file check.
  const Parsed parsed = Parse({L"-i", L"a.bxt", L"-o", L"b.bxt", L"-iZip"});
  EXPECT_EQ(parsed.status, 1);
  EXPECT_EQ(parsed.out, "HELP\n");
  EXPECT_TRUE(CompanionCalls().empty());
}

TEST_F(TranslatorArchive, ACopyTakesTheCallbackOnlySoEachDirectoryIsReleasedOnce) {
  {
    // Held by pointer so that the original can be destroyed at a chosen point, after its copies
    // are gone and the release list has been seen empty.
    auto original = std::make_unique<QORAArgParser>(HelpMarker);
    EXPECT_EQ(ParseWith(*original, {L"-iZip", L"a.zip"}).status, 1);  // no output name
    {
      QORAArgParser copy(*original);
      EXPECT_EQ(Peer::TempDirectoryCount(copy), 0u);
      // Starts without a callback, so the HELP it prints below can only have come through the
      // assignment.
      QORAArgParser assigned(nullptr);
      assigned = *original;
      EXPECT_EQ(Peer::TempDirectoryCount(assigned), 0u);
      // The copy shows the original's help.
      qora::test::OutputCapture capture;
      EXPECT_TRUE(copy.printHelp());
      EXPECT_TRUE(assigned.printHelp());
      EXPECT_EQ(capture.Out(), "HELP\nHELP\n");
    }
    EXPECT_TRUE(Releases().empty()) << "destroying the copies releases nothing";
    original.reset();
  }
  EXPECT_EQ(Releases().size(), 1u);
}

TEST_F(TranslatorArchive, AnAssignedParserKeepsAndReleasesItsOwnDirectories) {
  {
    QORAArgParser target(HelpMarker);
    EXPECT_EQ(ParseWith(target, {L"-iZip", L"a.zip", L"-o", L"o"}).status, 0);
    QORAArgParser source(nullptr);
    // Assignment must leave the target's own list alone. If the source's empty list replaced it,
    // the directory of a.zip would never be released.
    target = source;
    EXPECT_EQ(Peer::TempDirectoryCount(target), 1u);
    EXPECT_TRUE(Releases().empty());
  }
  EXPECT_EQ(Releases().size(), 1u);
}

// --- No companion on the search path.

class TranslatorArchiveAbsent : public qora::test::SettingsTest {};

TEST_F(TranslatorArchiveAbsent, TheLoadFailureEndsTheParseWithStatusOneAndNothingRecorded) {
  const std::string file = qora::platform::LibraryFileName("QORXSampleZipUtilities");
  int code = 0;
  // The test makes the same load attempt first to learn the error code, which depends on the
  // platform, and builds the expected message from it.
  ASSERT_EQ(qora::platform::LoadLibraryByName(file.c_str(), code), nullptr);
  const std::string expected =
      "\nQORAOP CAUTION : QORXLibrary::Load failed for " + file + " with error code = " + std::to_string(code) + " \n";
  QORAArgParser parser(HelpMarker);
  const Parsed parsed = ParseWith(parser, {L"-iformat", L"BXT", L"-iZip", L"a.zip", L"-iinfo", L"-o", L"b.bxt"});
  EXPECT_EQ(parsed.status, 1);
  EXPECT_EQ(parsed.out, "") << "no help from the required-file check";
  EXPECT_EQ(parsed.err, expected);
  EXPECT_EQ(Peer::TempDirectoryCount(parser), 0u);
  // -iformat stands before the pair and has taken effect; -iinfo and -o stand after it and were
  // not reached, so their settings keep the initial values.
  EXPECT_STREQ(S::pszInputFormat, "BXT");
  EXPECT_FALSE(S::displayInputDocumentInfo);
  EXPECT_STREQ(S::pszOutputFile, L"");
}

}  // namespace
