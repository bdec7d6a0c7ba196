// The translator parser's archive fallback: the archive forms and the expansion of an
// archive pair through the companion library.
#include "translator_expansion.h"

#include <cstddef>
#include <cwchar>
#include <utility>

#include "QORAopUtilities.h"

namespace qora::archive {

namespace {

constexpr wchar_t kPlainSuffix[] = L"Zip";
constexpr wchar_t kPathChangeSuffix[] = L"ZipWithPathChange";
// Shorter arguments are never archive option words, whatever they end with.
constexpr std::size_t kMinimumWordCharacters = 5;
// Each buffer of one expansion: what the companion writes must fit, terminator included.
constexpr std::size_t kBufferCharacters = 512;

template <std::size_t N>
bool EndsWith(const wchar_t* text, std::size_t length, const wchar_t (&suffix)[N]) {
  constexpr std::size_t suffixLength = N - 1;
  return length >= suffixLength && std::wmemcmp(text + (length - suffixLength), suffix, suffixLength) == 0;
}

// A zero-filled buffer, so that a companion that writes less than it promised leaves
// text, never stale memory; the last character stays a terminator whatever it writes
// within the buffer.
std::unique_ptr<wchar_t[]> NewBuffer() { return std::unique_ptr<wchar_t[]>(new wchar_t[kBufferCharacters]()); }

void Terminate(wchar_t* buffer) { buffer[kBufferCharacters - 1] = L'\0'; }

}  // namespace

ArchiveForm TranslatorArchiveForm(const wchar_t* argument) {
  const std::size_t length = std::wcslen(argument);
  if (length < kMinimumWordCharacters) return ArchiveForm::None;
  if (EndsWith(argument, length, kPathChangeSuffix)) return ArchiveForm::WithPathChange;
  if (EndsWith(argument, length, kPlainSuffix)) return ArchiveForm::Plain;
  return ArchiveForm::None;
}

int ExpandTranslatorArchive(int count, wchar_t** argv, int position, ArchiveForm form,
                            TempDirectoryList& directories, const InnerParse& parse) {
  const int pathPosition = position + 1;
  const auto entries = static_cast<std::size_t>(count);
  // The rebuilt vector shares every other entry with argv; like argv it ends with a null.
  std::unique_ptr<wchar_t*[]> rebuilt(new wchar_t*[entries + 1]);
  for (std::size_t j = 0; j < entries; ++j) rebuilt[j] = argv[j];
  rebuilt[entries] = nullptr;

  std::unique_ptr<wchar_t[]> optionWord = NewBuffer();
  std::unique_ptr<wchar_t[]> filePath = NewBuffer();
  std::unique_ptr<wchar_t[]> directory = NewBuffer();
  rebuilt[static_cast<std::size_t>(position)] = optionWord.get();
  rebuilt[static_cast<std::size_t>(pathPosition)] = filePath.get();

  int status = LoadZipUtilsLibrary(argv[pathPosition], optionWord.get(), filePath.get(), directory.get(),
                                   form == ArchiveForm::WithPathChange);
  if (status == 0) {
    Terminate(optionWord.get());
    Terminate(filePath.get());
    Terminate(directory.get());
    // Recorded before the inner parse: the directory is this parser's from now on,
    // whatever the inner parse makes of the answer.
    directories.push_back(std::move(directory));
    status = parse(count, rebuilt.get());
  }
  // The directory buffer of a failed extraction, the two answer buffers and the rebuilt
  // vector are released here; the entries shared with argv are not.
  return status;
}

}  // namespace qora::archive
