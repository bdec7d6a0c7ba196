// A table of archive layouts, written byte by byte, against the records reader and the
// overlap check: spans that touch and spans that share one byte, end records that leave
// the directory in doubt, zip64 records, the entry limit.
#include "archive_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "zip_bytes.h"

namespace qorx::layout {
namespace {

using test::BuildZip;
using test::BuildZipOver;
using test::CentralRecord;
using test::LocalRecord;
using test::RawEntry;
using test::StoredFile;

// Names each instance of a table after its label.
struct ByLabel {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& p) const {
    return p.param.label;
  }
};

void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
}

// Two stored files that lie side by side, the first declaring extraBytes more than it holds.
std::string SideBySide(std::uint64_t extraBytes) {
  RawEntry first = StoredFile("a.bxt", "abc");
  first.compressedSize = 3 + extraBytes;
  const RawEntry second = StoredFile("b.txt", "de");
  const std::string firstRecord = LocalRecord(first, "") + first.payload;
  return BuildZipOver(firstRecord + LocalRecord(second, "") + second.payload,
                      {{first, 0}, {second, firstRecord.size()}});
}

// One stored entry of 5 bytes described by zip64 records only: the central record's sizes
// and offset are markers, the values in its zip64 extra field (the compressed size given
// as compressedBytes), and the end record points to a zip64 end record (which states
// entries as the count).
std::string Zip64Archive(std::uint64_t compressedBytes, std::uint64_t entries = 1) {
  const std::string name = "m.bxt";
  const std::string payload = "hello";
  std::string region;
  PutLittleEndian(region, 0x04034b50, 4);
  PutLittleEndian(region, 45, 2);
  PutLittleEndian(region, 0, 2);   // flags
  PutLittleEndian(region, 0, 2);   // stored
  PutLittleEndian(region, 0, 4);   // time, date
  PutLittleEndian(region, test::Crc32(payload), 4);
  PutLittleEndian(region, payload.size(), 4);
  PutLittleEndian(region, payload.size(), 4);
  PutLittleEndian(region, name.size(), 2);
  PutLittleEndian(region, 0, 2);
  region += name + payload;

  std::string zip64Extra;
  PutLittleEndian(zip64Extra, 0x0001, 2);
  PutLittleEndian(zip64Extra, 24, 2);
  PutLittleEndian(zip64Extra, payload.size(), 8);  // uncompressed
  PutLittleEndian(zip64Extra, compressedBytes, 8);
  PutLittleEndian(zip64Extra, 0, 8);  // local header offset
  std::string central;
  PutLittleEndian(central, 0x02014b50, 4);
  PutLittleEndian(central, (3U << 8) | 45U, 2);
  PutLittleEndian(central, 45, 2);
  PutLittleEndian(central, 0, 2);
  PutLittleEndian(central, 0, 2);
  PutLittleEndian(central, 0, 4);
  PutLittleEndian(central, test::Crc32(payload), 4);
  PutLittleEndian(central, 0xFFFFFFFF, 4);
  PutLittleEndian(central, 0xFFFFFFFF, 4);
  PutLittleEndian(central, name.size(), 2);
  PutLittleEndian(central, zip64Extra.size(), 2);
  PutLittleEndian(central, 0, 2);  // comment
  PutLittleEndian(central, 0, 2);  // disk
  PutLittleEndian(central, 0, 2);  // internal attributes
  PutLittleEndian(central, 0100644U << 16, 4);
  PutLittleEndian(central, 0xFFFFFFFF, 4);
  central += name + zip64Extra;

  std::string out = region + central;
  const std::uint64_t end64Offset = out.size();
  PutLittleEndian(out, 0x06064b50, 4);
  PutLittleEndian(out, 44, 8);  // size of the rest of the record
  PutLittleEndian(out, 45, 2);
  PutLittleEndian(out, 45, 2);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, entries, 8);
  PutLittleEndian(out, entries, 8);
  PutLittleEndian(out, central.size(), 8);
  PutLittleEndian(out, region.size(), 8);
  PutLittleEndian(out, 0x07064b50, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, end64Offset, 8);
  PutLittleEndian(out, 1, 4);
  PutLittleEndian(out, 0x06054b50, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0xFFFF, 2);
  PutLittleEndian(out, 0xFFFF, 2);
  PutLittleEndian(out, 0xFFFFFFFF, 4);
  PutLittleEndian(out, 0xFFFFFFFF, 4);
  PutLittleEndian(out, 0, 2);
  return out;
}

// Two stored files side by side, each local header carrying an extra field of 8 bytes that
// the central records do not have.
std::string LocalExtraOnly() {
  const RawEntry first = StoredFile("a.bxt", "abc");
  const RawEntry second = StoredFile("b.txt", "de");
  const std::string extra("\xfe\xca\x04\x00" "abcd", 8);
  const std::string firstRecord = LocalRecord(first, extra) + first.payload;
  return BuildZipOver(firstRecord + LocalRecord(second, extra) + second.payload,
                      {{first, 0}, {second, firstRecord.size()}});
}

