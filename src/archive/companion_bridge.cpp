// Loading the companion library by name, and the two exported functions that reach it.
#include "companion_bridge.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "QORAopUtilities.h"
#include "console.h"
#include "messages.h"
#include "platform/platform.h"

namespace qora::archive {
namespace {

constexpr std::size_t kFileNameBytes = 256;
// The fixed text of the load message and the file name.
constexpr std::size_t kLoadMessageBytes = 2 * kFileNameBytes;

}  // namespace

void FindLibraryFunctionAddress(const char* libraryName, const char* entryPoint, void*& address) {
  char fileName[kFileNameBytes] = {};
  if (libraryName != nullptr && libraryName[0] != '\0') {
    const std::string name = platform::LibraryFileName(libraryName);
    if (name.size() < kFileNameBytes) std::memcpy(fileName, name.c_str(), name.size() + 1);
  }
  if (fileName[0] == '\0') return;

  int errorCode = 0;
  void* library = platform::LoadLibraryByName(fileName, errorCode);
  if (library == nullptr) {
    char message[kLoadMessageBytes] = {};
    std::snprintf(message, sizeof message, messages::kLoadFailed, fileName);
    console::PrintNarrow(platform::Stream::Err, messages::kLoadFailedCode, message, errorCode);
    return;
  }
  // The library stays loaded for the life of the process: the directories it made are
  // released through it later, and nothing it hands out may outlive its code.
  address = nullptr;
  address = platform::FindLibrarySymbol(library, entryPoint);
  if (address == nullptr) console::PrintNarrow(platform::Stream::Out, messages::kNoFunction, entryPoint);
}

}  // namespace qora::archive

extern "C" int LoadZipUtilsLibrary(const wchar_t* archivePath, wchar_t* optionWord, wchar_t* filePath,
                                   wchar_t* directory, bool withPathChange) {
  qora::archive::ExtractFunction extract = nullptr;
  qora::archive::FindLibraryFunction(qora::archive::kCompanionLibraryName, qora::archive::kExtractEntryPoint, extract);
  if (extract == nullptr) return 1;
  return extract(archivePath, optionWord, filePath, directory, withPathChange);
}

extern "C" int RemoveTempDirectory(const wchar_t* directory) {
  qora::archive::ReleaseFunction release = nullptr;
  qora::archive::FindLibraryFunction(qora::archive::kCompanionLibraryName, qora::archive::kReleaseEntryPoint, release);
  if (release == nullptr) return 0;
  return release(directory);
}
