// Tests of the built-in formula functions that need no object.
#include <gtest/gtest.h>

#include <cmath>

#include "FormulaTestSupport.h"
#include "core/CFormulaEngine.h"
#include "platform/base/Clock.h"
#include "platform/base/CrtCompat.h"
#include "platform/base/Locale.h"
#include "platform/base/TestClock.h"

namespace {

// Calls the built-in functions through formula texts, so a case passes through compiling, argument
// evaluation and the function itself. Tables of texts and expected results feed either
// ExpectNumbers, which wants a number with the flag still set, or loops that want a text or a
// failure. Functions that depend on outside state have it fixed first: the seed of the random
// generator, the clock and the user locale. The last group has no object to read, so its formulas
// must compile and then fail in evaluation.
struct FormulaFunctionsNumberCase {
  const char* text;
  double value;
};

// The tolerance of 1e-9 is absolute and absorbs the rounding of decimal fractions and shortened
// constants. A text that does not compile ends this helper only; the calling test carries on.
void ExpectNumbers(const FormulaFunctionsNumberCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const FormulaFunctionsNumberCase& c = cases[i];
    const FormulaRun run = RunFormula(c.text);
    ASSERT_TRUE(run.compiled) << c.text;
    EXPECT_TRUE(run.ok) << c.text;
    EXPECT_TRUE(run.value.IsNumber()) << c.text;
    EXPECT_NEAR(run.value.m_number, c.value, 1e-9) << c.text;
  }
}

// Deduces the length from the array, so a table can grow without a count to keep in step.
template <size_t N>
void ExpectNumbers(const FormulaFunctionsNumberCase (&cases)[N]) {
  ExpectNumbers(cases, N);
}

TEST(FormulaFunctions, MathematicsAndAngles) {
  // Angles use shortened constants, 3.1415926535 for pi and 6.283185307 for the full turn, so
  // _ang360(-1) is 5.283185307. _gravity wraps its first angle before holding it against the other
  // two: 7 becomes about 0.72, inside 0 to 2, and gives 0; -1 becomes about 5.28, outside, and
  // gives pi, as do both ends. _fabs differs from _abs at zero, where it gives 1. The circle
  // through (0,0), (2,0) and (1,1) has its centre at (1,0).
  const FormulaFunctionsNumberCase cases[] = {
      {"_abs(-2.5)", 2.5},
      {"_abs(0)", 0.0},
      {"_fabs(0)", 1.0},
      {"_fabs(-3)", 3.0},
      {"_acos(1)", 0.0},
      {"_asin(1)", std::asin(1.0)},
      {"_atan(1)", std::atan(1.0)},
      {"_atan2(1;0)", std::atan2(1.0, 0.0)},
      {"_atan2(0;-1)", std::atan2(0.0, -1.0)},
      {"_cos(0)", 1.0},
      {"_cosh(0)", 1.0},
      {"_sin(0)", 0.0},
      {"_sinh(0)", 0.0},
      {"_tan(0)", 0.0},
      {"_tanh(0)", 0.0},
      {"_pi()", 3.1415926535},
      {"_deg(_pi())", 180.0},
      {"_rad(90)", 3.1415926535 / 2.0},
      {"_ln(1)", 0.0},
      {"_lg10(1000)", 3.0},
      {"_sqrt(9)", 3.0},
      {"_sqrt(0)", 0.0},
      {"_sign(-3)", -1.0},
      {"_sign(0)", 0.0},
      {"_sign(0.5)", 1.0},
      {"_pow(2;10)", 1024.0},
      {"_pow(0;2)", 0.0},
      {"_pow(0.001;-1)", 1000.0},
      {"_pow(-2;3)", -8.0},
      {"_pow(3;\"b\")", 3.0},
      {"_pow(\"a\";\"b\")", 0.0},
      {"_hyp(3;4)", 5.0},
      {"_hip(3;4)", 5.0},
      {"_hyp(\"a\";4)", 4.0},
      {"_hyp(\"a\";\"b\")", 0.0},
      {"_ang360(-1)", 5.283185307},
      {"_ang360(0)", 0.0},
      {"_ang360(6.283185307)", 0.0},
      {"_ang360(13)", 13.0 - 2 * 6.283185307},
      {"_ang360(-100000)", std::fmod(-100000.0, 6.283185307) + 6.283185307},
      {"_gravity(1;0;2)", 0.0},
      {"_gravity(0;0;2)", 3.1415926535},
      {"_gravity(2;0;2)", 3.1415926535},
      {"_gravity(7;0;2)", 0.0},
      {"_gravity(-1;0;2)", 3.1415926535},
      {"_circle_centerx(0;0;2;0;1;1)", 1.0},
      {"_circle_centery(0;0;2;0;1;1)", 0.0},
      {"_circles3rd_x(0;0;2;0;1)", 1.0},
      {"_circles3rd_y(0;0;2;0;1)", -1.0},
  };
  ExpectNumbers(cases);
}

