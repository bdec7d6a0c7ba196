// One entry's data: raw reads and our own inflate and CRC check for the common methods.
#include "entry_reader.h"

#include <algorithm>
#include <limits>

namespace qorx {
namespace {

// Compressed bytes read at a time: memory stays the same whatever the archive holds.
constexpr std::size_t kInputBytes = 256 * 1024;
// The most zlib takes in one call.
constexpr std::size_t kMaxZlibBytes = std::numeric_limits<uInt>::max();

}  // namespace

EntryReader::~EntryReader() {
  if (inflating_) inflateEnd(&stream_);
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
  crc_ = crc32(0, nullptr, 0);
  crcKnown_ = true;
  if (road_ == Road::kDeflated) {
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) {
      errorCode = ZIP_ER_MEMORY;
      return false;
    }
    inflating_ = true;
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
  if (crcKnown_ && static_cast<zip_uint32_t>(crc_) != expectedCrc_) {
    errorCode = ZIP_ER_CRC;
    return -1;
  }
  return 0;
}

zip_int64_t EntryReader::ReadRaw(char* dest, std::size_t size, int& errorCode) {
  const zip_int64_t got = zip_fread(file_, dest, std::min(size, kMaxZlibBytes));
  if (got < 0) {
    errorCode = zip_error_code_zip(zip_file_get_error(file_));
    return -1;
  }
  if (got == 0) return Finish(errorCode);
  crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(dest), static_cast<uInt>(got));
  return got;
}

zip_int64_t EntryReader::Inflate(char* dest, std::size_t size, int& errorCode) {
  if (streamEnded_) return Finish(errorCode);
  const auto room = static_cast<uInt>(std::min(size, kMaxZlibBytes));
  stream_.next_out = reinterpret_cast<Bytef*>(dest);
  stream_.avail_out = room;
  while (stream_.avail_out > 0 && !streamEnded_) {
    if (stream_.avail_in == 0) {
      if (inputEnded_) {
        errorCode = ZIP_ER_ZLIB;  // the compressed data stops before its end
        return -1;
      }
      const zip_int64_t got = zip_fread(file_, input_.data(), input_.size());
      if (got < 0) {
        errorCode = zip_error_code_zip(zip_file_get_error(file_));
        return -1;
      }
      if (got == 0) {
        inputEnded_ = true;
        continue;
      }
      stream_.next_in = input_.data();
      stream_.avail_in = static_cast<uInt>(got);
    }
    const int result = inflate(&stream_, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      streamEnded_ = true;
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      errorCode = ZIP_ER_ZLIB;
      return -1;
    } else if (result == Z_BUF_ERROR && stream_.avail_in > 0) {
      errorCode = ZIP_ER_ZLIB;  // no progress with input and room: never happens with sound data
      return -1;
    }
  }
  const uInt produced = room - stream_.avail_out;
  crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(dest), produced);
  if (produced == 0) return Finish(errorCode);
  return static_cast<zip_int64_t>(produced);
}

}  // namespace qorx
