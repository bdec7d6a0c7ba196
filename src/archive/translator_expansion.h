// The translator parser's archive fallback: recognising an archive option word, and
// expanding the archive pair through the companion library into an ordinary option
// that the option loop parses again.
#pragma once

#include <memory>
#include <vector>

namespace qora::archive {

enum class ArchiveForm { None, Plain, WithPathChange };

// The archive form of an argument that matched no option: at least 5 wide characters
// ending (case-sensitively) with "ZipWithPathChange" or else with "Zip"; None otherwise.
ArchiveForm TranslatorArchiveForm(const wchar_t* argument);

// The parser's temporary-directory list: one owned 512-character buffer per extraction.
using TempDirectoryList = std::vector<std::unique_ptr<wchar_t[]>>;

// The inner parse, called back with the rebuilt vector (a view of a callable; the
// callable must outlive the call it is passed to).
class InnerParse {
 public:
  template <typename Callable>
  explicit InnerParse(Callable& callable)
      : object_(&callable), call_([](void* object, int count, wchar_t** argv) {
          return (*static_cast<Callable*>(object))(count, argv);
        }) {}
  int operator()(int count, wchar_t** argv) const { return call_(object_, count, argv); }

 private:
  void* object_;
  int (*call_)(void*, int, wchar_t**);
};

// Expands the archive option word at position (with the archive path after it, which the
// caller has checked is there) of a vector of count entries: the companion extracts the
// archive, and on success its directory is appended to directories before the rebuilt
// vector (the answered option word and file in place of the pair, every other entry
// shared with argv) goes to parse, whose result is returned. On failure the companion's
// status is returned unchanged and nothing is recorded. The rebuilt vector and its two
// new entries are released before returning; argv is only read.
int ExpandTranslatorArchive(int count, wchar_t** argv, int position, ArchiveForm form,
                            TempDirectoryList& directories, const InnerParse& parse);

}  // namespace qora::archive
