// The thread setting and the threads of one extraction.
#include "worker_pool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "extract_limits.h"

namespace qorx::workers {

std::size_t MachineThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  // The standard library returns 0 when it cannot tell the core count.
  return cores == 0 ? 1 : static_cast<std::size_t>(cores);
}

bool ReadThreadCount(std::size_t& out, std::string& badSetting) {
  const char* text = std::getenv(kThreadsVariable);
  if (text == nullptr || *text == '\0') {
    out = MachineThreads();
    return true;
  }
  std::uint64_t value = 0;
  // A value past kMaxThreads is refused, not clamped: 257 fails and leaves out untouched.
  if (limits::ParseLimitValue(text, value) && value <= kMaxThreads) {
    out = static_cast<std::size_t>(value);
    return true;
  }
  badSetting.assign(kThreadsVariable).append("=").append(text);
  return false;
}

std::size_t WorkersWorthFor(std::size_t threads, std::uint64_t files, std::uint64_t bytes) {
  // Each division rounds down on its own: 40 files holding 1 MiB give 40 / 16 + 1 MiB / 1 MiB = 2
  // + 1 = 3, so 8 threads are cut to 3.
  const std::uint64_t worth = files / kFilesPerWorker + bytes / (kBytesPerFile * kFilesPerWorker);
  const std::uint64_t workers = std::min<std::uint64_t>({threads, files, worth});
  return workers == 0 ? 1 : static_cast<std::size_t>(workers);
}

void RunWorkers(std::size_t workers, const std::function<void(std::size_t worker)>& work) {
  std::vector<std::thread> threads;
  for (std::size_t worker = 1; worker < workers; ++worker) {
    try {
      threads.emplace_back(work, worker);
    } catch (const std::system_error&) {
      // Stopping at the first failure keeps the running worker numbers contiguous from 0.
      break;  // no more threads to be had: fewer workers share the work
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  // An exception here would skip the joins below, and destroying a joinable std::thread ends the
  // process.
  if (workers > 0) work(0);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace qorx::workers
