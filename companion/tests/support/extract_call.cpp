// The probe around ExtractUtilFunction and ReleaseDocument used by the end-to-end tests.
#include "extract_call.h"

#include <algorithm>
#include <vector>

#include "QORXSampleZipUtilities.h"
#include "sandbox.h"

namespace qorx::test {
namespace {

using Buffer = std::vector<wchar_t>;

// Runs one extraction into three buffers filled beforehand with a sentinel, then reads them back
// to tell text, terminator and unused space apart. CallExtract takes the stderr text before it
// inspects anything, then AllSentinel and TextOf turn the raw buffers into fields of the result.
// CallRelease uses the same capture but has no buffers to examine.
bool AllSentinel(Buffer::const_iterator from, Buffer::const_iterator to) {
  return std::all_of(from, to, [](wchar_t c) { return c == kSentinel; });
}

// The text up to its terminator, and whether everything after the terminator is intact.
std::wstring TextOf(const Buffer& buffer, bool& intactAfter) {
  const auto end = std::find(buffer.begin(), buffer.end(), L'\0');
  // Without a terminator end equals buffer.end(), so the test stops before end + 1 is formed. The
  // flag is then false and the returned text is the whole buffer, sentinels included.
  intactAfter = end != buffer.end() && AllSentinel(end + 1, buffer.end());
  return std::wstring(buffer.begin(), end);
}

}  // namespace

ExtractCall CallExtract(const std::wstring& archivePath, bool withPathChange) {
  Buffer option(kProbeWideChars, kSentinel);
  Buffer file(kProbeWideChars, kSentinel);
  Buffer dir(kProbeWideChars, kSentinel);
  ExtractCall call;
  {
    StderrCapture capture;
    call.status = ExtractUtilFunction(archivePath.c_str(), option.data(), file.data(), dir.data(), withPathChange);
    call.stderrText = capture.Take();
  }
  // The sentinel is not a terminator, so when this is true nothingPastTerminator comes out false.
  call.buffersUntouched = AllSentinel(option.begin(), option.end()) && AllSentinel(file.begin(), file.end()) &&
                          AllSentinel(dir.begin(), dir.end());
  bool optionIntact = false;
  bool fileIntact = false;
  bool dirIntact = false;
  call.optionWord = TextOf(option, optionIntact);
  call.filePath = TextOf(file, fileIntact);
  call.directory = TextOf(dir, dirIntact);
  call.nothingPastTerminator = optionIntact && fileIntact && dirIntact;
  return call;
}

int CallRelease(const std::wstring& directory, std::string& stderrText) {
  StderrCapture capture;
  const int status = ReleaseDocument(directory.c_str());
  stderrText = capture.Take();
  return status;
}

}  // namespace qorx::test
