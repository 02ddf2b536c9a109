// Fraction of two 32-bit integers, kept reduced; an invalid fraction has denominator -1.
#pragma once

#include <cstdint>

class CBinaryStream;

class CFraction {
public:
  CFraction() = default;
  CFraction(std::int32_t numerator, std::int32_t denominator);
  // (n1 * n2) / (d1 * d2), approximated when the exact products do not fit.
  CFraction(std::int32_t n1, std::int32_t n2, std::int32_t d1, std::int32_t d2);
  explicit CFraction(double value);

  static CFraction Invalid() { return CFraction(Raw{}, 0, -1); }

  bool IsValid() const { return m_denominator > 0; }
  std::int32_t GetNumerator() const { return m_numerator; }
  std::int32_t GetDenominator() const { return m_denominator; }
  double ToDouble() const;

  CFraction& operator+=(const CFraction& other);
  CFraction& operator-=(const CFraction& other);
  CFraction& operator*=(const CFraction& other);
  CFraction& operator/=(const CFraction& other);
  // Drops low bits of both parts so that neither needs more than bits bits.
  void ReduceInaccurate(unsigned bits);

  friend CFraction operator+(CFraction a, const CFraction& b) { return a += b; }
  friend CFraction operator-(CFraction a, const CFraction& b) { return a -= b; }
  friend CFraction operator*(CFraction a, const CFraction& b) { return a *= b; }
  friend CFraction operator/(CFraction a, const CFraction& b) { return a /= b; }
  friend bool operator==(const CFraction& a, const CFraction& b);
  friend bool operator!=(const CFraction& a, const CFraction& b) { return !(a == b); }
  friend bool operator<(const CFraction& a, const CFraction& b);
  friend bool operator>(const CFraction& a, const CFraction& b);

  void Read(CBinaryStream& stream);
  void Write(CBinaryStream& stream) const;

private:
  struct Raw {};
  CFraction(Raw, std::int32_t numerator, std::int32_t denominator)
      : m_numerator(numerator), m_denominator(denominator) {}

  std::int32_t m_numerator = 0;
  std::int32_t m_denominator = 1;
};

// Greatest common divisor of the magnitudes; 1 when either is below 2.
std::uint32_t FractionGcd(std::int64_t a, std::int64_t b);
