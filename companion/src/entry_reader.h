// Reads the data of one archive entry. Deflated and stored entries are read raw by
// positioned reads of the archive file, at the range its records give, and inflated
// (ISA-L, several times as fast as zlib) and checked here, in bounded buffers, so that any
// number of threads read at once; every other method goes through libzip.
#pragma once

#include <zip.h>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "inflate_stream.h"
#include "platform.h"

namespace qorx {

// Where an entry's compressed data lies in the archive file and what it must decode to,
// from the checked central directory and local headers.
struct EntryData {
  zip_uint64_t index = 0;  // in the central directory, for the libzip road
  std::uint16_t method = ZIP_CM_STORE;
  bool crcKnown = false;
  std::uint32_t crc = 0;
  std::uint64_t dataOffset = 0;
  std::uint64_t compressedBytes = 0;
};

class EntryReader {
 public:
  EntryReader() = default;
  ~EntryReader();
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;

  // Whether an entry is read here from the file (stored or deflated, with a CRC to check);
  // every other entry goes through libzip, whose archive one thread uses at a time.
  static bool ReadsDirectly(const EntryData& entry);

  // Opens the entry: read directly from file when ReadsDirectly(entry), else through
  // archive (which must stay unused by other threads until this reader is gone). False with
  // libzip's error code when it cannot be opened (unsupported method, encryption, a damaged
  // header, no memory).
  bool Open(const platform::ArchiveFile& file, zip_t* archive, const EntryData& entry, int& errorCode);

  // Up to size bytes of the entry's data into dest: the count, 0 at the end, -1 on an
  // error, with libzip's code for it (ZIP_ER_CRC for a checksum that does not match,
  // ZIP_ER_ZLIB for damaged compressed data, ZIP_ER_READ or ZIP_ER_EOF when the archive
  // cannot be read to the entry's end).
  zip_int64_t Read(char* dest, std::size_t size, int& errorCode);

 private:
  enum class Road { kLibzip, kStored, kDeflated };

  bool ReadCompressed(std::uint8_t* dest, std::size_t size, std::size_t& gotBytes, int& errorCode);
  zip_int64_t ReadStored(char* dest, std::size_t size, int& errorCode);
  zip_int64_t Inflate(char* dest, std::size_t size, int& errorCode);
  zip_int64_t Finish(int& errorCode) const;

  Road road_ = Road::kLibzip;
  zip_file_t* file_ = nullptr;  // the libzip road
  // The direct roads: the archive and the part of the entry's range not read yet.
  const platform::ArchiveFile* archiveFile_ = nullptr;
  std::uint64_t nextOffset_ = 0;
  std::uint64_t leftBytes_ = 0;
  std::uint32_t expectedCrc_ = 0;
  std::uint32_t crc_ = 0;
  // The inflater and its input.
  InflateStream inflater_;
  bool streamEnded_ = false;
  bool inputEnded_ = false;
  std::vector<std::uint8_t> input_;
};

}  // namespace qorx
