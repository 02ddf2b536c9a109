// Compiling formulas of objects on a page: registration, hidden operands, extra references, id rewrites.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FormulaTestSupport.h"
#include "core/CFormulaEngine.h"
#include "platform/shell/Resources.h"
#include "tests/support/MapObjectKinds.h"

using namespace mapobject_kinds;

namespace {

struct CopyingPageContext : FakePageContext {
  const CObjectIdCopyTable* GetCopyTable() const override { return table.empty() ? nullptr : &table; }
  CObjectIdCopyTable table;
};

// Page: shape A (id 1) and group G (id 2) on the page; G holds shape B (id 3).
class FormulaCompileModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    context.page = &setup.page;
    context.drawing = &setup.drawing;
    setup.root.SetPageContext(&context);
    a = setup.root.Add<TestShape>(1);
    g = setup.root.Add<TestGroup>(2);
    b = g->Add<TestShape>(3);
    setup.page.highestId = 3;
    a->GetTransformCells()->Width.SetDouble(3.0);
    b->GetTransformCells()->Width.SetDouble(7.0);
  }

  std::vector<FakeRegistry::Reference>& Registered() { return setup.page.registry.references; }

  CCell* Width(CMapObject* object) { return &object->GetTransformCells()->Width; }

  KindsPage setup;
  CopyingPageContext context;
  TestShape* a = nullptr;
  TestGroup* g = nullptr;
  TestShape* b = nullptr;
};

TEST_F(FormulaCompileModelTest, LeadingEqualsAndBlanksGiveTheSameTokensAndReferences) {
  CDoubleCell user;
  user.SetFormula("=Width*2");
  ASSERT_TRUE(user.CompileFormula(a));
  CDoubleCell plain;
  plain.SetFormula("Width * 2");
  ASSERT_TRUE(plain.CompileFormula(a));

  EXPECT_EQ(DumpTokens(*user.GetCompiledFormula()), "* cell 2");
  EXPECT_EQ(DumpTokens(*plain.GetCompiledFormula()), "* cell 2");
  EXPECT_EQ(user.GetCompiledFormula()->GetAt(1)->m_cell, Width(a));
  EXPECT_TRUE(user.HasState(CellUserFormula));
  EXPECT_FALSE(plain.HasState(CellUserFormula));

  ASSERT_EQ(Registered().size(), 2u);
  EXPECT_EQ(Registered()[0].source, Width(a));
  EXPECT_EQ(Registered()[0].sourceObject, a);
  EXPECT_EQ(Registered()[0].dependent, &user);
  EXPECT_EQ(Registered()[1].dependent, &plain);

  plain.ForceEvaluate();
  EXPECT_EQ(plain.GetDouble(), 6.0);
}

// A text compiled again takes the cells of the object at hand, and a name
// that does not resolve for it fails the compile, in an argument too.
TEST_F(FormulaCompileModelTest, ATextCompiledAgainResolvesItsNamesForEachObject) {
  const char* const texts[] = {"Width*2+_if(Parent.Width>1;Width;3.5)", "_abs(Parent.Width)+Width"};
  for (const char* text : texts) {
    std::vector<std::string> dumps;
    for (CMapObject* object : {static_cast<CMapObject*>(b), static_cast<CMapObject*>(b)}) {
      CDoubleCell cell;
      cell.SetFormula(text);
      ASSERT_TRUE(cell.CompileFormula(object)) << text;
      dumps.push_back(DumpTokens(*cell.GetCompiledFormula()));
      const CFormulaToken* first = cell.GetCompiledFormula()->GetAt(0);
      ASSERT_NE(first, nullptr);
      Registered().clear();
    }
    EXPECT_EQ(dumps[0], dumps[1]) << text;

    // A has no group above it: Parent names nothing, wherever it stands.
    Registered().clear();
    CDoubleCell onA;
    onA.SetFormula(text);
    EXPECT_FALSE(onA.CompileFormula(a)) << text;
    EXPECT_TRUE(onA.HasNoCompiledFormula());
    EXPECT_TRUE(Registered().empty()) << text;
  }

  // Shared by both shapes, each formula reads its own width.
  CDoubleCell onA;
  onA.SetFormula("Width*2+1");
  ASSERT_TRUE(onA.CompileFormula(a));
  CDoubleCell onB;
  onB.SetFormula("Width*2+1");
  ASSERT_TRUE(onB.CompileFormula(b));
  onA.ForceEvaluate();
  onB.ForceEvaluate();
  EXPECT_EQ(onA.GetDouble(), 7.0);
  EXPECT_EQ(onB.GetDouble(), 15.0);
  ASSERT_EQ(Registered().size(), 2u);
  EXPECT_EQ(Registered()[0].source, Width(a));
  EXPECT_EQ(Registered()[1].source, Width(b));
  EXPECT_EQ(Registered()[1].dependent, &onB);
}

