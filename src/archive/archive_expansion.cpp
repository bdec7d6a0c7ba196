// The archive road shared by both parsers: the archive forms, one extraction through the
// companion library, and the compact copies of what is kept from its answer.
#include "archive_expansion.h"

#include <cwchar>

#include "QORAopUtilities.h"

namespace qora::archive {

namespace {

constexpr std::wstring_view kPlainSuffix = L"Zip";
constexpr std::wstring_view kPathChangeSuffix = L"ZipWithPathChange";
// Shorter arguments are never translator archive words, whatever they end with.
constexpr std::size_t kTranslatorWordMinWideChars = 5;

constexpr std::string_view kNamedSuffix = "Zip";
// The shortest unregistered name taken as the plain form: the suffix and one more.
constexpr std::size_t kNamedWordMinChars = 4;
constexpr std::string_view kNamedPathChangeName = "iZipWithPathChange";

template <typename View>
bool EndsWith(View text, View suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A zero-filled buffer, so that a companion that writes less than it promised leaves
// text, never stale memory.
std::unique_ptr<wchar_t[]> ZeroFilled(std::size_t wideChars) {
  return std::unique_ptr<wchar_t[]>(new wchar_t[wideChars]());
}

}  // namespace

ArchiveForm TranslatorArchiveForm(const wchar_t* argument) {
  const std::wstring_view text(argument);
  if (text.size() < kTranslatorWordMinWideChars) return ArchiveForm::None;
  if (EndsWith(text, kPathChangeSuffix)) return ArchiveForm::WithPathChange;
  if (EndsWith(text, kPlainSuffix)) return ArchiveForm::Plain;
  return ArchiveForm::None;
}

ArchiveForm NamedArchiveForm(std::string_view name) {
  if (name.size() >= kNamedWordMinChars && EndsWith(name, kNamedSuffix)) return ArchiveForm::Plain;
  if (name == kNamedPathChangeName) return ArchiveForm::WithPathChange;
  return ArchiveForm::None;
}

int ExtractArchive(const wchar_t* archivePath, ArchiveForm form, std::size_t bufferChars, ArchiveAnswer& answer) {
  answer = ArchiveAnswer{};
  ArchiveAnswer made{ZeroFilled(bufferChars), ZeroFilled(bufferChars), ZeroFilled(bufferChars)};
  const int status = LoadZipUtilsLibrary(archivePath, made.optionWord.get(), made.file.get(), made.directory.get(),
                                         form == ArchiveForm::WithPathChange);
  if (status != 0) return status;  // the three buffers are released here
  // Whatever the companion wrote, no read of the answer runs past the end of a buffer.
  made.optionWord[bufferChars - 1] = L'\0';
  made.file[bufferChars - 1] = L'\0';
  made.directory[bufferChars - 1] = L'\0';
  answer = std::move(made);
  return 0;
}

std::unique_ptr<wchar_t[]> CompactCopy(const wchar_t* text) {
  const std::size_t length = std::wcslen(text);
  std::unique_ptr<wchar_t[]> copy(new wchar_t[length + 1]);
  std::wmemcpy(copy.get(), text, length + 1);
  return copy;
}

}  // namespace qora::archive
