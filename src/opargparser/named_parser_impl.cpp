// The named-argument parser's implementation class: construction, name lookup, the help and
// the release of the temporary directories.
#include "named_parser_impl.h"

#include <clocale>
#include <cstring>

#include "console.h"
#include "messages.h"

QORAopArgParserImpl::QORAopArgParserImpl(int count, const char* const* names, QORAHelpCallback help,
                                         bool setUserLocale)
    : count_(count), help_(help) {
  if (count_ > 0) {
    const auto size = static_cast<std::size_t>(count_);
    names_.reserve(size);
    for (int i = 0; i < count_; ++i) {
      const char* name = names != nullptr ? names[i] : nullptr;
      names_.emplace_back(name != nullptr ? name : "");
    }
    values_.resize(size);
    wideValues_.resize(size);
    found_.assign(size, 0);
    firstPosition_.reserve(size);
    // emplace keeps the first position of a name registered twice. A null entry is no
    // name: it is left out, so that nothing ever matches it.
    for (int i = 0; i < count_; ++i) {
      if (names != nullptr && names[i] != nullptr) firstPosition_.emplace(names_[static_cast<std::size_t>(i)], i);
    }
  }
  // Set for good, after the names are stored and before anything is parsed.
  if (setUserLocale) std::setlocale(LC_ALL, "");
}

QORAopArgParserImpl::~QORAopArgParserImpl() { ReleaseTemporaryDirectories(); }

bool QORAopArgParserImpl::FindName(const char* name, int& position) const {
  position = -1;
  if (count_ <= 0 || name == nullptr) return false;
  const auto entry = firstPosition_.find(std::string_view(name));
  if (entry == firstPosition_.end()) return false;
  position = entry->second;
  return true;
}

bool QORAopArgParserImpl::Help() const {
  if (help_ != nullptr) {
    help_();
    return true;
  }
  qora::console::Print(qora::messages::kRegisterHelpNamed);
  return false;
}

void QORAopArgParserImpl::ReleaseTemporaryDirectories() { qora::archive::ReleaseDirectories(temporaryDirectories_); }

int QORAopArgParserImpl::FoundPosition(const char* name) const {
  int position = -1;
  if (!FindName(name, position)) return -1;
  return found_[static_cast<std::size_t>(position)] != 0 ? position : -1;
}

void QORAopArgParserImpl::Capture(int position, std::string narrow, std::wstring wide) {
  const auto i = static_cast<std::size_t>(position);
  values_[i] = std::move(narrow);
  wideValues_[i] = std::move(wide);
  found_[i] = 1;
}
