// Fuzzes the named-argument parser and its six getters. The first byte gives the number
// of registered names (0 to 7); the rest, split at NUL, is those names and then the
// command line after the program name. For every registered name and a few others:
// a getter that answers false leaves its output untouched, the two string getters hand
// out the same pointer twice, only invalid_argument and out_of_range leave
// GetArrayValueFor, and the numeric locale is as before.
#include <clocale>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "QORAopUtilities.h"
#include "fuzz_support.h"
#include "lossless_utf8.h"
#include "platform/platform.h"

namespace {

using qora::fuzz::Require;

void Help() {}

void CheckGetters(const QORAopArgParser& parser, const char* name) {
  const char* narrow = "sentinel";
  const char* const narrowBefore = narrow;
  if (parser.GetStringValueFor(name, narrow)) {
    const char* again = nullptr;
    Require(parser.GetStringValueFor(name, again) && again == narrow, "the narrow pointer is stable");
  } else {
    Require(narrow == narrowBefore, "a false narrow getter leaves its output");
  }
  const wchar_t* wide = L"sentinel";
  const wchar_t* const wideBefore = wide;
  if (parser.GetWStringValueFor(name, wide)) {
    const wchar_t* again = nullptr;
    Require(parser.GetWStringValueFor(name, again) && again == wide, "the wide pointer is stable");
  } else {
    Require(wide == wideBefore, "a false wide getter leaves its output");
  }
  int integer = 12345;
  if (!parser.GetIntegerValueFor(name, integer)) Require(integer == 12345, "a false int getter leaves its output");
  double real = 0.5;
  const std::string numericBefore = std::setlocale(LC_NUMERIC, nullptr);
  if (!parser.GetDoubleValueFor(name, real)) Require(real == 0.5, "a false double getter leaves its output");
  Require(numericBefore == std::setlocale(LC_NUMERIC, nullptr), "LC_NUMERIC is as before");
  bool flag = true;
  if (!parser.GetBooleanValueFor(name, flag)) Require(flag, "a false bool getter leaves its output");
  std::vector<int> list{7};
  try {
    if (!parser.GetArrayValueFor(name, list)) Require(list.size() == 1 && list[0] == 7, "a false list getter");
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  }
  Require(!list.empty() && list[0] == 7, "the list keeps what it held");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > qora::fuzz::kMaxInputBytes) return -1;
  qora::fuzz::SilenceConsole();
  const int nameCount = data[0] % 8;
  std::vector<std::string> pieces = qora::fuzz::SplitArguments(data + 1, size - 1);
  while (pieces.size() < static_cast<std::size_t>(nameCount)) pieces.emplace_back();
  std::vector<std::string> names(pieces.begin(), pieces.begin() + nameCount);
  std::vector<std::string> arguments{"named"};
  arguments.insert(arguments.end(), pieces.begin() + nameCount, pieces.end());

  std::vector<const char*> namePointers;
  for (const auto& n : names) namePointers.push_back(n.c_str());
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::wstring> wide;
  for (const auto& a : arguments) wide.push_back(qora::text::DecodeUtf8Lossless(a));
  qora::platform::testing::SetProcessArguments(wide);

  const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
  QORAopArgParser parser(nameCount, namePointers.data(), static_cast<int>(arguments.size()), argv.data(),
                         (data[0] & 8) != 0 ? Help : nullptr, false);
  Require(localeBefore == std::setlocale(LC_ALL, nullptr), "the locale is as before");
  for (const auto& n : names) CheckGetters(parser, n.c_str());
  for (const char* other : {"", "h", "i", "iZip", "unregistered-name"}) CheckGetters(parser, other);
  return 0;
}
