// The platform layer: the only part of the library that knows which operating system it
// runs on. One implementation file per platform (platform_posix.cpp, platform_windows.cpp).
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qora::platform {

// --- The process's wide argument vector, program name first, released as one unit.
struct WideArgvReleaser {
  void operator()(wchar_t** argv) const noexcept;
};
using WideArgv = std::unique_ptr<wchar_t*[], WideArgvReleaser>;

// Splits the process command line into wide arguments. Null (count 0) when it cannot.
// Windows: CommandLineToArgvW(GetCommandLineW()). Linux: a copy of the arguments taken
// when the library was loaded (or /proc/self/cmdline), decoded losslessly from UTF-8.
wchar_t** AcquireWideArgv(int& count);
// Releases a vector from AcquireWideArgv (LocalFree on Windows); null is ignored.
void ReleaseWideArgv(wchar_t** argv) noexcept;

// Decodes one narrow argument of main's argv as the process's narrow encoding does
// (UTF-8 with byte escapes on Linux, the ANSI code page on Windows).
std::wstring DecodeNarrowArgument(const char* text);

// The UTF-8 form of wide text (WideCharToMultiByte with CP_UTF8 on Windows; the
// lossless encoding on Linux, so escaped bytes come back as they were).
std::string EncodeUtf8(std::wstring_view text);

// --- The companion library.
// The file name under which a library is loaded ("name.dll", "libname.so").
std::string LibraryFileName(std::string_view name);
// Loads a library by file name with the system loader's rules; null on failure, with
// the platform's own error value (GetLastError, errno) in errorCode. Never unloaded.
void* LoadLibraryByName(const char* fileName, int& errorCode);
void* FindLibrarySymbol(void* library, const char* symbol);

// --- Files.
// Opens a file by wide name and wide mode (_wfopen; the lossless UTF-8 name elsewhere).
FILE* OpenWide(const wchar_t* name, const wchar_t* mode);

// --- Console output. Text goes out exactly as given, whatever LC_CTYPE says.
enum class Stream { Out, Err };
void Write(Stream stream, std::wstring_view text);

// atoi's reading of narrow decimal text, the same on every runtime: leading white space,
// an optional sign, digits up to the first other character; 0 without digits; saturates
// at the int limits.
int NarrowToInt(const char* text);

// --- C runtime services that only Windows has.
// _wtoi: leading white space, an optional sign, decimal digits; 0 without digits;
// saturates at the int limits.
int WideToInt(const wchar_t* text);
// _wcsicmp: 0 when equal with ASCII letters folded; otherwise the sign of the first
// difference of the folded characters.
int WideCompareIgnoreCase(const wchar_t* a, const wchar_t* b);

// wcstombs under the "C" LC_CTYPE for the calling thread only, writing at most maxBytes.
// False when a character has no single-byte form there (dest then holds what was written
// before). Whatever happens, the LC_CTYPE every thread sees is as it was.
bool NarrowUnderCLocale(char* dest, const wchar_t* source, std::size_t maxBytes);

// --- The test seam: in-process tests only, never exported.
namespace testing {
// Replaces the process's wide argument vector; nullopt puts the real one back.
void SetProcessArguments(std::optional<std::vector<std::wstring>> arguments);
// Makes AcquireWideArgv fail until cleared.
void SetAcquisitionFails(bool fails);
}  // namespace testing

}  // namespace qora::platform
