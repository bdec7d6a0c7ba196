// Windows implementation of the extractor's platform interface (platform.h). Names are
// UTF-16; every call inside the temporary directory uses the long-path form ("\\?\"), so
// answers of up to 511 characters can be made and no name is reinterpreted. Nothing is
// ever replaced (CreateDirectoryW, CreateFileW with CREATE_NEW) and nothing is reached
// through a reparse point (junction or symbolic link): a folder is entered only after its
// own folder lists it as a plain directory and while it is held open without delete
// sharing, so that it cannot be renamed or replaced meanwhile; removal deletes a reparse
// point itself and never descends into it.
#if defined(_WIN32)

// First: <windows.h> turns CreateFile into a macro, which must not rename TempDir's method.
#include "platform.h"

#include <windows.h>
#include <bcrypt.h>
#undef CreateFile

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace qorx::platform {
namespace {

constexpr wchar_t kNamePrefix[] = L"QORXzip-";
// Six characters of one case, as mkdtemp's XXXXXX (the file system ignores case).
constexpr wchar_t kNameAlphabet[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kNameRandomChars = 6;
constexpr std::size_t kNameWideChars = (sizeof kNamePrefix / sizeof(wchar_t) - 1) + kNameRandomChars;
// A fresh name is drawn again when one is taken; this many taken names in a row is a failure.
constexpr int kMaxCreateAttempts = 100;
// Beside each directory: its lock file, and what the file holds once its owner has it.
constexpr wchar_t kLockSuffix[] = L".lock";
constexpr std::size_t kLockSuffixWideChars = sizeof kLockSuffix / sizeof(wchar_t) - 1;
constexpr char kLockMarker[] = "QORXSampleZipUtilities directory lock\n";
constexpr DWORD kLockMarkerBytes = sizeof kLockMarker - 1;
// The lock file is held for the directory's life with this access and no sharing: nobody
// else can open it until the owner closes it or is gone.
constexpr DWORD kLockAccess = GENERIC_READ | GENERIC_WRITE | DELETE;

constexpr wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";
constexpr wchar_t kDevicePrefix[] = L"\\\\.\\";
constexpr wchar_t kUncPrefix[] = L"\\\\";
constexpr wchar_t kSeparator = L'\\';
// Variables that GetTempPathW reads, in its order.
constexpr const wchar_t* kTempVariables[] = {L"TMP", L"TEMP", L"USERPROFILE"};

// A folder held while it is used: its attributes can be read, and without
// FILE_SHARE_DELETE nobody can rename, replace or remove it until it is released.
constexpr DWORD kHoldAccess = FILE_READ_ATTRIBUTES;
constexpr DWORD kHoldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
// The object at the path itself, a folder or a reparse point, never what it points to.
constexpr DWORD kNoFollow = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
// Largest single WriteFile call.
constexpr std::size_t kMaxWriteBytes = std::size_t{1} << 30;

// A kernel handle closed when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Reset(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  void Reset() {
    if (Valid()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

IoStatus FromError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return IoStatus::kNotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return IoStatus::kExists;
    case ERROR_FILENAME_EXCED_RANGE: return IoStatus::kNameTooLong;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return IoStatus::kNoSpace;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NO_SYSTEM_RESOURCES: return IoStatus::kNoDescriptors;
    default: return IoStatus::kFailed;
  }
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// The long-path form of a full path: no length limit, no reinterpretation of names.
std::wstring LongForm(const std::wstring& full) {
  if (StartsWith(full, kLongPrefix) || StartsWith(full, kDevicePrefix)) return full;
  if (StartsWith(full, kUncPrefix)) return kLongUncPrefix + full.substr(2);
  return kLongPrefix + full;
}

std::wstring JoinWide(const std::wstring& parent, const std::wstring& name) {
  if (!parent.empty() && parent.back() == kSeparator) return parent + name;
  return parent + kSeparator + name;
}

// Trailing separators go, except the one of a drive's root ("C:\").
void StripTrailingSeparators(std::wstring& path) {
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
}

std::wstring TemplateName() { return std::wstring(kNamePrefix) + std::wstring(kNameRandomChars, L'X'); }

// The system's temporary folder as a full path, or false when GetTempPathW refuses.
bool SystemTempRoot(std::wstring& out) {
  // GetTempPathW answers at most MAX_PATH + 1 characters.
  wchar_t temp[MAX_PATH + 2];
  const DWORD length = ::GetTempPathW(MAX_PATH + 2, temp);
  if (length == 0 || length >= MAX_PATH + 2) return false;
  const DWORD fullLength = ::GetFullPathNameW(temp, 0, nullptr, nullptr);
  if (fullLength == 0) return false;
  std::wstring full(fullLength, L'\0');
  const DWORD written = ::GetFullPathNameW(temp, fullLength, full.data(), nullptr);
  if (written == 0 || written >= fullLength) return false;
  full.resize(written);
  StripTrailingSeparators(full);
  out = std::move(full);
  return true;
}

// The value of the first variable that GetTempPathW would have read (for a message).
std::wstring TempVariableValue() {
  for (const wchar_t* name : kTempVariables) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size <= 1) continue;
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size) continue;
    value.resize(length);
    StripTrailingSeparators(value);
    return value;
  }
  return std::wstring();
}

