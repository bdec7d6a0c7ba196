// Registry of the temporary directories made in this process, and their release.
#include "made_directories.h"

#include <map>
#include <mutex>

namespace qorx::made_directories {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::wstring, platform::DirIdentity> made;
};

Registry& TheRegistry() {
  static Registry registry;  // lives until exit: answered directories stay releasable
  return registry;
}

}  // namespace

void Add(const std::wstring& answer, const platform::DirIdentity& identity) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  registry.made[answer] = identity;
}

Status Release(const std::wstring& answer) {
  Registry& registry = TheRegistry();
  platform::DirIdentity identity;
  {
    // Taken out under the lock, so a concurrent second release of the text is refused.
    const std::lock_guard<std::mutex> lock(registry.mutex);
    const auto it = registry.made.find(answer);
    if (it == registry.made.end()) return Report(Reason::kNotOurs, platform::Utf8Text(answer));
    identity = it->second;
    registry.made.erase(it);
  }
  switch (platform::RemoveAnsweredDir(answer, identity)) {
    case platform::IoStatus::kOk:
      return Status::kOk;
    case platform::IoStatus::kNotOurs:
      return Report(Reason::kNotOurs, platform::Utf8Text(answer));
    default:
      Add(answer, identity);
      return Report(Reason::kRemoveFailed, platform::Utf8Text(answer));
  }
}

}  // namespace qorx::made_directories
