// Benign test archives written by libzip's own writer, and compressed payloads taken from
// such archives for the hand-written hostile ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qorx::test {

struct FileSpec {
  std::string name;  // UTF-8; a name ending with '/' is a folder
  std::string content;
  std::optional<std::uint32_t> unixMode;  // stored permission and type bits, if any
};

// Writes an archive with libzip (deflate, names flagged UTF-8 where not ASCII).
void WriteArchive(const std::string& path, const std::vector<FileSpec>& files);

struct Payload {
  std::string bytes;  // compressed data as stored in an archive
  std::uint32_t crc = 0;
};

// Compresses content with the given zip method through libzip, using scratchPath as a
// work file.
Payload Compress(std::uint16_t method, const std::string& content, const std::string& scratchPath);

}  // namespace qorx::test