bool RandomName(std::wstring& out) {
  constexpr std::size_t kAlphabetSize = sizeof kNameAlphabet / sizeof(wchar_t) - 1;
  // Bytes at or above this are drawn again, so that every character is equally likely.
  constexpr unsigned kUnbiasedLimit = 256 - 256 % kAlphabetSize;
  out = kNamePrefix;
  while (out.size() < kNameWideChars) {
    unsigned char bytes[16];
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      return false;
    }
    for (unsigned char byte : bytes) {
      if (byte < kUnbiasedLimit && out.size() < kNameWideChars) out.push_back(kNameAlphabet[byte % kAlphabetSize]);
    }
  }
  return true;
}

DirIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

bool IsPlainFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// The attributes of the object at path as its folder lists it: a reparse point shows as
// one there even where opening it would not say so.
bool ListedAttributes(const std::wstring& path, DWORD& out) {
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  out = data.dwFileAttributes;
  return true;
}

// Holds the plain folder at path (kExists for anything else there: a file, a reparse
// point) and reads its identity.
IoStatus HoldFolder(const std::wstring& path, Handle& out, DirIdentity* identity = nullptr) {
  Handle held(::CreateFileW(path.c_str(), kHoldAccess, kHoldSharing, nullptr, OPEN_EXISTING, kNoFollow, nullptr));
  if (!held.Valid()) {
    const IoStatus status = FromError(::GetLastError());
    return status == IoStatus::kNotFound || status == IoStatus::kNoDescriptors ? status : IoStatus::kFailed;
  }
  BY_HANDLE_FILE_INFORMATION info;
  DWORD listed = 0;
  if (!::GetFileInformationByHandle(held.Get(), &info) || !ListedAttributes(path, listed)) return IoStatus::kFailed;
  if (!IsPlainFolder(info.dwFileAttributes) || !IsPlainFolder(listed)) return IoStatus::kExists;
  if (identity != nullptr) *identity = IdentityOf(info);
  out = std::move(held);
  return IoStatus::kOk;
}

// Owner-only access, as mode 0700 and 0600 are on POSIX: one entry for the process's user
// and nothing inherited from the root. Given explicitly to everything made inside.
class PrivateSecurity {
 public:
  PrivateSecurity() = default;
  PrivateSecurity(const PrivateSecurity&) = delete;
  PrivateSecurity& operator=(const PrivateSecurity&) = delete;

