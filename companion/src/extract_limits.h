// Limits against archive bombs: their defaults, the environment settings that change
// them, and the budget that counts the bytes actually written.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "messages.h"

namespace qorx::limits {

inline constexpr std::uint64_t kDefaultMaxEntries = 50'000;
inline constexpr std::uint64_t kDefaultMaxTotalBytes = std::uint64_t{2} << 30;  // 2 GiB
// Never more written than this many times the compressed bytes that the entries hold
// (deflate reaches about 1032:1, so only lying or exotic entries come near it; the file's
// apparent size is no measure, it can be a sparse hole). Not configurable.
inline constexpr std::uint64_t kMaxExpansionRatio = 1'100;

// Read at each extraction. A set, non-empty value must be a decimal integer from 1 to
// 2^64-1 (digits only); anything else refuses the extraction (fail closed rather than fall
// back to a limit the administrator did not ask for).
inline constexpr char kMaxEntriesVariable[] = "QORX_ZIP_MAX_ENTRIES";
inline constexpr char kMaxTotalBytesVariable[] = "QORX_ZIP_MAX_TOTAL_BYTES";

struct Limits {
  std::uint64_t maxEntries = kDefaultMaxEntries;
  std::uint64_t maxTotalBytes = kDefaultMaxTotalBytes;
};

// Digits only, at least one, value at least 1, no overflow.
bool ParseLimitValue(std::string_view text, std::uint64_t& out);

// Reads both settings. On a bad value returns false and sets badSetting to "NAME=value".
bool ReadLimits(Limits& out, std::string& badSetting);

// Counts bytes as they are written and refuses the chunk that would pass a limit. Several
// threads may count into one budget at once.
class WriteBudget {
 public:
  // heldCompressedBytes: the compressed sizes of all entries, added up.
  WriteBudget(const Limits& limits, std::uint64_t heldCompressedBytes);

  // Counts n more bytes, or returns false with the limit they would pass (and counts
  // nothing). Used with the declared sizes before writing, then with the real chunks.
  bool Admit(std::uint64_t n, Reason& exceeded);

  std::uint64_t WrittenBytes() const { return written_.load(); }

 private:
  std::uint64_t maxTotalBytes_;
  std::uint64_t ratioCapBytes_;
  std::atomic<std::uint64_t> written_{0};
};

}  // namespace qorx::limits
