// Shared pieces of the fuzz targets.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace qora::fuzz {

std::vector<std::string> SplitArguments(const std::uint8_t* data, std::size_t size) {
  // Starting with one empty argument keeps back() valid: the bytes a, NUL, NUL, b give "a", "",
  // "b", and no bytes give one empty argument.
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(static_cast<char>(data[i]));
    }
  }
  return arguments;
}

void SilenceConsole() {
  // The static's initializer runs on the first call only, so later inputs don't reopen stdout.
  static const bool silenced = [] {
#if defined(_WIN32)
    const char* null = "NUL";
#else
    const char* null = "/dev/null";
#endif
    // Standard error stays: the fuzzer reports through it.
    return std::freopen(null, "w", stdout) != nullptr;
  }();
  (void)silenced;
}

void Require(bool invariant, const char* what) {
  if (invariant) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  // Aborting skips atexit handlers, so folders registered for removal there remain.
  std::abort();
}

}  // namespace qora::fuzz
