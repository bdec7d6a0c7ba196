// The tests' door to the translator parser's private members.
#pragma once

#include <cstddef>

#include "QORAopUtilities.h"

// Forwards static calls to private members of QORAArgParser, which must name this class as a
// friend for it to compile. The parser is passed in by the test, so the peer holds no state and
// several calls can act on one parser in turn.
class QORAArgParserTestPeer {
 public:
  // Passes 0 and a null pointer as the narrow arguments; count and argv are references, so the
  // results land in the caller's variables.
  static int GetConvertedArgs(QORAArgParser& p, int& count, wchar_t**& argv) {
    return p.GetConvertedArgs(0, nullptr, count, argv);
  }
  static int ParseConvertedArgs(QORAArgParser& p, int count, wchar_t** argv) {
    return p.ParseConvertedArgs(count, argv);
  }
  static void FreeConvertedArgs(QORAArgParser& p, int count, wchar_t** argv) { p.FreeConvertedArgs(count, argv); }
  static int validateArgCount(QORAArgParser& p, int count) { return p.validateArgCount(count); }
  static int validateRequiredFilenames(QORAArgParser& p) { return p.validateRequiredFilenames(); }
  static void ReleaseDocument(QORAArgParser& p, const wchar_t* directory) { p.ReleaseDocument(directory); }
  static int GetInputFormat(QORAArgParser& p, const wchar_t* value, char* dest, std::size_t size) {
    return p.GetInputFormat(value, dest, size);
  }
  static int GetOutputFormat(QORAArgParser& p, const wchar_t* value, char* dest, std::size_t size) {
    return p.GetOutputFormat(value, dest, size);
  }
  static std::size_t TempDirectoryCount(const QORAArgParser& p) { return p.tempDirectories_.size(); }
};
