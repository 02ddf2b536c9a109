// The original runtime's printf, strtod/strtol, rand and checked conversions,
// built on std::to_chars/from_chars so that the C locale never matters.
#include "platform/base/CrtCompat.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// No real format needs more; a stray '*' argument must not ask for gigabytes.
constexpr int kMaxField = 65536;

enum class ArgSize { Default, Short, Long, LongDouble, LongLong, Int32, Pointer };

struct FieldSpec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
  ArgSize size = ArgSize::Default;
};

// Holds a copy of the caller's list so that va_arg can run in helpers
// through a pointer, which a va_list parameter does not allow portably.
struct Args {
  va_list list;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void Emit(std::string& out, const FieldSpec& spec, std::string_view prefix, std::string_view body) {
  const std::size_t length = prefix.size() + body.size();
  const std::size_t pad = static_cast<std::size_t>(spec.width) > length ? spec.width - length : 0;
  if (spec.left) {
    out += prefix;
    out += body;
    out.append(pad, ' ');
  } else if (spec.zero) {
    out += prefix;
    out.append(pad, '0');
    out += body;
  } else {
    out.append(pad, ' ');
    out += prefix;
    out += body;
  }
}

std::string_view SignPrefix(const FieldSpec& spec, bool negative) {
  if (negative) return "-";
  if (spec.plus) return "+";
  if (spec.space) return " ";
  return {};
}

void FormatInteger(std::string& out, FieldSpec spec, std::uint64_t magnitude, bool negative, char conversion) {
  const bool isSigned = conversion == 'd' || conversion == 'i';
  const unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
  const char* digitChars = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";

  char reversed[64];
  int count = 0;
  for (std::uint64_t v = magnitude; v != 0; v /= base) reversed[count++] = digitChars[v % base];

  std::string body;
  const int minDigits = spec.precision >= 0 ? spec.precision : 1;
  if (count < minDigits) body.append(minDigits - count, '0');
  while (count > 0) body += reversed[--count];
  if (spec.precision >= 0) spec.zero = false;

  std::string_view prefix;
  if (isSigned) {
    prefix = SignPrefix(spec, negative);
  } else if (spec.alternate && magnitude != 0) {
    if (conversion == 'x') prefix = "0x";
    if (conversion == 'X') prefix = "0X";
    if (conversion == 'o' && body.front() != '0') body.insert(body.begin(), '0');
  }
  Emit(out, spec, prefix, body);
}

void ReadInteger(Args& args, const FieldSpec& spec, char conversion, std::uint64_t* magnitude, bool* negative) {
  *negative = false;
  if (conversion == 'd' || conversion == 'i') {
    std::int64_t v = 0;
    switch (spec.size) {
      case ArgSize::Short: v = static_cast<short>(va_arg(args.list, int)); break;
      case ArgSize::Long: v = static_cast<std::int32_t>(va_arg(args.list, long)); break;
      case ArgSize::LongLong: v = va_arg(args.list, long long); break;
      case ArgSize::Pointer: v = va_arg(args.list, std::intptr_t); break;
      default: v = va_arg(args.list, int); break;
    }
    *negative = v < 0;
    *magnitude = *negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    return;
  }
  switch (spec.size) {
    case ArgSize::Short: *magnitude = static_cast<unsigned short>(va_arg(args.list, unsigned int)); break;
    case ArgSize::Long: *magnitude = static_cast<std::uint32_t>(va_arg(args.list, unsigned long)); break;
    case ArgSize::LongLong: *magnitude = va_arg(args.list, unsigned long long); break;
    case ArgSize::Pointer: *magnitude = va_arg(args.list, std::uintptr_t); break;
    default: *magnitude = va_arg(args.list, unsigned int); break;
  }
}

// A finite non-negative value as decimal digits: digits[0] stands at the
// 10^exponent place and digits past count are zeros. The original printed
// from 17 significant digits and rounded them half up, so exact ties go away
// from zero ("%.0f" of 2.5 is "3") and digits past the 17th print as zeros.
struct Decimal {
  char digits[17];
  int count = 0;
  int exponent = 0;

