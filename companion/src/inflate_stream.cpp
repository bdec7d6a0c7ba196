// ISA-L's raw inflate (no wrapper, gzip CRC tracked) behind a small streaming interface.
#include "inflate_stream.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace qorx {
namespace {

// The most ISA-L takes or gives in one call (its counts are 32-bit).
constexpr std::size_t kMaxStepBytes = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t sizeBytes) {
  return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), sizeBytes);
}

struct InflateStream::State {
  inflate_state inflater;
};

InflateStream::InflateStream() : state_(new (std::nothrow) State) {
  if (!state_) return;
  isal_inflate_init(&state_->inflater);
  state_->inflater.crc_flag = ISAL_GZIP_NO_HDR;  // raw deflate; the CRC of the output kept
}

InflateStream::~InflateStream() = default;

void InflateStream::Feed(const std::uint8_t* data, std::size_t sizeBytes) {
  state_->inflater.next_in = const_cast<std::uint8_t*>(data);
  state_->inflater.avail_in = static_cast<std::uint32_t>(std::min(sizeBytes, kMaxStepBytes));
}

std::size_t InflateStream::InputLeftBytes() const { return state_->inflater.avail_in; }

InflateStream::Result InflateStream::Decode(std::uint8_t* dest, std::size_t sizeBytes, std::size_t& producedBytes) {
  inflate_state& inflater = state_->inflater;
  producedBytes = 0;
  if (inflater.block_state == ISAL_BLOCK_FINISH) return Result::kEnded;
  const auto room = static_cast<std::uint32_t>(std::min(sizeBytes, kMaxStepBytes));
  inflater.next_out = dest;
  inflater.avail_out = room;
  const int result = isal_inflate(&inflater);
  producedBytes = room - inflater.avail_out;
  // ISAL_END_INPUT and ISAL_OUT_OVERFLOW are ordinary stops; negative results are damage,
  // and a stream that asks for a preset dictionary is not one zip writes.
  if (result < 0 || result == ISAL_NEED_DICT) return Result::kDamaged;
  return inflater.block_state == ISAL_BLOCK_FINISH ? Result::kEnded : Result::kProgress;
}

std::uint32_t InflateStream::Crc() const { return state_->inflater.crc; }

}  // namespace qorx
