// Cells: value texts, conversions, flag transitions, evaluation, copies,
// scaled references, archiving and link handles.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CCell.h"
#include "core/CFormulaEngine.h"
#include "core/CFormulaToken.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "platform/shell/Resources.h"
#include "tests/support/MapObjectKinds.h"

using namespace mapobject_kinds;

namespace {

// Every test here runs with the resource tables installed. There is no matching teardown, so the
// tables stay set after a test ends.
class CellTest : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetResourceTables(&TessivoResourceTables()); }
};

// The order is part of the contract: callers pair these cells by index with arrays of expected
// texts, so a class added or moved here needs the same change in each of those arrays.
std::vector<std::unique_ptr<CCell>> OneOfEachClass() {
  std::vector<std::unique_ptr<CCell>> cells;
  cells.emplace_back(new CDoubleCell);
  cells.emplace_back(new CIntCell);
  cells.emplace_back(new CByteCell);
  cells.emplace_back(new CBoolCell);
  cells.emplace_back(new CStringCell);
  cells.emplace_back(new CLinkCell);
  cells.emplace_back(new CActionCell);
  return cells;
}

TEST_F(CellTest, NewCellsAreValidPlainZeroValues) {
  // One entry per cell in the order of OneOfEachClass. A double shows three decimals, while link
  // and action cells have no value text of their own and show a placeholder.
  const char* expected[] = {"0.000", "0", "0", "FALSE", "", "NO DATA", "NO DATA"};
  auto cells = OneOfEachClass();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_STREQ(expected[i], cells[i]->GetValueText()) << i;
    EXPECT_EQ(CellPlainValue, cells[i]->GetKind()) << i;
    EXPECT_EQ(CellEvaluated | CellValid, cells[i]->GetState()) << i;
    EXPECT_TRUE(cells[i]->HasNoCompiledFormula()) << i;
  }
}

TEST_F(CellTest, InvalidCellsShowErrorButKeepTheirPlainText) {
  // Each cell gets both a number and a text below and takes only the one that fits its class. The
  // integer cell rounds 2.5 up to 3, the byte cell truncates it to 2, and the text cell ignores
  // the number and shows its text in quotes.
  const char* plain[] = {"2.500000", "3", "2", "TRUE", "\"2\"", "NO DATA", "NO DATA"};
  auto cells = OneOfEachClass();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i]->SetDouble(2.5);
    cells[i]->SetText("2");
    // Only the valid bit goes. GetValueText checks it, but GetPlainValueText does not, so the
    // stored value can still be read from a cell in error.
    cells[i]->ClearStateBits(CellValid);
    EXPECT_STREQ("#ERROR!", cells[i]->GetValueText()) << i;
    EXPECT_STREQ(plain[i], cells[i]->GetPlainValueText()) << i;
  }
}

TEST_F(CellTest, DoublePlainTextSwitchesToExponentAboveOneHundredThousand) {
  struct Case {
    double value;
    const char* text;
  };
  // The switch is strict and one-sided: exactly 100000 keeps the fixed form, and a negative value
  // keeps it whatever its size, as -123456 shows. The exponent has three digits.
  const Case cases[] = {{123456.0, "1.234560e+005"}, {100000.0, "100000.000000"}, {-123456.0, "-123456.000000"}};
  for (const Case& test : cases) {
    CDoubleCell cell(test.value);
    EXPECT_STREQ(test.text, cell.GetPlainValueText()) << test.value;
  }
  EXPECT_STREQ("3.142", CDoubleCell(3.14159).GetValueText());
}

TEST_F(CellTest, SetDoubleConvertsToTheCellsType) {
  struct Case {
    std::function<CCell*()> make;
    double in;
    double out;
  };
  // Integer cells round halves away from zero (2.5 to 3, -2.5 to -3). Byte cells truncate and then
  // clamp to 0..255, so 300 and 1e12 both give 255 and -1 gives 0. Boolean cells keep the
  // truncated number itself, so 2 reads back as 2. Text cells read as 0, link and action cells as
  // -1, whatever was set.
  const Case cases[] = {
      {[] { return new CIntCell; }, 2.5, 3},       {[] { return new CIntCell; }, -2.5, -3},
      {[] { return new CIntCell; }, 2.4, 2},       {[] { return new CByteCell; }, 2.9, 2},
      {[] { return new CByteCell; }, 300.0, 255},  {[] { return new CByteCell; }, -1.0, 0},
      {[] { return new CByteCell; }, 1e12, 255},     {[] { return new CBoolCell; }, 0.7, 0},
      {[] { return new CBoolCell; }, 2.0, 2},      {[] { return new CDoubleCell; }, -0.25, -0.25},
      {[] { return new CStringCell; }, 5.0, 0.0},  {[] { return new CLinkCell; }, 7.9, -1.0},
      {[] { return new CActionCell; }, 5.0, -1.0},
  };
  for (const Case& test : cases) {
    std::unique_ptr<CCell> cell(test.make());
    cell->SetDouble(test.in);
    EXPECT_DOUBLE_EQ(test.out, cell->GetDouble()) << test.in;
  }
  // GetDouble answers -1 for a link cell, so the stored number has to be read through GetValue. It
  // truncates toward zero: -7.9 becomes -7, where an integer cell would round to -8.
  CLinkCell link;
  link.SetDouble(-7.9);
  EXPECT_EQ(-7, link.GetValue());
  CDoubleCell number(1.0);
  // A number cell drops a text given to it and reads back an empty one, so callers need not check
  // the class before calling SetText.
  number.SetText("x");
  EXPECT_STREQ("", number.GetText());
}

