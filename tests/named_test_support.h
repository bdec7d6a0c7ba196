// What the named-argument parser's tests share: a narrow argv owned by the test and set,
// argument for argument, as the process's wide command line too, and a help callback
// that counts its calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"

namespace qora::test {

inline constexpr const char* kNamedHelpReminder = "Please register your help message with QORAopArgParser \n";

class NamedArgv {
 public:
  // Sets the wide command line to the same arguments unless wide is given.
  explicit NamedArgv(std::vector<std::string> arguments,
                     std::optional<std::vector<std::wstring>> wide = std::nullopt)
      : storage_(std::move(arguments)) {
    for (auto& argument : storage_) pointers_.push_back(argument.data());
    originals_ = pointers_;
    pointers_.push_back(nullptr);
    if (!wide) {
      wide.emplace();
      for (const auto& argument : storage_) wide->push_back(platform::DecodeNarrowArgument(argument.c_str()));
    }
    SetCommandLine(*wide);
  }
  NamedArgv(const NamedArgv&) = delete;
  NamedArgv& operator=(const NamedArgv&) = delete;

  int argc() const { return static_cast<int>(storage_.size()); }
  char** argv() { return pointers_.data(); }
  // Where entry i pointed before the parse.
  const char* Original(std::size_t i) const { return originals_[i]; }

 private:
  std::vector<std::string> storage_;
  std::vector<char*> pointers_;
  std::vector<char*> originals_;
};

// A help callback that counts its calls.
inline int& HelpCalls() {
  static int calls = 0;
  return calls;
}
inline void CountingHelp() { ++HelpCalls(); }

// The names as the constructor takes them.
inline std::vector<const char*> NamePointers(const std::vector<std::string>& names) {
  std::vector<const char*> pointers;
  for (const auto& name : names) pointers.push_back(name.c_str());
  return pointers;
}

// Names the instances of a parameterised test after their case's label.
template <typename Case>
std::string LabelOf(const ::testing::TestParamInfo<Case>& instance) {
  return instance.param.label;
}

inline std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace qora::test