  char At(int place) const {
    const int index = exponent - place;
    return index >= 0 && index < count ? digits[index] : '0';
  }
};

// The digits of a magnitude between 1e-5 and 1e17, worked out exactly in
// 128-bit integers: numbers a layout writes are there, and to_chars with a
// precision takes several times as long. False, with decimal untouched,
// outside that range and where the exact value lies halfway between two
// 17-digit numbers, whose rounding is left to to_chars.
constexpr auto kPowersOfTen = [] {
  std::array<unsigned __int128, 23> powers{};
  unsigned __int128 power = 1;
  for (unsigned __int128& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

bool SeventeenDigitsExactly(double magnitude, Decimal& decimal) {
  if (!(magnitude >= 1e-5 && magnitude < 1e17)) return false;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  // magnitude = mantissa * 2^-shift, exactly; 0 <= shift <= 70 here.
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - biased;
  if (shift < 0) return false;
  constexpr std::uint64_t kLow = 10000000000000000ULL;  // 10^16
  constexpr std::uint64_t kHigh = 10 * kLow;
  // The power of ten: log10(2) is a little over 0.30103, so the estimate
  // is off by at most one, which the check below mends.
  int exponent = static_cast<int>(std::floor((52 - shift) * 0.30102999566398120));
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int scale = 16 - exponent;  // 0 <= scale <= 22: mantissa * 10^scale fits 128 bits
    if (scale < 0 || scale > 22) return false;
    const unsigned __int128 scaled = mantissa * kPowersOfTen[scale];
    const unsigned __int128 whole = scaled >> shift;
    if (whole >= kHigh) {
      ++exponent;
      continue;
    }
    if (whole < kLow) {
      --exponent;
      continue;
    }
    const unsigned __int128 rest = scaled - (whole << shift);
    const unsigned __int128 half = shift > 0 ? static_cast<unsigned __int128>(1) << (shift - 1) : 0;
    if (shift > 0 && rest == half) return false;
    std::uint64_t digits = static_cast<std::uint64_t>(whole);
    if (shift > 0 && rest > half) ++digits;
    if (digits == kHigh) {
      digits = kLow;
      ++exponent;
    }
    for (int i = 16; i >= 0; --i) {
      decimal.digits[i] = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
    decimal.count = 17;
    decimal.exponent = exponent;
    return true;
  }
  return false;
}

Decimal SeventeenDigits(double magnitude) {
  if (Decimal exact; SeventeenDigitsExactly(magnitude, exact)) return exact;
  // to_chars writes "d.dddddddddddddddde+dd", correctly rounded.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 16);
  Decimal decimal;
  decimal.digits[0] = text[0];
  std::memcpy(decimal.digits + 1, text + 2, 16);
  decimal.count = 17;
  int exponent = 0;
  for (const char* p = text + 20; p < result.ptr; ++p) exponent = exponent * 10 + (*p - '0');
  decimal.exponent = text[19] == '-' ? -exponent : exponent;
  return decimal;
}

void RoundToDigits(Decimal& decimal, int significant) {
  if (significant >= decimal.count) return;
  if (significant < 0) {
    decimal.count = 0;
    return;
  }
  const bool up = decimal.digits[significant] >= '5';
  decimal.count = significant;
  if (!up) return;
  int i = significant - 1;
  while (i >= 0 && decimal.digits[i] == '9') decimal.digits[i--] = '0';
  if (i >= 0) {
    ++decimal.digits[i];
    return;
  }
  decimal.digits[0] = '1';
  decimal.count = std::max(significant, 1);
  ++decimal.exponent;
}

std::string LayOutFixed(const Decimal& decimal, int precision, bool alternate) {
  std::string text;
  for (int place = std::max(decimal.exponent, 0); place >= 0; --place) text += decimal.At(place);
  if (precision > 0 || alternate) text += '.';
  for (int place = -1; place >= -precision; --place) text += decimal.At(place);
  return text;
}

std::string LayOutScientific(const Decimal& decimal, int precision, bool alternate) {
  std::string text(1, decimal.At(decimal.exponent));
  if (precision > 0 || alternate) text += '.';
  for (int i = 1; i <= precision; ++i) text += decimal.At(decimal.exponent - i);
  text += decimal.exponent < 0 ? "e-" : "e+";
  const int exponent = std::abs(decimal.exponent);
  if (exponent < 100) text += '0';
  if (exponent < 10) text += '0';
  text += std::to_string(exponent);
  return text;
}

void StripTrailingZeros(std::string& text) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return;
  std::size_t e = text.find('e');
  if (e == std::string::npos) e = text.size();
  std::size_t last = e;
  while (last > point + 1 && text[last - 1] == '0') --last;
  if (last == point + 1) last = point;
  text.erase(last, e - last);
}

std::string FormatFinite(double magnitude, const FieldSpec& spec, char style) {
  const int precision = spec.precision < 0 ? 6 : spec.precision;
  Decimal decimal = SeventeenDigits(magnitude);
  if (style == 'f') {
    RoundToDigits(decimal, decimal.exponent + 1 + precision);
    return LayOutFixed(decimal, precision, spec.alternate);
  }
  if (style == 'e') {
    RoundToDigits(decimal, precision + 1);
    return LayOutScientific(decimal, precision, spec.alternate);
  }
  const int significant = precision == 0 ? 1 : precision;
  RoundToDigits(decimal, significant);
  std::string text = decimal.exponent >= -4 && decimal.exponent < significant
                         ? LayOutFixed(decimal, significant - 1 - decimal.exponent, spec.alternate)
                         : LayOutScientific(decimal, significant - 1, spec.alternate);
  if (!spec.alternate) StripTrailingZeros(text);
  return text;
}

// The original printed these as a digit, a point and a tag in place of the
// fraction, padded with zeros like one.
std::string FormatNonFinite(double value, const FieldSpec& spec, char style) {
  std::string text = std::isinf(value) ? "1.#INF" : std::signbit(value) ? "1.#IND" : "1.#QNAN";
  if (style != 'g') {
    const std::size_t fraction = text.size() - 2;
    const std::size_t precision = spec.precision < 0 ? 6 : spec.precision;
    if (precision > fraction) text.append(precision - fraction, '0');
  }
  if (style == 'e') text += "e+000";
  return text;
}

void FormatFloat(std::string& out, const FieldSpec& spec, double value, char conversion) {
  const bool upper = conversion == 'E' || conversion == 'G';
  const char style = static_cast<char>(conversion | 0x20);
  const bool negative = std::signbit(value);
  std::string body = std::isfinite(value) ? FormatFinite(std::fabs(value), spec, style)
                                          : FormatNonFinite(value, spec, style);
  if (upper) {
    const std::size_t e = body.find('e');
    if (e != std::string::npos) body[e] = 'E';
  }
  Emit(out, spec, SignPrefix(spec, negative), body);
}

char NarrowChar(unsigned value) { return value < 0x80 ? static_cast<char>(value) : '?'; }

void FormatString(std::string& out, const FieldSpec& spec, Args& args, bool wide) {
  const std::size_t limit = spec.precision < 0 ? SIZE_MAX : static_cast<std::size_t>(spec.precision);
  std::string body;
  if (wide) {
    const char16_t* text = va_arg(args.list, const char16_t*);
    if (text == nullptr) {
      body = "(null)";
    } else {
      for (std::size_t i = 0; i < limit && text[i] != 0; ++i) body += NarrowChar(text[i]);
    }
  } else {
    const char* text = va_arg(args.list, const char*);
    if (text == nullptr) text = "(null)";
    body.assign(text, spec.precision < 0 ? std::strlen(text) : strnlen(text, limit));
  }
  if (body.size() > limit) body.resize(limit);
  Emit(out, spec, {}, body);
}

// Parses flags, width, precision and size after a '%'; returns the position
// of the conversion character.
const char* ParseFieldSpec(const char* p, Args& args, FieldSpec* spec) {
  for (;; ++p) {
    if (*p == '-') spec->left = true;
    else if (*p == '+') spec->plus = true;
    else if (*p == ' ') spec->space = true;
    else if (*p == '#') spec->alternate = true;
    else if (*p == '0') spec->zero = true;
    else break;
  }
  if (*p == '*') {
    long long width = va_arg(args.list, int);
    if (width < 0) {
      spec->left = true;
      width = -width;
    }
    spec->width = static_cast<int>(std::min<long long>(width, kMaxField));
    ++p;
  } else {
    for (; IsDigit(*p); ++p) spec->width = std::min(spec->width * 10 + (*p - '0'), kMaxField);
  }
  if (*p == '.') {
    ++p;
    spec->precision = 0;
    if (*p == '*') {
      const int precision = va_arg(args.list, int);
      spec->precision = precision < 0 ? -1 : std::min(precision, kMaxField);
      ++p;
    } else {
      for (; IsDigit(*p); ++p) spec->precision = std::min(spec->precision * 10 + (*p - '0'), kMaxField);
    }
  }
  if (*p == 'h') {
    spec->size = ArgSize::Short;
    while (*p == 'h') ++p;
  } else if (*p == 'l') {
    spec->size = ArgSize::Long;
    if (*++p == 'l') {
      spec->size = ArgSize::LongLong;
      ++p;
    }
  } else if (*p == 'L') {
    spec->size = ArgSize::LongDouble;
    ++p;
  } else if (*p == 'I') {
    ++p;
    if (p[0] == '6' && p[1] == '4') {
      spec->size = ArgSize::LongLong;
      p += 2;
    } else if (p[0] == '3' && p[1] == '2') {
      spec->size = ArgSize::Int32;
      p += 2;
    } else {
      spec->size = ArgSize::Pointer;
    }
  }
  if (spec->left) spec->zero = false;
  return p;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return INT_MAX;
}

struct ParsedInteger {
  bool negative = false;
  std::uint64_t magnitude = 0;  // saturates just above 32 bits
  bool valid = false;
};

ParsedInteger ParseInteger(const char* text, char** end, int base) {
  ParsedInteger parsed;
  const char* p = text;
  if (end) *end = const_cast<char*>(text);
  if (text == nullptr || base < 0 || base == 1 || base > 36) return parsed;
  while (IsSpace(*p)) ++p;
  if (*p == '+' || *p == '-') parsed.negative = *p++ == '-';
  const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16;
  if (base == 0) base = hexPrefix ? 16 : p[0] == '0' ? 8 : 10;
  if (base == 16 && hexPrefix) p += 2;
  constexpr std::uint64_t kSaturated = std::uint64_t{1} << 33;
  const char* first = p;
  for (int digit; (digit = DigitValue(*p)) < base; ++p) {
    parsed.magnitude = std::min(parsed.magnitude * base + digit, kSaturated);
  }
  if (p == first) return parsed;
  parsed.valid = true;
  if (end) *end = const_cast<char*>(p);
  return parsed;
}

unsigned int g_randState = 1;

bool FitsInt(double truncated) { return truncated > -2147483649.0 && truncated < 2147483648.0; }

}  // namespace

std::string CrtFormatV(const char* format, va_list list) {
  std::string out;
  if (format == nullptr) return out;
  Args args;
  va_copy(args.list, list);
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    FieldSpec spec;
    p = ParseFieldSpec(p + 1, args, &spec);
    const char conversion = *p;
    if (conversion == '\0') break;
    ++p;
    switch (conversion) {
      case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': {
        std::uint64_t magnitude = 0;
        bool negative = false;
        ReadInteger(args, spec, conversion, &magnitude, &negative);
        FormatInteger(out, spec, magnitude, negative, conversion);
        break;
      }
      case 'e': case 'E': case 'f': case 'g': case 'G': {
        const double value = spec.size == ArgSize::LongDouble
                                 ? static_cast<double>(va_arg(args.list, long double))
                                 : va_arg(args.list, double);
        FormatFloat(out, spec, value, conversion);
        break;
      }
      case 'c': case 'C': {
        const bool wide = spec.size == ArgSize::Long || (conversion == 'C' && spec.size != ArgSize::Short);
        const int value = va_arg(args.list, int);
        const char ch = wide ? NarrowChar(static_cast<char16_t>(value)) : static_cast<char>(value);
        Emit(out, spec, {}, std::string_view(&ch, 1));
        break;
      }
      case 's': case 'S': {
        const bool wide = spec.size == ArgSize::Long || (conversion == 'S' && spec.size != ArgSize::Short);
        FormatString(out, spec, args, wide);
        break;
      }
      case 'p': {
        FieldSpec pointer = spec;
        pointer.precision = 2 * sizeof(void*);
        FormatInteger(out, pointer, reinterpret_cast<std::uintptr_t>(va_arg(args.list, void*)), false, 'X');
        break;
      }
      case 'n':
        va_arg(args.list, void*);
        break;
      default:
        out += conversion;
        break;
    }
  }
  va_end(args.list);
  return out;
}

