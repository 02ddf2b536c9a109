// Tests for the runtime-compatible formatting, parsing, rand and conversions.
#include "platform/base/CrtCompat.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>
#include <limits>
#include <locale.h>

namespace {

// Goes through the va_list entry point without the compiler's printf check,
// which does not know the original's I64, hs and char16_t %ls forms.
std::string Fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = CrtFormatV(format, args);
  va_end(args);
  return out;
}

// One conversion and its exact text. The format has to consume exactly one double, since the value
// is passed as the sole argument.
struct DoubleCase {
  const char* format;
  double value;
  const char* expected;
};

// Exponents have at least three digits. Rounding works on 17 significant digits with halves away
// from zero: 2.5 gives "3", but 2.675 is held as 2.6749999999999998 and gives "2.67". Digits past
// the seventeenth print as zeros, as in 1e23. Infinity and NaN marks are padded with zeros up to
// the precision and never cut: "%f" gives "1.#INF00", while "%9.2f" still writes all of "1.#INF"
// after three spaces.
constexpr DoubleCase kDoubleCases[] = {
    {"%e", 123456.0, "1.234560e+005"},
    {"%0.4e", 5e6, "5.0000e+006"},
    {"%E", 0.000123, "1.230000E-004"},
    {"%e", 1e300, "1.000000e+300"},
    {"%e", 0.0, "0.000000e+000"},
    {"%.0e", 15000.0, "2e+004"},
    {"%#.0e", 12345.0, "1.e+004"},
    {"%.2e", 9.999, "1.00e+001"},
    {"%g", 1e20, "1e+020"},
    {"%g", 1e-5, "1e-005"},
    {"%g", 123456789.0, "1.23457e+008"},
    {"%g", 0.0001, "0.0001"},
    {"%g", 100000.0, "100000"},
    {"%g", 1000000.0, "1e+006"},
    {"%g", 999999.5, "1e+006"},
    {"%g", 99999.96, "100000"},
    {"%g", 99999.95, "99999.9"},
    {"%g", 0.0, "0"},
    {"%g", 2.5, "2.5"},
    {"%G", 1e-10, "1E-010"},
    {"%#g", 1.5, "1.50000"},
    {"%#g", 1e6, "1.00000e+006"},
    {"%.3g", 3.14159, "3.14"},
    {"%.0g", 0.25, "0.3"},
    {"%.15g", 0.1, "0.1"},
    {"%.17g", 0.1, "0.10000000000000001"},
    {"%f", -0.0, "-0.000000"},
    {"%g", -0.0, "-0"},
    {"%f", 1e20, "100000000000000000000.000000"},
    {"%f", 1e23, "99999999999999992000000.000000"},
    {"%.20f", 0.1, "0.10000000000000001000"},
    {"%f", 0.00000051, "0.000001"},
    {"%f", 0.00000049, "0.000000"},
    {"%.0f", 0.5, "1"},
    {"%.0f", 2.5, "3"},
    {"%.0f", -2.5, "-3"},
    {"%.2f", 0.125, "0.13"},
    {"%.2f", 2.675, "2.67"},
    {"%.0f", 9.5, "10"},
    {"%#.0f", 3.0, "3."},
    {"%lf", 1.25, "1.250000"},
    {"%10.3f", -3.14159, "    -3.142"},
    {"%-10.1f|", 2.25, "2.3       |"},
    {"%010.2f", -1.5, "-000001.50"},
    {"%+.1f", 1.0, "+1.0"},
    {"% .1f", 1.0, " 1.0"},
    {"%+e", 0.0, "+0.000000e+000"},
    {"%f", HUGE_VAL, "1.#INF00"},
    {"%f", -HUGE_VAL, "-1.#INF00"},
    {"%e", HUGE_VAL, "1.#INF00e+000"},
    {"%E", HUGE_VAL, "1.#INF00E+000"},
    {"%g", -HUGE_VAL, "-1.#INF"},
    {"%.8f", HUGE_VAL, "1.#INF0000"},
    {"%f", std::numeric_limits<double>::quiet_NaN(), "1.#QNAN0"},
    {"%f", -std::numeric_limits<double>::quiet_NaN(), "-1.#IND00"},
    {"%9.2f", HUGE_VAL, "   1.#INF"},
};

