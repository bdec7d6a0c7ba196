// The archive's own records, read for the spans of its entries, and the overlap check.
#include "archive_layout.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

namespace qorx::layout {
namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEnd64Signature = 0x06064b50;
constexpr std::uint32_t kEnd64LocatorSignature = 0x07064b50;

constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kCentralHeaderBytes = 46;
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kEnd64RecordBytes = 56;
constexpr std::size_t kEnd64LocatorBytes = 20;
constexpr std::size_t kMaxCommentBytes = 0xFFFF;

constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint32_t kZip64Marker32 = 0xFFFFFFFF;

// Bytes read from the archive at a time, whatever the archive holds: the directory through
// a window of the first size, the local headers through one of the second. The headers lie
// one entry's data apart; a small window reads a few of them when entries are small, and
// does not read (copy) all the data in between when they are large.
constexpr std::size_t kDirectoryWindowBytes = 64 * 1024;
constexpr std::size_t kLocalWindowBytes = 4 * 1024;

std::uint64_t Get(const unsigned char* p, std::size_t bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = bytes; i > 0; --i) value = (value << 8) | p[i - 1];
  return value;
}
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(Get(p, 2)); }
std::uint32_t Get32(const unsigned char* p) { return static_cast<std::uint32_t>(Get(p, 4)); }
std::uint64_t Get64(const unsigned char* p) { return Get(p, 8); }

// Reads the archive through a window that moves forward as the records are read.
class SourceReader {
 public:
  SourceReader(zip_source_t* source, std::uint64_t sizeBytes, std::size_t windowBytes)
      : source_(source), sizeBytes_(sizeBytes), windowBytesWanted_(windowBytes) {}

  // The size bytes at offset, or nullptr when they are not all in the archive or cannot
  // be read. Valid until the next call.
  const unsigned char* At(std::uint64_t offset, std::size_t size) {
    if (offset > sizeBytes_ || size > sizeBytes_ - offset) return nullptr;
    if (offset >= windowOffset_ && offset - windowOffset_ <= windowBytes_ &&
        size <= windowBytes_ - (offset - windowOffset_)) {
      return window_.data() + (offset - windowOffset_);
    }
    const auto want = static_cast<std::size_t>(
        std::max<std::uint64_t>(size, std::min<std::uint64_t>(windowBytesWanted_, sizeBytes_ - offset)));
    window_.resize(want);
    windowBytes_ = 0;
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<zip_int64_t>::max()) ||
        zip_source_seek(source_, static_cast<zip_int64_t>(offset), SEEK_SET) != 0) {
      return nullptr;
    }
    std::size_t got = 0;
    while (got < want) {
      const zip_int64_t n = zip_source_read(source_, window_.data() + got, want - got);
      if (n <= 0) return nullptr;
      got += static_cast<std::size_t>(n);
    }
    windowOffset_ = offset;
    windowBytes_ = want;
    return window_.data();
  }

 private:
  zip_source_t* source_;
  std::uint64_t sizeBytes_;
  std::size_t windowBytesWanted_;
  std::vector<unsigned char> window_;
  std::uint64_t windowOffset_ = 0;
  std::size_t windowBytes_ = 0;
};

struct Directory {
  std::uint64_t entries = 0;
  std::uint64_t offset = 0;
  std::uint64_t sizeBytes = 0;
  std::uint64_t endRecordOffset = 0;  // where the end records begin (zip64's, if any)
};

