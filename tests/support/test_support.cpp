// Output capture, the settings fixture and process spawning for the library's tests.
#include "test_support.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "lossless_utf8.h"
#include "platform/platform.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#define QORA_DUP _dup
#define QORA_DUP2 _dup2
#define QORA_CLOSE _close
#define QORA_FILENO _fileno
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#define QORA_DUP dup
#define QORA_DUP2 dup2
#define QORA_CLOSE close
#define QORA_FILENO fileno
#endif

namespace qora::test {
namespace {

std::string DropCarriageReturns(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

// A scratch file, removed when closed. msvcrt's tmpfile names its files in the drive's
// root from a per-process counter, so test programs running side by side collide there:
// Windows gets a name of this process's own in the temporary folder instead.
std::FILE* ScratchFile() {
#if defined(_WIN32)
  static int serial = 0;
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring name = std::wstring(folder) + L"qora-capture-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(++serial) + L".tmp";
  return _wfopen(name.c_str(), L"w+bTD");
#else
  return std::tmpfile();
#endif
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

OutputCapture::OutputCapture() {
  out_redirect_ = Start(1, stdout);
  err_redirect_ = Start(2, stderr);
}

OutputCapture::~OutputCapture() { Finish(); }

OutputCapture::Redirect OutputCapture::Start(int fd, std::FILE* stream) {
  std::fflush(stream);
  Redirect redirect;
  redirect.fd = fd;
  redirect.file = ScratchFile();
  if (redirect.file == nullptr) {
    std::fprintf(stderr, "OutputCapture: no scratch file\n");
    std::abort();
  }
  redirect.saved = QORA_DUP(fd);
  QORA_DUP2(QORA_FILENO(redirect.file), fd);
  return redirect;
}

std::string OutputCapture::Stop(Redirect& redirect, std::FILE* stream) {
  std::fflush(stream);
  QORA_DUP2(redirect.saved, redirect.fd);
  QORA_CLOSE(redirect.saved);
  std::string text = DropCarriageReturns(ReadAll(redirect.file));
  std::fclose(redirect.file);
  return text;
}

void OutputCapture::Finish() {
  if (finished_) return;
  finished_ = true;
  out_ = Stop(out_redirect_, stdout);
  err_ = Stop(err_redirect_, stderr);
}

void SettingsTest::SetUp() {
  saved_ = settings::Capture();
  settings::Restore(settings::Initial());
  const char* locale = std::setlocale(LC_ALL, nullptr);
  saved_locale_ = locale != nullptr ? locale : "C";
}

void SettingsTest::TearDown() {
  settings::Restore(saved_);
  std::setlocale(LC_ALL, saved_locale_.c_str());
  platform::testing::SetProcessArguments(std::nullopt);
  platform::testing::SetAcquisitionFails(false);
}

void SetCommandLine(std::vector<std::wstring> arguments) {
  platform::testing::SetProcessArguments(std::move(arguments));
}

void SetCommandLineFails(bool fails) { platform::testing::SetAcquisitionFails(fails); }

std::wstring Repeat(wchar_t c, std::size_t count) { return std::wstring(count, c); }

std::string Utf8(const std::wstring& text) { return platform::EncodeUtf8(text); }

#if defined(_WIN32)

std::string ProgramDirectory() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring wide(path);
  wide = wide.substr(0, wide.find_last_of(L"\\/"));
  return platform::EncodeUtf8(wide);
}

std::string HelperProgram(const std::string& name) { return ProgramDirectory() + "\\" + name + ".exe"; }

namespace {

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), n);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

// Quotes one argument so that CommandLineToArgvW gives it back unchanged.
std::wstring Quote(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

HANDLE InheritableFile(const std::wstring& path) {
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  ProcessResult result;
  std::wstring commandLine = Quote(Wide(program));
  for (const auto& argument : arguments) commandLine += L" " + Quote(Wide(argument));
  wchar_t tempDir[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tempDir);
  static int serial = 0;
  const std::wstring stem = std::wstring(tempDir) + L"qora-run-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++serial);
  const std::wstring outPath = stem + L".out";
  const std::wstring errPath = stem + L".err";
  HANDLE out = InheritableFile(outPath);
  HANDLE err = InheritableFile(errPath);
  for (const auto& [name, value] : environment) SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.status = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (const auto& [name, value] : environment) SetEnvironmentVariableW(Wide(name).c_str(), nullptr);
  CloseHandle(out);
  CloseHandle(err);
  result.out = DropCarriageReturns(ReadFile(platform::EncodeUtf8(outPath)));
  result.err = DropCarriageReturns(ReadFile(platform::EncodeUtf8(errPath)));
  DeleteFileW(outPath.c_str());
  DeleteFileW(errPath.c_str());
  return result;
}

#else

std::string ProgramDirectory() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string text(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  return text.substr(0, text.find_last_of('/'));
}

std::string HelperProgram(const std::string& name) { return ProgramDirectory() + "/" + name; }

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  ProcessResult result;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> envStrings;
  for (const auto& [name, value] : environment) envStrings.push_back(name + "=" + value);
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    bool overridden = false;
    for (const auto& setting : environment) overridden = overridden || entry.rfind(setting.first + "=", 0) == 0;
    if (!overridden) envStrings.push_back(entry);
  }
  std::vector<char*> envp;
  for (auto& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::FILE* out = ScratchFile();
  std::FILE* err = ScratchFile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
  posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = DropCarriageReturns(ReadAll(out));
  result.err = DropCarriageReturns(ReadAll(err));
  std::fclose(out);
  std::fclose(err);
  return result;
}

#endif

}  // namespace qora::test