namespace {

// Room for what WriteNearestFixed writes: a sign, up to sixteen digits, the
// point and up to fifteen leading zeros.
constexpr std::size_t kNearestFixedRoom = 40;

constexpr auto kDoublePowersOfTen = [] {
  std::array<double, 16> powers{};
  double power = 1.0;
  for (double& entry : powers) {
    entry = power;
    power *= 10.0;
  }
  return powers;
}();

// Writes value's fixed text backwards from end, when the whole number of
// units of the last place it rounds to is certain without its 17 digits,
// and answers where the text starts; null, writing nothing, for any other
// value. Certain are:
//  - a value whose value * 10^precision is exactly a whole number below
//    2^53, as the places a layout computes mostly are (sums of halves,
//    quarters and sixteenths of a spacing). Such a value has at most
//    sixteen significant digits, all of them shown: the seventeen digits it
//    starts from and their rounding change none of them.
//  - a value of 1 to 2^40 units more than a thousandth of a unit from a
//    tie. Its 17 digits lie within 6e-5 units of it and the product below
//    within 2^-13 units, so both round to the same whole number.
char* WriteNearestFixed(char* end, double value, int precision) {
  constexpr int kMostPlaces = 15;
  if (precision > kMostPlaces || !std::isfinite(value)) return nullptr;
  const double scale = kDoublePowersOfTen[static_cast<std::size_t>(precision)];
  const double scaled = value * scale;
  const double magnitude = std::fabs(scaled);
  std::uint64_t whole = 0;
  // The product is exact only when its rounding error is zero.
  if (std::fma(value, scale, -scaled) == 0.0 && magnitude <= 9007199254740992.0 &&
      magnitude == std::trunc(magnitude)) {
    whole = static_cast<std::uint64_t>(magnitude);
  } else if (magnitude >= 1.0 && magnitude < 1099511627776.0) {
    constexpr double kTieMargin = 1e-3;
    whole = static_cast<std::uint64_t>(magnitude);
    const double fraction = magnitude - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) < kTieMargin) return nullptr;
    if (fraction > 0.5) ++whole;
  } else {
    return nullptr;
  }
  char* p = end;
  for (int place = 0; place < precision; ++place) {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  }
  if (precision > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (std::signbit(value)) *--p = '-';
  return p;
}

}  // namespace

