// The settings fixture, the command-line seam and the helper programs' place for the
// library's tests.
#include "test_support.h"

#include <clocale>

#include "platform/platform.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace qora::test {

// Gives each test a fresh settings record and undoes its changes, and supplies the command-line
// seam and helper program paths. SetUp captures the record before overwriting it, and TearDown
// puts it back along with the locale. The locale name is copied into a string because a later
// setlocale call may overwrite the runtime's own.
void SettingsTest::SetUp() {
  saved_ = settings::Capture();
  settings::Restore(settings::Initial());
  const char* locale = std::setlocale(LC_ALL, nullptr);
  saved_locale_ = locale != nullptr ? locale : "C";
}

void SettingsTest::TearDown() {
  settings::Restore(saved_);
  std::setlocale(LC_ALL, saved_locale_.c_str());
  // nullopt removes the substitute vector altogether, whereas SetCommandLine({}) installs an empty
  // one.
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

#else

std::string ProgramDirectory() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink writes no terminator, so its count sets the length; on failure it returns -1 and the
  // text is empty.
  std::string text(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  return text.substr(0, text.find_last_of('/'));
}

std::string HelperProgram(const std::string& name) { return ProgramDirectory() + "/" + name; }

#endif

}  // namespace qora::test
