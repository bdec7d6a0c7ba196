// The archive road shared by both parsers: recognising an archive option word, and one
// extraction through the companion library that hands back its answer.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace qora::archive {

enum class ArchiveForm { None, Plain, WithPathChange };

// The translator parser's archive forms: an argument that matched no option, at least 5
// wide characters long, ending (case-sensitively) with "ZipWithPathChange" or else "Zip".
ArchiveForm TranslatorArchiveForm(const wchar_t* argument);

// The named parser's archive forms: an unregistered name of at least 4 characters ending
// in "Zip" is Plain, the unregistered name "iZipWithPathChange" WithPathChange.
ArchiveForm NamedArchiveForm(std::string_view name);

// What the companion answered for one archive: the option word to put in the archive
// word's place, the extracted file for the archive path's place, and the directory made.
struct ArchiveAnswer {
  std::unique_ptr<wchar_t[]> optionWord;
  std::unique_ptr<wchar_t[]> file;
  std::unique_ptr<wchar_t[]> directory;
};

// Extracts archivePath (form Plain or WithPathChange) through the companion, handing it
// three buffers of bufferChars wide characters each (at least 1), zero-filled. Returns the
// companion's status: on 0, answer holds the three texts, each terminated within its
// bufferChars whatever the companion wrote, and its directory is the caller's to record;
// on any other status answer is left empty and nothing is to be released.
int ExtractArchive(const wchar_t* archivePath, ArchiveForm form, std::size_t bufferChars, ArchiveAnswer& answer);

// A copy of text in a buffer of exactly its length and terminator, for what is kept
// long after the extraction (recorded directories, rebuilt arguments).
std::unique_ptr<wchar_t[]> CompactCopy(const wchar_t* text);

}  // namespace qora::archive
