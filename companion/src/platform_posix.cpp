// POSIX implementation of the extractor's platform interface (platform.h): everything is
// done through directory descriptors (openat, mkdirat, unlinkat) with O_NOFOLLOW, so no
// path inside the temporary directory can be redirected by a link. Names are bytes; wide
// text is their lossless decoding (common/lossless_utf8.h).
#if !defined(_WIN32)

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "lossless_utf8.h"
#include "platform.h"

namespace qorx::platform {
namespace {

constexpr char kDefaultRoot[] = "/tmp";
constexpr char kRootVariable[] = "TMPDIR";
constexpr char kNameTemplate[] = "QORXzip-XXXXXX";
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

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
    default: return IoStatus::kFailed;
  }
}

std::string RootFromEnvironment() {
  const char* value = std::getenv(kRootVariable);
  std::string root = (value != nullptr && value[0] == '/') ? value : kDefaultRoot;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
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

// Removes everything inside the folder open as dir. Directories are entered only through
// O_NOFOLLOW descriptors; links and other files are unlinked, never followed.
bool RemoveContents(int dir) {
  std::vector<std::string> names;
  {
    const int listFd = ::openat(dir, ".", kOpenFolderFlags);
    if (listFd < 0) return false;
    DIR* listing = ::fdopendir(listFd);
    if (listing == nullptr) {
      ::close(listFd);
      return false;
    }
    while (const dirent* entry = ::readdir(listing)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        names.emplace_back(entry->d_name);
      }
    }
    ::closedir(listing);
  }
  bool ok = true;
  for (const std::string& name : names) {
    struct stat info {};
    if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      Fd child(::openat(dir, name.c_str(), kOpenFolderFlags));
      if (child.Valid()) {
        ok = RemoveContents(child.Get()) && ok;
        child.Reset();
        if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0) continue;
      }
      // Replaced by something else since fstatat: unlink that instead, never follow it.
    }
    if (::unlinkat(dir, name.c_str(), 0) != 0) ok = false;
  }
  return ok;
}

bool SplitLast(const std::string& path, std::string& parent, std::string& name) {
  const std::size_t cut = path.rfind('/');
  if (cut == std::string::npos || cut + 1 == path.size()) return false;
  parent = cut == 0 ? "/" : path.substr(0, cut);
  name = path.substr(cut + 1);
  return true;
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
  if (!fd.Valid()) return FromErrno(errno) == IoStatus::kNotFound ? IoStatus::kNotFound : IoStatus::kFailed;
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
  plan.answerWideChars = qora::text::DecodeUtf8Lossless(JoinNative(plan.nativeRoot, kNameTemplate)).size();
  return plan;
}

struct TempDir::State {
  Fd dir;
  Fd parent;
  std::string name;
};

struct OutputFile::State {
  Fd file;
};

TempDir::TempDir() = default;
TempDir::~TempDir() = default;

IoStatus TempDir::Create(const TempDirPlan& plan) {
  auto state = std::make_unique<State>();
  state->parent = Fd(::open(plan.nativeRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!state->parent.Valid()) return FromErrno(errno);
  std::string path = JoinNative(plan.nativeRoot, kNameTemplate);
  if (::mkdtemp(path.data()) == nullptr) return FromErrno(errno);
  std::string parentPath;
  SplitLast(path, parentPath, state->name);
  state->dir = Fd(::openat(state->parent.Get(), state->name.c_str(), kOpenFolderFlags));
  if (!state->dir.Valid()) {
    const int error = errno;
    ::unlinkat(state->parent.Get(), state->name.c_str(), AT_REMOVEDIR);  // only ever an empty folder
    return FromErrno(error);
  }
  struct stat info {};
  if (::fstat(state->dir.Get(), &info) != 0 || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0) {
    // Not the private directory that mkdtemp just made: leave it alone.
    return IoStatus::kFailed;
  }
  identity_ = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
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

IoStatus TempDir::Remove() {
  if (!state_) return IoStatus::kOk;
  bool ok = RemoveContents(state_->dir.Get());
  state_->dir.Reset();
  ok = ::unlinkat(state_->parent.Get(), state_->name.c_str(), AT_REMOVEDIR) == 0 && ok;
  state_.reset();
  return ok ? IoStatus::kOk : IoStatus::kFailed;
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

IoStatus RemoveAnsweredDir(const std::wstring& answer, const DirIdentity& identity) {
  std::string parentPath;
  std::string name;
  if (!SplitLast(qora::text::EncodeUtf8Lossless(answer), parentPath, name)) return IoStatus::kNotOurs;
  Fd parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.Valid()) return IoStatus::kNotOurs;
  Fd dir(::openat(parent.Get(), name.c_str(), kOpenFolderFlags));
  struct stat info {};
  if (!dir.Valid() || ::fstat(dir.Get(), &info) != 0 ||
      !(DirIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)} == identity)) {
    return IoStatus::kNotOurs;
  }
  bool ok = RemoveContents(dir.Get());
  dir.Reset();
  ok = ::unlinkat(parent.Get(), name.c_str(), AT_REMOVEDIR) == 0 && ok;
  return ok ? IoStatus::kOk : IoStatus::kFailed;
}

}  // namespace qorx::platform

#endif  // !_WIN32
