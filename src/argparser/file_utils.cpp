// The file functions drivers share: text or binary by extension, opening by wide name,
// and the bounded file-name copy.
#include <cwchar>

#include "QORAopUtilities.h"
#include "console.h"
#include "messages.h"
#include "platform/platform.h"

namespace {

// Extensions of binary files; every other name is a text file.
constexpr const wchar_t* kBinaryExtensions[] = {L".bxb", L".abxb"};

}  // namespace

bool IsOutputFileText(const wchar_t* fileName) {
  if (fileName == nullptr) return true;
  const wchar_t* dot = std::wcsrchr(fileName, L'.');
  if (dot == nullptr) return true;
  for (const wchar_t* extension : kBinaryExtensions) {
    if (std::wcscmp(dot, extension) == 0) return false;
  }
  return true;
}

FILE* OpenFile(const wchar_t* fileName, bool forReading) {
  if (fileName == nullptr) return nullptr;
  const bool text = IsOutputFileText(fileName);
  const wchar_t* mode = forReading ? (text ? L"r" : L"rb") : (text ? L"w+" : L"wb+");
  return qora::platform::OpenWide(fileName, mode);
}

extern "C" int getFilename(const wchar_t* source, wchar_t* dest, std::size_t capacity) {
  if (source == nullptr || dest == nullptr) return 1;
  const std::size_t length = std::wcslen(source);
  if (length >= capacity) {
    qora::console::Print(qora::messages::kFilenameTooLong, source, static_cast<std::ptrdiff_t>(length),
                         static_cast<std::ptrdiff_t>(capacity));
    return 1;
  }
  std::wmemset(dest, L'\0', capacity);
  std::wmemcpy(dest, source, length);
  return 0;
}
