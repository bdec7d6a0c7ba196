// Limit settings from the environment and the byte budget, at their edges.
#include "extract_limits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "sandbox.h"

namespace qorx::limits {
namespace {

// Checks how limit values are parsed from text, how they are read from two environment variables,
// and how a byte budget admits or refuses chunks at its bounds. The parsing cases run as one
// parameterized test over a table of texts. The environment tests share a fixture that clears both
// variables before each test and restores them afterwards, so settings of the calling process
// cannot change a result. The budget tests touch no environment and choose their numbers so that
// one cap at a time decides.
struct ValueCase {
  std::string text;
  std::optional<std::uint64_t> value;  // nullopt: refused
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class LimitValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(LimitValueTest, Parse) {
  const ValueCase& c = GetParam();
  std::uint64_t got = 12345;
  const bool ok = ParseLimitValue(c.text, got);
  // Stops the test on a mismatch, so an unexpectedly accepted text never reaches the dereference
  // of an empty optional below.
  ASSERT_EQ(ok, c.value.has_value()) << '"' << c.text << '"';
  if (ok) {
    EXPECT_EQ(got, *c.value);
  }
}

// The largest 64-bit value passes and one more is refused. That one would wrap to 0, which is
// refused anyway, so the twenty nines, wrapping to a nonzero number, test overflow separately.
INSTANTIATE_TEST_SUITE_P(Values, LimitValueTest,
                         ::testing::Values(ValueCase{"1", 1}, ValueCase{"50000", 50000}, ValueCase{"007", 7},
                                           ValueCase{"18446744073709551615", 18446744073709551615ULL},
                                           ValueCase{"18446744073709551616", std::nullopt},
                                           ValueCase{"99999999999999999999", std::nullopt},
                                           ValueCase{"0", std::nullopt}, ValueCase{"000", std::nullopt},
                                           ValueCase{"", std::nullopt}, ValueCase{"-1", std::nullopt},
                                           ValueCase{"+1", std::nullopt}, ValueCase{" 1", std::nullopt},
                                           ValueCase{"1 ", std::nullopt}, ValueCase{"1k", std::nullopt},
                                           ValueCase{"0x10", std::nullopt}, ValueCase{"1.5", std::nullopt}));

// Sets or clears both variables for one test and puts the old values back.
class LimitsEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Save(kMaxEntriesVariable, savedEntries_);
    Save(kMaxTotalBytesVariable, savedBytes_);
  }
  void TearDown() override {
    Restore(kMaxEntriesVariable, savedEntries_);
    Restore(kMaxTotalBytesVariable, savedBytes_);
  }
  static void Set(const char* name, const char* value) {
    test::SetEnv(name, value == nullptr ? std::nullopt : std::optional<std::string>(value));
  }

 private:
  // Copies the value before changing the environment, since the pointer from getenv may not
  // outlive that change. An unset variable leaves the slot empty, which makes Restore clear it
  // again.
  static void Save(const char* name, std::optional<std::string>& slot) {
    if (const char* v = std::getenv(name)) slot = v;
    test::SetEnv(name, std::nullopt);
  }
  static void Restore(const char* name, const std::optional<std::string>& slot) {
    Set(name, slot ? slot->c_str() : nullptr);
  }
  std::optional<std::string> savedEntries_;
  std::optional<std::string> savedBytes_;
};

TEST_F(LimitsEnvTest, UnsetOrEmptyGivesTheDefaults) {
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    Set(kMaxEntriesVariable, value);
    Set(kMaxTotalBytesVariable, value);
    Limits limits;
    // Differs from the default, so the check below shows that ReadLimits writes the default
    // itself.
    limits.maxEntries = 1;
    std::string bad;
    ASSERT_TRUE(ReadLimits(limits, bad));
    EXPECT_EQ(limits.maxEntries, 50000U);
    EXPECT_EQ(limits.maxTotalBytes, 2147483648U);
  }
}

TEST_F(LimitsEnvTest, ValidValuesReplaceTheDefaults) {
  Set(kMaxEntriesVariable, "7");
  // 2^32, which a 32-bit conversion would cut to 0.
  Set(kMaxTotalBytesVariable, "4294967296");
  Limits limits;
  std::string bad;
  ASSERT_TRUE(ReadLimits(limits, bad));
  EXPECT_EQ(limits.maxEntries, 7U);
  EXPECT_EQ(limits.maxTotalBytes, 4294967296U);
}

TEST_F(LimitsEnvTest, InvalidValueIsRefusedAndNamed) {
  Set(kMaxEntriesVariable, "10");
  Set(kMaxTotalBytesVariable, "2G");
  Limits limits;
  limits.maxEntries = 3;
  std::string bad;
  EXPECT_FALSE(ReadLimits(limits, bad));
  EXPECT_EQ(bad, "QORX_ZIP_MAX_TOTAL_BYTES=2G");
  EXPECT_EQ(limits.maxEntries, 3U) << "nothing taken from a refused setting";
}

TEST(WriteBudgetTest, TotalLimitAtNAndNPlusOne) {
  // The ratio cap here is 1000 * 1100 = 1100000, so only the total of 100 can refuse.
  WriteBudget budget(Limits{10, 100}, 1000);
  Reason exceeded = Reason::kInternal;
  EXPECT_TRUE(budget.Admit(60, exceeded));
  EXPECT_TRUE(budget.Admit(40, exceeded));
  EXPECT_FALSE(budget.Admit(1, exceeded));
  EXPECT_EQ(exceeded, Reason::kTooManyBytes);
  EXPECT_EQ(budget.WrittenBytes(), 100U) << "a refused chunk is not counted";
}

TEST(WriteBudgetTest, RatioCapIs1100TimesTheHeldCompressedBytes) {
  WriteBudget budget(Limits{10, UINT64_MAX}, 3);
  Reason exceeded = Reason::kInternal;
  EXPECT_TRUE(budget.Admit(3300, exceeded));
  EXPECT_FALSE(budget.Admit(1, exceeded));
  EXPECT_EQ(exceeded, Reason::kExpansionRatio);
}

TEST(WriteBudgetTest, HugeCountsSaturateInsteadOfWrapping) {
  // 1100 times this count overflows 64 bits; wrapped, it would give UINT64_MAX - 1099 and refuse
  // the first chunk.
  WriteBudget budget(Limits{10, UINT64_MAX - 1}, UINT64_MAX / 2);
  Reason exceeded = Reason::kInternal;
  EXPECT_TRUE(budget.Admit(UINT64_MAX - 1, exceeded));
  EXPECT_FALSE(budget.Admit(2, exceeded)) << "the sum must not wrap around to a small number";
  EXPECT_EQ(exceeded, Reason::kTooManyBytes);
}

}  // namespace
}  // namespace qorx::limits
