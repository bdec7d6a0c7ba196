// The progress line's text, and the thread that draws and clears it on standard error.
#include "progress.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "messages.h"
#include "platform.h"

namespace qorx::progress {
namespace {

// Shows one self-updating line on standard error while an extraction runs. The constructor may
// start a thread that sleeps on a condition variable, then formats the counters and redraws in
// place. Counting only bumps relaxed atomics, so it never waits on the terminal. Stop sets a flag
// under the mutex, wakes the thread and joins it.
constexpr double kBytesPerMiB = 1024.0 * 1024.0;

// Bytes from 0x80 up pass, so UTF-8 names stay intact.
bool IsControl(unsigned char byte) { return byte < 0x20U || byte == 0x7FU; }

// The last component of a path in either separator.
std::string_view BaseName(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

void WriteToStderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

bool Wanted(bool stderrIsTerminal, const char* quietValue) {
  return stderrIsTerminal && (quietValue == nullptr || *quietValue == '\0');
}

std::string Format(std::string_view archiveName, std::uint64_t filesDone, std::uint64_t filesTotal,
                   std::uint64_t bytesDone, std::uint64_t bytesTotal, std::chrono::milliseconds elapsed) {
  std::string line(kMessagePrefix);
  line.append("extracting ");
  for (const char c : BaseName(archiveName)) line.push_back(IsControl(static_cast<unsigned char>(c)) ? '?' : c);
  // Large enough for 64-bit maxima, which come to about 110 characters.
  char figures[128];
  std::snprintf(figures, sizeof figures, ": %llu/%llu files, %.1f/%.1f MiB, %.1f s",
                static_cast<unsigned long long>(filesDone), static_cast<unsigned long long>(filesTotal),
                static_cast<double>(bytesDone) / kBytesPerMiB, static_cast<double>(bytesTotal) / kBytesPerMiB,
                static_cast<double>(elapsed.count()) / 1000.0);
  line.append(figures);
  return line;
}

Line::Line(std::string archiveName, std::uint64_t filesTotal, std::uint64_t bytesTotal)
    : archiveName_(std::move(archiveName)),
      filesTotal_(filesTotal),
      bytesTotal_(bytesTotal),
      start_(std::chrono::steady_clock::now()) {
  if (!Wanted(platform::StderrIsTerminal(), std::getenv(kQuietVariable))) return;
  try {
    // Started in the body, once every member that Draw reads is initialised.
    drawer_ = std::thread([this] { Draw(); });
  } catch (const std::system_error&) {
    // No thread for it: the extraction goes on without the line.
  }
}

Line::~Line() { Stop(); }

// May run twice: the second call finds nothing to join.
void Line::Stop() {
  {
    // Setting the flag under the mutex keeps the wake-up from falling between Draw's check and its
    // sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (drawer_.joinable()) drawer_.join();
}

void Line::Draw() {
  std::unique_lock<std::mutex> lock(mutex_);
  // True means stopped within the delay, so a short extraction writes nothing.
  if (wake_.wait_for(lock, kDelayMilliseconds, [this] { return stopping_; })) return;
  std::size_t drawnChars = 0;
  do {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    std::string text = Format(archiveName_, filesDone_.load(std::memory_order_relaxed), filesTotal_,
                              bytesDone_.load(std::memory_order_relaxed), bytesTotal_, elapsed);
    const std::size_t chars = text.size();
    // After 60 characters, a text of 57 gets 3 blanks.
    if (chars < drawnChars) text.append(drawnChars - chars, ' ');  // cover a longer line drawn before
    WriteToStderr("\r" + text);
    drawnChars = chars;
  } while (!wake_.wait_for(lock, kRedrawMilliseconds, [this] { return stopping_; }));
  // Blanks the last text and returns to column 0, where the next message starts.
  WriteToStderr("\r" + std::string(drawnChars, ' ') + "\r");
}

}  // namespace qorx::progress
