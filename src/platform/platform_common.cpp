// Platform code that is the same everywhere: the argument block layout and the test seam.
#include <cwchar>
#include <new>

#include "platform.h"
#include "platform_internal.h"

namespace qora::platform {
namespace {

// A function-local static is built on first use, so it is ready whatever the order of static
// initialisation. An engaged but empty vector still counts as a replacement; only nullopt selects
// the real arguments.
std::optional<std::vector<std::wstring>>& SeamArguments() {
  static std::optional<std::vector<std::wstring>> arguments;
  return arguments;
}
bool g_acquisitionFails = false;

}  // namespace

void WideArgvReleaser::operator()(wchar_t** argv) const noexcept { ReleaseWideArgv(argv); }

namespace detail {

// Pointers and strings share one block, so a single release frees both. For "a" and "bc" with
// 8-byte pointers and 4-byte wchar_t: 3 * 8 = 24 bytes of pointers, then (2 + 3) * 4 = 20 of text.
// The count stays 0 if allocation fails.
wchar_t** BuildArgvBlock(const std::vector<std::wstring>& arguments, int& count) noexcept {
  count = 0;
  std::size_t characters = 0;
  for (const auto& argument : arguments) characters += argument.size() + 1;
  const std::size_t pointerBytes = (arguments.size() + 1) * sizeof(wchar_t*);
  void* block = AllocateArgvBlock(pointerBytes + characters * sizeof(wchar_t));
  if (block == nullptr) return nullptr;
  auto** argv = static_cast<wchar_t**>(block);
  auto* text = reinterpret_cast<wchar_t*>(static_cast<char*>(block) + pointerBytes);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    argv[i] = text;
    // The extra character copies the terminating NUL, matching the + 1 in the size sum.
    std::wmemcpy(text, arguments[i].c_str(), arguments[i].size() + 1);
    text += arguments[i].size() + 1;
  }
  argv[arguments.size()] = nullptr;
  count = static_cast<int>(arguments.size());
  return argv;
}

const std::optional<std::vector<std::wstring>>& TestArguments() { return SeamArguments(); }
bool TestAcquisitionFails() { return g_acquisitionFails; }

}  // namespace detail

// The text must not be null: ReadDecimal reads its first character at once.
int NarrowToInt(const char* text) { return detail::ReadDecimal(text); }

namespace testing {
// Vectors already acquired keep their contents, since BuildArgvBlock copies the strings.
void SetProcessArguments(std::optional<std::vector<std::wstring>> arguments) {
  SeamArguments() = std::move(arguments);
}
void SetAcquisitionFails(bool fails) { g_acquisitionFails = fails; }
}  // namespace testing

}  // namespace qora::platform
