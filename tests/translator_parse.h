// What the translator parser's tests share: one parse of a command line through the
// argument seam, with a help callback that leaves a marker in the output.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "QORAopUtilities.h"
#include "test_support.h"

namespace qora::test {

// The help callback of these tests: the output shows how often the help was shown.
inline void HelpMarker() { std::fputs("HELP\n", stdout); }

struct Parsed {
  int status = -1;
  std::string out;
  std::string err;
};

// Parses "prog" followed by arguments with GetArgs(0, nullptr) on a parser whose help is
// help, capturing what it prints.
inline Parsed ParseWith(QORAArgParser& parser, const std::vector<std::wstring>& arguments) {
  std::vector<std::wstring> commandLine = {L"prog"};
  commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
  SetCommandLine(commandLine);
  Parsed parsed;
  OutputCapture capture;
  parsed.status = parser.GetArgs(0, nullptr);
  parsed.out = capture.Out();
  parsed.err = capture.Err();
  return parsed;
}

inline Parsed Parse(const std::vector<std::wstring>& arguments, QORAHelpCallback help = HelpMarker) {
  QORAArgParser parser(help);
  return ParseWith(parser, arguments);
}

// Puts the settings record back to its values at load, between the cases of a table.
inline void FreshSettings() { settings::Restore(settings::Initial()); }

// The arguments of a case, for the failure messages of a table.
inline std::string Describe(const std::vector<std::wstring>& arguments) {
  std::string text;
  for (const auto& argument : arguments) {
    if (!text.empty()) text += ' ';
    text += argument.size() > 40 ? Utf8(argument.substr(0, 20)) + "...(" + std::to_string(argument.size()) + ")"
                                 : "'" + Utf8(argument) + "'";
  }
  return text;
}

}  // namespace qora::test