TEST(FormulaFunctions, DomainErrorsFail) {
  // Some limits are tighter than the mathematics: with exponent -1 _pow rejects the base 0.00005
  // but takes 0.001, and _mod cuts 0.5 to a divisor of 0. The 1e10 and 3e9 given to _round, _cut
  // and _and lie beyond a signed 32-bit integer. _sqrt(1/0) and _if(1/0;1;2) fail through their
  // argument.
  const char* const cases[] = {
      "_acos(1.5)", "_asin(-1.5)", "_ln(0)",     "_lg10(-1)",     "_sqrt(-1)",
      "_tan(_pi()/2)", "_pow(0;0)", "_pow(0.00005;-1)", "_pow(-8;1/3)", "_mod(7;0)",
      "_mod(7;0.5)", "_mod(7;\"a\")", "_ang360(1e999)", "_gravity(1e999;0;1)", "_round(1e10;0)",
      "_cut(3e9;0)", "_and(1e10;1)", "_sqrt(1/0)", "_if(1/0;1;2)",
  };
  for (const char* text : cases) {
    const FormulaRun run = RunFormula(text);
    ASSERT_TRUE(run.compiled) << text;
    EXPECT_FALSE(run.ok) << text;
  }
}

TEST(FormulaFunctions, LogicOnIntegerPartsAndTexts) {
  // Two numbers are cut to integers and combined bit by bit: 6.9 and 3.2 become 6 and 3, which
  // share the bit worth 2. A number beside a text comes back uncut, as 2.5 does, and two texts
  // count as true or false by being non-empty or empty. _not and _if test the uncut number, so 0.1
  // and 0.0001 are true. _max and _min compare two texts by length, but a number beside a text
  // wins: _min("abc";4) is 4.
  const FormulaFunctionsNumberCase cases[] = {
      {"_and(1;2)", 0.0},
      {"_and(6;3)", 2.0},
      {"_and(6.9;3.2)", 2.0},
      {"_and(0.5;1/0)", 0.0},  // integer part 0: the second is not evaluated
      {"_and(3;\"x\")", 3.0},
      {"_and(2.5;\"x\")", 2.5},
      {"_and(\"a\";5)", 5.0},
      {"_and(\"a\";\"b\")", 1.0},
      {"_and(\"\";\"b\")", 0.0},
      {"_or(1;2)", 3.0},
      {"_or(-1;0)", -1.0},
      {"_or(\"a\";4.5)", 4.5},
      {"_or(\"\";\"b\")", 1.0},
      {"_or(\"\";\"\")", 0.0},
      {"_xor(6;3)", 5.0},
      {"_xor(\"a\";\"\")", 1.0},
      {"_xor(\"a\";\"b\")", 0.0},
      {"_xor(7;\"b\")", 7.0},
      {"_not(0)", 1.0},
      {"_not(0.1)", 0.0},
      {"_not(\"\")", 1.0},
      {"_not(\"a\")", 0.0},
      {"_max(2;5)", 5.0},
      {"_max(5;2)", 5.0},
      {"_min(2;5)", 2.0},
      {"_min(5;5)", 5.0},
      {"_max(\"abc\";\"de\")", 3.0},
      {"_min(\"abc\";\"de\")", 2.0},
      {"_max(1;\"abc\")", 1.0},
      {"_min(\"abc\";4)", 4.0},
      {"_if(\"x\";1;2)", 1.0},
      {"_if(\"\";1;2)", 2.0},
      {"_if(0.0001;1;2)", 1.0},
      {"_if(1;2;1/0)", 2.0},  // only the chosen branch is evaluated
      {"_if(0;1/0;3)", 3.0},
  };
  ExpectNumbers(cases);

  // The chosen branch is handed back as it is, so _if can give a text, which ExpectNumbers would
  // reject.
  const FormulaRun text = RunFormula("_if(0;1;\"b\")");
  EXPECT_FALSE(text.value.IsNumber());
  EXPECT_EQ(text.value.GetText(), "b");
}

