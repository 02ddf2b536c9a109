// The built-in formula functions: their table and the implementations that need no object.
#include <climits>
#include <cmath>

#include "core/CDoublePoint.h"
#include "core/FormulaFunctionSupport.h"
#include "core/GeometryHelpers.h"
#include "core/NumericHelpers.h"
#include "platform/base/CrtCompat.h"

namespace {

constexpr double kPi = GeomPi;
constexpr double kTwoPi = GeomTwoPi;

// Being constexpr, it lets the table below carry its hashes as compile-time constants. The length
// is counted by hand because std::strlen cannot be used in a constant expression.
constexpr int Hash(const char* name) {
  int length = 0;
  while (name[length] != '\0') ++length;
  return FormulaNameHash(name, length);
}

// An entry's position is the function's identity: kFunctions and kNumberFunctions below are read
// by the same index, so an entry has to be added, moved or removed in all three at once. The
// number is how many arguments the function takes. Too many rows fail to compile, but too few
// would silently leave empty ones at the end. Some functions have two names, hip and hyp or
// autorname and authorname, and each name has its own row.
constexpr FormulaFunctionEntry kTable[kFormulaFunctionCount] = {
    {"abs", 1, Hash("abs")},
    {"acos", 1, Hash("acos")},
    {"and", 2, Hash("and")},
    {"ang360", 1, Hash("ang360")},
    {"asin", 1, Hash("asin")},
    {"atan", 1, Hash("atan")},
    {"atan2", 2, Hash("atan2")},
    {"if", 3, Hash("if")},
    {"not", 1, Hash("not")},
    {"or", 2, Hash("or")},
    {"cos", 1, Hash("cos")},
    {"cosh", 1, Hash("cosh")},
    {"deg", 1, Hash("deg")},
    {"ln", 1, Hash("ln")},
    {"lg10", 1, Hash("lg10")},
    {"max", 2, Hash("max")},
    {"min", 2, Hash("min")},
    {"pi", 0, Hash("pi")},
    {"pow", 2, Hash("pow")},
    {"rad", 1, Hash("rad")},
    {"rand", 0, Hash("rand")},
    {"sign", 1, Hash("sign")},
    {"sin", 1, Hash("sin")},
    {"sinh", 1, Hash("sinh")},
    {"sqrt", 1, Hash("sqrt")},
    {"tan", 1, Hash("tan")},
    {"tanh", 1, Hash("tanh")},
    {"worldx", 2, Hash("worldx")},
    {"worldy", 2, Hash("worldy")},
    {"localx", 2, Hash("localx")},
    {"localy", 2, Hash("localy")},
    {"hip", 2, Hash("hip")},
    {"fabs", 1, Hash("fabs")},
    {"ellipse_aspect", 4, Hash("ellipse_aspect")},
    {"ellipse_angle", 4, Hash("ellipse_angle")},
    {"textwidth", 1, Hash("textwidth")},
    {"textheight", 2, Hash("textheight")},
    {"setf", 2, Hash("setf")},
    {"centerx", 0, Hash("centerx")},
    {"centery", 0, Hash("centery")},
    {"mod", 2, Hash("mod")},
    {"floor", 1, Hash("floor")},
    {"evaltext", 1, Hash("evaltext")},
    {"valtotext", 1, Hash("valtotext")},
    {"valtotextmes", 1, Hash("valtotextmes")},
    {"time", 0, Hash("time")},
    {"date", 0, Hash("date")},
    {"textleft", 2, Hash("textleft")},
    {"textright", 2, Hash("textright")},
    {"textlength", 1, Hash("textlength")},
    {"xor", 2, Hash("xor")},
    {"gravity", 3, Hash("gravity")},
    {"autorname", 0, Hash("autorname")},
    {"companyname", 0, Hash("companyname")},
    {"title", 0, Hash("title")},
    {"filename", 0, Hash("filename")},
    {"pagename", 0, Hash("pagename")},
    {"circle_centerx", 6, Hash("circle_centerx")},
    {"circle_centery", 6, Hash("circle_centery")},
    {"hyp", 2, Hash("hyp")},
    {"pagenumber", 0, Hash("pagenumber")},
    {"pagescount", 0, Hash("pagescount")},
    {"fullfilename", 0, Hash("fullfilename")},
    {"scale", 0, Hash("scale")},
    {"circles3rd_x", 5, Hash("circles3rd_x")},
    {"circles3rd_y", 5, Hash("circles3rd_y")},
    {"pagewidth", 0, Hash("pagewidth")},
    {"pageheight", 0, Hash("pageheight")},
    {"measure", 0, Hash("measure")},
    {"cut", 2, Hash("cut")},
    {"round", 2, Hash("round")},
    {"authorname", 0, Hash("authorname")},
};

// ---- Helpers shared by the implementations ----

using namespace formula_functions;

// Any text that is not empty is true, even "0". NaN also compares unequal to 0 and would count as
// true, which is why If rejects it before asking here.
bool IsTrue(const Value& value) { return value.IsNumber() ? value.m_number != 0.0 : !value.GetText().IsEmpty(); }

// The double truncated toward zero to 32 bits. Outside that range there is
// no integer to work with, and a wrapped value would be a wrong answer, so
// the evaluation fails instead.
bool IntegerPart(double value, int& out) {
  // 2.9 gives 2 and -2.9 gives -2, while 3e9 does not fit and fails.
  if (CrtTryDoubleToInt(value, &out)) return true;
  return Fail();
}

bool Rounded(double value, int& out) {
  // Written as a negated comparison so that NaN, for which every comparison is false, fails as
  // well. The bound is checked before rounding because RoundToInt returns an int and could not
  // report an overflow.
  if (!(std::fabs(value) < 2147483647.0)) return Fail();
  out = RoundToInt(value);
  return true;
}

// Functions whose value is always a number are written once for both
// results, R being Value or double (a call read only as a number).

// A function of one number; a text counts as 0.
template <double (*F)(double), class R>
bool Unary(Engine& engine, R& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  // The function is a template parameter, so each instance is a separate function with the plain
  // signature the tables need. On failure the result is left untouched.
  double x = 0.0;
  if (!NumberArgument(engine, call, 0, x)) return false;
  return SetNumber(result, F(x));
}

// These wrappers have one signature each, so they can be named as template arguments without
// choosing among the overloads of std::cos and its kin.
double Cos(double x) { return std::cos(x); }
double Cosh(double x) { return std::cosh(x); }
double Sin(double x) { return std::sin(x); }
double Sinh(double x) { return std::sinh(x); }
double Tanh(double x) { return std::tanh(x); }
double Atan(double x) { return std::atan(x); }
double Deg(double x) { return x * 180.0 / kPi; }
double Rad(double x) { return x * kPi / 180.0; }
// Zero of either sign gives 0, and so does NaN, since both comparisons are false for it.
double Sign(double x) { return x < 0.0 ? -1.0 : (x > 0.0 ? 1.0 : 0.0); }

// A function of one number with a domain; outside it the evaluation fails.
template <double (*F)(double), bool (*InDomain)(double), class R>
bool Checked(Engine& engine, R& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  double value = 0.0;
  if (!NumberArgument(engine, call, 0, value)) return false;
  // The domain is tested before F runs, so acos(2) or sqrt(-1) ends the evaluation instead of
  // sending a NaN on into the rest of the formula.
  if (!InDomain(value)) return Fail();
  return SetNumber(result, F(value));
}

// NaN lies outside this range and the two below it, because comparisons with it are false.
bool InUnitRange(double x) { return x >= -1.0 && x <= 1.0; }
// Zero is excluded because its logarithm would be minus infinity; sqrt, with NotNegative, accepts
// it.
bool Positive(double x) { return x > 0.0; }
bool NotNegative(double x) { return x >= 0.0; }
// No double is exactly pi / 2, so std::tan would return a huge number there rather than signal the
// pole. A cosine closer to 0 than 1e-6 is taken as the pole.
bool CosineNotZero(double x) { return !(std::fabs(std::cos(x)) < 1e-6); }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Ln(double x) { return std::log(x); }
double Lg10(double x) { return std::log10(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }

// The rule many two-argument functions share: two numbers compute, one
// number is the result as it stands, two texts follow a rule of their own.
// Each rule gives a number.
template <bool (*Numbers)(double&, double, double), bool (*Texts)(double&, const Value&, const Value&), class R>
bool Mixed(Engine& engine, R& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  // The rules write to this local number, and the result is set only at the end, so a failing rule
  // leaves the result as it was. It also lets one rule serve both the Value and the double
  // instance.
  double number = 0.0;
  // Arguments that can only give numbers are read as numbers.
  const CFormulaTokenArray* first = NumberOnlyArgument(call, 0);
  // The shortcut needs both arguments to qualify, so the second is looked at only when the first
  // does. If either might give a text, both go through the general path.
  const CFormulaTokenArray* second = first != nullptr ? NumberOnlyArgument(call, 1) : nullptr;
  if (second != nullptr) {
    // Arguments are evaluated in written order, with a check between them, so that the second is
    // not evaluated after the first has failed. Arguments keeps the same order on the general
    // path.
    const double a = engine.EvaluateArgumentNumber(first);
    if (!CFormulaEngine::IsEvaluationOk()) return false;
    const double b = engine.EvaluateArgumentNumber(second);
    if (!CFormulaEngine::IsEvaluationOk() || !Numbers(number, a, b)) return false;
    return SetNumber(result, number);
  }
  Value args[2];
  if (!Arguments(engine, call, args)) return false;
  // With max as the example: max(3, 5) runs the number rule and gives 5, max(3, "abc") gives 3
  // because the lone number wins, and max("abc", "de") runs the text rule.
  if (args[0].IsNumber() && args[1].IsNumber()) {
    if (!Numbers(number, args[0].m_number, args[1].m_number)) return false;
  } else if (args[0].IsNumber()) {
    number = args[0].m_number;
  } else if (args[1].IsNumber()) {
    number = args[1].m_number;
  } else if (!Texts(number, args[0], args[1])) {
    return false;
  }
  return SetNumber(result, number);
}

// The numbers are combined bit by bit after truncation: or(1, 2) gives 3, and or(0.5, 0) gives 0
// because 0.5 truncates to 0.
bool OrNumbers(double& result, double a, double b) {
  int x = 0, y = 0;
  if (!IntegerPart(a, x) || !IntegerPart(b, y)) return false;
  return SetNumber(result, x | y);
}
// Texts have no bits to combine, so the answer is 1 when at least one is not empty, else 0.
bool OrTexts(double& result, const Value& a, const Value& b) {
  return SetNumber(result, !a.GetText().IsEmpty() || !b.GetText().IsEmpty() ? 1.0 : 0.0);
}
// Also bitwise: xor(5, 1) gives 4 and xor(3, 3) gives 0, but xor(1, 2) gives 3, although both
// operands are nonzero.
bool XorNumbers(double& result, double a, double b) {
  int x = 0, y = 0;
  if (!IntegerPart(a, x) || !IntegerPart(b, y)) return false;
  return SetNumber(result, x ^ y);
}
// 1 when exactly one of the two texts is empty.
bool XorTexts(double& result, const Value& a, const Value& b) {
  return SetNumber(result, a.GetText().IsEmpty() != b.GetText().IsEmpty() ? 1.0 : 0.0);
}
bool MaxNumbers(double& result, double a, double b) { return SetNumber(result, a > b ? a : b); }
// The result is the longer length, not the longer text: "abc" and "de" give 3.
bool MaxTexts(double& result, const Value& first, const Value& second) {
  const int a = first.GetText().GetLength();
  const int b = second.GetText().GetLength();
  return SetNumber(result, a > b ? a : b);
}
bool MinNumbers(double& result, double a, double b) { return SetNumber(result, a >= b ? b : a); }
// The counterpart of MaxTexts: "abc" and "de" give 2.
bool MinTexts(double& result, const Value& first, const Value& second) {
  const int a = first.GetText().GetLength();
  const int b = second.GetText().GetLength();
  return SetNumber(result, a < b ? a : b);
}
bool PowNumbers(double& result, double base, double exponent) {
  // A base within 0.0001 of zero needs a positive exponent, since a zero or negative one means 0
  // to the 0 or a division by about zero. pow(0, 2) still gives 0.
  if (!(std::fabs(base) > 0.0001) && !(exponent > 0.0)) return Fail();
  const double value = std::pow(base, exponent);
  // std::pow gives NaN for a negative base with a fractional exponent, such as pow(-8, 0.5); that
  // has no real value and fails.
  if (std::isnan(value)) return Fail();
  return SetNumber(result, value);
}
bool HypNumbers(double& result, double a, double b) { return SetNumber(result, std::sqrt(a * a + b * b)); }
// The text rule of pow, hip and hyp. It is reached only when both arguments are texts; with a
// single number, Mixed returns that number first.
bool ZeroForTexts(double& result, const Value&, const Value&) { return SetNumber(result, 0.0); }

// ---- Logic ----

bool And(Engine& engine, Value& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  // This does not go through Mixed, which evaluates both arguments up front, because a zero in
  // first place has to settle the result alone.
  Value first, second;
  if (!Argument(engine, call, 0, first)) return false;
  if (first.IsNumber()) {
    int a = 0;
    if (!IntegerPart(first.m_number, a)) return false;
    // The second argument is not evaluated here, so and(0, ln(0)) gives 0 although ln(0) would
    // fail. The test is on the truncated value, so 0.5 in first place ends here as well.
    if (a == 0) return SetNumber(result, 0.0);
    if (!Argument(engine, call, 1, second)) return false;
    // The number is returned as written, not truncated: and(2.5, "x") gives 2.5.
    if (!second.IsNumber()) return SetNumber(result, first.m_number);
    int b = 0;
    if (!IntegerPart(second.m_number, b)) return false;
    // A bitwise result, so and(6, 3) gives 2 and and(1, 2) gives 0 even though both are nonzero.
    return SetNumber(result, a & b);
  }
  // A text in first place does not cut the evaluation short, even when empty: a number in second
  // place would still be the result.
  if (!Argument(engine, call, 1, second)) return false;
  if (second.IsNumber()) return SetNumber(result, second.m_number);
  return SetNumber(result, !first.GetText().IsEmpty() && !second.GetText().IsEmpty() ? 1.0 : 0.0);
}

// The branch gives the result: a value for a value, and read as a number
// for a number, which then makes no value at all.
template <class R>
bool If(Engine& engine, R& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  // Only the condition and the chosen branch are evaluated, so if(0, ln(0), 5) gives 5 and the
  // failing branch does no harm.
  bool holds = false;
  if (const CFormulaTokenArray* expression = NumberOnlyArgument(call, 0)) {
    // A condition that can only give a number is read as one.
    const double condition = engine.EvaluateArgumentNumber(expression);
    if (!CFormulaEngine::IsEvaluationOk()) return false;
    // NaN is neither true nor false, so no branch may be chosen for it.
    if (std::isnan(condition)) return Fail();
    // The condition is not truncated as it is in And: 0.5 holds here.
    holds = condition != 0.0;
  } else {
    Value condition;
    if (!Argument(engine, call, 0, condition)) return false;
    if (condition.IsNumber() && std::isnan(condition.m_number)) return Fail();
    // A text condition arrives here, and holds when it is not empty.
    holds = IsTrue(condition);
  }
  // The chosen branch is worked out in place; a failure leaves no part of it.
  if (Argument(engine, call, holds ? 1 : 2, result)) return true;
  // Argument writes straight into the result, so a branch that fails may already have changed it;
  // it is reset to an empty value or to 0.
  result = R();
  return false;
}

// not(0.3) gives 0 because nothing is truncated, and not("") gives 1.
bool Not(Engine& engine, Value& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  Value x;
  if (!Argument(engine, call, 0, x)) return false;
  return SetNumber(result, IsTrue(x) ? 0.0 : 1.0);
}

// ---- Arithmetic and angles ----

bool Abs(Engine& engine, Value& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  Value x;
  if (!Argument(engine, call, 0, x)) return false;
  // A text passes through unchanged. The result can therefore be a text, and the entry in
  // kNumberFunctions is null.
  if (!x.IsNumber()) return SetText(result, x.GetText());
  return SetNumber(result, std::fabs(x.m_number));
}

bool Fabs(Engine& engine, Value& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  Value x;
  if (!Argument(engine, call, 0, x)) return false;
  if (!x.IsNumber()) return SetText(result, x.GetText());
  // Differs from Abs in one case: zero gives 1, so fabs(0) is 1 and fabs(-2) is 2. Formulas that
  // divide by the result depend on this, so the two functions must not be merged.
  return SetNumber(result, x.m_number == 0.0 ? 1.0 : std::fabs(x.m_number));
}

// Steps a full turn at a time as stored angles were computed; far-off
// values take the remainder first so that the loop stays short.
template <class R>
bool Ang360(Engine& engine, R& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  double angle = 0.0;
  if (!NumberArgument(engine, call, 0, angle)) return false;
  // Infinity has to stop here: taking full turns off it changes nothing, so the loops below would
  // not end.
  if (!std::isfinite(angle)) return Fail();
  // Besides saving steps, this keeps the loops finite: at 1e300 a full turn is lost in rounding
  // and subtracting it would change nothing. std::fmod keeps the sign, so a negative angle still
  // needs the first loop.
  if (std::fabs(angle) > 1000.0 * kTwoPi) angle = std::fmod(angle, kTwoPi);
  while (angle < 0.0) angle += kTwoPi;
  while (angle >= kTwoPi) angle -= kTwoPi;
  // The result lies from 0 up to but not including a full turn: -pi / 2 becomes 3 * pi / 2. The
  // order of the loops matters, as a tiny negative angle such as -1e-20 rounds to exactly a full
  // turn in the first and is brought to 0 by the second.
  return SetNumber(result, angle);
}

template <class R>
bool Atan2(Engine& engine, R& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  double args[2];
  if (!NumberArguments(engine, call, args)) return false;
  // The first argument is y and the second x, as in the C function: atan2(1, 0) gives pi / 2. Both
  // being 0 is no failure.
  return SetNumber(result, std::atan2(args[0], args[1]));
}

template <class R>
bool Pi(Engine&, R& result, int&, const CFormulaToken&, const CFormulaTokenArray&) {
  return SetNumber(result, kPi);
}

bool Rand(Engine&, Value& result, int&, const CFormulaToken&, const CFormulaTokenArray&) {
  return SetNumber(result, CrtRand());
}

bool Mod(Engine& engine, Value& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  Value args[2];
  if (!Arguments(engine, call, args)) return false;
  // Only the divisor has to be a number; a text dividend is dealt with below.
  if (!args[1].IsNumber()) return Fail();
  int divisor = 0;
  if (!IntegerPart(args[1].m_number, divisor)) return false;
  // Tested after truncation, so a divisor of 0.5 fails just as 0 does.
  if (divisor == 0) return Fail();
  // A lone number is the result, as in Mixed, except that it has been truncated: mod("a", 3.7)
  // gives 3.
  if (!args[0].IsNumber()) return SetNumber(result, divisor);
  int dividend = 0;
  // Both operands are whole by the time of the division, and the remainder takes the dividend's
  // sign: mod(7.9, 3.2) is 7 % 3 = 1, and mod(-7, 3) is -1.
  if (!IntegerPart(args[0].m_number, dividend)) return false;
  // INT_MIN % -1 traps on the hardware; its remainder is 0.
  return SetNumber(result, divisor == -1 ? 0 : dividend % divisor);
}

template <class R>
bool Floor(Engine& engine, R& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  double value = 0.0;
  if (!NumberArgument(engine, call, 0, value)) return false;
  const double f = std::floor(value);
  // A positive value within 1e-9 of the next whole number counts as having reached it, which
  // absorbs rounding errors of earlier steps: 2.9999999999 gives 3, while 2.5 gives 2. Zero and
  // negative values take the plain floor, so -0.5 gives -1.
  return SetNumber(result, value > 0.0 && !((f + 1.0) - value > 1e-9) ? f + 1.0 : f);
}

template <class R>
bool Gravity(Engine& engine, R& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  double args[3];
  if (!NumberArguments(engine, call, args)) return false;
  // Only the angle has to be finite, since it alone goes through NormalizeAngle; the two bounds
  // are compared as given.
  if (!std::isfinite(args[0])) return Fail();
  const double angle = NormalizeAngle(args[0]);
  // The result is an angle too: 0 strictly between the bounds, otherwise half a turn. An angle
  // that equals a bound gives pi.
  return SetNumber(result, angle > args[1] && angle < args[2] ? 0.0 : kPi);
}

template <bool Y, class R>
bool CircleCenterOf(Engine& engine, R& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  // The six numbers are three points as x, y pairs. circle_centerx and circle_centery each work
  // out the whole centre and keep one coordinate, chosen by Y at compile time.
  double a[6];
  if (!NumberArguments(engine, call, a)) return false;
  const CDoublePoint centre =
      CircleCenter(CDoublePoint(a[0], a[1]), CDoublePoint(a[2], a[3]), CDoublePoint(a[4], a[5]));
  return SetNumber(result, Y ? centre.y : centre.x);
}

template <bool Y, class R>
bool ChordPointOf(Engine& engine, R& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  // Two points as x, y pairs, then one number that ChordOffsetPoint takes as it is. As above, Y
  // picks the coordinate.
  double a[5];
  if (!NumberArguments(engine, call, a)) return false;
  const CDoublePoint point = ChordOffsetPoint(CDoublePoint(a[0], a[1]), CDoublePoint(a[2], a[3]), a[4]);
  return SetNumber(result, Y ? point.y : point.x);
}

// cut and round to n decimals through a 32-bit intermediate.
template <bool Round, class R>
bool ToDecimals(Engine& engine, R& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  double args[2];
  if (!NumberArguments(engine, call, args)) return false;
  const double x = args[0];
  int n = 0;
  // The number of decimals is itself truncated, so 1.9 means 1.
  if (!IntegerPart(args[1], n)) return false;
  // The only difference between cut and round. Both ways fail when the scaled value does not fit
  // 32 bits, so neither can return a wrapped number.
  auto integer = [](double value, int& out) { return Round ? Rounded(value, out) : IntegerPart(value, out); };
  int whole = 0;
  if (n == 0) {
    if (!integer(x, whole)) return false;
    return SetNumber(result, whole);
  }
  // p is 10 to the size of n, so it is at least 10 whichever sign n has. n becomes a double before
  // it is negated because -INT_MIN does not fit an int.
  const double p = std::pow(10.0, n > 0 ? n : -static_cast<double>(n));
  if (n > 0) {
    // cut(2.349, 2) scales to 234.9, keeps 234 and gives 2.34. Scaling first narrows the range:
    // with 6 decimals, values beyond about 2147 already fail.
    if (!integer(x * p, whole)) return false;
    return SetNumber(result, whole / p);
  }
  // A negative n works on places left of the point: cut(1234, -2) goes from 12.34 to 12 and gives
  // 1200.
  if (!integer(x / p, whole)) return false;
  return SetNumber(result, whole * p);
}

// ---- Texts ----

bool EvalText(Engine& engine, Value& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  Value x;
  if (!Argument(engine, call, 0, x)) return false;
  // Only a text is converted; an argument that is already a number gives 0, not itself.
  return SetNumber(result, x.IsNumber() ? 0.0 : CrtAtof(x.GetText().c_str()));
}

bool ValToText(Engine& engine, Value& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  Value x;
  if (!Argument(engine, call, 0, x)) return false;
  // The mirror of EvalText: an argument that is already a text gives an empty text, not itself.
  if (!x.IsNumber()) return SetText(result, CString());
  // %f writes six decimals, so 2.5 starts as "2.500000", and anything smaller than half a
  // millionth is lost: 1e-7 ends up as "0".
  std::string text = CrtFormat("%f", x.m_number);
  // Zeros may be stripped only behind a decimal point; without this test "100" would shrink to
  // "1".
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    // 3 has become "3." by now and loses the point as well.
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return SetText(result, CString(std::string_view(text)));
}

bool Time(Engine&, Value& result, int&, const CFormulaToken&, const CFormulaTokenArray&) {
  return SetText(result, GetCurrentTimeText());
}

bool Date(Engine&, Value& result, int&, const CFormulaToken&, const CFormulaTokenArray&) {
  return SetText(result, GetCurrentDateText());
}

template <bool Right>
bool TextPart(Engine& engine, Value& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  Value args[2];
  if (!Arguments(engine, call, args)) return false;
  // The order of types is fixed, text first and count second; anything else gives an empty text
  // without failing.
  if (args[0].IsNumber() || !args[1].IsNumber()) return SetText(result, CString());
  int count = 0;
  // The count is truncated, so textleft("abcdef", 2.9) gives "ab". One beyond 32 bits fails the
  // evaluation.
  if (!IntegerPart(args[1].m_number, count)) return false;
  return SetText(result, Right ? args[0].GetText().Right(count) : args[0].GetText().Left(count));
}

bool TextLength(Engine& engine, Value& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  Value x;
  if (!Argument(engine, call, 0, x)) return false;
  // A number has no length and gives 0; its digits are not counted.
  return SetNumber(result, x.IsNumber() ? 0.0 : x.GetText().GetLength());
}

// Has to keep the order of kTable, since nothing but position ties a name to its function; the
// names at the line ends are there to check this by eye. WorldX, WorldY, LocalX and LocalY are
// overloaded on the result type, and the element type of each array picks the matching form.
const BuiltinFunction kFunctions[kFormulaFunctionCount] = {
    Abs,                                     // abs
    Checked<Acos, InUnitRange, Value>,       // acos
    And,                                     // and
    Ang360<Value>,                           // ang360
    Checked<Asin, InUnitRange, Value>,       // asin
    Unary<Atan, Value>,                      // atan
    Atan2<Value>,                            // atan2
    If<Value>,                               // if
    Not,                                     // not
    Mixed<OrNumbers, OrTexts, Value>,        // or
    Unary<Cos, Value>,                       // cos
    Unary<Cosh, Value>,                      // cosh
    Unary<Deg, Value>,                       // deg
    Checked<Ln, Positive, Value>,            // ln
    Checked<Lg10, Positive, Value>,          // lg10
    Mixed<MaxNumbers, MaxTexts, Value>,      // max
    Mixed<MinNumbers, MinTexts, Value>,      // min
    Pi<Value>,                               // pi
    Mixed<PowNumbers, ZeroForTexts, Value>,  // pow
    Unary<Rad, Value>,                       // rad
    Rand,                                    // rand
    Unary<Sign, Value>,                      // sign
    Unary<Sin, Value>,                       // sin
    Unary<Sinh, Value>,                      // sinh
    Checked<Sqrt, NotNegative, Value>,       // sqrt
    Checked<Tan, CosineNotZero, Value>,      // tan
    Unary<Tanh, Value>,                      // tanh
    WorldX,                                  // worldx
    WorldY,                                  // worldy
    LocalX,                                  // localx
    LocalY,                                  // localy
    Mixed<HypNumbers, ZeroForTexts, Value>,  // hip
    Fabs,                                    // fabs
    EllipseAspect,                           // ellipse_aspect
    EllipseAngle,                            // ellipse_angle
    TextWidth,                               // textwidth
    TextHeight,                              // textheight
    Setf,                                    // setf
    CenterX,                                 // centerx
    CenterY,                                 // centery
    Mod,                                     // mod
    Floor<Value>,                            // floor
    EvalText,                                // evaltext
    ValToText,                               // valtotext
    ValToTextMes,                            // valtotextmes
    Time,                                    // time
    Date,                                    // date
    TextPart<false>,                         // textleft
    TextPart<true>,                          // textright
    TextLength,                              // textlength
    Mixed<XorNumbers, XorTexts, Value>,      // xor
    Gravity<Value>,                          // gravity
    AuthorName,                              // autorname
    CompanyName,                             // companyname
    Title,                                   // title
    FileName,                                // filename
    PageName,                                // pagename
    CircleCenterOf<false, Value>,            // circle_centerx
    CircleCenterOf<true, Value>,             // circle_centery
    Mixed<HypNumbers, ZeroForTexts, Value>,  // hyp
    PageNumber,                              // pagenumber
    PagesCount,                              // pagescount
    FullFileName,                            // fullfilename
    Scale,                                   // scale
    ChordPointOf<false, Value>,              // circles3rd_x
    ChordPointOf<true, Value>,               // circles3rd_y
    PageWidth,                               // pagewidth
    PageHeight,                              // pageheight
    Measure,                                 // measure
    ToDecimals<false, Value>,                // cut
    ToDecimals<true, Value>,                 // round
    AuthorName,                              // authorname
};

// The same functions for a call read only as a number; null where the
// number is taken from the value.
const BuiltinNumberFunction kNumberFunctions[kFormulaFunctionCount] = {
    nullptr,                                  // abs
    Checked<Acos, InUnitRange, double>,       // acos
    nullptr,                                  // and
    Ang360<double>,                           // ang360
    Checked<Asin, InUnitRange, double>,       // asin
    Unary<Atan, double>,                      // atan
    Atan2<double>,                            // atan2
    If<double>,                               // if
    nullptr,                                  // not
    Mixed<OrNumbers, OrTexts, double>,        // or
    Unary<Cos, double>,                       // cos
    Unary<Cosh, double>,                      // cosh
    Unary<Deg, double>,                       // deg
    Checked<Ln, Positive, double>,            // ln
    Checked<Lg10, Positive, double>,          // lg10
    Mixed<MaxNumbers, MaxTexts, double>,      // max
    Mixed<MinNumbers, MinTexts, double>,      // min
    Pi<double>,                               // pi
    Mixed<PowNumbers, ZeroForTexts, double>,  // pow
    Unary<Rad, double>,                       // rad
    nullptr,                                  // rand
    Unary<Sign, double>,                      // sign
    Unary<Sin, double>,                       // sin
    Unary<Sinh, double>,                      // sinh
    Checked<Sqrt, NotNegative, double>,       // sqrt
    Checked<Tan, CosineNotZero, double>,      // tan
    Unary<Tanh, double>,                      // tanh
    WorldX,                                   // worldx
    WorldY,                                   // worldy
    LocalX,                                   // localx
    LocalY,                                   // localy
    Mixed<HypNumbers, ZeroForTexts, double>,  // hip
    nullptr,                                  // fabs
    nullptr,                                  // ellipse_aspect
    nullptr,                                  // ellipse_angle
    nullptr,                                  // textwidth
    nullptr,                                  // textheight
    nullptr,                                  // setf
    nullptr,                                  // centerx
    nullptr,                                  // centery
    nullptr,                                  // mod
    Floor<double>,                            // floor
    nullptr,                                  // evaltext
    nullptr,                                  // valtotext
    nullptr,                                  // valtotextmes
    nullptr,                                  // time
    nullptr,                                  // date
    nullptr,                                  // textleft
    nullptr,                                  // textright
    nullptr,                                  // textlength
    Mixed<XorNumbers, XorTexts, double>,      // xor
    Gravity<double>,                          // gravity
    nullptr,                                  // autorname
    nullptr,                                  // companyname
    nullptr,                                  // title
    nullptr,                                  // filename
    nullptr,                                  // pagename
    CircleCenterOf<false, double>,            // circle_centerx
    CircleCenterOf<true, double>,             // circle_centery
    Mixed<HypNumbers, ZeroForTexts, double>,  // hyp
    nullptr,                                  // pagenumber
    nullptr,                                  // pagescount
    nullptr,                                  // fullfilename
    nullptr,                                  // scale
    ChordPointOf<false, double>,              // circles3rd_x
    ChordPointOf<true, double>,               // circles3rd_y
    nullptr,                                  // pagewidth
    nullptr,                                  // pageheight
    nullptr,                                  // measure
    ToDecimals<false, double>,                // cut
    ToDecimals<true, double>,                 // round
    nullptr,                                  // authorname
};

}  // namespace

// This table and the two arrays below have kFormulaFunctionCount entries each and live as long as
// the program, so an index found by name here is valid in all three.
const FormulaFunctionEntry* GetFormulaFunctionTable() { return kTable; }
const BuiltinFunction* GetBuiltinFunctions() { return kFunctions; }
// Entries can be null, so a caller has to test one before the call and otherwise take the number
// from the Value form at the same index.
const BuiltinNumberFunction* GetBuiltinNumberFunctions() { return kNumberFunctions; }
