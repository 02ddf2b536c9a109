// Fraction of two 32-bit integers, kept reduced; an invalid fraction has denominator -1.
#include "storage/CFraction.h"

#include "storage/CBigInt.h"
#include "storage/CBinaryStream.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Does exact arithmetic on fractions by working in wider types and storing a result only when it
// fits 32 bits again. The operators compute in CBigInt and pass numerator and denominator to
// FromBig, which reduces them and falls back to Invalid when they are too large. The constructors
// reduce through FractionGcd on 64-bit values instead. An invalid operand makes the arithmetic
// result invalid, so a chain of operations can be checked once at its end.
std::uint64_t Magnitude(std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); }

bool FitsInt32(const CBigInt& v) { return v.IsValid() && v.FitsInt32(); }

// Numerator and denominator from exact values, reduced; invalid when either
// does not fit 32 bits.
CFraction FromBig(CBigInt numerator, CBigInt denominator) {
  // A zero denominator has to stop here, before the gcd and the divisions.
  if (!numerator.IsValid() || !denominator.IsValid() || denominator.IsZero()) return CFraction::Invalid();
  // The sign moves to the numerator, because IsValid accepts only denominators above 0.
  if (denominator.IsNegative()) {
    numerator = -numerator;
    denominator = -denominator;
  }
  const CBigInt gcd = CBigInt::Gcd(numerator, denominator);
  numerator /= gcd;
  denominator /= gcd;
  // The size is tested after reducing, so large intermediate products are fine as long as the
  // reduced parts fit.
  if (!FitsInt32(numerator) || !FitsInt32(denominator)) return CFraction::Invalid();
  return CFraction(numerator.ToInt32(), denominator.ToInt32());
}

}  // namespace

// Euclid's algorithm on the magnitudes: 12 and 18 go through (18, 12), (12, 6) and (6, 0) to give
// 6. The result is never 0 for small input, so callers divide by it without a test.
std::uint32_t FractionGcd(std::int64_t a, std::int64_t b) {
  std::uint64_t x = Magnitude(a), y = Magnitude(b);
  if (x < 2 || y < 2) return 1;
  while (y) {
    const std::uint64_t r = x % y;
    x = y;
    y = r;
  }
  return static_cast<std::uint32_t>(x);
}

CFraction::CFraction(std::int32_t numerator, std::int32_t denominator) {
  // In 64 bits, negating -2147483648 cannot overflow. Example: 6/-4 becomes -6/4 and is stored as
  // -3/2. A zero denominator is stored as 0, which IsValid rejects.
  std::int64_t n = numerator, d = denominator;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const std::uint32_t gcd = FractionGcd(n, d);
  n /= gcd;
  d /= gcd;
  // Moving the sign of -2147483648 cannot be represented.
  if (n > std::numeric_limits<std::int32_t>::max() || d > std::numeric_limits<std::int32_t>::max()) {
    *this = Invalid();
    return;
  }
  m_numerator = static_cast<std::int32_t>(n);
  m_denominator = static_cast<std::int32_t>(d);
}

CFraction::CFraction(std::int32_t n1, std::int32_t n2, std::int32_t d1, std::int32_t d2) {
  // The result is negative when an odd number of the four inputs is negative; the work below uses
  // magnitudes only.
  const bool negative = ((n1 < 0) != (n2 < 0)) != ((d1 < 0) != (d2 < 0));
  std::uint64_t n[2] = {Magnitude(n1), Magnitude(n2)};
  std::uint64_t d[2] = {Magnitude(d1), Magnitude(d2)};
  // Each numerator is cancelled against each denominator before multiplying, which keeps the
  // products small: (6 * 10) / (4 * 15) shrinks to (1 * 1) / (1 * 1).
  for (auto& ni : n)
    for (auto& di : d) {
      const std::uint32_t gcd = FractionGcd(static_cast<std::int64_t>(ni), static_cast<std::int64_t>(di));
      ni /= gcd;
      di /= gcd;
    }
  // Two 32-bit magnitudes multiply exactly in 64 bits.
  std::uint64_t num = n[0] * n[1], den = d[0] * d[1];
  const std::uint64_t limit = std::numeric_limits<std::int32_t>::max();
  // Halving both parts together roughly keeps the ratio. Rounding up keeps a nonzero part from
  // reaching 0, while a zero denominator stays 0 and is caught after the loop.
  while (num > limit || den > limit) {
    num = (num + 1) / 2;
    den = (den + 1) / 2;
    const std::uint32_t gcd = FractionGcd(static_cast<std::int64_t>(num), static_cast<std::int64_t>(den));
    num /= gcd;
    den /= gcd;
  }
  if (den == 0) {
    *this = Invalid();
    return;
  }
  m_numerator = negative ? -static_cast<std::int32_t>(num) : static_cast<std::int32_t>(num);
  m_denominator = static_cast<std::int32_t>(den);
}

CFraction::CFraction(double value) {
  // Written as a negated range test so that NaN, which fails both comparisons, also becomes
  // invalid.
  if (!(value <= 2147483647.0 && value >= -2147483648.0)) {
    *this = Invalid();
    return;
  }
  const double limit = 214748364.0;
  double scaled = value;
  std::int64_t denominator = 1;
  // Scales by 10 while both parts are below 214748364, so one more step still fits 32 bits.
  // Example: 0.5 ends as 500000000/1000000000, which the constructor reduces to 1/2.
  while (std::fabs(std::trunc(scaled)) < limit && denominator < limit) {
    scaled *= 10;
    denominator *= 10;
  }
  *this = CFraction(static_cast<std::int32_t>(std::trunc(scaled)), static_cast<std::int32_t>(denominator));
}

