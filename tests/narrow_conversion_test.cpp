// The bounded narrow conversion in all its forms: the limits, the messages, the
// characters each C runtime converts, and the locale it leaves behind.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "QORAopUtilities.h"
#include "argparser/narrow_conversion.h"
#include "parser_peer.h"
#include "test_support.h"

namespace {

using qora::test::OutputCapture;
using qora::test::Repeat;
using qora::test::Utf8;

class NarrowForms : public qora::test::SettingsTest {};

struct FormCase {
  const char* name;
  const qora::argparser::NarrowForm* form;
  std::size_t limit;
  const char* lengthMessage;  // with %s for the value, %zu for the length, %zu for the limit
  const char* invalidMessage;
};

const FormCase kForms[] = {
    {"input format", &qora::argparser::kInputFormatForm, 25,
     "Length of input format (%s) at (%zu) characters exceeds maximum allowable of (%zu)\n",
     "Input format (%s) contained invalid characters\n"},
    {"output format", &qora::argparser::kOutputFormatForm, 25, nullptr,
     "Output format (%s) contained invalid characters\n"},
    {"target unit", &qora::argparser::kTargetUnitForm, 20,
     "Length of target unit (%s) at (%zu) characters exceeds maximum allowable of (%zu)\n",
     "Target unit (%s) contained invalid characters\n"},
    {"source unit", &qora::argparser::kSourceUnitForm, 20,
     "Length of source unit (%s) at (%zu) characters exceeds maximum allowable of (%zu)\n",
     "Source unit (%s) contained invalid characters\n"},
    {"representation", &qora::argparser::kRepresentationForm, 256,
     "Length of representation type/s (%s) at (%zu) characters exceeds maximum allowable of (%zu)\n",
     "Representation type/s (%s) contained invalid characters\n"},
    {"input schema", &qora::argparser::kInputSchemaForm, 512,
     "Length of Input schema (%s) at (%zu) characters exceeds maximum allowable of (%zu)\n",
     "Input schema path (%s) contained invalid characters\n"},
};

// The expected text: %s becomes the value, each %zu the next number.
std::string Format(const char* format, const std::string& value, std::size_t a = 0, std::size_t b = 0) {
  std::string text = format;
  text.replace(text.find("%s"), 2, value);
  for (std::size_t number : {a, b}) {
    const std::size_t at = text.find("%zu");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(number));
  }
  return text;
}

class NarrowConversion : public qora::test::SettingsTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(NarrowConversion, ConvertsBelowTheLimitAndRefusesAtIt) {
  const FormCase& c = GetParam();
  char dest[600];
  std::memset(dest, '#', sizeof dest);
  const std::wstring fits = Repeat(L'v', c.limit - 1);
  {
    OutputCapture capture;
    EXPECT_EQ(qora::argparser::ConvertBounded(fits.c_str(), dest, c.limit, *c.form), 0);
    EXPECT_EQ(capture.Out(), "");
  }
  EXPECT_EQ(std::string(dest), std::string(c.limit - 1, 'v'));

  QORAArgParser::isPSchemaSet = false;
  // One character more, and not ASCII: the message shows it as typed.
  const std::wstring tooLong = Repeat(L'w', c.limit - 1) + L"\u0100";
  OutputCapture capture;
  EXPECT_EQ(qora::argparser::ConvertBounded(tooLong.c_str(), dest, c.limit, *c.form), 1);
  EXPECT_EQ(capture.Out(), c.lengthMessage ? Format(c.lengthMessage, Utf8(tooLong), c.limit, c.limit) : "");
  EXPECT_EQ(std::string(dest), std::string(c.limit - 1, 'v'));  // untouched
  EXPECT_FALSE(QORAArgParser::isPSchemaSet);                    // never after a length failure
}

TEST_P(NarrowConversion, RefusesACharacterWithoutSingleByteFormAndKeepsTheLocale) {
  const FormCase& c = GetParam();
  // A locale other than "C", so that a conversion that forgot to put it back shows.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "");
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  const auto longestCharacterBefore = MB_CUR_MAX;  // the thread's own locale shows here
  char dest[600];
  std::memset(dest, '#', sizeof dest);
  // U+0100 has no single-byte form in the "C" locale of either C runtime.
  const std::wstring value = L"ab\u0100cd";
  OutputCapture capture;
  EXPECT_EQ(qora::argparser::ConvertBounded(value.c_str(), dest, c.limit, *c.form), 1);
  EXPECT_EQ(capture.Out(), Format(c.invalidMessage, Utf8(value)));
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), before);
  EXPECT_EQ(MB_CUR_MAX, longestCharacterBefore);
  EXPECT_EQ(std::string(QORAArgParser::pszSavedLocaleCTYPE), before);
  EXPECT_EQ(dest[0], 'a');  // what was written before the stop stays, after zero-fill
  EXPECT_EQ(dest[c.limit - 1], '\0');
  EXPECT_EQ(QORAArgParser::isPSchemaSet, c.form->setsInputSchemaFlag);
}

INSTANTIATE_TEST_SUITE_P(AllForms, NarrowConversion, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormCase>& param) {
                           std::string name = param.param.name;
                           for (char& ch : name) ch = ch == ' ' ? '_' : ch;
                           return name;
                         });

TEST_F(NarrowForms, EachRuntimeDecidesWhichCharactersConvert) {
  char dest[25];
  OutputCapture capture;
  const int status = qora::argparser::ConvertBounded(L"caf\u00E9", dest, sizeof dest, qora::argparser::kInputFormatForm);
#if defined(_WIN32)
  EXPECT_EQ(status, 0);  // msvcrt's "C" locale maps U+00E9 to the byte E9
  EXPECT_EQ(std::string(dest), "caf\xE9");
#else
  EXPECT_EQ(status, 1);  // glibc's "C" locale is ASCII
  EXPECT_EQ(capture.Out(), "Input format (caf\xC3\xA9) contained invalid characters\n");
#endif
}

TEST_F(NarrowForms, InputFormatTheDestinationSizeBoundsTooAndTheMessageNamesTheLimit) {
  QORAArgParser parser(nullptr);
  char dest[10];
  OutputCapture capture;
  EXPECT_EQ(QORAArgParserTestPeer::GetInputFormat(parser, L"0123456789", dest, sizeof dest), 1);
  EXPECT_EQ(capture.Out(), "Length of input format (0123456789) at (10) characters exceeds maximum allowable of (25)\n");
  EXPECT_EQ(QORAArgParserTestPeer::GetInputFormat(parser, L"012345678", dest, sizeof dest), 0);
  EXPECT_STREQ(dest, "012345678");
}

TEST_F(NarrowForms, OutputFormatLengthFailureIsSilent) {
  QORAArgParser parser(nullptr);
  char dest[25] = "kept";
  OutputCapture capture;
  EXPECT_EQ(QORAArgParserTestPeer::GetOutputFormat(parser, Repeat(L'x', 30).c_str(), dest, sizeof dest), 1);
  EXPECT_EQ(capture.Out(), "");
  EXPECT_STREQ(dest, "kept");
  EXPECT_EQ(QORAArgParserTestPeer::GetOutputFormat(parser, L"step", dest, sizeof dest), 0);
  EXPECT_STREQ(dest, "step");
}

}  // namespace
