// Number formatting and parsing, random numbers and checked conversions that
// behave as the original 32-bit C runtime did, whatever the C locale says.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

// printf-family formatting with the original runtime's output:
//  - %e/%E and the exponent style of %g/%G write at least three exponent
//    digits ("1.234560e+005"); the decimal point is always '.'.
//  - Digits come from the value's 17 significant digits, rounded half up in
//    decimal: exact ties go away from zero ("%.0f" of 2.5 is "3", "%.2f" of
//    0.125 is "0.13") and digits past the 17th print as zeros.
//  - Infinity and NaN print as "1.#INF", "-1.#INF", "1.#QNAN" (sign clear)
//    and "-1.#IND" (sign set), the text after the point padded with zeros to
//    the precision ("1.#INF00" for %f, "1.#INF00e+000" for %e); a precision
//    shorter than the tag does not cut it.
//  - Length modifiers: h (16 bits; hs is a narrow string), l and L, ll, I64,
//    I32 and I (pointer size). %ld/%lu/%lx read the caller's C++ long, which
//    is 64 bits here, and keep its low 32 bits because long was 32 bits on the
//    original; use %lld or %I64d for 64-bit values (the compiler's format
//    check knows %lld but not %I64d).
//  - %ls/%S/%lc/%C take char16_t text; each character becomes its byte when
//    it is ASCII and '?' otherwise. %s and %ls print "(null)" for nullptr.
//  - The '0' flag pads strings and characters with zeros too.
//  - %p prints the pointer as uppercase hex, two digits per byte.
//  - %n consumes its pointer and writes nothing through it.
//  - A character after '%' that is no conversion is copied as it stands.
//  - Widths and precisions above 65536 count as 65536.
std::string CrtFormatV(const char* format, va_list args);
std::string CrtFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends what "%.<precision>f" writes of value, the same characters
// CrtFormat gives, without a format string to read: layouts write such
// numbers into formulas for thousands of topics at a time. A negative
// precision is 6, as "%f" has it.
void CrtAppendFixed(std::string& out, double value, int precision = 6);

// What CrtAppendFixed writes of a value, held without an allocation for the
// values layouts write: a layout reads the offsets stored in every topic's
// formulas against it. The view lives as long as the object.
class CrtFixedText {
 public:
  explicit CrtFixedText(double value, int precision = 6);
  CrtFixedText(const CrtFixedText&) = delete;
  CrtFixedText& operator=(const CrtFixedText&) = delete;

  std::string_view View() const { return m_View; }

 private:
  char m_Short[40];
  std::string m_Long;
  std::string_view m_View;
};

// Decimal text to double: leading whitespace, an optional sign, digits with
// an optional '.', and an optional exponent ('e' without digits is left
// unread). Hex forms, "inf" and "nan" are not numbers here. Overflow gives
// +-HUGE_VAL and underflow 0, both with errno set to ERANGE. *end (when end is
// not null) points after the last character used, or at text when nothing
// was read.
double CrtStrtod(const char* text, char** end);
double CrtAtof(const char* text);

// Integer parsing with a 32-bit long, the width stored numbers were written
// with. Base 0 picks 16 for a
// "0x" prefix, 8 for a leading 0 and 10 otherwise; a base outside 0 and
// 2..36 reads nothing. Overflow clamps (strtol to LONG's range, strtoul to
// 0xFFFFFFFF) and sets errno to ERANGE; strtoul negates a '-' value modulo
// 2^32. atoi and atol read base 10 with strtol's clamp.
LONG CrtStrtol(const char* text, char** end, int base);
DWORD CrtStrtoul(const char* text, char** end, int base);
int CrtAtoi(const char* text);
LONG CrtAtol(const char* text);

// The classic linear congruential generator, one state for the process: the
// UI thread is the only caller, and a shared state is what makes a seeded
// sequence repeat as it did.
constexpr int CRT_RAND_MAX = 0x7FFF;
void CrtSrand(unsigned int seed);
int CrtRand();

// Double to int without undefined behaviour. A value whose truncation (or
// rounding, for CrtRound) does not fit 32 bits, and NaN, give INT_MIN: the
// "integer indefinite" a cast produced on the original.
int CrtDoubleToInt(double value);                  // truncates toward zero
bool CrtTryDoubleToInt(double value, int* out);    // false, *out untouched, when it does not fit
LONG CrtRound(double value);                       // half away from zero