void CrtAppendFixed(std::string& out, double value, int precision) {
  if (precision < 0) precision = 6;
  char nearest[kNearestFixedRoom];
  if (const char* start = WriteNearestFixed(nearest + sizeof nearest, value, precision)) {
    out.append(start, static_cast<std::size_t>(nearest + sizeof nearest - start));
    return;
  }
  Decimal decimal;
  if (std::isfinite(value)) {
    decimal = SeventeenDigits(std::fabs(value));
    RoundToDigits(decimal, decimal.exponent + 1 + precision);
  }
  // Numbers as layouts write them fit a small buffer; the rest (huge
  // values, long precisions, infinities and NaN) take the formatter's way.
  constexpr int kLongest = 64;
  if (!std::isfinite(value) || decimal.exponent > kLongest || precision > kLongest) {
    FieldSpec spec;
    spec.precision = std::min(precision, kMaxField);
    FormatFloat(out, spec, value, 'f');
    return;
  }
  char text[2 * kLongest + 4];
  char* p = text;
  if (std::signbit(value)) *p++ = '-';
  for (int place = std::max(decimal.exponent, 0); place >= 0; --place) *p++ = decimal.At(place);
  if (precision > 0) *p++ = '.';
  for (int place = -1; place >= -precision; --place) *p++ = decimal.At(place);
  out.append(text, p);
}

