// Number helpers of the vector writers: no text they write may hold a value
// that is not a number, and no conversion may overflow.
#pragma once

#include <cmath>
#include <limits>
#include <string>

namespace exportnumbers {

// Non-finite values become 0: "%g" of them is text no reader parses.
inline double Finite(double value) { return std::isfinite(value) ? value : 0.0; }

// Truncation towards zero, clamped to the int range; NaN gives 0.
inline int TruncateToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

inline int FloorToInt(double value) { return TruncateToInt(std::floor(value)); }
inline int CeilToInt(double value) { return TruncateToInt(std::ceil(value)); }

// A number as the writers put it in a file: what "%g" (or "%.<n>g")
// writes while that has no exponent, else fixed notation with at most four
// decimals and no trailing zeros; never "-0". The value is first clamped to
// +-limit; non-finite values give "0". PostScript and PDF syntax have no
// exponents, and "%g" loses digits above 999,999.
std::string FixedNumber(double value, double limit, int precision = -1);

}  // namespace exportnumbers
