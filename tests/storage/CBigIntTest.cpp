// Tests of the multi-word integer: forms, carries, signs and long division, checked against 128-bit arithmetic.
#include "storage/CBigInt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Int128 = __int128;

std::string Text(Int128 v) {
  // The digit loop below writes nothing for zero, so zero is answered here.
  if (v == 0) return "0";
  const bool negative = v < 0;
  // The negation is done unsigned because the lowest Int128 has no positive counterpart; its
  // magnitude 2^127 fits only the unsigned type.
  unsigned __int128 m = negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  std::string s;
  for (; m; m /= 10) s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
  return negative ? "-" + s : s;
}

// Goes through decimal text, so every case built with it also exercises the text constructor.
CBigInt Big(Int128 v) { return CBigInt(Text(v).c_str()); }

Int128 Value(const CBigInt& b) {
  if (!b.IsMultiWord()) return b.ToInt32();
  unsigned __int128 m = 0;
  // Digits hold 16 bits each with the lowest at index 0, so the loop runs from the top down.
  // Digits 0, 0, 1 give 1 << 32, which is 4294967296.
  for (int i = b.DigitCount() - 1; i >= 0; --i) m = m << 16 | b.Digit(i);
  return b.IsNegative() ? -static_cast<Int128>(m) : static_cast<Int128>(m);
}

// Values with magnitudes of the given number of bits, both signs.
Int128 Random(std::uint64_t& seed, int bits) {
  unsigned __int128 v = 0;
  for (int i = 0; i < 4; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the upper half of each new state, as the low bits of this kind of generator are weak;
    // four rounds fill 128 bits.
    v = v << 32 | (seed >> 32);
  }
  // A shift by 128 would be undefined, so the full width skips the mask. The halving below then
  // clears the top bit, which makes the cast and the later negation free of overflow.
  if (bits < 128) v &= (static_cast<unsigned __int128>(1) << bits) - 1;
  const auto signedValue = static_cast<Int128>(v >> 1);
  return (seed & 0x100) ? -signedValue : signedValue;
}

}  // namespace

TEST(BigInt, TextAndShortForms) {
  const CBigInt fromText("-123abc");
  EXPECT_FALSE(fromText.IsMultiWord());
  EXPECT_EQ(fromText.ToInt32(), -123);
  EXPECT_EQ(CBigInt("abc").ToInt32(), 0);
  // 0x80000000 is one more than INT32_MAX, so the short form cannot hold it, while 0x7FFFFFFF
  // below still fits.
  EXPECT_TRUE(CBigInt::FromUnsigned(0x80000000u).IsMultiWord());
  EXPECT_EQ(CBigInt::FromUnsigned(0x80000000u).ToUInt32(), 0x80000000u);
  EXPECT_FALSE(CBigInt::FromUnsigned(0x7FFFFFFFu).IsMultiWord());
  EXPECT_TRUE(CBigInt().GetText().IsEmpty());
}

TEST(BigInt, ProductOfTwo65536IsThreeDigits) {
  const CBigInt p = CBigInt(65536) * CBigInt(65536);
  ASSERT_TRUE(p.IsMultiWord());
  ASSERT_EQ(p.DigitCount(), 3);
  EXPECT_EQ(p.Digit(0), 0);
  EXPECT_EQ(p.Digit(1), 0);
  EXPECT_EQ(p.Digit(2), 1);
  EXPECT_EQ(p.ToDouble(), 4294967296.0);
  EXPECT_EQ(p.ToUInt32(), 0u);  // three digits do not convert
  // Back to the short form once the value fits again.
  EXPECT_FALSE((p / CBigInt(65536)).IsMultiWord());
  EXPECT_EQ((p / CBigInt(65536)).ToInt32(), 65536);
}

TEST(BigInt, FromDouble) {
  struct Case {
    double value;
    Int128 want;
  };
  // Fractions are cut toward zero, so -3.7 becomes -3 and not -4. 1e20 is exact as a double, and
  // it is written as a long double because no integer literal reaches that far.
  const Case cases[] = {
      {0.5, 0}, {-0.99, 0}, {-3.7, -3}, {4294967296.0, 4294967296}, {1e20, static_cast<Int128>(100000000000000000000.0L)},
  };
  for (const Case& c : cases) EXPECT_TRUE(Value(CBigInt(c.value)) == c.want) << c.value;
}

