// A zip writer for hostile test archives: local headers and the central directory are
// written byte by byte, so a test can set any name, flag, attribute, method or size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorx::test {

std::uint32_t Crc32(std::string_view data);

inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflate = 8;
inline constexpr std::uint16_t kMethodBzip2 = 12;
inline constexpr std::uint16_t kFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kFlagUtf8Name = 0x0800;
inline constexpr std::uint8_t kHostMsDos = 0;
inline constexpr std::uint8_t kHostUnix = 3;

struct RawEntry {
  std::string name;     // the bytes stored as the name
  std::string payload;  // the bytes stored as data (already compressed for method != 0)
  std::uint16_t method = kMethodStored;
  std::uint32_t crc = 0;
  std::uint64_t declaredSize = 0;  // uncompressed size in both headers
  std::uint16_t flags = 0;
  std::uint8_t madeByHost = kHostUnix;
  std::uint32_t externalAttributes = 0100644U << 16;
  std::string extra;  // extra fields, in both headers
  // The central record points at the local record of this earlier entry instead of a
  // record of its own (overlapping entries).
  std::optional<std::size_t> sharesLocalRecordOf;
  // The compressed size in both headers, when it is not the payload's size.
  std::optional<std::uint64_t> compressedSize;
};

// A stored file whose CRC and size match its content.
RawEntry StoredFile(std::string name, std::string content);
// A folder entry ("name/" expected).
RawEntry FolderEntry(std::string name);
// A Unix entry with the given mode (type bits included) and content.
RawEntry UnixEntry(std::string name, std::uint32_t mode, std::string content);
// One extra field: id, length, data.
std::string ExtraField(std::uint16_t id, std::string_view data);

std::string BuildZip(const std::vector<RawEntry>& entries);

// Pieces for archives whose records lie where a test wants them (overlapping entries):
// the local record of an entry without its data (localExtra in place of entry.extra), and
// an archive made of a data region written from offset 0 and one central record per
// entry, each pointing at its offset in that region.
std::string LocalRecord(const RawEntry& entry, std::string_view localExtra);
struct CentralRecord {
  RawEntry entry;
  std::uint64_t localOffset = 0;
};
std::string BuildZipOver(const std::string& dataRegion, const std::vector<CentralRecord>& records);

}  // namespace qorx::test
