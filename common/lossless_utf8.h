// Lossless conversion between the bytes of a POSIX argument or file name and wide text.
// Shared by the library's platform layer and the companion extractor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qora::text {

// A byte that is not part of valid UTF-8 (always 0x80 to 0xFF) becomes the wide
// character kByteEscapeBase + byte, U+DC80 to U+DCFF: lone low surrogates, which no valid
// UTF-8 text can produce, so an escape is never ambiguous.
inline constexpr wchar_t kByteEscapeBase = 0xDC00;
inline constexpr wchar_t kByteEscapeFirst = 0xDC80;
inline constexpr wchar_t kByteEscapeLast = 0xDCFF;

// Length in bytes of the valid UTF-8 sequence that starts bytes (non-empty), with its
// code point in codePoint; 0 when the first byte starts no valid sequence (strict: no
// overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence).
std::size_t DecodeUtf8Sequence(std::string_view bytes, char32_t& codePoint);

// Whether every byte is part of a valid sequence in the sense above.
bool IsValidUtf8(std::string_view bytes);

// Decodes UTF-8; every byte outside a valid sequence (overlong forms, surrogates,
// values above U+10FFFF, truncated or stray bytes) becomes its escape. Never fails.
// With a 16-bit wchar_t, characters above U+FFFF become surrogate pairs.
std::wstring DecodeUtf8Lossless(std::string_view bytes);

// The inverse: escapes become their original bytes, everything else UTF-8.
// EncodeUtf8Lossless(DecodeUtf8Lossless(b)) == b for every byte string b.
// A surrogate that is neither an escape nor half of a pair (it cannot come from
// decoding) is written in the three-byte form of its code point.
std::string EncodeUtf8Lossless(std::wstring_view text);

}  // namespace qora::text
