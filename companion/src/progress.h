// The progress line: while a long extraction runs and standard error is a terminal, one
// self-updating line there (archive, files and bytes done of the total, elapsed time),
// cleared when the extraction ends. Never shown when standard error is not a terminal.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace qorx::progress {

// Set to any non-empty value, turns the line off.
inline constexpr char kQuietVariable[] = "QORX_ZIP_NO_PROGRESS";
// How long an extraction runs before the line appears, and how often it is redrawn.
inline constexpr std::chrono::milliseconds kDelayMilliseconds{1000};
inline constexpr std::chrono::milliseconds kRedrawMilliseconds{250};

// Whether to show the line: standard error is a terminal and the quiet variable's value
// (nullptr when unset) is unset or empty.
bool Wanted(bool stderrIsTerminal, const char* quietValue);

// The line's text (no carriage return, no newline). Control characters in the archive's
// name show as '?', as in messages.
std::string Format(std::string_view archiveName, std::uint64_t filesDone, std::uint64_t filesTotal,
                   std::uint64_t bytesDone, std::uint64_t bytesTotal, std::chrono::milliseconds elapsed);

// Counts what the workers finish and, when Wanted(), draws the line from a thread of its
// own once kDelayMilliseconds have passed. The destructor (or Stop) clears the line and
// returns only once nothing more will be drawn.
class Line {
 public:
  Line(std::string archiveName, std::uint64_t filesTotal, std::uint64_t bytesTotal);
  ~Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  void AddBytes(std::uint64_t n) { bytesDone_.fetch_add(n, std::memory_order_relaxed); }
  void FileDone() { filesDone_.fetch_add(1, std::memory_order_relaxed); }
  void Stop();

 private:
  void Draw();

  std::string archiveName_;
  std::uint64_t filesTotal_;
  std::uint64_t bytesTotal_;
  std::atomic<std::uint64_t> filesDone_{0};
  std::atomic<std::uint64_t> bytesDone_{0};
  std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread drawer_;
};

}  // namespace qorx::progress
