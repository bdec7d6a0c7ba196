// POSIX implementation of the extractor's platform interface (platform.h): everything is
// done through directory descriptors (openat, mkdirat, unlinkat) with O_NOFOLLOW, so no
// path inside the temporary directory can be redirected by a link. Names are bytes; wide
// text is their lossless decoding (common/lossless_utf8.h).
#if !defined(_WIN32)

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>

#include "lossless_utf8.h"
#include "platform.h"
#include "worker_pool.h"

namespace qorx::platform {
namespace {

constexpr char kDefaultRoot[] = "/tmp";
constexpr char kRootVariable[] = "TMPDIR";
constexpr char kNamePrefix[] = "QORXzip-";
constexpr char kNameTemplate[] = "QORXzip-XXXXXX";
constexpr std::size_t kNameRandomBytes = 6;  // the XXXXXX that mkdtemp replaces
// Beside each directory: its lock file, and what the file holds once its owner has it.
constexpr char kLockSuffix[] = ".lock";
constexpr char kLockMarker[] = "QORXSampleZipUtilities directory lock\n";
// The process's proof of life in a root: one owner file, held (flock) while any directory
// of this process in the root is kept, named by each directory's lock file after the marker.
constexpr char kOwnerSuffix[] = ".owner";
constexpr char kOwnerMarker[] = "QORXSampleZipUtilities owner\n";
constexpr std::size_t kLockFileMaxBytes = 128;
// A fresh name is drawn again when an old lock file holds the one drawn.
constexpr int kMaxCreateAttempts = 100;
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// How far the parallel removal goes down through folders that hold one folder only, to
// find a level worth sharing out.
constexpr std::size_t kMaxShareDescentFolders = 16;

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

IoStatus FromErrno(int error) {
  switch (error) {
    case ENOENT: return IoStatus::kNotFound;
    case EEXIST:
    case ENOTDIR:
    case ELOOP:
    case EISDIR: return IoStatus::kExists;
    case ENAMETOOLONG: return IoStatus::kNameTooLong;
    case ENOSPC:
    case EDQUOT: return IoStatus::kNoSpace;
    case EMFILE:
    case ENFILE: return IoStatus::kNoDescriptors;
    default: return IoStatus::kFailed;
  }
}

std::string RootFromEnvironment() {
  const char* value = std::getenv(kRootVariable);
  std::string root = (value != nullptr && value[0] == '/') ? value : kDefaultRoot;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// The root without links, '.' or '..'; empty when it cannot be resolved.
std::string CanonicalPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string out(resolved);
  std::free(resolved);
  return out;
}

std::string JoinNative(const std::string& parent, const std::string& name) {
  return parent == "/" ? parent + name : parent + "/" + name;
}

// Opens the folder components[0..count) below root, creating missing ones when asked.
IoStatus WalkFolders(int root, const std::vector<std::string>& components, std::size_t count, bool create,
                     Fd& out) {
  Fd current(::openat(root, ".", kOpenFolderFlags));
  if (!current.Valid()) return FromErrno(errno);
  for (std::size_t i = 0; i < count; ++i) {
    const char* name = components[i].c_str();
    if (create && ::mkdirat(current.Get(), name, kFolderMode) != 0 && errno != EEXIST) return FromErrno(errno);
    Fd next(::openat(current.Get(), name, kOpenFolderFlags));
    if (!next.Valid()) return FromErrno(errno);
    current = std::move(next);
  }
  out = std::move(current);
  return IoStatus::kOk;
}

DirIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The mount a folder belongs to: its device, and where the system tells it, the mount's
// own id (a bind mount of a folder of the same file system keeps the device number).
struct MountKey {
  std::uint64_t device = 0;
  std::uint64_t mountId = 0;
  bool haveMountId = false;
  bool operator==(const MountKey& other) const {
    return device == other.device && (!haveMountId || !other.haveMountId || mountId == other.mountId);
  }
};

bool MountOf(int dir, const char* name, MountKey& out) {
  struct statx info {};
  if (::statx(dir, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0),
              STATX_MNT_ID, &info) != 0) {
    return false;
  }
  out.device = (static_cast<std::uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
  out.haveMountId = (info.stx_mask & STATX_MNT_ID) != 0;
  out.mountId = info.stx_mnt_id;
  return true;
}

// The names in the folder open as dir, "." and ".." left out.
IoStatus ListFolder(int dir, std::vector<std::string>& names) {
  names.clear();
  const int listFd = ::openat(dir, ".", kOpenFolderFlags);
  if (listFd < 0) return FromErrno(errno);
  DIR* listing = ::fdopendir(listFd);
  if (listing == nullptr) {
    const int error = errno;
    ::close(listFd);
    return FromErrno(error);
  }
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  const int error = errno;
  ::closedir(listing);
  return error == 0 ? IoStatus::kOk : FromErrno(error);
}

// Removes everything inside the folder open as top, at any depth, holding at most three
// descriptors at a time: the walk goes down by openat and back up by "..", which must be
// the folder it came from (same device and inode), else it stops. Folders are entered
// only through O_NOFOLLOW descriptors and only on top's own mount; links and other files
// are unlinked, never followed.
IoStatus RemoveContents(int top) {
  struct stat topInfo {};
  MountKey topMount;
  if (::fstat(top, &topInfo) != 0 || !MountOf(top, "", topMount)) return FromErrno(errno);
  // One level per folder entered: the names still to remove there, the folder's own name
  // in its parent and its identity, to recognise it when the walk climbs back.
  struct Level {
    std::vector<std::string> names;
    std::size_t next = 0;
    std::string name;
    DirIdentity identity;
  };
  IoStatus result = IoStatus::kOk;
  Fd current(::openat(top, ".", kOpenFolderFlags));
  if (!current.Valid()) return FromErrno(errno);
  std::vector<Level> levels(1);
  levels.back().identity = IdentityOf(topInfo);
  if (const IoStatus listed = ListFolder(current.Get(), levels.back().names); listed != IoStatus::kOk) return listed;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.names.size()) {
      if (levels.size() == 1) break;
      const std::string name = std::move(level.name);
      levels.pop_back();
      Fd parent(::openat(current.Get(), "..", kOpenFolderFlags));
      struct stat parentInfo {};
      if (!parent.Valid()) {
        NoteFailure(result, FromErrno(errno));
        return result;
      }
      if (::fstat(parent.Get(), &parentInfo) != 0 || !(IdentityOf(parentInfo) == levels.back().identity)) {
        NoteFailure(result, IoStatus::kFailed);  // the folder was moved away meanwhile: stop there
        return result;
      }
      current = std::move(parent);
      if (::unlinkat(current.Get(), name.c_str(), AT_REMOVEDIR) != 0) NoteFailure(result, FromErrno(errno));
      continue;
    }
    const std::string& name = level.names[level.next++];
    struct stat info {};
    if (::fstatat(current.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) NoteFailure(result, FromErrno(errno));
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      MountKey mount;
      if (!MountOf(current.Get(), name.c_str(), mount)) {
        NoteFailure(result, FromErrno(errno));
        continue;
      }
      if (!(mount == topMount)) {
        NoteFailure(result, IoStatus::kFailed);  // another file system: never entered
        continue;
      }
      Fd child(::openat(current.Get(), name.c_str(), kOpenFolderFlags));
      struct stat childInfo {};
      if (child.Valid() && ::fstat(child.Get(), &childInfo) == 0 && IdentityOf(childInfo) == IdentityOf(info)) {
        Level entered;
        entered.name = name;
        entered.identity = IdentityOf(childInfo);
        if (const IoStatus listed = ListFolder(child.Get(), entered.names); listed != IoStatus::kOk) {
          NoteFailure(result, listed);
          continue;
        }
        levels.push_back(std::move(entered));
        current = std::move(child);
        continue;
      }
      if (!child.Valid() && errno != ELOOP && errno != ENOTDIR) {
        NoteFailure(result, FromErrno(errno));
        continue;
      }
      // Replaced by something else since fstatat: unlink that instead, never follow it.
    }
    if (::unlinkat(current.Get(), name.c_str(), 0) != 0 && errno != ENOENT) NoteFailure(result, FromErrno(errno));
  }
  return result;
}

