// Test surroundings (POSIX): sandbox folders, environment, listings, modes, symbolic
// links and programs left running.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "lossless_utf8.h"
#include "sandbox.h"

namespace qorx::test {

namespace fs = std::filesystem;

// Builds a test's surroundings with POSIX calls and inspects what the code under test leaves in
// them. A Sandbox makes its folders under the current temporary root and then redirects that root
// through ScopedEnv, undoing both in reverse order. The listings share one naming scheme, with a
// mark at the end for folders and links, and leave out or keep owner files as the caller asks.
// Child processes, forked or spawned, are waited for here so that none stays behind as a zombie.
std::wstring Wide(std::string_view utf8) { return qora::text::DecodeUtf8Lossless(utf8); }
std::string Utf8(std::wstring_view wide) { return qora::text::EncodeUtf8Lossless(wide); }

std::string NativePath(std::string_view slashed) { return std::string(slashed); }

std::string Join(const std::string& dir, std::string_view relative) {
  return dir + kSeparator + NativePath(relative);
}

void SetEnv(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // Copied before SetEnv runs, because setenv may invalidate the pointer. Empty saved_ means the
  // variable was unset, which differs from set to an empty text.
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  SetEnv(name_, value);
}

ScopedEnv::~ScopedEnv() { SetEnv(name_, saved_); }

std::vector<std::string> TempRootVariables() { return {"TMPDIR"}; }

Sandbox::Sandbox() {
  std::string pattern = (fs::temp_directory_path() / "qorx-test-XXXXXX").string();
  // mkdtemp fills in the X characters in place and creates the folder with mode 0700, so a name
  // already taken is not reused.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make the sandbox");
  base_ = pattern;
  tmpRoot_ = Join(base_, "tmp");
  fs::create_directory(Join(base_, "in"));
  fs::create_directory(Join(base_, "out"));
  fs::create_directory(tmpRoot_);
  for (const std::string& variable : TempRootVariables()) {
    // A ScopedEnv can be neither copied nor moved, so the vector holds pointers and can grow
    // without running a destructor that would restore the variable early.
    tempRoot_.push_back(std::make_unique<ScopedEnv>(variable, tmpRoot_));
  }
}

Sandbox::~Sandbox() {
  // The variables are restored before the folder they name is removed.
  tempRoot_.clear();
  std::error_code ignored;
  fs::remove_all(base_, ignored);
}

std::string Sandbox::InputPath(std::string_view name) const { return Join(Join(base_, "in"), name); }

std::string Sandbox::OutsidePath(std::string_view name) const { return Join(Join(base_, "out"), name); }

std::string Sandbox::WriteInput(std::string_view name, std::string_view bytes) const {
  const std::string path = InputPath(name);
  WriteFile(path, bytes);
  return path;
}

std::vector<std::string> ListTree(const std::string& dir) {
  std::vector<std::string> out;
  for (std::string& name : ListTreeWithOwners(dir)) {
    // A folder or link with an owner file's name carries a mark at its end here, so its length no
    // longer matches and it stays in the list.
    if (!IsOwnerFileName(name)) out.push_back(std::move(name));
  }
  return out;
}

std::vector<std::string> TopLevel(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (IsOwnerFileName(name)) continue;
    if (entry.is_symlink()) {
      name += "@";
    } else if (entry.is_directory()) {
      name += "/";
    }
    out.push_back(std::move(name));
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool OwnerGone(const std::string& lockFile) {
  const std::string content = ReadFile(lockFile);
  // The owner's name is what follows the first line break, less one trailing break:
  // "x\nQORXzip-a1B2c3.owner\n" yields "QORXzip-a1B2c3.owner". A missing, empty or half-written
  // lock file proves nothing and gives false.
  const std::size_t lineEnd = content.find('\n');
  if (lineEnd == std::string::npos) return false;
  std::string owner = content.substr(lineEnd + 1);
  if (!owner.empty() && owner.back() == '\n') owner.pop_back();
  if (!IsOwnerFileName(owner)) return false;
  const std::string ownerPath = Join(fs::path(lockFile).parent_path().string(), owner);
  const int fd = ::open(ownerPath.c_str(), O_RDONLY | O_CLOEXEC);
  // Only a missing owner file counts as proof; another error, such as denied access, leaves the
  // question open and gives false.
  if (fd < 0) return errno == ENOENT;
  // flock locks belong to the open file description, so this fresh open conflicts with a lock held
  // elsewhere, even in this process. LOCK_NB returns at once instead of waiting, and closing the
  // descriptor gives up a lock won here.
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

bool IsOwnerFileName(const std::string& name) {
  constexpr std::string_view kPrefix = "QORXzip-";
  constexpr std::string_view kSuffix = ".owner";
  // The length must be 8 + 6 + 6 = 20 characters, as in "QORXzip-a1B2c3.owner". Testing it first
  // also keeps the subtraction for the suffix position from wrapping on short names.
  return name.size() == kPrefix.size() + 6 + kSuffix.size() && name.rfind(kPrefix, 0) == 0 &&
         name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0 &&
         name.find('/') == std::string::npos;
}

std::vector<std::string> ListTreeWithOwners(const std::string& dir) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    // Works on the text of the path alone, so a link is listed under its own name and not resolved
    // to its target.
    std::string name = it->path().lexically_relative(dir).string();
    // Must precede the folder test, since is_directory follows a link and would mark a linked
    // folder with '/'.
    if (it->is_symlink()) {
      name += "@";
    } else if (it->is_directory()) {
      name += "/";
    }
    out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

unsigned ModeBits(const std::string& path) {
  struct stat info {};
  // The failure value lies above 07777, so it cannot be mistaken for real mode bits.
  if (::lstat(path.c_str(), &info) != 0) return 0xFFFFU;
  return static_cast<unsigned>(info.st_mode) & 07777U;
}

std::string RunForked(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  // Output still buffered at the fork would exist in both processes and be written twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string result;
    try {
      result = body();
    } catch (...) {
      result = "exception";
    }
    // A pipe may accept only part of the text, so the loop goes on from the first byte not yet
    // written.
    for (std::size_t done = 0; done < result.size();) {
      const ssize_t wrote = ::write(channel[1], result.data() + done, result.size() - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    // _exit skips the exit handlers and static destructors inherited from the parent, and with
    // them the stdio flush, which is therefore done by hand.
    std::fflush(nullptr);
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string result;
  char buffer[256];
  // Reading comes before waitpid: a child with more text than the pipe holds would block in write
  // while the parent waited for it. The end of input arrives only once the parent's own write end
  // is closed too.
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(got));
  ::close(channel[0]);
  int status = 0;
  // Text already received is dropped when the child was killed or exited with another status, so a
  // partial result is not taken for a whole one.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "child died";
  }
  return result;
}

int LowestFreeDescriptor() {
  // open returns the lowest unused number, so opening and closing again reveals it. The answer
  // holds only until something else opens a descriptor.
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (probe >= 0) ::close(probe);
  return probe;
}

namespace {

bool SetImmutable(const std::string& path, bool on) {
  // O_NOFOLLOW refuses a link at path, and O_NONBLOCK keeps the open from waiting when path is a
  // FIFO.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // The flags are read first and written back with one bit changed, so the file's other
    // attributes survive.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace

bool PinFile(const std::string& path) {
  // Root ignores folder permissions, hence the attribute. For other users deletion depends on
  // write permission for the parent folder, so mode 0500 pins every name in that folder, not just
  // this one.
  if (::geteuid() == 0) return SetImmutable(path, true);
  return ::chmod(fs::path(path).parent_path().c_str(), 0500) == 0;
}

bool UnpinFile(const std::string& path) {
  // Must run under the same kind of user as PinFile, or it would undo the wrong mechanism.
  if (::geteuid() == 0) return SetImmutable(path, false);
  return ::chmod(fs::path(path).parent_path().c_str(), 0700) == 0;
}

bool IsOwnerOnly(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  // The comparison is exact: 0700 passes for a folder, while 0500 or 01700 does not.
  return (info.st_mode & 07777U) == (S_ISDIR(info.st_mode) ? 0700U : 0600U);
}

bool PlantFolderLink(const std::string& path, const std::string& target) {
  return ::symlink(target.c_str(), path.c_str()) == 0;
}

bool PlantFileLink(const std::string& path, const std::string& target) {
  return ::symlink(target.c_str(), path.c_str()) == 0;
}

bool RemovePlantedLink(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RunningUnderWine() { return false; }

std::string HostPath(const std::string& buildPath) { return buildPath; }

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> texts{program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // Pointers are taken only after texts is complete, because a growing vector could move the
  // strings and leave them dangling.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  started_ = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
  if (started_) process_ = child;
}

RunningProgram::~RunningProgram() { Kill(); }

void RunningProgram::Kill() {
  // Makes a second call, or the destructor after Kill, do nothing. Once waitpid has reaped the
  // child its id can be given to an unrelated process.
  if (!started_) return;
  ::kill(static_cast<pid_t>(process_), SIGKILL);
  ::waitpid(static_cast<pid_t>(process_), nullptr, 0);
  started_ = false;
}

}  // namespace qorx::test
