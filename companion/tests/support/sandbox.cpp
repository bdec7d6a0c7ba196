// Test surroundings (POSIX): sandbox folders, environment, stderr capture, listings.
#include "sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "lossless_utf8.h"

namespace qorx::test {

namespace fs = std::filesystem;

// Gives a test a private folder tree, points TMPDIR into it, and reads back what the test leaves:
// listings, contents, mode bits and stderr text. Environment variables and descriptor 2 belong to
// the whole process, so the objects that change them save the old state first and restore it at
// the end. Overlapping uses must therefore end in reverse order.
std::wstring Wide(std::string_view utf8) { return qora::text::DecodeUtf8Lossless(utf8); }
std::string Utf8(std::wstring_view wide) { return qora::text::EncodeUtf8Lossless(wide); }

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // The value is copied because setenv may invalidate the pointer getenv returned. A variable that
  // was unset leaves saved_ empty, and the destructor then unsets it again.
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (saved_) {
    ::setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

Sandbox::Sandbox() {
  std::string pattern = (fs::temp_directory_path() / "qorx-test-XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, so pattern holds the real folder name
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make the sandbox");
  base_ = pattern;
  tmpRoot_ = base_ + "/tmp";
  fs::create_directory(base_ + "/in");
  fs::create_directory(base_ + "/out");
  fs::create_directory(tmpRoot_);
  // Comes after base_ is chosen, since temp_directory_path itself reads TMPDIR.
  tmpdir_.emplace("TMPDIR", tmpRoot_);
}

Sandbox::~Sandbox() {
  // TMPDIR goes back first, so it does not name a deleted folder.
  tmpdir_.reset();
  std::error_code ignored;
  fs::remove_all(base_, ignored);
}

std::string Sandbox::InputPath(std::string_view name) const { return base_ + "/in/" + std::string(name); }

std::string Sandbox::OutsidePath(std::string_view name) const { return base_ + "/out/" + std::string(name); }

std::string Sandbox::WriteInput(std::string_view name, std::string_view bytes) const {
  const std::string path = InputPath(name);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::vector<std::string> ListTree(const std::string& dir) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    std::string name = fs::relative(it->path(), dir).string();
    // Links are tested first because is_directory follows them.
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

unsigned ModeBits(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0xFFFFU;
  return static_cast<unsigned>(info.st_mode) & 07777U;
}

StderrCapture::StderrCapture() {
  // Text still buffered from before would otherwise land in the capture.
  std::fflush(stderr);
  std::FILE* file = std::tmpfile();
  if (file == nullptr) throw std::runtime_error("cannot capture stderr");
  // The duplicate keeps the temporary file open after fclose closes the stream's own descriptor.
  file_ = ::dup(::fileno(file));
  std::fclose(file);
  saved_ = ::dup(2);
  ::dup2(file_, 2);
}

StderrCapture::~StderrCapture() {
  // Take sets saved_ to -1, so descriptor 2 is restored just once.
  if (saved_ >= 0) Take();
}

std::string StderrCapture::Take() {
  std::fflush(stderr);
  ::dup2(saved_, 2);
  ::close(saved_);
  saved_ = -1;
  std::string captured;
  ::lseek(file_, 0, SEEK_SET);
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(file_, buffer, sizeof buffer);
    if (got <= 0) break;
    captured.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(file_);
  file_ = -1;
  return captured;
}

}  // namespace qorx::test
