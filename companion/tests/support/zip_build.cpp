// libzip-written fixtures: benign archives and compressed payloads.
#include "zip_build.h"

#include <zip.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace qorx::test {
namespace {

// Writes archives through libzip. WriteArchive turns a list of specs into an archive on disk,
// while Compress makes a one-entry archive, reads that entry's compressed bytes and CRC back, and
// deletes it. Both open through OpenForWriting and add content through AddFile. libzip reads the
// content only at zip_close, so the caller's strings must live and stay unchanged until then.
// Checked failures become a runtime_error through Check.
bool IsAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80U) return false;
  }
  return true;
}

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("libzip fixture: " + what);
}

zip_t* OpenForWriting(const std::string& path) {
  int error = 0;
  // ZIP_TRUNCATE drops whatever the path held before, so the first entry added has index 0, which
  // Compress relies on when it reads back.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  Check(archive != nullptr, "cannot create " + path);
  return archive;
}

zip_int64_t AddFile(zip_t* archive, const std::string& name, const std::string& content) {
  // The final 0 leaves the buffer with the caller: libzip neither copies nor frees it.
  zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
  Check(source != nullptr, "buffer source");
  const zip_flags_t encoding = IsAscii(name) ? ZIP_FL_ENC_GUESS : ZIP_FL_ENC_UTF_8;
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source, encoding);
  // zip_file_add takes over the source only when it succeeds, so a refused one is freed here,
  // before Check throws.
  if (index < 0) zip_source_free(source);
  Check(index >= 0, "add " + name);
  return index;
}

}  // namespace

void WriteArchive(const std::string& path, const std::vector<FileSpec>& files) {
  zip_t* archive = OpenForWriting(path);
  for (const FileSpec& file : files) {
    zip_int64_t index = 0;
    if (!file.name.empty() && file.name.back() == '/') {
      index = zip_dir_add(archive, file.name.c_str(), IsAscii(file.name) ? ZIP_FL_ENC_GUESS : ZIP_FL_ENC_UTF_8);
      Check(index >= 0, "add folder " + file.name);
    } else {
      index = AddFile(archive, file.name, file.content);
    }
    // The mode goes in the upper 16 bits of the attributes: 0100644 is stored as 0x81A40000.
    if (file.unixMode) {
      Check(zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             *file.unixMode << 16) == 0,
            "attributes of " + file.name);
    }
  }
  Check(zip_close(archive) == 0, "close " + path);
}

Payload Compress(std::uint16_t method, const std::string& content, const std::string& scratchPath) {
  zip_t* archive = OpenForWriting(scratchPath);
  const zip_int64_t index = AddFile(archive, "payload", content);
  Check(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 9) == 0, "method");
  Check(zip_close(archive) == 0, "close " + scratchPath);

  int error = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> reader(zip_open(scratchPath.c_str(), ZIP_RDONLY, &error),
                                                        zip_discard);
  Check(reader != nullptr, "reopen " + scratchPath);
  zip_stat_t stat;
  Check(zip_stat_index(reader.get(), 0, 0, &stat) == 0, "stat");
  Payload payload;
  payload.crc = stat.crc;
  payload.bytes.resize(static_cast<std::size_t>(stat.comp_size));
  // ZIP_FL_COMPRESSED hands out the stored bytes without decompressing them, which is why the
  // buffer is sized by comp_size.
  zip_file_t* raw = zip_fopen_index(reader.get(), 0, ZIP_FL_COMPRESSED);
  Check(raw != nullptr, "raw read");
  const zip_int64_t got = zip_fread(raw, payload.bytes.data(), payload.bytes.size());
  zip_fclose(raw);
  Check(got == static_cast<zip_int64_t>(payload.bytes.size()), "raw size");
  std::remove(scratchPath.c_str());
  return payload;
}

}  // namespace qorx::test