TEST(CrtFormat, FloatingPointMatchesTheOriginalRuntime) {
  for (const DoubleCase& c : kDoubleCases) {
    EXPECT_EQ(Fmt(c.format, c.value), c.expected) << c.format << " of " << c.value;
  }
}

// The direct fixed-point writer must give the formatter's characters for
// every value a formula can carry, including those its buffer cannot hold.
TEST(CrtAppendFixed, WritesWhatPercentFWrites) {
  // The small values lie on either side of rounding to one unit in the sixth decimal, the nines
  // carry into a new leading digit, and the large ones run from 65 digits up to the largest
  // double.
  const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 2.5, -2.5, 0.125, 1.0 / 3.0, -2.0 / 3.0, 123.456789,
                           0.0000005, 0.00000049999, -0.0000004, 0.9999995, 9.9999995, 999999.9999995, 1e-300,
                           -1e-300, 5e-324, 1e15 + 0.3, 123456789012345678.0, 1e20, 1e23, 1e64, 9.999999e64, 1e65,
                           -1e100, 1.7976931348623157e308, 0.1 + 0.2, 12.3450005, 72.0 * 0.45,
                           HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN()};
  // A negative precision counts as none given, so -1 must produce six decimals. The values 64, 65
  // and 80 ask for more decimals than a double has digits.
  const int precisions[] = {-1, 0, 1, 2, 6, 10, 17, 20, 64, 65, 80};
  for (const double value : values) {
    for (const int precision : precisions) {
      // Starting from existing text shows that the writer appends and leaves what was there alone.
      std::string written = "Parent.Width*";
      CrtAppendFixed(written, value, precision);
      EXPECT_EQ(written, "Parent.Width*" + CrtFormat("%.*f", precision, value))
          << "value " << value << ", precision " << precision;
    }
  }
  std::string plain;
  // Without a precision the default is six decimals, and negative zero keeps its sign.
  CrtAppendFixed(plain, -0.0);
  EXPECT_EQ(plain, "-0.000000");
}

