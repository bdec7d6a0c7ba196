// The threads an extraction runs on: how many (the companion's thread setting, else the
// machine's cores) and running one piece of work on each of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qorx::workers {

// Read at each extraction. Unset or empty: the machine's cores. Otherwise decimal digits
// only, from 1 (one member at a time) to kMaxThreads; anything else refuses the extraction,
// as the limit settings do.
inline constexpr char kThreadsVariable[] = "QORX_ZIP_THREADS";
inline constexpr std::size_t kMaxThreads = 256;

// The machine's hardware threads, at least 1.
std::size_t MachineThreads();

// Reads the setting. On a bad value returns false and sets badSetting to "NAME=value".
bool ReadThreadCount(std::size_t& out, std::string& badSetting);

// A thread of its own costs about what making a small file does (starting, waking and
// joining it), so each worker is given at least kFilesPerWorker files' worth of work, every
// kBytesPerFile bytes counting as one file more.
inline constexpr std::uint64_t kFilesPerWorker = 16;
inline constexpr std::uint64_t kBytesPerFile = 64 * 1024;

// How many of threads a piece of work of files files holding bytes bytes is worth: at
// least 1, never more than threads or files. An archive of a few small members is written
// on the calling thread alone.
std::size_t WorkersWorthFor(std::size_t threads, std::uint64_t files, std::uint64_t bytes);

// Runs work(worker) for every worker in [0, workers), the calling thread being worker 0,
// and returns once all have returned. work must not throw. A thread that the system cannot
// start is left out: its work is never called (the others pick up what it would have done).
void RunWorkers(std::size_t workers, const std::function<void(std::size_t worker)>& work);

}  // namespace qorx::workers
