// The shape of a switch rule: the member it writes, its vocabulary of value words and
// what any other value does; and the unit names of -optUnit. The rules themselves are
// data in switch_handlers.cpp, read by the option loop and by the options reference.
#pragma once

#include <climits>
#include <cstddef>

class QORAArgParser;

namespace qora::argparser {

// A family of value words, compared whole.
struct WordFamily {
  const wchar_t* const* words;
  std::size_t count;
};

// A value of one family stores its number.
struct Choice {
  const WordFamily* family;
  int value;
};

struct SwitchRule;
using SwitchHandler = int (*)(const SwitchRule& rule, const wchar_t* value, const QORAArgParser& parser);

// The "any other value" of a rule that leaves its member as it was (no stored number
// can be INT_MIN: the vocabularies store 0 to 2 and -optUnit's numbers).
inline constexpr int kStoresNothing = INT_MIN;

struct SwitchRule {
  SwitchHandler apply;
  bool* flag;         // the member of a boolean rule (stores value != 0), or null
  int* number;        // the member of a numeric rule, or null
  Choice choices[3];  // the vocabulary; unused entries have no family
  int otherwise;      // what any other value stores (a flag always stores it), or kStoresNothing
  bool ignoreCase;    // the words are compared without regard to letter case
};

// The unit names of -optUnit, by number: kUnitNames[n - kFirstUnit] for n from
// kFirstUnit to kLastUnit.
inline constexpr int kFirstUnit = 2;
inline constexpr const char* kUnitNames[] = {"nanometer", "micrometer", "millimeter", "centimeter",
                                             "decimeter", "meter",      "inch",       "foot",
                                             "mile",      "kilometer",  "milliinch",  "microinch"};
inline constexpr int kLastUnit = kFirstUnit + static_cast<int>(sizeof kUnitNames / sizeof kUnitNames[0]) - 1;

// -useFilePtrConst refuses values of this many wide characters or more.
inline constexpr std::size_t kBoolValueLimitWideChars = 6;

}  // namespace qora::argparser
