// Formatting lengths in a display unit and reading them back.
#include "core/MeasureText.h"

#include <cmath>

#include "core/MeasureUnits.h"
#include "platform/base/CrtCompat.h"

namespace {

// About 12.008. ReadFeetAndInches uses the same 3050 and 254, so text written with this foot reads
// back to the same length.
constexpr double kInchesPerFoot = 3050.0 / 254.0;  // the table's foot, not 12
// Characters past this are dropped, but the readers still move over them to the stop or mark.
constexpr int kMaxTokenCharacters = 20;
constexpr char kFootMark = '\'';
constexpr char kInchMark = '"';

// Long shows four decimals and Short one. Only FormatDecimal heeds it; the foot and fraction
// formats look the same either way.
enum class Precision { Long, Short };

bool IsDecimalUnit(int unit) {
  switch (unit) {
    case UnitYards:
    case UnitFeetDecimal:
    case UnitInchesDecimal:
    case UnitMeters:
    case UnitCentimeters:
    case UnitMillimeters:
    case UnitKilometers:
    case UnitMiles:
    case UnitPoints:
    case UnitDegrees:
    case UnitRadians:
      return true;
    default:
      return false;
  }
}

// Whole numbers are written with "%.0f" rather than "%d" so that values past
// the int range still print as what they are.
CString FormatWhole(double whole) { return CString(CrtFormat("%.0f", whole)); }

CString FormatDecimal(double a, Precision precision) {
  const bool isWhole = a == std::floor(a);
  if (precision == Precision::Long) {
    // Sizes that four decimals would show poorly go to exponent form. Zero is kept out by a > 0.0
    // and prints as 0; 2 prints as 2 and 1.5 as 1.5000.
    if (a > 1e6 || (a > 0.0 && a < 0.001)) return CString(CrtFormat("%0.4e", a));
    return CString(CrtFormat(isWhole ? "%0.0f" : "%0.4f", a));
  }
  if (a > 1e6 || (a > 0.0 && a < 0.1)) return CString(CrtFormat("%0.1e", a));
  return CString(CrtFormat(isWhole ? "%0.0f" : "%0.1f", a));
}

// Inches rounded to four decimals on the fifth, then shown with three.
CString FormatFeetDecimalInches(double a) {
  const double feet = std::floor(a);
  const double x = (a - feet) * kInchesPerFoot;
  // 5.5 feet leaves 6.003937 inches; the fifth decimal is 3, so they are cut to 6.0039 and shown
  // as 5' 6.004".
  const double fifthDigit = std::fmod(std::floor(x * 100000.0), 10.0);
  const double inches = fifthDigit >= 5.0 ? std::ceil(x * 10000.0) / 10000.0 : std::floor(x * 10000.0) / 10000.0;
  return FormatWhole(feet) + CString(CrtFormat("' %.3f\"", inches));
}

// Splits x into a whole part and 64ths, carrying a fraction that rounds up
// to one into the whole part.
void SplitSixtyFourths(double x, double& whole, int& numerator, int& denominator) {
  whole = std::floor(x);
  ToSixtyFourths(x - whole, numerator, denominator);
  // ToSixtyFourths reduces 64/64 to 1/1, so a full fraction is known by equal parts, not by 64.
  // 2.995 gives 63.68 sixty-fourths, rounds to 64 and becomes 3 with no fraction.
  if (numerator == denominator) {
    whole += 1.0;
    numerator = 0;
  }
}

CString FormatFeetFractionalInches(double a) {
  const double feet = std::floor(a);
  double whole = 0.0;
  int n = 0;
  int d = 64;
  SplitSixtyFourths((a - feet) * kInchesPerFoot, whole, n, d);
  CString text = FormatWhole(feet) + "' " + FormatWhole(whole);
  if (n != 0) text += CString(CrtFormat(" %d/%d", n, d));
  return text + kInchMark;
}

CString FormatFractionalInches(double a) {
  double whole = 0.0;
  int n = 0;
  int d = 64;
  SplitSixtyFourths(a, whole, n, d);
  CString text;
  // A zero whole part is left out, so 0.75 reads 3/4 and 2.5 reads 2 1/2. Only when both parts are
  // missing does the text become 0.
  if (whole != 0.0) text = FormatWhole(whole) + " ";
  if (n != 0) text += CString(CrtFormat("%d/%d", n, d));
  if (text.IsEmpty()) text = "0";
  return text;
}

CString FormatMeasureText(double value, int unit, Precision precision) {
  // An unknown unit divides by 1, which also keeps it from indexing the table.
  double v = value / (IsMeasureUnit(unit) ? MeasureUnits[unit].factor : 1.0);
  double a = std::fabs(v);
  // Rounding residue counts as zero, so that it neither prints in exponent form nor puts a minus
  // before a 0.
  if (a < 1e-10) {
    v = 0.0;
    a = 0.0;
  }
  CString text;
  if (IsDecimalUnit(unit)) {
    text = FormatDecimal(a, precision);
  } else if (unit == UnitFeetDecimalInches) {
    text = FormatFeetDecimalInches(a);
  } else if (unit == UnitFeetFractionalInches) {
    text = FormatFeetFractionalInches(a);
  } else if (unit == UnitInchesFractional) {
    text = FormatFractionalInches(a);
  }
  if (v < 0.0) text = "-" + text;
  return text;
}

bool IsBlank(char c) { return c == ' '; }

// One part of a fraction: digits and the first decimal point, at most
// kMaxTokenCharacters of them, up to one of the stop characters. Anything
// else inside the part is skipped; a minus sign is reported. The point is
// kept because a user who types 1.5 in a fractional unit means one and a
// half, not fifteen.
double ReadFractionPart(const char*& cursor, const char* stops, bool& sawMinus) {
  CString digits;
  bool sawPoint = false;
  for (; *cursor != '\0'; ++cursor) {
    const char c = *cursor;
    bool isStop = false;
    for (const char* s = stops; *s != '\0'; ++s) isStop = isStop || c == *s;
    // The stop character is left under the cursor, because ParseFraction looks at it to decide
    // which part comes next.
    if (isStop) break;
    if (c == '-') sawMinus = true;
    const bool isDigit = c >= '0' && c <= '9';
    const bool isFirstPoint = c == '.' && !sawPoint;
    if ((isDigit || isFirstPoint) && digits.GetLength() < kMaxTokenCharacters) {
      digits += c;
      sawPoint = sawPoint || c == '.';
    }
  }
  return CrtAtof(digits);
}

double ReadFeetAndInches(const char* text, int unit) {
  const char* cursor = text;
  CString token;
  const int mark = ReadFeetInchesToken(cursor, token);
  const double first = CrtAtof(token);
  // The sign bit is read rather than first < 0, so that -0' 6" keeps its minus: the feet are -0.0,
  // and the result is -1524.
  bool negative = std::signbit(first);
  double feet = 0.0;
  double inches = 0.0;
  if (mark == 2) {
    inches = std::fabs(first);
  } else {
    // A number without a mark counts as feet, so a plain 5 gives 15250.
    feet = std::fabs(first);
    if (mark == 1) {
      double second = 0.0;
      if (unit == UnitFeetFractionalInches) {
        // The cursor already stands past the foot mark. In 5' 6 1/2" the rest reads as 6.5, for
        // 15250 + 1651 = 16901.
        second = ParseFraction(cursor);
      } else {
        ReadFeetInchesToken(cursor, token);
        second = CrtAtof(token);
      }
      // A minus on either number makes the whole length negative; the sizes themselves add up.
      negative = negative || std::signbit(second);
      inches = std::fabs(second);
    }
  }
  const double magnitude = feet * 3050.0 + inches * 254.0;
  return negative ? -magnitude : magnitude;
}

bool SameUnitFamily(int a, int b) {
  // The range test needs the feet units to stay consecutive in the unit numbering.
  const auto isFeet = [](int u) { return u >= UnitFeetDecimal && u <= UnitFeetFractionalInches; };
  const auto isInches = [](int u) { return u == UnitInchesDecimal || u == UnitInchesFractional; };
  return (isFeet(a) && isFeet(b)) || (isInches(a) && isInches(b));
}

// The unit named by the last of two or more blank-separated words, or -1.
int FindSuffixUnit(const CString& text) {
  CString trimmed = text;
  // Without this a trailing blank would pass for the separator and leave an empty unit word.
  trimmed.TrimRight(' ');
  const int lastBlank = trimmed.ReverseFind(' ');
  if (lastBlank < 0) return -1;
  CString head = trimmed.Left(lastBlank);
  head.TrimLeft(' ');
  // A lone word after blanks is not a suffix, as there is no number before it.
  if (head.IsEmpty()) return -1;
  CString word = trimmed.Mid(lastBlank + 1);
  const int found = FindMeasureUnit(word);
  // FindMeasureUnit answers one more than the unit's index, so 1 is taken off; zero and negative
  // answers both mean no suffix here.
  return found > 0 ? found - 1 : -1;
}

}  // namespace

