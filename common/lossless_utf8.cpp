// Lossless UTF-8 codec with U+DC80+byte escapes for bytes outside valid UTF-8.
#include "lossless_utf8.h"

#include <cstdint>
#include <type_traits>

namespace qora::text {
namespace {

// Converts between UTF-8 bytes and wide text around one strict sequence decoder. IsValidUtf8 and
// DecodeUtf8Lossless step through the input by the length it returns; a length of 0 makes the
// first reject the text and the second escape a single byte. EncodeUtf8Lossless reverses this,
// testing for escapes before it treats a character as a code point.
constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

}  // namespace

// On a result of 0, cp may hold a half-built value, so callers must not use it.
std::size_t DecodeUtf8Sequence(std::string_view s, char32_t& cp) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80U) {
    cp = b0;
    return 1;
  }
  std::size_t len = 0;
  char32_t min = 0;
  if ((b0 & 0xE0U) == 0xC0U) {
    len = 2, cp = b0 & 0x1FU, min = 0x80;
  } else if ((b0 & 0xF0U) == 0xE0U) {
    len = 3, cp = b0 & 0x0FU, min = 0x800;
  } else if ((b0 & 0xF8U) == 0xF0U) {
    len = 4, cp = b0 & 0x07U, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[k]);
    if (!IsContinuation(b)) return 0;
    cp = (cp << 6) | (b & 0x3FU);
  }
  // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. Accepting it would break
  // the round trip, since 0 encodes as one byte, not two.
  if (cp < min || cp > kMaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool IsValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8Sequence(bytes, cp);
    if (len == 0) return false;
    bytes.remove_prefix(len);
  }
  return true;
}

namespace {

void AppendCodePoint(std::wstring& out, char32_t cp) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      // U+1F600 leaves 0xF600 here, which gives 0xD83D and then 0xDE00.
      out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
      return;
    }
  }
  out.push_back(static_cast<wchar_t>(cp));
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::wstring DecodeUtf8Lossless(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t cp = 0;
    std::size_t len = DecodeUtf8Sequence(bytes, cp);
    if (len == 0) {
      // Only one byte is consumed, so decoding resumes at the next: E2 82 41 becomes U+DCE2,
      // U+DC82 and 'A'. ASCII always decodes, so a byte that gets here is at least 0x80 and lands
      // in the escape range.
      cp = static_cast<char32_t>(kByteEscapeBase) + static_cast<unsigned char>(bytes[0]);
      len = 1;
    }
    AppendCodePoint(out, cp);
    bytes.remove_prefix(len);
  }
  return out;
}

// Encoding and decoding again need not give back arbitrary wide text: U+DCC3 U+DCA9 encodes to C3
// A9, which decodes to U+00E9.
std::string EncodeUtf8Lossless(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto cp = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
    if (cp >= static_cast<char32_t>(kByteEscapeFirst) && cp <= static_cast<char32_t>(kByteEscapeLast)) {
      // An escape, unless it is the low half of a UTF-16 pair (handled below).
      out.push_back(static_cast<char>(cp - static_cast<char32_t>(kByteEscapeBase)));
      continue;
    }
    if constexpr (sizeof(wchar_t) == 2) {
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
        const auto lo = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i + 1]));
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          AppendUtf8(out, 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00));
          // Without this skip, the low half of D800 DC80 would next be taken for an escape and add
          // a stray byte 0x80.
          ++i;
          continue;
        }
      }
    }
    // A value above U+10FFFF has no UTF-8 form, so it becomes U+FFFD.
    AppendUtf8(out, cp > kMaxCodePoint ? 0xFFFD : cp);
  }
  return out;
}

}  // namespace qora::text
