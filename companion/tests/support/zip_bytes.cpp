// Hand-written zip records for the hostile fixtures (little-endian, no zip64).
#include "zip_bytes.h"

#include <array>
#include <stdexcept>

namespace qorx::test {
namespace {

// Serialises entries to zip bytes field by field, without checking that the fields agree. BuildZip
// appends local records and data to one string and central records to another, then joins them and
// adds the end record. BuildZipOver starts from a finished data region and takes each offset from
// its caller. The entry makers fill in a matching CRC and size, which a test may change before
// building.
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint16_t kDosDate = 0x21;  // 1980-01-01

// Writes the low 16 bits, low byte first: 0x0314 becomes the bytes 14 03. Higher bits are dropped.
void Put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFFU));
  out.push_back(static_cast<char>((value >> 8) & 0xFFU));
}

// The parameter is 64 bits wide so that a size or offset above 0xFFFFFFFF is seen and throws,
// instead of being cut to fit.
void Put32(std::string& out, std::uint64_t value) {
  if (value > 0xFFFFFFFFU) throw std::invalid_argument("zip_bytes writes no zip64 records");
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFFU));
}

std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // Eight steps of division by the reflected CRC-32 polynomial, lowest bit first. For n = 128,
    // seven shifts leave 1 and the eighth gives 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1U) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

}  // namespace

std::uint32_t Crc32(std::string_view data) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  std::uint32_t crc = 0xFFFFFFFFU;
  // The low byte of the running CRC, mixed with the next input byte, picks the table row. Empty
  // input skips the loop, and the final inversion then gives 0.
  for (char c : data) crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFFU] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFU;
}

RawEntry StoredFile(std::string name, std::string content) {
  RawEntry entry;
  entry.name = std::move(name);
  // The CRC and size are taken before content is moved into the payload, since a moved-from string
  // no longer has a known value.
  entry.crc = Crc32(content);
  entry.declaredSize = content.size();
  entry.payload = std::move(content);
  return entry;
}

RawEntry FolderEntry(std::string name) {
  RawEntry entry = StoredFile(std::move(name), "");
  // Directory type with mode 0700, giving 0x41C00000. The host stays at the entry's default, Unix,
  // so the upper half is read as a mode.
  entry.externalAttributes = 040700U << 16;
  return entry;
}

RawEntry UnixEntry(std::string name, std::uint32_t mode, std::string content) {
  RawEntry entry = StoredFile(std::move(name), std::move(content));
  entry.madeByHost = kHostUnix;
  entry.externalAttributes = mode << 16;
  return entry;
}

std::string ExtraField(std::uint16_t id, std::string_view data) {
  std::string out;
  Put16(out, id);
  Put16(out, static_cast<std::uint32_t>(data.size()));
  out.append(data);
  return out;
}

std::string LocalRecord(const RawEntry& e, std::string_view localExtra) {
  std::string out;
  Put32(out, kLocalSignature);
  Put16(out, kVersion);
  Put16(out, e.flags);
  Put16(out, e.method);
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  Put32(out, e.crc);
  Put32(out, e.compressedSize.value_or(e.payload.size()));
  Put32(out, e.declaredSize);
  Put16(out, static_cast<std::uint32_t>(e.name.size()));
  Put16(out, static_cast<std::uint32_t>(localExtra.size()));
  out.append(e.name).append(localExtra);
  return out;
}

namespace {

void AppendCentral(std::string& central, const RawEntry& e, std::uint64_t offset) {
  Put32(central, kCentralSignature);
  // The host goes in the high byte and the version in the low one: Unix (3) with version 20 gives
  // 0x0314.
  Put16(central, (static_cast<std::uint32_t>(e.madeByHost) << 8) | kVersion);
  Put16(central, kVersion);
  Put16(central, e.flags);
  Put16(central, e.method);
  Put16(central, kDosTime);
  Put16(central, kDosDate);
  Put32(central, e.crc);
  Put32(central, e.compressedSize.value_or(e.payload.size()));
  Put32(central, e.declaredSize);
  Put16(central, static_cast<std::uint32_t>(e.name.size()));
  Put16(central, static_cast<std::uint32_t>(e.extra.size()));
  Put16(central, 0);  // comment length
  Put16(central, 0);  // disk number
  Put16(central, 0);  // internal attributes
  Put32(central, e.externalAttributes);
  Put32(central, offset);
  central.append(e.name).append(e.extra);
}

void AppendEnd(std::string& out, std::size_t entries, std::size_t centralBytes, std::size_t centralOffset) {
  Put32(out, kEndSignature);
  Put16(out, 0);
  Put16(out, 0);
  // The entry count is written twice, for this disk and for the whole archive; they are equal
  // because there is a single disk.
  Put16(out, static_cast<std::uint32_t>(entries));
  Put16(out, static_cast<std::uint32_t>(entries));
  Put32(out, centralBytes);
  Put32(out, centralOffset);
  Put16(out, 0);
}

}  // namespace

std::string BuildZip(const std::vector<RawEntry>& entries) {
  std::string out;
  std::string central;
  std::vector<std::size_t> localOffsets;
  for (const RawEntry& e : entries) {
    std::size_t offset = out.size();
    if (e.sharesLocalRecordOf) {
      // Only offsets of earlier entries are in the list, so at() throws out_of_range for an entry
      // that names itself or a later one.
      offset = localOffsets.at(*e.sharesLocalRecordOf);
    } else {
      out.append(LocalRecord(e, e.extra)).append(e.payload);
    }
    // Sharing entries record an offset too, which keeps this list in step with the entry indexes.
    // If entry 1 shares with 0 and entry 2 with 1, all three point at entry 0's local record.
    localOffsets.push_back(offset);
    AppendCentral(central, e, offset);
  }
  // Must be measured before the central directory is appended, as it is where that directory
  // starts.
  const std::size_t centralOffset = out.size();
  out.append(central);
  AppendEnd(out, entries.size(), central.size(), centralOffset);
  return out;
}

std::string BuildZipOver(const std::string& dataRegion, const std::vector<CentralRecord>& records) {
  std::string out = dataRegion;
  std::string central;
  // Offsets are written as given, so records may repeat one or point anywhere, inside the region
  // or not.
  for (const CentralRecord& record : records) AppendCentral(central, record.entry, record.localOffset);
  out.append(central);
  AppendEnd(out, records.size(), central.size(), dataRegion.size());
  return out;
}

}  // namespace qorx::test