// Every token with its operand, cells by their address, and each call's
// arguments in brackets.
std::string ExactTokens(const CFormulaTokenArray& tokens) {
  std::string out;
  for (int i = 0; i < tokens.GetSize(); ++i) {
    const CFormulaToken& token = *tokens.GetAt(i);
    out += CrtFormat(" %d:", token.m_kind);
    switch (token.m_kind) {
      case TokenCellNumber:
      case TokenCellText: out += CrtFormat("%p", static_cast<const void*>(token.m_cell)); break;
      case TokenNumber: out += CrtFormat("%.17g", token.m_number); break;
      case TokenText: out += token.GetText().Str(); break;
      default: out += CrtFormat("%d", token.m_integer); break;
    }
    for (int n = 0; n < token.GetArgumentCount(); ++n) out += " [" + ExactTokens(*token.GetArgument(n)) + " ]";
  }
  return out;
}

// Where each array of a packed formula keeps its tokens, from the start of
// its block, depth first: a formula compiled again is written into a block
// laid out once, which must be the block packing the parsed arrays gives.
std::string PackedLayout(const CFormulaTokenArray& root, const CFormulaTokenArray& tokens) {
  const auto offset = [&](const void* at) {
    return static_cast<long>(static_cast<const char*>(at) - reinterpret_cast<const char*>(&root));
  };
  std::string out = CrtFormat(" %s%ld/%d", tokens.IsPacked() ? "" : "unpacked:", offset(tokens.GetAt(0)),
                              tokens.GetSize());
  for (int i = 0; i < tokens.GetSize(); ++i) {
    const CFormulaToken& token = *tokens.GetAt(i);
    for (int n = 0; n < token.GetArgumentCount(); ++n)
      out += CrtFormat(" @%ld", offset(token.GetArgument(n))) + PackedLayout(root, *token.GetArgument(n));
  }
  return out;
}

