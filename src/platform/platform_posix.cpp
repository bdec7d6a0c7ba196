// The platform layer on Linux (and other POSIX systems with glibc-style initialisers).
#if !defined(_WIN32)

#include <dlfcn.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>

#include "lossless_utf8.h"
#include "platform.h"
#include "platform_internal.h"

namespace qora::platform {
namespace {

// The arguments as the process received them, copied when the library is loaded: glibc
// hands argc, argv and envp to the initialisers of every shared object, and the driver
// may change its own argv later. Plain data, so it is ready before any C++ initialiser;
// kept for the life of the process.
struct ArgumentSnapshot {
  int count;
  char** arguments;
};
ArgumentSnapshot g_snapshot = {0, nullptr};

__attribute__((constructor)) void CaptureArguments(int argc, char** argv, char**) {
  if (argc <= 0 || argv == nullptr) return;
  auto** copy = static_cast<char**>(std::calloc(static_cast<std::size_t>(argc), sizeof(char*)));
  if (copy == nullptr) return;
  for (int i = 0; i < argc; ++i) {
    copy[i] = strdup(argv[i] != nullptr ? argv[i] : "");
    if (copy[i] == nullptr) {
      for (int j = 0; j < i; ++j) std::free(copy[j]);
      std::free(copy);
      return;
    }
  }
  g_snapshot = {argc, copy};
}

// The fallback: the kernel's copy of the arguments, NUL-separated.
bool ReadProcCmdline(std::vector<std::wstring>& out) {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  if (!file) return false;
  const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    out.push_back(text::DecodeUtf8Lossless(std::string_view(all).substr(start, end - start)));
    start = end + 1;
  }
  return !out.empty();
}

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + (L'a' - L'A')) : c; }

}  // namespace

namespace detail {
void* AllocateArgvBlock(std::size_t bytes) noexcept { return std::malloc(bytes); }
}  // namespace detail

wchar_t** AcquireWideArgv(int& count) {
  count = 0;
  if (detail::TestAcquisitionFails()) return nullptr;
  if (const auto& seam = detail::TestArguments()) return detail::BuildArgvBlock(*seam, count);
  std::vector<std::wstring> arguments;
  if (g_snapshot.arguments != nullptr) {
    arguments.reserve(static_cast<std::size_t>(g_snapshot.count));
    for (int i = 0; i < g_snapshot.count; ++i) arguments.push_back(text::DecodeUtf8Lossless(g_snapshot.arguments[i]));
  } else if (!ReadProcCmdline(arguments)) {
    return nullptr;
  }
  return detail::BuildArgvBlock(arguments, count);
}

void ReleaseWideArgv(wchar_t** argv) noexcept { std::free(argv); }

std::wstring DecodeNarrowArgument(const char* text) { return text::DecodeUtf8Lossless(text); }

std::string EncodeUtf8(std::wstring_view text) { return text::EncodeUtf8Lossless(text); }

std::string LibraryFileName(std::string_view name) { return "lib" + std::string(name) + ".so"; }

void* LoadLibraryByName(const char* fileName, int& errorCode) {
  errno = 0;
  void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  errorCode = library == nullptr ? errno : 0;
  return library;
}

void* FindLibrarySymbol(void* library, const char* symbol) { return dlsym(library, symbol); }

FILE* OpenWide(const wchar_t* name, const wchar_t* mode) {
  const std::string narrowName = text::EncodeUtf8Lossless(name);
  const std::string narrowMode = text::EncodeUtf8Lossless(mode);
  return std::fopen(narrowName.c_str(), narrowMode.c_str());
}

void Write(Stream stream, std::wstring_view text) {
  FILE* file = stream == Stream::Out ? stdout : stderr;
  if (fwide(file, 0) > 0) {
    // The driver made the stream wide-oriented: bytes would be dropped, so stay wide.
    for (wchar_t c : text) std::fputwc(c, file);
    return;
  }
  const std::string bytes = text::EncodeUtf8Lossless(text);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
}

int WideToInt(const wchar_t* text) { return detail::ReadDecimal(text); }

int WideCompareIgnoreCase(const wchar_t* a, const wchar_t* b) {
  for (;; ++a, ++b) {
    const wchar_t x = FoldAscii(*a);
    const wchar_t y = FoldAscii(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == L'\0') return 0;
  }
}

bool NarrowUnderCLocale(char* dest, const wchar_t* source, std::size_t maxBytes) {
  // A per-thread "C" locale: the same answer as switching LC_CTYPE for the process,
  // without changing what other threads see, and some twenty times cheaper.
  static const locale_t cLocale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  if (cLocale == static_cast<locale_t>(nullptr)) return false;
  const locale_t previous = uselocale(cLocale);
  const std::size_t written = std::wcstombs(dest, source, maxBytes);
  uselocale(previous);
  return written != static_cast<std::size_t>(-1);
}

}  // namespace qora::platform

#endif  // !_WIN32
