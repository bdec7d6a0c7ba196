// The saved-locale slot: one LC_CTYPE locale name kept in the settings record, saved and
// restored by drivers and around every bounded narrow conversion.
#include <clocale>
#include <cstring>

#include "QORAopUtilities.h"

namespace {

constexpr std::size_t kSavedLocaleBytes = sizeof(QORAArgParser::pszSavedLocaleCTYPE);

}  // namespace

void saveLocaleCTYPE() {
  std::memset(QORAArgParser::pszSavedLocaleCTYPE, 0, kSavedLocaleBytes);
  const char* name = std::setlocale(LC_CTYPE, nullptr);
  if (name != nullptr && std::strlen(name) < kSavedLocaleBytes) {
    std::strcpy(QORAArgParser::pszSavedLocaleCTYPE, name);
  }
}

void restoreSavedLocale() {
  if (QORAArgParser::pszSavedLocaleCTYPE[0] != '\0') std::setlocale(LC_CTYPE, QORAArgParser::pszSavedLocaleCTYPE);
}