// A text compiled before is compiled again from what its first parse
// noted: for every object, names through Parent, ChildN and ObjIDN
// prefixes, calls behind them and their hidden operands give the tokens,
// the cells and the references that parsing the text afresh gives, and a
// name that reaches nothing fails as the parse does.
TEST_F(FormulaCompileModelTest, TextsCompiledAgainGiveWhatAFreshParseGives) {
  TestShape* c = g->Add<TestShape>(4);
  setup.page.highestId = 4;
  // A has rows in every section and C fewer, so that a section name
  // planned on A resolves, reaches another cell or fails on the others.
  a->AddRow(0, 1, 2);
  a->AddRow(0, 3, 6);
  c->AddRow(0, 1, 2);
  for (TestShape* shape : {a, c}) {
    shape->AddControlRow(new CControlRow);
    shape->AddConnectionPoint(new CConnectionPointRow);
    shape->textBlock.AddRuns(1, 1);
  }
  a->AddControlRow(new CControlRow);
  a->GetControlRow(1)->YBehaviour.SetValue(9);
  a->AddVariable(new CVariableRow);
  a->AddAction(new CActionRow);
  const char* const texts[] = {
      "Parent.Width*2",
      "=Parent.Width-Width",
      "ObjID3.Width+ObjID1.Width",
      "ObjID2.Child1.Width",
      "Child2.Width+Child1.Height",
      "Child1.Parent.Width",
      "Parent.ObjID1.Width",
      "ObjID1.Parent.Width",
      "Parent.(Width+Parent.Width)",
      "_LOCALX(ObjID3._WORLDX(Width;Height);ObjID3._WORLDY(Width;Height))",
      "ObjID4._WORLDX(Parent.Width;1)+Parent._LOCALY(Width;ObjID3.Height)",
      "Parent._abs(Width)+_if(Parent.Width>1;ObjID1.Width;3)",
      "_max(Parent.Width;Child1._abs(Width))",
      "_max(Parent.Width;ObjID9.Width)",
      "ObjID1.Parent.Width+Width",
      "Child5.Width",
      "ObjID3.Child1.Width",
      "Geometry1.X1+Geometry1.C2*Geometry1.Visible",
      "Geometry1.Y2",
      "Controls2.Y+Controls1.XDyn+Controls1.XBehavior",
      "Connect1.X-Connect1.Y",
      "Char1.Size+Para1.LeftInd",
      "Variables1.X",
      "Actions1.Checked",
      "Item.X4+Item.X1",
      "ObjID1.Geometry1.X2+ObjID4.Connect1.Y",
      "Parent.Child2.Controls1.X",
      "_max(Geometry1.X1;ObjID1.Controls2.Y)",
      "TRUE+FALSE*TheText",
      "ObjID1.1Width",
      // Texts are each formula's own; calls with no written argument, or
      // hidden operands only, keep their places.
      "_if(Width>1;\"wide\";\"\")",
      "_pi()*Parent._abs(_pagenumber()-Width)",
      "_setf(\"Width\";_ellipse_aspect(Width;Height;1;2))",
      "_max(_min(Width;_if(Parent.Width<2;Height;ObjID1._worldx(1;2)));\"a\")>=3",
  };
  CMapObject* const objects[] = {a, g, b, c};
  struct Result {
    bool compiled;
    std::string tokens;
    std::vector<std::pair<CCell*, CMapObject*>> references;
  };
  // One cell for every compile: calls such as _setf carry its handle.
  CDoubleCell cell;
  auto compile = [&](CFormulaEngine& engine, const char* text, CMapObject* object) {
    Registered().clear();
    cell.SetFormula(text);
    TokenArrayPtr tokens(engine.Compile(CString(text), &cell, object));
    Result result{tokens != nullptr, tokens ? ExactTokens(*tokens) + PackedLayout(*tokens, *tokens) : "", {}};
    for (const FakeRegistry::Reference& reference : Registered())
      result.references.emplace_back(reference.source, reference.sourceObject);
    if (tokens) setup.page.registry.UnregisterReferencesOf(&cell);
    return result;
  };
  int replayed = 0;
  for (const char* text : texts) {
    // The first object the text compiles for leaves its plan behind.
    CFormulaEngine planned;
    bool noted = false;
    for (CMapObject* object : objects) noted = compile(planned, text, object).compiled || noted;
    for (CMapObject* object : objects) {
      CFormulaEngine fresh;
      const Result expected = compile(fresh, text, object);
      const Result got = compile(planned, text, object);
      ASSERT_EQ(got.compiled, expected.compiled) << text << " on " << object->GetObjectId();
      EXPECT_EQ(got.tokens, expected.tokens) << text << " on " << object->GetObjectId();
      EXPECT_EQ(got.references, expected.references) << text << " on " << object->GetObjectId();
      if (noted && got.compiled) ++replayed;
    }
  }
  EXPECT_GT(replayed, 20);
}

