// The library's one printing layer: formats a message and hands it to the platform's
// console output, so every value comes out exactly as it was typed.
#pragma once

#include "platform/platform.h"

namespace qora::console {

// A wide format (%ls, %zd, %d) to standard output.
void Print(const wchar_t* format, ...);

// A narrow format (%s, %d) to the given stream.
void PrintNarrow(platform::Stream stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace qora::console
