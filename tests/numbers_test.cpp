/*
 * Checks the numeric conversion rules, the range-checked arithmetic and the texts of runtime
 * errors. Expected failures are observed through ErrorOf, which takes a callable and yields the
 * error number, so each failing call sits in its own lambda. The rounding tests run tables row by
 * row, with a trace naming the input, while the others state single cases at the edges of a range.
 * No state is shared between the tests.
 */
#include "clb/core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "clb/core/errors.h"
#include "control_fixture.h"

namespace clb {
namespace {

struct Conversion {
  double value;
  std::optional<int> integer;  // expected ToInteger, or nullopt for overflow
  std::optional<long> whole;   // expected ToLong, or nullopt for overflow
};

TEST(NumberRules, RoundsHalvesToEvenAndOverflowsOutOfRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Range is judged after rounding, and ties go to the even neighbour: 32767.5 becomes 32768 and
  // overflows 16 bits, while -32768.5 becomes -32768 and still fits.
  const Conversion table[] = {
      {2.5, 2, 2},
      {7.0, 7, 7},
      {-0.0, 0, 0},
      {32768.0, std::nullopt, 32768},
      {3.5, 4, 4},
      {-2.5, -2, -2},
      {-3.5, -4, -4},
      {0.49999999, 0, 0},
      {32767.4, 32767, 32767},
      {32767.5, std::nullopt, 32768},
      {-32768.5, -32768, -32768},
      {-32768.6, std::nullopt, -32769},
      {2147483647.4, std::nullopt, 2147483647L},
      {2147483647.5, std::nullopt, std::nullopt},
      {-2147483648.5, std::nullopt, -2147483648L},
      {-2147483649.0, std::nullopt, std::nullopt},
      {nan, std::nullopt, std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.value);
    // This tests whether a value is present, not whether it is nonzero, so an expected 0 is still
    // compared.
    if (row.integer) {
      EXPECT_EQ(ToInteger(row.value), *row.integer);
    } else {
      EXPECT_EQ(ErrorOf([&] { ToInteger(row.value); }), kOverflow);
    }
    if (row.whole) {
      EXPECT_EQ(ToLong(row.value), *row.whole);
    } else {
      EXPECT_EQ(ErrorOf([&] { ToLong(row.value); }), kOverflow);
    }
  }
}

// Rounding reads fractions through whole numbers of 64 bits up to 2^52, and through floor past
// it: both sides of that edge, negative fractions and halves of either parity.
TEST(NumberRules, RoundingAgreesWithFloorOnEitherSideOfTwoToThe52) {
  // Just below 2^52 doubles are 0.5 apart, so two_to_52 - 0.5 is exact and a true tie; from 2^52
  // on every double is whole.
  const double two_to_52 = 4503599627370496.0;
  const std::pair<double, double> table[] = {
      {-0.3, 0.0},
      {-0.7, -1.0},
      {-1.5, -2.0},
      {-0.5, 0.0},
      {0.5, 0.0},
      {1.5, 2.0},
      {two_to_52 - 0.5, two_to_52},
      {two_to_52 - 1.5, two_to_52 - 2},
      {-(two_to_52 - 0.5), -two_to_52},
      {-(two_to_52 - 1.5), -(two_to_52 - 2)},
      {two_to_52 + 1, two_to_52 + 1},
      {-two_to_52 - 2, -two_to_52 - 2},
      {1e300, 1e300},
  };
  for (const auto& [value, rounded] : table) {
    SCOPED_TRACE(value);
    EXPECT_EQ(RoundHalfEven(value), rounded);
    // -0.0 == 0.0 holds, so the comparison above would accept a negative zero; inputs such as -0.3
    // need this sign check.
    EXPECT_FALSE(std::signbit(RoundHalfEven(value)) && rounded == 0.0);
  }
}

TEST(NumberRules, FloorTakesTheWholeNumberBelow) {
  EXPECT_EQ(FloorToInteger(2.9), 2);
  EXPECT_EQ(FloorToInteger(-0.1), -1);
  EXPECT_EQ(FloorToInteger(-32768.0), -32768);
  // Floor gives -32769 here, although ToInteger accepts the same input by rounding it to -32768.
  EXPECT_EQ(ErrorOf([] { FloorToInteger(-32768.5); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { FloorToInteger(32768.0); }), kOverflow);
}

TEST(NumberRules, CheckedArithmeticFailsOutsideItsRange) {
  EXPECT_EQ(CheckedAdd16(32766, 1), 32767);
  EXPECT_EQ(ErrorOf([] { CheckedAdd16(32767, 1); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { CheckedSub16(-32768, 1); }), kOverflow);
  EXPECT_EQ(CheckedMul16(-128, 256), -32768);
  EXPECT_EQ(ErrorOf([] { CheckedMul16(128, 256); }), kOverflow);
  EXPECT_EQ(CheckedMul32(32767, 65537), 2147450879);
  // 46341 squared is 2147488281, just past 2147483647; the next product is exactly 2^31.
  EXPECT_EQ(ErrorOf([] { CheckedMul32(46341, 46341); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { CheckedMul32(32768, 65536); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { CheckedAdd32(2147483647, 1); }), kOverflow);
  // The lowest 32-bit value is written as a difference because 2147483648 alone does not fit an
  // int.
  EXPECT_EQ(ErrorOf([] { CheckedSub32(-2147483647 - 1, 1); }), kOverflow);
}

TEST(NumberRules, SinglesKeepTheNearestValue) {
  // The comparison is exact, without a tolerance.
  EXPECT_EQ(ToSingle(-12.133333333333333), -12.133333f);
  EXPECT_EQ(ToSingle(425972.0), 425972.0f);
  EXPECT_EQ(ErrorOf([] { ToSingle(1e39); }), kOverflow);
}

TEST(NumberRules, OnlyMinusOneIsTrue) {
  EXPECT_TRUE(IsTrue(-1));
  EXPECT_FALSE(IsTrue(0));
  // A nonzero value other than -1 must not count as true.
  EXPECT_FALSE(IsTrue(1));
}

TEST(RuntimeErrors, CarryTheirStandardMessages) {
  EXPECT_STREQ(RuntimeError(kOverflow).what(), "Overflow");
  EXPECT_STREQ(RuntimeError(kSubscriptOutOfRange).what(), "Subscript out of range");
  EXPECT_STREQ(RuntimeError(kDivisionByZero).what(), "Division by zero");
  EXPECT_STREQ(RuntimeError(kTypeMismatch).what(), "Type mismatch");
  EXPECT_EQ(RuntimeError(kTypeMismatch).Number(), 13);
}

}  // namespace
}  // namespace clb
