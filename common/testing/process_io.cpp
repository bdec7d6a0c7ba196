// Output capture and process spawning for the tests of both libraries: one implementation
// per platform, in one file.
#include "process_io.h"

#include <cstdlib>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// Redirects this process's standard streams, or those of a child process, into scratch files and
// reads the text back afterwards. OutputCapture swaps file descriptors in Start and puts them back
// in Stop, while RunProcess hands two scratch files to the child, waits for it to end and then
// reads them. Files rather than pipes mean that a large output cannot block the writer while
// nobody is reading. Each platform supplies its own scratch files, descriptor calls and
// RunProcess; the capture logic is common to both.
extern char** environ;
#endif

namespace qora::testing {
namespace {

// Removes every carriage return, not just those before a newline, so a test cannot observe a lone
// one.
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
  // The writer used a duplicate of this descriptor and so moved the shared file offset to the end;
  // without the rewind nothing would be read.
  std::rewind(file);
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

#if defined(_WIN32)

// The temporary folder as the process started with it: tests point TMP and TEMP at
// folders of their own, missing ones among them, while they capture.
std::wstring StartingTempFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return folder;
}
const std::wstring kScratchFolder = StartingTempFolder();

// A name of this process's own in that folder: msvcrt's tmpfile names its files in the
// drive's root from a per-process counter, so test programs running side by side collide
// there.
std::wstring ScratchName(const wchar_t* stem) {
  // A plain counter without locking, so scratch names must be requested from one thread at a time.
  static int serial = 0;
  return kScratchFolder + stem + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial) + L".tmp";
}

// A scratch file, removed when closed.
std::FILE* ScratchFile() { return _wfopen(ScratchName(L"qora-capture-").c_str(), L"w+bTD"); }

int Dup(int fd) { return _dup(fd); }
int Dup2(int from, int to) { return _dup2(from, to); }
int Close(int fd) { return _close(fd); }
int FileNumber(std::FILE* file) { return _fileno(file); }

std::wstring Wide(const std::string& utf8) {
  // The length -1 makes the count include the terminating null, which the resize below drops
  // again. An embedded null ends the text early.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), n);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

// Quotes one argument so that CommandLineToArgvW gives it back unchanged.
std::wstring Quote(const std::wstring& argument) {
  // Backslashes alone need no quoting, as they are literal unless a double quote follows. An empty
  // argument must still be quoted, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote itself: one backslash
    // and a quote become three backslashes and a quote.
    if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  // Trailing backslashes stand before the closing quote, so they are doubled to keep them from
  // escaping it.
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

// A file the child inherits as a standard stream, removed when the last handle closes.
HANDLE InheritableScratch(const wchar_t* stem) {
  // The TRUE marks the handle inheritable; without it the child could not use the handle as its
  // output, even though CreateProcessW is told to pass handles on.
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, TRUE};
  return CreateFileW(ScratchName(stem).c_str(), GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes, CREATE_NEW,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

std::string ReadHandle(HANDLE file) {
  std::string text;
  // The inherited handle shares its file pointer with this one, so after the child's writes it
  // stands at the end.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

#else

std::FILE* ScratchFile() { return std::tmpfile(); }

int Dup(int fd) { return dup(fd); }
int Dup2(int from, int to) { return dup2(from, to); }
int Close(int fd) { return close(fd); }
int FileNumber(std::FILE* file) { return fileno(file); }

#endif

}  // namespace

OutputCapture::OutputCapture(Streams streams) {
  // With kErrOnly, outRedirect_ keeps its null file, which Stop takes as nothing to restore and
  // answers with an empty text.
  if (streams == Streams::kOutAndErr) outRedirect_ = Start(1, stdout);
  errRedirect_ = Start(2, stderr);
}

OutputCapture::~OutputCapture() { Finish(); }

// Captures may nest, but must then finish in reverse order, because each one restores whatever the
// descriptor pointed to when it started.
OutputCapture::Redirect OutputCapture::Start(int fd, std::FILE* stream) {
  // Text buffered before the capture must reach the old destination first, or it would turn up in
  // the captured text.
  std::fflush(stream);
  Redirect redirect;
  redirect.fd = fd;
  redirect.file = ScratchFile();
  if (redirect.file == nullptr) {
    // The descriptor has not been switched for this stream yet, and stderr is redirected last, so
    // the message is not swallowed by this capture.
    std::fprintf(stderr, "OutputCapture: no scratch file\n");
    std::abort();
  }
  redirect.saved = Dup(fd);
  Dup2(FileNumber(redirect.file), fd);
  return redirect;
}

std::string OutputCapture::Stop(Redirect& redirect, std::FILE* stream) {
  if (redirect.file == nullptr) return std::string();
  // Flushing has to come before the descriptor is restored, otherwise the buffered tail would go
  // to the real stream and be missing from the capture.
  std::fflush(stream);
  Dup2(redirect.saved, redirect.fd);
  Close(redirect.saved);
  std::string text = DropCarriageReturns(ReadAll(redirect.file));
  std::fclose(redirect.file);
  redirect.file = nullptr;
  return text;
}

void OutputCapture::Finish() {
  // A second pass would overwrite the captured texts with empty ones, since Stop has cleared the
  // files. Out(), Err() and the destructor all rely on this check.
  if (finished_) return;
  finished_ = true;
  out_ = Stop(outRedirect_, stdout);
  err_ = Stop(errRedirect_, stderr);
}

#if defined(_WIN32)

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  ProcessResult result;
  std::wstring commandLine = Quote(Wide(program));
  for (const auto& argument : arguments) commandLine += L" " + Quote(Wide(argument));
  const HANDLE out = InheritableScratch(L"qora-run-out-");
  const HANDLE err = InheritableScratch(L"qora-run-err-");
  // Failing here, or in CreateProcessW below, leaves status at -1.
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    return result;
  }
  // CreateProcessW gets no environment block and the child inherits this process's variables, so
  // the extra ones must be set here before the launch.
  for (const auto& [name, value] : environment) SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, hence the mutable buffer.
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.status = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (const auto& [name, value] : environment) SetEnvironmentVariableW(Wide(name).c_str(), nullptr);
  result.out = DropCarriageReturns(ReadHandle(out));
  result.err = DropCarriageReturns(ReadHandle(err));
  CloseHandle(out);
  CloseHandle(err);
  return result;
}

#else

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  ProcessResult result;
  std::vector<char*> argv;
  // The pointers borrow from program and arguments, which outlive the call; posix_spawn takes
  // non-const pointers, hence the casts.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> envStrings;
  for (const auto& [name, value] : environment) envStrings.push_back(name + "=" + value);
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    bool overridden = false;
    // Including the "=" makes the whole name match: a setting for PATH does not drop an entry such
    // as PATHEXT=x.
    for (const auto& setting : environment) overridden = overridden || entry.rfind(setting.first + "=", 0) == 0;
    if (!overridden) envStrings.push_back(entry);
  }
  std::vector<char*> envp;
  // Pointers are taken only once envStrings is complete, as a later push_back could move the
  // strings and leave them dangling.
  for (auto& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::FILE* out = ScratchFile();
  std::FILE* err = ScratchFile();
  if (out == nullptr || err == nullptr) {
    if (out != nullptr) std::fclose(out);
    if (err != nullptr) std::fclose(err);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
  posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);
  pid_t pid = 0;
  // The program is used as a path, with no search through PATH. If the spawn fails, status stays
  // -1.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by SIGTERM, signal 15, reports 143.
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

}  // namespace qora::testing