TEST(FormulaFunctions, RoundingModAndFloor) {
  // Halves round away from zero, and 2.4999999 is close enough to 2.5 to give 3. _cut goes towards
  // zero and takes the integer part of its places, so 2.9 means 2; negative places reach left of
  // the point, 1250 to 1300. _mod works on integer parts, 7.9 and 2.2 giving 7 mod 2, and keeps
  // the sign of the first. The lowest 32-bit integer with -1 is listed because plain C++ %
  // overflows there.
  const FormulaFunctionsNumberCase cases[] = {
      {"_round(2.5;0)", 3.0},
      {"_round(-2.5;0)", -3.0},
      {"_round(2.4999999;0)", 3.0},
      {"_round(1.235;2)", 1.24},
      {"_round(1250;-2)", 1300.0},
      {"_round(\"x\";2)", 0.0},
      {"_cut(1.239;2)", 1.23},
      {"_cut(1234;-2)", 1200.0},
      {"_cut(-1.5;0)", -1.0},
      {"_cut(1.239;2.9)", 1.23},
      {"_mod(-7;3)", -1.0},
      {"_mod(7;-3)", 1.0},
      {"_mod(7.9;2.2)", 1.0},
      {"_mod(\"a\";3.7)", 3.0},
      {"_mod(-2147483648;-1)", 0.0},
      {"_floor(2.9999999999)", 3.0},
      {"_floor(2.5)", 2.0},
      {"_floor(-2.5)", -3.0},
      {"_floor(-2.9999999999)", -3.0},
      {"_floor(3)", 3.0},
  };
  ExpectNumbers(cases);
}

TEST(FormulaFunctions, TextFunctions) {
  struct TextCase {
    const char* text;
    const char* result;
  };
  // A count is cut to an integer and limited to the text: 2.9 takes two characters, 10 takes all
  // of "abc" and -1 none. An argument of the wrong kind gives the empty text without a failure.
  // _abs and _fabs hand a text back unchanged.
  const TextCase texts[] = {
      {"_valtotext(2.5)", "2.5"},
      {"_valtotext(3)", "3"},
      {"_valtotext(100)", "100"},
      {"_valtotext(-0.125)", "-0.125"},
      {"_valtotext(\"x\")", ""},
      {"_textleft(\"abcdef\";3)", "abc"},
      {"_textleft(\"abc\";10)", "abc"},
      {"_textleft(\"abc\";-1)", ""},
      {"_textleft(5;3)", ""},
      {"_textleft(\"abc\";\"1\")", ""},
      {"_textright(\"abcdef\";2)", "ef"},
      {"_textright(\"abcdef\";2.9)", "ef"},
      {"_abs(\"Ab c\")", "Ab c"},
      {"_fabs(\"x\")", "x"},
  };
  for (const TextCase& c : texts) {
    const FormulaRun run = RunFormula(c.text);
    ASSERT_TRUE(run.compiled) << c.text;
    EXPECT_TRUE(run.ok) << c.text;
    EXPECT_FALSE(run.value.IsNumber()) << c.text;
    EXPECT_EQ(run.value.m_number, 0.0) << c.text;
    EXPECT_EQ(run.value.GetText(), c.result) << c.text;
  }

  // _evaltext reads the leading number, exponent included, so "12.5abc" is 12.5 and "1e2" is 100.
  // A number where a text belongs gives 0 in both functions.
  const FormulaFunctionsNumberCase numbers[] = {
      {"_textlength(\"abcd\")", 4.0}, {"_textlength(\"\")", 0.0},   {"_textlength(12)", 0.0},
      {"_evaltext(\"12.5abc\")", 12.5}, {"_evaltext(\"x\")", 0.0}, {"_evaltext(3)", 0.0},
      {"_evaltext(\"1e2\")", 100.0},
  };
  ExpectNumbers(numbers);
}

