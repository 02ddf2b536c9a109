// Tests of the formula compiler: normalisation, grammar, numbers, texts, calls and object-id rewrites.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "FormulaTestSupport.h"
#include "core/CCell.h"
#include "core/CFormulaEngine.h"

namespace {

// Pairs a formula text with the dump its compiled tokens must give. The dump writes an operator
// before its operands, so 1+2*3 reads "+ 1 * 2 3", and shows a call's arguments in brackets,
// parted by semicolons. Brackets that only group leave no trace.
struct GrammarCase {
  const char* text;
  const char* tokens;
};

TEST(FormulaCompiler, SplitsAtTheWeakestOperatorInPrefixOrder) {
  // Grouping differs by operator: 1-2-3 and 1/2/3 group to the left, while 1<2<3 groups to the
  // right as 1<(2<3). A sign straight after an operator becomes neg on the right operand. In
  // 1+2*-3 the split falls at the "*", which leaves the sum 1+2 as its left operand, and in -1*2
  // the neg covers the whole product. Changing the order in which operators are searched changes
  // these dumps, and so the values of stored formulas.
  const GrammarCase cases[] = {
      {"1+2*3", "+ 1 * 2 3"},
      {"1-2-3", "- - 1 2 3"},
      {"1/2/3", "/ / 1 2 3"},
      {"1*2/3", "/ * 1 2 3"},
      {"1<2<3", "< 1 < 2 3"},
      {"1+2<3*4", "< + 1 2 * 3 4"},
      {"1>2", "> 1 2"},
      {"1>=2", ">= 1 2"},
      {"1<=2", "<= 1 2"},
      {"1=2", "= 1 2"},
      {"1!=2", "!= 1 2"},
      {"2*-3", "* 2 neg 3"},
      {"1+2*-3", "* + 1 2 neg 3"},
      {"-1*2", "neg * 1 2"},
      {"1+-5.000000", "+ 1 neg 5"},
      {"1--2", "- 1 neg 2"},
      {"4/-2", "/ 4 neg 2"},
      {"(1+2)*3", "* + 1 2 3"},
      {"2*(3-(4-5))", "* 2 - 3 - 4 5"},
      {"\"a+b\"+1", "+ \"a+b\" 1"},
  };
  for (const GrammarCase& c : cases) {
    TokenArrayPtr tokens = CompileText(c.text);
    // ASSERT rather than EXPECT, because the next line dereferences the pointer, and a text that
    // fails to compile gives null.
    ASSERT_TRUE(tokens) << c.text;
    EXPECT_EQ(DumpTokens(*tokens), c.tokens) << c.text;
  }
}

TEST(FormulaCompiler, ReadsNumbersWithDecimalCommaAndUnits) {
  struct NumberCase {
    const char* text;
    double value;
  };
  // Lengths come out in tenths of a millimetre: 3mm is 30, 2cm is 200 and 1in is 254, so 0.5 in
  // gives 127. A foot counts as 3050 and a yard as 9150, not the exact 3048 and 9144. Comma and
  // point both mark decimals, the unit may be in any letter case, and blanks vanish before the
  // number is read, which is why "1 2" is 12.
  const NumberCase cases[] = {
      {"12,5", 12.5},         {",5", 0.5},          {"1e3", 1000.0},   {"1.5e5", 150000.0},
      {"0.5 in", 127.0},      {"5in.", 1270.0},     {"1 2", 12.0},     {"2ft", 6100.0},
      {"1yd", 9150.0},        {"3mm", 30.0},        {"2cm", 200.0},    {"1m", 10000.0},
      {"1rad", 1.0},          {"1 f_i", 3050.0},    {"1f_if", 3050.0}, {"1in_f", 254.0},
      {"2IN", 508.0},         {"1e-3", 0.001},      {"1.5e+005", 150000.0}, {"1,5E+2", 150.0},
  };
  for (const NumberCase& c : cases) {
    TokenArrayPtr tokens = CompileText(c.text);
    ASSERT_TRUE(tokens) << c.text;
    // Unit and exponent must be folded into the one number token. A second token would mean that
    // part of the text was taken for an operator or an operand.
    ASSERT_EQ(tokens->GetSize(), 1) << c.text;
    EXPECT_EQ(tokens->GetAt(0)->m_kind, TokenNumber) << c.text;
    EXPECT_DOUBLE_EQ(tokens->GetAt(0)->m_number, c.value) << c.text;
  }
  // A signed exponent stays inside its number; the sign of a name or of a
  // number without exponent is still an operator.
  EXPECT_EQ(RunFormula("2*1e-3+1e+2").value.m_number, 100.002);
  // The bracket ends the number before the minus, so this is 100 minus 3. The plus inside still
  // belongs to the exponent.
  EXPECT_EQ(RunFormula("(1e+2)-3").value.m_number, 97.0);
  EXPECT_EQ(RunFormula("5-3").value.m_number, 2.0);
  // Here the first minus is an operator on 0.001 and the second belongs to the exponent.
  EXPECT_EQ(RunFormula("-1e-3").value.m_number, -0.001);
  // Angles are held in radians, so 90deg becomes half of pi. The tolerance is needed because the
  // expected literal is cut to seven decimals.
  TokenArrayPtr degrees = CompileText("90deg");
  ASSERT_TRUE(degrees);
  EXPECT_NEAR(degrees->GetAt(0)->m_number, 1.5707963, 1e-7);
}

TEST(FormulaCompiler, RejectsMalformedText) {
  // Near misses of accepted texts. A function name needs its brackets and its exact number of
  // non-empty arguments, so _PI, _MAX(1;) and _MAX(;2) all fail. 1--2 compiles, but --1 does not:
  // a sign may follow a binary operator, not another leading sign. A second comma in a number and
  // an unknown unit such as xy refuse the whole text.
  const char* const cases[] = {
      "",           "   ",          "=",          "= ",          "1<>2",       "1==2",
      "2width",     "5xy",         "1,2,3",      "1+",
      "*2",         "(1+2",         "1+2)",       "(1)2",        "()",         "\"abc",
      "_PI",        "_MAX(1)",      "_MAX(1;)",   "_MAX(1;2;3)", "_MAX(;2)",   "_NOSUCH(1)",
      "_IF(1;2;3",  "_ABS()",       "--1",        "1*/2",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(CompileText(text)) << text;
  }
}

// Hostile document text must not exhaust the stack; real formulas stay far
// below the limit.
TEST(FormulaCompiler, DeepNestingFailsInsteadOfOverflowing) {
  // Two shapes are tried because both can recurse: brackets nest openly, while a flat chain nests
  // through its splits, just as 1-2-3 becomes one operator inside another.
  const std::string deep = std::string(20000, '(') + "1" + std::string(20000, ')');
  EXPECT_FALSE(CompileText(deep.c_str()));
  std::string terms = "1";
  for (int i = 0; i < 20000; ++i) terms += "+1";
  EXPECT_FALSE(CompileText(terms.c_str()));

  // The other side of the limit: 200 bracket levels and a sum of 301 ones must still compile and
  // evaluate, so a lower depth limit would show up here.
  const std::string nested = std::string(200, '(') + "2" + std::string(200, ')') + "*3";
  const FormulaRun run = RunFormula(nested.c_str());
  ASSERT_TRUE(run.compiled);
  EXPECT_EQ(run.value.m_number, 6.0);
  std::string sum = "1";
  for (int i = 0; i < 300; ++i) sum += "+1";
  EXPECT_EQ(RunFormula(sum.c_str()).value.m_number, 301.0);
}

TEST(FormulaCompiler, NormalisesOutsideQuotesOnly) {
  // Blanks go and letters turn to lower case only outside quotes, so the blank and the capital in
  // "A b" survive while _Max becomes _max.
  EXPECT_EQ(CFormulaEngine::NormalizeFormulaText("_Max( 1 ; \"A b\" )"), "_max(1;\"A b\")");
  // The quote state has to flip at each quote mark. ABC after the second closing quote is outside
  // again and is lowered, while X Y and Z keep their case.
  EXPECT_EQ(CFormulaEngine::NormalizeFormulaText("\"X Y\" + \"Z\"ABC"), "\"X Y\"+\"Z\"abc");

  TokenArrayPtr text = CompileText("\"Hello World\"");
  ASSERT_TRUE(text);
  EXPECT_EQ(DumpTokens(*text), "\"Hello World\"");
  // What follows the closing quote is not read.
  TokenArrayPtr trailing = CompileText("\"ab\"cd");
  ASSERT_TRUE(trailing);
  EXPECT_EQ(DumpTokens(*trailing), "\"ab\"");
}

TEST(FormulaCompiler, CompilesCallsWithTheirArgumentsApart) {
  // A function of no arguments ignores what stands in its brackets, so _pi(5) compiles to the same
  // token as _PI(). Each argument is compiled as a formula of its own, which is why -1 inside _IF
  // becomes "neg 1".
  const GrammarCase cases[] = {
      {"_PI()", "_pi()"},
      {"_pi(5)", "_pi()"},
      {"_IF(1;-1;1)", "_if(1;neg 1;1)"},
      {"_Max(1;2)*3", "* _max(1;2) 3"},
  };
  for (const GrammarCase& c : cases) {
    TokenArrayPtr tokens = CompileText(c.text);
    ASSERT_TRUE(tokens) << c.text;
    EXPECT_EQ(DumpTokens(*tokens), c.tokens) << c.text;
  }
  // The main array holds only the call token; each argument is its own array.
  TokenArrayPtr call = CompileText("_IF(1;2;3)");
  ASSERT_TRUE(call);
  ASSERT_EQ(call->GetSize(), 1);
  EXPECT_EQ(call->GetAt(0)->GetArgumentCount(), 3);
  // A separator inside a nested call belongs to that call.
  TokenArrayPtr nested = CompileText("_MAX(_MIN(1;2);3)");
  // Cutting at every semicolon would hand _MAX the three pieces _MIN(1 and 2) and 3. Only a
  // semicolon at the call's own bracket depth parts its arguments.
  ASSERT_TRUE(nested);
  EXPECT_EQ(DumpTokens(*nested), "_max(_min(1;2);3)");
}

// Whether the array and every argument below it lie in one packed block.
bool FormulaCompilerTestAllPacked(const CFormulaTokenArray& tokens) {
  // An empty array passes whether packed or not, as it has no tokens to place in a block. For the
  // others the loops go down through each call's arguments, so a single unpacked array at any
  // depth fails the whole check.
  if (!tokens.IsPacked() && !tokens.IsEmpty()) return false;
  for (int i = 0; i < tokens.GetSize(); ++i)
    for (int a = 0; a < tokens.GetAt(i)->GetArgumentCount(); ++a)
      if (!FormulaCompilerTestAllPacked(*tokens.GetAt(i)->GetArgument(a))) return false;
  return true;
}

TEST(FormulaCompiler, ACompiledFormulaIsOneBlockWithItsArgumentsAndTexts) {
  const GrammarCase cases[] = {
      {"1+2*3", "+ 1 * 2 3"},
      {"\"abc\"", "\"abc\""},
      {"_IF(1;\"yes\";_MAX(_MIN(1;2);\"\"))", "_if(1;\"yes\";_max(_min(1;2);\"\"))"},
      {"_PI()", "_pi()"},
      // The only text two calls down: the block still frees it.
      {"_MAX(_MIN(1;\"deep\");2)", "_max(_min(1;\"deep\");2)"},
  };
  for (const GrammarCase& c : cases) {
    TokenArrayPtr tokens = CompileText(c.text);
    ASSERT_TRUE(tokens) << c.text;
    EXPECT_TRUE(FormulaCompilerTestAllPacked(*tokens)) << c.text;
    // A packed array reports no capacity of its own, since its tokens lie in the shared block and
    // it has no room to grow.
    EXPECT_EQ(tokens->GetCapacity(), 0) << c.text;
    EXPECT_EQ(DumpTokens(*tokens), c.tokens) << c.text;
  }
  // Packing a formula built by hand takes its texts and leaves its numbers.
  CFormulaTokenArray built;
  // The tokens form no valid formula, which does not matter here: packing copies the structure and
  // does not check the grammar. The call lands at index 2 and the text "outer" at index 3, the
  // positions read back further down.
  built.Add(CFormulaToken::MakeArithmetic(ArithmeticAdd));
  built.Add(CFormulaToken::MakeNumber(2.5));
  const int call = built.Add(CFormulaToken::MakeFunction(0));
  auto* argument = new CFormulaTokenArray;
  // The argument is attached first and filled afterwards through the raw pointer. The test never
  // deletes it, since it now belongs to the call.
  built.GetAt(call)->AddArgument(argument);
  argument->Add(CFormulaToken::MakeText("inner"));
  built.Add(CFormulaToken::MakeText("outer"));
  // Must be taken before packing, because Packed moves the texts out of the source and a later
  // dump would show them empty.
  const std::string before = DumpTokens(built);
  TokenArrayPtr packed(built.Packed());
  EXPECT_FALSE(built.IsPacked());
  EXPECT_TRUE(FormulaCompilerTestAllPacked(*packed));
  EXPECT_EQ(DumpTokens(*packed), before);
  // The text has moved into the packed copy, so the source token is left with an empty string,
  // although the array itself still holds its four tokens.
  EXPECT_EQ(built.GetAt(3)->GetText(), CString());
  // Its numbers change in place; a packed call takes no more arguments.
  packed->GetAt(1)->m_number = 4.0;
  packed->GetAt(call)->AddArgument(new CFormulaTokenArray);
  // The call had one argument when it was packed, and the attempt to add another must leave the
  // count at 1.
  EXPECT_EQ(packed->GetAt(call)->GetArgumentCount(), 1);
  EXPECT_EQ(packed->GetAt(1)->m_number, 4.0);

  // A formula made whole in code is packed straight from its tokens, its
  // text moved over.
  CFormulaTokenArray same;
  // A separate copy of the same three tokens serves as the reference, since PackedFrom empties the
  // text in the array it is given.
  same.Add(CFormulaToken::MakeArithmetic(ArithmeticAdd));
  same.Add(CFormulaToken::MakeText("left"));
  same.Add(CFormulaToken::MakeNumber(1.5));
  CFormulaToken made[] = {CFormulaToken::MakeArithmetic(ArithmeticAdd), CFormulaToken::MakeText("left"),
                          CFormulaToken::MakeNumber(1.5)};
  TokenArrayPtr direct(CFormulaTokenArray::PackedFrom(made, 3));
  EXPECT_TRUE(FormulaCompilerTestAllPacked(*direct));
  EXPECT_EQ(DumpTokens(*direct), DumpTokens(same));
  EXPECT_EQ(made[1].GetText(), CString());
}

TEST(FormulaCompiler, HashesNamesAndResolvesCollisionsByName) {
  // These pairs share a hash, max with mod and not with cut, so a lookup that stopped at the first
  // equal hash would return the wrong function for one of each pair. The dumps below show that the
  // name decides.
  EXPECT_EQ(FormulaNameHash("max", 3), 270);
  EXPECT_EQ(FormulaNameHash("mod", 3), 270);
  EXPECT_EQ(FormulaNameHash("not", 3), 274);
  EXPECT_EQ(FormulaNameHash("cut", 3), 274);
  EXPECT_EQ(DumpTokens(*CompileText("_MOD(7;3)")), "_mod(7;3)");
  EXPECT_EQ(DumpTokens(*CompileText("_max(7;3)")), "_max(7;3)");
  EXPECT_EQ(DumpTokens(*CompileText("_Not(1)")), "_not(1)");
  EXPECT_EQ(DumpTokens(*CompileText("_CUT(1;2)")), "_cut(1;2)");
}

TEST(FormulaCompiler, FunctionTableHasItsOrderAndExactArities) {
  struct Entry {
    const char* name;
    int arity;
  };
  // The position in this table is the function's index, which compiled tokens store in m_function.
  // A new entry put in the middle would shift the index of each one after it, so the order is
  // checked as strictly as the names and arities.
  const Entry expected[kFormulaFunctionCount] = {
      {"abs", 1},           {"acos", 1},           {"and", 2},          {"ang360", 1},       {"asin", 1},
      {"atan", 1},          {"atan2", 2},          {"if", 3},           {"not", 1},          {"or", 2},
      {"cos", 1},           {"cosh", 1},           {"deg", 1},          {"ln", 1},           {"lg10", 1},
      {"max", 2},           {"min", 2},            {"pi", 0},           {"pow", 2},          {"rad", 1},
      {"rand", 0},          {"sign", 1},           {"sin", 1},          {"sinh", 1},         {"sqrt", 1},
      {"tan", 1},           {"tanh", 1},           {"worldx", 2},       {"worldy", 2},       {"localx", 2},
      {"localy", 2},        {"hip", 2},            {"fabs", 1},         {"ellipse_aspect", 4},
      {"ellipse_angle", 4}, {"textwidth", 1},      {"textheight", 2},   {"setf", 2},         {"centerx", 0},
      {"centery", 0},       {"mod", 2},            {"floor", 1},        {"evaltext", 1},     {"valtotext", 1},
      {"valtotextmes", 1},  {"time", 0},           {"date", 0},         {"textleft", 2},     {"textright", 2},
      {"textlength", 1},    {"xor", 2},            {"gravity", 3},      {"autorname", 0},    {"companyname", 0},
      {"title", 0},         {"filename", 0},       {"pagename", 0},     {"circle_centerx", 6},
      {"circle_centery", 6}, {"hyp", 2},           {"pagenumber", 0},   {"pagescount", 0},   {"fullfilename", 0},
      {"scale", 0},         {"circles3rd_x", 5},   {"circles3rd_y", 5}, {"pagewidth", 0},    {"pageheight", 0},
      {"measure", 0},       {"cut", 2},            {"round", 2},        {"authorname", 0},
  };
  const FormulaFunctionEntry* table = GetFormulaFunctionTable();
  for (int i = 0; i < kFormulaFunctionCount; ++i) {
    EXPECT_STREQ(table[i].name, expected[i].name) << i;
    EXPECT_EQ(table[i].arity, expected[i].arity) << i;
    // The table keeps a hash beside each name. It must equal what FormulaNameHash computes, or the
    // name would not be found when a call is compiled.
    EXPECT_EQ(table[i].hash, FormulaNameHash(table[i].name, static_cast<int>(std::strlen(table[i].name)))) << i;

    // Exactly that many arguments compile, in any letter case; one more does not.
    std::string call = "_" + std::string(table[i].name) + "(";
    // Builds the call with as many ones as the arity asks for: arity 3 gives _if(1;1;1), arity 0
    // gives _pi().
    for (int a = 0; a < expected[i].arity; ++a) call += a == 0 ? "1" : ";1";
    call += ")";
    TokenArrayPtr tokens = CompileText(CFormulaEngine::NormalizeFormulaText(call.c_str()).c_str());
    ASSERT_TRUE(tokens) << call;
    EXPECT_EQ(tokens->GetAt(0)->m_function, i) << call;
    EXPECT_EQ(tokens->GetAt(0)->GetArgumentCount(), expected[i].arity) << call;
    // Functions without arguments are left out because they accept and drop whatever their
    // brackets hold, as _pi(5) does.
    if (expected[i].arity > 0) {
      // Cuts off the closing bracket and adds one argument, so _abs(1) becomes _abs(1;1).
      std::string extra = call.substr(0, call.size() - 1) + ";1)";
      EXPECT_FALSE(CompileText(extra.c_str())) << extra;
    }
  }
}

TEST(FormulaCompiler, UserFormulaMarkFollowsTheLeadingEquals) {
  CDoubleCell withEquals;
  withEquals.SetFormula("=1+2*3");
  ASSERT_TRUE(withEquals.CompileFormula(nullptr));
  EXPECT_TRUE(withEquals.HasState(CellUserFormula));

  CDoubleCell plain;
  plain.SetFormula("1 + 2 * 3");
  ASSERT_TRUE(plain.CompileFormula(nullptr));
  EXPECT_FALSE(plain.HasState(CellUserFormula));
  // The leading equals sign is recorded only as a state of the cell. It adds no token, so both
  // cells must compile to the same formula.
  EXPECT_EQ(DumpTokens(*withEquals.GetCompiledFormula()), DumpTokens(*plain.GetCompiledFormula()));

  // The mark stays even when the rest does not compile.
  CDoubleCell failing;
  failing.SetFormula("=1+");
  EXPECT_FALSE(failing.CompileFormula(nullptr));
  EXPECT_TRUE(failing.HasState(CellUserFormula));
}

TEST(FormulaCompiler, RewritesObjectIdsThroughTheCopyTable) {
  struct RewriteCase {
    const char* text;
    bool reported;
    const char* result;
  };
  // Each pair maps an old id to its new one. Id 5 appears twice and the first pair wins, so the
  // results show 12 and never 99.
  const CObjectIdCopyTable table = {{5, 12}, {7, 3}, {5, 99}};
  // The result flag tells whether the text was changed, and emptying counts as a change. One id
  // missing from the table, such as 8, empties the whole text even if other ids were found. A
  // reference counts only when written exactly as ObjID, digits and a dot; objid5.Width,
  // ObjIDx.Width and a bare ObjID5 stay as they are.
  const RewriteCase cases[] = {
      {"ObjID5.Width", true, "ObjID12.Width"},
      {"ObjID5.Width + ObjID7.Connect.X1", true, "ObjID12.Width + ObjID3.Connect.X1"},
      {"ObjID5.X+ObjID5.Y", true, "ObjID12.X+ObjID12.Y"},
      {"objid5.Width", false, "objid5.Width"},
      {"Width*2", false, "Width*2"},
      {"ObjID8.Width", true, ""},
      {"ObjID5.Width+ObjID8.Height", true, ""},
      {"ObjIDx.Width", false, "ObjIDx.Width"},
      {"ObjID5", false, "ObjID5"},
      {"ObjID5.Width+ObjID", true, "ObjID12.Width+ObjID"},
  };
  for (const RewriteCase& c : cases) {
    // RewriteObjectIds edits its argument in place, so each case works on a fresh copy.
    CString text = c.text;
    EXPECT_EQ(CFormulaEngine::RewriteObjectIds(text, table), c.reported) << c.text;
    EXPECT_EQ(text, c.result) << c.text;
  }
}

TEST(FormulaCompiler, ReadsReferencesOutOfRawFormulaText) {
  struct TextCase {
    const char* text;
    int objId;
    int connectX;
    int connectY;
  };
  // -1 stands for no reference. The search is case-sensitive, so objid7 and Connect.x2 are not
  // found, and an index of 0 also counts as none. ObjID5 without a following dot gives -1, just as
  // the rewrite leaves it alone.
  const TextCase cases[] = {
      {"_LOCALX(ObjID12._WORLDX(ObjID12.Connect.X3;ObjID12.Connect.Y4);1)", 12, 3, 4},
      {"ObjID7.Width", 7, -1, -1},
      {"objid7.Width+Connect.x2", -1, -1, -1},
      {"ObjID0.Width+Connect.X0", -1, -1, -1},
      {"ObjID5", -1, -1, -1},
      {"Connect.Y12*2", -1, -1, 12},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(GetObjIdInFormula(c.text), c.objId) << c.text;
    EXPECT_EQ(GetConnectXIndexInFormula(c.text), c.connectX) << c.text;
    EXPECT_EQ(GetConnectYIndexInFormula(c.text), c.connectY) << c.text;
  }
}

// The splitting that hands scanned spans on must give exactly the tokens
// (and the failures) of scanning every span again: random expressions over
// the grammar, a share of them damaged by a stray piece, each compiled by
// two fresh engines.
std::string RandomFormulaExpression(std::mt19937& random, int depth) {
  static const char* const operands[] = {"1", "2", "3.5", ",5", "1e+5", "2e-3", "4mm", "\"x+y\"", "\"a\""};
  static const char* const operators[] = {"+", "-", "*", "/", "<", ">", "=", "!=", "<=", ">=", "*-", "+-", "--"};
  std::uniform_int_distribution<int> choice(0, 99);
  std::string text;
  // One to four terms, joined by random operators. Some of these end in a minus, so that signs
  // after operators come up often.
  const int terms = 1 + choice(random) % 4;
  for (int t = 0; t < terms; ++t) {
    if (t > 0) text += operators[static_cast<std::size_t>(choice(random)) % std::size(operators)];
    // Kinds 0 and 4 both give a plain operand. From depth 3 on nothing else is chosen, which ends
    // the recursion and bounds the length of the text.
    const int kind = depth > 2 ? 0 : choice(random) % 5;
    if (kind == 1) {
      text += "(" + RandomFormulaExpression(random, depth + 1) + ")";
    } else if (kind == 2) {
      text += "_max(" + RandomFormulaExpression(random, depth + 1) + ";" + RandomFormulaExpression(random, depth + 1) + ")";
    } else if (kind == 3) {
      text += "-_abs(" + RandomFormulaExpression(random, depth + 1) + ")";
    } else {
      text += operands[static_cast<std::size_t>(choice(random)) % std::size(operands)];
    }
  }
  return text;
}

TEST(FormulaCompiler, NestedSplittingAgreesWithScanningEveryPart) {
  static const char* const strays[] = {"(", ")", "\"", "\"(\"", ";", "-", "*", "e", "=", "!"};
  // The fixed seed repeats the same texts from run to run. The standard does not fix how
  // uniform_int_distribution maps its numbers, so another library may produce other texts, and the
  // limits on the count below are wide for that reason.
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> choice(0, 9999);
  int compiled = 0;
  for (int n = 0; n < 2500; ++n) {
    std::string text = RandomFormulaExpression(random, 0);
    if (choice(random) % 3 == 0) {
      // The modulus is size plus one so that the stray piece can also land after the last
      // character.
      text.insert(static_cast<std::size_t>(choice(random)) % (text.size() + 1),
                  strays[static_cast<std::size_t>(choice(random)) % std::size(strays)]);
    }
    // Two engines, so that nothing one of them keeps from its compile can serve the other and hide
    // a difference.
    CFormulaEngine linear;
    CFormulaEngine scanning;
    TokenArrayPtr fast(linear.Compile(CString(text.c_str()), nullptr, nullptr));
    // The switch is static and so applies to every engine. It is turned back on before the first
    // ASSERT, since a failing ASSERT leaves the test at once and would leave later tests running
    // with it off.
    CFormulaEngine::SetLinearSplitting(false);
    TokenArrayPtr slow(scanning.Compile(CString(text.c_str()), nullptr, nullptr));
    CFormulaEngine::SetLinearSplitting(true);
    // Both ways must agree on failure too. After this check a non-null fast means that slow is
    // non-null as well.
    ASSERT_EQ(fast != nullptr, slow != nullptr) << text;
    if (fast) {
      ++compiled;
      ASSERT_EQ(DumpTokens(*fast), DumpTokens(*slow)) << text;
    }
  }
  // The comparison means something only if many texts compile, and many
  // fail.
  EXPECT_GT(compiled, 600);
  EXPECT_LT(compiled, 2400);
}

// One engine keeps the arrays it builds formulas in from one compile to the
// next: whatever a text left behind, by failing part-way, by being long or
// by being compiled again from its plan, the next compiles as in an engine
// of its own.
TEST(FormulaCompiler, OneEngineCompilesEachTextAsAFreshEngineDoes) {
  static const char* const strays[] = {"(", ")", "\"", ";", "-", "*", "="};
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> choice(0, 9999);
  // A long formula with 300 calls makes the shared engine's kept arrays grow, so that short texts
  // compiled afterwards would reveal leftovers.
  std::string longSum = "1";
  for (int n = 0; n < 300; ++n) longSum += "+_MAX(2;3)";
  std::vector<std::string> texts;
  for (int n = 0; n < 600; ++n) {
    std::string text = RandomFormulaExpression(random, 0);
    if (choice(random) % 3 == 0)
      text.insert(static_cast<std::size_t>(choice(random)) % (text.size() + 1),
                  strays[static_cast<std::size_t>(choice(random)) % std::size(strays)]);
    texts.push_back(text);
    if (n % 50 == 0) texts.push_back(longSum);
    // Repeats a text picked from those already in the list, failing ones and the long sum
    // included, so the shared engine meets texts it has compiled before.
    if (n % 7 == 0) texts.push_back(texts[static_cast<std::size_t>(choice(random)) % texts.size()]);
  }
  CFormulaEngine shared;
  int compiled = 0;
  for (const std::string& text : texts) {
    // Built anew for each text, so the expected result cannot depend on any earlier one, while the
    // shared engine outlives the whole loop.
    CFormulaEngine fresh;
    TokenArrayPtr expected(fresh.Compile(CString(text.c_str()), nullptr, nullptr));
    TokenArrayPtr got(shared.Compile(CString(text.c_str()), nullptr, nullptr));
    ASSERT_EQ(got != nullptr, expected != nullptr) << text;
    if (!got) continue;
    ++compiled;
    ASSERT_EQ(DumpTokens(*got), DumpTokens(*expected)) << text;
    // The result must be a packed block of its own. The next compile reuses the engine's working
    // arrays, so a formula still lying in them would be overwritten.
    ASSERT_TRUE(FormulaCompilerTestAllPacked(*got)) << text;
  }
  EXPECT_GT(compiled, 200);
  EXPECT_LT(compiled, static_cast<int>(texts.size()) - 50);
}

// A document's formula text longer than any writer makes is refused whole,
// however simple; one at the limit compiles.
TEST(FormulaCompiler, TextsLongerThanTheLimitDoNotCompile) {
  const int limit = CFormulaEngine::kMaxFormulaLength;
  // The three characters of 1+2 and limit minus 3 blanks make a text of exactly the limit. Blanks
  // count towards the length even though they are dropped before the grammar is read.
  std::string spaced = "1+2" + std::string(static_cast<std::size_t>(limit - 3), ' ');
  const FormulaRun run = RunFormula(spaced.c_str());
  ASSERT_TRUE(run.compiled);
  EXPECT_EQ(run.value.m_number, 3.0);
  // One more blank changes nothing in the meaning, so only the length can be the reason for the
  // refusal.
  spaced += ' ';
  EXPECT_FALSE(CompileText(spaced.c_str()));
}

}  // namespace
