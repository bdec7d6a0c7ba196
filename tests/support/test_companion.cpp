// The recording test companion: exports the two entry points of QORXSampleZipUtilities.
// Extraction answers the configured option word, "<archive>.main.bxt" as the file and
// "tempdir-N" as the directory (N counts the extractions), and records the call; the
// configuration can also come from the environment (QORX_TEST_RESULT, QORX_TEST_WORD),
// and QORX_TEST_LOG names a file to which every call is appended as a line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "test_companion.h"

#if defined(_WIN32)
#define QORX_TEST_EXPORT extern "C" __declspec(dllexport)
#else
#define QORX_TEST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

struct State {
  std::mutex mutex;
  std::vector<qora::test::CompanionCall> calls;
  bool resultSet = false;
  int result = 0;
  std::wstring word;
  int extractions = 0;
};

State& GetState() {
  static State state;
  return state;
}

std::wstring FromEnvironment(const char* name, const wchar_t* fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr) return fallback;
  return std::wstring(value, value + std::strlen(value));
}

void Log(const char* kind, const wchar_t* text, bool flag) {
  const char* path = std::getenv("QORX_TEST_LOG");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s %ls %d\n", kind, text, flag ? 1 : 0);
    std::fclose(file);
  }
}

void CopyOut(wchar_t* buffer, const std::wstring& text) { std::wmemcpy(buffer, text.c_str(), text.size() + 1); }

}  // namespace

QORX_TEST_EXPORT int ExtractUtilFunction(const wchar_t* archivePath, wchar_t* optionWord, wchar_t* filePath,
                                         wchar_t* directory, bool withPathChange) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.calls.push_back({true, archivePath, optionWord, filePath, directory, withPathChange});
  Log("extract", archivePath, withPathChange);
  int result = state.result;
  if (!state.resultSet) {
    const char* configured = std::getenv("QORX_TEST_RESULT");
    result = configured != nullptr ? std::atoi(configured) : 0;
  }
  if (result != 0) return result;
  const std::wstring word = !state.word.empty() ? state.word : FromEnvironment("QORX_TEST_WORD", L"-i");
  CopyOut(optionWord, word);
  CopyOut(filePath, std::wstring(archivePath) + L".main.bxt");
  CopyOut(directory, L"tempdir-" + std::to_wstring(++state.extractions));
  return 0;
}

QORX_TEST_EXPORT int ReleaseDocument(const wchar_t* directory) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.calls.push_back({false, directory, nullptr, nullptr, nullptr, false});
  Log("release", directory, false);
  return 0;
}

QORX_TEST_EXPORT void QORXTest_SetResult(int result) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.resultSet = true;
  state.result = result;
}

QORX_TEST_EXPORT void QORXTest_SetOptionWord(const wchar_t* word) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.word = word;
}

QORX_TEST_EXPORT std::vector<qora::test::CompanionCall>* QORXTest_Calls() { return &GetState().calls; }
