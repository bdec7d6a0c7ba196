// The option loop (placeholder until the option table lands).
#include "QORAopUtilities.h"

int QORAArgParser::ParseConvertedArgs(int count, wchar_t**) {
  if (validateArgCount(count) != 0) return 1;
  return validateRequiredFilenames();
}