TEST_F(CellTest, SetKindReplacesKindAndAddsMarks) {
  CDoubleCell cell;
  // The starting byte mixes bits that SetKind must keep with two that it must replace, the
  // auto-scale mark and the plain value.
  cell.SetKindByte(CellReferenced | CellGlueMark | CellNoReferences | CellAutoScaleMark | CellPlainValue);
  // Setting a real kind drops the old kind and the auto-scale mark, but keeps the referenced, glue
  // and no-references bits.
  cell.SetKind(CellFormula);
  EXPECT_EQ(CellReferenced | CellGlueMark | CellNoReferences | CellFormula, cell.GetKind());
  // A mark, unlike a kind, is added to what is there: the formula bit 0x01 stays and gives 0x81
  // with the new mark. The next mark adds 0x08 for 0x89, so the two marks can stand together.
  cell.SetKind(CellAutoEllipseMark);
  EXPECT_EQ(0x81 | CellReferenced | CellGlueMark | CellNoReferences, cell.GetKind());
  cell.SetKind(CellAutoScaleMark);
  EXPECT_EQ(0x89 | CellReferenced | CellGlueMark | CellNoReferences, cell.GetKind());
}

TEST_F(CellTest, SetFormulaAndClearFormulaTransitions) {
  CDoubleCell cell(4.0);
  // The cell starts with every bit that SetFormula should change set the wrong way: glue and user
  // marks on, valid off. Evaluated is off as well, to show that SetFormula leaves it alone.
  cell.SetKindByte(CellPlainValue | CellGlueMark | CellReferenced);
  cell.SetStateBits(CellUserFormula);
  cell.ClearStateBits(CellValid | CellEvaluated);

  cell.SetFormula("=Width");
  // The new text removes the plain value and glue bits but not the referenced bit, which has to
  // outlast edits of the formula.
  EXPECT_EQ(CellFormula | CellReferenced, cell.GetKind());
  EXPECT_EQ(CellValid, cell.GetState());  // evaluated untouched, user mark cleared
  EXPECT_STREQ("=Width", cell.GetFormula());

  // SetFormula has already dropped the glue mark, so it is put back here to show that ClearFormula
  // removes it too.
  cell.SetKindByte(cell.GetKind() | CellGlueMark);
  cell.ClearFormula();
  EXPECT_EQ(CellPlainValue | CellReferenced, cell.GetKind());
  EXPECT_EQ(CellValid, cell.GetState());
  EXPECT_STREQ("", cell.GetFormula());
  // Clearing the formula leaves the last value in place, so the cell goes on as a plain 4.
  EXPECT_DOUBLE_EQ(4.0, cell.GetDouble());
  // Without a formula the plain value text is returned and the prefix argument is not used.
  EXPECT_STREQ("4.000000", cell.GetFormulaText("x*"));
}

TEST_F(CellTest, CompileMarksUserFormulasAndKeepsTheCellOnFailure) {
  TestShape shape;
  struct Case {
    const char* text;
    bool compiles;
    bool user;
  };
  // A leading equals sign is what marks a formula as the user's: "=1+2" and "1+2" both give 3, but
  // only the first sets the mark. An empty text and an unfinished one both fail to compile.
  const Case cases[] = {{"=1+2", true, true}, {"1+2", true, false}, {"", false, false}, {"1+", false, false}};
  for (const Case& test : cases) {
    CDoubleCell cell(9.0);
    cell.SetFormula(test.text);
    EXPECT_EQ(test.compiles, cell.CompileFormula(&shape)) << test.text;
    EXPECT_EQ(test.compiles, !cell.HasNoCompiledFormula()) << test.text;
    // The kind stays a formula even when compiling fails, so the kind alone does not tell whether
    // there are tokens to run. HasNoCompiledFormula does.
    EXPECT_EQ(CellFormula, cell.GetKind()) << test.text;
    if (test.compiles) {
      EXPECT_EQ(test.user, cell.HasState(CellUserFormula)) << test.text;
    }
    // Evaluating a cell whose compile failed does no harm: with no tokens to run, the number cell
    // keeps its 9.
    cell.ForceEvaluate();
    EXPECT_DOUBLE_EQ(test.compiles ? 3.0 : 9.0, cell.GetDouble()) << test.text;
  }
  // A plain value counts as compiled although no tokens are made. A true result from
  // CompileFormula therefore does not promise a token array.
  CDoubleCell plain(2.0);
  EXPECT_TRUE(plain.CompileFormula(&shape));
  EXPECT_TRUE(plain.HasNoCompiledFormula());
}

TEST_F(CellTest, EvaluateRunsOncePerPassAndForceEvaluateAlways) {
  TestShape shape;
  CDoubleCell& width = shape.GetTransformCells()->Width;
  CDoubleCell cell;
  cell.SetFormula("Width*2");
  ASSERT_TRUE(cell.CompileFormula(&shape));
  width.SetDouble(5);
  // Clearing the evaluated bit opens a new pass for this cell. With the bit set, Evaluate returns
  // without running the formula.
  cell.ClearStateBits(CellEvaluated);
  EXPECT_EQ(CellEvaluated, cell.Evaluate());
  EXPECT_DOUBLE_EQ(10, cell.GetDouble());
  // Setting Width directly does not clear the bit in the cell that reads it. Evaluate therefore
  // keeps 10 (5*2), and only ForceEvaluate picks up the 6 and gives 12.
  width.SetDouble(6);
  cell.Evaluate();
  EXPECT_DOUBLE_EQ(10, cell.GetDouble());
  cell.ForceEvaluate();
  EXPECT_DOUBLE_EQ(12, cell.GetDouble());
}

