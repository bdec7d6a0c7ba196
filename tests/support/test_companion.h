// The control interface of the recording test companion, a stand-in for
// QORXSampleZipUtilities built by the tests: it records every call and answers as told.
#pragma once

#include <string>
#include <vector>

namespace qora::test {

struct CompanionCall {
  bool isExtract = false;          // false: a release
  std::wstring path;               // the archive path, or the directory released
  const void* optionWord = nullptr;
  const void* filePath = nullptr;
  const void* directory = nullptr;
  bool withPathChange = false;
};

// Reaches the companion that the bridge loads (the same library, by the same name);
// false when it is not the recording test companion.
bool RecordingCompanionLoaded();
// What extraction returns from now on (0 by default).
void SetCompanionResult(int result);
// The option word answered by extraction ("-i" by default).
void SetCompanionOptionWord(const std::wstring& word);
std::vector<CompanionCall> CompanionCalls();
void ClearCompanionCalls();

}  // namespace qora::test
