// The archive expansion of the named-argument parser: the companion extracts the archive
// and answers with an option word and a file; the registered name that the word gives
// takes the file as its value.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "opargparser/named_parser_impl.h"
#include "platform/platform.h"

namespace {

// Each of the three buffers handed to the companion holds this many bytes.
constexpr std::size_t kExpansionBufferBytes = 10000;
constexpr std::size_t kExpansionBufferCharacters = kExpansionBufferBytes / sizeof(wchar_t);

// Not cleared: the companion writes every text it answers with.
std::unique_ptr<wchar_t[]> ExpansionBuffer() {
  return std::unique_ptr<wchar_t[]>(new wchar_t[kExpansionBufferCharacters]);
}

// The option word as narrow text under the current locale, whatever its length.
// False when a character has no form there.
bool NarrowOptionWord(const wchar_t* word, std::string& narrow) {
  const std::size_t bytes = std::wcstombs(nullptr, word, 0);
  if (bytes == static_cast<std::size_t>(-1)) return false;
  std::vector<char> text(bytes + 1, '\0');
  if (std::wcstombs(text.data(), word, text.size()) == static_cast<std::size_t>(-1)) return false;
  narrow.assign(text.data(), bytes);
  return true;
}

}  // namespace

bool QORAopArgParserImpl::ExpandArchiveArgument(const wchar_t* archivePath, int& valuePosition,
                                                bool withPathChange) {
  auto optionWord = ExpansionBuffer();
  auto filePath = ExpansionBuffer();
  auto directory = ExpansionBuffer();
  if (LoadZipUtilsLibrary(archivePath, optionWord.get(), filePath.get(), directory.get(), withPathChange) != 0) {
    return false;
  }
  // Whatever the companion wrote, no read below runs past the end of a buffer.
  optionWord[kExpansionBufferCharacters - 1] = L'\0';
  filePath[kExpansionBufferCharacters - 1] = L'\0';
  directory[kExpansionBufferCharacters - 1] = L'\0';
  temporaryDirectories_.push_back(std::move(directory));

  std::string word;
  if (!NarrowOptionWord(optionWord.get(), word)) return false;
  // The name is the word less its first character (an empty word has none to drop).
  const char* name = word.empty() ? word.c_str() : word.c_str() + 1;
  int position = -1;
  if (!FindName(name, position)) return false;

  std::wstring wide(filePath.get());
  std::string narrow = qora::platform::EncodeUtf8(wide);
  Capture(position, std::move(narrow), std::move(wide));
  valuePosition -= 2;
  return true;
}