CString FormatMeasure(double value, int unit, bool withAbbreviation) {
  CString text = FormatMeasureText(value, unit, Precision::Long);
  if (withAbbreviation && IsMeasureUnit(unit)) {
    text += ' ';
    text += MeasureUnits[unit].abbreviation;
  }
  return text;
}

CString FormatMeasureShort(double value, int unit) { return FormatMeasureText(value, unit, Precision::Short); }

void ToSixtyFourths(double fraction, int& numerator, int& denominator) {
  denominator = 64;
  numerator = 0;
  // Written as a negation so that NaN is turned away too; the result is then 0/64.
  if (!(fraction >= 0.0 && fraction < 1.0)) return;
  const double g = fraction * 64.0;
  // The first decimal decides the rounding: 0.3 is 19.2 sixty-fourths and gives 19/64. A fraction
  // just below 1 can round up to 64, which SplitSixtyFourths carries.
  const int firstDecimal = static_cast<int>(g * 10.0) % 10;
  numerator = static_cast<int>(firstDecimal >= 5 ? std::ceil(g) : std::floor(g));
  // The test for numerator > 0 ends the loop for zero, which stays even however often it is
  // halved.
  while (numerator > 0 && numerator % 2 == 0) {
    numerator /= 2;
    denominator /= 2;
  }
}