// An invalid fraction gives 0.0, the same as a real zero, so callers who care must ask IsValid
// first.
double CFraction::ToDouble() const {
  return IsValid() ? static_cast<double>(m_numerator) / m_denominator : 0.0;
}

CFraction& CFraction::operator+=(const CFraction& other) {
  if (!IsValid() || !other.IsValid()) return *this = Invalid();
  // a/b + c/d is (ad + cb) / bd: 1/6 + 1/3 gives 9/18, which FromBig reduces to 1/2.
  const CBigInt ad = CBigInt(m_numerator) * CBigInt(other.m_denominator);
  const CBigInt bc = CBigInt(other.m_numerator) * CBigInt(m_denominator);
  return *this = FromBig(ad + bc, CBigInt(m_denominator) * CBigInt(other.m_denominator));
}

CFraction& CFraction::operator-=(const CFraction& other) {
  if (!IsValid() || !other.IsValid()) return *this = Invalid();
  const CBigInt ad = CBigInt(m_numerator) * CBigInt(other.m_denominator);
  const CBigInt bc = CBigInt(other.m_numerator) * CBigInt(m_denominator);
  return *this = FromBig(ad - bc, CBigInt(m_denominator) * CBigInt(other.m_denominator));
}

CFraction& CFraction::operator*=(const CFraction& other) {
  if (!IsValid() || !other.IsValid()) return *this = Invalid();
  // Signed 64-bit locals matter: dividing a negative 32-bit value by the unsigned gcd would turn
  // it into a large positive one.
  std::int64_t n1 = m_numerator, d1 = m_denominator, n2 = other.m_numerator, d2 = other.m_denominator;
  std::uint32_t g = FractionGcd(n1, d2);
  n1 /= g;
  d2 /= g;
  g = FractionGcd(n2, d1);
  n2 /= g;
  d1 /= g;
  return *this = FromBig(CBigInt(static_cast<std::int32_t>(n1)) * CBigInt(static_cast<std::int32_t>(n2)),
                         CBigInt(static_cast<std::int32_t>(d1)) * CBigInt(static_cast<std::int32_t>(d2)));
}

CFraction& CFraction::operator/=(const CFraction& other) {
  if (!IsValid() || !other.IsValid() || other.m_numerator == 0) return *this = Invalid();
  std::int64_t n1 = m_numerator, d1 = m_denominator, n2 = other.m_numerator, d2 = other.m_denominator;
  // Dividing cancels numerator with numerator and denominator with denominator. For (2/3) / (-4/9)
  // this leaves 3/-2, and FromBig turns it into -3/2.
  std::uint32_t g = FractionGcd(n1, n2);
  n1 /= g;
  n2 /= g;
  g = FractionGcd(d1, d2);
  d1 /= g;
  d2 /= g;
  // (n1 / d1) / (n2 / d2) = (n1 * d2) / (d1 * n2); n2 may carry the sign.
  return *this = FromBig(CBigInt(static_cast<std::int32_t>(n1)) * CBigInt(static_cast<std::int32_t>(d2)),
                         CBigInt(static_cast<std::int32_t>(d1)) * CBigInt(static_cast<std::int32_t>(n2)));
}

void CFraction::ReduceInaccurate(unsigned bits) {
  if (m_numerator == 0 || m_denominator == 0) return;
  const bool negative = m_numerator < 0;
  std::uint64_t n = Magnitude(m_numerator), d = Magnitude(m_denominator);
  auto excess = [bits](std::uint64_t v) {
    unsigned significant = 0;
    while (v >> significant) ++significant;
    return significant > bits ? significant - bits : 0u;
  };
  // Both parts lose the same number of bits, the smaller of the two excesses, to keep the ratio
  // close. With bits 8, 1001/300 has excesses 2 and 1, shifts by 1 to 500/150 and reduces to 10/3.
  const unsigned shift = std::min(excess(n), excess(d));
  n >>= shift;
  d >>= shift;
  // With bits 0 a part can be shifted away entirely; the fraction then stays as it was.
  if (n == 0 || d == 0) return;
  const std::uint32_t gcd = FractionGcd(static_cast<std::int64_t>(n), static_cast<std::int64_t>(d));
  n /= gcd;
  d /= gcd;
  m_numerator = negative ? -static_cast<std::int32_t>(n) : static_cast<std::int32_t>(n);
  m_denominator = static_cast<std::int32_t>(d);
}

// An invalid fraction equals nothing, itself included, so operator!= is true for it.
bool operator==(const CFraction& a, const CFraction& b) {
  return a.IsValid() && b.IsValid() && a.m_numerator == b.m_numerator && a.m_denominator == b.m_denominator;
}

bool operator<(const CFraction& a, const CFraction& b) {
  if (!a.IsValid() || !b.IsValid()) return false;
  // Valid denominators are positive, so cross-multiplying keeps the order: 1/3 < 1/2 because 2 <
  // 3.
  return CBigInt(a.m_numerator) * CBigInt(b.m_denominator) < CBigInt(b.m_numerator) * CBigInt(a.m_denominator);
}

bool operator>(const CFraction& a, const CFraction& b) {
  if (!a.IsValid() || !b.IsValid()) return false;
  return CBigInt(a.m_numerator) * CBigInt(b.m_denominator) > CBigInt(b.m_numerator) * CBigInt(a.m_denominator);
}

// The parts are stored as read, without reducing, so the -1 denominator of an invalid fraction
// survives a Write and Read.
void CFraction::Read(CBinaryStream& stream) {
  std::int32_t n = 0, d = 0;
  stream.ReadInt32(n).ReadInt32(d);
  m_numerator = n;
  m_denominator = d;
}

void CFraction::Write(CBinaryStream& stream) const {
  stream.WriteInt32(m_numerator).WriteInt32(m_denominator);
}
