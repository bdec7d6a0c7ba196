// What the fuzz targets share: turning fuzz bytes into arguments, silencing the
// library's messages, and checking that a buffer still holds its terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qora::fuzz {

// Inputs beyond this many bytes are ignored: the parsers' cost is linear, longer inputs
// only slow the search down.
inline constexpr std::size_t kMaxInputBytes = 4096;

// Splits the bytes at NUL into arguments (the last one may be empty).
std::vector<std::string> SplitArguments(const std::uint8_t* data, std::size_t size);

// Sends the process's stdout to the null device, once.
void SilenceConsole();

// Aborts with a message when the invariant does not hold.
void Require(bool invariant, const char* what);

template <typename Char, std::size_t N>
bool HoldsTerminator(const Char (&buffer)[N]) {
  for (const Char& c : buffer) {
    if (c == Char{}) return true;
  }
  return false;
}

}  // namespace qora::fuzz
