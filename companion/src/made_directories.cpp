// Registry of the temporary directories made in this process, and their release.
#include "made_directories.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "worker_pool.h"

namespace qorx::made_directories {
namespace {

// A directory made and not yet released.
struct Made {
  platform::DirIdentity identity;
  platform::DirLock lock;
  std::uint64_t files = 0;  // what the extraction wrote
  std::uint64_t bytes = 0;
};

struct Registry {
  std::mutex mutex;
  std::map<std::wstring, Made> made;
  std::set<std::pair<std::string, std::wstring>> sweptRoots;  // canonical (POSIX), wide (Windows)
};

Registry& TheRegistry() {
  static Registry registry;  // lives until exit: answered directories stay releasable
  return registry;
}

Reason ReasonForRemoval(platform::IoStatus status) {
  switch (status) {
    case platform::IoStatus::kNotOurs: return Reason::kNotOurs;
    case platform::IoStatus::kNoDescriptors: return Reason::kNoDescriptors;
    default: return Reason::kRemoveFailed;
  }
}

}  // namespace

void Add(const std::wstring& answer, const platform::DirIdentity& identity, platform::DirLock lock,
         std::uint64_t files, std::uint64_t bytes) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> guard(registry.mutex);
  registry.made[answer] = Made{identity, std::move(lock), files, bytes};
}

Status Release(const std::wstring& answer) {
  Registry& registry = TheRegistry();
  Made made;
  {
    // Taken out under the lock, so a concurrent second release of the text is refused.
    const std::lock_guard<std::mutex> guard(registry.mutex);
    const auto it = registry.made.find(answer);
    if (it == registry.made.end()) return Report(Reason::kNotOurs, platform::Utf8Text(answer));
    made = std::move(it->second);
    registry.made.erase(it);
  }
  // As many threads as an extraction takes, and as what it wrote is worth; a setting that
  // an extraction would refuse does not stop a release, which then goes one entry at a time.
  std::size_t threads = 1;
  std::string badSetting;
  if (!workers::ReadThreadCount(threads, badSetting)) threads = 1;
  threads = workers::WorkersWorthFor(threads, made.files, made.bytes);
  const platform::IoStatus removed = platform::RemoveAnsweredDir(answer, made.identity, made.lock, threads);
  if (removed == platform::IoStatus::kOk) return Status::kOk;
  {
    // Not removed: still releasable later. The path still names something, so no
    // extraction has been answered the same text meanwhile.
    const std::lock_guard<std::mutex> guard(registry.mutex);
    registry.made.emplace(answer, std::move(made));
  }
  return Report(ReasonForRemoval(removed), platform::Utf8Text(answer));
}

bool ClaimStaleSweep(const platform::TempDirPlan& plan) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> guard(registry.mutex);
  return registry.sweptRoots.emplace(plan.canonicalRoot, plan.wideRoot).second;
}

}  // namespace qorx::made_directories
