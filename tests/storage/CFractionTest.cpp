// Tests of fractions: reduction, sign handling, conversion from doubles and overflow to the invalid fraction.
#include "storage/CFraction.h"

#include "storage/CMemoryStream.h"

#include <gtest/gtest.h>

namespace {

// Compares the stored parts and not the ratio, so an unreduced 2/4 would not pass for 1/2.
void ExpectFraction(const CFraction& f, std::int32_t n, std::int32_t d) {
  EXPECT_EQ(f.GetNumerator(), n);
  EXPECT_EQ(f.GetDenominator(), d);
}

}  // namespace

TEST(Fraction, ConstructionReducesAndMovesSign) {
  // The common factor 2 gives 3/-2, then the sign moves to the numerator. Zero keeps its
  // denominator, so 0/5 does not become 0/1.
  ExpectFraction(CFraction(6, -4), -3, 2);
  ExpectFraction(CFraction(0, 5), 0, 5);
  ExpectFraction(CFraction(-10, -15), 2, 3);
  EXPECT_FALSE(CFraction(3, 0).IsValid());
  // Making the denominator positive would need 2147483648 as numerator, one more than 32 bits can
  // hold.
  EXPECT_FALSE(CFraction(INT32_MIN, -1).IsValid());
  ExpectFraction(CFraction::Invalid(), 0, -1);
}

TEST(Fraction, FromFourFactors) {
  // 6 * 10 over -4 * 15 is 60/-60, which reduces to -1/1.
  ExpectFraction(CFraction(6, 10, -4, 15), -1, 1);
  ExpectFraction(CFraction(3, 5, 7, 11), 15, 77);
  // Products beyond 32 bits are approximated by halving both.
  const CFraction big(2000000011, 2000000033, 1999999973, 2000000081);
  ASSERT_TRUE(big.IsValid());
  EXPECT_NEAR(big.ToDouble(), (2000000011.0 * 2000000033.0) / (1999999973.0 * 2000000081.0), 1e-8);
}

TEST(Fraction, FromDouble) {
  ExpectFraction(CFraction(0.5), 1, 2);
  ExpectFraction(CFraction(-0.25), -1, 4);
  ExpectFraction(CFraction(3.0), 3, 1);
  // 3e9 is beyond INT32_MAX (2147483647), so the result is the invalid fraction, stored as 0/-1.
  ExpectFraction(CFraction(3e9), 0, -1);
  ExpectFraction(CFraction(-3e9), 0, -1);
  EXPECT_NEAR(CFraction(3.14159).ToDouble(), 3.14159, 1e-9);
  EXPECT_EQ(CFraction::Invalid().ToDouble(), 0.0);
}

TEST(Fraction, ArithmeticAndOverflow) {
  ExpectFraction(CFraction(1, 2) + CFraction(1, 3), 5, 6);
  ExpectFraction(CFraction(1, 2) - CFraction(3, 4), -1, 4);
  ExpectFraction(CFraction(2, 3) * CFraction(9, 4), 3, 2);
  ExpectFraction(CFraction(2, 3) / CFraction(-4, 9), -3, 2);
  // An invalid operand on either side makes the result invalid, as does dividing by zero.
  ExpectFraction(CFraction(1, 2) + CFraction::Invalid(), 0, -1);
  ExpectFraction(CFraction::Invalid() * CFraction(1, 2), 0, -1);
  ExpectFraction(CFraction(1, 2) / CFraction(0, 1), 0, -1);
  ExpectFraction(CFraction(INT32_MAX, 1) + CFraction(1, 1), 0, -1);
  // The denominator would be 2 * INT32_MAX, and with numerator 1 nothing can be reduced.
  ExpectFraction(CFraction(1, INT32_MAX) * CFraction(1, 2), 0, -1);
  // Intermediate products beyond 32 bits are fine when the result fits.
  ExpectFraction(CFraction(1, 2000000000) + CFraction(1, 2000000000), 1, 1000000000);
}

TEST(Fraction, Comparisons) {
  EXPECT_TRUE(CFraction(1, 3) < CFraction(1, 2));
  EXPECT_TRUE(CFraction(-1, 2) < CFraction(1, 3));
  // Cross-multiplying gives products near 6.4e9, so the comparison must not be done in 32 bits.
  EXPECT_TRUE(CFraction(INT32_MAX, 3) > CFraction(INT32_MAX - 1, 3));
  EXPECT_FALSE(CFraction::Invalid() < CFraction(1, 2));
  EXPECT_FALSE(CFraction(1, 2) > CFraction::Invalid());
  // An invalid fraction compares false with everything here, even with itself, much like a NaN.
  EXPECT_FALSE(CFraction::Invalid() == CFraction::Invalid());
  EXPECT_TRUE(CFraction(2, 4) == CFraction(1, 2));
}

TEST(Fraction, ReduceInaccurate) {
  CFraction f(1000003, 3000017);  // both need 21 or 22 bits
  f.ReduceInaccurate(10);
  // Ten bits hold at most 1023. The value may shift slightly, hence the wide tolerance.
  EXPECT_LE(f.GetNumerator(), 1023);
  EXPECT_NEAR(f.ToDouble(), 1000003.0 / 3000017.0, 2e-3);
  CFraction small(3, 5);
  small.ReduceInaccurate(10);
  ExpectFraction(small, 3, 5);
  // 1 << 30 takes 31 bits, so fitting 4 would mean a shift by 27.
  CFraction skewed(1, 1 << 30);  // shifting would zero the numerator: unchanged
  skewed.ReduceInaccurate(4);
  ExpectFraction(skewed, 1, 1 << 30);
  CFraction negative(-1000003, 3000017);
  negative.ReduceInaccurate(10);
  EXPECT_LT(negative.GetNumerator(), 0);
}

TEST(Fraction, StreamForm) {
  CMemoryStream stream;
  CFraction(-3, 7).Write(stream);
  stream.Seek(0);
  CFraction back;
  back.Read(stream);
  ExpectFraction(back, -3, 7);
  // Reading took exactly two 32-bit values.
  EXPECT_EQ(stream.Tell(), 8u);
}
