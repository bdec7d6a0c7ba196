// The library's one printing layer: formats a message and hands it to the platform's
// console output, so every value comes out exactly as it was typed.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace qora::console {

// A wide format (%ls, %zd, %d) to standard output.
void Print(const wchar_t* format, ...);

// A narrow format (%s, %d) to the given stream.
void PrintNarrow(platform::Stream stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Counts what the driver sees printed: every message above, and every showing of the
// help (whose callback is the driver's own). Two readings that are equal mean that
// nothing came out between them.
std::size_t OutputEvents();
void NoteHelpShown();

}  // namespace qora::console
