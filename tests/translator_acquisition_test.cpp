// The acquisition of the wide argument vector around the option loop: GetArgs ignores
// its arguments, a failed acquisition, and GetConvertedArgs / FreeConvertedArgs.
#include <cwchar>
#include <string>
#include <vector>

#include "QORAopUtilities.h"
#include "parser_peer.h"
#include "translator_parse.h"

namespace {

using qora::test::HelpMarker;
using qora::test::OutputCapture;
using qora::test::SetCommandLine;
using qora::test::SetCommandLineFails;
using Peer = QORAArgParserTestPeer;
using S = QORAArgParser;

// Follows the wide argument vector from its acquisition to its release, with SetCommandLine
// supplying the process command line and SetCommandLineFails making the acquisition fail. GetArgs
// is tested as a whole, and the peer reaches its steps one by one: GetConvertedArgs fills the
// count and the vector, ParseConvertedArgs reads them and FreeConvertedArgs gives the vector back.
// The target pointer must be null on entry, and the vector is freed only after the parse.
class Acquisition : public qora::test::SettingsTest {};

TEST_F(Acquisition, GetArgsReadsTheProcessCommandLineAndNeverItsOwnArguments) {
  SetCommandLine({L"prog", L"-i", L"a.bxt", L"-o", L"b.bxt"});
  char program[] = "prog";
  // This word is no option, so reading the passed argv would end in an error instead of status 0.
  char bogus[] = "-bogus";
  char* argv[] = {program, bogus, nullptr};
  QORAArgParser parser(HelpMarker);
  OutputCapture capture;
  EXPECT_EQ(parser.GetArgs(2, argv), 0);
  EXPECT_EQ(parser.GetArgs(0, nullptr), 0);
  EXPECT_EQ(capture.Out(), "");
  EXPECT_STREQ(S::pszInputFile, L"a.bxt");
}

TEST_F(Acquisition, AFailedAcquisitionPrintsItsMessageWithoutLineEndAndParsesNothing) {
  SetCommandLine({L"prog", L"-i", L"a.bxt"});
  SetCommandLineFails(true);
  QORAArgParser parser(HelpMarker);
  OutputCapture capture;
  EXPECT_EQ(parser.GetArgs(0, nullptr), 1);
  EXPECT_EQ(capture.Out(), "Unable to convert one or more arguments to wide character form");
  EXPECT_STREQ(S::pszInputFile, L"");
  // A missing output name sets this flag during the check, so false means the check was skipped.
  EXPECT_FALSE(S::isOnlyBxtDump) << "the required-file check did not run";
}

TEST_F(Acquisition, ConvertedArgsComeAsTheProcessVectorAndParseAsGetArgsDoes) {
  SetCommandLine({L"prog", L"-i", L"\u00e9 \u4e2d.bxt", L"-o", L""});
  QORAArgParser parser(HelpMarker);
  // Starts at a wrong value so that the count must really be written.
  int count = 99;
  wchar_t** argv = nullptr;
  OutputCapture capture;
  ASSERT_EQ(Peer::GetConvertedArgs(parser, count, argv), 0);
  // The program name and four arguments; the empty output name keeps an entry of its own.
  ASSERT_EQ(count, 5);
  ASSERT_NE(argv, nullptr);
  EXPECT_STREQ(argv[0], L"prog");
  EXPECT_STREQ(argv[2], L"\u00e9 \u4e2d.bxt");
  EXPECT_STREQ(argv[4], L"");
  // An empty output name is refused by the required-file check.
  EXPECT_EQ(Peer::ParseConvertedArgs(parser, count, argv), 1);
  Peer::FreeConvertedArgs(parser, count, argv);
  EXPECT_EQ(capture.Out(), "HELP\n");
  // Read after the vector was given back, so the setting must not point into it.
  EXPECT_STREQ(S::pszInputFile, L"\u00e9 \u4e2d.bxt");
}

TEST_F(Acquisition, ATargetThatIsNotNullIsRefusedAndLeftAsItWas) {
  SetCommandLine({L"prog", L"-i", L"a.bxt"});
  QORAArgParser parser(HelpMarker);
  wchar_t* entries[] = {nullptr};
  wchar_t** argv = entries;
  // Starts nonzero to show that the count is cleared even when the target is refused.
  int count = 7;
  OutputCapture capture;
  EXPECT_EQ(Peer::GetConvertedArgs(parser, count, argv), 1);
  EXPECT_EQ(capture.Out(), "Target of conversion not NULL\n");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(argv, entries);
}

TEST_F(Acquisition, AFailedConversionLeavesTheTargetNullAndTheCountZero) {
  SetCommandLineFails(true);
  QORAArgParser parser(HelpMarker);
  wchar_t** argv = nullptr;
  int count = 7;
  OutputCapture capture;
  EXPECT_EQ(Peer::GetConvertedArgs(parser, count, argv), 1);
  EXPECT_EQ(capture.Out(), "Unable to convert one or more arguments to wide character form");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(argv, nullptr);
}

TEST_F(Acquisition, TheLoopItselfRefusesACountBelowTwo) {
  QORAArgParser parser(HelpMarker);
  wchar_t program[] = L"prog";
  wchar_t* argv[] = {program, nullptr};
  for (int count : {1, 0, -1}) {
    // A fresh capture for each count, so that each call has to show the help exactly once.
    OutputCapture capture;
    EXPECT_EQ(Peer::ParseConvertedArgs(parser, count, argv), 1) << count;
    EXPECT_EQ(capture.Out(), "HELP\n") << count;
  }
  EXPECT_FALSE(S::isOnlyBxtDump) << "the required-file check did not run";
}

}  // namespace
