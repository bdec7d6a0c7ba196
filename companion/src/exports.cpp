// The C boundary: the two exported entry points. Checks the pointers, turns any escaping
// exception into status 1, and writes the caller's buffers only after a full success.
#include <algorithm>
#include <string>

#include "QORXSampleZipUtilities.h"
#include "entry_policy.h"
#include "extract.h"
#include "messages.h"
#include "made_directories.h"

namespace {

constexpr char kExtractName[] = "ExtractUtilFunction";
constexpr char kReleaseName[] = "ReleaseDocument";

static_assert(QORX_ZIP_ANSWER_BUFFER_WIDE_CHARS == qorx::policy::kAnswerBufferWideChars);

int ToInt(qorx::Status status) { return static_cast<int>(status); }

// The text is known to fit (Extract checks every answer against the buffer size).
void CopyAnswer(const std::wstring& text, wchar_t* buffer) {
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = L'\0';
}

}  // namespace

extern "C" QORX_ZIP_API int ExtractUtilFunction(const wchar_t* archivePath, wchar_t* optionWord, wchar_t* filePath,
                                                wchar_t* directory, bool withPathChange) {
  try {
    if (archivePath == nullptr || optionWord == nullptr || filePath == nullptr || directory == nullptr) {
      return ToInt(qorx::Report(qorx::Reason::kNullArgument, kExtractName));
    }
    qorx::Answer answer;
    const qorx::Status status = qorx::Extract(archivePath, withPathChange, answer);
    if (status != qorx::Status::kOk) return ToInt(status);
    CopyAnswer(answer.optionWord, optionWord);
    CopyAnswer(answer.filePath, filePath);
    CopyAnswer(answer.directory, directory);
    return ToInt(qorx::Status::kOk);
  } catch (...) {
    return ToInt(qorx::Report(qorx::Reason::kInternal, kExtractName));
  }
}

extern "C" QORX_ZIP_API int ReleaseDocument(const wchar_t* directory) {
  try {
    if (directory == nullptr) return ToInt(qorx::Report(qorx::Reason::kNullArgument, kReleaseName));
    return ToInt(qorx::made_directories::Release(directory));
  } catch (...) {
    return ToInt(qorx::Report(qorx::Reason::kInternal, kReleaseName));
  }
}