  bool Init() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    const Handle owned(token);
    DWORD bytes = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &bytes);
    if (bytes == 0) return false;
    tokenUser_.resize(bytes);
    if (!::GetTokenInformation(token, TokenUser, tokenUser_.data(), bytes, &bytes)) return false;
    const PSID user = reinterpret_cast<TOKEN_USER*>(tokenUser_.data())->User.Sid;
    const auto aclBytes = static_cast<DWORD>(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(user));
    acl_.resize(aclBytes);
    const auto acl = reinterpret_cast<PACL>(acl_.data());
    if (!::InitializeAcl(acl, aclBytes, ACL_REVISION) ||
        !::AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS,
                                 user) ||
        !::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
        !::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
      return false;
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    return true;
  }

  SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

 private:
  std::vector<unsigned char> tokenUser_;
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

// Walks the folders components[0..count) below base, making missing ones when security is
// given, and holds each one in held; folder receives the last one's path.
IoStatus WalkFolders(const std::wstring& base, const std::vector<std::string>& components, std::size_t count,
                     SECURITY_ATTRIBUTES* createWith, std::vector<Handle>& held, std::wstring& folder) {
  std::wstring path = base;
  std::wstring name;
  for (std::size_t i = 0; i < count; ++i) {
    if (!WideName(components[i], name)) return IoStatus::kFailed;
    path = JoinWide(path, name);
    if (createWith != nullptr && !::CreateDirectoryW(path.c_str(), createWith)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_ALREADY_EXISTS) return FromError(error);
    }
    Handle folderHandle;
    if (const IoStatus status = HoldFolder(path, folderHandle); status != IoStatus::kOk) return status;
    held.push_back(std::move(folderHandle));
  }
  folder = std::move(path);
  return IoStatus::kOk;
}

// Removes a file, or a reparse point itself (DeleteFileW and RemoveDirectoryW never follow
// one). A read-only file's attribute is cleared first, through a handle to the file itself.
bool RemoveNonFolder(const std::wstring& path) {
  if (::DeleteFileW(path.c_str()) || ::RemoveDirectoryW(path.c_str())) return true;
  Handle object(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, kNoFollow,
                              nullptr));
  FILE_BASIC_INFO basic{};
  if (!object.Valid() || !::GetFileInformationByHandleEx(object.Get(), FileBasicInfo, &basic, sizeof basic) ||
      (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0 ||
      (basic.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return false;
  }
  basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(object.Get(), FileBasicInfo, &basic, sizeof basic)) return false;
  object.Reset();
  return ::DeleteFileW(path.c_str()) || ::RemoveDirectoryW(path.c_str());
}

// A name listed in a folder, with its attributes as the folder lists them.
struct Listed {
  std::wstring name;
  DWORD attributes = 0;
};

