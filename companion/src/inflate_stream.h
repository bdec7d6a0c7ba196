// Raw deflate decoding in bounded steps with ISA-L's inflater, the CRC-32 of the output
// computed as it is produced: memory stays the same whatever the size of the entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qorx {

// The CRC-32 (as zip and gzip use it) of size bytes, continuing from crc (0 to start).
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t sizeBytes);

class InflateStream {
 public:
  enum class Result {
    kProgress,  // output made, or input taken; more may follow
    kEnded,     // the final block is decoded and all of its output handed out
    kDamaged,   // not valid deflate data
  };

  InflateStream();
  ~InflateStream();
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;

  // False when the state cannot be allocated (then nothing else may be called).
  bool Ready() const { return state_ != nullptr; }

  // The next compressed bytes; they must stay valid until NeedsInput() is true again.
  void Feed(const std::uint8_t* data, std::size_t sizeBytes);
  // Compressed bytes fed and not yet taken.
  std::size_t InputLeftBytes() const;
  bool NeedsInput() const { return InputLeftBytes() == 0; }

  // Decodes into dest[0, sizeBytes), setting producedBytes. kProgress with producedBytes 0
  // means the input fed so far is used up.
  Result Decode(std::uint8_t* dest, std::size_t sizeBytes, std::size_t& producedBytes);

  // The CRC-32 of everything produced so far.
  std::uint32_t Crc() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qorx
