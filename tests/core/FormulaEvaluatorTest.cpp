// Tests of the formula evaluator: operator tables, the evaluation-ok flag and nested cell reads.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FormulaTestSupport.h"
#include "core/CCell.h"
#include "core/CFormulaEngine.h"

namespace {

// Runs formulas in two forms, texts compiled and evaluated through RunFormula and token arrays
// built by hand, then checks the value, the evaluation-ok flag and often the read position.
// Hand-built arrays are in prefix order, an operator ahead of its operands, and the engine walks
// them with one shared token position. The flag is shared too, so tests that drive the engine
// directly set it before they evaluate. Once a failure clears it, reading stops until it is set
// again. Cells take part through tokens that point at them, and their CellEvaluated and CellValid
// bits tell whether they were worked out and whether that succeeded.
struct NumberCase {
  const char* text;
  double value;
};

// Numbers within a small tolerance count as equal: a gap of 0.000005 satisfies = and >= and makes
// < false, while 0.00002 is a real difference. A chain groups from the right: 1<2<3 is 1<(2<3),
// that is 1<1, giving 0, whereas 0<2<3 becomes 0<1 and gives 1. Grouping from the left would give
// 1 for both.
TEST(FormulaEvaluator, ComparesWithinTolerance) {
  const NumberCase cases[] = {
      {"1=1.000005", 1.0},  {"1=1.00002", 0.0},  {"1>=1.000005", 1.0}, {"1<1.000005", 0.0},
      {"1<=0.999995", 1.0}, {"1>0.999995", 0.0}, {"1!=1.000005", 0.0}, {"1!=1.00002", 1.0},
      {"2>1", 1.0},         {"1<2", 1.0},        {"0<2<3", 1.0},       {"1<2<3", 0.0},
      // Texts compare as 0.0, so any two are equal.
      {"\"a\"=\"b\"", 1.0}, {"\"a\"<\"b\"", 0.0}, {"\"5\"=0", 1.0},
  };
  for (const NumberCase& c : cases) {
    const FormulaRun run = RunFormula(c.text);
    // A fatal check, since a text that did not compile has no result worth comparing. It ends the
    // whole test, so later cases are not tried.
    ASSERT_TRUE(run.compiled) << c.text;
    EXPECT_TRUE(run.ok) << c.text;
    EXPECT_TRUE(run.value.IsNumber()) << c.text;
    // Exact equality works here because a comparison yields 0.0 or 1.0 outright, with no rounding.
    EXPECT_EQ(run.value.m_number, c.value) << c.text;
  }
}

// An undefined operand (infinity minus infinity) fails every comparison and
// every _IF that would be steered by it, rather than picking a branch.
TEST(FormulaEvaluator, UndefinedOperandsFailComparisonsAndConditions) {
  // 1e999 overflows to infinity, and the difference of two infinities is NaN. In plain C++ every
  // comparison with NaN is false except !=, which is true, so the engine has to notice the operand
  // and clear the flag instead of returning that answer. NaN is tried on either side, and _IF
  // meets it both directly and through a failed comparison.
  const char* const cases[] = {
      "(1e999-1e999)=5",  "(1e999-1e999)>=5", "(1e999-1e999)<=5",         "(1e999-1e999)>5",
      "(1e999-1e999)<5",  "(1e999-1e999)!=5", "5=(1e999-1e999)",          "_IF(1e999-1e999;1;2)",
      "_IF((1e999-1e999)>5;1;2)",
  };
  for (const char* text : cases) {
    const FormulaRun run = RunFormula(text);
    ASSERT_TRUE(run.compiled) << text;
    EXPECT_FALSE(run.ok) << text;
  }
  EXPECT_TRUE(RunFormula("_IF(0;1;1e999-1e999)").ok);  // the branch not taken is not evaluated
}

TEST(FormulaEvaluator, ComputesArithmeticWithTextsAsTheTableSays) {
  // Subtraction and division group from the left: 7-2-1 is 5-1. Adding a text to a number reads
  // the text's leading number, so "2.5x" counts as 2.5, "ab" as 0, and "1,5" stops at the comma
  // and counts as 1. Subtraction and multiplication take a text as 0 instead: "12"-1 is -1 and
  // "3"*2 is 0. A divisor as small as 0.000001 still divides and is not taken for zero.
  const NumberCase cases[] = {
      {"1/0.000001", 1000000.0}, {"7-2-1", 4.0},     {"8/4/2", 1.0},        {"2+3*4", 14.0},
      {"\"12\"+1", 13.0},        {"1+\"2.5x\"", 3.5}, {"\"ab\"+1", 1.0},     {"\"12\"-1", -1.0},
      {"\"3\"*2", 0.0},          {"2*-3", -6.0},     {"-(2-5)", 3.0},       {"\"1,5\"+1", 2.0},
  };
  for (const NumberCase& c : cases) {
    const FormulaRun run = RunFormula(c.text);
    ASSERT_TRUE(run.compiled) << c.text;
    EXPECT_TRUE(run.ok) << c.text;
    EXPECT_TRUE(run.value.IsNumber()) << c.text;
    EXPECT_DOUBLE_EQ(run.value.m_number, c.value) << c.text;
  }

  // Two texts are joined instead of added. The result is a text whose number field stays 0.0, so
  // code that looks at the number alone still gets a definite value.
  const FormulaRun joined = RunFormula("\"a\"+\"b\"");
  EXPECT_FALSE(joined.value.IsNumber());
  EXPECT_EQ(joined.value.GetText(), "ab");
  EXPECT_EQ(joined.value.m_number, 0.0);
}

TEST(FormulaEvaluator, NegateNeverGivesNegativeZero) {
  // The operands are a literal zero, a computed zero and NaN; negation turns each of them into
  // plain 0.0.
  for (const char* text : {"-0", "-(1-1)", "-(1e999-1e999)"}) {
    const FormulaRun run = RunFormula(text);
    ASSERT_TRUE(run.compiled) << text;
    EXPECT_EQ(run.value.m_number, 0.0) << text;
    // -0.0 equals 0.0, so the equality check above cannot see the sign; signbit can.
    EXPECT_FALSE(std::signbit(run.value.m_number)) << text;
  }
}

TEST(FormulaEvaluator, DivisionByZeroClearsTheFlagAndStopsReading) {
  // The divisors 0, "x" and NaN all fail. The failure carries outwards: in 2*(3-1/0) the inner
  // division clears the flag and the whole formula ends as 0.0, and 1/0>0 fails although comparing
  // 0 with 0 would give an ordinary result.
  for (const char* text : {"1/0", "1/\"x\"", "1/(1e999-1e999)", "(1/0)+5", "2*(3-1/0)", "1/0>0"}) {
    const FormulaRun run = RunFormula(text);
    ASSERT_TRUE(run.compiled) << text;
    EXPECT_FALSE(run.ok) << text;
    EXPECT_EQ(run.value.m_number, 0.0) << text;
  }

  // Once the flag is clear no token is read.
  TokenArrayPtr tokens = CompileText("1+2");
  CFormulaEngine& engine = GetFormulaEngine();
  CFormulaEngine::SetEvaluationOk(false);
  // EvaluateNext goes on from the current position, so it is set to 0 first. Finding it still at 0
  // afterwards shows that not even the + was taken.
  engine.SetTokenPosition(0);
  const CFormulaValue value = engine.EvaluateNext(tokens.get());
  EXPECT_EQ(engine.GetTokenPosition(), 0);
  EXPECT_EQ(value.m_number, 0.0);
  // The flag is static and stays clear until somebody sets it, so it is put back for whatever
  // evaluates next.
  CFormulaEngine::SetEvaluationOk(true);
}

TEST(FormulaEvaluator, NullArrayIsTheEmptyText) {
  // Set beforehand so that the last check shows Evaluate left the flag alone, not that an earlier
  // failure was still in it.
  CFormulaEngine::SetEvaluationOk(true);
  const CFormulaValue value = GetFormulaEngine().Evaluate(nullptr);
  EXPECT_FALSE(value.IsNumber());
  EXPECT_TRUE(value.GetText().IsEmpty());
  EXPECT_TRUE(CFormulaEngine::IsEvaluationOk());
}

TEST(FormulaEvaluator, UnknownCodesGiveMinusOneAndShortArraysFail) {
  CFormulaEngine& engine = GetFormulaEngine();
  {
    CFormulaTokenArray tokens;
    tokens.Add(new CFormulaToken(42));
    CFormulaEngine::SetEvaluationOk(true);
    EXPECT_EQ(engine.Evaluate(&tokens).m_number, -1.0);
    EXPECT_TRUE(CFormulaEngine::IsEvaluationOk());
  }
  {
    CFormulaTokenArray tokens;
    tokens.Add(CFormulaToken::MakeComparison(9));
    tokens.Add(CFormulaToken::MakeNumber(1.0));
    tokens.Add(CFormulaToken::MakeNumber(1.0));
    CFormulaEngine::SetEvaluationOk(true);
    EXPECT_EQ(engine.Evaluate(&tokens).m_number, -1.0);
    EXPECT_TRUE(CFormulaEngine::IsEvaluationOk());
  }
  {
    CFormulaTokenArray tokens;
    // No operands follow this unknown code and the flag still stays set, so the engine answers -1
    // before trying to read any. A known operator short of an operand fails instead, as the next
    // block shows.
    tokens.Add(CFormulaToken::MakeArithmetic(7));
    CFormulaEngine::SetEvaluationOk(true);
    EXPECT_EQ(engine.Evaluate(&tokens).m_number, -1.0);
    EXPECT_TRUE(CFormulaEngine::IsEvaluationOk());
  }
  {
    // An operator whose operand is missing must not read past the array.
    CFormulaTokenArray tokens;
    tokens.Add(CFormulaToken::MakeArithmetic(ArithmeticAdd));
    tokens.Add(CFormulaToken::MakeNumber(1.0));
    CFormulaEngine::SetEvaluationOk(true);
    engine.Evaluate(&tokens);
    EXPECT_FALSE(CFormulaEngine::IsEvaluationOk());
  }
  {
    CFormulaTokenArray tokens;
    // A function code equal to kFormulaFunctionCount counts as a failure, unlike the unknown codes
    // above, which give -1 as an ordinary value.
    tokens.Add(CFormulaToken::MakeFunction(kFormulaFunctionCount));
    CFormulaEngine::SetEvaluationOk(true);
    engine.Evaluate(&tokens);
    EXPECT_FALSE(CFormulaEngine::IsEvaluationOk());
  }
  CFormulaEngine::SetEvaluationOk(true);
}

TEST(FormulaEvaluator, ContinuesBehindACallInALargerExpression) {
  // A call keeps its arguments in arrays of their own, so after the call the outer walk must go on
  // with the token behind it. In 2*_IF(1;-1;1)+10 the call gives -1, the product -2 and the sum 8.
  // In the last case _MAX gives 1, which picks _MIN(5;6), and 5=5 gives 1.
  const NumberCase cases[] = {
      {"_PI()+1", 3.1415926535 + 1.0},
      {"2*_IF(1;-1;1)+10", 8.0},
      {"_MAX(1;2)*_MIN(3;4)-_ABS(-1)", 5.0},
      {"_IF(_MAX(1;0);_MIN(5;6);7)=5", 1.0},
  };
  for (const NumberCase& c : cases) {
    const FormulaRun run = RunFormula(c.text);
    ASSERT_TRUE(run.compiled) << c.text;
    EXPECT_TRUE(run.ok) << c.text;
    EXPECT_DOUBLE_EQ(run.value.m_number, c.value) << c.text;
  }
}

// Reading another cell evaluates it first and restores the read position;
// without the restore the outer walk would run off its array.
TEST(FormulaEvaluator, NestedCellEvaluationRestoresTheTokenPosition) {
  CDoubleCell inner;
  inner.SetFormula("2*3+1");
  ASSERT_TRUE(inner.CompileFormula(nullptr));
  // With the bit cleared the outer formula has to run this cell's formula; with it set, the stored
  // number would be used as it stands.
  inner.ClearStateBits(CellEvaluated);

  CFormulaTokenArray outer;
  // Prefix order for inner*10-1: the minus takes the product as its left operand and the last
  // token as its right. With inner giving 7 the result is 69.
  outer.Add(CFormulaToken::MakeArithmetic(ArithmeticSubtract));
  outer.Add(CFormulaToken::MakeArithmetic(ArithmeticMultiply));
  outer.Add(CFormulaToken::MakeCellNumber(&inner));
  outer.Add(CFormulaToken::MakeNumber(10.0));
  outer.Add(CFormulaToken::MakeNumber(1.0));

  CFormulaEngine::SetEvaluationOk(true);
  const CFormulaValue value = GetFormulaEngine().Evaluate(&outer);
  EXPECT_TRUE(CFormulaEngine::IsEvaluationOk());
  EXPECT_EQ(value.m_number, 69.0);
  EXPECT_EQ(inner.GetDouble(), 7.0);
  EXPECT_TRUE(inner.HasState(CellEvaluated));
  // Five tokens were added, so 5 means the walk ended exactly at the end of the outer array.
  EXPECT_EQ(GetFormulaEngine().GetTokenPosition(), 5);

  // An evaluated cell gives its value without being evaluated again.
  inner.SetDouble(2.0);
  // 2*10-1 is 19; running the inner formula again would have brought back 7 and with it 69.
  EXPECT_EQ(GetFormulaEngine().Evaluate(&outer).m_number, 19.0);
}

// A cell read in any place of an expression, and alone, is evaluated
// first when it is not yet, and read as it stands when it is.
TEST(FormulaEvaluator, CellsAreEvaluatedWhereverTheyAreRead) {
  struct Case {
    const char* shape;
    std::vector<int> kinds;  // -1 for the cell, else an arithmetic or comparison code after a marker
    double fresh;            // with the cell's formula giving 7
    double settled;          // with the cell holding 2 and marked evaluated
  };
  // The kinds fold operands and operators into one int: negatives are operands, codes from 100
  // arithmetic, codes from 200 comparisons. The loop below must test for 200 before it falls back
  // to 100, and arithmetic codes must stay under 100 to keep the ranges apart.
  constexpr int kCell = -1;
  constexpr int kOne = -2;
  constexpr int kMinus = 100 + ArithmeticSubtract;
  constexpr int kNegate = 100 + ArithmeticNegate;
  constexpr int kGreater = 200 + ComparisonGreater;
  const Case cases[] = {
      {"alone", {kCell}, 7.0, 2.0},
      {"left operand", {kMinus, kCell, kOne}, 6.0, 1.0},
      {"right operand", {kMinus, kOne, kCell}, -6.0, -1.0},
      {"negated", {kNegate, kCell}, -7.0, -2.0},
      {"compared", {kGreater, kCell, kOne}, 1.0, 1.0},
      {"compared on the right", {kGreater, kCell, kCell}, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    // Each shape needs a new cell, because the first evaluation marks the cell evaluated and the
    // formula would not run for the next shape.
    CDoubleCell inner;
    inner.SetFormula("2*3+1");
    ASSERT_TRUE(inner.CompileFormula(nullptr));
    inner.ClearStateBits(CellEvaluated);
    CFormulaTokenArray tokens;
    for (int kind : c.kinds) {
      if (kind == kCell) tokens.Add(CFormulaToken::MakeCellNumber(&inner));
      else if (kind == kOne) tokens.Add(CFormulaToken::MakeNumber(1.0));
      else if (kind >= 200) tokens.Add(CFormulaToken::MakeComparison(kind - 200));
      else tokens.Add(CFormulaToken::MakeArithmetic(kind - 100));
    }
    CFormulaEngine::SetEvaluationOk(true);
    // For the right operand this is 1-7 = -6. When the cell stands on both sides of >, the first
    // read works it out and the second finds it done, so 7>7 gives 0.
    EXPECT_EQ(GetFormulaEngine().Evaluate(&tokens).m_number, c.fresh) << c.shape;
    EXPECT_TRUE(inner.HasState(CellEvaluated)) << c.shape;
    EXPECT_EQ(GetFormulaEngine().GetTokenPosition(), tokens.GetSize()) << c.shape;
    // Changes the number but leaves CellEvaluated set, so the second pass reads 2 and does not run
    // the formula: 1-2 is -1.
    inner.SetDouble(2.0);
    EXPECT_EQ(GetFormulaEngine().Evaluate(&tokens).m_number, c.settled) << c.shape;
    EXPECT_EQ(GetFormulaEngine().GetTokenPosition(), tokens.GetSize()) << c.shape;
    EXPECT_TRUE(CFormulaEngine::IsEvaluationOk()) << c.shape;
  }
}

// A call's written argument gives what the same expression gives as a
// whole formula: settled, waiting, failing, text and undefined alike.
TEST(FormulaEvaluator, ArgumentsGiveWhatTheirExpressionGivesAlone) {
  enum class Operand { Settled, Waiting, Failing, Text, Undefined, Sum };
  struct Case {
    const char* shape;
    Operand operand;
  };
  const Case cases[] = {
      {"settled cell", Operand::Settled}, {"cell waiting for evaluation", Operand::Waiting},
      {"cell whose formula fails", Operand::Failing}, {"text cell", Operand::Text},
      {"undefined number", Operand::Undefined}, {"sum reading a waiting cell", Operand::Sum},
  };
  // Holds the cell's number and validity besides the result, since an argument must have the same
  // side effects as the bare expression, not merely the same value.
  struct Outcome {
    bool ok;
    CFormulaValue value;
    double cell;
    bool cellValid;
  };
  for (const Case& c : cases) {
    // Builds the cells and tokens anew on each call. Evaluation marks the cell evaluated, so a
    // cell kept from the first run would no longer be waiting in the second.
    const auto run = [&](bool asArgument) {
      CDoubleCell inner(2.0);
      CStringCell text(CString("ab"));
      // Settled keeps its stored 2, while the other kinds get a formula still to be run. Text and
      // Undefined do not read this cell, so there its number must come out the same in both runs.
      if (c.operand != Operand::Settled) {
        inner.SetFormula(c.operand == Operand::Failing ? "1/0" : "2*3+1");
        // EXPECT and not ASSERT, because the ASSERT macros of gtest return without a value, which
        // does not compile in a lambda that returns an Outcome.
        EXPECT_TRUE(inner.CompileFormula(nullptr));
        inner.ClearStateBits(CellEvaluated);
      }
      CFormulaTokenArray expression;
      const auto addOperand = [&](CFormulaTokenArray& tokens) {
        switch (c.operand) {
          case Operand::Text: tokens.Add(CFormulaToken::MakeCellText(&text)); break;
          case Operand::Undefined: tokens.Add(CFormulaToken::MakeNumber(std::nan(""))); break;
          case Operand::Sum:
            tokens.Add(CFormulaToken::MakeArithmetic(ArithmeticAdd));
            tokens.Add(CFormulaToken::MakeCellNumber(&inner));
            tokens.Add(CFormulaToken::MakeNumber(0.5));
            break;
          default: tokens.Add(CFormulaToken::MakeCellNumber(&inner)); break;
        }
      };
      if (asArgument) {
        // _if(1; operand; 0)
        CFormulaToken call = CFormulaToken::MakeFunction(7);
        // The operand goes in the middle, where the condition 1 selects it; the 0 in third place
        // just completes the call.
        for (int n = 0; n < 3; ++n) {
          auto* argument = new CFormulaTokenArray;
          if (n == 1) addOperand(*argument);
          else argument->Add(CFormulaToken::MakeNumber(n == 0 ? 1.0 : 0.0));
          call.AddArgument(argument);
        }
        expression.Add(std::move(call));
      } else {
        addOperand(expression);
      }
      CFormulaEngine::SetEvaluationOk(true);
      // The initialiser runs the evaluation, so ok, cell and cellValid get dummy values here and
      // are filled on the next lines, once its effects can be seen.
      Outcome outcome{false, GetFormulaEngine().Evaluate(&expression), 0.0, false};
      outcome.ok = CFormulaEngine::IsEvaluationOk();
      outcome.cell = inner.GetDouble();
      outcome.cellValid = inner.HasState(CellValid);
      // As an argument the operand sits inside a single call token, so the position must end at 1
      // even for Sum, whose own array has three tokens.
      EXPECT_EQ(GetFormulaEngine().GetTokenPosition(), expression.GetSize()) << c.shape;
      CFormulaEngine::SetEvaluationOk(true);
      return outcome;
    };
    const Outcome alone = run(false);
    const Outcome argument = run(true);
    EXPECT_EQ(argument.ok, alone.ok) << c.shape;
    EXPECT_EQ(argument.cell, alone.cell) << c.shape;
    EXPECT_EQ(argument.cellValid, alone.cellValid) << c.shape;
    // After a failure the flag and the cell's state must agree, but the returned values are not
    // held to match.
    if (!alone.ok) continue;
    EXPECT_EQ(argument.value.IsNumber(), alone.value.IsNumber()) << c.shape;
    EXPECT_EQ(argument.value.GetText(), alone.value.GetText()) << c.shape;
    // NaN is unequal to itself, so an equality check would fail for the undefined operand even
    // when both runs agree.
    if (std::isnan(alone.value.m_number)) EXPECT_TRUE(std::isnan(argument.value.m_number)) << c.shape;
    else EXPECT_EQ(argument.value.m_number, alone.value.m_number) << c.shape;
  }
}

TEST(FormulaEvaluator, FailureInAReadCellFailsTheReader) {
  CDoubleCell divides;
  divides.SetDouble(4.0);
  divides.SetFormula("1/0");
  ASSERT_TRUE(divides.CompileFormula(nullptr));
  divides.ClearStateBits(CellEvaluated);

  CDoubleCell reader;
  reader.SetDouble(9.0);
  // The reader is twice the other cell's value, and reading that cell runs its failing formula.
  // Both cells lose CellValid yet keep their numbers, 9 and 4: a failure does not overwrite what
  // was stored.
  reader.SetScaledReference(&divides, 2.0);
  reader.ClearStateBits(CellEvaluated);
  reader.Evaluate();

  EXPECT_FALSE(reader.HasState(CellValid));
  EXPECT_FALSE(divides.HasState(CellValid));
  EXPECT_EQ(reader.GetDouble(), 9.0);
  EXPECT_EQ(divides.GetDouble(), 4.0);
  // A top-level evaluation leaves the flag set for the next one.
  EXPECT_TRUE(CFormulaEngine::IsEvaluationOk());
}

TEST(FormulaEvaluator, ReferenceCyclesReadThePreviousValue) {
  CDoubleCell self;
  self.SetDouble(5.0);
  // The cell refers to itself, so one pass reads the stored 5 and writes 10. Reading it must not
  // start its evaluation again while that is running, or the recursion would not end.
  self.SetScaledReference(&self, 2.0);
  self.ForceEvaluate();
  EXPECT_EQ(self.GetDouble(), 10.0);

  CDoubleCell a;
  CDoubleCell b;
  a.SetDouble(1.0);
  b.SetDouble(1.0);
  a.SetScaledReference(&b, 2.0);
  b.SetScaledReference(&a, 3.0);
  // Both bits are cleared so that evaluating a pulls in b, which reaches back to a while a is
  // still being worked out.
  a.ClearStateBits(CellEvaluated);
  b.ClearStateBits(CellEvaluated);
  a.Evaluate();
  // b read a's previous value (1 * 3), then a read b's new one.
  EXPECT_EQ(b.GetDouble(), 3.0);
  // Twice b's new 3; b's old 1 would have given 2.
  EXPECT_EQ(a.GetDouble(), 6.0);
}

TEST(FormulaEvaluator, TextCellsAreReadAsText) {
  // The token passes on the cell's text, so + reads the leading number 12 from it, just as it does
  // for a quoted "12" in a formula.
  CStringCell text(CString("12"));
  CFormulaTokenArray tokens;
  tokens.Add(CFormulaToken::MakeArithmetic(ArithmeticAdd));
  tokens.Add(CFormulaToken::MakeCellText(&text));
  tokens.Add(CFormulaToken::MakeNumber(1.0));
  CFormulaEngine::SetEvaluationOk(true);
  EXPECT_EQ(GetFormulaEngine().Evaluate(&tokens).m_number, 13.0);

  CFormulaTokenArray alone;
  alone.Add(CFormulaToken::MakeCellText(&text));
  const CFormulaValue value = GetFormulaEngine().Evaluate(&alone);
  EXPECT_FALSE(value.IsNumber());
  EXPECT_EQ(value.GetText(), "12");
}

// The number entry points give the number of the value the value entry
// points give (a text's is 0), with the same flag, read position and cells
// worked out, wherever a text, a failure or a call comes in.
TEST(FormulaEvaluator, NumbersAreWhatTheValuesGive) {
  const char* const texts[] = {
      "\"ab\"",           "\"12\"+1",          "1+\"2.5x\"",            "\"a\"+\"b\"",
      "(\"a\"+\"b\")*2",  "-\"3\"",            "2>\"1\"",               "_valtotext(5)+1",
      "_valtotext(5)+_valtotext(6)", "_textleft(\"abc\";2)", "_if(1;\"x\";2)", "_if(0;\"x\";2)+1",
      "_max(\"ab\";\"abc\")", "_hyp(3;\"x\")", "_hyp(3;4)",               "_atan2(\"1\";1)",
      "_sin(\"1\")",        "_floor(\"2.5\")+_ang360(-1)", "_abs(\"x\")",   "_sqrt(-1)",
      "1/0",                "1+1/0",              "\"x\"+1/0",             "(1e999-1e999)*0",
      "2*_if(1;-1;1)+10",   "_round(2.567;2)-_cut(\"1\";0)", "1+_valtotext(5)", "(\"a\"+\"b\")+\"3\"",
      "_valtotext(2)+(\"a\"+\"b\")", "(1/0)+\"x\"",
      // Calls read as numbers: conditions and arguments that can only give
      // numbers, texts among them, failures in each place.
      "_if(\"a\";1;2)",     "_if(\"\";1;2)",      "_if(1-1;3;4)",          "_if(2>1;\"x\";5)",
      "_if((1e999-1e999)*1;1;2)", "_if(_sqrt(4);1/0;2)", "_if(0;1;-(2>1))*3", "2+_if(1;_max(1;2);0)",
      "_max(1;2)",          "_max(2*1;\"abc\")",  "_min(\"ab\";\"abc\")",  "_min(3*1;-2*1)",
      "_pow(0;-1)",         "_pow(2*1;3)",        "_or(1.5*1;2*1)",        "_xor(3;\"\")",
      "_or(1e10*1;1)",      "_hyp(3*1;4*1)",      "_hip(\"a\";\"b\")",     "_max(_valtotext(1);2*1)",
      "_atan2(1*1;0)",      "_floor(-2.5*1)",     "_ang360(-7*1)",         "_gravity(1;0;2)",
      "_circle_centerx(0;0;2;0;0;2)", "_circles3rd_y(0;0;2;0;1)", "_cut(2.567*1;2)", "_round(1e20*1;2)",
      "_acos(2*1)",         "_ln(0*1)",           "_pi()*2",               "_tan(_pi()/2)",
  };
  CFormulaEngine& engine = GetFormulaEngine();
  const auto same = [](double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; };
  for (const char* text : texts) {
    TokenArrayPtr tokens = CompileText(text);
    ASSERT_TRUE(tokens) << text;
    struct Outcome {
      double number;
      bool ok;
      int position;
    };
    const auto outcome = [&](auto evaluate) {
      // Each run starts with the flag set and the position at 0, since EvaluateNext and its number
      // form go on from where the last run stopped. Flag and position are copied before the flag
      // is set again, so a failing text does not spill over into the next run.
      CFormulaEngine::SetEvaluationOk(true);
      engine.SetTokenPosition(0);
      const double number = evaluate();
      const Outcome result{number, CFormulaEngine::IsEvaluationOk(), engine.GetTokenPosition()};
      CFormulaEngine::SetEvaluationOk(true);
      return result;
    };
    const auto numberOf = [](const CFormulaValue& value) { return value.IsNumber() ? value.m_number : 0.0; };
    const CFormulaTokenArray* array = tokens.get();
    // Each pair runs the value form and the number form over the same compiled array, so a
    // difference can come only from the evaluation and not from compiling.
    const Outcome pairs[][2] = {
        {outcome([&] { return numberOf(engine.Evaluate(array)); }),
         outcome([&] { return engine.EvaluateNumber(array); })},
        {outcome([&] { return numberOf(engine.EvaluateArgument(array)); }),
         outcome([&] { return engine.EvaluateArgumentNumber(array); })},
        {outcome([&] { return numberOf(engine.EvaluateNext(array)); }),
         outcome([&] { return engine.EvaluateNextNumber(array); })},
    };
    for (const auto& [value, number] : pairs) {
      EXPECT_EQ(number.ok, value.ok) << text;
      EXPECT_EQ(number.position, value.position) << text;
      if (value.ok) EXPECT_TRUE(same(number.number, value.number)) << text << ": " << number.number;
    }
  }

  // Cells: a text cell read for a number, and one waiting, worked out on the way.
  CStringCell label(CString("7"));
  CDoubleCell waiting;
  waiting.SetFormula("2*3+1");
  ASSERT_TRUE(waiting.CompileFormula(nullptr));
  CFormulaTokenArray tokens;
  tokens.Add(CFormulaToken::MakeArithmetic(ArithmeticSubtract));
  tokens.Add(CFormulaToken::MakeCellText(&label));
  tokens.Add(CFormulaToken::MakeCellNumber(&waiting));
  waiting.ClearStateBits(CellEvaluated);
  CFormulaEngine::SetEvaluationOk(true);
  // The text cell counts as 0 under minus, giving 0-7. Reading its "7" as a number would give 0
  // instead.
  EXPECT_EQ(engine.EvaluateNumber(&tokens), -7.0);
  EXPECT_TRUE(waiting.HasState(CellEvaluated));
  EXPECT_EQ(engine.GetTokenPosition(), 3);
  // With the flag clear nothing is read.
  CFormulaEngine::SetEvaluationOk(false);
  engine.SetTokenPosition(0);
  EXPECT_EQ(engine.EvaluateNextNumber(&tokens), 0.0);
  EXPECT_EQ(engine.GetTokenPosition(), 0);
  CFormulaEngine::SetEvaluationOk(true);
}

// A number cell whose formula gives a text holds 0, valid; a text cell
// holds the text.
TEST(FormulaEvaluator, CellsKeepWhatTheirKindHolds) {
  for (const char* text : {"\"ab\"", "\"a\"+\"b\"", "_valtotext(5)", "_if(1;\"x\";2)"}) {
    // Starts at 3 so that the 0 below shows the formula's result was stored and the old number did
    // not survive.
    CDoubleCell number(3.0);
    number.SetFormula(text);
    ASSERT_TRUE(number.CompileFormula(nullptr)) << text;
    number.ForceEvaluate();
    EXPECT_EQ(number.GetDouble(), 0.0) << text;
    EXPECT_TRUE(number.HasState(CellValid)) << text;
    CStringCell label;
    label.SetFormula(text);
    ASSERT_TRUE(label.CompileFormula(nullptr)) << text;
    label.ForceEvaluate();
    EXPECT_EQ(label.GetText(), RunFormula(text).value.GetText()) << text;
    // If both sides were empty the comparison above would hold without showing that any text
    // reached the cell.
    EXPECT_FALSE(label.GetText().IsEmpty()) << text;
  }
}

}  // namespace
