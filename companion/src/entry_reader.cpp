// One entry's data: positioned raw reads and our own inflate and CRC check for the common
// methods, libzip for the others.
#include "entry_reader.h"

#include <algorithm>
#include <limits>

namespace qorx {
namespace {

// Compressed bytes read at a time: memory stays the same whatever the archive holds.
constexpr std::size_t kInputBytes = 256 * 1024;
// The most one call returns (its count is a zip_int64_t).
constexpr std::size_t kMaxReadBytes = static_cast<std::size_t>(std::numeric_limits<zip_int64_t>::max());

}  // namespace

EntryReader::~EntryReader() {
  if (file_ != nullptr) zip_fclose(file_);
}

bool EntryReader::ReadsDirectly(const EntryData& entry) {
  return entry.crcKnown && (entry.method == ZIP_CM_STORE || entry.method == ZIP_CM_DEFLATE);
}

bool EntryReader::Open(const platform::ArchiveFile& file, zip_t* archive, const EntryData& entry, int& errorCode) {
  if (!ReadsDirectly(entry)) {
    road_ = Road::kLibzip;
    file_ = zip_fopen_index(archive, entry.index, 0);
    if (file_ == nullptr) {
      errorCode = zip_error_code_zip(zip_get_error(archive));
      return false;
    }
    return true;
  }
  road_ = entry.method == ZIP_CM_STORE ? Road::kStored : Road::kDeflated;
  archiveFile_ = &file;
  nextOffset_ = entry.dataOffset;
  leftBytes_ = entry.compressedBytes;
  expectedCrc_ = entry.crc;
  crc_ = 0;
  if (road_ == Road::kDeflated) {
    if (!inflater_.Ready()) {
      errorCode = ZIP_ER_MEMORY;
      return false;
    }
    input_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kInputBytes, leftBytes_)));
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
    case Road::kStored: return ReadStored(dest, size, errorCode);
    case Road::kDeflated: return Inflate(dest, size, errorCode);
  }
  errorCode = ZIP_ER_INTERNAL;
  return -1;
}

zip_int64_t EntryReader::Finish(int& errorCode) const {
  if (road_ != Road::kLibzip && crc_ != expectedCrc_) {
    errorCode = ZIP_ER_CRC;
    return -1;
  }
  return 0;
}

// The next compressed bytes of the entry's range, as many as fit: gotBytes is 0 only once
// the range is read. False when the archive fails or ends inside the range.
bool EntryReader::ReadCompressed(std::uint8_t* dest, std::size_t size, std::size_t& gotBytes, int& errorCode) {
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size, leftBytes_));
  gotBytes = 0;
  while (gotBytes < want) {
    std::size_t step = 0;
    if (archiveFile_->ReadAt(nextOffset_, dest + gotBytes, want - gotBytes, step) != platform::IoStatus::kOk) {
      errorCode = ZIP_ER_READ;
      return false;
    }
    if (step == 0) {
      // The file is shorter now than when its records were checked.
      errorCode = ZIP_ER_EOF;
      return false;
    }
    gotBytes += step;
    nextOffset_ += step;
    leftBytes_ -= step;
  }
  return true;
}

zip_int64_t EntryReader::ReadStored(char* dest, std::size_t size, int& errorCode) {
  std::size_t got = 0;
  if (!ReadCompressed(reinterpret_cast<std::uint8_t*>(dest), std::min(size, kMaxReadBytes), got, errorCode)) {
    return -1;
  }
  if (got == 0) return Finish(errorCode);
  crc_ = Crc32(crc_, dest, got);
  return static_cast<zip_int64_t>(got);
}

zip_int64_t EntryReader::Inflate(char* dest, std::size_t size, int& errorCode) {
  auto* out = reinterpret_cast<std::uint8_t*>(dest);
  size = std::min(size, kMaxReadBytes);
  std::size_t produced = 0;
  while (produced < size && !streamEnded_) {
    if (inflater_.NeedsInput() && !inputEnded_) {
      std::size_t got = 0;
      if (!ReadCompressed(input_.data(), input_.size(), got, errorCode)) return -1;
      if (got == 0) {
        inputEnded_ = true;
      } else {
        inflater_.Feed(input_.data(), got);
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
