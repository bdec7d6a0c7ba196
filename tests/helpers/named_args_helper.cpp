// A named-argument driver for the process tests, linked to the shared library. It
// registers the names listed in QORA_NAMES (comma-separated; without it, every name
// argument of the command line, less its first character), passes QORA_USER_LOCALE=1 on
// as the locale flag, and prints for every registered name its narrow value as hex
// bytes and its wide value as hex code units, then the outcome and the locale:
//   <name> narrow=<hex> wide=<hex>        or   <name> missing
//   success=<0|1> locale=<LC_ALL name>
// With QORA_SUMMARY=1 it prints only "success=<0|1> found=<count>".
#include <QORAopUtilities.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

bool EnvironmentIs(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set != nullptr && std::strcmp(set, value) == 0;
}

std::vector<std::string> RegisteredNames(int argc, char** argv) {
  std::vector<std::string> names;
  if (const char* list = std::getenv("QORA_NAMES")) {
    std::string rest = list;
    for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1)) {
      names.push_back(rest.substr(0, comma));
    }
    names.push_back(rest);
    return names;
  }
  for (int i = argc % 2 == 1 ? 1 : 2; i < argc; i += 2) names.push_back(argv[i][0] != '\0' ? argv[i] + 1 : "");
  return names;
}

void PrintNarrowHex(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) std::printf("%02x", *p);
}

void PrintWideHex(const wchar_t* text) {
  for (const wchar_t* p = text; *p != L'\0'; ++p) std::printf("%04lx", static_cast<unsigned long>(*p));
}

void Help() { std::printf("helper help\n"); }

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> names = RegisteredNames(argc, argv);
  std::vector<const char*> pointers;
  for (const auto& name : names) pointers.push_back(name.c_str());
  int found = 0;
  bool success = false;
  {
    QORAopArgParser parser(static_cast<int>(pointers.size()), pointers.data(), argc, argv, Help,
                           EnvironmentIs("QORA_USER_LOCALE", "1"));
    success = parser.IsSuccess();
    const bool summary = EnvironmentIs("QORA_SUMMARY", "1");
    for (const auto& name : names) {
      const char* narrow = nullptr;
      const wchar_t* wide = nullptr;
      const bool given = parser.GetStringValueFor(name.c_str(), narrow) && parser.GetWStringValueFor(name.c_str(), wide);
      found += given ? 1 : 0;
      if (summary) continue;
      std::printf("%s ", name.c_str());
      if (!given) {
        std::printf("missing\n");
        continue;
      }
      std::printf("narrow=");
      PrintNarrowHex(narrow);
      std::printf(" wide=");
      PrintWideHex(wide);
      std::printf("\n");
    }
    if (summary) {
      std::printf("success=%d found=%d\n", success ? 1 : 0, found);
    } else {
      const char* locale = std::setlocale(LC_ALL, nullptr);
      std::printf("success=%d locale=%s\n", success ? 1 : 0, locale != nullptr ? locale : "(null)");
    }
    std::fflush(stdout);
  }
  return success ? 0 : 1;
}
