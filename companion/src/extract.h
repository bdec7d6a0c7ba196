// The extraction road: from an archive path to a fresh directory holding its files and
// the answer for the caller.
#pragma once

#include <string>
#include <string_view>

#include "messages.h"

namespace qorx {

// The three texts handed back to the caller, each at most policy::kMaxAnswerWideChars long.
struct Answer {
  std::wstring optionWord;
  std::wstring filePath;
  std::wstring directory;
};

// Extracts the archive and records the new directory for release. On failure prints the
// reason, leaves nothing on disk and leaves out unchanged.
Status Extract(std::wstring_view archivePath, bool withPathChange, Answer& out);

}  // namespace qorx
