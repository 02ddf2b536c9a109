// Signed integer of up to 128 bits that carries exact intermediate products for fraction arithmetic.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>

// Kept as a plain 32-bit value whenever it fits, else as up to eight 16-bit
// digits and a sign. A result that would need more than eight digits makes
// the value invalid (and zero).
class CBigInt {
public:
  CBigInt() = default;
  CBigInt(std::int32_t value) : m_value(value) {}  // NOLINT: converts like the built-in integers
  static CBigInt FromUnsigned(std::uint32_t value);
  explicit CBigInt(const char* text);
  explicit CBigInt(double value);

  bool IsValid() const { return m_valid; }
  bool IsMultiWord() const { return m_multi; }
  bool IsNegative() const { return m_multi ? m_negative : m_value < 0; }
  bool IsZero() const { return !m_multi && m_value == 0; }
  std::uint8_t DigitCount() const { return m_multi ? m_length : 0; }
  std::uint16_t Digit(int index) const { return m_multi && index >= 0 && index < m_length ? m_digits[index] : 0; }
  // True when the value fits a signed 32-bit integer.
  bool FitsInt32() const { return !m_multi; }
  std::int32_t ToInt32() const { return m_multi ? 0 : m_value; }

  std::uint32_t ToUInt32() const;
  double ToDouble() const;
  CString GetText() const { return CString(); }

  CBigInt operator-() const;
  CBigInt& operator+=(const CBigInt& other);
  CBigInt& operator-=(const CBigInt& other);
  CBigInt& operator*=(const CBigInt& other);
  CBigInt& operator/=(const CBigInt& other);
  CBigInt& operator%=(const CBigInt& other);
  // Both at once; the quotient truncates toward zero and the remainder takes
  // the dividend's sign. A zero divisor leaves both unchanged.
  static void DivMod(const CBigInt& dividend, const CBigInt& divisor, CBigInt& quotient, CBigInt& remainder);

  friend CBigInt operator+(CBigInt a, const CBigInt& b) { return a += b; }
  friend CBigInt operator-(CBigInt a, const CBigInt& b) { return a -= b; }
  friend CBigInt operator*(CBigInt a, const CBigInt& b) { return a *= b; }
  friend CBigInt operator/(CBigInt a, const CBigInt& b) { return a /= b; }
  friend CBigInt operator%(CBigInt a, const CBigInt& b) { return a %= b; }
  friend bool operator==(const CBigInt& a, const CBigInt& b);
  friend bool operator!=(const CBigInt& a, const CBigInt& b) { return !(a == b); }
  friend bool operator<(const CBigInt& a, const CBigInt& b);
  friend bool operator>(const CBigInt& a, const CBigInt& b) { return b < a; }

  static CBigInt Gcd(const CBigInt& a, const CBigInt& b);

private:
  static constexpr int MAX_DIGITS = 8;
  struct Magnitude;

  static CBigInt FromInt64(std::int64_t value);
  Magnitude GetMagnitude() const;
  void SetMagnitude(const Magnitude& magnitude, bool negative);

  std::int32_t m_value = 0;
  std::uint16_t m_digits[MAX_DIGITS] = {};
  std::uint8_t m_length = 0;
  bool m_negative = false;
  bool m_multi = false;
  bool m_valid = true;
};
