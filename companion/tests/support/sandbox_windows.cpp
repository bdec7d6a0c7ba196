// Test surroundings (Windows): sandbox folders under GetTempPathW, TMP and TEMP, listings
// that show reparse points, access lists, links planted as junctions (or, under Wine, as
// Unix symbolic links), and programs left running.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "lossless_utf8.h"
#include "sandbox.h"

namespace qorx::test {
namespace {

namespace fs = std::filesystem;

// Builds a test's surroundings with Win32 calls and inspects the results, choosing at run time
// between Windows and Wine where the two differ. Paths arrive as UTF-8 and are widened at each
// system call. Listings go through ListInto, and ListedAttributes looks up a single name, so both
// see a link itself and not its target. Planted links are junctions or symbolic links on Windows;
// under Wine a Unix program makes them, and the code then polls until the change is visible. A
// Sandbox picks its folder before it redirects TMP and TEMP, and restores both before deleting it.
constexpr wchar_t kSystemSid[] = L"S-1-5-18";

// Where captured output goes: the temporary folder as the process started, whatever a
// test sets TMP to later.
const fs::path kCaptureFolder = fs::temp_directory_path();

// The layout of a mount-point reparse buffer (a junction), which the SDK headers of user
// mode do not declare.
struct MountPointBuffer {
  // tag, dataBytes and reserved form an 8-byte header that dataBytes does not count. The order and
  // widths of the fields are fixed by the system, so they must not change.
  DWORD tag;
  WORD dataBytes;
  WORD reserved;
  // Offsets and lengths are in bytes, not characters, and offsets count from the start of paths.
  WORD substituteOffset;
  WORD substituteBytes;
  WORD printOffset;
  WORD printBytes;
  wchar_t paths[2048];
};

std::string RandomSuffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  // The bounds are inclusive and sizeof counts the terminator: 36 characters give sizeof 37, so
  // the last index is 35.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string out;
  for (int i = 0; i < 8; ++i) out.push_back(kAlphabet[pick(device)]);
  return out;
}

DWORD ListedAttributes(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  // Searching for the exact name reads its directory entry without opening the object, so a file
  // another handle holds exclusively can still be seen. A wildcard in path would match other
  // names.
  const HANDLE find = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
  ::FindClose(find);
  return data.dwFileAttributes;
}

void ListInto(const std::wstring& dir, const std::string& prefix, std::vector<std::string>& out,
              bool recursive = true) {
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileExW((dir + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  // A folder that is missing or cannot be read adds nothing, so the caller cannot tell it from an
  // empty one.
  if (find == INVALID_HANDLE_VALUE) return;
  // Entries are collected and the search handle closed before any descent, so no handle stays open
  // on a parent folder while its children are listed.
  std::vector<std::pair<std::wstring, DWORD>> entries;
  do {
    if (std::wcscmp(data.cFileName, L".") != 0 && std::wcscmp(data.cFileName, L"..") != 0) {
      entries.emplace_back(data.cFileName, data.dwFileAttributes);
    }
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  for (const auto& [name, attributes] : entries) {
    const std::string relative = prefix + Utf8(name);
    // Tested before the folder attribute because a junction carries both; entering it would list
    // files outside the tree or run in a circle.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      out.push_back(relative + "@");
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      out.push_back(relative + "/");
      // The prefix grows with the depth: "a/" and the name "b" give "a/b/", under which a file c
      // becomes "a/b/c".
      if (recursive) ListInto(dir + L"\\" + name, relative + "/", out);
    } else {
      out.push_back(relative);
    }
  }
}

// Wine's own conversions between Windows and Unix paths (absent on Windows).
using ToUnixName = char*(CDECL*)(const wchar_t*);
using ToDosName = wchar_t*(CDECL*)(const char*);

FARPROC WineExport(const char* name) {
  // The lookup happens at run time, so the program also starts where kernel32 lacks the export;
  // callers then see null.
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  return kernel == nullptr ? nullptr : ::GetProcAddress(kernel, name);
}

std::string UnixPath(const std::string& path) {
  const auto convert = reinterpret_cast<ToUnixName>(reinterpret_cast<void*>(WineExport("wine_get_unix_file_name")));
  if (convert == nullptr) return std::string();
  char* unix = convert(Wide(path).c_str());
  // An empty result stands for failure, both here and when the export is absent, so callers must
  // test for it.
  if (unix == nullptr) return std::string();
  std::string out(unix);
  ::HeapFree(::GetProcessHeap(), 0, unix);
  return out;
}

std::wstring DosPath(const char* unixPath) {
  const auto convert = reinterpret_cast<ToDosName>(reinterpret_cast<void*>(WineExport("wine_get_dos_file_name")));
  if (convert == nullptr) return std::wstring();
  wchar_t* dos = convert(unixPath);
  // As in UnixPath, empty means no conversion; a returned string comes from the process heap and
  // is freed after it is copied.
  if (dos == nullptr) return std::wstring();
  std::wstring out(dos);
  ::HeapFree(::GetProcessHeap(), 0, dos);
  return out;
}

// Starts a Unix program under Wine with the given arguments (no spaces in them). Wine
// neither waits for a Unix program nor hands back its status: callers poll for the result.
bool RunUnix(const char* program, const std::vector<std::string>& arguments) {
  const std::wstring application = DosPath(program);
  if (application.empty()) return false;
  // CreateProcessW may write into the command line, so it has to be a modifiable string and not a
  // literal.
  std::wstring commandLine = Wide(program);
  for (const std::string& argument : arguments) commandLine += L" \"" + Wide(argument) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return false;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

// Waits up to two seconds for path to be listed (or, with present false, to be gone).
bool AwaitListed(const std::string& path, bool present) {
  for (int i = 0; i < 200; ++i) {
    // Comparing with present lets one loop serve both directions. At 200 rounds of 10 ms the limit
    // is about 2 seconds, and a name already in the wanted state returns without sleeping.
    if ((ListedAttributes(Wide(path)) != INVALID_FILE_ATTRIBUTES) == present) return true;
    ::Sleep(10);
  }
  return false;
}

bool PlantUnixLink(const std::string& path, const std::string& target) {
  const std::string unixTarget = UnixPath(target);
  const std::string unixPath = UnixPath(path);
  // The order of the tests matters: no program is started unless both paths were converted, and
  // the wait begins only after ln was started. ln takes the target first and the link second.
  return !unixTarget.empty() && !unixPath.empty() && RunUnix("/bin/ln", {"-s", unixTarget, unixPath}) &&
         AwaitListed(path, true);
}

bool PlantJunction(const std::string& path, const std::string& target) {
  const std::wstring link = Wide(path);
  // A junction is an empty folder with a reparse point set on it, so the folder comes first. If
  // path already exists this fails and leaves what is there alone.
  if (!::CreateDirectoryW(link.c_str(), nullptr)) return false;
  // FILE_FLAG_BACKUP_SEMANTICS is what allows a handle to a folder.
  const HANDLE handle = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  bool made = false;
  if (handle != INVALID_HANDLE_VALUE) {
    // The substitute name is a path in the system's native form, which needs this prefix and an
    // absolute target.
    const std::wstring substitute = L"\\??\\" + Wide(target);
    MountPointBuffer buffer{};
    const auto substituteBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    buffer.tag = IO_REPARSE_TAG_MOUNT_POINT;
    buffer.substituteBytes = substituteBytes;
    // The print name is left empty and starts after the substitute's terminator. For the target
    // C:\t the substitute has 8 characters, or 16 bytes, so printOffset is 18. The zeroed buffer
    // supplies both terminators.
    buffer.printOffset = static_cast<WORD>(substituteBytes + sizeof(wchar_t));
    std::memcpy(buffer.paths, substitute.c_str(), substituteBytes);
    // Counts the four offset and length fields, the substitute and two terminators: 8 + 16 + 4 =
    // 28 for that target. The call below adds the 8 header bytes and passes 36.
    buffer.dataBytes = static_cast<WORD>(4 * sizeof(WORD) + substituteBytes + 2 * sizeof(wchar_t));
    DWORD returned = 0;
    made = ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, &buffer, buffer.dataBytes + 8U, nullptr, 0, &returned,
                             nullptr) != FALSE;
    ::CloseHandle(handle);
  }
  // Leaves no plain folder behind on failure. The handle shares nothing, so it has to be closed
  // before the folder can be removed.
  if (!made) ::RemoveDirectoryW(link.c_str());
  return made;
}

}  // namespace

std::wstring Wide(std::string_view utf8) { return qora::text::DecodeUtf8Lossless(utf8); }
std::string Utf8(std::wstring_view wide) { return qora::text::EncodeUtf8Lossless(wide); }

std::string NativePath(std::string_view slashed) {
  std::string out(slashed);
  std::replace(out.begin(), out.end(), '/', kSeparator);
  return out;
}

std::string Join(const std::string& dir, std::string_view relative) {
  return dir + kSeparator + NativePath(relative);
}

void SetEnv(const std::string& name, const std::optional<std::string>& value) {
  // The C runtime keeps its own copy for getenv; "NAME=" removes the variable there.
  const std::string assignment = name + "=" + value.value_or("");
  ::_putenv(assignment.c_str());
  ::SetEnvironmentVariableW(Wide(name).c_str(), value ? Wide(*value).c_str() : nullptr);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // Copied at once, since changing the environment may invalidate the pointer. Empty saved_ makes
  // the destructor remove the variable.
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  SetEnv(name_, value);
}

ScopedEnv::~ScopedEnv() { SetEnv(name_, saved_); }

std::vector<std::string> TempRootVariables() { return {"TMP", "TEMP"}; }

Sandbox::Sandbox() {
  // Read before the variables change, so the sandbox lies under the root that was in force when it
  // was made.
  const fs::path temp = fs::temp_directory_path();
  fs::path base;
  for (int attempt = 0;; ++attempt) {
    base = temp / ("qorx-test-" + RandomSuffix());
    // A false result means the folder already exists, perhaps from another run, so a new name is
    // drawn; other errors throw. The loop gives up after 101 names.
    if (fs::create_directory(base)) break;
    if (attempt == 100) throw std::runtime_error("cannot make the sandbox");
  }
  base_ = Utf8(base.wstring());
  tmpRoot_ = Join(base_, "tmp");
  fs::create_directory(Wide(Join(base_, "in")));
  fs::create_directory(Wide(Join(base_, "out")));
  fs::create_directory(Wide(tmpRoot_));
  for (const std::string& variable : TempRootVariables()) {
    tempRoot_.push_back(std::make_unique<ScopedEnv>(variable, tmpRoot_));
  }
}

Sandbox::~Sandbox() {
  // Restores TMP and TEMP while the folder they name still exists.
  tempRoot_.clear();
  std::error_code ignored;
  fs::remove_all(Wide(base_), ignored);
}

std::string Sandbox::InputPath(std::string_view name) const { return Join(Join(base_, "in"), name); }

std::string Sandbox::OutsidePath(std::string_view name) const { return Join(Join(base_, "out"), name); }

std::string Sandbox::WriteInput(std::string_view name, std::string_view bytes) const {
  const std::string path = InputPath(name);
  WriteFile(path, bytes);
  return path;
}

std::vector<std::string> TopLevel(const std::string& dir) {
  std::vector<std::string> out;
  ListInto(Wide(dir), "", out, false);
  std::sort(out.begin(), out.end());
  return out;
}

// Windows keeps no owner files: a directory's lock file is its own proof of life.
std::vector<std::string> ListTreeWithOwners(const std::string& dir) { return ListTree(dir); }
bool IsOwnerFileName(const std::string&) { return false; }

bool OwnerGone(const std::string& lockFile) {
  // Sharing nothing makes the open fail while another handle to the file is open. A missing lock
  // file also gives false.
  const HANDLE file = ::CreateFileW(Wide(lockFile).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

std::vector<std::string> ListTree(const std::string& dir) {
  std::vector<std::string> out;
  ListInto(Wide(dir), "", out);
  // The marks take part in the byte order: "a.txt" sorts before "a/" because '.' comes before '/'.
  std::sort(out.begin(), out.end());
  return out;
}

std::string ReadFile(const std::string& path) {
  std::string content;
  // Binary mode keeps carriage returns and does not stop at a Ctrl+Z byte. A file that cannot be
  // opened reads as empty.
  std::FILE* file = ::_wfopen(Wide(path).c_str(), L"rb");
  if (file == nullptr) return content;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) content.append(buffer, got);
  std::fclose(file);
  return content;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = ::_wfopen(Wide(path).c_str(), L"wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

bool IsOwnerOnly(const std::string& path) {
  // Asks only for the right to read the access list. The flags let a folder be opened and make a
  // link answer for itself, not for its target.
  const HANDLE object = ::CreateFileW(Wide(path).c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (object == INVALID_HANDLE_VALUE) return false;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // dacl points into descriptor, which must therefore stay allocated until the entries have been
  // checked.
  const DWORD got = ::GetSecurityInfo(object, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                      nullptr, &descriptor);
  ::CloseHandle(object);
  if (got != ERROR_SUCCESS) return false;

  HANDLE token = nullptr;
  // Holds the TOKEN_USER structure and the SID it points to, so it has to outlive user below. A
  // SID takes at most 68 bytes, which leaves ample room.
  std::vector<unsigned char> tokenUser(256);
  DWORD bytes = 0;
  const bool haveUser = ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token) &&
                        ::GetTokenInformation(token, TokenUser, tokenUser.data(),
                                              static_cast<DWORD>(tokenUser.size()), &bytes);
  if (token != nullptr) ::CloseHandle(token);
  PSID system = nullptr;
  const bool haveSystem = ::ConvertStringSidToSidW(kSystemSid, &system) != FALSE;
  bool ownerOnly = haveUser && haveSystem && dacl != nullptr;  // a null access list allows everyone
  bool userAllowed = false;
  if (ownerOnly) {
    const PSID user = reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
      void* entry = nullptr;
      // An entry that cannot be read counts against the result, since what it allows is unknown.
      if (!::GetAce(dacl, i, &entry)) {
        ownerOnly = false;
        break;
      }
      const auto* header = static_cast<ACE_HEADER*>(entry);
      // A deny entry only takes access away, so it cannot widen who may use the object.
      if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
      // The SID is stored inside the entry itself; SidStart is merely its first DWORD, so its
      // address is the SID's.
      const PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
      if (::EqualSid(sid, user)) {
        userAllowed = true;
      } else if (!::EqualSid(sid, system)) {
        ownerOnly = false;
      }
    }
  }
  if (system != nullptr) ::LocalFree(system);
  ::LocalFree(descriptor);
  // A list with no entries lets nobody in: ownerOnly stays true but userAllowed is false, so the
  // result is false.
  return ownerOnly && userAllowed;
}

bool PlantFolderLink(const std::string& path, const std::string& target) {
  const bool made = RunningUnderWine() ? PlantUnixLink(path, target) : PlantJunction(path, target);
  // The link is looked up afterwards because the listings recognise links by this attribute; one
  // that shows as a plain folder is reported as not made.
  const DWORD attributes = ListedAttributes(Wide(path));
  return made && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool PlantFileLink(const std::string& path, const std::string& target) {
  bool made = false;
  if (RunningUnderWine()) {
    made = PlantUnixLink(path, target);
  } else {
    // The flag lets an account without elevation make the link when developer mode is on. Without
    // the directory flag the link is of the file kind.
    made = ::CreateSymbolicLinkW(Wide(path).c_str(), Wide(target).c_str(),
                                 SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != FALSE;
  }
  return made && ListedAttributes(Wide(path)) != INVALID_FILE_ATTRIBUTES;
}

bool RemovePlantedLink(const std::string& path) {
  if (RunningUnderWine()) {
    // Wine's own calls reach through a Unix link (they would remove its target).
    const std::string unixPath = UnixPath(path);
    return !unixPath.empty() && RunUnix("/bin/rm", {unixPath}) && AwaitListed(path, false);
  }
  const std::wstring link = Wide(path);
  // RemoveDirectoryW takes away a junction without touching its target and fails on a file link,
  // which DeleteFileW then removes.
  return ::RemoveDirectoryW(link.c_str()) || ::DeleteFileW(link.c_str());
}

bool RunningUnderWine() {
  // Wine's ntdll exports this function and the Windows one does not, so its presence decides.
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string HostPath(const std::string& buildPath) {
  // Relative and drive paths pass unchanged. Where Wine maps Z: to the Unix root, "/tmp/x" becomes
  // "Z:\tmp\x".
  if (!RunningUnderWine() || buildPath.empty() || buildPath.front() != '/') return buildPath;
  return Utf8(DosPath(buildPath.c_str()));
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& arguments) {
  // The quotes keep a program path with spaces together as the first argument.
  std::wstring commandLine = L"\"" + Wide(program) + L"\"";
  for (const std::string& argument : arguments) commandLine += L" \"" + Wide(argument) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  started_ = ::CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &process) != FALSE;
  if (started_) {
    ::CloseHandle(process.hThread);
    // The process handle stays open until Kill closes it, which keeps it referring to this process
    // even after the program has ended.
    process_ = reinterpret_cast<std::intptr_t>(process.hProcess);
  }
}

RunningProgram::~RunningProgram() { Kill(); }

void RunningProgram::Kill() {
  // The handle is closed at the end of the first call, and its value may be reused, so a later
  // call must not touch it.
  if (!started_) return;
  // TerminateProcess only starts the ending; the wait after it ensures the process is gone before
  // Kill returns.
  const auto process = reinterpret_cast<HANDLE>(process_);
  ::TerminateProcess(process, 1);
  ::WaitForSingleObject(process, INFINITE);
  ::CloseHandle(process);
  started_ = false;
}

}  // namespace qorx::test
