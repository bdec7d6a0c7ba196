// Reads the data of one archive entry. Deflated and stored entries are read raw through
// libzip and inflated (ISA-L, several times as fast as zlib) and checked here, in bounded
// buffers; every other method goes through libzip.
#pragma once

#include <zip.h>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "inflate_stream.h"

namespace qorx {

class EntryReader {
 public:
  EntryReader() = default;
  ~EntryReader();
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;

  // Opens entry index of archive. False with libzip's error code when it cannot be
  // opened (unsupported method, encryption, a damaged header).
  bool Open(zip_t* archive, zip_uint64_t index, int& errorCode);

  // Up to size bytes of the entry's data into dest: the count, 0 at the end, -1 on an
  // error, with libzip's code for it (ZIP_ER_CRC for a checksum that does not match,
  // ZIP_ER_ZLIB for damaged compressed data, ZIP_ER_READ otherwise).
  zip_int64_t Read(char* dest, std::size_t size, int& errorCode);

 private:
  enum class Road { kLibzip, kStored, kDeflated };

  zip_int64_t ReadRaw(char* dest, std::size_t size, int& errorCode);
  zip_int64_t Inflate(char* dest, std::size_t size, int& errorCode);
  zip_int64_t Finish(int& errorCode) const;

  Road road_ = Road::kLibzip;
  zip_file_t* file_ = nullptr;
  zip_uint32_t expectedCrc_ = 0;
  std::uint32_t crc_ = 0;
  bool crcKnown_ = false;
  // The inflater and its input.
  InflateStream inflater_;
  bool streamEnded_ = false;
  bool inputEnded_ = false;
  std::vector<std::uint8_t> input_;
};

}  // namespace qorx
