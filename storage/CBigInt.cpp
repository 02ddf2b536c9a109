// Signed integer of up to 128 bits that carries exact intermediate products for fraction arithmetic.
#include "storage/CBigInt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Room for a product of two eight-digit values plus one digit of headroom.
struct CBigInt::Magnitude {
  // Least significant digit first. Digits from len upward stay zero in operands, and the addition
  // and subtraction loops read them as such.
  std::uint16_t d[17] = {};
  int len = 0;

  // Zero ends up with len 0. Comparison and long division both rely on a nonzero top digit.
  void Trim() {
    while (len > 0 && d[len - 1] == 0) --len;
  }
};

namespace {


// Both inputs must be trimmed, because a longer number counts as larger without a look at its
// digits.
int CompareMagnitude(const std::uint16_t* a, int la, const std::uint16_t* b, int lb) {
  if (la != lb) return la < lb ? -1 : 1;
  for (int i = la - 1; i >= 0; --i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

}  // namespace

CBigInt CBigInt::FromInt64(std::int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return CBigInt(static_cast<std::int32_t>(v));
  const bool negative = v < 0;
  // Negating as unsigned also works for the smallest 64-bit value, whose positive counterpart does
  // not fit in int64_t.
  std::uint64_t rest = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  Magnitude m;
  // Cuts off 16 bits per step: 4294967296 gives the digits 0, 0, 1 and a length of 3.
  for (m.len = 0; rest; ++m.len, rest >>= 16) m.d[m.len] = static_cast<std::uint16_t>(rest);
  CBigInt result;
  result.SetMagnitude(m, negative);
  return result;
}

CBigInt::Magnitude CBigInt::GetMagnitude() const {
  Magnitude m;
  if (m_multi) {
    std::copy(m_digits, m_digits + m_length, m.d);
    m.len = m_length;
  } else {
    const std::uint32_t v = m_value < 0 ? 0u - static_cast<std::uint32_t>(m_value) : static_cast<std::uint32_t>(m_value);
    m.d[0] = static_cast<std::uint16_t>(v);
    m.d[1] = static_cast<std::uint16_t>(v >> 16);
    m.len = 2;
  }
  m.Trim();
  return m;
}

void CBigInt::SetMagnitude(const Magnitude& magnitude, bool negative) {
  Magnitude m = magnitude;
  m.Trim();
  *this = CBigInt();
  // The value was reset to zero just before, so an overflow leaves an invalid zero.
  if (m.len > MAX_DIGITS) {
    m_valid = false;
    return;
  }
  // Magnitudes up to 0x7FFFFFFF go back to the plain form, so the negation below cannot overflow.
  // Zero loses its sign here as well.
  if (m.len <= 1 || (m.len == 2 && m.d[1] < 0x8000)) {
    const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(m.d[0]) | static_cast<std::uint32_t>(m.d[1]) << 16);
    m_value = negative ? -v : v;
    return;
  }
  m_multi = true;
  m_negative = negative;
  m_length = static_cast<std::uint8_t>(m.len);
  std::copy(m.d, m.d + m.len, m_digits);
}

// From 0x80000000 up the value takes two digits and stays positive: 4000000000 is stored as
// 0x2800, 0xEE6B.
CBigInt CBigInt::FromUnsigned(std::uint32_t value) {
  CBigInt result;
  Magnitude m;
  m.d[0] = static_cast<std::uint16_t>(value);
  m.d[1] = static_cast<std::uint16_t>(value >> 16);
  m.len = 2;
  result.SetMagnitude(m, false);
  return result;
}

// Reads an optional minus and then digits up to the first other character, so "-12x" gives -12.
// Null or text without leading digits gives a valid zero.
CBigInt::CBigInt(const char* text) {
  if (!text) return;
  bool negative = false;
  if (*text == '-') {
    negative = true;
    ++text;
  }
  CBigInt result;
  for (; *text >= '0' && *text <= '9'; ++text) {
    result *= CBigInt(10);
    result += CBigInt(*text - '0');
    // An invalid value stays invalid through further arithmetic, so the remaining digits could not
    // change the outcome.
    if (!result.IsValid()) break;
  }
  *this = negative ? -result : result;
}

CBigInt::CBigInt(double value) {
  const bool negative = value < 0;
  // Working on the absolute value makes the conversion truncate toward zero: -2.7 becomes -2.
  double rest = std::floor(std::fabs(value));
  if (!(rest >= 1)) return;  // below 1, and NaN
  Magnitude m;
  for (int i = 0; i < MAX_DIGITS && rest >= 1; ++i) {
    // For 70000 the first digit is 4464 and the second 1.
    m.d[i] = static_cast<std::uint16_t>(std::fmod(rest, 65536.0));
    m.len = i + 1;
    rest = std::floor(rest / 65536.0);
  }
  SetMagnitude(m, negative);
}

// A negative plain value wraps, so -1 gives 0xFFFFFFFF. Two digits return their 32 bits regardless
// of sign, and longer values return 0.
std::uint32_t CBigInt::ToUInt32() const {
  if (!m_multi) return static_cast<std::uint32_t>(m_value);
  if (m_length == 2) return static_cast<std::uint32_t>(m_digits[0]) | static_cast<std::uint32_t>(m_digits[1]) << 16;
  return 0;
}

double CBigInt::ToDouble() const {
  if (!m_multi) return m_value;
  double result = 0;
  // Builds up from the top digit; values beyond 53 significant bits may be rounded.
  for (int i = m_length - 1; i >= 0; --i) result = result * 65536.0 + m_digits[i];
  return m_negative ? -result : result;
}

CBigInt CBigInt::operator-() const {
  if (!m_valid) return *this;
  // Widened first, since the negation of -2147483648 needs the multi-digit form.
  if (!m_multi) return FromInt64(-static_cast<std::int64_t>(m_value));
  CBigInt result;
  result.SetMagnitude(GetMagnitude(), !m_negative);
  return result;
}

CBigInt& CBigInt::operator+=(const CBigInt& other) {
  if (!m_valid || !other.m_valid) {
    *this = CBigInt();
    m_valid = false;
    return *this;
  }
  // Two 32-bit values cannot overflow a 64-bit sum, and most small arithmetic can end here.
  if (!m_multi && !other.m_multi) return *this = FromInt64(static_cast<std::int64_t>(m_value) + other.m_value);
  const Magnitude a = GetMagnitude(), b = other.GetMagnitude();
  const bool na = IsNegative(), nb = other.IsNegative();
  Magnitude r;
  if (na == nb) {
    std::uint32_t carry = 0;
    // One more digit than the longer operand takes the last carry; SetMagnitude trims it if
    // unused.
    r.len = std::max(a.len, b.len) + 1;
    for (int i = 0; i < r.len; ++i) {
      const std::uint32_t sum = static_cast<std::uint32_t>(a.d[i]) + b.d[i] + carry;
      r.d[i] = static_cast<std::uint16_t>(sum);
      carry = sum >> 16;
    }
    SetMagnitude(r, na);
    return *this;
  }
  // Signs differ: the larger magnitude decides the sign.
  const bool aLarger = CompareMagnitude(a.d, a.len, b.d, b.len) >= 0;
  // Subtracting the smaller from the larger guarantees that no borrow is left after the top digit.
  const Magnitude& big = aLarger ? a : b;
  const Magnitude& small = aLarger ? b : a;
  std::int32_t borrow = 0;
  r.len = big.len;
  for (int i = 0; i < r.len; ++i) {
    std::int32_t diff = static_cast<std::int32_t>(big.d[i]) - small.d[i] - borrow;
    borrow = diff < 0;
    // Borrows from the next digit: 0 - 1 becomes 0xFFFF with a borrow of 1.
    if (diff < 0) diff += 0x10000;
    r.d[i] = static_cast<std::uint16_t>(diff);
  }
  SetMagnitude(r, aLarger ? na : nb);
  return *this;
}

CBigInt& CBigInt::operator-=(const CBigInt& other) {
  return *this += -other;
}

CBigInt& CBigInt::operator*=(const CBigInt& other) {
  if (!m_valid || !other.m_valid) {
    *this = CBigInt();
    m_valid = false;
    return *this;
  }
  if (!m_multi && !other.m_multi) return *this = FromInt64(static_cast<std::int64_t>(m_value) * other.m_value);
  const Magnitude a = GetMagnitude(), b = other.GetMagnitude();
  if (a.len + b.len > 16) {
    *this = CBigInt();
    m_valid = false;
    return *this;
  }
  Magnitude r;
  r.len = a.len + b.len;
  for (int i = 0; i < a.len; ++i) {
    std::uint32_t carry = 0;
    for (int j = 0; j < b.len; ++j) {
      // Cannot overflow: 0xFFFF * 0xFFFF + 0xFFFF + 0xFFFF is exactly 0xFFFFFFFF.
      const std::uint32_t t = static_cast<std::uint32_t>(a.d[i]) * b.d[j] + r.d[i + j] + carry;
      r.d[i + j] = static_cast<std::uint16_t>(t);
      carry = t >> 16;
    }
    // Earlier rows ended one digit lower, so this position is still empty and can be assigned.
    // Products longer than eight digits are rejected in SetMagnitude.
    r.d[i + b.len] = static_cast<std::uint16_t>(carry);
  }
  SetMagnitude(r, IsNegative() != other.IsNegative());
  return *this;
}

// quotient and remainder must be objects other than dividend, which is still read after quotient
// has been written.
void CBigInt::DivMod(const CBigInt& dividend, const CBigInt& divisor, CBigInt& quotient, CBigInt& remainder) {
  if (divisor.IsZero() || !dividend.m_valid || !divisor.m_valid) {
    quotient = dividend;
    remainder = dividend;
    return;
  }
  if (!dividend.m_multi && !divisor.m_multi) {
    // In 64 bits -2147483648 / -1 gives 2147483648 instead of overflowing.
    const std::int64_t a = dividend.m_value, b = divisor.m_value;
    quotient = FromInt64(a / b);
    remainder = FromInt64(a % b);
    return;
  }
  const Magnitude u = dividend.GetMagnitude(), v = divisor.GetMagnitude();
  const bool qNegative = dividend.IsNegative() != divisor.IsNegative();
  // Returning here also guarantees that the dividend has at least as many digits as the divisor
  // below.
  if (CompareMagnitude(u.d, u.len, v.d, v.len) < 0) {
    quotient = CBigInt();
    remainder = dividend;
    return;
  }
  Magnitude q, r;
  if (v.len == 1) {
    // rest stays below the divisor, so cur fits 32 bits and each quotient digit 16. For 4294967296
    // / 3 the digits from the top are 0, 21845, 21845, with rest 1.
    std::uint32_t rest = 0;
    q.len = u.len;
    for (int i = u.len - 1; i >= 0; --i) {
      const std::uint32_t cur = rest << 16 | u.d[i];
      q.d[i] = static_cast<std::uint16_t>(cur / v.d[0]);
      rest = cur % v.d[0];
    }
    r.d[0] = static_cast<std::uint16_t>(rest);
    r.len = 1;
  } else {
    // Long division over 16-bit digits with the divisor normalised so that
    // its top digit has its high bit set; each trial quotient digit from the
    // top two digits is then at most one or two too large.
    const int n = v.len, m = u.len - v.len;
    // Ends by 15 because the top digit is not zero; 0x0012 needs a shift of 11 to become 0x9000.
    // Shifting both numbers alike leaves the quotient unchanged.
    int shift = 0;
    while ((v.d[n - 1] << shift & 0x8000) == 0) ++shift;
    std::uint16_t vn[16] = {}, un[18] = {};
    for (int i = n - 1; i > 0; --i)
      vn[i] = static_cast<std::uint16_t>(v.d[i] << shift | (shift ? v.d[i - 1] >> (16 - shift) : 0));
    vn[0] = static_cast<std::uint16_t>(v.d[0] << shift);
    // An extra top digit catches the bits shifted out of the dividend.
    un[u.len] = static_cast<std::uint16_t>(shift ? u.d[u.len - 1] >> (16 - shift) : 0);
    for (int i = u.len - 1; i > 0; --i)
      un[i] = static_cast<std::uint16_t>(u.d[i] << shift | (shift ? u.d[i - 1] >> (16 - shift) : 0));
    un[0] = static_cast<std::uint16_t>(u.d[0] << shift);
    q.len = m + 1;
    for (int j = m; j >= 0; --j) {
      const std::uint32_t top = static_cast<std::uint32_t>(un[j + n]) << 16 | un[j + n - 1];
      std::uint32_t qhat = top / vn[n - 1];
      std::uint32_t rhat = top % vn[n - 1];
      // Uses the divisor's second digit to lower the estimate, which is why single-digit divisors
      // are handled apart. Once rhat needs more than 16 bits the test can no longer succeed.
      while (qhat >= 0x10000 ||
             static_cast<std::uint64_t>(qhat) * vn[n - 2] > (static_cast<std::uint64_t>(rhat) << 16 | un[j + n - 2])) {
        --qhat;
        rhat += vn[n - 1];
        if (rhat >= 0x10000) break;
      }
      // Subtracts qhat times the divisor from the n + 1 digits starting at j. qhat fits 16 bits by
      // now, so each product plus carry fits 32.
      std::int64_t borrow = 0;
      std::uint32_t carry = 0;
      for (int i = 0; i < n; ++i) {
        const std::uint32_t p = qhat * vn[i] + carry;
        carry = p >> 16;
        const std::int64_t t = static_cast<std::int64_t>(un[i + j]) - (p & 0xFFFF) - borrow;
        un[i + j] = static_cast<std::uint16_t>(t);
        borrow = t < 0;
      }
      const std::int64_t t = static_cast<std::int64_t>(un[j + n]) - carry - borrow;
      un[j + n] = static_cast<std::uint16_t>(t);
      // The estimate was still one too large: the divisor is added back once, and the carry out of
      // the top digit cancels the borrow.
      if (t < 0) {
        --qhat;
        std::uint32_t c = 0;
        for (int i = 0; i < n; ++i) {
          const std::uint32_t s = static_cast<std::uint32_t>(un[i + j]) + vn[i] + c;
          un[i + j] = static_cast<std::uint16_t>(s);
          c = s >> 16;
        }
        un[j + n] = static_cast<std::uint16_t>(un[j + n] + c);
      }
      q.d[j] = static_cast<std::uint16_t>(qhat);
    }
    // What is left in the low n digits is the remainder, still shifted, so it is shifted back.
    r.len = n;
    for (int i = 0; i < n; ++i)
      r.d[i] = static_cast<std::uint16_t>(un[i] >> shift | (shift ? un[i + 1] << (16 - shift) : 0));
  }
  quotient.SetMagnitude(q, qNegative);
  remainder.SetMagnitude(r, dividend.IsNegative());
}

CBigInt& CBigInt::operator/=(const CBigInt& other) {
  // Separate results keep *this readable throughout DivMod.
  CBigInt q, r;
  DivMod(*this, other, q, r);
  return *this = q;
}

CBigInt& CBigInt::operator%=(const CBigInt& other) {
  CBigInt q, r;
  DivMod(*this, other, q, r);
  return *this = r;
}

bool operator==(const CBigInt& a, const CBigInt& b) {
  if (!a.m_multi && !b.m_multi) return a.m_value == b.m_value;
  // The value -2147483648 can be held plain or as digits, so mixed forms are compared by sign and
  // magnitude. An invalid value equals zero here; IsValid tells them apart.
  if (a.IsNegative() != b.IsNegative()) return false;
  const CBigInt::Magnitude ma = a.GetMagnitude(), mb = b.GetMagnitude();
  return CompareMagnitude(ma.d, ma.len, mb.d, mb.len) == 0;
}

bool operator<(const CBigInt& a, const CBigInt& b) {
  if (!a.m_multi && !b.m_multi) return a.m_value < b.m_value;
  const bool na = a.IsNegative(), nb = b.IsNegative();
  if (na != nb) return na;
  const CBigInt::Magnitude ma = a.GetMagnitude(), mb = b.GetMagnitude();
  const int c = CompareMagnitude(ma.d, ma.len, mb.d, mb.len);
  // Between two negative values the one with the larger magnitude is the smaller.
  return na ? c > 0 : c < 0;
}

// The result is never negative or zero: if either side is zero, including an invalid value, it is
// 1, so a caller can divide by it.
CBigInt CBigInt::Gcd(const CBigInt& a, const CBigInt& b) {
  CBigInt x = a.IsNegative() ? -a : a;
  CBigInt y = b.IsNegative() ? -b : b;
  if (x.IsZero() || y.IsZero() || x == CBigInt(1) || y == CBigInt(1)) return CBigInt(1);
  // Each remainder is smaller than y, so the loop ends. 12 and 18 go through (18, 12), (12, 6) and
  // (6, 0) to give 6.
  while (!y.IsZero()) {
    CBigInt r = x % y;
    x = y;
    y = r;
  }
  return x;
}
