// Per-test surroundings for the extractor: a private folder whose tmp/ is TMPDIR, scoped
// environment variables, stderr capture, and listings of what is on disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorx::test {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// Sets (or unsets, with nullopt) an environment variable; the old value comes back at the
// end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// <base>/in holds the test's inputs, <base>/out things outside TMPDIR that must stay
// untouched, <base>/tmp is TMPDIR while the sandbox lives. Everything goes at the end.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& Base() const { return base_; }
  const std::string& TmpRoot() const { return tmpRoot_; }
  std::string InputPath(std::string_view name) const;
  std::string OutsidePath(std::string_view name) const;
  std::string WriteInput(std::string_view name, std::string_view bytes) const;

 private:
  std::string base_;
  std::string tmpRoot_;
  std::optional<ScopedEnv> tmpdir_;
};

// Paths below dir in byte order: folders end with '/', symbolic links with '@'.
std::vector<std::string> ListTree(const std::string& dir);
std::string ReadFile(const std::string& path);
unsigned ModeBits(const std::string& path);  // permission bits, links not followed

// Everything written to file descriptor 2 from construction to Take().
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  std::string Take();

 private:
  int saved_ = -1;
  int file_ = -1;
};

}  // namespace qorx::test