// What the folder at path lists, but '.' and '..'; kFailed when it cannot be listed whole.
IoStatus ListFolder(const std::wstring& path, std::vector<Listed>& out) {
  WIN32_FIND_DATAW data;
  const HANDLE find =
      ::FindFirstFileExW(JoinWide(path, L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return IoStatus::kOk;
    return FromError(error) == IoStatus::kNoDescriptors ? IoStatus::kNoDescriptors : IoStatus::kFailed;
  }
  do {
    if (std::wcscmp(data.cFileName, L".") != 0 && std::wcscmp(data.cFileName, L"..") != 0) {
      out.push_back({data.cFileName, data.dwFileAttributes});
    }
  } while (::FindNextFileW(find, &data));
  const bool listedAll = ::GetLastError() == ERROR_NO_MORE_FILES;
  ::FindClose(find);
  return listedAll ? IoStatus::kOk : IoStatus::kFailed;
}

// Removes everything inside the held folder at top. Only plain folders are entered, each
// while it and the folders above it are held (a folder held without delete sharing cannot
// be renamed, so no path below it can change); every reparse point is removed itself. The
// walk keeps its folders on the heap and one path that grows and shrinks with it, so any
// depth is removed on a small stack, in memory linear in the depth.
IoStatus RemoveContents(const std::wstring& top) {
  struct Level {
    std::size_t pathChars;  // the folder's path is the first pathChars of path
    Handle held;            // invalid for top, which the caller holds
    std::vector<Listed> entries;
    std::size_t next = 0;  // the first entry not yet removed
  };
  IoStatus result = IoStatus::kOk;
  std::wstring path = top;
  std::vector<Level> levels;
  levels.push_back({path.size(), Handle(), {}});
  if (const IoStatus listed = ListFolder(path, levels.back().entries); listed != IoStatus::kOk) {
    NoteFailure(result, listed);
  }
  while (!levels.empty()) {
    Level& level = levels.back();
    path.resize(level.pathChars);
    if (level.next == level.entries.size()) {
      level.held.Reset();
      levels.pop_back();
      if (!levels.empty() && !::RemoveDirectoryW(path.c_str())) NoteFailure(result, IoStatus::kFailed);
      continue;
    }
    Listed& entry = level.entries[level.next++];
    if (path.back() != kSeparator) path.push_back(kSeparator);
    path.append(entry.name);
    if (IsPlainFolder(entry.attributes)) {
      Handle held;
      const IoStatus status = HoldFolder(path, held);
      if (status == IoStatus::kOk) {
        Level inner{path.size(), std::move(held), {}};
        if (const IoStatus listed = ListFolder(path, inner.entries); listed != IoStatus::kOk) {
          NoteFailure(result, listed);
        }
        levels.push_back(std::move(inner));
        continue;
      }
      if (status == IoStatus::kNoDescriptors) {
        NoteFailure(result, status);
        continue;
      }
      // Replaced since it was listed: whatever is there now is removed, not entered.
    }
    if (!RemoveNonFolder(path)) NoteFailure(result, IoStatus::kFailed);
  }
  return result;
}

// The path of the open object with every link, junction, '.' and '..' resolved, in its
// ordinary form (no "\\?\"); false when the system cannot tell.
bool FinalPath(HANDLE object, std::wstring& out) {
  const DWORD size = ::GetFinalPathNameByHandleW(object, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (size == 0) return false;
  std::wstring path(size, L'\0');
  const DWORD length = ::GetFinalPathNameByHandleW(object, path.data(), size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= size) return false;
  path.resize(length);
  if (StartsWith(path, kLongUncPrefix)) {
    path = kUncPrefix + path.substr(sizeof kLongUncPrefix / sizeof(wchar_t) - 1);
  } else if (StartsWith(path, kLongPrefix)) {
    path = path.substr(sizeof kLongPrefix / sizeof(wchar_t) - 1);
  }
  StripTrailingSeparators(path);
  out = std::move(path);
  return true;
}

// Whether name is one that this library gives a lock file.
bool IsLockName(const std::wstring& name) {
  const std::size_t prefixChars = sizeof kNamePrefix / sizeof(wchar_t) - 1;
  if (name.size() != kNameWideChars + kLockSuffixWideChars || name.compare(0, prefixChars, kNamePrefix) != 0 ||
      name.compare(kNameWideChars, kLockSuffixWideChars, kLockSuffix) != 0) {
    return false;
  }
  for (std::size_t i = prefixChars; i < kNameWideChars; ++i) {
    if (std::wcschr(kNameAlphabet, name[i]) == nullptr || name[i] == L'\0') return false;
  }
  return true;
}

bool HasMarker(HANDLE lock) {
  char content[sizeof kLockMarker] = {};
  DWORD got = 0;
  return ::SetFilePointer(lock, 0, nullptr, FILE_BEGIN) == 0 && ::ReadFile(lock, content, sizeof content, &got, nullptr) &&
         got == kLockMarkerBytes && std::equal(content, content + kLockMarkerBytes, kLockMarker);
}

// Deletes the file open as handle (opened with DELETE access) once the handle is closed.
bool DeleteOnClose(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// Removes the directory of a lock file under root whose owner is provably gone: the lock
// file opens without sharing (its owner no longer holds it) and carries the marker; the
// directory beside it is a plain folder. The lock file's access list lets only its own
// user open it. Anything else is left alone.
void RemoveIfStale(const std::wstring& root, const std::wstring& lockName) {
  Handle lock(::CreateFileW(JoinWide(root, lockName).c_str(), kLockAccess, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!lock.Valid() || !::GetFileInformationByHandle(lock.Get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      !HasMarker(lock.Get())) {
    return;
  }
  const std::wstring dir = JoinWide(root, lockName.substr(0, kNameWideChars));
  Handle held;
  const IoStatus status = HoldFolder(dir, held);
  if (status == IoStatus::kOk) {
    if (RemoveContents(dir) != IoStatus::kOk) return;
    held.Reset();
    if (!::RemoveDirectoryW(dir.c_str())) return;
  } else if (status != IoStatus::kNotFound) {
    return;
  }
  DeleteOnClose(lock.Get());
}

void RemoveStaleDirectories(const std::wstring& root) {
  std::vector<std::wstring> locks;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileExW(JoinWide(root, std::wstring(kNamePrefix) + L"*").c_str(), FindExInfoBasic,
                                         &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (IsLockName(data.cFileName)) locks.emplace_back(data.cFileName);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  for (const std::wstring& name : locks) RemoveIfStale(root, name);
}

}  // namespace

bool StderrIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

wchar_t Separator() { return kSeparator; }

bool UsesWindowsNames() { return true; }

bool WideName(std::string_view utf8, std::wstring& out) {
  out.clear();
  if (utf8.empty()) return true;
  if (utf8.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const int bytes = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, nullptr, 0);
  if (length <= 0) return false;
  out.resize(static_cast<std::size_t>(length));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, out.data(), length) == length;
}

std::string Utf8Text(std::wstring_view wide) {
  if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX)) return std::string();
  const int chars = static_cast<int>(wide.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), chars, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string out(static_cast<std::size_t>(length), '\0');
  if (::WideCharToMultiByte(CP_UTF8, 0, wide.data(), chars, out.data(), length, nullptr, nullptr) != length) {
    return std::string();
  }
  return out;
}

struct ArchiveFile::State {
  Handle file;
};

ArchiveFile::ArchiveFile() = default;
ArchiveFile::~ArchiveFile() = default;

zip_source_t* ArchiveFile::TakeZipSource(zip_error_t* error) {
  if (!state_ || !state_->file.Valid()) {
    zip_error_set(error, ZIP_ER_INVAL, 0);
    return nullptr;
  }
  zip_source_t* source = zip_source_win32handle_create(state_->file.Get(), 0, -1, error);
  if (source != nullptr) state_->file.Release();  // the source closes it
  return source;
}

IoStatus ArchiveFile::ReadAt(std::uint64_t offset, void* dest, std::size_t sizeBytes, std::size_t& gotBytes) const {
  gotBytes = 0;
  if (!state_ || !state_->file.Valid()) return IoStatus::kFailed;
  // A read with its own offset: on a handle opened for synchronous access the system
  // orders concurrent reads, each at the offset it names.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFU);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(sizeBytes, MAXDWORD));
  DWORD got = 0;
  if (!::ReadFile(state_->file.Get(), dest, wanted, &got, &at)) {
    return ::GetLastError() == ERROR_HANDLE_EOF ? IoStatus::kOk : IoStatus::kFailed;
  }
  gotBytes = got;
  return IoStatus::kOk;
}

IoStatus OpenArchive(const std::wstring& path, ArchiveFile& out) {
  if (path.empty()) return IoStatus::kNotFound;
  // Sharing as on POSIX: others may go on reading, writing or renaming it. Backup semantics
  // let a folder open, so that it is refused as not a regular file. Opening a pipe, a
  // console or a device does not wait.
  Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return FromError(::GetLastError()) == IoStatus::kNotFound ? IoStatus::kNotFound : IoStatus::kFailed;
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK) return IoStatus::kNotRegularFile;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.Get(), &info)) return IoStatus::kFailed;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return IoStatus::kNotRegularFile;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) return IoStatus::kFailed;
  out.state_ = std::make_unique<ArchiveFile::State>();
  out.state_->file = std::move(file);
  out.sizeBytes_ = static_cast<std::uint64_t>(size.QuadPart);
  return IoStatus::kOk;
}

