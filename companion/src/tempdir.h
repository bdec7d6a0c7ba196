// The narrow platform interface of the extractor: the archive file, the private temporary
// directory, files and folders made through its handle, free space, and removal without
// following links. One implementation per platform (platform_posix.cpp); nothing else in
// the extractor calls the operating system.
#pragma once

#include <cstdint>
#include <cstdio>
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
  kNotOurs,  // the path no longer names the directory that was made
  kFailed,
};

// How answered paths are written on this platform.
wchar_t Separator();
// Whether entry names must also be valid file names of Windows.
bool UsesWindowsNames();

// An archive opened for reading as a seekable regular file.
struct ArchiveFile {
  std::FILE* stream = nullptr;  // owned by whoever takes it next (libzip's source)
  std::uint64_t sizeBytes = 0;
};

// Opens the archive without blocking on FIFOs or devices; refuses anything that is not a
// regular file (kNotRegularFile) and a path that cannot be opened (kNotFound, kFailed).
IoStatus OpenArchive(const std::wstring& path, ArchiveFile& out);

// Identity of a directory, to recognise it again at release.
struct DirIdentity {
  std::uint64_t volume = 0;
  std::uint64_t object = 0;
  bool operator==(const DirIdentity& other) const { return volume == other.volume && object == other.object; }
};

// Where the next temporary directory will go, and how long its answered path will be.
struct TempDirPlan {
  std::string nativeRoot;            // the root as the platform names it
  std::size_t answerWideChars = 0;   // wide length of the directory's path once made
};

// The root is TMPDIR when that is set to an absolute path, else /tmp.
TempDirPlan PlanTempDir();

class OutputFile;

// A fresh private directory (owner-only access, unique name), held open by handle. All
// creation goes through the handle, never through a path that could be redirected.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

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

  // Removes the directory with everything in it and closes the handle.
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
// with that identity (else kNotOurs, nothing deleted). Links inside are removed, never
// followed.
IoStatus RemoveAnsweredDir(const std::wstring& answer, const DirIdentity& identity);

}  // namespace qorx::platform