CrtFixedText::CrtFixedText(double value, int precision) {
  static_assert(sizeof m_Short == kNearestFixedRoom);
  if (precision < 0) precision = 6;
  if (const char* start = WriteNearestFixed(m_Short + sizeof m_Short, value, precision)) {
    m_View = std::string_view(start, static_cast<std::size_t>(m_Short + sizeof m_Short - start));
    return;
  }
  CrtAppendFixed(m_Long, value, precision);
  m_View = m_Long;
}

std::string CrtFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = CrtFormatV(format, args);
  va_end(args);
  return out;
}

double CrtStrtod(const char* text, char** end) {
  if (end) *end = const_cast<char*>(text);
  if (text == nullptr) return 0.0;
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* mantissa = p;

  // The decimal order of the first significant digit tells overflow from
  // underflow when from_chars reports the value out of range.
  long long order = 0;
  bool seenSignificant = false;
  int digits = 0;
  for (; IsDigit(*p); ++p, ++digits) {
    seenSignificant = seenSignificant || *p != '0';
    if (seenSignificant) ++order;
  }
  if (*p == '.') {
    for (++p; IsDigit(*p); ++p, ++digits) {
      if (!seenSignificant && *p == '0') --order;
      seenSignificant = seenSignificant || *p != '0';
    }
  }
  if (digits == 0) return 0.0;

  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    const bool negativeExponent = *q == '-';
    if (*q == '+' || *q == '-') ++q;
    if (IsDigit(*q)) {
      long long exponent = 0;
      for (; IsDigit(*q); ++q) exponent = std::min(exponent * 10 + (*q - '0'), 1000000000LL);
      order += negativeExponent ? -exponent : exponent;
      p = q;
    }
  }
  if (end) *end = const_cast<char*>(p);

  double value = 0.0;
  const auto result = std::from_chars(mantissa, p, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    errno = ERANGE;
    value = order > 0 ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

double CrtAtof(const char* text) { return CrtStrtod(text, nullptr); }

LONG CrtStrtol(const char* text, char** end, int base) {
  const ParsedInteger parsed = ParseInteger(text, end, base);
  if (!parsed.valid) return 0;
  const std::uint64_t limit = parsed.negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  if (parsed.magnitude > limit) {
    errno = ERANGE;
    return parsed.negative ? INT32_MIN : INT32_MAX;
  }
  const auto magnitude = static_cast<std::int64_t>(parsed.magnitude);
  return static_cast<LONG>(parsed.negative ? -magnitude : magnitude);
}

DWORD CrtStrtoul(const char* text, char** end, int base) {
  const ParsedInteger parsed = ParseInteger(text, end, base);
  if (!parsed.valid) return 0;
  if (parsed.magnitude > UINT32_MAX) {
    errno = ERANGE;
    return UINT32_MAX;
  }
  const auto magnitude = static_cast<DWORD>(parsed.magnitude);
  return parsed.negative ? 0u - magnitude : magnitude;
}

int CrtAtoi(const char* text) { return CrtStrtol(text, nullptr, 10); }

LONG CrtAtol(const char* text) { return CrtStrtol(text, nullptr, 10); }

void CrtSrand(unsigned int seed) { g_randState = seed; }

int CrtRand() {
  g_randState = g_randState * 214013u + 2531011u;
  return static_cast<int>((g_randState >> 16) & CRT_RAND_MAX);
}

int CrtDoubleToInt(double value) {
  int result = INT_MIN;
  CrtTryDoubleToInt(value, &result);
  return result;
}

bool CrtTryDoubleToInt(double value, int* out) {
  if (!FitsInt(value)) return false;  // NaN fails every comparison
  *out = static_cast<int>(value);
  return true;
}

LONG CrtRound(double value) { return CrtDoubleToInt(std::round(value)); }

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  std::int64_t quotient = product / denominator;
  const std::int64_t remainder = product % denominator;
  if (2 * std::llabs(remainder) >= std::llabs(static_cast<std::int64_t>(denominator))) {
    quotient += (product < 0) == (denominator < 0) ? 1 : -1;
  }
  if (quotient < INT_MIN || quotient > INT_MAX) return -1;
  return static_cast<int>(quotient);
}
