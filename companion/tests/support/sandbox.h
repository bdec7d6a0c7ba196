// Per-test surroundings for the extractor: a private folder that is the library's
// temporary root while it lives, scoped environment variables, stderr capture (through the
// tests' shared capture), listings of what is on disk, access rights, and links planted by
// hand. One implementation per
// platform (sandbox_posix.cpp, sandbox_windows.cpp). Paths are UTF-8 text in the
// platform's own form; relative names inside archives use '/'.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process_io.h"

namespace qorx::test {

#if defined(_WIN32)
inline constexpr char kSeparator = '\\';
inline constexpr wchar_t kWideSeparator = L'\\';
#else
inline constexpr char kSeparator = '/';
inline constexpr wchar_t kWideSeparator = L'/';
#endif

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// An archive's '/'-separated relative name in the platform's form.
std::string NativePath(std::string_view slashed);
// dir + separator + relative ('/'-separated).
std::string Join(const std::string& dir, std::string_view relative);

// Sets (or unsets, with nullopt) a variable for the C runtime's getenv and for the
// operating system (GetTempPathW reads the latter).
void SetEnv(const std::string& name, const std::optional<std::string>& value);

// Sets (or unsets) an environment variable; the old value comes back at the end of the
// scope.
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

// The variables the library takes its temporary root from, first one first: TMPDIR on
// POSIX; TMP, then TEMP on Windows (GetTempPathW's order).
std::vector<std::string> TempRootVariables();

// <base>/in holds the test's inputs, <base>/out things outside the temporary root that
// must stay untouched, <base>/tmp is the temporary root while the sandbox lives.
// Everything goes at the end.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& Base() const { return base_; }
  const std::string& TmpRoot() const { return tmpRoot_; }
  std::string InputFolder() const { return Join(base_, "in"); }
  std::string InputPath(std::string_view name) const;
  std::string OutsidePath(std::string_view name) const;
  std::string WriteInput(std::string_view name, std::string_view bytes) const;

 private:
  std::string base_;
  std::string tmpRoot_;
  std::vector<std::unique_ptr<ScopedEnv>> tempRoot_;
};

// Paths below dir in byte order, '/'-separated: folders end with '/', links and other
// reparse points with '@' (and are not entered).
// The owner files of processes (POSIX: QORXzip-XXXXXX.owner directly in a root, one for
// each process while it keeps a directory there) are left out; ListTreeWithOwners lists
// them too.
std::vector<std::string> ListTree(const std::string& dir);
std::vector<std::string> ListTreeWithOwners(const std::string& dir);
// Whether a name directly in a root is such an owner file.
bool IsOwnerFileName(const std::string& name);
// The names directly in dir, in byte order, folders with '/' and links with '@' after
// them, owner files left out: from the listing of dir alone, no folder below it opened
// (on Windows a folder held open by anyone else is one a look for abandoned directories
// leaves alone).
std::vector<std::string> TopLevel(const std::string& dir);
// Whether the process that made the directory of this lock file is gone, as an extraction
// would find it: POSIX, the owner file the lock file names can be locked or is gone;
// Windows, the lock file itself can be opened (its holder's handle is closed, which under
// Wine may come a moment after a killed process is reported ended).
bool OwnerGone(const std::string& lockFile);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);

// Whether only the owner may use it: POSIX mode 0700 for a folder, 0600 for a file;
// Windows: every entry of its access list that allows anything is for the current user
// or the system, and one is for the user.
bool IsOwnerOnly(const std::string& path);

#if !defined(_WIN32)
unsigned ModeBits(const std::string& path);  // permission bits, links not followed

// Runs body in a forked child (its own registry, limits and signals) and returns what the
// body returned, or "child died" when the child did not exit through it.
std::string RunForked(const std::function<std::string()>& body);

// The lowest file descriptor number not in use: a limit of RLIMIT_NOFILE at that number
// leaves no descriptor to open.
int LowestFreeDescriptor();

// Makes the file at path impossible to delete until UnpinFile (root: the immutable
// attribute; others: a folder without write permission); false when this system cannot.
bool PinFile(const std::string& path);
bool UnpinFile(const std::string& path);
#endif

// Plants a link at path to a folder or a file, as an attacker with access would. Windows:
// a junction or a symbolic link; under Wine, which makes neither, a Unix symbolic link
// (Wine lists one to a folder as a reparse point, one to a file as a plain file). False
// when this system cannot make one.
bool PlantFolderLink(const std::string& path, const std::string& target);
bool PlantFileLink(const std::string& path, const std::string& target);
// Removes a planted link itself (by hand, not through the library).
bool RemovePlantedLink(const std::string& path);

// A program started with arguments (none may hold a space or a quote), its output
// discarded, that runs until Kill() or the end of the scope (qora::testing::RunProcess
// runs one to its end).
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& arguments);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Started() const { return started_; }
  // Kills the program, as the system does with a process that must end now, and waits.
  void Kill();

 private:
  bool started_ = false;
  std::intptr_t process_ = -1;  // POSIX: the process id; Windows: its handle
};

// Whether the program runs under Wine (always false on POSIX).
bool RunningUnderWine();

// A path the build names (a Unix path when cross-built) as this program must open it:
// under Wine an absolute Unix path becomes its DOS form; otherwise unchanged.
std::string HostPath(const std::string& buildPath);

// Everything written to stderr (file descriptor 2) from construction to Take(), with
// carriage returns dropped (the Windows C runtime's text mode): the tests' shared capture.
class StderrCapture {
 public:
  std::string Take() { return capture_.Err(); }

 private:
  qora::testing::OutputCapture capture_{qora::testing::Streams::kErrOnly};
};

}  // namespace qorx::test