// The folder name inside dir, opened as the removal walk enters one: not a link, on the
// mount given, and still the folder that fstatat saw. Invalid when it is none of these.
Fd EnterFolder(int dir, const char* name, const MountKey& topMount) {
  struct stat info {};
  MountKey mount;
  if (::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
      !MountOf(dir, name, mount) || !(mount == topMount)) {
    return Fd();
  }
  Fd child(::openat(dir, name, kOpenFolderFlags));
  struct stat childInfo {};
  if (!child.Valid() || ::fstat(child.Get(), &childInfo) != 0 || !(IdentityOf(childInfo) == IdentityOf(info))) {
    return Fd();
  }
  return child;
}

// A head start for RemoveContents(top) on up to threads threads: the names of the first
// level below top that holds more than one (found through at most a few folders that hold
// one folder only) are shared out, each folder among them removed by RemoveContents over
// its own descriptor and then unlinked, each other file unlinked, with every check the
// walk makes. Nothing here decides anything: whatever is left, for any reason (no
// descriptor, a thread not started, another file system, a race), is left to the walk
// that follows, which alone gives the result. Unlinking thousands of written files costs
// the system more than anything else in a release; on several threads it overlaps.
void RemoveSharedOut(int top, std::size_t threads) {
  if (threads < 2) return;
  MountKey topMount;
  if (!MountOf(top, "", topMount)) return;
  Fd level(::openat(top, ".", kOpenFolderFlags));
  std::vector<std::string> names;
  for (std::size_t descent = 0;; ++descent) {
    if (!level.Valid() || ListFolder(level.Get(), names) != IoStatus::kOk) return;
    if (names.size() != 1 || descent == kMaxShareDescentFolders) break;
    level = EnterFolder(level.Get(), names.front().c_str(), topMount);
  }
  if (names.size() < 2) return;
  std::atomic<std::size_t> next{0};
  const int dir = level.Get();
  workers::RunWorkers(std::min(threads, names.size()), [&names, &next, dir, &topMount](std::size_t) {
    for (std::size_t k = next++; k < names.size(); k = next++) {
      const char* name = names[k].c_str();
      struct stat info {};
      if (::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!S_ISDIR(info.st_mode)) {
        ::unlinkat(dir, name, 0);
        continue;
      }
      Fd child = EnterFolder(dir, name, topMount);
      if (!child.Valid() || RemoveContents(child.Get()) != IoStatus::kOk) continue;
      child.Reset();
      ::unlinkat(dir, name, AT_REMOVEDIR);
    }
  });
}

