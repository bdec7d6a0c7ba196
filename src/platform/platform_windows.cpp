// The platform layer on Windows: the process's own wide command line, LoadLibraryA,
// _wfopen and the C runtime's _wtoi and _wcsicmp.
#if defined(_WIN32)

#include <windows.h>
#include <io.h>
#include <shellapi.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform.h"
#include "platform_internal.h"

namespace qora::platform {
namespace {

std::string ConvertFromWide(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace

namespace detail {
void* AllocateArgvBlock(std::size_t bytes) noexcept { return LocalAlloc(LMEM_FIXED, bytes); }
}  // namespace detail

wchar_t** AcquireWideArgv(int& count) {
  count = 0;
  if (detail::TestAcquisitionFails()) return nullptr;
  if (const auto& seam = detail::TestArguments()) return detail::BuildArgvBlock(*seam, count);
  int n = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &n);
  if (argv != nullptr) count = n;
  return argv;
}

void ReleaseWideArgv(wchar_t** argv) noexcept {
  if (argv != nullptr) LocalFree(argv);
}

std::wstring DecodeNarrowArgument(const char* text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), length);
  out.resize(static_cast<std::size_t>(length - 1));
  return out;
}

std::string EncodeUtf8(std::wstring_view text) { return ConvertFromWide(CP_UTF8, text); }

std::string LibraryFileName(std::string_view name) { return std::string(name) + ".dll"; }

void* LoadLibraryByName(const char* fileName, int& errorCode) {
  HMODULE library = LoadLibraryA(fileName);
  errorCode = library == nullptr ? static_cast<int>(GetLastError()) : 0;
  return reinterpret_cast<void*>(library);
}

void* FindLibrarySymbol(void* library, const char* symbol) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}

FILE* OpenWide(const wchar_t* name, const wchar_t* mode) { return _wfopen(name, mode); }

void Write(Stream stream, std::wstring_view text) {
  FILE* file = stream == Stream::Out ? stdout : stderr;
  HANDLE handle = GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (_isatty(_fileno(file)) && GetConsoleMode(handle, &mode)) {
    // A console shows wide text as it is; the C runtime would stop at the first
    // character its code page cannot convert.
    std::fflush(file);
    DWORD written = 0;
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::string bytes = ConvertFromWide(CP_UTF8, text);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
}

int WideToInt(const wchar_t* text) { return _wtoi(text); }

int WideCompareIgnoreCase(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }

bool NarrowUnderCLocale(char* dest, const wchar_t* source, std::size_t maxBytes) {
  // msvcrt has no per-thread locale: switch LC_CTYPE for the conversion and put back
  // exactly the name that was current, however long it is.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  std::setlocale(LC_CTYPE, "C");
  const std::size_t written = std::wcstombs(dest, source, maxBytes);
  std::setlocale(LC_CTYPE, previous.c_str());
  return written != static_cast<std::size_t>(-1);
}

}  // namespace qora::platform

#endif  // _WIN32