TEST_F(CellTest, FailedEvaluationKeepsValueAndShowsError) {
  TestShape shape;
  CDoubleCell cell(7.0);
  // Division by zero is an evaluation error, not a syntax error, so compiling succeeds and the
  // failure appears only when the formula runs.
  cell.SetFormula("1/0");
  ASSERT_TRUE(cell.CompileFormula(&shape));
  cell.ForceEvaluate();
  EXPECT_FALSE(cell.HasState(CellValid));
  EXPECT_STREQ("#ERROR!", cell.GetValueText());
  // The formula text can still be read while the value text shows the error, so a user can see
  // what to correct.
  EXPECT_STREQ("1/0", cell.GetFormulaText(""));
  EXPECT_DOUBLE_EQ(7.0, cell.GetDouble());
  // The engine's error status is shared by all evaluations. It has to be back to OK once the
  // failed cell is done, or the next cell would fail without cause.
  EXPECT_TRUE(CFormulaEngine::IsEvaluationOk());

  // A failed cell is not stuck: a new formula that evaluates makes it valid again.
  cell.SetFormula("2");
  ASSERT_TRUE(cell.CompileFormula(&shape));
  cell.ForceEvaluate();
  EXPECT_STREQ("2.000", cell.GetValueText());
}

// A result the cell cannot hold (infinite, undefined, or out of an integer
// cell's range) fails the evaluation and the cell keeps its value.
TEST_F(CellTest, ResultsTheCellCannotHoldFailTheEvaluation) {
  TestShape shape;
  struct Case {
    std::function<CCell*()> make;
    const char* formula;
  };
  // The product exceeds the largest double, and 1e999-1e999 is infinity minus infinity, which is
  // undefined. 300 and -2 lie outside 0..255, and 3e9 is above the largest 32-bit integer.
  // SetDouble clamps a byte cell at its limits, but a formula result outside them is refused.
  const Case cases[] = {
      {[] { return new CDoubleCell(7.0); }, "1e300*1e300"}, {[] { return new CDoubleCell(7.0); }, "1e999-1e999"},
      {[] { return new CByteCell(7); }, "300"},            {[] { return new CByteCell(7); }, "-2"},
      {[] { return new CIntCell(7); }, "3e9"},            {[] { return new CBoolCell(true); }, "1e999-1e999"},
  };
  for (const Case& test : cases) {
    std::unique_ptr<CCell> cell(test.make());
    // The old value is read through the cell, so one comparison serves every class: 7 for the
    // numbers and 1 for the Boolean.
    const double before = cell->GetDouble();
    cell->SetFormula(test.formula);
    ASSERT_TRUE(cell->CompileFormula(&shape)) << test.formula;
    cell->ForceEvaluate();
    EXPECT_FALSE(cell->HasState(CellValid)) << test.formula;
    EXPECT_DOUBLE_EQ(before, cell->GetDouble()) << test.formula;
  }
  // 255 is the last value that fits, so it must pass where 300 failed.
  CByteCell inRange(7);
  inRange.SetFormula("255");
  ASSERT_TRUE(inRange.CompileFormula(&shape));
  inRange.ForceEvaluate();
  EXPECT_EQ(255, inRange.GetDouble());
}

// A Boolean cell is stored like a byte, so a fraction truncates toward
// zero (0.5 is false), yet every non-zero whole value stays true whatever
// its sign or size, whether set directly or from a formula.
TEST_F(CellTest, BooleanCellsTruncateFractionsAndKeepEveryNonZeroWholeValueTrue) {
  TestShape shape;
  struct Case {
    const char* formula;
    double value;
    const char* text;
    double stored;
  };
  // The last column is the number kept in the byte. Values up to 255 are kept after truncation, so
  // 1.9 gives 1 and 2 stays 2. 256 and 1e9 would leave zero in their low byte or lose their size,
  // so they are stored as 1, as are negative whole values.
  const Case cases[] = {
      {"-1", -1.0, "TRUE", 1},       {"0.5", 0.5, "FALSE", 0},    {"1", 1.0, "TRUE", 1},
      {"1.9", 1.9, "TRUE", 1},       {"-0.5", -0.5, "FALSE", 0},  {"-1.5", -1.5, "TRUE", 1},
      {"2", 2.0, "TRUE", 2},         {"255", 255.0, "TRUE", 255}, {"256", 256.0, "TRUE", 1},
      {"1e9", 1e9, "TRUE", 1},       {"-1e9", -1e9, "TRUE", 1},   {"0", 0.0, "FALSE", 0},
      {"-0.0", -0.0, "FALSE", 0},
  };
  for (const Case& test : cases) {
    // The cell starts as the opposite of the expected result, so a SetDouble that changed nothing
    // would be noticed.
    CBoolCell direct(!test.stored);
    direct.SetDouble(test.value);
    EXPECT_STREQ(test.text, direct.GetValueText()) << test.formula;
    EXPECT_EQ(test.stored, direct.GetDouble()) << test.formula;

    // The same values go through the formula path, which must agree with the direct one and also
    // leave the cell valid.
    CBoolCell computed(!test.stored);
    computed.SetFormula(test.formula);
    ASSERT_TRUE(computed.CompileFormula(&shape)) << test.formula;
    computed.ForceEvaluate();
    EXPECT_TRUE(computed.HasState(CellValid)) << test.formula;
    EXPECT_STREQ(test.text, computed.GetValueText()) << test.formula;
    EXPECT_EQ(test.stored, computed.GetDouble()) << test.formula;
  }
  // An undefined result is neither true nor false. The cell shows the error but still holds the
  // true it started with.
  CBoolCell undefined(true);
  undefined.SetFormula("1e999-1e999");
  ASSERT_TRUE(undefined.CompileFormula(&shape));
  undefined.ForceEvaluate();
  EXPECT_STREQ("#ERROR!", undefined.GetValueText());
  EXPECT_TRUE(undefined.IsTrue());
}