// Texts that differ only in the ids their ObjIDN prefixes name share one
// plan, which each text compiles with its own ids: whichever texts of a
// family made the plan, every text gives what a fresh parse of it gives.
// Ids written otherwise than a prefix reads them, in quotes, or that are
// no prefix's at all, stay the text's own.
TEST_F(FormulaCompileModelTest, TextsNamingOtherIdsShareAPlanAndReachTheirOwnObjects) {
  TestShape* c = g->Add<TestShape>(4);
  setup.page.highestId = 4;
  for (TestShape* shape : {a, c}) shape->AddConnectionPoint(new CConnectionPointRow);
  // {1} and {2} take ids; 9 names no object.
  const char* const families[] = {
      "ObjID{1}.Width+ObjID{2}.Height",
      "_LOCALX(ObjID{1}._WORLDX(ObjID{1}.Connect.X1;ObjID{1}.Connect.Y1);ObjID{2}._WORLDY(Width;ObjID{2}.Connect.Y1))",
      "Parent.ObjID{1}.Width*ObjID{2}.Parent.Width",
      "ObjID{1}.Child1.Width-objid{2}.width",
      "_if(ObjID{1}.Width>1;\"ObjID{2}.Width#\";\"#\")",
      "ObjID{1}.1Width+ObjID{2}.Width",
      "xObjID{1}.Width+ObjID{2}.Width",
      "ObjID0{1}.Width+ObjID{2}.Width",
      "ObjID {1}.Width+ObjID{2}.Width",
      "ObjID{1}00000000.Width+ObjID{2}.Width",
      "ObjID{1}000000000.Width+ObjID{2}.Width",
      "Item.X{1}+ObjID{2}.Width",
  };
  auto withIds = [](std::string text, int first, int second) {
    for (std::size_t at; (at = text.find("{1}")) != std::string::npos;) text.replace(at, 3, std::to_string(first));
    for (std::size_t at; (at = text.find("{2}")) != std::string::npos;) text.replace(at, 3, std::to_string(second));
    return text;
  };
  std::vector<std::string> texts;
  for (const char* family : families)
    for (int first : {1, 2, 3, 4, 9})
      for (int second : {3, 1, 9, 4}) texts.push_back(withIds(family, first, second));
  // More ids than a shared plan takes.
  std::string many = "ObjID3.Width";
  for (int n = 0; n < 17; ++n) many += "+ObjID" + std::to_string(n % 4 + 1) + ".Width";
  texts.push_back(many);

  struct Result {
    bool compiled;
    std::string tokens;
    std::vector<std::pair<CCell*, CMapObject*>> references;
  };
  CDoubleCell cell;
  auto compile = [&](CFormulaEngine& engine, const std::string& text, CMapObject* object) {
    Registered().clear();
    cell.SetFormula(text.c_str());
    TokenArrayPtr tokens(engine.Compile(CString(text.c_str()), &cell, object));
    Result result{tokens != nullptr, tokens ? ExactTokens(*tokens) + PackedLayout(*tokens, *tokens) : "", {}};
    for (const FakeRegistry::Reference& reference : Registered())
      result.references.emplace_back(reference.source, reference.sourceObject);
    if (tokens) setup.page.registry.UnregisterReferencesOf(&cell);
    return result;
  };
  CMapObject* const objects[] = {a, g, b, c};
  CFormulaEngine shared;
  int compiled = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& text : texts) {
      for (CMapObject* object : objects) {
        CFormulaEngine fresh;
        const Result expected = compile(fresh, text, object);
        const Result got = compile(shared, text, object);
        ASSERT_EQ(got.compiled, expected.compiled) << text << " on " << object->GetObjectId();
        EXPECT_EQ(got.tokens, expected.tokens) << text << " on " << object->GetObjectId();
        EXPECT_EQ(got.references, expected.references) << text << " on " << object->GetObjectId();
        compiled += got.compiled ? 1 : 0;
      }
    }
  }
  EXPECT_GT(compiled, 400);

  // A map's glue formulas: one plan, whichever shapes they name (those
  // with a connection point here).
  CFormulaEngine glue;
  for (int id : {1, 4, 1, 4}) EXPECT_TRUE(compile(glue, withIds(families[1], id, id), a).compiled) << id;
  EXPECT_EQ(glue.GetPlanCount(), 1u);

  // Found again where its characters lie, a text changed there names its
  // new id.
  CString inPlace("ObjID1.Width*2");
  const char* const chars = inPlace.c_str();
  auto source = [&] {
    Registered().clear();
    TokenArrayPtr tokens(glue.Compile(inPlace, &cell, a));
    return tokens != nullptr && Registered().size() == 1 ? Registered()[0].source : nullptr;
  };
  for (int n = 0; n < 3; ++n) EXPECT_EQ(source(), Width(a)) << n;
  inPlace.SetAt(5, '3');
  ASSERT_EQ(inPlace.c_str(), chars);
  EXPECT_EQ(source(), Width(b));
  EXPECT_EQ(glue.GetPlanCount(), 2u);
  Registered().clear();
}