bool SplitLast(const std::string& path, std::string& parent, std::string& name) {
  const std::size_t cut = path.rfind('/');
  if (cut == std::string::npos || cut + 1 == path.size()) return false;
  parent = cut == 0 ? "/" : path.substr(0, cut);
  name = path.substr(cut + 1);
  return true;
}

// Whether others could replace what is made in the root: writable by group or others
// without the sticky bit, or owned by someone other than this user and root.
bool IsSafeRoot(const struct stat& info) {
  const bool writableByOthers = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (writableByOthers && (info.st_mode & S_ISVTX) == 0) return false;
  return info.st_uid == ::geteuid() || info.st_uid == 0;
}

std::string LockName(const std::string& dirName) { return dirName + kLockSuffix; }

// Whether name is one that the template makes, with this suffix.
bool IsMadeName(const std::string& name, const char* suffix) {
  const std::size_t prefixBytes = sizeof kNamePrefix - 1;
  const std::size_t suffixBytes = std::strlen(suffix);
  if (name.size() != prefixBytes + kNameRandomBytes + suffixBytes) return false;
  if (name.compare(0, prefixBytes, kNamePrefix) != 0) return false;
  if (name.compare(prefixBytes + kNameRandomBytes, suffixBytes, suffix) != 0) return false;
  for (std::size_t i = prefixBytes; i < prefixBytes + kNameRandomBytes; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}
bool IsLockName(const std::string& name) { return IsMadeName(name, kLockSuffix); }
bool IsOwnerName(const std::string& name) { return IsMadeName(name, kOwnerSuffix); }

bool SameFile(int dir, const std::string& name, int fd) {
  struct stat atPath {};
  struct stat held {};
  return ::fstatat(dir, name.c_str(), &atPath, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0 &&
         atPath.st_dev == held.st_dev && atPath.st_ino == held.st_ino;
}

// The owner named by the lock file open as fd: its text is the marker, then the owner
// file's name and a line end. Empty when it is anything else (not ours, or not yet
// written in full).
std::string OwnerNamedBy(int fd) {
  char content[kLockFileMaxBytes] = {};
  const ssize_t got = ::pread(fd, content, sizeof content, 0);
  const std::size_t markerBytes = sizeof kLockMarker - 1;
  if (got <= static_cast<ssize_t>(markerBytes) || std::memcmp(content, kLockMarker, markerBytes) != 0) return {};
  std::string owner(content + markerBytes, static_cast<std::size_t>(got) - markerBytes);
  if (owner.empty() || owner.back() != '\n') return {};
  owner.pop_back();
  return IsOwnerName(owner) ? owner : std::string();
}

// Opens a file of this user under root for the stale check: a regular file with one link.
Fd OpenOwnFile(int root, const std::string& name) {
  Fd file(::openat(root, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (!file.Valid() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      info.st_nlink != 1) {
    return Fd();
  }
  return file;
}

// Removes the directory of a lock file under root whose owner is provably gone: the lock
// file is this user's and names an owner file that is gone or can be locked (the system
// lets go of a lock when its process ends, however it ends); the directory beside it is
// this user's and private. Anything else is left alone.
void RemoveIfStale(int root, const std::string& lockName) {
  const Fd lock = OpenOwnFile(root, lockName);
  if (!lock.Valid()) return;
  const std::string ownerName = OwnerNamedBy(lock.Get());
  if (ownerName.empty()) return;
  Fd owner(::openat(root, ownerName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (owner.Valid()) {
    if (::flock(owner.Get(), LOCK_EX | LOCK_NB) != 0) return;  // its owner is alive
  } else if (errno != ENOENT) {
    return;
  }
  if (!SameFile(root, lockName, lock.Get())) return;  // removed meanwhile by another extraction
  const std::string dirName = lockName.substr(0, lockName.size() - (sizeof kLockSuffix - 1));
  Fd dir(::openat(root, dirName.c_str(), kOpenFolderFlags));
  if (dir.Valid()) {
    struct stat dirInfo {};
    if (::fstat(dir.Get(), &dirInfo) != 0 || dirInfo.st_uid != ::geteuid() || (dirInfo.st_mode & 077) != 0) return;
    if (RemoveContents(dir.Get()) != IoStatus::kOk) return;
    dir.Reset();
    if (::unlinkat(root, dirName.c_str(), AT_REMOVEDIR) != 0) return;
  } else if (errno != ENOENT) {
    return;
  }
  ::unlinkat(root, lockName.c_str(), 0);
}

// Removes an owner file whose process is gone (it can be locked); the directories that
// named it went first, and one that could not be removed finds it gone next time, which
// proves the same.
void RemoveOwnerIfStale(int root, const std::string& ownerName) {
  const Fd owner = OpenOwnFile(root, ownerName);
  if (!owner.Valid() || ::flock(owner.Get(), LOCK_EX | LOCK_NB) != 0) return;
  if (SameFile(root, ownerName, owner.Get())) ::unlinkat(root, ownerName.c_str(), 0);
}

void RemoveStaleDirectories(int root) {
  std::vector<std::string> names;
  if (ListFolder(root, names) != IoStatus::kOk) return;
  for (const std::string& name : names) {
    if (IsLockName(name)) RemoveIfStale(root, name);
  }
  for (const std::string& name : names) {
    if (IsOwnerName(name)) RemoveOwnerIfStale(root, name);
  }
}

// This process's owner file in one root, held while any of its directories there is kept;
// removed, and let go of, with the last of them.
struct Owner {
  Fd root;  // the root, so that the file is removed by its name there
  Fd file;
  std::string name;
  Owner() = default;
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  ~Owner() {
    if (file.Valid() && SameFile(root.Get(), name, file.Get())) ::unlinkat(root.Get(), name.c_str(), 0);
  }
};

std::string RandomNameCharacters() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  const std::lock_guard<std::mutex> guard(mutex);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string text(kNameRandomBytes, 'A');
  for (char& c : text) c = kAlphabet[pick(generator)];
  return text;
}

// Makes a fresh owner file under root, takes its lock and marks it.
IoStatus MakeOwner(int root, std::shared_ptr<Owner>& out) {
  auto owner = std::make_shared<Owner>();
  owner->root = Fd(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (!owner->root.Valid()) return FromErrno(errno);
  for (int attempt = 0;; ++attempt) {
    owner->name = kNamePrefix + RandomNameCharacters() + kOwnerSuffix;
    owner->file = Fd(::openat(root, owner->name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (owner->file.Valid()) break;
    if (errno != EEXIST || attempt + 1 == kMaxCreateAttempts) return FromErrno(errno);
  }
  // Blocking: a stale check may hold it for the moment it takes to see it unmarked.
  while (::flock(owner->file.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) return FromErrno(errno);
  }
  if (::pwrite(owner->file.Get(), kOwnerMarker, sizeof kOwnerMarker - 1, 0) !=
      static_cast<ssize_t>(sizeof kOwnerMarker - 1)) {
    const IoStatus status = FromErrno(errno);
    return status == IoStatus::kOk ? IoStatus::kFailed : status;
  }
  out = std::move(owner);
  return IoStatus::kOk;
}

// The owner file of this process in the root (by device and inode), made on first use.
IoStatus OwnerIn(int root, const struct stat& rootInfo, std::shared_ptr<Owner>& out) {
  static std::mutex mutex;
  static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<Owner>> owners;
  const std::lock_guard<std::mutex> guard(mutex);
  std::weak_ptr<Owner>& slot = owners[{rootInfo.st_dev, rootInfo.st_ino}];
  out = slot.lock();
  if (out) return IoStatus::kOk;
  const IoStatus made = MakeOwner(root, out);
  if (made == IoStatus::kOk) slot = out;
  return made;
}

// Makes the lock file of the directory named dirName, naming the owner; kExists when one
// is already there (left by an owner that was killed between removing its directory and
// its lock file).
IoStatus MakeLock(int root, const std::string& dirName, const Owner& owner, struct stat& made) {
  const std::string name = LockName(dirName);
  Fd lock(::openat(root, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
  if (!lock.Valid()) return FromErrno(errno);
  const std::string content = kLockMarker + owner.name + "\n";
  IoStatus status = IoStatus::kOk;
  if (::pwrite(lock.Get(), content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()) ||
      ::fstat(lock.Get(), &made) != 0) {
    status = FromErrno(errno);
    if (status == IoStatus::kOk) status = IoStatus::kFailed;
  }
  if (status != IoStatus::kOk) ::unlinkat(root, name.c_str(), 0);
  return status;
}

}  // namespace

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

wchar_t Separator() { return L'/'; }

bool UsesWindowsNames() { return false; }

bool WideName(std::string_view utf8, std::wstring& out) {
  out = qora::text::DecodeUtf8Lossless(utf8);
  return true;
}

std::string Utf8Text(std::wstring_view wide) { return qora::text::EncodeUtf8Lossless(wide); }

struct ArchiveFile::State {
  std::FILE* stream = nullptr;
};

ArchiveFile::ArchiveFile() = default;

ArchiveFile::~ArchiveFile() {
  if (state_ && state_->stream != nullptr) std::fclose(state_->stream);
}

zip_source_t* ArchiveFile::TakeZipSource(zip_error_t* error) {
  if (!state_ || state_->stream == nullptr) {
    zip_error_set(error, ZIP_ER_INVAL, 0);
    return nullptr;
  }
  zip_source_t* source = zip_source_filep_create(state_->stream, 0, -1, error);
  if (source != nullptr) state_->stream = nullptr;  // the source closes it
  return source;
}

IoStatus ArchiveFile::ReadAt(std::uint64_t offset, void* dest, std::size_t sizeBytes, std::size_t& gotBytes) const {
  gotBytes = 0;
  if (!state_ || state_->stream == nullptr || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return IoStatus::kFailed;
  }
  const int fd = ::fileno(state_->stream);
  for (;;) {
    const ssize_t got = ::pread(fd, dest, sizeBytes, static_cast<off_t>(offset));
    if (got >= 0) {
      gotBytes = static_cast<std::size_t>(got);
      return IoStatus::kOk;
    }
    if (errno != EINTR) return IoStatus::kFailed;
  }
}

IoStatus OpenArchive(const std::wstring& path, ArchiveFile& out) {
  const std::string native = qora::text::EncodeUtf8Lossless(path);
  if (native.empty()) return IoStatus::kNotFound;
  // O_NONBLOCK: opening a FIFO must not wait for a writer; cleared again once the file is
  // known to be regular.
  Fd fd(::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) {
    const IoStatus status = FromErrno(errno);
    return status == IoStatus::kNotFound || status == IoStatus::kNoDescriptors ? status : IoStatus::kFailed;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return IoStatus::kFailed;
  if (!S_ISREG(info.st_mode)) return IoStatus::kNotRegularFile;
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return IoStatus::kFailed;
  std::FILE* stream = ::fdopen(fd.Get(), "rb");
  if (stream == nullptr) return IoStatus::kFailed;
  fd.Release();
  out.state_ = std::make_unique<ArchiveFile::State>();
  out.state_->stream = stream;
  out.sizeBytes_ = static_cast<std::uint64_t>(info.st_size);
  return IoStatus::kOk;
}

TempDirPlan PlanTempDir() {
  TempDirPlan plan;
  plan.nativeRoot = RootFromEnvironment();
  plan.canonicalRoot = CanonicalPath(plan.nativeRoot);
  if (plan.canonicalRoot.empty()) plan.canonicalRoot = plan.nativeRoot;
  plan.answerWideChars = qora::text::DecodeUtf8Lossless(JoinNative(plan.canonicalRoot, kNameTemplate)).size();
  return plan;
}

struct DirLock::State {
  std::shared_ptr<Owner> owner;  // the process's owner file in the root, shared by its directories
  std::string path;              // the lock file's canonical path
  dev_t device = 0;              // and what it was when made
  ino_t inode = 0;
};

DirLock::DirLock() = default;
DirLock::~DirLock() = default;
DirLock::DirLock(DirLock&& other) noexcept = default;
DirLock& DirLock::operator=(DirLock&& other) noexcept = default;

void DirLock::Remove() {
  if (!state_) return;
  struct stat atPath {};
  if (::fstatat(AT_FDCWD, state_->path.c_str(), &atPath, AT_SYMLINK_NOFOLLOW) == 0 &&
      atPath.st_dev == state_->device && atPath.st_ino == state_->inode) {
    ::unlink(state_->path.c_str());
  }
  state_.reset();
}

struct TempDir::State {
  Fd dir;
  Fd parent;
  std::string name;
  DirLock lock;
};

struct OutputFile::State {
  Fd file;
};

TempDir::TempDir() = default;
TempDir::~TempDir() = default;

IoStatus TempDir::Create(const TempDirPlan& plan) {
  auto state = std::make_unique<State>();
  const std::string& root = plan.canonicalRoot.empty() ? plan.nativeRoot : plan.canonicalRoot;
  state->parent = Fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!state->parent.Valid()) return FromErrno(errno);
  struct stat rootInfo {};
  if (::fstat(state->parent.Get(), &rootInfo) != 0) return FromErrno(errno);
  if (!IsSafeRoot(rootInfo)) return IoStatus::kUnsafeRoot;
  if (plan.sweepStale) RemoveStaleDirectories(state->parent.Get());

  std::shared_ptr<Owner> owner;
  if (const IoStatus owned = OwnerIn(state->parent.Get(), rootInfo, owner); owned != IoStatus::kOk) return owned;
  std::string path;
  struct stat lockInfo {};
  for (int attempt = 0;; ++attempt) {
    path = JoinNative(root, kNameTemplate);
    if (::mkdtemp(path.data()) == nullptr) return FromErrno(errno);
    std::string parentPath;
    SplitLast(path, parentPath, state->name);
    const IoStatus locked = MakeLock(state->parent.Get(), state->name, *owner, lockInfo);
    if (locked == IoStatus::kOk) break;
    ::unlinkat(state->parent.Get(), state->name.c_str(), AT_REMOVEDIR);  // only ever an empty folder
    if (locked != IoStatus::kExists || attempt + 1 == kMaxCreateAttempts) return locked;
  }
  state->lock.state_ = std::make_unique<DirLock::State>();
  state->lock.state_->owner = std::move(owner);
  state->lock.state_->path = LockName(path);
  state->lock.state_->device = lockInfo.st_dev;
  state->lock.state_->inode = lockInfo.st_ino;
  state->dir = Fd(::openat(state->parent.Get(), state->name.c_str(), kOpenFolderFlags));
  struct stat info {};
  IoStatus status = IoStatus::kOk;
  if (!state->dir.Valid() || ::fstat(state->dir.Get(), &info) != 0) {
    status = FromErrno(errno);
    if (status == IoStatus::kOk) status = IoStatus::kFailed;
  } else if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    // A file system that ignores the owner or the mode: the directory would not be private.
    status = IoStatus::kFailed;
  } else if (CanonicalPath(path) != path) {
    status = IoStatus::kFailed;  // the root was moved meanwhile: the answer would not name it
  }
  if (status != IoStatus::kOk) {
    state->dir.Reset();
    ::unlinkat(state->parent.Get(), state->name.c_str(), AT_REMOVEDIR);  // only ever an empty folder
    state->lock.Remove();
    return status;
  }
  identity_ = IdentityOf(info);
  answer_ = qora::text::DecodeUtf8Lossless(path);
  state_ = std::move(state);
  return IoStatus::kOk;
}

IoStatus TempDir::MakeFolders(const std::vector<std::string>& components, std::size_t count) {
  Fd folder;
  return WalkFolders(state_->dir.Get(), components, count, true, folder);
}

IoStatus TempDir::CreateFile(const std::vector<std::string>& components, OutputFile& out) {
  Fd folder;
  const IoStatus walked = WalkFolders(state_->dir.Get(), components, components.size() - 1, false, folder);
  if (walked != IoStatus::kOk) return walked;
  Fd file(::openat(folder.Get(), components.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   kFileMode));
  if (!file.Valid()) return FromErrno(errno);
  out.state_ = std::make_unique<OutputFile::State>();
  out.state_->file = std::move(file);
  return IoStatus::kOk;
}

IoStatus TempDir::FreeBytes(std::uint64_t& out) const {
  struct statvfs info {};
  if (::fstatvfs(state_->dir.Get(), &info) != 0) return IoStatus::kFailed;
  const auto blocks = static_cast<std::uint64_t>(info.f_bavail);
  const auto blockBytes = static_cast<std::uint64_t>(info.f_frsize);
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  out = (blockBytes != 0 && blocks > max / blockBytes) ? max : blocks * blockBytes;
  return IoStatus::kOk;
}

DirLock TempDir::TakeLock() { return state_ ? std::move(state_->lock) : DirLock(); }

IoStatus TempDir::Remove() {
  if (!state_) return IoStatus::kOk;
  IoStatus result = RemoveContents(state_->dir.Get());
  state_->dir.Reset();
  if (::unlinkat(state_->parent.Get(), state_->name.c_str(), AT_REMOVEDIR) != 0) NoteFailure(result, FromErrno(errno));
  // Left in place with what is left of the directory, for a later extraction to finish.
  if (result == IoStatus::kOk) state_->lock.Remove();
  state_.reset();
  return result;
}

OutputFile::OutputFile() = default;
OutputFile::~OutputFile() = default;

IoStatus OutputFile::Write(const void* data, std::size_t sizeBytes) {
  const auto* bytes = static_cast<const char*>(data);
  while (sizeBytes > 0) {
    const ssize_t written = ::write(state_->file.Get(), bytes, sizeBytes);
    if (written < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno) == IoStatus::kNoSpace ? IoStatus::kNoSpace : IoStatus::kFailed;
    }
    bytes += written;
    sizeBytes -= static_cast<std::size_t>(written);
  }
  return IoStatus::kOk;
}

IoStatus OutputFile::Close() {
  if (!state_) return IoStatus::kOk;
  const int fd = state_->file.Release();
  state_.reset();
  if (::close(fd) != 0) return FromErrno(errno) == IoStatus::kNoSpace ? IoStatus::kNoSpace : IoStatus::kFailed;
  return IoStatus::kOk;
}

IoStatus RemoveAnsweredDir(const std::wstring& answer, const DirIdentity& identity, DirLock& lock,
                           std::size_t threads) {
  std::string parentPath;
  std::string name;
  if (!SplitLast(qora::text::EncodeUtf8Lossless(answer), parentPath, name)) return IoStatus::kNotOurs;
  Fd parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.Valid()) return FromErrno(errno) == IoStatus::kNoDescriptors ? IoStatus::kNoDescriptors : IoStatus::kNotOurs;
  Fd dir(::openat(parent.Get(), name.c_str(), kOpenFolderFlags));
  if (!dir.Valid() && FromErrno(errno) == IoStatus::kNoDescriptors) return IoStatus::kNoDescriptors;
  struct stat info {};
  if (!dir.Valid() || ::fstat(dir.Get(), &info) != 0 || !(IdentityOf(info) == identity)) return IoStatus::kNotOurs;
  RemoveSharedOut(dir.Get(), threads);
  IoStatus result = RemoveContents(dir.Get());
  dir.Reset();
  if (result == IoStatus::kOk && ::unlinkat(parent.Get(), name.c_str(), AT_REMOVEDIR) != 0) {
    NoteFailure(result, FromErrno(errno));
  }
  if (result == IoStatus::kOk) lock.Remove();
  return result;
}

}  // namespace qorx::platform

#endif  // !_WIN32