// Cells write large plain values with an exponent ("1.234560e+005"); that
// text must compile back to the same value.
TEST_F(CellTest, ExponentPlainTextCompilesBackToTheValue) {
  TestShape shape;
  CDoubleCell source(123456.0);
  CDoubleCell copy;
  // The text has six decimals after the leading digit, enough to hold 123456 exactly. A value with
  // more significant digits would come back rounded.
  copy.SetFormula(source.GetPlainValueText());
  ASSERT_TRUE(copy.CompileFormula(&shape));
  copy.ForceEvaluate();
  EXPECT_DOUBLE_EQ(123456.0, copy.GetDouble());
}

TEST_F(CellTest, CyclicReferencesReadThePreviousValue) {
  TestShape shape;
  CDoubleCell& width = shape.GetTransformCells()->Width;
  CDoubleCell& height = shape.GetTransformCells()->Height;
  width.SetDouble(1);
  height.SetDouble(100);
  width.SetFormula("Height+1");
  height.SetFormula("Width*2");
  ASSERT_TRUE(width.CompileFormula(&shape));
  ASSERT_TRUE(height.CompileFormula(&shape));
  // Both bits must be cleared, since a cell still marked evaluated would hand out its old value
  // and the cycle would never be entered.
  width.ClearStateBits(CellEvaluated);
  height.ClearStateBits(CellEvaluated);
  // The cycle ends because Width already counts as evaluated while its own formula runs. Height
  // reads it as 1 and becomes 1*2 = 2, then Width becomes 2+1 = 3. Had Height not been evaluated
  // on the way, Width would be 101.
  width.Evaluate();
  // Height evaluated once inside, reading Width's previous value 1.
  EXPECT_DOUBLE_EQ(2, height.GetDouble());
  EXPECT_DOUBLE_EQ(3, width.GetDouble());
  EXPECT_TRUE(height.HasState(CellEvaluated));
}

TEST_F(CellTest, NestedFailureFailsTheReadingCell) {
  TestShape shape;
  CDoubleCell& height = shape.GetTransformCells()->Height;
  height.SetFormula("1/0");
  ASSERT_TRUE(height.CompileFormula(&shape));
  // With its evaluated bit cleared, Height is not computed until the other cell reads it, so its
  // failure happens inside that cell's evaluation.
  height.ClearStateBits(CellEvaluated);
  CDoubleCell cell(5.0);
  cell.SetFormula("Height+1");
  ASSERT_TRUE(cell.CompileFormula(&shape));
  cell.ForceEvaluate();
  EXPECT_FALSE(height.HasState(CellValid));
  // The inner error reaches the outer cell, which turns invalid and keeps its 5 instead of using
  // Height's old value in a sum.
  EXPECT_FALSE(cell.HasState(CellValid));
  EXPECT_DOUBLE_EQ(5.0, cell.GetDouble());
  EXPECT_TRUE(CFormulaEngine::IsEvaluationOk());
}

TEST_F(CellTest, TextCellWithoutCompiledFormulaTakesEmptyText) {
  CStringCell cell("old");
  // The formula is set but never compiled. A number cell keeps its value in that case, but a text
  // cell is emptied and becomes valid again.
  cell.SetFormula("\"new\"");
  cell.ClearStateBits(CellValid);
  cell.ForceEvaluate();
  EXPECT_STREQ("", cell.GetText());
  EXPECT_TRUE(cell.HasState(CellValid));
}

