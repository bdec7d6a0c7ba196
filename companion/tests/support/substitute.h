// Fills the placeholders of an expected text ("{A}", "{ZIP}", ...) with their values.
#pragma once

#include <string>

namespace qorx::test {

inline std::string Substitute(std::string text, const std::string& key, const std::string& value) {
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
  return text;
}

}  // namespace qorx::test
