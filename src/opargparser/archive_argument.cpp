// The named-argument parser's archive argument: the companion extracts the archive and
// answers with an option word and a file; the registered name that the word gives takes
// the file as its value.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_expansion.h"
#include "archive/temporary_directories.h"
#include "named_parser_impl.h"
#include "platform/platform.h"

namespace {

// Each of the three buffers handed to the companion holds this many bytes.
constexpr std::size_t kArchiveBufferBytes = 10000;
constexpr std::size_t kArchiveBufferWideChars = kArchiveBufferBytes / sizeof(wchar_t);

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
  qora::archive::ArchiveAnswer answer;
  const auto form = withPathChange ? qora::archive::ArchiveForm::WithPathChange : qora::archive::ArchiveForm::Plain;
  if (qora::archive::ExtractArchive(archivePath, form, kArchiveBufferWideChars, answer) != 0) return false;
  qora::archive::RecordDirectory(temporaryDirectories_, qora::archive::CompactCopy(answer.directory.get()));

  std::string word;
  if (!NarrowOptionWord(answer.optionWord.get(), word)) return false;
  // The name is the word less its first character (an empty word has none to drop).
  const char* name = word.empty() ? word.c_str() : word.c_str() + 1;
  int position = -1;
  if (!FindName(name, position)) return false;

  std::wstring wide(answer.file.get());
  std::string narrow = qora::platform::EncodeUtf8(wide);
  Capture(position, std::move(narrow), std::move(wide));
  valuePosition -= 2;
  return true;
}