// Plans are found again by where a text's characters lie, but only for
// the same characters: a text changed in place, or compiled again once the
// plans were let go, gives its own tokens.
TEST_F(FormulaCompileModelTest, ATextChangedInPlaceOrCompiledAfterThePlansWentGivesItsOwnTokens) {
  CFormulaEngine engine;
  CDoubleCell cell;
  CString text("Width*2");
  const char* const chars = text.c_str();
  auto compiled = [&](const CString& formula) {
    TokenArrayPtr tokens(engine.Compile(formula, &cell, a));
    Registered().clear();
    return tokens ? DumpTokens(*tokens) : std::string("failed");
  };
  EXPECT_EQ(compiled(text), "* cell 2");
  EXPECT_EQ(compiled(text), "* cell 2");
  text.SetAt(6, '3');
  ASSERT_EQ(text.c_str(), chars);
  EXPECT_EQ(compiled(text), "* cell 3");
  text.SetAt(0, 'Q');
  EXPECT_EQ(compiled(text), "failed");
  text.SetAt(0, 'W');
  EXPECT_EQ(compiled(text), "* cell 3");

  // Enough other texts that the engine lets its plans go and starts again:
  // each compiled twice, as a text is planned from its second compile on.
  for (int n = 0; n < 5000; ++n) {
    const CString other(CrtFormat("Width*%d", n + 10).c_str());
    ASSERT_NE(compiled(other), "failed") << n;
    ASSERT_EQ(compiled(other), compiled(other)) << n;
  }
  EXPECT_EQ(compiled(text), "* cell 3");
  text.SetAt(6, '4');
  EXPECT_EQ(compiled(text), "* cell 4");
}

TEST_F(FormulaCompileModelTest, RegistersNothingForNoReferenceCellsOrFailedCompiles) {
  CDoubleCell quiet;
  quiet.AddKindMarks(CellNoReferences);
  quiet.SetFormula("Width+Parent.Width");
  ASSERT_TRUE(b->GetOwningGroup() == g);
  ASSERT_TRUE(quiet.CompileFormula(b));
  EXPECT_EQ(DumpTokens(*quiet.GetCompiledFormula()), "+ cell cell");

  CDoubleCell failing;
  failing.SetFormula("Width+NoSuchName");
  EXPECT_FALSE(failing.CompileFormula(a));
  EXPECT_TRUE(failing.HasNoCompiledFormula());

  EXPECT_TRUE(Registered().empty());
  // The next compile starts with an empty list.
  CDoubleCell next;
  next.SetFormula("Height");
  ASSERT_TRUE(next.CompileFormula(a));
  ASSERT_EQ(Registered().size(), 1u);
  EXPECT_EQ(Registered()[0].source, &a->GetTransformCells()->Height);
}

TEST_F(FormulaCompileModelTest, PastedFormulaIsRewrittenAndStored) {
  context.table = {{9, 3}};
  CDoubleCell cell;
  cell.SetFormula("ObjID9.Width * 2");
  ASSERT_TRUE(cell.CompileFormula(a));
  EXPECT_EQ(cell.GetFormula(), "ObjID3.Width * 2");
  EXPECT_EQ(cell.GetCompiledFormula()->GetAt(1)->m_cell, Width(b));
  cell.ForceEvaluate();
  EXPECT_EQ(cell.GetDouble(), 14.0);

  // An id the table does not know fails and keeps the stored text.
  CDoubleCell unknown;
  unknown.SetFormula("ObjID5.Width");
  EXPECT_FALSE(unknown.CompileFormula(a));
  EXPECT_EQ(unknown.GetFormula(), "ObjID5.Width");
}

