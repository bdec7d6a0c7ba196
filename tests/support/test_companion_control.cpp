// The test side of the recording test companion: reaches its control functions in the
// library that the bridge loads.
#include <string>

#include "archive/companion_bridge.h"
#include "platform/platform.h"
#include "test_companion.h"

namespace qora::test {
namespace {

// Looks up a control function by name in the library loaded under the bridge's own companion name,
// and yields null when the library cannot be loaded. The public functions all go through it, so
// with no control functions to find, the setters do nothing and the call list is empty. The cast
// is unchecked: each type given here must match the exported signature.
template <typename Function>
Function Control(const char* name) {
  int error = 0;
  const std::string file = platform::LibraryFileName(archive::kCompanionLibraryName);
  void* library = platform::LoadLibraryByName(file.c_str(), error);
  if (library == nullptr) return nullptr;
  return reinterpret_cast<Function>(platform::FindLibrarySymbol(library, name));
}

using CallsFunction = std::vector<CompanionCall>* (*)();

}  // namespace

bool RecordingCompanionLoaded() { return Control<CallsFunction>("QORXTest_Calls") != nullptr; }

void SetCompanionResult(int result) {
  if (auto set = Control<void (*)(int)>("QORXTest_SetResult")) set(result);
}

void SetCompanionOptionWord(const std::wstring& word) {
  if (auto set = Control<void (*)(const wchar_t*)>("QORXTest_SetOptionWord")) set(word.c_str());
}

std::vector<CompanionCall> CompanionCalls() {
  // Returns a copy, so a later ClearCompanionCalls does not alter a list the test already holds.
  auto calls = Control<CallsFunction>("QORXTest_Calls");
  return calls != nullptr ? *calls() : std::vector<CompanionCall>{};
}

void ClearCompanionCalls() {
  if (auto calls = Control<CallsFunction>("QORXTest_Calls")) calls()->clear();
}

}  // namespace qora::test