TEST_F(CellTest, ScaledReferenceBuildsTokensAndOnlyChangesTheFactorLater) {
  CDoubleCell width(8.0);
  CDoubleCell pin;
  // The cell begins with a formula, a glue mark and a user mark, all of which SetScaledReference
  // has to clear.
  pin.SetKindByte(CellFormula | CellGlueMark);
  pin.SetFormula("Width/2");
  pin.SetStateBits(CellUserFormula);
  pin.SetScaledReference(&width, 0.5);
  EXPECT_EQ(CellScaledReference, pin.GetKind());
  EXPECT_FALSE(pin.HasState(CellUserFormula));
  EXPECT_STREQ("", pin.GetFormula());
  // The tokens are made directly, without CompileFormula and with no formula text. They stand in
  // prefix order: the operator, the cell, then the factor.
  CFormulaTokenArray* tokens = pin.GetCompiledFormula();
  ASSERT_NE(nullptr, tokens);
  ASSERT_EQ(3, tokens->GetSize());
  EXPECT_TRUE(tokens->IsPacked());
  EXPECT_EQ(TokenArithmetic, tokens->GetAt(0)->m_kind);
  EXPECT_EQ(ArithmeticMultiply, tokens->GetAt(0)->m_arithmetic);
  // The token refers to the cell object itself, not to its name or value, so that cell must still
  // exist when the reference is evaluated.
  EXPECT_EQ(&width, tokens->GetAt(1)->m_cell);
  // The text is the caller's prefix followed by the factor with six decimals. The name of the cell
  // is not looked up, so the caller has to supply it.
  EXPECT_STREQ("Width*0.500000", pin.GetFormulaText("Width*"));
  pin.ForceEvaluate();
  EXPECT_DOUBLE_EQ(4.0, pin.GetDouble());

  // The same cell with another factor reuses the token array and changes only the number in it. A
  // pointer to the tokens stays good across such a change.
  pin.SetScaledReference(&width, 0.25);
  EXPECT_EQ(tokens, pin.GetCompiledFormula());
  EXPECT_STREQ("Width*0.250000", pin.GetFormulaText("Width*"));
  // SetScaleFactor alone is enough to change the result: 8*0.75 = 6.
  pin.SetScaleFactor(0.75);
  pin.ForceEvaluate();
  EXPECT_DOUBLE_EQ(6.0, pin.GetDouble());
}

// A token holds only its own kind's operand: a factor given to a formula
// that is no scaled reference must not land on the cell it reads there.
TEST_F(CellTest, AFactorIsOnlyWrittenIntoTheNumberOfAScaledReference) {
  TestShape shape;
  CDoubleCell& width = shape.GetTransformCells()->Width;
  CDoubleCell& height = shape.GetTransformCells()->Height;
  width.SetDouble(3);
  height.SetDouble(4);
  CDoubleCell cell;
  // This product also compiles to three tokens, so the token count cannot tell it from a scaled
  // reference. The last token's kind can: here it is a cell, not a number.
  cell.SetFormula("Width*Height");
  ASSERT_TRUE(cell.CompileFormula(&shape));
  const CFormulaTokenArray* tokens = cell.GetCompiledFormula();
  ASSERT_EQ(3, tokens->GetSize());
  ASSERT_EQ(TokenCellNumber, tokens->GetAt(2)->m_kind);
  cell.SetScaleFactor(0.5);
  EXPECT_EQ(&height, tokens->GetAt(2)->m_cell);
  // With no factor to read, the text falls back to zero. That zero does not describe the formula,
  // which still gives 3*4 = 12 below.
  EXPECT_STREQ("Width*0.000000", cell.GetScaledReferenceText("Width*"));
  cell.ForceEvaluate();
  EXPECT_DOUBLE_EQ(12.0, cell.GetDouble());
}

TEST_F(CellTest, CopiesDropRegistryMarkAndCompiledFormula) {
  TestShape shape;
  CDoubleCell source(3.0);
  source.SetFormula("=1+2");
  ASSERT_TRUE(source.CompileFormula(&shape));
  source.AddKindMarks(CellReferenced | CellNoReferences);
  // The source is left unevaluated, yet its copies must come out marked evaluated, together with
  // the user mark taken from the source.
  source.ClearStateBits(CellEvaluated);

  CDoubleCell typed;
  typed.CopyFrom(source);
  EXPECT_EQ(CellFormula | CellNoReferences, typed.GetKind());
  EXPECT_EQ(CellEvaluated | CellValid | CellUserFormula, typed.GetState());
  EXPECT_STREQ("=1+2", typed.GetFormula());
  // Tokens are not copied, so a copy has to be compiled before its formula can run. Until then it
  // shows the copied value.
  EXPECT_TRUE(typed.HasNoCompiledFormula());
  EXPECT_DOUBLE_EQ(3.0, typed.GetDouble());

  // CopyFormulaFrom leaves the value alone, so this cell still holds its initial 0, where CopyFrom
  // took the 3 as well.
  CDoubleCell formulaOnly;
  formulaOnly.CopyFormulaFrom(source);
  EXPECT_DOUBLE_EQ(0.0, formulaOnly.GetDouble());

  // Clone returns a new cell of the source's own class, which the caller owns. It follows the same
  // rule as CopyFrom: the value comes along and the referenced mark does not.
  std::unique_ptr<CCell> clone(source.Clone());
  ASSERT_NE(nullptr, dynamic_cast<CDoubleCell*>(clone.get()));
  EXPECT_DOUBLE_EQ(3.0, clone->GetDouble());
  EXPECT_FALSE(clone->HasKind(CellReferenced));

  CStringCell text("abc");
  std::unique_ptr<CCell> textClone(text.Clone());
  EXPECT_STREQ("abc", textClone->GetText());
}