TEST_F(FormulaCompileModelTest, CallsCarryHiddenOperandsOfTheCurrentObject) {
  struct HiddenCase {
    const char* text;
    CMapObject* owner;
    CMapObject* object;  // expected object operand
    bool cellFirst;      // setf: cell, then object
    bool hasCell;
  };
  const HiddenCase cases[] = {
      {"_WORLDX(1;2)", a, a, false, false},
      {"ObjID3._LOCALY(1;2)", a, b, false, false},
      {"_ELLIPSE_ASPECT(1;2;1;1)", a, a, false, true},
      {"_SETF(\"Width\";1)", a, a, true, true},
      {"Parent._PAGENAME()", b, g, false, false},
      {"_SCALE()", a, a, false, false},
  };
  for (const HiddenCase& c : cases) {
    CDoubleCell cell;
    cell.SetFormula(c.text);
    ASSERT_TRUE(cell.CompileFormula(c.owner)) << c.text;
    const CFormulaTokenArray& tokens = *cell.GetCompiledFormula();
    ASSERT_EQ(tokens.GetSize(), c.hasCell ? 3 : 2) << c.text;
    EXPECT_EQ(tokens.GetAt(0)->m_kind, TokenFunction) << c.text;
    const int objectAt = c.cellFirst ? 2 : 1;
    EXPECT_EQ(tokens.GetAt(objectAt)->m_kind, TokenNumber) << c.text;
    EXPECT_EQ(CMapObject::FromHandle(static_cast<int>(tokens.GetAt(objectAt)->m_number)), c.object) << c.text;
    if (c.hasCell) {
      const int cellAt = c.cellFirst ? 1 : 2;
      EXPECT_EQ(CCell::FromHandle(static_cast<int>(tokens.GetAt(cellAt)->m_number)), &cell) << c.text;
    }
  }
  // Functions without hidden operands leave the call token alone.
  CDoubleCell plain;
  plain.SetFormula("_IF(FlipX;-1;1)");
  ASSERT_TRUE(plain.CompileFormula(a));
  EXPECT_EQ(DumpTokens(*plain.GetCompiledFormula()), "_if(cell;neg 1;1)");
}

TEST_F(FormulaCompileModelTest, CoordinateCallsReferenceTheTransformChainBelowTheRoot) {
  CDoubleCell cell;
  cell.SetFormula("_WORLDX(Width;0)");
  ASSERT_TRUE(cell.CompileFormula(b));

  std::vector<CCell*> expected;
  for (CMapObject* object : {static_cast<CMapObject*>(b), static_cast<CMapObject*>(g)}) {
    CShapeCellBlock& t = *object->GetTransformCells();
    for (CCell* c : {static_cast<CCell*>(&t.OriginX), static_cast<CCell*>(&t.OriginY),
                     static_cast<CCell*>(&t.Angle), static_cast<CCell*>(&t.FlipX),
                     static_cast<CCell*>(&t.FlipY), static_cast<CCell*>(&t.LocPinX),
                     static_cast<CCell*>(&t.LocPinY)}) {
      expected.push_back(c);
    }
  }
  expected.push_back(Width(b));  // the written argument comes after the extra references
  ASSERT_EQ(Registered().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Registered()[i].source, expected[i]) << i;
    EXPECT_EQ(Registered()[i].sourceObject, i < 7 ? static_cast<CMapObject*>(b)
                                                  : (i < 14 ? static_cast<CMapObject*>(g) : b))
        << i;
  }
}

TEST_F(FormulaCompileModelTest, TextMeasuresReferenceFormatsMarginsAndScale) {
  a->textBlock.AddRuns(1, 1);
  IFormulaTextBlock& text = a->textBlock;

  CDoubleCell width;
  width.SetFormula("=_TextWidth(TheText)");
  ASSERT_TRUE(width.CompileFormula(a));
  EXPECT_EQ(width.GetCompiledFormula()->GetSize(), 2);

  const std::vector<CCell*> expected = {
      text.GetCharRunCell(0, CharRunCell::Size),     text.GetCharRunCell(0, CharRunCell::Font),
      text.GetCharRunCell(0, CharRunCell::Style),    text.GetParaRunCell(0, ParaRunCell::LeftInd),
      text.GetParaRunCell(0, ParaRunCell::RightInd), text.GetParaRunCell(0, ParaRunCell::FirstInd),
      text.GetParaRunCell(0, ParaRunCell::HAlign),   text.GetFormulaCell(TextBlockCell::TopMargin),
      text.GetFormulaCell(TextBlockCell::BottomMargin), text.GetFormulaCell(TextBlockCell::LeftMargin),
      text.GetFormulaCell(TextBlockCell::RightMargin),  &setup.drawing.scale,
      text.GetFormulaCell(TextBlockCell::TheText),
  };
  ASSERT_EQ(Registered().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Registered()[i].source, expected[i]) << i;
    EXPECT_EQ(Registered()[i].sourceObject, expected[i] == &setup.drawing.scale ? nullptr : a) << i;
  }

  // The height reads the paragraph values the line height depends on
  // instead of the alignment.
  Registered().clear();
  CDoubleCell height;
  height.SetFormula("=_TextHeight(TheText;TextWidth)");
  ASSERT_TRUE(height.CompileFormula(a));
  const std::vector<CCell*> expectedForHeight = {
      text.GetCharRunCell(0, CharRunCell::Size),         text.GetCharRunCell(0, CharRunCell::Font),
      text.GetCharRunCell(0, CharRunCell::Style),        text.GetParaRunCell(0, ParaRunCell::LeftInd),
      text.GetParaRunCell(0, ParaRunCell::RightInd),     text.GetParaRunCell(0, ParaRunCell::FirstInd),
      text.GetParaRunCell(0, ParaRunCell::HeightValue1), text.GetParaRunCell(0, ParaRunCell::HeightValue2),
      text.GetParaRunCell(0, ParaRunCell::HeightValue3), text.GetFormulaCell(TextBlockCell::TopMargin),
      text.GetFormulaCell(TextBlockCell::BottomMargin),  text.GetFormulaCell(TextBlockCell::LeftMargin),
      text.GetFormulaCell(TextBlockCell::RightMargin),   &setup.drawing.scale,
  };
  ASSERT_GE(Registered().size(), expectedForHeight.size());
  for (size_t i = 0; i < expectedForHeight.size(); ++i) EXPECT_EQ(Registered()[i].source, expectedForHeight[i]) << i;
  for (const FakeRegistry::Reference& reference : Registered()) {
    EXPECT_NE(reference.source, text.GetParaRunCell(0, ParaRunCell::HAlign));
  }
}

