// The bridge to the companion library QORXSampleZipUtilities: loaded by name at every
// call and never unloaded, so a companion added or removed between calls takes effect
// at the next one.
#pragma once

namespace qora::archive {

inline constexpr const char* kCompanionLibraryName = "QORXSampleZipUtilities";
inline constexpr const char* kExtractEntryPoint = "ExtractUtilFunction";
inline constexpr const char* kReleaseEntryPoint = "ReleaseDocument";

using ExtractFunction = int (*)(const wchar_t* archivePath, wchar_t* optionWord, wchar_t* filePath,
                                wchar_t* directory, bool withPathChange);
using ReleaseFunction = int (*)(const wchar_t* directory);

// Loads libraryName (with the platform's prefix and suffix) and looks entryPoint up. A
// failed load prints its message on standard error and leaves address untouched; a
// loaded library sets address to the entry point, or to null (with its message on
// standard output) when it has none. An empty name loads nothing and prints nothing.
void FindLibraryFunctionAddress(const char* libraryName, const char* entryPoint, void*& address);

template <typename Function>
void FindLibraryFunction(const char* libraryName, const char* entryPoint, Function& function) {
  void* address = reinterpret_cast<void*>(function);
  FindLibraryFunctionAddress(libraryName, entryPoint, address);
  function = reinterpret_cast<Function>(address);
}

}  // namespace qora::archive
