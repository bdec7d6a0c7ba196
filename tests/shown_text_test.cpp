// How the sample drivers show a name: every edge of the controls and of valid UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "shown_text.h"

namespace {

// Feeds sample::Shown a table of byte strings and compares each result with the exact text
// expected, then does the same for two wide strings. Each table row runs as its own parameterized
// test. The expected texts turn control characters and invalid UTF-8 into a backslash, x and two
// lowercase hex digits per byte, and leave other text alone.
struct ShownRow {
  // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::string text;
  std::string shown;
};

// A row with an embedded NUL needs an explicit length, here 5, or the string would end after "a".
// Literals are split after some hex escapes because a following b or c would be read as another
// hex digit.
const ShownRow kRows[] = {
    {"plain", "model 1.bxt", "model 1.bxt"},
    {"c0_first_and_last", std::string("a\x00" "b\x1f" "c", 5), "a\\x00b\\x1fc"},
    {"space_and_tilde_are_text", " ~", " ~"},
    {"del", "\x7f", "\\x7f"},
    {"c1_first_and_last", "\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
    {"after_c1_is_text", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
    {"csi_as_c1", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
    {"three_bytes_first_and_last", "\xe0\xa0\x80\xef\xbf\xbf", "\xe0\xa0\x80\xef\xbf\xbf"},
    {"three_bytes_overlong", "\xe0\x9f\xbf", "\\xe0\\x9f\\xbf"},
    {"before_and_at_surrogates", "\xed\x9f\xbf\xed\xa0\x80", "\xed\x9f\xbf\\xed\\xa0\\x80"},
    {"four_bytes_first_and_last", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
    {"four_bytes_overlong", "\xf0\x8f\xbf\xbf", "\\xf0\\x8f\\xbf\\xbf"},
    {"above_u10ffff", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"two_bytes_overlong", "\xc1\xbf", "\\xc1\\xbf"},
    {"truncated_then_text", "\xe2\x82" "x", "\\xe2\\x82x"},
    {"stray_continuation", "\x80", "\\x80"},
    {"lead_bytes_never_valid", "\xf5\xff", "\\xf5\\xff"},
};

class ShownText : public ::testing::TestWithParam<ShownRow> {};

TEST_P(ShownText, EscapesControlsAndInvalidBytesOnly) {
  EXPECT_EQ(sample::Shown(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Edges, ShownText, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ShownRow>& row) { return row.param.name; });

TEST(ShownWideText, EncodesThenEscapes) {
  // U+009B encodes as C2 9B and is a control, so both bytes are escaped, while the accented letter
  // and the emoji pass through as UTF-8.
  EXPECT_EQ(sample::Shown(L"a\x1b\x9b\u00e9\U0001F600"), "a\\x1b\\xc2\\x9b\xc3\xa9\xf0\x9f\x98\x80");
}

TEST(ShownWideText, ShowsWhatIsNotTextAsBytes) {
#ifdef _WIN32
  // A lone surrogate: its three-byte form is not UTF-8.
  EXPECT_EQ(sample::Shown(L"a\xd800z"), "a\\xed\\xa0\\x80z");
#else
  // A command-line byte that was not UTF-8, kept as its escape character.
  EXPECT_EQ(sample::Shown(L"a\xdcffz"), "a\\xffz");
#endif
}

}  // namespace
