// Limit settings from the environment and the counting budget of one extraction.
#include "extract_limits.h"

#include <cstdlib>
#include <limits>

namespace qorx::limits {
namespace {

constexpr std::uint64_t kMaxValue = std::numeric_limits<std::uint64_t>::max();

// A variable that is unset or empty leaves value as the caller filled it, which is how the
// defaults in Limits survive. badSetting is written only when the text is refused.
bool ReadOne(const char* variable, std::uint64_t& value, std::string& badSetting) {
  const char* text = std::getenv(variable);
  if (text == nullptr || *text == '\0') return true;  // unset or empty: the default
  if (ParseLimitValue(text, value)) return true;
  badSetting.assign(variable).append("=").append(text);
  return false;
}

// Dividing first detects the overflow without performing it, and b != 0 guards that division. A
// product too large for 64 bits becomes kMaxValue, where a wrapped one would give a tiny cap.
std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
  return (b != 0 && a > kMaxValue / b) ? kMaxValue : a * b;
}

}  // namespace

bool ParseLimitValue(std::string_view text, std::uint64_t& out) {
  if (text.empty()) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, which would wrap silently. After 1844674407370955161 a
    // digit 5 still fits and gives 2^64-1, but a 6 lowers the bound to 1844674407370955160 and is
    // refused.
    if (value > (kMaxValue - digit) / 10) return false;
    value = value * 10 + digit;
  }
  if (value == 0) return false;
  out = value;
  return true;
}

bool ReadLimits(Limits& out, std::string& badSetting) {
  // Filled locally so that out stays untouched when either setting is bad.
  Limits limits;
  if (!ReadOne(kMaxEntriesVariable, limits.maxEntries, badSetting)) return false;
  if (!ReadOne(kMaxTotalBytesVariable, limits.maxTotalBytes, badSetting)) return false;
  out = limits;
  return true;
}

WriteBudget::WriteBudget(const Limits& limits, std::uint64_t heldCompressedBytes)
    : maxTotalBytes_(limits.maxTotalBytes),
      ratioCapBytes_(SaturatingProduct(heldCompressedBytes, kMaxExpansionRatio)) {}

bool WriteBudget::Admit(std::uint64_t n, Reason& exceeded) {
  std::uint64_t before = written_.load();
  std::uint64_t after = 0;
  // When another thread has counted in between, the exchange fails and reloads before, so both
  // limits are tested again against the new total.
  do {
    // Clamped, because a wrapped sum would look small and pass both limits.
    after = n > kMaxValue - before ? kMaxValue : before + n;
    if (after > maxTotalBytes_) {
      exceeded = Reason::kTooManyBytes;
      return false;
    }
    if (after > ratioCapBytes_) {
      exceeded = Reason::kExpansionRatio;
      return false;
    }
  } while (!written_.compare_exchange_weak(before, after));
  return true;
}

}  // namespace qorx::limits