double ParseFraction(const char*& cursor) {
  while (IsBlank(*cursor)) ++cursor;
  bool negative = false;
  // Takes 3/4, 1 3/4 or a plain 2; the character that stops this first part tells which. Only a
  // minus in this part counts.
  const double first = ReadFractionPart(cursor, " /\"", negative);
  double whole = first;
  double numerator = 0.0;
  double denominator = 0.0;
  bool ignored = false;
  if (*cursor == '/') {
    // With a slash straight after it, the first number was the numerator and there is no whole
    // part.
    whole = 0.0;
    numerator = first;
    ++cursor;
    denominator = ReadFractionPart(cursor, "\"", ignored);
  } else if (*cursor == ' ') {
    numerator = ReadFractionPart(cursor, "/\"", ignored);
    if (*cursor == '/') {
      ++cursor;
      denominator = ReadFractionPart(cursor, "\"", ignored);
    }
  }
  if (*cursor == kInchMark) ++cursor;
  // A missing or zero denominator drops the fraction: 1 3 gives 1, and 3/0 gives 0.
  const double value = denominator != 0.0 ? whole + numerator / denominator : whole;
  return negative ? -value : value;
}

// Returns 1 when a foot mark ended the token, 2 for an inch mark and 0 for the end of the text.
// The cursor moves past the mark, so the next call reads the next number.
int ReadFeetInchesToken(const char*& cursor, CString& buffer) {
  buffer.Empty();
  bool sawPoint = false;
  for (; *cursor != '\0'; ++cursor) {
    const char c = *cursor;
    if (c == kFootMark || c == kInchMark) {
      ++cursor;
      return c == kFootMark ? 1 : 2;
    }
    const bool wanted = c == '-' || (c >= '0' && c <= '9') || (c == '.' && !sawPoint);
    if (wanted && buffer.GetLength() < kMaxTokenCharacters) {
      buffer += c;
      sawPoint = sawPoint || c == '.';
    }
  }
  return 0;
}

double ParseMeasure(CString& text, int unit) {
  const int comma = text.Find(',');
  // This changes the caller's string: it holds a point in place of its first comma afterwards.
  if (comma >= 0) text.SetAt(comma, '.');

  const int suffixUnit = FindSuffixUnit(text);
  // A suffix of the same family leaves the unit alone, so a field in fractional inches still reads
  // 1/2 as a fraction when the suffix names decimal inches.
  if (suffixUnit >= 0 && !SameUnitFamily(unit, suffixUnit)) unit = suffixUnit;

  switch (unit) {
    case UnitFeetDecimalInches:
    case UnitFeetFractionalInches:
      return ReadFeetAndInches(text, unit);
    case UnitInchesFractional: {
      const char* cursor = text;
      return ParseFraction(cursor) * MeasureUnits[unit].factor;
    }
    // Angle units give 0 whatever the number, whether asked for or named by the suffix.
    case UnitDegrees:
    case UnitRadians:
      return 0.0;
    default:
      if (!IsMeasureUnit(unit)) return 0.0;
      return CrtAtof(text) * MeasureUnits[unit].factor;
  }
}

int ParseNumberWithUnit(const char* text, int defaultUnit, double& value) {
  CString copy(text);
  const int comma = copy.Find(',');
  if (comma >= 0) copy.SetAt(comma, '.');

  char* end = nullptr;
  const double number = CrtStrtod(copy, &end);
  int unit = defaultUnit;
  // end points into copy, so copy must stay alive and unchanged until rest is built.
  if (*end != '\0') {
    CString rest(end);
    const int found = FindMeasureUnit(rest);
    // Text after the number that names no unit fails the whole parse and leaves value untouched.
    if (found < 0) return 0;
    unit = found - 1;
  }
  value = IsMeasureUnit(unit) ? number * MeasureUnits[unit].factor : number;
  return 1;
}
