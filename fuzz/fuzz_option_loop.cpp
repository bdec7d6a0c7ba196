// Fuzzes the translator parser: the bytes, split at NUL, are the command line after the
// program name. Afterwards every settings buffer still holds a terminator within its
// length, the status is 0 or 1 (no companion is reachable here) and LC_CTYPE is as before.
#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include "QORAopUtilities.h"
#include "argparser/settings_members.h"
#include "argparser/settings_snapshot.h"
#include "fuzz_support.h"
#include "lossless_utf8.h"
#include "platform/platform.h"

namespace {

void Help() {}

template <typename T>
void CheckBuffer(const T&, const char*) {}

template <typename Char, std::size_t N>
void CheckBuffer(const Char (&buffer)[N], const char* name) {
  qora::fuzz::Require(qora::fuzz::HoldsTerminator(buffer), name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > qora::fuzz::kMaxInputBytes) return -1;
  qora::fuzz::SilenceConsole();
  qora::settings::Restore(qora::settings::Initial());

  std::vector<std::wstring> arguments{L"translator"};
  for (const std::string& argument : qora::fuzz::SplitArguments(data, size)) {
    arguments.push_back(qora::text::DecodeUtf8Lossless(argument));
  }
  qora::platform::testing::SetProcessArguments(arguments);

  const std::string localeBefore = std::setlocale(LC_CTYPE, nullptr);
  int status = 0;
  {
    QORAArgParser parser(size > 0 && data[0] % 2 == 0 ? Help : nullptr);
    status = parser.GetArgs(0, nullptr);
  }
  qora::fuzz::Require(status == 0 || status == 1, "the status is 0 or 1");
  qora::fuzz::Require(localeBefore == std::setlocale(LC_CTYPE, nullptr), "LC_CTYPE is as before");
#define QORA_CHECK_MEMBER(name) CheckBuffer(QORAArgParser::name, #name);
  QORA_SETTINGS_MEMBERS(QORA_CHECK_MEMBER)
#undef QORA_CHECK_MEMBER
  return 0;
}