// Places a layout computes are mostly exact in few decimals, which the
// writer takes a short way for; its edges are 2^53 and the fifteenth
// decimal, and values just off an exact one must still take the long way.
TEST(CrtAppendFixed, ExactPlacesWriteWhatPercentFWrites) {
  std::vector<double> values = {493.75, -370.3125, 123.4375, -0.0625, 0.5, 1e-6, -1e-6, 3.0517578125e-05,
                                9007199254740992.0, -9007199254740992.0, 9007199254740994.0, 4503599627370495.5,
                                9007199254.740992, 0.000001, 1.5e-15, 1e15, 1e15 + 1.0, 99999999.999999};
  // A fixed seed makes each run draw the same values, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition, which the generator relies on.
  unsigned state = 73;
  const auto draw = [&state] {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  for (int i = 0; i < 5000; ++i) {
    // Gives multiples of 1/16 from -62500 to 62499.9375. They are exact in binary and need at most
    // four decimals.
    const double sixteenths = (static_cast<double>(draw() % 2000000) - 1000000.0) / 16.0;
    values.push_back(sixteenths);
    // The next representable double looks almost the same but is no longer exact in a few
    // decimals, so taking the short way for it would hide the difference at high precisions.
    values.push_back(std::nextafter(sixteenths, HUGE_VAL));
    values.push_back(sixteenths * 1e-6);
  }
  for (const double value : values) {
    // Runs one past the fifteenth decimal, so both sides of that limit are covered.
    for (int precision = 0; precision <= 16; ++precision) {
      std::string written;
      CrtAppendFixed(written, value, precision);
      // Stops at the first mismatch. With some 15,000 values at 17 precisions each, reporting
      // every one would bury the cause.
      ASSERT_EQ(written, CrtFormat("%.*f", precision, value)) << "value " << value << ", precision " << precision;
    }
  }
}

// Values that are not exact in their decimals are written from the whole
// number of units they lie nearest to, away from a tie and below 2^40
// units; at a tie, within a thousandth of a unit of one, past 2^40 units
// and below one unit they take the long way. The held text is the same.
TEST(CrtAppendFixed, NearestPlacesWriteWhatPercentFWrites) {
  // The first four values straddle 2^40, which is 1099511627776. The next ones lie just below one
  // unit at precision 0.
  std::vector<double> values = {1099511627775.4, 1099511627775.6, 1099511627776.3, 1099511627777.7, 0.4, 0.6, -0.7,
                                1.0 - 1e-12, 0.1 + 0.2, 72.0 * 0.45, 12.3450005, 2.0 / 3.0, -1e6 / 7.0,
                                // Past 2^40 units their 17 digits may round the other way.
                                761046653499852.2, 6483675407942.73};
  unsigned state = 91;
  const auto draw = [&state] {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  for (int i = 0; i < 1500; ++i) {
    const double units = static_cast<double>(draw() % 4000000) - 2000000.0;
    // The offsets are fractions of a millionth, so they matter most at precision 6. There 0.5 is a
    // tie, 0.0009 away from it is still inside the thousandth that takes the long way, 0.0011 is
    // just outside, and 0.3 is far from any tie.
    for (const double offset : {0.5, 0.5 + 0.0011, 0.5 - 0.0011, 0.5 + 0.0009, 0.5 - 0.0009, 0.3})
      values.push_back((units + offset) * 1e-6);
    // One representable step to either side of the tie: a decision based on a rounded product
    // could see all three as equal, though they may round to different last digits.
    values.push_back(std::nextafter((units + 0.5) * 1e-6, HUGE_VAL));
    values.push_back(std::nextafter((units + 0.5) * 1e-6, -HUGE_VAL));
    // Adds values with long fractions, up to about 1.2 million in size, that follow no decimal
    // pattern.
    values.push_back(units * static_cast<double>(draw()) * 1e-9 / 7.0);
  }
  for (const double value : values) {
    for (const int precision : {-1, 0, 1, 2, 3, 6, 9, 15, 16}) {
      const std::string expected = CrtFormat("%.*f", precision, value);
      std::string written;
      CrtAppendFixed(written, value, precision);
      ASSERT_EQ(written, expected) << "value " << value << ", precision " << precision;
      // The view is compared within the same expression that creates the CrtFixedText, while that
      // temporary still exists. Keeping the view in a variable would outlive it.
      ASSERT_EQ(CrtFixedText(value, precision).View(), expected) << "value " << value << ", precision " << precision;
    }
  }
  // Zeros, extreme magnitudes, infinities and NaN go through the held form as well, here with its
  // default precision, which has to equal a plain "%f".
  const double odd[] = {0.0, -0.0, 2.5, 1e300, -5e-324, HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::quiet_NaN()};
  for (const double value : odd)
    EXPECT_EQ(CrtFixedText(value).View(), CrtFormat("%f", value)) << "value " << value;
}

// The 17 significant digits every floating-point conversion starts from
// are those the C library's correctly rounded printf gives, over the range
// worked out in integers, its edges and past them.
TEST(CrtFormat, SeventeenDigitsAreTheCorrectlyRoundedOnes) {
  std::vector<double> values = {1e-5, std::nextafter(1e-5, 0.0), std::nextafter(1e-5, 1.0), 1e17,
                                std::nextafter(1e17, 0.0), 0.1, 0.3, 2.0 / 3.0, 1.0, 9.999999999999999e16,
                                4503599627370496.0, 4503599627370497.0, 9007199254740993.0, 123456.789,
                                0.000123456789, 5e-324, 1e300,
                                // Halfway between two 17-digit numbers.
                                1234567890123456.25, 1234567890123456.75};
  // Adds each power of ten from 1e-6 to 1e17 with its two neighbours. Just below a power the
  // digits are nearly all nines, where an estimate of the exponent is easily one off.
  for (int e = -6; e <= 17; ++e) {
    const double power = std::pow(10.0, e);
    values.insert(values.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, HUGE_VAL)});
  }
  unsigned state = 2024;
  const auto draw = [&state] {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  for (int i = 0; i < 20000; ++i) {
    // The added half keeps unit strictly between 0 and 1, so no draw degenerates to zero. The
    // power then spreads the values from 1e-6 up to 1e17.
    const double unit = (static_cast<double>(draw()) + 0.5) / 4294967296.0;
    const int power = static_cast<int>(draw() % 24) - 6;
    values.push_back(unit * std::pow(10.0, power));
    // Short decimals, as layouts compute them, lie near halfway cases.
    values.push_back(static_cast<double>(draw() % 2000000) / 1000.0 + static_cast<double>(draw() % 1000) / 8.0);
  }
  for (const double value : values) {
    char expected[64];
    // One digit before the point and sixteen after it make the 17 significant digits. The buffer
    // easily holds the longest such text.
    std::snprintf(expected, sizeof expected, "%.16e", value);
    const std::string written = CrtFormat("%.16e", value);
    // The mantissas must match; the exponents are written differently.
    const std::string_view want(expected);
    // Only the part before the 'e' is compared as text, because the C library may write e+05 where
    // CrtFormat writes e+005. The exponents are then compared as numbers, both 5 in that case.
    ASSERT_EQ(written.substr(0, written.find('e')), want.substr(0, want.find('e'))) << expected;
    EXPECT_EQ(std::atoi(written.c_str() + written.find('e') + 1), std::atoi(expected + want.find('e') + 1)) << expected;
  }
}

TEST(CrtFormat, IntegersWithFlagsWidthAndPrecision) {
  struct Case {
    const char* format;
    int value;
    const char* expected;
  };
  // Where flags collide, '-' beats '0', '+' beats the space, and a precision switches zero padding
  // off: "%08.4d" of 42 gives "    0042". Precision 0 prints nothing for the value 0, and "%#X"
  // gives 0 no prefix. The h forms cut the argument down first, so 65535 becomes -1 under "%hd". A
  // character outside ASCII prints as '?'.
  const Case cases[] = {
      {"%d", -42, "-42"},
      {"%5d|", 42, "   42|"},
      {"%-5d|", 42, "42   |"},
      {"%05d", -42, "-0042"},
      {"%-05d|", 42, "42   |"},
      {"%+d", 42, "+42"},
      {"% d", 42, " 42"},
      {"%+ d", 42, "+42"},
      {"%.4d", 42, "0042"},
      {"%08.4d", 42, "    0042"},
      {"%.0d|", 0, "|"},
      {"%i", INT_MIN, "-2147483648"},
      {"%u", -1, "4294967295"},
      {"%x", 255, "ff"},
      {"%X", 255, "FF"},
      {"%#x", 255, "0xff"},
      {"%#X", 0, "0"},
      {"%#o", 8, "010"},
      {"%o", 8, "10"},
      {"%hd", 65535, "-1"},
      {"%hu", -1, "65535"},
      {"%hhd", 65535, "-1"},
      {"%c", 'A', "A"},
      {"%3c|", 'A', "  A|"},
      {"%lc", 0x41, "A"},
      {"%C", 0xE9, "?"},
      {"%hC", 'z', "z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fmt(c.format, c.value), c.expected) << c.format << " of " << c.value;
  }
}

TEST(CrtFormat, LongIsThirtyTwoBitsAndI64IsSixtyFour) {
  // The constant needs more than 32 bits, so long must be 64 bits wide in this build. The l forms
  // must keep only the low half, 0x23456789 or 591751049, while I64 prints all of it.
  const long big = 0x123456789L;
  EXPECT_EQ(Fmt("%ld", big), "591751049");
  EXPECT_EQ(Fmt("%lX", big), "23456789");
  EXPECT_EQ(Fmt("%lu", -1L), "4294967295");
  EXPECT_EQ(Fmt("%ld", -5L), "-5");
  EXPECT_EQ(Fmt("%I64d", static_cast<long long>(big)), "4886718345");
  EXPECT_EQ(Fmt("%lld", static_cast<long long>(LLONG_MIN)), "-9223372036854775808");
  EXPECT_EQ(Fmt("%I64X", static_cast<unsigned long long>(-1)), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(Fmt("%I32d", -7), "-7");
  // A 64-bit argument must not shift the ones after it.
  EXPECT_EQ(Fmt("%I64d %d %s", 1LL, 2, "x"), "1 2 x");
}

TEST(CrtFormat, Strings) {
  // The last character is outside ASCII and must come out as a single '?', without ending the
  // string.
  const char16_t wide[] = u"wide\u00e9";
  EXPECT_EQ(Fmt("[%s]", "abc"), "[abc]");
  // A null string prints as "(null)" and obeys the precision like any other text, hence "(nu" for
  // three characters.
  EXPECT_EQ(Fmt("[%s]", static_cast<const char*>(nullptr)), "[(null)]");
  EXPECT_EQ(Fmt("[%.3s]", static_cast<const char*>(nullptr)), "[(nu]");
  EXPECT_EQ(Fmt("[%hs]", "abc"), "[abc]");
  EXPECT_EQ(Fmt("[%5s]", "ab"), "[   ab]");
  EXPECT_EQ(Fmt("[%-5s]", "ab"), "[ab   ]");
  // The zero flag pads strings too, not only numbers.
  EXPECT_EQ(Fmt("[%05s]", "ab"), "[000ab]");
  EXPECT_EQ(Fmt("[%.2s]", "abcdef"), "[ab]");
  EXPECT_EQ(Fmt("[%ls]", wide), "[wide?]");
  EXPECT_EQ(Fmt("[%S]", wide), "[wide?]");
  EXPECT_EQ(Fmt("[%.2ls]", wide), "[wi]");
  EXPECT_EQ(Fmt("[%hS]", "abc"), "[abc]");
  EXPECT_EQ(Fmt("[%ls]", static_cast<const char16_t*>(nullptr)), "[(null)]");
  // Precision bounds the read: the bytes need no terminator.
  const char unterminated[3] = {'x', 'y', 'z'};
  EXPECT_EQ(Fmt("[%.3s]", unterminated), "[xyz]");
}

TEST(CrtFormat, StarWidthAndPrecision) {
  EXPECT_EQ(Fmt("[%*d]", 5, 42), "[   42]");
  // A negative width from the argument list means left alignment in the positive width.
  EXPECT_EQ(Fmt("[%*d]", -5, 42), "[42   ]");
  EXPECT_EQ(Fmt("[%.*f]", 2, 3.14159), "[3.14]");
  // A negative precision counts as absent, so the usual six decimals return.
  EXPECT_EQ(Fmt("[%.*f]", -1, 3.14159), "[3.141590]");
  EXPECT_EQ(Fmt("[%*.*s]", 4, 2, "abc"), "[  ab]");
  // An absurd width is bounded rather than allocated.
  EXPECT_EQ(Fmt("%*d", INT_MAX, 1).size(), 65536u);
  // INT_MIN has no positive counterpart in int, so turning it into a left-aligned width must not
  // simply negate it. The result is held to the same 65536 characters.
  EXPECT_EQ(Fmt("%*d", INT_MIN, 1).size(), 65536u);
}

TEST(CrtFormat, PercentNWritesNothingAndOddSpecsStaySafe) {
  int target = 1234;
  // The pointer for %n must still be taken from the list although nothing is stored through it.
  // Otherwise %d would read the pointer instead of 7.
  EXPECT_EQ(Fmt("a%nb%d", &target, 7), "ab7");
  EXPECT_EQ(target, 1234);
  EXPECT_EQ(Fmt("100%%"), "100%");
  // An unknown conversion prints its letter without the percent sign and takes no argument, so 3
  // is still there for %d.
  EXPECT_EQ(Fmt("%y%d", 3), "y3");
  EXPECT_EQ(Fmt("end%"), "end");
  // A specification cut off by the end of the text is dropped with its flags and width.
  EXPECT_EQ(Fmt("end%-5"), "end");
  EXPECT_EQ(Fmt(nullptr), "");
}

TEST(CrtFormat, PointerIsUppercaseHexOfFullWidth) {
  void* p = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xABCDEF));
  // Two digits per byte, of which the value fills six: ten leading zeros where pointers have 64
  // bits. The pointer is made from a number and must never be dereferenced.
  std::string expected(2 * sizeof(void*) - 6, '0');
  expected += "ABCDEF";
  EXPECT_EQ(Fmt("%p", p), expected);
}

TEST(CrtFormat, VariadicEntryPointFormatsLikeTheListOne) {
  EXPECT_EQ(CrtFormat("%s=%.2e (%ld)", "x", 1234.5, 3L), "x=1.23e+003 (3)");
}

// consumed is the offset of the end pointer from the start of the text. Zero means that no number
// was found and the end went back to the very beginning, before any blanks or sign.
struct ParseCase {
  const char* text;
  double value;
  int consumed;
};

TEST(CrtStrtod, ReadsOnlyDecimalForms) {
  // An exponent without digits is given back whole: "1e+" consumes only the "1". Hexadecimal stops
  // after the leading 0, the words for infinity and NaN are not numbers, and a comma ends the
  // number.
  const ParseCase cases[] = {
      {"1.5", 1.5, 3},
      {"  \t\n\v\f\r-2.25xyz", -2.25, 12},
      {"+7", 7.0, 2},
      {".5", 0.5, 2},
      {"5.", 5.0, 2},
      {"1e3", 1000.0, 3},
      {"1E+3", 1000.0, 4},
      {"25e-1", 2.5, 5},
      {"1e", 1.0, 1},
      {"1e+", 1.0, 1},
      {"1e-x", 1.0, 1},
      {"0x1p3", 0.0, 1},
      {"inf", 0.0, 0},
      {"-infinity", 0.0, 0},
      {"nan", 0.0, 0},
      {".", 0.0, 0},
      {"+.e1", 0.0, 0},
      {"-", 0.0, 0},
      {"", 0.0, 0},
      {"1,5", 1.0, 1},
      {"0.30000000000000004", 0.30000000000000004, 19},
      {"000000000000000000000000000001.0", 1.0, 32},
  };
  for (const ParseCase& c : cases) {
    char* end = nullptr;
    EXPECT_EQ(CrtStrtod(c.text, &end), c.value) << c.text;
    EXPECT_EQ(end - c.text, c.consumed) << c.text;
    EXPECT_EQ(CrtAtof(c.text), c.value) << c.text;
  }
  // Starts as a non-null dummy, so the check below proves that a null text makes the function
  // store null there.
  char* end = reinterpret_cast<char*>(1);
  EXPECT_EQ(CrtStrtod(nullptr, &end), 0.0);
  EXPECT_EQ(end, nullptr);
}

TEST(CrtStrtod, OverflowAndUnderflowSetErange) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"1e400", HUGE_VAL},
      {"-1e400", -HUGE_VAL},
      {"123456789e999999999999999", HUGE_VAL},
      {"1e-400", 0.0},
      {"0.000001e-320", 0.0},
      {"-1e-99999999999999999999", 0.0},
  };
  // errno has to be cleared first, since a successful call need not reset it and an earlier ERANGE
  // would pass for a new one.
  for (const Case& c : cases) {
    errno = 0;
    char* end = nullptr;
    EXPECT_EQ(CrtStrtod(c.text, &end), c.value) << c.text;
    EXPECT_EQ(errno, ERANGE) << c.text;
    // The whole text must be consumed even when the value does not fit, including exponents too
    // long for any integer type.
    EXPECT_EQ(*end, '\0') << c.text;
  }
  // Cleared once for both calls: a zero mantissa is no overflow however large its exponent, and
  // 1e308 still fits a double.
  errno = 0;
  EXPECT_EQ(CrtStrtod("0e999999", nullptr), 0.0);
  EXPECT_EQ(CrtStrtod("1e308", nullptr), 1e308);
  EXPECT_EQ(errno, 0);
}

