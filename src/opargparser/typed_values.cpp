// The typed reads of captured values: narrow and wide text, int, double, bool and a
// comma-separated list of ints.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <stdexcept>
#include <string>

#include "named_parser_impl.h"

namespace {

constexpr const char* kTrueText = "true";
constexpr const char* kOneText = "1";
constexpr const char* kListSeparator = ",";
constexpr const char* kInvalidIntegerText = "invalid stoi argument";
constexpr const char* kIntegerOutOfRangeText = "stoi argument out of range";

bool EqualsIgnoringAsciiCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a;
    char y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// std::stoi in base 10, its exceptions carrying the documented texts (each standard
// library words its own).
int ToInt(const std::string& piece) {
  try {
    return std::stoi(piece);
  } catch (const std::invalid_argument&) {
    throw std::invalid_argument(kInvalidIntegerText);
  } catch (const std::out_of_range&) {
    throw std::out_of_range(kIntegerOutOfRangeText);
  }
}

}  // namespace

bool QORAopArgParserImpl::GetString(const char* name, const char*& value) const {
  const int position = FoundPosition(name);
  if (position < 0) return false;
  value = values_[static_cast<std::size_t>(position)].c_str();
  return true;
}

bool QORAopArgParserImpl::GetWString(const char* name, const wchar_t*& value) const {
  const int position = FoundPosition(name);
  if (position < 0) return false;
  value = wideValues_[static_cast<std::size_t>(position)].c_str();
  return true;
}

bool QORAopArgParserImpl::GetInteger(const char* name, int& value) const {
  const int position = FoundPosition(name);
  if (position < 0) return false;
  value = std::atoi(values_[static_cast<std::size_t>(position)].c_str());
  return true;
}

bool QORAopArgParserImpl::GetDouble(const char* name, double& value) const {
  const int position = FoundPosition(name);
  if (position < 0) return false;
  const char* text = values_[static_cast<std::size_t>(position)].c_str();
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  if (current == nullptr) {
    // No name to restore: leave the locale alone rather than lose it.
    value = std::atof(text);
    return true;
  }
  // The whole name, however long, so that the restore is exact.
  const std::string saved(current);
  std::setlocale(LC_NUMERIC, "C");
  value = std::atof(text);
  std::setlocale(LC_NUMERIC, saved.c_str());
  return true;
}

bool QORAopArgParserImpl::GetBoolean(const char* name, bool& value) const {
  const int position = FoundPosition(name);
  if (position < 0) return false;
  const char* text = values_[static_cast<std::size_t>(position)].c_str();
  value = EqualsIgnoringAsciiCase(text, kTrueText) || std::strcmp(text, kOneText) == 0;
  return true;
}

bool QORAopArgParserImpl::GetArray(const char* name, std::vector<int>& values) const {
  const int position = FoundPosition(name);
  if (position < 0) return false;
  const std::string& text = values_[static_cast<std::size_t>(position)];
  // Built once: constructing a regular expression costs far more than one split.
  static const std::regex separator(kListSeparator);
  for (std::sregex_token_iterator piece(text.begin(), text.end(), separator, -1), end; piece != end; ++piece) {
    values.push_back(ToInt(piece->str()));
  }
  return true;
}
