// The thread setting at its edges, and every worker run exactly once.
#include "worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sandbox.h"

namespace qorx::workers {
namespace {

// A `threads` of 0 can stand for the machine's count because the setting "0" is itself refused, so
// no row needs a literal 0.
struct ThreadsCase {
  std::optional<std::string> value;  // nullopt: unset
  std::optional<std::size_t> threads;  // nullopt: refused; 0 stands for the machine's count
};

// The quotes tell an empty setting, or one with stray spaces such as " 2", from an unset one.
void PrintTo(const ThreadsCase& c, std::ostream* os) { *os << (c.value ? '"' + *c.value + '"' : "unset"); }

class ThreadSettingTest : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(ThreadSettingTest, Read) {
  const ThreadsCase& c = GetParam();
  test::ScopedEnv env(kThreadsVariable, c.value);
  // Matches no number in the table, so a successful read that leaves it unwritten shows up.
  std::size_t got = 999;
  std::string bad;
  const bool ok = ReadThreadCount(got, bad);
  // Has to stop the test on a mismatch: the success branch dereferences `c.threads`, which is
  // empty for a refused row.
  ASSERT_EQ(ok, c.threads.has_value());
  if (ok) {
    EXPECT_EQ(got, *c.threads == 0 ? MachineThreads() : *c.threads);
    EXPECT_EQ(bad, "");
  } else {
    // The unset row expects success, so `value` is present here. The refused text comes back
    // unaltered, spaces included.
    EXPECT_EQ(bad, "QORX_ZIP_THREADS=" + *c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ThreadSettingTest,
    ::testing::Values(ThreadsCase{std::nullopt, 0}, ThreadsCase{"", 0}, ThreadsCase{"1", 1}, ThreadsCase{"2", 2},
                      ThreadsCase{"008", 8}, ThreadsCase{"255", 255}, ThreadsCase{"256", 256},
                      ThreadsCase{"257", std::nullopt}, ThreadsCase{"0", std::nullopt},
                      ThreadsCase{"-1", std::nullopt}, ThreadsCase{"+2", std::nullopt},
                      ThreadsCase{" 2", std::nullopt}, ThreadsCase{"2 ", std::nullopt},
                      ThreadsCase{"two", std::nullopt}, ThreadsCase{"4x", std::nullopt},
                      ThreadsCase{"18446744073709551616", std::nullopt}));

TEST(MachineThreadsTest, AtLeastOne) { EXPECT_GE(MachineThreads(), 1U); }

TEST(RunWorkersTest, RunsEveryWorkerOnceAndWaitsForAll) {
  for (const std::size_t workers : {std::size_t{1}, std::size_t{2}, std::size_t{8}}) {
    // Sized once, since atomics can be neither copied nor moved. One counter per worker shows a
    // worker run twice while another is skipped, which the total alone would miss.
    std::vector<std::atomic<int>> runs(workers);
    for (auto& r : runs) r = 0;
    std::atomic<int> finished{0};
    RunWorkers(workers, [&](std::size_t worker) {
      ++runs[worker];
      ++finished;
    });
    EXPECT_EQ(finished.load(), static_cast<int>(workers));  // all done on return
    for (std::size_t w = 0; w < workers; ++w) EXPECT_EQ(runs[w].load(), 1) << "worker " << w;
  }
}

// A worker per 16 files' worth, 64 KiB counting as a file, at least one, never more than
// the threads or the files.
TEST(WorkersWorthForTest, AWorkerForEachSixteenFilesWorth) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  struct Row {
    std::size_t threads;
    std::uint64_t files;
    std::uint64_t bytes;
    std::size_t workers;
  };
  // Files and bytes are divided separately and their remainders are not pooled: 2 files with one
  // byte under 2 MiB give 0 + 1 = 1 worker, though 2 + 31 files' worth would reach 32. 16 files
  // with 1 MiB give 1 + 1 = 2. With no files the minimum of one wins over the file cap.
  const Row rows[] = {
      {8, 0, 0, 1},          {8, 3, 399, 1},         {8, 31, 0, 1},     {8, 32, 0, 2},
      {8, 2, 2 * kMiB - 1, 1}, {8, 2, 2 * kMiB, 2},  {8, 16, kMiB - 1, 1}, {8, 16, kMiB, 2},
      {8, 3, 100 * kMiB, 3}, {4, 1000, 0, 4},         {1, 1000, kMost, 1}, {256, kMost, kMost, 256},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WorkersWorthFor(row.threads, row.files, row.bytes), row.workers)
        << row.threads << " threads, " << row.files << " files, " << row.bytes << " bytes";
  }
}

}  // namespace
}  // namespace qorx::workers
