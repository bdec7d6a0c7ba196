// What the two platform files share: the test seam's state, the one-block layout of a
// wide argument vector (the pointers, a null, then the strings) and the decimal reading.
#pragma once

#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qora::platform::detail {

// One block from the platform's own allocator, released by ReleaseWideArgv.
void* AllocateArgvBlock(std::size_t bytes) noexcept;

// Lays arguments out as one block; null when the block cannot be obtained.
wchar_t** BuildArgvBlock(const std::vector<std::wstring>& arguments, int& count) noexcept;

// The decimal reading of atoi and _wtoi: leading ASCII white space, an optional sign,
// the digits up to the first other character; 0 without digits; saturating at the int
// limits (where the C library's atoi would be undefined).
template <typename Char>
int ReadDecimal(const Char* text) {
  while (*text == Char(' ') || (*text >= Char('\t') && *text <= Char('\r'))) ++text;
  bool negative = false;
  if (*text == Char('-') || *text == Char('+')) negative = *text++ == Char('-');
  constexpr long long kBeyondInt = static_cast<long long>(INT_MAX) + 2;
  long long value = 0;
  for (; *text >= Char('0') && *text <= Char('9') && value < kBeyondInt; ++text) value = value * 10 + (*text - Char('0'));
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The test seam's state.
const std::optional<std::vector<std::wstring>>& TestArguments();
bool TestAcquisitionFails();

}  // namespace qora::platform::detail