TempDirPlan PlanTempDir() {
  TempDirPlan plan;
  std::wstring root;
  if (SystemTempRoot(root)) {
    plan.nativeRoot = Utf8Text(root);
    // Directories are made, and answered, in the root's final form (no link or junction).
    Handle held(::CreateFileW(LongForm(root).c_str(), kHoldAccess, kHoldSharing | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    std::wstring final;
    if (held.Valid() && FinalPath(held.Get(), final)) root = std::move(final);
    plan.wideRoot = root;
  } else {
    // GetTempPathW refuses a root longer than the system allows: the plan names it, and its
    // length, so that the caller reports it; Create() refuses a plan without wideRoot.
    root = TempVariableValue();
    plan.nativeRoot = Utf8Text(root);
  }
  plan.answerWideChars = JoinWide(root, TemplateName()).size();
  return plan;
}

struct DirLock::State {
  Handle file;
};

DirLock::DirLock() = default;
DirLock::~DirLock() = default;
DirLock::DirLock(DirLock&& other) noexcept = default;
DirLock& DirLock::operator=(DirLock&& other) noexcept = default;

void DirLock::Remove() {
  if (!state_) return;
  DeleteOnClose(state_->file.Get());
  state_.reset();
}

struct TempDir::State {
  std::wstring path;  // long form of the answer
  Handle dir;
  PrivateSecurity security;
  DirLock lock;
};

struct OutputFile::State {
  Handle file;
};

TempDir::TempDir() = default;
TempDir::~TempDir() = default;

IoStatus TempDir::Create(const TempDirPlan& plan) {
  if (plan.wideRoot.empty()) return IoStatus::kFailed;
  auto state = std::make_unique<State>();
  if (!state->security.Init()) return IoStatus::kFailed;
  const std::wstring longRoot = LongForm(plan.wideRoot);
  if (plan.sweepStale) RemoveStaleDirectories(longRoot);
  std::wstring answer;
  bool made = false;
  for (int attempt = 0; attempt < kMaxCreateAttempts && !made; ++attempt) {
    std::wstring name;
    if (!RandomName(name)) return IoStatus::kFailed;
    answer = JoinWide(plan.wideRoot, name);
    state->path = LongForm(answer);
    if (!::CreateDirectoryW(state->path.c_str(), state->security.Attributes())) {
      if (const DWORD error = ::GetLastError(); error != ERROR_ALREADY_EXISTS) return FromError(error);
      continue;
    }
    Handle lock(::CreateFileW((state->path + kLockSuffix).c_str(), kLockAccess, 0, state->security.Attributes(),
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    DWORD error = lock.Valid() ? ERROR_SUCCESS : ::GetLastError();
    DWORD written = 0;
    if (lock.Valid() && (!::WriteFile(lock.Get(), kLockMarker, kLockMarkerBytes, &written, nullptr) ||
                         written != kLockMarkerBytes)) {
      error = ::GetLastError();
      if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
      DeleteOnClose(lock.Get());
      lock.Reset();
    }
    if (lock.Valid()) {
      state->lock.state_ = std::make_unique<DirLock::State>();
      state->lock.state_->file = std::move(lock);
      made = true;
      continue;
    }
    ::RemoveDirectoryW(state->path.c_str());  // only ever an empty folder
    // A lock file left by an owner killed after removing its directory holds the name.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return FromError(error);
  }
  if (!made) return IoStatus::kExists;
  DirIdentity identity;
  std::wstring final;
  // Anything but the plain folder just made is not used, and the folder is removed again.
  if (HoldFolder(state->path, state->dir, &identity) != IoStatus::kOk ||
      (FinalPath(state->dir.Get(), final) && final.size() != answer.size())) {
    state->dir.Reset();
    ::RemoveDirectoryW(state->path.c_str());
    state->lock.Remove();
    return IoStatus::kFailed;
  }
  // The root was resolved when planned: this is the same text, with the case as stored.
  if (!final.empty()) answer = std::move(final);
  identity_ = identity;
  answer_ = std::move(answer);
  state_ = std::move(state);
  return IoStatus::kOk;
}

IoStatus TempDir::MakeFolders(const std::vector<std::string>& components, std::size_t count) {
  std::vector<Handle> held;
  std::wstring folder;
  return WalkFolders(state_->path, components, count, state_->security.Attributes(), held, folder);
}

IoStatus TempDir::CreateFile(const std::vector<std::string>& components, OutputFile& out) {
  std::vector<Handle> held;  // the folders stay in place until the file is made
  std::wstring folder;
  const IoStatus walked = WalkFolders(state_->path, components, components.size() - 1, nullptr, held, folder);
  if (walked != IoStatus::kOk) return walked;
  std::wstring name;
  if (!WideName(components.back(), name)) return IoStatus::kFailed;
  const std::wstring path = JoinWide(folder, name);
  Handle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, state_->security.Attributes(), CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) {
    const DWORD error = ::GetLastError();
    // Some systems answer "access denied" for a folder or a link in the way: still a clash.
    if (error == ERROR_ACCESS_DENIED && ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      return IoStatus::kExists;
    }
    return FromError(error);
  }
  out.state_ = std::make_unique<OutputFile::State>();
  out.state_->file = std::move(file);
  return IoStatus::kOk;
}

IoStatus TempDir::FreeBytes(std::uint64_t& out) const {
  ULARGE_INTEGER available;
  if (!::GetDiskFreeSpaceExW(JoinWide(state_->path, L"").c_str(), &available, nullptr, nullptr)) {
    return IoStatus::kFailed;
  }
  out = available.QuadPart;
  return IoStatus::kOk;
}

DirLock TempDir::TakeLock() { return state_ ? std::move(state_->lock) : DirLock(); }

IoStatus TempDir::Remove() {
  if (!state_) return IoStatus::kOk;
  IoStatus result = RemoveContents(state_->path);
  state_->dir.Reset();
  if (!::RemoveDirectoryW(state_->path.c_str())) NoteFailure(result, IoStatus::kFailed);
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
    const auto request = static_cast<DWORD>(std::min(sizeBytes, kMaxWriteBytes));
    DWORD written = 0;
    if (!::WriteFile(state_->file.Get(), bytes, request, &written, nullptr)) {
      return FromError(::GetLastError()) == IoStatus::kNoSpace ? IoStatus::kNoSpace : IoStatus::kFailed;
    }
    if (written == 0) return IoStatus::kFailed;
    bytes += written;
    sizeBytes -= written;
  }
  return IoStatus::kOk;
}

IoStatus OutputFile::Close() {
  if (!state_) return IoStatus::kOk;
  const HANDLE file = state_->file.Release();
  state_.reset();
  return ::CloseHandle(file) ? IoStatus::kOk : IoStatus::kFailed;
}

// One thread: the removal walks the tree by path, one entry at a time.
IoStatus RemoveAnsweredDir(const std::wstring& answer, const DirIdentity& identity, DirLock& lock, std::size_t) {
  if (answer.empty()) return IoStatus::kNotOurs;
  const std::wstring path = LongForm(answer);
  Handle held;
  DirIdentity now;
  const IoStatus holding = HoldFolder(path, held, &now);
  if (holding == IoStatus::kNoDescriptors) return holding;
  if (holding != IoStatus::kOk || !(now == identity)) return IoStatus::kNotOurs;
  IoStatus result = RemoveContents(path);
  held.Reset();
  if (result == IoStatus::kOk && !::RemoveDirectoryW(path.c_str())) result = IoStatus::kFailed;
  if (result == IoStatus::kOk) lock.Remove();
  return result;
}

}  // namespace qorx::platform

#endif  // _WIN32
