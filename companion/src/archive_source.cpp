// The positioned-read libzip source: a cursor of its own over the shared archive file.
#include "archive_source.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace qorx {
namespace {

// libzip reads headers a few dozen bytes at a time: such reads are served from a block
// read ahead, so that opening an archive of many entries does not cost a system call per
// header. Reads this large or larger go to the file directly.
constexpr std::size_t kReadAheadBytes = 4 * 1024;

struct Cursor {
  const platform::ArchiveFile* file = nullptr;
  std::uint64_t offset = 0;
  zip_error_t error{};
  std::vector<std::uint8_t> ahead;  // the bytes at aheadOffset
  std::uint64_t aheadOffset = 0;
};

// Up to length bytes at the cursor's offset into data: the count, or -1 with the error set.
zip_int64_t Read(Cursor& cursor, void* data, std::size_t length) {
  auto* dest = static_cast<std::uint8_t*>(data);
  if (cursor.offset >= cursor.aheadOffset && cursor.offset < cursor.aheadOffset + cursor.ahead.size()) {
    const auto skip = static_cast<std::size_t>(cursor.offset - cursor.aheadOffset);
    const std::size_t n = std::min(length, cursor.ahead.size() - skip);
    std::memcpy(dest, cursor.ahead.data() + skip, n);
    cursor.offset += n;
    return static_cast<zip_int64_t>(n);
  }
  std::size_t got = 0;
  if (length >= kReadAheadBytes) {
    if (cursor.file->ReadAt(cursor.offset, dest, length, got) != platform::IoStatus::kOk) {
      zip_error_set(&cursor.error, ZIP_ER_READ, 0);
      return -1;
    }
    cursor.offset += got;
    return static_cast<zip_int64_t>(got);
  }
  cursor.ahead.resize(kReadAheadBytes);
  if (cursor.file->ReadAt(cursor.offset, cursor.ahead.data(), cursor.ahead.size(), got) != platform::IoStatus::kOk) {
    cursor.ahead.clear();
    zip_error_set(&cursor.error, ZIP_ER_READ, 0);
    return -1;
  }
  cursor.ahead.resize(got);
  cursor.aheadOffset = cursor.offset;
  const std::size_t n = std::min(length, got);
  std::memcpy(dest, cursor.ahead.data(), n);
  cursor.offset += n;
  return static_cast<zip_int64_t>(n);
}

zip_int64_t Serve(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* cursor = static_cast<Cursor*>(userdata);
  const std::uint64_t sizeBytes = cursor->file->SizeBytes();
  switch (command) {
    case ZIP_SOURCE_OPEN:
      cursor->offset = 0;
      return 0;
    case ZIP_SOURCE_READ:
      if (cursor->offset >= sizeBytes || length == 0) return 0;
      return Read(*cursor, data, static_cast<std::size_t>(std::min<zip_uint64_t>(length, sizeBytes - cursor->offset)));
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &cursor->error);
      if (stat == nullptr) return -1;
      zip_stat_init(stat);
      stat->size = sizeBytes;
      stat->valid |= ZIP_STAT_SIZE;
      return static_cast<zip_int64_t>(sizeof(zip_stat_t));
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&cursor->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&cursor->error);
      delete cursor;
      return 0;
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t to = zip_source_seek_compute_offset(cursor->offset, sizeBytes, data, length, &cursor->error);
      if (to < 0) return -1;
      cursor->offset = static_cast<std::uint64_t>(to);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(cursor->offset);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&cursor->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

zip_source_t* NewPositionedSource(const platform::ArchiveFile& file, zip_error_t* error) {
  auto* cursor = new (std::nothrow) Cursor;
  if (cursor == nullptr) {
    zip_error_set(error, ZIP_ER_MEMORY, 0);
    return nullptr;
  }
  cursor->file = &file;
  zip_error_init(&cursor->error);
  zip_source_t* source = zip_source_function_create(Serve, cursor, error);
  if (source == nullptr) {
    zip_error_fini(&cursor->error);
    delete cursor;
  }
  return source;
}

}  // namespace qorx
