// The temporary directories a parser's archive extractions made: recorded in the order of
// extraction, owned by the list, and released through the companion first to last.
#pragma once

#include <memory>
#include <vector>

namespace qora::archive {

// The list type of both parsers (the translator parser's is a member declared in the
// public header, hence a plain vector of owned buffers rather than a class).
using TemporaryDirectoryList = std::vector<std::unique_ptr<wchar_t[]>>;

// Appends one directory; the list owns it from now on.
void RecordDirectory(TemporaryDirectoryList& list, std::unique_ptr<wchar_t[]> directory);

// Hands every recorded directory to RemoveTempDirectory, first to last, releases its
// buffer and empties the list: each directory is released exactly once, whatever the
// companion answers (its result is not examined).
void ReleaseDirectories(TemporaryDirectoryList& list);

}  // namespace qora::archive
