// Message formatting for the console layer.
#include "console.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace qora::console {
namespace {

constexpr std::size_t kFirstBufferCharacters = 256;
constexpr std::size_t kMaxBufferCharacters = std::size_t{1} << 24;

std::atomic<std::size_t> outputEvents{0};

}  // namespace

std::size_t OutputEvents() { return outputEvents.load(std::memory_order_relaxed); }

void NoteHelpShown() { outputEvents.fetch_add(1, std::memory_order_relaxed); }

void Print(const wchar_t* format, ...) {
  // Counted before formatting, so a message given up below counts too.
  outputEvents.fetch_add(1, std::memory_order_relaxed);
  std::vector<wchar_t> buffer(kFirstBufferCharacters);
  for (;;) {
    va_list args;
    // Each attempt starts the arguments afresh, as vswprintf uses up args.
    va_start(args, format);
    const int written = std::vswprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    // Too small: glibc answers -1, MinGW's C99 formatter the length it needed.
    if (written >= 0 && static_cast<std::size_t>(written) < buffer.size()) {
      platform::Write(platform::Stream::Out, std::wstring_view(buffer.data(), static_cast<std::size_t>(written)));
      return;
    }
    // -1 can also mean a character that cannot be converted, which no size cures; the cap ends the
    // loop after 16 doublings from 256.
    if (buffer.size() >= kMaxBufferCharacters) return;
    // If 300 characters are needed, max(301, 512) gives 512; after -1 the size just doubles.
    const std::size_t needed = written >= 0 ? static_cast<std::size_t>(written) + 1 : buffer.size() * 2;
    buffer.resize(std::min(std::max(needed, buffer.size() * 2), kMaxBufferCharacters));
  }
}

void PrintNarrow(platform::Stream stream, const char* format, ...) {
  outputEvents.fetch_add(1, std::memory_order_relaxed);
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass measures and uses up the copy; args stays fresh for the second pass, which
  // writes.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length > 0) {
    // One more for the terminator that vsnprintf writes, cut off again before decoding.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    platform::Write(stream, platform::DecodeNarrowArgument(text.c_str()));
  }
  va_end(args);
}

}  // namespace qora::console
