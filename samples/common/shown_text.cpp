// Names and values made safe to show: controls and invalid UTF-8 as \xNN escapes.
#include "shown_text.h"

#include <cstddef>

namespace sample {

namespace {

// The wide text's bytes: UTF-8, a byte escape as its byte, a lone surrogate in the
// three-byte form of its code point (which is not valid UTF-8, so it is escaped later).
std::string Bytes(const wchar_t* text) {
  std::string out;
  for (; *text != L'\0'; ++text) {
    auto c = static_cast<unsigned long>(*text);
    if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned long>(*++text) - 0xDC00);
    } else if (sizeof(wchar_t) == 4 && c >= 0xDC80 && c <= 0xDCFF) {
      out.push_back(static_cast<char>(c - 0xDC00));
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

unsigned Byte(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

bool Continuation(std::string_view text, std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
  return i < text.size() && Byte(text, i) >= low && Byte(text, i) <= high;
}

// The length of the valid UTF-8 sequence at i, 0 when none begins there.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const unsigned lead = Byte(text, i);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return Continuation(text, i + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // No overlong forms (E0 A0..), no surrogates (ED ..9F).
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    return Continuation(text, i + 1, low, high) && Continuation(text, i + 2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // No overlong forms (F0 90..), nothing above U+10FFFF (F4 ..8F).
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    return Continuation(text, i + 1, low, high) && Continuation(text, i + 2) && Continuation(text, i + 3) ? 4 : 0;
  }
  return 0;
}

bool IsControl(std::string_view text, std::size_t i, std::size_t length) {
  const unsigned lead = Byte(text, i);
  if (length == 1) return lead < 0x20 || lead == 0x7F;
  return length == 2 && lead == 0xC2 && Byte(text, i + 1) <= 0x9F;  // U+0080 to U+009F
}

void AppendEscape(std::string& out, unsigned byte) {
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

}  // namespace

std::string Shown(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = SequenceLength(utf8, i);
    if (length == 0) {
      AppendEscape(out, Byte(utf8, i));
      ++i;
      continue;
    }
    if (IsControl(utf8, i, length)) {
      for (std::size_t k = 0; k < length; ++k) AppendEscape(out, Byte(utf8, i + k));
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string Shown(const wchar_t* text) { return Shown(Bytes(text)); }

}  // namespace sample
