// The pair parser: name/value pairs taken from the end of the command line, each narrow
// value from the caller's argv and each wide value from the process's wide argument
// vector at the same position; unregistered archive names go to the archive expansion.
#include <cstring>
#include <string>

#include "archive/archive_expansion.h"
#include "console.h"
#include "messages.h"
#include "platform/platform.h"
#include "named_parser_impl.h"

namespace {

constexpr const char* kHelpArgument = "-h";

// The process's wide argument vector, obtained once for the whole parse.
class WideArguments {
 public:
  bool Acquire() {
    vector_.reset(qora::platform::AcquireWideArgv(count_));
    return vector_ != nullptr;
  }
  bool Acquired() const { return vector_ != nullptr; }
  // The wide argument at position; where the vector has no entry there (argv is not the
  // process's own), the narrow argument decoded as the process's narrow encoding.
  std::wstring At(int position, const char* narrow) const {
    if (position < count_ && vector_[static_cast<std::size_t>(position)] != nullptr) {
      return vector_[static_cast<std::size_t>(position)];
    }
    return qora::platform::DecodeNarrowArgument(narrow);
  }

 private:
  qora::platform::WideArgv vector_;
  int count_ = 0;
};

}  // namespace

bool QORAopArgParserImpl::Parse(int argc, char** argv) {
  for (auto& flag : found_) flag = 0;

  int k = argc - 1;
  if (k == 0 || (k == 1 && argv != nullptr && argv[1] != nullptr && std::strcmp(argv[1], kHelpArgument) == 0)) {
    Help();
    return false;
  }
  if (k < 0) return false;

  WideArguments wide;
  while (k >= 1) {
    // A missing array or entry is no argument at all.
    if (argv == nullptr || argv[k - 1] == nullptr || argv[k] == nullptr) {
      Help();
      return false;
    }
    // The name is the argument less its first character; an empty argument has none to
    // drop and gives the empty name (its entry stays where it is).
    if (argv[k - 1][0] != '\0') ++argv[k - 1];
    const char* name = argv[k - 1];

    if (!wide.Acquired() && !wide.Acquire()) {
      qora::console::Print(qora::messages::kUnableToConvert);
      return false;
    }

    int position = -1;
    if (FindName(name, position)) {
      Capture(position, argv[k], wide.At(k, argv[k]));
      k -= 2;
      continue;
    }
    const qora::archive::ArchiveForm form = qora::archive::NamedArchiveForm(name);
    const bool expanded = form != qora::archive::ArchiveForm::None &&
                          ExpandArchiveArgument(wide.At(k, argv[k]).c_str(), k,
                                                form == qora::archive::ArchiveForm::WithPathChange);
    if (!expanded) {
      Help();
      return false;
    }
  }
  return true;
}