// An archive whose comment is itself an end record that reaches the end of the file.
std::string EndRecordInComment() {
  std::string bytes = BuildZip({StoredFile("m.bxt", "m")});
  const std::string end = bytes.substr(bytes.size() - 22);
  bytes[bytes.size() - 2] = 22;  // the comment: one more end record
  return bytes + end;
}

struct LayoutCase {
  const char* label;
  std::function<std::string()> bytes;
  std::uint64_t maxEntries;
  LayoutVerdict verdict;
  std::vector<std::uint64_t> compressedBytes;  // when kOk
  std::uint64_t heldCompressedBytes;           // when kOk
  std::vector<std::uint64_t> dataOffsets;      // when kOk
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.label; }

class ArchiveLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ArchiveLayoutTest, Verdict) {
  const LayoutCase& c = GetParam();
  const std::string bytes = c.bytes();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  ASSERT_NE(source, nullptr);
  const Layout layout = ReadLayout(source, bytes.size(), c.maxEntries);
  zip_source_free(source);
  zip_error_fini(&error);
  EXPECT_EQ(layout.verdict, c.verdict);
  if (c.verdict == LayoutVerdict::kOk) {
    EXPECT_EQ(layout.compressedBytes, c.compressedBytes);
    EXPECT_EQ(layout.heldCompressedBytes, c.heldCompressedBytes);
    EXPECT_EQ(layout.dataOffsets, c.dataOffsets);
  } else {
    EXPECT_TRUE(layout.compressedBytes.empty());
    EXPECT_TRUE(layout.dataOffsets.empty());
  }
}

constexpr std::uint64_t kAnyCount = 50'000;

INSTANTIATE_TEST_SUITE_P(
    Layouts, ArchiveLayoutTest,
    ::testing::Values(
        LayoutCase{"spans_that_touch", [] { return SideBySide(0); }, kAnyCount, LayoutVerdict::kOk, {3, 2}, 5,
                   {35, 73}},
        // The data begins past the local header at its own length, not the central record's.
        LayoutCase{"local_extra_field_only", LocalExtraOnly, kAnyCount, LayoutVerdict::kOk, {3, 2}, 5, {43, 89}},
        LayoutCase{"spans_that_share_one_byte", [] { return SideBySide(1); }, kAnyCount, LayoutVerdict::kOverlapping,
                   {}, 0, {}},
        LayoutCase{"no_entries", [] { return BuildZip({}); }, kAnyCount, LayoutVerdict::kOk, {}, 0, {}},
        LayoutCase{"empty_entries",
                   [] { return BuildZip({StoredFile("a.bxt", ""), test::FolderEntry("d/")}); }, kAnyCount,
                   LayoutVerdict::kOk, {0, 0}, 0, {35, 67}},
        LayoutCase{"entries_at_the_limit", [] { return BuildZip({StoredFile("a", "1"), StoredFile("b", "22")}); }, 2,
                   LayoutVerdict::kOk, {1, 2}, 3, {31, 63}},
        LayoutCase{"entries_past_the_limit", [] { return BuildZip({StoredFile("a", "1"), StoredFile("b", "22")}); }, 1,
                   LayoutVerdict::kTooMany, {}, 0, {}},
        LayoutCase{"zip64_records", [] { return Zip64Archive(5); }, kAnyCount, LayoutVerdict::kOk, {5}, 5, {35}},
        LayoutCase{"zip64_size_into_central_directory", [] { return Zip64Archive(6); }, kAnyCount,
                   LayoutVerdict::kOverlapping, {}, 0, {}},
        // With no entry limit, a count that the directory's bytes cannot hold is refused
        // before anything is sized by it.
        LayoutCase{"zip64_count_past_the_directory", [] { return Zip64Archive(5, std::uint64_t{1} << 60); },
                   UINT64_MAX, LayoutVerdict::kUnread, {}, 0, {}},
        LayoutCase{"two_end_records", EndRecordInComment, kAnyCount, LayoutVerdict::kUnread, {}, 0, {}},
        LayoutCase{"bytes_after_the_end_record", [] { return BuildZip({StoredFile("m.bxt", "m")}) + "x"; }, kAnyCount,
                   LayoutVerdict::kUnread, {}, 0, {}},
        LayoutCase{"no_local_header_at_the_offset",
                   [] {
                     const RawEntry entry = StoredFile("m.bxt", "m");
                     return BuildZipOver(std::string(40, 'z'), {{entry, 0}});
                   },
                   kAnyCount, LayoutVerdict::kUnread, {}, 0, {}},
        LayoutCase{"not_an_archive", [] { return std::string("plain text, no records"); }, kAnyCount,
                   LayoutVerdict::kUnread, {}, 0, {}}),
    ByLabel());

}  // namespace
}  // namespace qorx::layout
