// The typed getters of the named-argument parser: the common rule, each conversion and
// its edge values, the list exceptions, and the numeric locale around the real reading.
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "QORAopUtilities.h"
#include "named_test_support.h"

#if !defined(_WIN32)
#include <stdlib.h>

#include <filesystem>
#include <system_error>
#endif

namespace {

using qora::test::NamedArgv;

// Gives one parser a single text under the name "v" and checks what each typed getter makes of it.
// ParseValue has to run before parser() is used, since that accessor dereferences an optional
// which starts empty. Most suites run a table of texts through one getter, while the probes put
// the getters behind one signature to test the rule they share. The last tests switch the
// process's numeric locale to one with a decimal comma, then check that a real is still read with
// a point and that the locale is the same afterwards.
class NamedValuesTest : public qora::test::SettingsTest {
 protected:
  // A parser with the one name "v" given the value text (and "unset" registered but not
  // given).
  void ParseValue(const std::string& text) {
    args_.emplace(std::vector<std::string>{"prog", "-v", text});
    // Constructed after args_, whose constructor sets the wide command line that the parse relies
    // on. The 2 is the number of entries in kNames and has to change with it.
    parser_.emplace(2, kNames, args_->argc(), args_->argv(), nullptr, false);
    // A fatal failure returns only from this helper, so the calling test would still carry on to
    // its next line.
    ASSERT_TRUE(parser_->IsSuccess());
  }
  const QORAopArgParser& parser() const { return *parser_; }

  void TearDown() override {
    // The parser is destroyed before the argument array that it was built on.
    parser_.reset();
    args_.reset();
    qora::test::SettingsTest::TearDown();
  }