// The one end record whose comment reaches the end of the file exactly (as libzip
// requires when it checks consistency). Two such candidates would leave it open which
// directory a reader takes: refused as damaged.
bool FindDirectory(SourceReader& reader, std::uint64_t sizeBytes, Directory& out) {
  if (sizeBytes < kEndRecordBytes) return false;
  const std::uint64_t tailBytes = std::min<std::uint64_t>(sizeBytes, kEndRecordBytes + kMaxCommentBytes);
  const std::uint64_t tailOffset = sizeBytes - tailBytes;
  const unsigned char* tail = reader.At(tailOffset, static_cast<std::size_t>(tailBytes));
  if (tail == nullptr) return false;
  std::uint64_t found = 0;
  std::size_t candidates = 0;
  for (std::size_t i = 0; i + kEndRecordBytes <= tailBytes; ++i) {
    if (Get32(tail + i) != kEndSignature) continue;
    if (i + kEndRecordBytes + Get16(tail + i + 20) != tailBytes) continue;
    found = tailOffset + i;
    ++candidates;
  }
  if (candidates != 1) return false;

  const unsigned char* end = reader.At(found, kEndRecordBytes);
  if (end == nullptr) return false;
  out.entries = Get16(end + 10);
  out.sizeBytes = Get32(end + 12);
  out.offset = Get32(end + 16);
  out.endRecordOffset = found;
  if (found < kEnd64LocatorBytes) return true;
  const unsigned char* locator = reader.At(found - kEnd64LocatorBytes, kEnd64LocatorBytes);
  if (locator == nullptr) return false;
  if (Get32(locator) != kEnd64LocatorSignature) return true;
  const std::uint64_t end64Offset = Get64(locator + 8);
  if (end64Offset > found - kEnd64LocatorBytes) return false;
  const unsigned char* end64 = reader.At(end64Offset, kEnd64RecordBytes);
  if (end64 == nullptr || Get32(end64) != kEnd64Signature) return false;
  out.entries = Get64(end64 + 32);
  out.sizeBytes = Get64(end64 + 40);
  out.offset = Get64(end64 + 48);
  out.endRecordOffset = end64Offset;
  return true;
}

// The zip64 extra field's values replace the central record's marked ones, in the
// format's order (uncompressed size, compressed size, local header offset).
bool ApplyZip64(std::string_view extra, std::uint64_t& uncompressedBytes, std::uint64_t& compressedBytes,
                std::uint64_t& localOffset) {
  const bool wanted[] = {uncompressedBytes == kZip64Marker32, compressedBytes == kZip64Marker32,
                         localOffset == kZip64Marker32};
  if (!wanted[0] && !wanted[1] && !wanted[2]) return true;
  while (extra.size() >= 4) {
    const auto* field = reinterpret_cast<const unsigned char*>(extra.data());
    const std::uint16_t id = Get16(field);
    const std::size_t length = Get16(field + 2);
    if (length > extra.size() - 4) return false;
    if (id == kZip64ExtraId) {
      std::uint64_t* values[] = {&uncompressedBytes, &compressedBytes, &localOffset};
      std::size_t at = 4;
      for (std::size_t k = 0; k < 3; ++k) {
        if (!wanted[k]) continue;
        if (at + 8 > 4 + length) return false;
        *values[k] = Get64(field + at);
        at += 8;
      }
      return true;
    }
    extra.remove_prefix(4 + length);
  }
  return false;
}

struct Span {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;  // one past the last byte
};

}  // namespace

