// The temporary-directory list of both parsers and its release.
#include "temporary_directories.h"

#include <utility>

#include "QORAopUtilities.h"

namespace qora::archive {

void RecordDirectory(TemporaryDirectoryList& list, std::unique_ptr<wchar_t[]> directory) {
  list.push_back(std::move(directory));
}

void ReleaseDirectories(TemporaryDirectoryList& list) {
  for (auto& directory : list) {
    // Taken out of the list first: even if the release throws (an allocation failure in
    // a message), this entry is never handed over again.
    const std::unique_ptr<wchar_t[]> taken = std::move(directory);
    RemoveTempDirectory(taken.get());
  }
  list.clear();
}

}  // namespace qora::archive
