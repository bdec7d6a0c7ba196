// The named-argument parser's implementation class: the accepted names, the values captured for
// them, the found flags and the temporary directories of archive arguments.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "QORAopUtilities.h"
#include "archive/temporary_directories.h"

class QORAopArgParserImpl {
 public:
  // Stores the names (count of them; none when count <= 0) and the help callback; with
  // setUserLocale true then sets the whole C locale to the user's default, for good.
  QORAopArgParserImpl(int count, const char* const* names, QORAHelpCallback help, bool setUserLocale);
  // Releases whatever directories are still recorded (see ReleaseTemporaryDirectories).
  ~QORAopArgParserImpl();
  QORAopArgParserImpl(const QORAopArgParserImpl&) = delete;
  QORAopArgParserImpl& operator=(const QORAopArgParserImpl&) = delete;

  // The first registered position whose name has exactly these bytes; -1 and false when
  // there is none.
  bool FindName(const char* name, int& position) const;

  // The pair parser: takes name/value pairs from the end of argv (argc entries, program
  // name first), advancing each name entry by one character. True when every pair was
  // understood; otherwise the help has been shown (apart from argc <= 0 and a failed
  // acquisition of the wide argument vector) and the pairs after the failure stay.
  bool Parse(int argc, char** argv);

  // Calls the help callback (true) or prints the registration reminder (false).
  bool Help() const;

  // Extracts an archive through the companion and fills the option that the answered
  // option word names; moves valuePosition back by two (archive_argument.cpp). False, valuePosition unchanged,
  // when the extraction fails (nothing recorded) or the answered word is not a
  // registered name (the directory stays recorded).
  bool ExpandArchiveArgument(const wchar_t* archivePath, int& valuePosition, bool withPathChange);

  // Hands every recorded directory to RemoveTempDirectory, first to last, exactly once.
  void ReleaseTemporaryDirectories();

  // The typed reads behind the public getters: false, output untouched, for a name that
  // is not registered or was not given.
  bool GetString(const char* name, const char*& value) const;
  bool GetWString(const char* name, const wchar_t*& value) const;
  bool GetInteger(const char* name, int& value) const;
  bool GetDouble(const char* name, double& value) const;
  bool GetBoolean(const char* name, bool& value) const;
  bool GetArray(const char* name, std::vector<int>& values) const;

  // What the tests inspect.
  std::size_t TemporaryDirectoryCount() const { return temporaryDirectories_.size(); }

 private:
  // The position of a registered name that was given, or -1.
  int FoundPosition(const char* name) const;
  // Stores one captured pair at position.
  void Capture(int position, std::string narrow, std::wstring wide);

  int count_;
  std::vector<std::string> names_;
  std::vector<std::string> values_;
  std::vector<std::wstring> wideValues_;
  std::vector<unsigned char> found_;
  QORAHelpCallback help_;
  qora::archive::TemporaryDirectoryList temporaryDirectories_;
  // Name to its first registered position; the keys view the strings of names_, which
  // never move after construction.
  std::unordered_map<std::string_view, int> firstPosition_;
};
