// Calls the exported extraction entry point with oversized, pre-filled buffers, so a test
// can see what was written, where, and what went to stderr.
#pragma once

#include <cstddef>
#include <string>

namespace qorx::test {

// The caller's buffers hold 512 wide characters; these are larger so that a write past
// the terminator or past 512 shows.
inline constexpr std::size_t kProbeWideChars = 1024;
inline constexpr wchar_t kSentinel = L'\x2603';

struct ExtractCall {
  int status = -1;
  std::wstring optionWord;
  std::wstring filePath;
  std::wstring directory;
  std::string stderrText;
  bool buffersUntouched = false;       // all three still hold only the sentinel
  bool nothingPastTerminator = false;  // every buffer is sentinel after its terminator
};

ExtractCall CallExtract(const std::wstring& archivePath, bool withPathChange);

// Calls ReleaseDocument and captures its stderr.
int CallRelease(const std::wstring& directory, std::string& stderrText);

}  // namespace qorx::test