TEST(CrtStrtol, ThirtyTwoBitSemantics) {
  struct Case {
    const char* text;
    int base;
    LONG value;
    int consumed;
    bool range;
  };
  // Values past 32 bits clamp to the nearest limit and set ERANGE, yet all their digits are
  // consumed; the limits themselves do not set it. Base 0 takes the base from the prefix: "0x1F"
  // is 31 and "017" is 15. "0x" without a hex digit reads as the single 0. Bases 1 and 37 consume
  // nothing and do not report ERANGE.
  const Case cases[] = {
      {" -123abc", 10, -123, 5, false},
      {"+42", 10, 42, 3, false},
      {"2147483647", 10, INT32_MAX, 10, false},
      {"2147483648", 10, INT32_MAX, 10, true},
      {"-2147483648", 10, INT32_MIN, 11, false},
      {"-2147483649", 10, INT32_MIN, 11, true},
      {"99999999999999999999999", 10, INT32_MAX, 23, true},
      {"0x1F", 0, 31, 4, false},
      {"0X1f", 16, 31, 4, false},
      {"1f", 16, 31, 2, false},
      {"017", 0, 15, 3, false},
      {"0x", 0, 0, 1, false},
      {"0xg", 16, 0, 1, false},
      {"z", 36, 35, 1, false},
      {"102", 2, 2, 2, false},
      {"12", 1, 0, 0, false},
      {"12", 37, 0, 0, false},
      {"abc", 10, 0, 0, false},
      {"", 10, 0, 0, false},
  };
  for (const Case& c : cases) {
    errno = 0;
    char* end = nullptr;
    EXPECT_EQ(CrtStrtol(c.text, &end, c.base), c.value) << c.text << " base " << c.base;
    EXPECT_EQ(end - c.text, c.consumed) << c.text << " base " << c.base;
    EXPECT_EQ(errno == ERANGE, c.range) << c.text << " base " << c.base;
  }
}

