// The translator parser in a real process: translator_probe is spawned with exact
// command lines, and what GetArgs made of the process's own command line is compared.
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace {

using qora::test::HelperProgram;
using qora::test::ProcessResult;
using qora::test::RunProcess;

struct ProbeCase {
  std::vector<std::string> arguments;  // UTF-8
  int status;
  std::string out;
};

// The probe's report after the messages: every line but the first and the last shows
// one setting; the others are at their initial values unless the case says so.
std::string Report(int status, const std::string& i, const std::string& o, const std::string& log = "",
                   const std::string& view = "", const std::string& tail = "text=1 brix=-1 onlyDump=0 progress=1\n") {
  return "status=" + std::to_string(status) + "\ni=" + i + "\no=" + o + "\nlog=" + log + "\nview=" + view +
         "\niformat=\noformat=\nounit=\nunit=\n" + tail;
}

const ProbeCase kCases[] = {
    // Letters outside ASCII, in a path with a space.
    {{"-i", "dir/\xC3\xA9\xE4\xB8\xAD.bxt", "-o", "out \xC3\xA9.bxb", "-TranslateViewName", "\xE8\xA6\x96 \xC3\xA9"},
     0,
     Report(0, "dir/\\u{e9}\\u{4e2d}.bxt", "out \\u{e9}.bxb", "", "\\u{8996} \\u{e9}",
            "text=1 brix=0 onlyDump=0 progress=1\n")},
    // Spaces, quotes and trailing backslashes come through as they were typed.
    {{"-i", "C:\\in dir\\model.abxb", "-o", "C:\\out dir\\", "-TranslateViewName", "say \"hi\" \\\"x\\\"", "-log",
      "a\\\\"},
     0,
     Report(0, "C:\\\\in dir\\\\model.abxb", "C:\\\\out dir\\\\", "a\\\\\\\\", "say \"hi\" \\\\\"x\\\\\"",
            "text=0 brix=1 onlyDump=0 progress=1\n")},
    // An empty value is a value: the output name stays empty and is then required.
    {{"-i", "a.bxt", "-o", "", "-log", ""},
     1,
     "HELP\n" + Report(1, "a.bxt", "", "", "", "text=1 brix=0 onlyDump=1 progress=1\n")},
    // An empty argument where an option is expected is an invalid argument.
    {{"-i", "a.bxt", "-o", "b.bxt", "", "-noprogress"},
     1,
     "*** Error : invalid argument (Arguments are case sensitive ) - \n" + Report(1, "a.bxt", "b.bxt")},
    {{"-\xC3\xBC", "x"},
     1,
     "*** Error : invalid argument (Arguments are case sensitive ) - -\xC3\xBC\n" + Report(1, "", "")},
    {{}, 1, "HELP\n" + Report(1, "", "")},
    {{"-i", "a.bxt", "-o", "b.bxt", "-iformat", "\xE4\xB8\xAD BXT"},
     1,
     "Input format (\xE4\xB8\xAD BXT) contained invalid characters\n" +
         Report(1, "a.bxt", "b.bxt", "", "", "text=1 brix=0 onlyDump=0 progress=1\n")},
};

TEST(TranslatorProcess, GetArgsTakesTheProcessCommandLineExactly) {
  for (const ProbeCase& c : kCases) {
    const ProcessResult result = RunProcess(HelperProgram("translator_probe"), c.arguments);
    std::string described;
    for (const auto& argument : c.arguments) described += "[" + argument + "]";
    SCOPED_TRACE(described);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
}

TEST(TranslatorProcess, ADriverThatChangesItsArgvChangesNothingGetArgsSees) {
  for (const ProbeCase& c : kCases) {
    const ProcessResult plain = RunProcess(HelperProgram("translator_probe"), c.arguments);
    const ProcessResult scribbled =
        RunProcess(HelperProgram("translator_probe"), c.arguments, {{"QORA_PROBE_SCRIBBLE", "1"}});
    EXPECT_EQ(scribbled.status, plain.status);
    EXPECT_EQ(scribbled.out, plain.out);
    EXPECT_EQ(scribbled.out, c.out);
  }
}

}  // namespace
