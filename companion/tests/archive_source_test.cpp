// The positioned-read source: what libzip reads through it is the file's bytes, whatever
// the mix of small reads (served from the read-ahead), large ones, seeks and reads past
// the end; and two sources over one file keep positions of their own.
#include "archive_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"
#include "sandbox.h"

namespace qorx {
namespace {

// Undoes OpenSource in reverse: the close ends the reading that zip_source_open began, and it must
// come first because the free may destroy the source.
struct SourceCloser {
  void operator()(zip_source_t* source) const {
    zip_source_close(source);
    zip_source_free(source);
  }
};
using Source = std::unique_ptr<zip_source_t, SourceCloser>;

std::string Bytes(std::size_t sizeBytes) {
  std::string bytes(sizeBytes, '\0');
  // The factor 131 alone would repeat every 256 bytes; adding i / 977 shifts the pattern, so data
  // taken from a wrong block shows up. Byte 0 is 0, while byte 4096 is 0 + 4 = 4.
  for (std::size_t i = 0; i < sizeBytes; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  return bytes;
}

// The checks here are EXPECT because an ASSERT returns without a value and so does not compile in
// a function that returns one.
Source OpenSource(const platform::ArchiveFile& file) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = NewPositionedSource(file, &error);
  zip_error_fini(&error);
  EXPECT_NE(source, nullptr);
  EXPECT_EQ(zip_source_open(source), 0);
  return Source(source);
}

std::string ReadAt(zip_source_t* source, std::int64_t offset, std::size_t sizeBytes) {
  EXPECT_EQ(zip_source_seek(source, offset, SEEK_SET), 0);
  std::string got(sizeBytes, '\0');
  std::size_t have = 0;
  // One read may give fewer bytes than asked, so the loop goes on until the request is filled, the
  // end gives 0 or a failure gives a negative count; the result is then cut to what arrived.
  while (have < sizeBytes) {
    const zip_int64_t n = zip_source_read(source, got.data() + have, sizeBytes - have);
    EXPECT_GE(n, 0);
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  got.resize(have);
  return got;
}

TEST(PositionedSourceTest, ReadsTheFilesBytesInEveryPattern) {
  test::Sandbox box;
  const std::string bytes = Bytes(300'001);
  const std::string path = box.WriteInput("a.bin", bytes);
  platform::ArchiveFile file;
  ASSERT_EQ(platform::OpenArchive(test::Wide(path), file), platform::IoStatus::kOk);
  Source source = OpenSource(file);

  zip_stat_t stat;
  ASSERT_EQ(zip_source_stat(source.get(), &stat), 0);
  EXPECT_EQ(stat.size, bytes.size());
  struct Read {
    std::int64_t offset;
    std::size_t sizeBytes;
  };
  // Small reads at, across and beside the read-ahead's edges (4 KiB), backwards too; large
  // reads; the last byte; past the end.
  const Read reads[] = {{0, 46},      {46, 4050},     {4095, 2},      {4096, 1},         {8190, 100},
                        {30, 30},     {0, 70'000},    {65'535, 300},  {299'990, 11},     {300'000, 1},
                        {299'000, 5000}, {300'001, 10}, {123'457, 200'000}, {4097, 4095}, {12, 1}};
  for (const Read& r : reads) {
    const std::size_t from = static_cast<std::size_t>(r.offset);
    // substr shortens a length that runs over the end: 5000 bytes at 299'000 give 1001.
    const std::string expected = from >= bytes.size() ? std::string() : bytes.substr(from, r.sizeBytes);
    EXPECT_TRUE(ReadAt(source.get(), r.offset, r.sizeBytes) == expected) << r.offset << "+" << r.sizeBytes;
    // The position moves by the bytes delivered, not by those asked for: after 5000 at 299'000 it
    // is 300'001.
    EXPECT_EQ(zip_source_tell(source.get()), static_cast<zip_int64_t>(from + expected.size()));
  }
  EXPECT_EQ(zip_source_seek(source.get(), -10, SEEK_END), 0);
  EXPECT_EQ(zip_source_tell(source.get()), static_cast<zip_int64_t>(bytes.size() - 10));
  EXPECT_NE(zip_source_seek(source.get(), -1, SEEK_SET), 0);
}

TEST(PositionedSourceTest, TwoSourcesKeepTheirOwnPositions) {
  test::Sandbox box;
  const std::string bytes = Bytes(20'000);
  const std::string path = box.WriteInput("a.bin", bytes);
  platform::ArchiveFile file;
  ASSERT_EQ(platform::OpenArchive(test::Wide(path), file), platform::IoStatus::kOk);
  Source first = OpenSource(file);
  Source second = OpenSource(file);
  EXPECT_TRUE(ReadAt(first.get(), 100, 10) == bytes.substr(100, 10));
  EXPECT_TRUE(ReadAt(second.get(), 15'000, 10) == bytes.substr(15'000, 10));
  // The first source must go on at 110, where its own read ended; with a shared position, the read
  // through the second one would have moved it to 15'010.
  char next[10];
  ASSERT_EQ(zip_source_read(first.get(), next, sizeof next), 10);
  EXPECT_EQ(std::string(next, 10), bytes.substr(110, 10));
}

}  // namespace
}  // namespace qorx
