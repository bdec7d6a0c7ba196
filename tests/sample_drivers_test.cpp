// The sample drivers as a user runs them: their own words (--help, -h, --version) answered
// with status 0 before the parser sees the command line, and every name they print shown
// with controls and bytes that are not UTF-8 escaped.
#include <string>
#include <vector>

#include "QORAopUtilitiesVersion.h"
#include "test_support.h"

namespace {

using qora::test::ProcessResult;
using qora::test::RunProcess;

struct DriverCase {
  const char* name;
  const char* driver;  // a path
  std::vector<std::string> arguments;
  int status;
  std::string out;  // the whole of standard output, or its start when outIsPrefix
  bool outIsPrefix;
  std::string err;
};

const std::string kTranslator = QORA_TEST_TRANSLATOR_DRIVER;
const std::string kNamed = QORA_TEST_NAMED_DRIVER;

const std::string kTranslatorHelpStart = "Usage: translator_driver -i <input> -o <output> [options]\n";
const std::string kNamedHelpStart =
    "Usage: named_driver -input <model> [-output <file>] [-tolerance <real>] [-verbosity <int>]\n";

// What the named driver prints for a model that does not exist, after its input line.
const std::string kNamedRest =
    "output     (none)\ntolerance  0.001\nverbosity  1\noverwrite  no\nids        0:\n"
    "first line (the model cannot be opened)\n";

// Why a file whose name has a control character cannot be opened: Windows refuses such names.
#ifdef _WIN32
const std::string kControlNameError = "Invalid argument";
#else
const std::string kControlNameError = "No such file or directory";
#endif

const DriverCase kCases[] = {
    {"translator_help", "translator", {"--help"}, 0, kTranslatorHelpStart, true, ""},
    {"translator_h", "translator", {"-h"}, 0, kTranslatorHelpStart, true, ""},
    {"translator_version", "translator", {"--version"}, 0, "translator_driver (QORAopUtilities) " QORAOP_VERSION_STRING "\n",
     false, ""},
    // Only alone are they the driver's own words: with more, the parser decides.
    {"translator_help_not_alone", "translator", {"--help", "-i", "a.bxt"}, 1,
     "*** Error : invalid argument (Arguments are case sensitive ) - --help\n", false,
     "translator_driver: the command line was not accepted (status 1)\n"},
    {"named_help", "named", {"--help"}, 0, kNamedHelpStart, true, ""},
    {"named_h", "named", {"-h"}, 0, kNamedHelpStart, true, ""},
    {"named_version", "named", {"--version"}, 0, "named_driver (QORAopUtilities) " QORAOP_VERSION_STRING "\n", false,
     ""},
    // A terminal's escape sequences in a name are shown, not obeyed.
    {"translator_c0_in_names", "translator", {"-i", "a\x1b[2J.bxt", "-o", "b\x07\x7f.bxt"}, 2,
     "input:   a\\x1b[2J.bxt (text)\noutput:  b\\x07\\x7f.bxt (text)\nchanged: nothing\n", false,
     "translator_driver: cannot open the input file a\\x1b[2J.bxt: " + kControlNameError + "\n"},
    {"translator_c0_in_texts", "translator", {"-i", "a.bxt", "-iformat", "B\x1b" "c", "-ounit", "\x1b[m", "-o", "b.bxt"},
     2,
     "input:   a.bxt (text)\noutput:  b.bxt (text)\nformats: B\\x1bc -> (by extension)\n"
     "units:   source -, target \\x1b[m, output file -\nchanged: nothing\n",
     false, "translator_driver: cannot open the input file a.bxt: No such file or directory\n"},
    {"named_c0_in_names", "named", {"-input", "m\x1b]0;t\x07.bxt", "-output", "\x1b" "c"}, 0,
     "input      m\\x1b]0;t\\x07.bxt (11 characters)\noutput     \\x1bc\ntolerance  0.001\nverbosity  1\n"
     "overwrite  no\nids        0:\nfirst line (the model cannot be opened)\n",
     false, ""},
    {"named_c0_in_ids", "named", {"-input", "m.bxt", "-ids", "3,\x1b[2J"}, 2, "", false,
     "named_driver: -ids \"3,\\x1b[2J\": every comma-separated piece must begin with a number\n"},
#ifndef _WIN32
    // C1 controls (U+009B is a one-character escape sequence) and bytes that are not
    // UTF-8 (Linux passes them through; a Windows command line is wide text).
    {"translator_c1_and_bytes", "translator", {"-i", "a\xc2\x9b" "2J\xff.bxt", "-o", "\xc2\x9d" "0;x\xc2\x9c.bxt"}, 2,
     "input:   a\\xc2\\x9b2J\\xff.bxt (text)\noutput:  \\xc2\\x9d0;x\\xc2\\x9c.bxt (text)\nchanged: nothing\n", false,
     "translator_driver: cannot open the input file a\\xc2\\x9b2J\\xff.bxt: No such file or directory\n"},
    // Valid UTF-8 beyond the controls is shown as it is; truncated, overlong and
    // surrogate forms are escaped byte by byte.
    {"named_c1_and_bytes", "named", {"-input", "\xc3\xa9\xc2\xa0\xc2\x85\xe2\x82\xed\xa0\x80\xc0\xaf\xf4\x90\x80\x80.bxt"},
     0,
     "input      \xc3\xa9\xc2\xa0\\xc2\\x85\\xe2\\x82\\xed\\xa0\\x80\\xc0\\xaf\\xf4\\x90\\x80\\x80.bxt (18 characters)\n" +
         kNamedRest,
     false, ""},
#endif
};

class SampleDriver : public ::testing::TestWithParam<DriverCase> {};

TEST_P(SampleDriver, ShowsWhatItShould) {
  const DriverCase& c = GetParam();
  const ProcessResult result = RunProcess(std::string(c.driver) == "translator" ? kTranslator : kNamed, c.arguments);
  EXPECT_EQ(result.status, c.status);
  if (c.outIsPrefix) {
    EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
  } else {
    EXPECT_EQ(result.out, c.out);
  }
  EXPECT_EQ(result.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Words, SampleDriver, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DriverCase>& row) { return row.param.name; });

}  // namespace
