// End to end through the shared library at 1, 2 and 8 workers: the same files for a sound
// archive, and for a hostile one the same status and stderr line, the earliest failing
// entry in archive order deciding however the workers' timing falls; and the thread
// setting, refused like the limit settings when it is not valid.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "extract_call.h"
#include "sandbox.h"
#include "substitute.h"
#include "zip_build.h"
#include "zip_bytes.h"

namespace qorx::test {
namespace {

constexpr char kThreadsVariable[] = "QORX_ZIP_THREADS";
constexpr std::size_t kKiB = 1024;
constexpr int kThreadCounts[] = {1, 2, 8};

std::string Line(const std::string& reason, const std::string& subject) {
  return "QORXSampleZipUtilities: " + reason + ": " + subject + "\n";
}

// Text that deflate shortens by about half, different for each seed.
std::string Text(std::size_t sizeBytes, std::uint32_t seed) {
  std::string text;
  text.reserve(sizeBytes + 64);
  std::uint32_t state = seed * 2654435761U + 1U;
  while (text.size() < sizeBytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    text += std::to_string(state % 100'000) + (state % 7 == 0 ? "\n" : " ");
  }
  text.resize(sizeBytes);
  return text;
}

// Builds the entries of one archive; deflated payloads are made once per content.
class Entries {
 public:
  explicit Entries(const Sandbox& box) : box_(box) {}

  Entries& Model() { return Stored("model.bxt", "model\n"); }
  Entries& Stored(const std::string& name, const std::string& content) {
    entries_.push_back(StoredFile(name, content));
    return *this;
  }
  // A sound deflated entry of sizeBytes (contents differ by seed).
  Entries& Deflated(const std::string& name, std::size_t sizeBytes, std::uint32_t seed = 1) {
    entries_.push_back(CompressedEntry(kMethodDeflate, name, Text(sizeBytes, seed)));
    return *this;
  }
  // count sound entries folder/f<i>.txt, deflated unless another method is given.
  Entries& Many(const std::string& folder, std::size_t count, std::size_t sizeBytes,
                std::uint16_t method = kMethodDeflate) {
    const std::string content = Text(sizeBytes, 7);
    const RawEntry entry = CompressedEntry(method, "x", content);
    for (std::size_t i = 0; i < count; ++i) {
      RawEntry copy = entry;
      copy.name = folder + "/f" + std::to_string(i) + ".txt";
      entries_.push_back(std::move(copy));
    }
    return *this;
  }
  // The last entry, changed.
  Entries& WithCrc(std::uint32_t crc) {
    entries_.back().crc = crc;
    return *this;
  }
  Entries& NameFlaggedUtf8() {
    entries_.back().flags = kFlagUtf8Name;
    return *this;
  }
  Entries& MarkedDeflated() {
    entries_.back().method = kMethodDeflate;
    return *this;
  }
  Entries& Declaring(std::uint64_t sizeBytes) {
    entries_.back().declaredSize = sizeBytes;
    return *this;
  }
  std::uint64_t DeclaredTotal() const {
    std::uint64_t total = 0;
    for (const RawEntry& entry : entries_) total += entry.declaredSize;
    return total;
  }
  std::string Write() const { return box_.WriteInput("case.zip", BuildZip(entries_)); }

 private:
  RawEntry CompressedEntry(std::uint16_t method, const std::string& name, const std::string& content) const {
    const Payload payload = Compress(method, content, box_.InputPath("scratch.zip"));
    RawEntry entry;
    entry.name = name;
    entry.payload = payload.bytes;
    entry.method = method;
    entry.crc = payload.crc;
    entry.declaredSize = content.size();
    return entry;
  }

  const Sandbox& box_;
  std::vector<RawEntry> entries_;
};

using MakeArchive = std::function<std::string(const Sandbox&, std::vector<std::pair<std::string, std::string>>&)>;

struct RefusalCase {
  const char* label;
  MakeArchive make;  // writes the archive, returns its path; may add settings
  int status;
  std::string line;  // "{A}" stands for the archive path
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

class ParallelExtractRefusalTest : public ::testing::TestWithParam<std::tuple<RefusalCase, int>> {};

TEST_P(ParallelExtractRefusalTest, SameRefusalAtEveryThreadCount) {
  const auto& [c, threads] = GetParam();
  Sandbox box;
  std::vector<std::pair<std::string, std::string>> settings;
  const std::string archive = c.make(box, settings);
  ScopedEnv threadSetting(kThreadsVariable, std::to_string(threads));
  std::vector<std::unique_ptr<ScopedEnv>> env;
  for (const auto& [name, value] : settings) env.push_back(std::make_unique<ScopedEnv>(name, value));

  const ExtractCall call = CallExtract(Wide(archive), false);
  EXPECT_EQ(call.status, c.status);
  EXPECT_EQ(call.stderrText, Substitute(c.line, "{A}", archive));
  EXPECT_TRUE(call.buffersUntouched);
  EXPECT_EQ(ListTree(box.TmpRoot()), std::vector<std::string>{});
}

const RefusalCase kRefusals[] = {
    // The long entry's CRC shows only at its end, long after the short entry's lie.
    {"crc_of_a_long_entry_before_a_quick_failure",
     [](const Sandbox& box, auto&) {
       return Entries(box).Model().Deflated("big.bin", 3 * kKiB * kKiB).WithCrc(0x12345678).Many("d", 16, 4 * kKiB)
           .Deflated("short.bin", 100).Declaring(5000).Write();
     },
     3, Line("entry data fails its CRC check", "big.bin")},
    {"two_crc_failures_the_earlier_decides",
     [](const Sandbox& box, auto&) {
       return Entries(box).Model().Many("a", 12, 64 * kKiB).Deflated("first.bin", 2 * kKiB * kKiB, 2).WithCrc(1)
           .Many("b", 12, 64 * kKiB).Stored("second.bin", "tiny").WithCrc(2).Write();
     },
     3, Line("entry data fails its CRC check", "first.bin")},
    {"damaged_deflate_among_sound_entries",
     [](const Sandbox& box, auto&) {
       Entries entries(box);
       entries.Model().Many("a", 10, 256 * kKiB);
       return entries.Stored("bad.bin", "\xFF\xFF\xFF\xFF").MarkedDeflated().Many("b", 10, 16 * kKiB).Stored("worse.bin", "x")
           .WithCrc(3).Write();
     },
     3, Line("entry data cannot be read", "bad.bin")},
    {"short_entry_between_large_ones",
     [](const Sandbox& box, auto&) {
       return Entries(box).Model().Many("a", 8, 512 * kKiB).Deflated("short.bin", 1000, 3).Declaring(4000)
           .Many("b", 8, 512 * kKiB).Stored("crc.bin", "abc").WithCrc(4).Write();
     },
     3, Line("entry size differs from its header", "short.bin")},
    // The liar declares 10 bytes and holds a megabyte: its first chunk passes the limit as
    // the files before it leave it, whatever the others have written meanwhile.
    {"total_limit_passed_by_a_liar",
     [](const Sandbox& box, auto& settings) {
       Entries entries(box);
       entries.Model().Many("a", 12, 512 * kKiB).Deflated("liar.bin", 1024 * kKiB, 5).Declaring(10)
           .Many("b", 3, 10);
       settings.emplace_back("QORX_ZIP_MAX_TOTAL_BYTES", std::to_string(entries.DeclaredTotal() + 1000));
       return entries.Write();
     },
     8, Line("extracted size exceeds the limit", "{A}")},
    // The same liar with room left for its first chunk: its lie shows first.
    {"liar_within_the_total_limit",
     [](const Sandbox& box, auto& settings) {
       Entries entries(box);
       entries.Model().Many("a", 12, 512 * kKiB).Deflated("liar.bin", 1024 * kKiB, 5).Declaring(10)
           .Many("b", 3, 10);
       settings.emplace_back("QORX_ZIP_MAX_TOTAL_BYTES", std::to_string(entries.DeclaredTotal() + 2048 * kKiB));
       return entries.Write();
     },
     3, Line("entry size differs from its header", "liar.bin")},
#if defined(_WIN32)
    // Only the file system finds this clash: the later of the two files is refused, as one
    // at a time, whichever worker reaches its file first.
    {"case_clash_beyond_ascii_among_many",
     [](const Sandbox& box, auto&) {
       return Entries(box).Model().Many("a", 20, 64 * kKiB).Stored("\xC3\x89.txt", "1").NameFlaggedUtf8()
           .Many("b", 20, 64 * kKiB).Stored("\xC3\xA9.txt", "2").NameFlaggedUtf8().Many("c", 20, 4 * kKiB).Write();
     },
     7, Line("duplicate entry name", "\xC3\xA9.txt")},
#endif
#if !defined(_WIN32)
    // Entries of a method read through libzip (bzip2, which the Windows build does not
    // carry) take turns on its one archive while the others are read directly: a bad CRC
    // among them still decides by archive order.
    {"crc_of_a_libzip_entry_among_direct_reads",
     [](const Sandbox& box, auto&) {
       return Entries(box).Model().Many("a", 12, 64 * kKiB, kMethodBzip2).Many("b", 12, 64 * kKiB)
           .Many("c", 4, 256 * kKiB, kMethodBzip2).WithCrc(5).Many("d", 12, 64 * kKiB, kMethodBzip2)
           .Stored("late.bin", "late").WithCrc(6).Write();
     },
     3, Line("entry data fails its CRC check", "c/f3.txt")},
#endif
    // Checked before anything is written, at every thread count.
    {"unsafe_name_after_many_files",
     [](const Sandbox& box, auto&) {
       return Entries(box).Model().Many("a", 30, 8 * kKiB).Stored("../evil.txt", "x").Write();
     },
     4, Line("unsafe entry name ('.' or '..' component)", "../evil.txt")},
};

INSTANTIATE_TEST_SUITE_P(Hostile, ParallelExtractRefusalTest,
                         ::testing::Combine(::testing::ValuesIn(kRefusals), ::testing::ValuesIn(kThreadCounts)),
                         [](const ::testing::TestParamInfo<std::tuple<RefusalCase, int>>& p) {
                           return std::string(std::get<0>(p.param).label) + "_threads_" +
                                  std::to_string(std::get<1>(p.param));
                         });

class ParallelExtractSuccessTest : public ::testing::TestWithParam<std::tuple<bool, int>> {};

// Folders, files of many sizes (empty, below, at and above one chunk), stored and
// deflated: every file lands with its content at every thread count.
TEST_P(ParallelExtractSuccessTest, SameFilesAtEveryThreadCount) {
  const auto& [withPathChange, threads] = GetParam();
  Sandbox box;
  std::vector<FileSpec> files{{"model.bxt", "model\n", std::nullopt}, {"empty/", "", std::nullopt}};
  const std::size_t sizes[] = {0, 1, 4095, 256 * kKiB - 1, 256 * kKiB, 256 * kKiB + 1, 1100 * kKiB};
  for (std::size_t i = 0; i < 40; ++i) {
    const std::size_t size = sizes[i % (sizeof sizes / sizeof sizes[0])];
    files.push_back({"d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".txt",
                     Text(size, static_cast<std::uint32_t>(i)), std::nullopt});
  }
  const std::string archive = box.InputPath("model.zip");
  WriteArchive(archive, files);
  ScopedEnv threadSetting(kThreadsVariable, std::to_string(threads));

  const ExtractCall call = CallExtract(Wide(archive), withPathChange);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  EXPECT_EQ(call.stderrText, "");
  const std::string dir = Utf8(call.directory);
  std::vector<std::string> expected;
  for (const FileSpec& file : files) {
    if (withPathChange && file.name.back() == '/') continue;
    const std::string landing = withPathChange ? file.name.substr(file.name.rfind('/') + 1) : file.name;
    expected.push_back(landing);
    if (file.name.back() != '/') {
      EXPECT_TRUE(ReadFile(Join(dir, landing)) == file.content) << landing;
    }
  }
  if (!withPathChange) {
    for (std::size_t folder = 0; folder < 4; ++folder) expected.push_back("d" + std::to_string(folder) + "/");
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ListTree(dir), expected);
  std::string releaseErr;
  EXPECT_EQ(CallRelease(call.directory, releaseErr), 0) << releaseErr;
}

INSTANTIATE_TEST_SUITE_P(Forms, ParallelExtractSuccessTest,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kThreadCounts)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& p) {
                           return std::string(std::get<0>(p.param) ? "path_change" : "plain") + "_threads_" +
                                  std::to_string(std::get<1>(p.param));
                         });

#if !defined(_WIN32)
class ParallelLibzipRoadTest : public ::testing::TestWithParam<int> {};

// Entries of a method read through libzip (bzip2) among deflated and stored ones read
// directly: each of them lands whole, whatever the turns the libzip entries take.
TEST_P(ParallelLibzipRoadTest, MixedMethodsLandWhole) {
  Sandbox box;
  std::vector<RawEntry> entries{StoredFile("model.bxt", "model\n")};
  std::vector<std::string> contents{"model\n"};
  const std::uint16_t methods[] = {kMethodBzip2, kMethodDeflate, kMethodStored};
  const std::size_t sizes[] = {0, 1, 256 * kKiB - 1, 256 * kKiB + 1, 700 * kKiB};
  for (std::size_t i = 0; i < 30; ++i) {
    const std::string content = Text(sizes[i % 5], static_cast<std::uint32_t>(i));
    const std::uint16_t method = methods[i % 3];
    RawEntry entry = StoredFile("m/f" + std::to_string(i) + ".txt", content);
    if (method != kMethodStored) {
      const Payload payload = Compress(method, content, box.InputPath("scratch.zip"));
      entry.payload = payload.bytes;
      entry.method = method;
    }
    entries.push_back(std::move(entry));
    contents.push_back(content);
  }
  const std::string archive = box.WriteInput("mixed.zip", BuildZip(entries));
  ScopedEnv threadSetting(kThreadsVariable, std::to_string(GetParam()));

  const ExtractCall call = CallExtract(Wide(archive), false);
  ASSERT_EQ(call.status, 0) << call.stderrText;
  EXPECT_EQ(call.stderrText, "");
  const std::string dir = Utf8(call.directory);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_TRUE(ReadFile(Join(dir, entries[i].name)) == contents[i]) << entries[i].name;
  }
  std::string releaseErr;
  EXPECT_EQ(CallRelease(call.directory, releaseErr), 0) << releaseErr;
}

INSTANTIATE_TEST_SUITE_P(Threads, ParallelLibzipRoadTest, ::testing::ValuesIn(kThreadCounts),
                         [](const ::testing::TestParamInfo<int>& p) { return "threads_" + std::to_string(p.param); });
#endif

struct SettingCase {
  const char* label;
  std::string value;
  int status;
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.label; }

class ParallelExtractSettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(ParallelExtractSettingTest, RefusedOrUsedAsTheLimitSettingsAre) {
  const SettingCase& c = GetParam();
  Sandbox box;
  const std::string archive = box.InputPath("model.zip");
  WriteArchive(archive, {{"model.bxt", "model\n", std::nullopt}, {"d/a.txt", "a", std::nullopt}});
  ScopedEnv threadSetting(kThreadsVariable, c.value);

  const ExtractCall call = CallExtract(Wide(archive), false);
  EXPECT_EQ(call.status, c.status);
  if (c.status == 0) {
    EXPECT_EQ(call.stderrText, "");
    std::string releaseErr;
    EXPECT_EQ(CallRelease(call.directory, releaseErr), 0) << releaseErr;
  } else {
    EXPECT_EQ(call.stderrText, Line("invalid limit setting", "QORX_ZIP_THREADS=" + c.value));
    EXPECT_TRUE(call.buffersUntouched);
    EXPECT_EQ(ListTree(box.TmpRoot()), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Values, ParallelExtractSettingTest,
                         ::testing::Values(SettingCase{"one", "1", 0}, SettingCase{"maximum", "256", 0},
                                           SettingCase{"unset_means_the_cores", "", 0},
                                           SettingCase{"above_maximum", "257", 13}, SettingCase{"zero", "0", 13},
                                           SettingCase{"not_a_number", "four", 13},
                                           SettingCase{"negative", "-2", 13}),
                         [](const ::testing::TestParamInfo<SettingCase>& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace qorx::test