TEST(FormulaFunctions, RandFollowsTheRuntimeGenerator) {
  // Draws two numbers, then reseeds so that the formulas replay the same sequence. Matching both
  // in order shows that one call draws one number; an extra draw would shift the second.
  CrtSrand(7);
  const int first = CrtRand();
  const int second = CrtRand();
  CrtSrand(7);
  const FormulaRun a = RunFormula("_RAND()");
  const FormulaRun b = RunFormula("_rand()");
  EXPECT_EQ(a.value.m_number, first);
  EXPECT_EQ(b.value.m_number, second);
  for (int i = 0; i < 200; ++i) {
    const double value = RunFormula("_rand()").value.m_number;
    EXPECT_GE(value, 0.0);
    EXPECT_LE(value, 32767.0);
  }
}

TEST(FormulaFunctions, DateAndTimeComeFromTheClockInTheUserLocale) {
  CTestClock clock;
  // SYSTEMTIME puts the day of the week ahead of the day, so the 0 is the weekday and the first 4
  // the day of the month.
  clock.SetLocalTime(SYSTEMTIME{2003, 7, 0, 4, 15, 4, 5, 0});
  IClock* previous = AfxSetClock(&clock);
  SetUserLocaleForTesting(0x0409);

  const FormulaRun date = RunFormula("_DATE()");
  const FormulaRun time = RunFormula("_time()");

  SetUserLocaleForTesting(0);
  // The clock is a local object, so the earlier pointer must be back in place before this test
  // returns and destroys it.
  AfxSetClock(previous);
  EXPECT_FALSE(date.value.IsNumber());
  EXPECT_EQ(date.value.GetText(), "7/4/2003");
  EXPECT_FALSE(time.value.IsNumber());
  EXPECT_EQ(time.value.GetText(), "3:04:05 PM");
}

// A formula compiled for no object carries no object to read: a call to a
// function that needs one, or a page shown now, fails the evaluation.
TEST(FormulaFunctions, ObjectFunctionsFailCleanlyWithoutAnObject) {
  // The names must be known to the compiler, so that the lack of an object shows up as a cleared
  // flag in evaluation. _pagename()+1 checks that the failure carries through an operator.
  const char* const cases[] = {
      "_WORLDX(1;2)",   "_worldy(1;2)",   "_localx(1;2)",        "_localy(1;2)",
      "_ELLIPSE_ASPECT(1;2;1;1)",         "_ellipse_angle(1;2;1;1)",
      "_TextWidth(\"a\")",                "_textheight(\"a\";10)",
      "_SETF(\"Width\";1)", "_centerx()", "_centery()",         "_valtotextmes(1)",
      "_autorname()",   "_companyname()", "_title()",            "_filename()",
      "_pagename()+1",  "_pagenumber()",  "_pagescount()",       "_fullfilename()",
      "_scale()",       "_pagewidth()",   "_pageheight()",       "_measure()",
      "_authorname()",
  };
  for (const char* text : cases) {
    const FormulaRun run = RunFormula(text);
    ASSERT_TRUE(run.compiled) << text;
    EXPECT_FALSE(run.ok) << text;
  }
}

}  // namespace
