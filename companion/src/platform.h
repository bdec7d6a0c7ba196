// The narrow platform interface of the extractor: the archive file, the private temporary
// directory and the lock that shows its owner alive, files and folders made through its
// handle, free space, removal without following links, and the conversion between entry
// names and the platform's wide text.
// One implementation per platform (platform_posix.cpp, platform_windows.cpp); nothing else
// in the extractor calls the operating system.
#pragma once

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qorx::platform {

enum class IoStatus {
  kOk,
  kNotFound,
  kNotRegularFile,
  kExists,
  kNameTooLong,
  kNoSpace,
  kNotOurs,        // the path no longer names the directory that was made
  kNoDescriptors,  // the process or the system has no file descriptor (handle) left
  kUnsafeRoot,     // the root lets others replace what is made in it
  kFailed,
};

// Folds one failure of a removal into its result: the first failure decides, except that
// a lack of descriptors (handles) is always named as such.
inline void NoteFailure(IoStatus& result, IoStatus failure) {
  if (result == IoStatus::kOk || failure == IoStatus::kNoDescriptors) result = failure;
}

// Whether the process's standard error is a terminal (a console on Windows).
bool StderrIsTerminal();

// How answered paths are written on this platform.
wchar_t Separator();
// Whether entry names must also be valid file names of Windows.
bool UsesWindowsNames();

// A path component or entry name that the entry policy accepted (valid UTF-8) as the wide
// text of an answered path. POSIX: the lossless decoding of the bytes; Windows: UTF-16.
// False (out unspecified) only for text that is not valid UTF-8.
bool WideName(std::string_view utf8, std::wstring& out);

// Wide text (a path from the caller or an answered one) as UTF-8 bytes, for messages and
// for comparing with entry names. POSIX: the lossless encoding (a path's own bytes come
// back); Windows: UTF-8, an unpaired surrogate shown as U+FFFD.
std::string Utf8Text(std::wstring_view wide);

// An archive opened for reading as a seekable regular file; closed when destroyed unless
// libzip has taken it.
class ArchiveFile {
 public:
  ArchiveFile();
  ~ArchiveFile();
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  std::uint64_t SizeBytes() const { return sizeBytes_; }

  // The libzip source that reads the open file (64-bit offsets on every platform). On
  // success the source owns the file and closes it; on failure (nullptr, error set) the
  // file stays here.
  zip_source_t* TakeZipSource(zip_error_t* error);

  // Reads up to sizeBytes at offset into dest without moving any shared file position, so
  // that several threads may read the one open file at once. gotBytes is 0 at the end of
  // the file. kFailed on a read error or when the file is no longer here.
  IoStatus ReadAt(std::uint64_t offset, void* dest, std::size_t sizeBytes, std::size_t& gotBytes) const;

 private:
  friend IoStatus OpenArchive(const std::wstring& path, ArchiveFile& out);
  struct State;
  std::unique_ptr<State> state_;
  std::uint64_t sizeBytes_ = 0;
};

// Opens the archive without blocking on FIFOs, pipes or devices; refuses anything that is
// not a regular file (kNotRegularFile) and a path that cannot be opened (kNotFound,
// kFailed).
IoStatus OpenArchive(const std::wstring& path, ArchiveFile& out);

// Identity of a directory, to recognise it again at release.
struct DirIdentity {
  std::uint64_t volume = 0;
  std::uint64_t object = 0;
  bool operator==(const DirIdentity& other) const { return volume == other.volume && object == other.object; }
};

// Where the next temporary directory will go, and how long its answered path will be.
struct TempDirPlan {
  std::string nativeRoot;            // the root as messages show it (as the variable names it)
  std::string canonicalRoot;         // POSIX: the root to create in, no link, '.' or '..' in it
  std::wstring wideRoot;             // Windows: the root to create in; empty when unusable
  std::size_t answerWideChars = 0;   // wide length of the directory's path once made
  bool sweepStale = true;            // Create() first removes what killed owners left there
};

// POSIX: the root is TMPDIR when that is set to an absolute path, else /tmp; directories
// are made in its canonical form (the root as given when that cannot be resolved).
// Windows: the root is GetTempPathW's (TMP, TEMP, USERPROFILE, the Windows folder), in its
// final form when it can be opened. When GetTempPathW fails (a root longer than the system
// accepts), the plan names the variable's value and its length, so that the length check
// reports it, and Create() refuses it.
TempDirPlan PlanTempDir();

// Proof that the owner of a temporary directory is alive: a lock file beside the directory
// (its name and ".lock"). Windows: the lock file is held, opened without sharing, for the
// directory's whole life. POSIX: it names the process's owner file in the root
// (QORXzip-XXXXXX.owner), one held (flock) for as long as any directory of the process
// stays there, so that kept directories cost no descriptor each. A later extraction that
// can take the lock (or finds the owner file gone) of a directory that this library made,
// for the same user, knows its owner is gone and removes it. Closing without Remove()
// leaves the lock file for that later extraction.
class DirLock {
 public:
  DirLock();
  ~DirLock();
  DirLock(DirLock&& other) noexcept;
  DirLock& operator=(DirLock&& other) noexcept;
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;

  // Deletes the lock file (only the one held) and lets go of it.
  void Remove();

 private:
  friend class TempDir;
  struct State;
  std::unique_ptr<State> state_;
};

class OutputFile;

// A fresh private directory (owner-only access, unique name), held open by handle. All
// creation goes through the handle, never through a path that could be redirected.
// Creating one first removes the directories under the root that killed processes of the
// same user left (see DirLock).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // kUnsafeRoot (POSIX) for a root that others may write to without the sticky bit, or
  // that belongs to another user than this one or root; nothing is made there. The
  // directory is made and answered by its canonical path; a directory that does not turn
  // out private is removed again.
  IoStatus Create(const TempDirPlan& plan);

  const std::wstring& Answer() const { return answer_; }
  const DirIdentity& Identity() const { return identity_; }

  // Makes the folders components[0..count) below the directory (owner-only access); an
  // existing folder is reused, anything else in the way is kExists.
  IoStatus MakeFolders(const std::vector<std::string>& components, std::size_t count);

  // Creates a new file (owner read and write) at components below the directory, in
  // folders that MakeFolders made. Never replaces anything (kExists).
  IoStatus CreateFile(const std::vector<std::string>& components, OutputFile& out);

  IoStatus FreeBytes(std::uint64_t& out) const;

  // The directory's lock, for whoever keeps the directory after this object is gone.
  DirLock TakeLock();

  // Removes the directory with everything in it (and its lock file, unless taken), and
  // closes the handle.
  IoStatus Remove();

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::wstring answer_;
  DirIdentity identity_;
};

class OutputFile {
 public:
  OutputFile();
  ~OutputFile();  // closes without reporting
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  IoStatus Write(const void* data, std::size_t sizeBytes);
  IoStatus Close();

 private:
  friend class TempDir;
  struct State;
  std::unique_ptr<State> state_;
};

// Removes a directory answered earlier in this process, if the path still names the one
// with that identity (else kNotOurs, nothing deleted), and on success its lock file.
// Links inside are removed, never followed; another file system mounted inside is never
// entered (the removal then stops part way, kFailed). Any depth is removed on a small
// stack; POSIX with a few descriptors (a few per thread), Windows with one handle per level
// it is inside. A lack of them is kNoDescriptors, and what is left can be removed by a
// later call. POSIX shares the unlinking out over up to threads threads (1: one at a time)
// before one walk removes what is left and decides the result; Windows uses one.
IoStatus RemoveAnsweredDir(const std::wstring& answer, const DirIdentity& identity, DirLock& lock,
                           std::size_t threads);

}  // namespace qorx::platform
