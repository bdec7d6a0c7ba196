// The bounded narrow conversion: a wide command-line value into a fixed narrow buffer,
// under the "C" LC_CTYPE, with a length check and a character check.
#pragma once

#include <cstddef>

namespace qora::argparser {

// One form of the conversion: its limit in wide characters, its two messages (a null length
// message makes the length failure silent) and whether it marks the input schema as set.
struct NarrowForm {
  std::size_t limitWideChars;
  const wchar_t* lengthMessage;
  const wchar_t* invalidMessage;
  bool setsInputSchemaFlag;
};

extern const NarrowForm kInputFormatForm;
extern const NarrowForm kOutputFormatForm;
extern const NarrowForm kTargetUnitForm;
extern const NarrowForm kSourceUnitForm;
extern const NarrowForm kRepresentationForm;
extern const NarrowForm kInputSchemaForm;

// Returns 0 when value was converted into dest (destSize bytes, zero-filled first), 1
// when it has limit or destSize characters or more (dest untouched) or a character
// without a single-byte form in "C". Saves the current LC_CTYPE name in the saved-locale
// slot, as saveLocaleCTYPE does, and leaves LC_CTYPE as it found it.
int ConvertBounded(const wchar_t* value, char* dest, std::size_t destSize, const NarrowForm& form);

}  // namespace qora::argparser