// Stores a cell through the archive and returns the bytes.
std::vector<BYTE> Stored(CCell& cell, bool stream) {
  CMemFile file;
  // One Serialize call is made on either archive class, and the two write strings differently, so
  // the flag decides which byte form comes back.
  if (stream) {
    CArchiveStream as(&file, CArchiveStream::store);
    cell.Serialize(as);
    // The archive buffers its output, so it must be flushed before the file's length is read.
    // Close does the same for the other branch.
    as.Flush();
  } else {
    CArchive ar(&file, CArchive::store);
    cell.Serialize(ar);
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
  // Writing leaves the position at the end of the file, so without this the read would return
  // nothing.
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// Reads the native stream form only; bytes from Stored must have been made with its stream flag
// on. An archive exception passes through to the caller, and the cell may then be partly loaded.
void Load(CCell& cell, const std::vector<BYTE>& bytes) {
  CMemFile file;
  file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file.SeekToBegin();
  CArchiveStream as(&file, CArchiveStream::load);
  cell.Serialize(as);
}

// Cells with one formula text share it: each still changes, reads and
// loads its own, and the text goes when its last cell does.
TEST_F(CellTest, CellsShareAFormulaTextButEachChangesItsOwn) {
  // Counts are compared with this starting number because cells outside the test may hold texts
  // too. The inner block destroys its cells before the last count is taken.
  const int before = CSharedFormulaText::DistinctCount();
  {
    std::vector<CDoubleCell> cells(3);
    for (CDoubleCell& cell : cells) cell.SetFormula("Width*0.5+CellTestShared");
    EXPECT_EQ(before + 1, CSharedFormulaText::DistinctCount());
    // Comparing addresses proves that the cells share one string object, which equal contents
    // alone would not.
    EXPECT_EQ(&cells[0].GetFormula(), &cells[2].GetFormula());

    cells[1].SetFormula("Height*2+CellTestShared");
    EXPECT_EQ("Width*0.5+CellTestShared", cells[0].GetFormula());
    EXPECT_EQ("Height*2+CellTestShared", cells[1].GetFormula());
    // A cell given its own text, or another's that it already holds, keeps it.
    cells[1].SetFormula(cells[1].GetFormula());
    cells[0].SetFormulaText(cells[2].GetFormula());
    EXPECT_EQ("Height*2+CellTestShared", cells[1].GetFormula());
    EXPECT_EQ("Width*0.5+CellTestShared", cells[0].GetFormula());
    EXPECT_EQ(before + 2, CSharedFormulaText::DistinctCount());

    // A copy shares the text until either changes.
    CDoubleCell copy;
    copy.CopyFormulaFrom(cells[1]);
    // The copy is now the only holder of this text. It must survive its first owner, which is why
    // the count further down is still two above the start.
    cells[1].ClearFormula();
    EXPECT_TRUE(cells[1].GetFormula().IsEmpty());
    EXPECT_EQ("Height*2+CellTestShared", copy.GetFormula());

    // A loaded text joins the others.
    CDoubleCell loaded;
    Load(loaded, Stored(cells[2], true));
    EXPECT_EQ("Width*0.5+CellTestShared", loaded.GetFormula());
    EXPECT_EQ(&cells[2].GetFormula(), &loaded.GetFormula());
    EXPECT_EQ(before + 2, CSharedFormulaText::DistinctCount());

    // A loaded text no cell holds is kept apart from the archive it was
    // read from, which is gone once the load returns.
    std::vector<BYTE> lone;
    {
      CDoubleCell gone;
      // The inner block destroys this cell before the load, so its text is released and the load
      // has to make a new entry from the archive's bytes.
      gone.SetFormula("Width*3+CellTestLoaded");
      lone = Stored(gone, true);
    }
    CDoubleCell fresh;
    Load(fresh, lone);
    EXPECT_EQ("Width*3+CellTestLoaded", fresh.GetFormula());
    EXPECT_EQ(before + 3, CSharedFormulaText::DistinctCount());
  }
  EXPECT_EQ(before, CSharedFormulaText::DistinctCount());
}

// Many distinct texts, some going and others taking their slots, while the
// table grows past its room several times: every cell keeps reading its own.
TEST_F(CellTest, ManyDistinctTextsEachStayWithTheirCellAsTheTableGrows) {
  const int before = CSharedFormulaText::DistinctCount();
  {
    constexpr int kCount = 3000;
    // The suffix keeps the texts of the two rounds apart, so a cell that still read its old slot
    // would show the wrong ending.
    const auto text = [](int i, const char* round) {
      return CString(("Controls.X1+" + std::to_string(i) + round).c_str());
    };
    std::vector<CDoubleCell> cells(kCount);
    for (int i = 0; i < kCount; ++i) cells[i].SetFormula(text(i, ".1"));
    // A third of the texts go first, leaving free slots. The 1500 sets that follow use them up and
    // bring in more new texts.
    for (int i = 0; i < kCount; i += 3) cells[i].ClearFormula();
    for (int i = 0; i < kCount; i += 2) cells[i].SetFormula(text(i, ".2"));
    int expected = 0;
    for (int i = 0; i < kCount; ++i) {
      // Even cells hold the second round's text, odd multiples of three are empty, and the rest
      // keep the first text. That makes 1500 + 1000 = 2500 held texts.
      const CString want = i % 2 == 0 ? text(i, ".2") : i % 3 == 0 ? CString() : text(i, ".1");
      EXPECT_EQ(want, cells[i].GetFormula()) << i;
      if (!want.IsEmpty()) ++expected;
    }
    EXPECT_EQ(before + expected, CSharedFormulaText::DistinctCount());
  }
  EXPECT_EQ(before, CSharedFormulaText::DistinctCount());
}

// Random sets, copies and clears over a pool of texts, checked after each
// round against what each cell was given: the table's look-up must find
// every text still held however texts before it in the table went, or a
// second copy of it appears.
TEST_F(CellTest, SharedTextsMatchWhatEachCellWasGivenAfterRandomEdits) {
  const int before = CSharedFormulaText::DistinctCount();
  {
    constexpr int kCells = 400;
    constexpr int kTexts = 700;
    std::vector<CDoubleCell> cells(kCells);
    std::vector<std::string> given(kCells);
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 random(47);
    for (int round = 0; round < 40; ++round) {
      for (int step = 0; step < 200; ++step) {
        const int cell = static_cast<int>(random() % kCells);
        const unsigned what = random() % 8;
        // Of eight equally likely cases, one clears, one copies and six set a text, so the table
        // stays well filled.
        if (what == 0) {
          cells[cell].ClearFormula();
          given[cell].clear();
        } else if (what == 1) {
          // The source may be the target itself, so copying a cell's formula onto itself has to
          // leave its text intact.
          const int from = static_cast<int>(random() % kCells);
          cells[cell].CopyFormulaFrom(cells[from]);
          given[cell] = given[from];
        } else {
          // A pool that shrinks and grows again, so that runs of the table
          // empty and refill.
          const unsigned range = round % 10 < 5 ? kTexts : kTexts / 20;
          // Five rounds draw from 700 texts and the next five from 35. In the small pool many
          // cells share a text and most others are released.
          given[cell] = "Controls.X1+" + std::to_string(random() % range) + ".5";
          cells[cell].SetFormula(CString(given[cell].c_str()));
        }
      }
      std::map<std::string, const CString*> held;
      for (int i = 0; i < kCells; ++i) {
        ASSERT_EQ(given[i], cells[i].GetFormula().Str()) << round << ' ' << i;
        if (given[i].empty()) continue;
        // When the text is already in the map, emplace keeps the earlier entry. The check below
        // then compares this cell's string with the first holder's and fails if the table made a
        // second copy.
        const auto [place, added] = held.emplace(given[i], &cells[i].GetFormula());
        ASSERT_EQ(place->second, &cells[i].GetFormula()) << round << ' ' << given[i];
      }
      ASSERT_EQ(before + static_cast<int>(held.size()), CSharedFormulaText::DistinctCount()) << round;
    }
  }
  EXPECT_EQ(before, CSharedFormulaText::DistinctCount());
}

TEST_F(CellTest, ArchiveLayoutIsValueThenKindThenFormula) {
  CDoubleCell formula(1.0);
  formula.SetFormula("=W");
  CIntCell integer(-2);
  CBoolCell boolean(true);
  CStringCell text("ab");
  CLinkCell link;
  link.SetValue(77);
  // The framework form counts a string in one byte; the native stream in an
  // int32.
  struct Case {
    CCell* cell;
    std::vector<BYTE> framework;
    std::vector<BYTE> native;
  };
  // Numbers are written low byte first, so 1.0 ends in F0 3F and -2 starts with FE. The formula
  // text follows only after kind 0x01; after the plain kind 0x04 nothing more is written. The
  // link's 77 appears nowhere, because a handle has no meaning outside the running program.
  const Case cases[] = {
      {&formula, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x01, 2, '=', 'W'},
       {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x01, 2, 0, 0, 0, '=', 'W'}},
      {&integer, {0xFE, 0xFF, 0xFF, 0xFF, 0x04}, {0xFE, 0xFF, 0xFF, 0xFF, 0x04}},
      {&boolean, {0x01, 0x04}, {0x01, 0x04}},
      {&text, {2, 'a', 'b', 0x04}, {2, 0, 0, 0, 'a', 'b', 0x04}},
      {&link, {0x04}, {0x04}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(test.framework, Stored(*test.cell, false));
    EXPECT_EQ(test.native, Stored(*test.cell, true));
  }
}

TEST_F(CellTest, LoadingReadsFieldsAndLeavesStateAlone) {
  CDoubleCell cell;
  cell.ClearStateBits(CellEvaluated);
  // The eight bytes are 2.5. The kind byte 0x31 is taken whole, extra marks included, and its
  // formula bit 0x01 is what makes the loader read a text after it.
  Load(cell, {0, 0, 0, 0, 0, 0, 0x04, 0x40, 0x31, 3, 0, 0, 0, 'a', '+', 'b'});
  EXPECT_DOUBLE_EQ(2.5, cell.GetDouble());
  EXPECT_EQ(0x31, cell.GetKind());
  EXPECT_STREQ("a+b", cell.GetFormula());
  // The evaluated bit cleared above is still clear. The state is not in the archive, so loading
  // neither sets nor resets it.
  EXPECT_EQ(CellValid, cell.GetState());

  CLinkCell link;
  // The kind byte is the whole record of a link cell, so its value stays 0.
  Load(link, {0x04});
  EXPECT_EQ(0, link.GetValue());

  CStringCell text;
  Load(text, {2, 0, 0, 0, 'h', 'i', 0x04});
  EXPECT_STREQ("hi", text.GetText());
}

TEST_F(CellTest, TruncatedArchiveFailsCleanly) {
  const std::vector<std::vector<BYTE>> truncated = {
      {0, 0, 0},                                              // value cut short
      {0, 0, 0, 0, 0, 0, 0, 0},                               // no kind byte
      {0, 0, 0, 0, 0, 0, 0, 0, 0x01, 9, 0, 0, 0, 'a'},        // formula shorter than announced
      {0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xFF, 0xFF, 0xFF, 0x7F},  // huge length
      {0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xFE, 0xFF, 0xFF, 0xFF},  // negative length
  };
  for (const auto& bytes : truncated) {
    CDoubleCell cell;
    // The exception must be the archive's own type. A bad length has to be refused as such and
    // must not surface as a failed allocation or a read past the data.
    EXPECT_THROW(Load(cell, bytes), CArchiveException) << bytes.size();
  }
}

TEST_F(CellTest, LinkCellHandleGoesStaleWithItsCell) {
  CLinkCell link;
  auto target = std::make_unique<CDoubleCell>(1.0);
  // The link stores a number, not a pointer. That is why it can find out later that its target is
  // gone.
  link.SetLinkedCell(target.get());
  EXPECT_NE(0, link.GetValue());
  EXPECT_EQ(target.get(), link.GetLinkedCell());
  const int handle = link.GetValue();
  // Once the cell is destroyed its handle resolves to null, not to freed memory, so callers have
  // to test the result.
  target.reset();
  EXPECT_EQ(nullptr, link.GetLinkedCell());
  // The freed slot is reused, but not by the old handle.
  CDoubleCell other;
  link.SetLinkedCell(&other);
  EXPECT_NE(handle, link.GetValue());
  EXPECT_EQ(nullptr, CCell::FromHandle(handle));
  EXPECT_EQ(&other, CCell::FromHandle(link.GetValue()));
  // A negative number, a huge one and the neighbour of a live handle: none was ever given out, and
  // each must resolve to null without reading outside the table.
  const int forged[] = {-5, 0x7FFFFFFF, link.GetValue() + 1};
  for (int value : forged) EXPECT_EQ(nullptr, CCell::FromHandle(value)) << value;
}

// Handles are kept beside the cells that have one: the mark that says so
// is hidden from the state's readers and writers, stays with its cell and
// never passes to a copy, and the handle ends with its own cell only.
TEST_F(CellTest, AHandleStaysWithItsCellThroughStateChangesAndCopies) {
  auto marked = std::make_unique<CDoubleCell>(2.0);
  const BYTE stateBefore = marked->GetState();
  const int handle = marked->GetHandle();
  ASSERT_NE(0, handle);
  EXPECT_EQ(stateBefore, marked->GetState());
  // All bits are cleared and then all set, the widest change a caller can make. The handle must
  // come through both, or the cell would get a second one or lose the first.
  marked->ClearStateBits(0xFF);
  EXPECT_EQ(0, marked->GetState());
  marked->SetStateBits(0xFF);
  EXPECT_EQ(handle, marked->GetHandle());
  EXPECT_EQ(marked.get(), CCell::FromHandle(handle));

  {
    CDoubleCell copy;
    copy.CopyFormulaFrom(*marked);
    // The copy takes the visible bits and is always marked evaluated, but it gets a handle of its
    // own when asked for one.
    EXPECT_EQ(marked->GetState() | CellEvaluated, copy.GetState());
    const int copyHandle = copy.GetHandle();
    EXPECT_NE(handle, copyHandle);
    EXPECT_EQ(&copy, CCell::FromHandle(copyHandle));
    // A cell with a handle that takes another's formula keeps its own.
    marked->CopyFormulaFrom(copy);
    EXPECT_EQ(handle, marked->GetHandle());
  }
  EXPECT_EQ(marked.get(), CCell::FromHandle(handle));
  // Only now does the handle end. The destruction of the copy a few lines earlier did not affect
  // it.
  marked.reset();
  EXPECT_EQ(nullptr, CCell::FromHandle(handle));
}

// The mark of a cell that a registry gave a node is hidden from the
// state's readers and writers, stays with its cell through formula copies
// both ways and never passes to a copy: a reader walk trusts a cell
// without it to have no node.
TEST_F(CellTest, ANodeMarkStaysWithItsCellAndNeverPassesToACopy) {
  CDoubleCell marked(2.0);
  EXPECT_FALSE(marked.MayHaveNode());
  const BYTE stateBefore = marked.GetState();
  // The mark shows only through MayHaveNode. GetState must return the same byte as before, and
  // clearing every bit must not remove it.
  marked.NoteNode();
  EXPECT_TRUE(marked.MayHaveNode());
  EXPECT_EQ(stateBefore, marked.GetState());
  marked.ClearStateBits(0xFF);
  EXPECT_TRUE(marked.MayHaveNode());
  marked.SetStateBits(0xFF);
  CDoubleCell copy;
  copy.CopyFormulaFrom(marked);
  EXPECT_FALSE(copy.MayHaveNode());
  // Copying from an unmarked cell must not take the mark away either, as the node still belongs to
  // this cell.
  marked.CopyFormulaFrom(copy);
  EXPECT_TRUE(marked.MayHaveNode());
}

// A text's number is reused once its last cell lets it go, and never while
// a cell still holds it.
TEST_F(CellTest, AFreedFormulaTextNumberServesTheNextTextOnly) {
  CDoubleCell kept;
  kept.SetFormula("Width*3+CellTestKept");
  {
    // The inner block ends the only holder of this text and so frees its number before the next
    // texts are set.
    CDoubleCell gone;
    gone.SetFormula("Width*4+CellTestGone");
  }
  // Three new texts need more than the one freed number. If a number in use were handed out again,
  // the kept cell or one of these would read another's text.
  std::vector<CDoubleCell> later(3);
  for (int i = 0; i < 3; ++i) later[i].SetFormula(CString(("Height*" + std::to_string(i) + "+CellTestLater").c_str()));
  EXPECT_EQ("Width*3+CellTestKept", kept.GetFormula());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(CString(("Height*" + std::to_string(i) + "+CellTestLater").c_str()), later[i].GetFormula());
}

}  // namespace