 private:
  // Static, so the name pointers given to the parser do not depend on the life of a fixture
  // object.
  static constexpr const char* kNames[] = {"v", "unset"};
  std::optional<NamedArgv> args_;
  std::optional<QORAopArgParser> parser_;
};

// ---------------------------------------------------------------------------------
// The common rule: false and the output untouched for every name without a value.

// Calls one getter with an output holding a sentinel; true when the output is untouched.
struct GetterProbe {
  const char* label;
  std::function<bool(const QORAopArgParser&, const char*, bool& untouched)> call;
};

// Boolean needs two probes, because with a single starting value a write of that same value would
// look like an untouched output.
const GetterProbe kGetterProbes[] = {
    {"String",
     [](const QORAopArgParser& p, const char* name, bool& untouched) {
       const char* sentinel = "sentinel";
       const char* value = sentinel;
       const bool result = p.GetStringValueFor(name, value);
       // Compares the pointers and not the texts, so even a write of equal characters counts as a
       // change.
       untouched = value == sentinel;
       return result;
     }},
    {"WString",
     [](const QORAopArgParser& p, const char* name, bool& untouched) {
       const wchar_t* sentinel = L"sentinel";
       const wchar_t* value = sentinel;
       const bool result = p.GetWStringValueFor(name, value);
       untouched = value == sentinel;
       return result;
     }},
    {"Integer",
     [](const QORAopArgParser& p, const char* name, bool& untouched) {
       int value = -12345;
       const bool result = p.GetIntegerValueFor(name, value);
       untouched = value == -12345;
       return result;
     }},
    {"Double",
     [](const QORAopArgParser& p, const char* name, bool& untouched) {
       double value = -1.5;
       const bool result = p.GetDoubleValueFor(name, value);
       untouched = value == -1.5;
       return result;
     }},
    {"BooleanTrue",
     [](const QORAopArgParser& p, const char* name, bool& untouched) {
       bool value = true;
       const bool result = p.GetBooleanValueFor(name, value);
       untouched = value;
       return result;
     }},
    {"BooleanFalse",
     [](const QORAopArgParser& p, const char* name, bool& untouched) {
       bool value = false;
       const bool result = p.GetBooleanValueFor(name, value);
       untouched = !value;
       return result;
     }},
    {"Array",
     [](const QORAopArgParser& p, const char* name, bool& untouched) {
       // Two elements to begin with, so an appended, cleared or replaced list would each be
       // noticed.
       std::vector<int> values{4, 5};
       const bool result = p.GetArrayValueFor(name, values);
       untouched = values == std::vector<int>{4, 5};
       return result;
     }},
};

class NamedGetterRule : public NamedValuesTest, public ::testing::WithParamInterface<GetterProbe> {};

TEST_P(NamedGetterRule, NamesWithoutAValueGiveFalseAndLeaveTheOutput) {
  // "1" converts under every getter, so a wrongly found value would show.
  ParseValue("1");
  // "unset" is registered but was not given, "missing" is not registered, and the rest are near
  // misses of "v": another case, a trailing space and the empty name.
  for (const char* name : {"unset", "missing", "V", "v ", ""}) {
    // Starts as false, so the check passes only if the probe really reported an untouched output.
    bool untouched = false;
    EXPECT_FALSE(GetParam().call(parser(), name, untouched)) << name;
    EXPECT_TRUE(untouched) << name;
  }
  bool untouched = true;
  // Only the result is checked, because the BooleanTrue probe writes true over true and its flag
  // cannot show that a write took place.
  EXPECT_TRUE(GetParam().call(parser(), "v", untouched));
}

// The pair "-b 1" is read first and captured before c stops the parse. Lookups go by the single
// name and not by the overall outcome: "b" converts as usual, while "a" behaves like a name that
// was not given.
TEST_P(NamedGetterRule, AFailedParseAnswersOnlyForThePairsItReached) {
  NamedArgv args({"prog", "-a", "1", "-c", "3", "-b", "1"});
  const char* names[] = {"a", "b"};
  qora::test::OutputCapture capture;
  QORAopArgParser parser(2, names, args.argc(), args.argv(), nullptr, false);
  ASSERT_FALSE(parser.IsSuccess());
  bool untouched = false;
  EXPECT_FALSE(GetParam().call(parser, "a", untouched));
  EXPECT_TRUE(untouched);
  EXPECT_TRUE(GetParam().call(parser, "b", untouched));
}

INSTANTIATE_TEST_SUITE_P(Getters, NamedGetterRule, ::testing::ValuesIn(kGetterProbes),
                         qora::test::LabelOf<GetterProbe>);

TEST_F(NamedValuesTest, StringGettersHandOutTheSamePointersEveryTime) {
  ParseValue("value");
  const char* first = nullptr;
  const char* second = nullptr;
  const wchar_t* wideFirst = nullptr;
  const wchar_t* wideSecond = nullptr;
  ASSERT_TRUE(parser().GetStringValueFor("v", first));
  ASSERT_TRUE(parser().GetWStringValueFor("v", wideFirst));
  int number = 0;
  double real = 0;
  bool flag = false;
  // The results do not matter here. The calls stand between the two rounds of string lookups to
  // show that converting a value leaves the stored texts and their addresses alone.
  parser().GetIntegerValueFor("v", number);
  parser().GetDoubleValueFor("v", real);
  parser().GetBooleanValueFor("v", flag);
  ASSERT_TRUE(parser().GetStringValueFor("v", second));
  ASSERT_TRUE(parser().GetWStringValueFor("v", wideSecond));
  EXPECT_EQ(first, second);
  EXPECT_EQ(wideFirst, wideSecond);
  EXPECT_STREQ(first, "value");
  EXPECT_STREQ(wideFirst, L"value");
}

// ---------------------------------------------------------------------------------
// Conversions: true for any text, with what the C library or stoi makes of it.

struct IntegerCase {
  std::string text;
  int value;
};

// Reading stops at the first character that does not fit, so "12abc" gives 12 and "0x10" gives 0.
// Texts without a number also give 0 with a true result, which a caller cannot tell from a real
// zero. The last two rows are the limits of int.
const IntegerCase kIntegerCases[] = {
    {"12abc", 12}, {"abc", 0}, {"-7", -7},     {"  42", 42},         {"+3", 3},
    {"", 0},       {"0x10", 0}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
};

class NamedInteger : public NamedValuesTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(NamedInteger, ReadsAsAtoi) {
  ParseValue(GetParam().text);
  // No row expects 99, so a getter that returned true without writing would fail.
  int value = 99;
  EXPECT_TRUE(parser().GetIntegerValueFor("v", value));
  EXPECT_EQ(value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, NamedInteger, ::testing::ValuesIn(kIntegerCases));

struct DoubleCase {
  std::string text;
  double value;
};

// "2,5" gives 2.0 because the comma ends the number.
const DoubleCase kDoubleCases[] = {
    {"2.5", 2.5}, {"2,5", 2.0}, {"-0.125", -0.125}, {"1e3", 1000.0}, {" 7.", 7.0}, {"abc", 0.0}, {"", 0.0},
};

class NamedDouble : public NamedValuesTest, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(NamedDouble, ReadsAsAtofWithADecimalPoint) {
  ParseValue(GetParam().text);
  double value = 99;
  EXPECT_TRUE(parser().GetDoubleValueFor("v", value));
  // Exact equality is sound here, since each expected value has an exact binary representation.
  EXPECT_EQ(value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, NamedDouble, ::testing::ValuesIn(kDoubleCases));

struct BooleanCase {
  std::string text;
  bool value;
};

// The text is compared as a whole, neither trimmed nor read as a number: "01" and " 1" are false
// although the integer getter would read both as 1. Only the word ignores case.
const BooleanCase kBooleanCases[] = {
    {"TRUE", true},   {"True", true},   {"true", true},  {"tRuE", true},  {"1", true},
    {"yes", false},   {"0", false},     {"01", false},   {" 1", false},   {"1 ", false},
    {"", false},      {"true ", false}, {"truex", false}, {"tru", false}, {"false", false},
};

class NamedBoolean : public NamedValuesTest, public ::testing::WithParamInterface<BooleanCase> {};

TEST_P(NamedBoolean, IsTrueForTrueInAnyCaseOrExactlyOne) {
  ParseValue(GetParam().text);
  bool value = !GetParam().value;  // the getter must write it either way
  EXPECT_TRUE(parser().GetBooleanValueFor("v", value));
  EXPECT_EQ(value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, NamedBoolean, ::testing::ValuesIn(kBooleanCases));

enum class Thrown { Nothing, InvalidArgument, OutOfRange };

// A list text with the vector's content before the call and after it. Since pieces are appended
// one by one, the numbers before a bad piece remain even when the call throws.
struct ArrayCase {
  std::string text;
  std::vector<int> before;
  std::vector<int> after;  // what the vector holds afterwards, thrown or not
  Thrown thrown;
};

// One comma at the end adds no piece, so "1,2," gives 1 and 2. In "1,2,," the third piece is
// empty: 1 and 2 are appended first and then the exception comes. An empty text still counts as
// one empty piece and throws. A number one below the lower limit of int, as in "1,-2147483649", is
// out of range after the 1 was stored.
const ArrayCase kArrayCases[] = {
    {"1,2,3", {}, {1, 2, 3}, Thrown::Nothing},
    {"7", {}, {7}, Thrown::Nothing},
    {"1,2,", {}, {1, 2}, Thrown::Nothing},
    {"4, 5", {}, {4, 5}, Thrown::Nothing},
    {"-3,+4,12abc", {}, {-3, 4, 12}, Thrown::Nothing},
    {"1,2", {9, 8}, {9, 8, 1, 2}, Thrown::Nothing},
    {"", {}, {}, Thrown::InvalidArgument},
    {",", {}, {}, Thrown::InvalidArgument},
    {",1", {}, {}, Thrown::InvalidArgument},
    {"1,,2", {}, {1}, Thrown::InvalidArgument},
    {"1,2,,", {}, {1, 2}, Thrown::InvalidArgument},
    {"5,x", {0}, {0, 5}, Thrown::InvalidArgument},
    {"12345678901", {}, {}, Thrown::OutOfRange},
    {"1,-2147483649", {}, {1}, Thrown::OutOfRange},
    {"2147483647,-2147483648", {}, {INT_MAX, INT_MIN}, Thrown::Nothing},
};

class NamedArray : public NamedValuesTest, public ::testing::WithParamInterface<ArrayCase> {};

TEST_P(NamedArray, AppendsStoiOfEveryPieceAndPassesItsExceptionOn) {
  const ArrayCase& c = GetParam();
  ParseValue(c.text);
  std::vector<int> values = c.before;
  Thrown thrown = Thrown::Nothing;
  std::string what;
  try {
    // The result is checked only when the call returns; for the throwing rows the handlers below
    // record what happened.
    EXPECT_TRUE(parser().GetArrayValueFor("v", values));
  } catch (const std::invalid_argument& e) {
    thrown = Thrown::InvalidArgument;
    what = e.what();
  } catch (const std::out_of_range& e) {
    thrown = Thrown::OutOfRange;
    what = e.what();
  }
  EXPECT_EQ(thrown, c.thrown);
  EXPECT_EQ(values, c.after);
  if (c.thrown == Thrown::InvalidArgument) {
    // The C++ standard leaves the text of what() to the library, and libstdc++ itself says just
    // "stoi". The test asks for one fixed wording whichever library is used.
    EXPECT_EQ(what, "invalid stoi argument");
  } else if (c.thrown == Thrown::OutOfRange) {
    EXPECT_EQ(what, "stoi argument out of range");
  }
  // The parser is unaffected: the same call gives the same answer.
  std::vector<int> again = c.before;
  // Both exception types derive from logic_error, so one handler is enough. The second call starts
  // from the same content as the first and must leave the same result, even after a throw.
  try {
    parser().GetArrayValueFor("v", again);
  } catch (const std::logic_error&) {
  }
  EXPECT_EQ(again, c.after);
}

INSTANTIATE_TEST_SUITE_P(Texts, NamedArray, ::testing::ValuesIn(kArrayCases));

// ---------------------------------------------------------------------------------
// The numeric locale around the real reading.

TEST_F(NamedValuesTest, ADecimalCommaLocaleStillReadsAPointAndIsKept) {
  // The German locale as the C libraries name it (glibc, msvcrt).
  const char* set = nullptr;
  // For a name that is not installed setlocale returns null and leaves the locale as it was, so
  // trying the names in turn is harmless and the first that works is kept.
  for (const char* name : {"de_DE.UTF-8", "German_Germany.1252"}) {
    if ((set = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
  }
  if (set == nullptr) GTEST_SKIP() << "no German locale is installed";
  // Copied, because later setlocale calls may overwrite the string that set points to.
  const std::string german = set;
  ASSERT_EQ(std::atof("2,5"), 2.5);  // the locale does use a decimal comma
  ParseValue("2.5");
  double value = 0;
  EXPECT_TRUE(parser().GetDoubleValueFor("v", value));
  EXPECT_EQ(value, 2.5);
  // A null second argument only asks for the current name, which must be the German one again
  // after the getter has read the number.
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), german);
}

#if !defined(_WIN32)
// A decimal-comma locale whose name has more than 85 characters, compiled from the
// de_DE sources into a locale directory of the test's own.
class NamedLongLocaleName : public NamedValuesTest {
 protected:
  void SetUp() override {
    NamedValuesTest::SetUp();
    // A writable array is needed, as mkdtemp replaces the six X characters in place with the name
    // it chose.
    char pattern[] = "/tmp/qora-locale-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // 90 characters and the six of ".UTF-8" make 96, well over the 85 mentioned above.
    name_ = std::string(90, 'n') + ".UTF-8";
    // The output name contains slashes, so localedef writes the locale to that path and not to the
    // system's own collection.
    const auto made = qora::test::RunProcess("/usr/bin/localedef", {"-i", "de_DE", "-f", "UTF-8", root_ + "/" + name_});
    // Skipping here leaves out the test body, but TearDown still runs and removes the directory
    // made above.
    if (made.status != 0) GTEST_SKIP() << "localedef cannot build de_DE: " << made.err;
    // glibc looks for locales in this directory first, which lets setlocale find the new one by
    // its bare name.
    setenv("LOCPATH", root_.c_str(), 1);
  }
  void TearDown() override {
    // The locale is left before the files it was loaded from are deleted.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    // With an error code passed in, remove_all reports a failure through it and does not throw for
    // it, so the base class's TearDown is still reached.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    NamedValuesTest::TearDown();
  }
  std::string root_;
  std::string name_;
};

TEST_F(NamedLongLocaleName, ReadsAPointAndIsRestoredWhole) {
  ASSERT_NE(std::setlocale(LC_NUMERIC, name_.c_str()), nullptr);
  ASSERT_EQ(std::atof("2,5"), 2.5);  // a decimal comma
  ParseValue("0.75");
  double value = 0;
  EXPECT_TRUE(parser().GetDoubleValueFor("v", value));
  EXPECT_EQ(value, 0.75);
  // The full 96 characters must come back. A saved name that had been cut short would not match,
  // nor would it name a locale that exists in the directory.
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), name_);
}
#endif

}  // namespace
