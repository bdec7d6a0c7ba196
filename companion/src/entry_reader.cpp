// One entry's data: raw reads and our own inflate and CRC check for the common methods.
#include "entry_reader.h"

#include <algorithm>
#include <limits>

namespace qorx {
namespace {

// Compressed bytes read at a time: memory stays the same whatever the archive holds.
constexpr std::size_t kInputBytes = 256 * 1024;
// The most libzip reads in one call.
constexpr std::size_t kMaxReadBytes = static_cast<std::size_t>(std::numeric_limits<zip_int64_t>::max());

}  // namespace

EntryReader::~EntryReader() {
  if (file_ != nullptr) zip_fclose(file_);
}

bool EntryReader::Open(zip_t* archive, zip_uint64_t index, int& errorCode) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) != 0) {
    errorCode = zip_error_code_zip(zip_get_error(archive));
    return false;
  }
  const bool plain = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) == 0 || stat.encryption_method == ZIP_EM_NONE;
  if (plain && (stat.valid & ZIP_STAT_COMP_METHOD) != 0 && (stat.valid & ZIP_STAT_CRC) != 0) {
    if (stat.comp_method == ZIP_CM_STORE) road_ = Road::kStored;
    if (stat.comp_method == ZIP_CM_DEFLATE) road_ = Road::kDeflated;
  }
  file_ = zip_fopen_index(archive, index, road_ == Road::kLibzip ? 0 : ZIP_FL_COMPRESSED);
  if (file_ == nullptr) {
    errorCode = zip_error_code_zip(zip_get_error(archive));
    return false;
  }
  if (road_ == Road::kLibzip) return true;
  expectedCrc_ = stat.crc;
  crc_ = 0;
  crcKnown_ = true;
  if (road_ == Road::kDeflated) {
    if (!inflater_.Ready()) {
      errorCode = ZIP_ER_MEMORY;
      return false;
    }
    input_.resize(kInputBytes);
  }
  return true;
}

zip_int64_t EntryReader::Read(char* dest, std::size_t size, int& errorCode) {
  switch (road_) {
    case Road::kLibzip: {
      const zip_int64_t got = zip_fread(file_, dest, size);
      if (got < 0) errorCode = zip_error_code_zip(zip_file_get_error(file_));
      return got;
    }
    case Road::kStored: return ReadRaw(dest, size, errorCode);
    case Road::kDeflated: return Inflate(dest, size, errorCode);
  }
  errorCode = ZIP_ER_INTERNAL;
  return -1;
}

zip_int64_t EntryReader::Finish(int& errorCode) const {
  if (crcKnown_ && crc_ != expectedCrc_) {
    errorCode = ZIP_ER_CRC;
    return -1;
  }
  return 0;
}

zip_int64_t EntryReader::ReadRaw(char* dest, std::size_t size, int& errorCode) {
  const zip_int64_t got = zip_fread(file_, dest, std::min(size, kMaxReadBytes));
  if (got < 0) {
    errorCode = zip_error_code_zip(zip_file_get_error(file_));
    return -1;
  }
  if (got == 0) return Finish(errorCode);
  crc_ = Crc32(crc_, dest, static_cast<std::size_t>(got));
  return got;
}

zip_int64_t EntryReader::Inflate(char* dest, std::size_t size, int& errorCode) {
  auto* out = reinterpret_cast<std::uint8_t*>(dest);
  std::size_t produced = 0;
  while (produced < size && !streamEnded_) {
    if (inflater_.NeedsInput() && !inputEnded_) {
      const zip_int64_t got = zip_fread(file_, input_.data(), input_.size());
      if (got < 0) {
        errorCode = zip_error_code_zip(zip_file_get_error(file_));
        return -1;
      }
      if (got == 0) {
        inputEnded_ = true;
      } else {
        inflater_.Feed(input_.data(), static_cast<std::size_t>(got));
      }
    }
    const std::size_t inputBefore = inflater_.InputLeftBytes();
    std::size_t step = 0;
    switch (inflater_.Decode(out + produced, size - produced, step)) {
      case InflateStream::Result::kEnded: streamEnded_ = true; break;
      case InflateStream::Result::kDamaged: errorCode = ZIP_ER_ZLIB; return -1;
      case InflateStream::Result::kProgress: break;
    }
    produced += step;
    if (step == 0 && !streamEnded_ && inflater_.InputLeftBytes() == inputBefore && (inputEnded_ || inputBefore > 0)) {
      // Nothing taken and nothing made: the compressed data stops before its end (or the
      // inflater is stuck, which sound data never does).
      errorCode = ZIP_ER_ZLIB;
      return -1;
    }
  }
  if (streamEnded_) crc_ = inflater_.Crc();
  if (produced == 0) return Finish(errorCode);
  return static_cast<zip_int64_t>(produced);
}

}  // namespace qorx
