// The platform layer: the lossless codec, the C runtime stand-ins, the argument vector
// seam and the console output of values that are not ASCII.
#include <climits>
#include <clocale>
#include <cstdint>
#include <cwchar>
#include <ios>
#include <string>

#include "console.h"
#include "lossless_utf8.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using qora::test::OutputCapture;

TEST(LosslessUtf8, EveryByteStringComesBackUnchanged) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string samples[] = {all, "plain", "caf\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xFF\xFE",
                                 "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "abc\xE4\xB8", "\x80"};
  for (const std::string& bytes : samples) {
    EXPECT_EQ(qora::text::EncodeUtf8Lossless(qora::text::DecodeUtf8Lossless(bytes)), bytes);
  }
}

TEST(LosslessUtf8, ValidTextDecodesAndInvalidBytesBecomeEscapes) {
  struct Case {
    std::string bytes;
    std::wstring wide;
  };
  const Case cases[] = {
      {"caf\xC3\xA9", L"caf\u00E9"},
      {"\xE4\xB8\xAD", L"\u4E2D"},
      {"\xFF", std::wstring(1, static_cast<wchar_t>(0xDCFF))},
      // An overlong NUL and an encoded surrogate are not UTF-8: every byte is escaped.
      {"\xC0\x80", std::wstring{static_cast<wchar_t>(0xDCC0), static_cast<wchar_t>(0xDC80)}},
      {"\xED\xA0\x80",
       std::wstring{static_cast<wchar_t>(0xDCED), static_cast<wchar_t>(0xDCA0), static_cast<wchar_t>(0xDC80)}},
      // A truncated sequence before valid text.
      {"\xE4\xB8x", std::wstring{static_cast<wchar_t>(0xDCE4), static_cast<wchar_t>(0xDCB8), L'x'}},
      // The last code point, and the first past it (U+110000): four escapes, not a character.
      {"\xF4\x8F\xBF\xBF", sizeof(wchar_t) == 4 ? std::wstring(1, static_cast<wchar_t>(0x10FFFF))
                                               : std::wstring{static_cast<wchar_t>(0xDBFF), static_cast<wchar_t>(0xDFFF)}},
      {"\xF4\x90\x80\x80", std::wstring{static_cast<wchar_t>(0xDCF4), static_cast<wchar_t>(0xDC90),
                                        static_cast<wchar_t>(0xDC80), static_cast<wchar_t>(0xDC80)}},
  };
  for (const Case& c : cases) EXPECT_EQ(qora::text::DecodeUtf8Lossless(c.bytes), c.wide) << c.bytes;
}

// The strict check that the companion's name rules share: its limits at each end.
TEST(LosslessUtf8, StrictCheckAcceptsExactlyValidUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"\xC2\x80", true},          // U+0080, the first two-byte character
      {"\xC1\xBF", false},         // U+007F written long
      {"\xED\x9F\xBF", true},      // U+D7FF, just below the surrogates
      {"\xED\xA0\x80", false},     // U+D800
      {"\xED\xBF\xBF", false},     // U+DFFF
      {"\xEE\x80\x80", true},      // U+E000
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"\xF4\x90\x80\x80", false}, // U+110000
      {"\xE4\xB8", false},         // truncated
      {"\xF8\x88\x80\x80\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(qora::text::IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

// Only a 32-bit wchar_t can hold a value past U+10FFFF: it is written as U+FFFD, never as
// the bytes of a code point that UTF-8 does not have.
TEST(LosslessUtf8, WideValuesPastTheLastCodePointEncodeAsReplacement) {
  if constexpr (sizeof(wchar_t) == 4) {
    struct Case {
      std::uint32_t value;
      std::string bytes;
    };
    const Case cases[] = {
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},
        {0x7FFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
      const std::wstring wide{L'a', static_cast<wchar_t>(c.value), L'b'};
      EXPECT_EQ(qora::text::EncodeUtf8Lossless(wide), "a" + c.bytes + "b") << std::hex << c.value;
    }
  } else {
    GTEST_SKIP() << "a 16-bit wchar_t holds no value past U+10FFFF";
  }
}

// The same table holds on Windows, where the C runtime's own _wtoi answers.
TEST(CRuntime, WideToIntReadsLikeWtoi) {
  struct Case {
    const wchar_t* text;
    int value;
  };
  const Case cases[] = {
      {L"7", 7},           {L"  -3x", -3},           {L"+12", 12},       {L"\t\n 42", 42},
      {L"abc", 0},         {L"", 0},                 {L"- 5", 0},        {L"007", 7},
      {L"2147483647", INT_MAX}, {L"-2147483648", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(qora::platform::WideToInt(c.text), c.value) << c.text;
}

TEST(CRuntime, WideCompareIgnoreCaseFoldsAsciiLetters) {
  EXPECT_EQ(qora::platform::WideCompareIgnoreCase(L"DisplayOnly", L"displayonly"), 0);
  EXPECT_EQ(qora::platform::WideCompareIgnoreCase(L"PMIONLY", L"pmionly"), 0);
  EXPECT_NE(qora::platform::WideCompareIgnoreCase(L"pmi", L"pmionly"), 0);
  EXPECT_LT(qora::platform::WideCompareIgnoreCase(L"abc", L"ABD"), 0);
  EXPECT_GT(qora::platform::WideCompareIgnoreCase(L"b", L"A"), 0);
}

TEST(WideArgv, SeamVectorIsOneUnitWithProgramNameFirst) {
  qora::test::SetCommandLine({L"prog", L"-i", L"", L"\u00E9 x"});
  int count = -1;
  qora::platform::WideArgv argv(qora::platform::AcquireWideArgv(count));
  ASSERT_TRUE(argv);
  ASSERT_EQ(count, 4);
  EXPECT_STREQ(argv[0], L"prog");
  EXPECT_STREQ(argv[2], L"");
  EXPECT_STREQ(argv[3], L"\u00E9 x");
  EXPECT_EQ(argv[4], nullptr);
  qora::test::SetCommandLine({});
  qora::platform::testing::SetProcessArguments(std::nullopt);
}

TEST(WideArgv, RealVectorStartsWithThisProgram) {
  int count = 0;
  qora::platform::WideArgv argv(qora::platform::AcquireWideArgv(count));
  ASSERT_TRUE(argv);
  ASSERT_GE(count, 1);
  const std::wstring program = argv[0];
  EXPECT_NE(program.find(L"platform_test"), std::wstring::npos);
}

TEST(Console, ValuesComeOutAsTypedWhateverTheLocale) {
  std::setlocale(LC_CTYPE, "C");
  const std::wstring value = L"mod\u00E8le-\u4E2D";
  OutputCapture capture;
  qora::console::Print(L"[%ls] (%zd) (%d)\n", value.c_str(), static_cast<std::ptrdiff_t>(value.size()), 25);
  EXPECT_EQ(capture.Out(), "[mod\xC3\xA8le-\xE4\xB8\xAD] (8) (25)\n");
  EXPECT_EQ(capture.Err(), "");
}

#if !defined(_WIN32)
TEST(Console, EscapedBytesComeOutAsTheOriginalBytes) {
  const std::wstring value = qora::text::DecodeUtf8Lossless("a\xFF\xC0z");
  OutputCapture capture;
  qora::console::Print(L"%ls\n", value.c_str());
  EXPECT_EQ(capture.Out(), "a\xFF\xC0z\n");
}
#endif

}  // namespace