TEST(BigInt, ShortBoundariesCarryIntoMultiWord) {
  struct Case {
    Int128 a, b;
  };
  // The pairs lie on both sides of the 32-bit limits: 1073741823 + 1073741824 is exactly
  // INT32_MAX, while -1073741824 - 1073741825 as a sum is one below INT32_MIN. 0xFFFF * 0xFFFF is
  // 4294836225, too large for 32 signed bits.
  const Case cases[] = {
      {INT32_MAX, 1}, {INT32_MIN, -1}, {1073741823, 1073741824}, {-1073741824, -1073741825},
      {0xFFFF, 0xFFFF}, {32767, 32768}, {INT32_MIN, INT32_MIN}, {0x7FFFFFFF, -0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Value(Big(c.a) + Big(c.b)) == c.a + c.b) << Text(c.a) << " + " << Text(c.b);
    EXPECT_TRUE(Value(Big(c.a) - Big(c.b)) == c.a - c.b) << Text(c.a) << " - " << Text(c.b);
    EXPECT_TRUE(Value(Big(c.a) * Big(c.b)) == c.a * c.b) << Text(c.a) << " * " << Text(c.b);
  }
  // The one 32-bit quotient that leaves the 32-bit range: dividing natively would overflow, so the
  // result must take the multi-word form.
  EXPECT_TRUE(Value(Big(INT32_MIN) / Big(-1)) == Int128(2147483648));
}

TEST(BigInt, ArithmeticMatches128BitReference) {
  std::uint64_t seed = 42;
  for (int i = 0; i < 3000; ++i) {
    const int bitsA = 1 + static_cast<int>(seed % 126), bitsB = 1 + static_cast<int>((seed >> 8) % 126);
    const Int128 a = Random(seed, bitsA), b = Random(seed, bitsB);
    const std::string what = Text(a) + " , " + Text(b);
    ASSERT_TRUE(Value(Big(a)) == a) << what;
    if (bitsA < 126 && bitsB < 126) {
      ASSERT_TRUE(Value(Big(a) + Big(b)) == a + b) << what;
      ASSERT_TRUE(Value(Big(a) - Big(b)) == a - b) << what;
    }
    // The factors stay below 2^(bitsA-1) and 2^(bitsB-1), so under this limit the 128-bit
    // reference product cannot overflow.
    if (bitsA + bitsB < 126) {
      ASSERT_TRUE(Value(Big(a) * Big(b)) == a * b) << what;
    }
    // Native division by zero is undefined, so no reference exists for it; DivisionEdgeCases
    // states what CBigInt answers.
    if (b != 0) {
      CBigInt q, r;
      CBigInt::DivMod(Big(a), Big(b), q, r);
      ASSERT_TRUE(Value(q) == a / b) << what;
      ASSERT_TRUE(Value(r) == a % b) << what;  // the remainder takes the dividend's sign
    }
    ASSERT_EQ(Big(a) < Big(b), a < b) << what;
    ASSERT_EQ(Big(a) == Big(b), a == b) << what;
  }
}

TEST(BigInt, DivisionEdgeCases) {
  const Int128 big = static_cast<Int128>(1) << 100;
  struct Case {
    Int128 a, b;
  };
  // Covers one-digit divisors, a divisor just above the dividend (quotient 0, remainder the
  // dividend), 0x10000 as the smallest two-digit divisor, and mixed signs: -70001 by 7 gives
  // -10000, remainder -1.
  const Case cases[] = {
      {big + 12345, 1}, {big + 12345, -1}, {-(big + 7), 0xFFFF}, {big, big + 1}, {big * 3 + 5, big},
      {-(big * 7 + 3), -(big / 5)}, {big - 1, 0x10000}, {INT32_MIN, 7}, {-70001, 7},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Value(Big(c.a) / Big(c.b)) == c.a / c.b) << Text(c.a) << " / " << Text(c.b);
    EXPECT_TRUE(Value(Big(c.a) % Big(c.b)) == c.a % c.b) << Text(c.a) << " % " << Text(c.b);
  }
  // Division by zero neither traps nor marks an error: both quotient and remainder come back as
  // the dividend.
  EXPECT_TRUE(Value(Big(big) / CBigInt(0)) == big);
  EXPECT_TRUE(Value(Big(-5) % CBigInt(0)) == -5);
}

TEST(BigInt, OverflowPastEightDigitsIsInvalid) {
  const CBigInt top = Big(static_cast<Int128>(1) << 120);
  EXPECT_TRUE(top.IsValid());
  // 2^120 fills the eighth 16-bit digit, and its square 2^240 would need sixteen. The next check
  // shows that an invalid value stays invalid through further arithmetic.
  EXPECT_FALSE((top * top).IsValid());
  EXPECT_FALSE((top * top + CBigInt(1)).IsValid());
}

TEST(BigInt, GcdOfMagnitudes) {
  EXPECT_EQ(CBigInt::Gcd(CBigInt(-12), CBigInt(18)).ToInt32(), 6);
  // A zero operand gives 1, not the other operand.
  EXPECT_EQ(CBigInt::Gcd(CBigInt(0), CBigInt(18)).ToInt32(), 1);
  EXPECT_EQ(CBigInt::Gcd(CBigInt(1), CBigInt(18)).ToInt32(), 1);
  // 6 * 2^80 is 3 * 2^81 and 10 * 2^70 is 5 * 2^71, so the common part is 2^71, written below as 2
  // << 70.
  const Int128 g = Value(CBigInt::Gcd(Big(static_cast<Int128>(6) << 80), Big(static_cast<Int128>(10) << 70)));
  EXPECT_TRUE(g == static_cast<Int128>(2) << 70);
}