TEST(CrtStrtoul, WrapsNegativesAndClampsOverflow) {
  struct Case {
    const char* text;
    DWORD value;
    bool range;
  };
  // A minus sign negates modulo 2^32, so -4294967295 becomes 1 without an error. The range check
  // applies to the magnitude before that, which is why -4294967296 clamps to the maximum instead
  // of wrapping to 0.
  const Case cases[] = {
      {"4294967295", 0xFFFFFFFFu, false},
      {"4294967296", 0xFFFFFFFFu, true},
      {"-1", 0xFFFFFFFFu, false},
      {"-4294967295", 1u, false},
      {"-4294967296", 0xFFFFFFFFu, true},
      {"0xFFFFFFFF", 0xFFFFFFFFu, false},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(CrtStrtoul(c.text, nullptr, 0), c.value) << c.text;
    EXPECT_EQ(errno == ERANGE, c.range) << c.text;
  }
}

TEST(CrtAtoi, DecimalWithStrtolClamp) {
  EXPECT_EQ(CrtAtoi("  -17 apples"), -17);
  // The base is fixed at ten: reading stops at the 'x', and a leading zero does not mean octal, so
  // "010" is 10.
  EXPECT_EQ(CrtAtoi("0x10"), 0);
  EXPECT_EQ(CrtAtoi("010"), 10);
  EXPECT_EQ(CrtAtoi("3000000000"), INT_MAX);
  EXPECT_EQ(CrtAtol("-3000000000"), INT32_MIN);
  EXPECT_EQ(CrtAtoi(nullptr), 0);
  EXPECT_EQ(CrtAtoi("x"), 0);
}