TEST_F(FormulaCompileModelTest, ReadsNamedCellsWhenEvaluating) {
  struct EvalCase {
    const char* text;
    double value;
  };
  a->GetTransformCells()->Height.SetDouble(4.0);
  a->GetTransformCells()->FlipX.SetValue(1);
  const EvalCase cases[] = {
      {"Width*2", 6.0},
      {"_IF(FlipX;-1;1)*Width", -3.0},
      {"_HYP(Width;Height)", 5.0},
      {"ObjID3.Width-Width", 4.0},
      {"_MAX(Width;ObjID3.Width)", 7.0},
      {"-Width", -3.0},
      {"TRUE+false", 1.0},
  };
  for (const EvalCase& c : cases) {
    CDoubleCell cell;
    cell.SetFormula(c.text);
    ASSERT_TRUE(cell.CompileFormula(a)) << c.text;
    cell.ForceEvaluate();
    EXPECT_TRUE(cell.HasState(CellValid)) << c.text;
    EXPECT_DOUBLE_EQ(cell.GetDouble(), c.value) << c.text;
  }
}

}  // namespace

namespace {
struct FakeSmartConnector : TestShape {
  int GetType() const override { return 5; }
  bool IsSmartConnector() const override { return smart; }
  bool smart = true;
};
}  // namespace

TEST_F(FormulaCompileModelTest, CentreOfASmartConnectorFollowsItsRoutePoints) {
  auto* connector = setup.root.Add<FakeSmartConnector>(4);
  FakeRow& start = connector->AddRow(0, 0, 2);
  FakeRow& line = connector->AddRow(0, 1, 2);
  connector->AddRow(1, 1, 2);  // a second section takes no part

  CDoubleCell x;
  x.SetFormula("=_CenterX()");
  ASSERT_TRUE(x.CompileFormula(connector));
  ASSERT_EQ(Registered().size(), 2u);
  EXPECT_EQ(Registered()[0].source, &start.cells[0]);
  EXPECT_EQ(Registered()[1].source, &line.cells[0]);

  Registered().clear();
  CDoubleCell y;
  y.SetFormula("=_CenterY()");
  ASSERT_TRUE(y.CompileFormula(connector));
  ASSERT_EQ(Registered().size(), 2u);
  EXPECT_EQ(Registered()[1].source, &line.cells[1]);

  // A connector that is not smart, like any other object, follows its size.
  connector->smart = false;
  Registered().clear();
  CDoubleCell plain;
  plain.SetFormula("=_CenterX()");
  ASSERT_TRUE(plain.CompileFormula(connector));
  ASSERT_EQ(Registered().size(), 1u);
  EXPECT_EQ(Registered()[0].source, Width(connector));
}
