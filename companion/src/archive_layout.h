// Where each entry's bytes lie in the archive, read from the archive's own records: the
// local header at its real length, the compressed data, the central directory; and the
// check that no two of them share a byte. Runs once, before anything is written.
#pragma once

#include <zip.h>

#include <cstdint>
#include <vector>

namespace qorx::layout {

enum class LayoutVerdict {
  kOk,
  kUnread,       // no single end record, or a record that cannot be read: libzip says why
  kTooMany,      // more entries than the caller's limit: not read further
  kOverlapping,  // an entry's bytes overlap another entry's or the central directory
};

struct Layout {
  LayoutVerdict verdict = LayoutVerdict::kUnread;
  // Each entry's compressed size, in central-directory order (when kOk).
  std::vector<std::uint64_t> compressedBytes;
  // Where each entry's compressed data begins: past its local header at the header's real
  // length, in the same order (when kOk). With the compressed sizes, the ranges that the
  // workers read.
  std::vector<std::uint64_t> dataOffsets;
  // The compressed bytes that the entries hold, added up: with no overlap, at most the
  // archive's data (when kOk).
  std::uint64_t heldCompressedBytes = 0;
};

// Reads the end record, the central directory and every local header of the archive in
// source (sizeBytes long; opened and closed again here), and checks that the spans from
// each local header, at its real length, through its compressed data, and the central
// directory, are disjoint and that every entry lies before the central directory. Runs
// before libzip reads the archive: an overlap is refused before any local header is
// loaded. Time O(n log n) in the entries; memory O(n), never the data itself.
Layout ReadLayout(zip_source_t* source, std::uint64_t sizeBytes, std::uint64_t maxEntries);

// Whether libzip, having opened the archive, read the directory that ReadLayout read:
// the same number of entries, each with the same compressed size.
bool AgreesWith(const Layout& layout, zip_t* archive);

}  // namespace qorx::layout