TEST(CrtRand, ClassicSequence) {
  // The generator keeps its state between calls, so each sequence has to begin with its own seed
  // to be independent of tests that ran before.
  CrtSrand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected) EXPECT_EQ(CrtRand(), value);

  CrtSrand(12345);
  EXPECT_EQ(CrtRand(), 7584);

  // Starting from the largest seed, a thousand draws must stay within 0 and CRT_RAND_MAX, which a
  // result taking its sign from the state's top bit would not.
  CrtSrand(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    const int value = CrtRand();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, CRT_RAND_MAX);
  }
}

TEST(CrtDoubleToInt, TruncatesAndFlagsWhatDoesNotFit) {
  struct Case {
    double value;
    bool fits;
    int truncated;
    LONG rounded;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Truncation drops the fraction, rounding takes halves away from zero. 0.49999999999999994 must
  // round to 0, though adding 0.5 to it gives exactly 1.0 in double arithmetic. 2147483647.5
  // truncates to a value that fits but rounds to 2147483648, which does not, so rounding reports
  // INT_MIN. In the same way -2147483648.9 still fits when truncated.
  const Case cases[] = {
      {2.7, true, 2, 3},
      {-2.7, true, -2, -3},
      {2.5, true, 2, 3},
      {-2.5, true, -2, -3},
      {0.49999999999999994, true, 0, 0},
      {-0.0, true, 0, 0},
      {2147483647.4, true, INT_MAX, INT_MAX},
      {2147483647.5, true, INT_MAX, INT_MIN},
      {2147483648.0, false, INT_MIN, INT_MIN},
      {-2147483648.9, true, INT_MIN, INT_MIN},
      {-2147483649.0, false, INT_MIN, INT_MIN},
      {1e300, false, INT_MIN, INT_MIN},
      {HUGE_VAL, false, INT_MIN, INT_MIN},
      {-HUGE_VAL, false, INT_MIN, INT_MIN},
      {nan, false, INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    // 99 marks the output as untouched: when the value does not fit, the function returns false
    // and must not write to it.
    int out = 99;
    EXPECT_EQ(CrtTryDoubleToInt(c.value, &out), c.fits) << c.value;
    EXPECT_EQ(out, c.fits ? c.truncated : 99) << c.value;
    EXPECT_EQ(CrtDoubleToInt(c.value), c.truncated) << c.value;
    EXPECT_EQ(CrtRound(c.value), c.rounded) << c.value;
  }
}

TEST(MulDiv, RoundsHalfAwayFromZeroAndFailsWithMinusOne) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  // The product needs more than 32 bits: INT_MAX times INT_MAX over INT_MAX is INT_MAX again. 100
  // * 96 / 72 is 133.33 and gives 133, and 1 * 1 / -2 is -0.5 and gives -1. As -1 also reports a
  // zero denominator or a result that does not fit, callers cannot tell the two apart from the
  // value alone.
  const Case cases[] = {
      {1, 1, 2, 1},
      {-1, 1, 2, -1},
      {1, -1, 2, -1},
      {1, 1, -2, -1},
      {-1, -1, -2, -1},
      {3, 2, 4, 2},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {-2, 1, 3, -1},
      {100, 96, 72, 133},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, INT_MAX, INT_MAX, INT_MIN},
      {INT_MAX, 2, 1, -1},
      {INT_MIN, -1, 1, -1},
      {5, 7, 0, -1},
      {0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

// Restores the thread's locale however the test leaves.
class CommaDecimalLocale {
 public:
  // Tries the names until the system knows one, as newlocale returns zero for a locale that is not
  // installed. Only the numeric category is replaced, and uselocale switches just the calling
  // thread and hands back its former locale.
  CommaDecimalLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8"}) {
      m_locale = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
      if (m_locale != static_cast<locale_t>(0)) break;
    }
    if (m_locale != static_cast<locale_t>(0)) m_previous = uselocale(m_locale);
  }
  // The thread has to leave the locale before it is freed, because freeing one still in use is
  // undefined. If none was found, nothing was switched and there is nothing to undo.
  ~CommaDecimalLocale() {
    if (m_locale == static_cast<locale_t>(0)) return;
    uselocale(m_previous);
    freelocale(m_locale);
  }
  bool Active() const { return m_locale != static_cast<locale_t>(0); }

 private:
  locale_t m_locale = static_cast<locale_t>(0);
  // Only meaningful while m_locale is set; the destructor does not look at it otherwise.
  locale_t m_previous = static_cast<locale_t>(0);
};

TEST(CrtCompat, CommaDecimalLocaleChangesNothing) {
  CommaDecimalLocale locale;
  // The skip leaves the test at once, so a machine without such a locale reports it as skipped
  // instead of passing without having checked anything.
  if (!locale.Active()) GTEST_SKIP() << "no comma-decimal locale installed";
  // Confirms that the C library itself now uses a comma. Otherwise the checks below would pass
  // without proving independence from the locale.
  ASSERT_STREQ(localeconv()->decimal_point, ",");

  for (const DoubleCase& c : kDoubleCases) {
    EXPECT_EQ(Fmt(c.format, c.value), c.expected) << c.format << " of " << c.value;
  }
  char* end = nullptr;
  // Both separators appear: the point must still be read as the decimal sign and the comma must
  // end the number, which leaves 150 after five characters.
  const char text[] = "1.5e2,7";
  EXPECT_EQ(CrtStrtod(text, &end), 150.0);
  EXPECT_EQ(end - text, 5);
  EXPECT_EQ(CrtAtof("1,5"), 1.0);
}

}  // namespace