namespace {

// The directory is read through one window and the local headers through another, so
// that going back and forth between them does not read either twice.
LayoutVerdict ReadSpans(SourceReader& reader, SourceReader& localReader, std::uint64_t sizeBytes,
                        std::uint64_t maxEntries, Layout& out) {
  Directory dir;
  if (!FindDirectory(reader, sizeBytes, dir)) return LayoutVerdict::kUnread;
  if (dir.offset > dir.endRecordOffset || dir.sizeBytes > dir.endRecordOffset - dir.offset) {
    return LayoutVerdict::kUnread;
  }
  if (dir.entries > maxEntries) return LayoutVerdict::kTooMany;
  // A count the directory's bytes cannot hold (and the memory it would ask for) is no count.
  if (dir.entries > dir.sizeBytes / kCentralHeaderBytes) return LayoutVerdict::kUnread;

  std::vector<Span> spans;
  spans.reserve(static_cast<std::size_t>(dir.entries));
  out.compressedBytes.reserve(static_cast<std::size_t>(dir.entries));
  out.dataOffsets.reserve(static_cast<std::size_t>(dir.entries));
  const std::uint64_t directoryEnd = dir.offset + dir.sizeBytes;
  std::uint64_t position = dir.offset;
  for (std::uint64_t i = 0; i < dir.entries; ++i) {
    if (position > directoryEnd || kCentralHeaderBytes > directoryEnd - position) return LayoutVerdict::kUnread;
    const unsigned char* record = reader.At(position, kCentralHeaderBytes);
    if (record == nullptr || Get32(record) != kCentralSignature) return LayoutVerdict::kUnread;
    std::uint64_t compressedBytes = Get32(record + 20);
    std::uint64_t uncompressedBytes = Get32(record + 24);
    const std::size_t nameBytes = Get16(record + 28);
    const std::size_t extraBytes = Get16(record + 30);
    const std::size_t commentBytes = Get16(record + 32);
    std::uint64_t localOffset = Get32(record + 42);
    const std::uint64_t recordBytes = kCentralHeaderBytes + nameBytes + extraBytes + commentBytes;
    if (recordBytes > directoryEnd - position) return LayoutVerdict::kUnread;
    const unsigned char* extra = reader.At(position + kCentralHeaderBytes + nameBytes, extraBytes);
    if (extra == nullptr) return LayoutVerdict::kUnread;
    if (!ApplyZip64(std::string_view(reinterpret_cast<const char*>(extra), extraBytes), uncompressedBytes,
                    compressedBytes, localOffset)) {
      return LayoutVerdict::kUnread;
    }
    position += recordBytes;

    const unsigned char* local = localReader.At(localOffset, kLocalHeaderBytes);
    if (local == nullptr || Get32(local) != kLocalSignature) return LayoutVerdict::kUnread;
    const std::uint64_t headerBytes = kLocalHeaderBytes + Get16(local + 26) + Get16(local + 28);
    // Every entry lies wholly before the central directory.
    if (localOffset > dir.offset || headerBytes > dir.offset - localOffset ||
        compressedBytes > dir.offset - localOffset - headerBytes) {
      return LayoutVerdict::kOverlapping;
    }
    spans.push_back({localOffset, localOffset + headerBytes + compressedBytes});
    out.compressedBytes.push_back(compressedBytes);
    out.dataOffsets.push_back(localOffset + headerBytes);
  }

  // Sorted by where they begin, the spans are disjoint exactly when each ends by the
  // start of the next.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  for (std::size_t k = 1; k < spans.size(); ++k) {
    if (spans[k].begin < spans[k - 1].end) return LayoutVerdict::kOverlapping;
  }
  // Disjoint spans below the directory's offset: the sum cannot wrap.
  for (const std::uint64_t bytes : out.compressedBytes) out.heldCompressedBytes += bytes;
  return LayoutVerdict::kOk;
}

}  // namespace

Layout ReadLayout(zip_source_t* source, std::uint64_t sizeBytes, std::uint64_t maxEntries) {
  Layout layout;
  if (zip_source_open(source) != 0) return layout;
  SourceReader reader(source, sizeBytes, kDirectoryWindowBytes);
  SourceReader localReader(source, sizeBytes, kLocalWindowBytes);
  layout.verdict = ReadSpans(reader, localReader, sizeBytes, maxEntries, layout);
  zip_source_close(source);
  if (layout.verdict != LayoutVerdict::kOk) {
    layout.compressedBytes.clear();
    layout.dataOffsets.clear();
    layout.heldCompressedBytes = 0;
  }
  return layout;
}

bool AgreesWith(const Layout& layout, zip_t* archive) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0 || static_cast<std::uint64_t>(count) != layout.compressedBytes.size()) return false;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, i, 0, &stat) != 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0 ||
        stat.comp_size != layout.compressedBytes[static_cast<std::size_t>(i)]) {
      return false;
    }
  }
  return true;
}

}  // namespace qorx::layout
