// The formula functions that read objects, their pages and their document:
// frame conversions through nested groups, ellipse fits, text measures and
// document and page texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CFormulaEngine.h"
#include "core/IDrawingOwner.h"
#include "core/MeasureUnits.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "platform/shell/Resources.h"
#include "tests/support/MapObjectKinds.h"

using namespace mapobject_kinds;

namespace {

// Evaluates a formula as a cell of object would hold it; ok is false when
// the formula failed to compile or to evaluate. It is evaluated as a number
// too, which must give the value's number with the same outcome.
struct Result {
  bool ok = false;
  CFormulaValue value;
};

// Compiles the formula once and runs the compiled form through both evaluation paths, the numeric
// one first. A compile failure returns the default result, with ok false, before either path runs.
Result Evaluate(CMapObject* object, const char* formula) {
  CDoubleCell probe;
  probe.AddKindMarks(CellNoReferences);
  probe.SetFormula(formula);
  Result result;
  if (!probe.CompileFormula(object)) return result;
  // The outcome flag is static and shared by all evaluations, so it is set to true before each
  // run. Otherwise a failure on the numeric path would be counted against the second run as well.
  CFormulaEngine::SetEvaluationOk(true);
  const double number = GetFormulaEngine().EvaluateNumber(probe.GetCompiledFormula());
  const bool numberOk = CFormulaEngine::IsEvaluationOk();
  CFormulaEngine::SetEvaluationOk(true);
  result.value = GetFormulaEngine().Evaluate(probe.GetCompiledFormula());
  result.ok = CFormulaEngine::IsEvaluationOk();
  // Leaves the shared flag true, so that a formula expected to fail does not spoil the next
  // evaluation.
  CFormulaEngine::SetEvaluationOk(true);
  EXPECT_EQ(numberOk, result.ok) << formula;
  // A text result counts as the number 0. The comparison is exact, because both paths should do
  // the same arithmetic.
  if (result.ok) EXPECT_EQ(number, result.value.IsNumber() ? result.value.m_number : 0.0) << formula;
  return result;
}

// The pin is given in the parent's frame and the local pin in the object's own; both mark the same
// point. The angle is in radians, as std::cos and std::sin take it.
struct Placement {
  double pinX, pinY, angle;
  bool flipX, flipY;
  double locPinX, locPinY;
};

void Place(CMapObject* object, const Placement& p) {
  CShapeCellBlock& cells = *object->GetTransformCells();
  cells.OriginX.SetDouble(p.pinX);
  cells.OriginY.SetDouble(p.pinY);
  cells.Angle.SetDouble(p.angle);
  cells.FlipX.SetDouble(p.flipX ? 1 : 0);
  cells.FlipY.SetDouble(p.flipY ? 1 : 0);
  cells.LocPinX.SetDouble(p.locPinX);
  cells.LocPinY.SetDouble(p.locPinY);
}

// A point of a frame in its parent's frame, written out independently of
// the model's transform records: flip about the local pin, turn, move to the pin.
CDoublePoint ToParent(const Placement& p, CDoublePoint local) {
  // For topPlace and the point (7, -4), x is 7 - 10 = -3 and y is -4 - 10 = -14. Turned by 0.25
  // and moved to the pin (100, 200), that gives about (100.56, 185.69). The flip has to come
  // before the turn, since the two do not commute.
  const double x = (local.x - p.locPinX) * (p.flipX ? -1 : 1);
  const double y = (local.y - p.locPinY) * (p.flipY ? -1 : 1);
  return CDoublePoint(p.pinX + x * std::cos(p.angle) - y * std::sin(p.angle),
                      p.pinY + x * std::sin(p.angle) + y * std::cos(p.angle));
}

// Root > outer group (1) > inner group (2) > shape (3); a top-level shape (4).
class CoordinateFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    outer = setup.root.Add<TestGroup>(1);
    inner = outer->Add<TestGroup>(2);
    shape = inner->Add<TestShape>(3);
    top = setup.root.Add<TestShape>(4);
    setup.page.highestId = 4;
    Place(outer, outerPlace);
    Place(inner, innerPlace);
    Place(shape, shapePlace);
    Place(top, topPlace);
  }

  CDoublePoint ShapeToPage(CDoublePoint p) const {
    // Goes from the innermost frame outwards; another order would give another point. The outer
    // group's parent frame is already the page, so the root adds no step.
    return ToParent(outerPlace, ToParent(innerPlace, ToParent(shapePlace, p)));
  }

  KindsPage setup;
  TestGroup* outer = nullptr;
  TestGroup* inner = nullptr;
  TestShape* shape = nullptr;
  TestShape* top = nullptr;
  // The four placements cover flips in x only, in y only, in both and in neither, each with its
  // own angle. A flip that is dropped or applied at the wrong level therefore moves the mapped
  // point.
  const Placement outerPlace{500, 300, 0.5, true, false, 40, 20};
  const Placement innerPlace{30, 40, -0.3, false, true, 15, 25};
  const Placement shapePlace{12, 18, 1.1, true, true, 5, 3};
  const Placement topPlace{100, 200, 0.25, false, false, 10, 10};
};

TEST_F(CoordinateFunctions, MapThroughEveryOwningGroup) {
  const CDoublePoint inShape = ShapeToPage({7, -4});
  const CDoublePoint inTop = ToParent(topPlace, {7, -4});
  const CDoublePoint inInner = ToParent(outerPlace, ToParent(innerPlace, {7, -4}));
  struct Case {
    CMapObject* object;
    const char* formula;
    double expected;
  };
  // The functions work in the frame of the object they are evaluated for, and a prefix such as
  // ObjID3 switches that object. The last expected value undoes ToParent by hand: subtract the
  // pin, turn by the negative angle, add the local pin. The top shape has no flip to undo.
  const Case cases[] = {
      {shape, "_WORLDX(7;-4)", inShape.x},
      {shape, "_worldy(7;-4)", inShape.y},
      {top, "_WorldX(7;-4)", inTop.x},
      {top, "_WORLDY(7;-4)", inTop.y},
      {inner, "_WORLDX(7;-4)", inInner.x},
      {inner, "_WORLDY(7;-4)", inInner.y},
      {shape, "_LOCALX(_WORLDX(7;-4);_WORLDY(7;-4))", 7},
      {shape, "_LOCALY(_WORLDX(7;-4);_WORLDY(7;-4))", -4},
      // A connection point of the nested shape, taken into the top shape's frame.
      {top, "_LOCALX(ObjID3._WORLDX(7;-4);ObjID3._WORLDY(7;-4))",
       top->GetTransformCells()->LocPinX.GetValue() +
           ((inShape.x - topPlace.pinX) * std::cos(-topPlace.angle) -
            (inShape.y - topPlace.pinY) * std::sin(-topPlace.angle))},
  };
  for (const Case& c : cases) {
    const Result r = Evaluate(c.object, c.formula);
    ASSERT_TRUE(r.ok) << c.formula;
    EXPECT_NEAR(r.value.m_number, c.expected, 1e-9) << c.formula;
  }
}

TEST_F(CoordinateFunctions, OriginOffsetsComeBackAsTheyWere) {
  // Offsets that disagree with the pins: the mapping uses the pins, and
  // every offset is put back afterwards.
  shape->SetChildOffset(1, 2);
  inner->SetChildOffset(-3, 4);
  outer->SetChildOffset(5, -6);
  const Result r = Evaluate(shape, "_WORLDX(7;-4)");
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(r.value.m_number, ShapeToPage({7, -4}).x, 1e-9);
  // Compared exactly, because the offsets have to be put back as they were and not worked out
  // again from the pins.
  EXPECT_EQ(shape->m_LocalOffset, CDoublePoint(1, 2));
  EXPECT_EQ(inner->m_LocalOffset, CDoublePoint(-3, 4));
  EXPECT_EQ(outer->m_LocalOffset, CDoublePoint(5, -6));
}

// Deeper than the frames a mapping keeps on the stack: every level still
// counts, in order, and every offset comes back.
TEST(ObjectFunctions, MapThroughADeepChainOfGroups) {
  KindsPage setup;
  constexpr int kDepth = 40;
  std::vector<Placement> places;
  std::vector<TestGroup*> groups;
  TestGroup* parent = &setup.root;
  for (int level = 0; level < kDepth; ++level) {
    parent = parent->Add<TestGroup>(level + 1);
    // The settings repeat at different periods, so neighbouring levels differ. Level 6, for
    // example, has its pin at (9, -4), angle 0.05 * 6 - 0.1 = 0.2, both flips and the local pin
    // (3, 2).
    places.push_back({3.0 + level, 2.0 - level, 0.05 * (level % 7) - 0.1, level % 3 == 0, level % 5 == 1,
                      1.0 + level % 4, 2.0});
    Place(parent, places.back());
    // Each level gets its own offset, so offsets put back on the wrong group are noticed.
    parent->SetChildOffset(level, -level);
    groups.push_back(parent);
  }
  TestShape* shape = parent->Add<TestShape>(kDepth + 1);
  const Placement shapePlace{4, 6, 0.3, false, true, 1, 2};
  Place(shape, shapePlace);
  setup.page.highestId = kDepth + 1;

  CDoublePoint expected = ToParent(shapePlace, {7, -4});
  // The loop that built the chain ran from the outside in, so the mapping runs through the list
  // backwards, from level 39 to level 0.
  for (int level = kDepth - 1; level >= 0; --level) expected = ToParent(places[level], expected);
  const Result x = Evaluate(shape, "_WORLDX(7;-4)");
  const Result y = Evaluate(shape, "_WORLDY(7;-4)");
  ASSERT_TRUE(x.ok && y.ok);
  // The tolerance is wider than in the three-level cases, because rounding adds up over 41 frames.
  EXPECT_NEAR(x.value.m_number, expected.x, 1e-6);
  EXPECT_NEAR(y.value.m_number, expected.y, 1e-6);
  const Result back = Evaluate(shape, "_LOCALY(_WORLDX(7;-4);_WORLDY(7;-4))");
  ASSERT_TRUE(back.ok);
  EXPECT_NEAR(back.value.m_number, -4, 1e-6);
  for (int level = 0; level < kDepth; ++level)
    EXPECT_EQ(groups[level]->m_LocalOffset, CDoublePoint(level, -level)) << level;
}

TEST_F(CoordinateFunctions, PinsAreBroughtUpToDateFirst) {
  // The outer group's pin follows a formula that has not been evaluated yet.
  CShapeCellBlock& cells = *outer->GetTransformCells();
  cells.OriginX.SetFormula("Width+1");
  // With Width at 699 the formula gives a pin of 700, well away from the 500 that Place stored, so
  // a mapping that used the old pin would miss by a wide margin.
  outer->GetTransformCells()->Width.SetDouble(699);
  ASSERT_TRUE(cells.OriginX.CompileFormula(outer));
  // Marks the pin's formula as still to be evaluated, which leaves that work to the mapping.
  cells.OriginX.ClearStateBits(CellEvaluated);
  const Result r = Evaluate(shape, "_WORLDX(7;-4)");
  ASSERT_TRUE(r.ok);
  Placement moved = outerPlace;
  moved.pinX = 700;
  EXPECT_NEAR(r.value.m_number,
              ToParent(moved, ToParent(innerPlace, ToParent(shapePlace, {7, -4}))).x, 1e-9);
}

TEST_F(CoordinateFunctions, ObjectsThatAreGoneFailTheEvaluation) {
  TestShape* doomed = setup.root.Add<TestShape>(5);
  // The Evaluate helper compiles and evaluates in one go; here the object has to disappear between
  // the two steps, so the probe is driven by hand.
  CDoubleCell probe;
  probe.AddKindMarks(CellNoReferences);
  probe.SetFormula("_WORLDX(1;2)+_CENTERX()");
  ASSERT_TRUE(probe.CompileFormula(doomed));
  // The doomed shape was added last, so it is the last member. It is taken out of the root before
  // the delete, or the root would keep a pointer to a deleted object.
  setup.root.m_Members.pop_back();
  delete doomed;
  probe.ForceEvaluate();
  EXPECT_FALSE(probe.HasState(CellValid));
}

TEST(ObjectFunctions, CentreOfTheLocalFrame) {
  KindsPage setup;
  TestShape* shape = setup.root.Add<TestShape>(1);
  shape->GetTransformCells()->Width.SetDouble(40);
  shape->GetTransformCells()->Height.SetDouble(30);
  EXPECT_EQ(Evaluate(shape, "_CENTERX()").value.m_number, 20);
  EXPECT_EQ(Evaluate(shape, "_CENTERY()").value.m_number, 15);
}

// ---- Ellipse fits ----

// A shape whose geometry is real sections of rows.
class EllipseShape : public TestShape {
 public:
  ~EllipseShape() override {
    // The shape owns the sections in its list, and each section's rows are deleted before the
    // section itself.
    for (CGeometrySection* section : geometry) {
      section->DeleteRows();
      delete section;
    }
  }
  int GetGeometrySectionCount() const override { return static_cast<int>(geometry.size()); }
  int GetGeometryRowCount(int s) const override {
    // An unknown section gives -1 rows. GetGeometryRow relies on this: no row index from 0 up is
    // below -1, so it returns null without indexing the list.
    return s >= 0 && s < GetGeometrySectionCount() ? geometry[static_cast<std::size_t>(s)]->GetRowCount() : -1;
  }
  CGeometryRow* GetGeometryRow(int s, int r) override {
    return r >= 0 && r < GetGeometryRowCount(s) ? geometry[static_cast<std::size_t>(s)]->GetRow(r) : nullptr;
  }
  std::vector<CGeometrySection*> geometry;
};

// An elliptical arc on the ellipse of half-axes 30 and 10 turned by 0.3
// around (60, 40), in a shape of 200 by 100: its fit is aspect 3, angle 0.3.
class EllipseFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    shape = setup.root.Add<EllipseShape>(1);
    shape->GetTransformCells()->Width.SetDouble(200);
    shape->GetTransformCells()->Height.SetDouble(100);
    // Gives the point of the ellipse at parameter t: first on the unturned half-axes, then turned
    // by 0.3 and moved to the centre. At t = 0 this is about (88.66, 48.87).
    auto at = [](double t) {
      const double u = 30 * std::cos(t);
      const double v = 10 * std::sin(t);
      return CDoublePoint(60 + u * std::cos(0.3) - v * std::sin(0.3), 40 + u * std::sin(0.3) + v * std::cos(0.3));
    };
    auto* section = new CGeometrySection(shape);
    auto* start = new CStartRow(shape, 0, section, 0);
    start->X.SetDouble(at(0.4).x);
    start->Y.SetDouble(at(0.4).y);
    section->AddRow(start);
    row = new CSegmentRow(shape, 1, section, 0, RowEllipseTo);
    row->X.SetDouble(at(2.0).x);
    row->Y.SetDouble(at(2.0).y);
    // The start at 0.4, the handle at 0.8, this point at 1.2 and the end at 2.0 lie on one
    // ellipse, which is why the fit has a known answer. The sweep is the parameter range from
    // start to end, 2.0 - 0.4 = 1.6.
    row->A.SetDouble(at(1.2).x);
    row->B.SetDouble(at(1.2).y);
    row->C.SetDouble(1);
    row->D.SetDouble(0.3);
    row->Arc().m_Sweep = 1.6;
    // The handle is stored as fractions of the shape's width and height, hence the division by 200
    // and 100.
    row->Arc().m_HandleValue1 = at(0.8).x / 200;
    row->Arc().m_HandleValue2 = at(0.8).y / 100;
    section->AddRow(row);
    shape->geometry.push_back(section);
  }

  KindsPage setup;
  EllipseShape* shape = nullptr;
  CSegmentRow* row = nullptr;
};

TEST_F(EllipseFunctions, RecomputedOnlyAfterAResize) {
  const CString aspect = "_ELLIPSE_ASPECT(0.3;0.4;1;2)";
  const CString angle = "_ELLIPSE_ANGLE(0.3;0.4;1;2)";
  for (CDoubleCell* cell : {&row->C, &row->D}) {
    cell->AddKindMarks(CellNoReferences);
    cell->SetFormula(cell == &row->C ? aspect : angle);
    ASSERT_TRUE(cell->CompileFormula(shape));
    // The value is set after compiling and the formula stays in place. Since 7 is neither the
    // fitted aspect nor the fitted angle, it shows whether an evaluation kept the old value or
    // computed a new one.
    cell->SetDouble(7);
  }
  // Moved or turned only: the cells keep their values.
  shape->ClearStateFlags(PendingUpdate::UpdateSizeChanged);
  row->C.ForceEvaluate();
  row->D.ForceEvaluate();
  EXPECT_EQ(row->C.GetValue(), 7);
  EXPECT_EQ(row->D.GetValue(), 7);

  shape->SetStateFlags(PendingUpdate::UpdateSizeChanged);
  row->C.ForceEvaluate();
  EXPECT_NEAR(row->C.GetValue(), 3, 1e-6);
  // Evaluating the aspect while the size flag is set leaves the cell without its CellEvaluated
  // bit, although the new value is already stored.
  EXPECT_FALSE(row->C.HasState(CellEvaluated));
  row->D.ForceEvaluate();
  EXPECT_NEAR(row->D.GetValue(), 0.3, 1e-6);
}

TEST_F(EllipseFunctions, SectionsAndRowsOutOfRangeFail) {
  // Without this flag the functions keep the old value, as the previous case shows, so it is set
  // to make them look for the row.
  shape->SetStateFlags(PendingUpdate::UpdateSizeChanged);
  // Section and row are the last two arguments and count from 1. The shape has one section of two
  // rows, so row 3, section 2 and section 0 do not exist; a fraction, a negative row and a number
  // far beyond the int range must fail too.
  const char* const failing[] = {
      "_ELLIPSE_ASPECT(0.3;0.4;1;3)",   "_ELLIPSE_ASPECT(0.3;0.4;2;2)", "_ELLIPSE_ASPECT(0.3;0.4;0;1)",
      "_ELLIPSE_ASPECT(0.3;0.4;1;1.5)", "_ELLIPSE_ANGLE(0.3;0.4;1;-1)", "_ELLIPSE_ANGLE(0.3;0.4;1e30;1)",
  };
  for (const char* formula : failing) EXPECT_FALSE(Evaluate(shape, formula).ok) << formula;
  EXPECT_TRUE(Evaluate(shape, "_ELLIPSE_ASPECT(0.3;0.4;1;2)").ok);

  // Only shapes have geometry to fit.
  TestGroup* group = setup.root.Add<TestGroup>(2);
  group->SetStateFlags(PendingUpdate::UpdateSizeChanged);
  EXPECT_FALSE(Evaluate(group, "_ELLIPSE_ASPECT(0.3;0.4;1;1)").ok);
}

// ---- Text measures ----

TEST(TextMeasures, MeasureThroughTheTextBlock) {
  KindsPage setup;
  TestShape* shape = setup.root.Add<TestShape>(1);
  FakeTextBlock& block = shape->textBlock;
  block.cells[static_cast<int>(TextBlockCell::LeftMargin)].SetDouble(2);
  block.cells[static_cast<int>(TextBlockCell::RightMargin)].SetDouble(3);
  block.cells[static_cast<int>(TextBlockCell::TopMargin)].SetDouble(4);
  block.cells[static_cast<int>(TextBlockCell::BottomMargin)].SetDouble(5);

  Result width = Evaluate(shape, "_TEXTWIDTH(\"abc\")");
  ASSERT_TRUE(width.ok);
  // Three characters at 10 each, plus the left and right margins: 30 + 2 + 3.
  EXPECT_EQ(width.value.m_number, 35);
  EXPECT_EQ(block.lastText, "abc");
  EXPECT_EQ(block.lastLayoutWidth, 100.0);
  EXPECT_FALSE(block.lastBreakLines);

  // Six characters at three per line: two lines.
  Result height = Evaluate(shape, "_TextHeight(\"abcdef\";30)");
  ASSERT_TRUE(height.ok);
  // Two lines of 20, plus the top and bottom margins, 4 + 5.
  EXPECT_EQ(height.value.m_number, 2 * 20 + 9);
  EXPECT_EQ(block.lastLayoutWidth, 30.0);

  struct Case {
    const char* formula;
    double expected;
  };
  // Arguments of the wrong kind are not errors: a number given to _TEXTWIDTH comes back unchanged,
  // and _TEXTHEIGHT gives 0 when its first argument is not text or its width is not a number.
  const Case passThrough[] = {
      {"_TEXTWIDTH(42)", 42},
      {"_TEXTHEIGHT(5;30)", 0},
      {"_TEXTHEIGHT(\"abc\";\"30\")", 0},
  };
  for (const Case& c : passThrough) {
    const Result r = Evaluate(shape, c.formula);
    ASSERT_TRUE(r.ok) << c.formula;
    EXPECT_EQ(r.value.m_number, c.expected) << c.formula;
  }

  // A group answers no text block when asked for its own.
  TestGroup* group = setup.root.Add<TestGroup>(2);
  EXPECT_FALSE(Evaluate(group, "_TEXTWIDTH(\"abc\")").ok);
  EXPECT_FALSE(Evaluate(group, "_TEXTHEIGHT(\"abc\";30)").ok);
  // A number needs no measuring, so this succeeds even without a text block.
  EXPECT_TRUE(Evaluate(group, "_TEXTWIDTH(12)").ok);
}

// ---- Document and page texts ----

struct FakeDocument : IDrawingOwner {
  IMapOperations* GetMapOperations() override { return nullptr; }
  CString GetTitle() const override { return title; }
  CString GetPathName() const override { return path; }
  CString title;
  CString path;
};

// A drawing of three pages; the context shows the second.
class DocumentFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    for (int i = 0; i < 3; ++i) {
      auto* page = new CMapPage;
      page->SetPageValue(i);
      drawing.AddPage(page);
    }
    context.drawing = &drawing;
    context.page = drawing.GetPage(1);
    root.SetPageContext(&context);
    shape = root.Add<TestShape>(1);
    drawing.Author = "Ann Author";
    drawing.Company = "Firm & Co";
    drawing.Title = "Plans";
    document.title = "plans.tsv";
    document.path = "C:\\Maps\\plans.tsv";
    drawing.SetOwner(&document);
  }
  // The current context is static, and one case points it at this fixture's member. It is cleared
  // here so that it does not outlive the fixture.
  void TearDown() override { CPageContext::SetCurrent(nullptr); }

  CString Text(const char* formula) {
    const Result r = Evaluate(shape, formula);
    // These checks do not stop the helper: the fatal ASSERT macros need a function that returns
    // void, and this one returns the text.
    EXPECT_TRUE(r.ok) << formula;
    EXPECT_FALSE(r.value.IsNumber()) << formula;
    return r.value.GetText();
  }
  double Number(const char* formula) {
    const Result r = Evaluate(shape, formula);
    EXPECT_TRUE(r.ok) << formula;
    EXPECT_TRUE(r.value.IsNumber()) << formula;
    return r.value.m_number;
  }

  // Members are destroyed in reverse order, so the root goes before the context it was given, and
  // the drawing goes before the document set as its owner.
  FakeDocument document;
  FakeDrawing drawing;
  FakePageContext context;
  TestGroup root;
  TestShape* shape = nullptr;
};

TEST_F(DocumentFunctions, PropertiesAndNames) {
  EXPECT_EQ(Text("_AUTHORNAME()"), "Ann Author");
  // Both spellings of the function name are accepted and give the same text.
  EXPECT_EQ(Text("_AUTORNAME()"), "Ann Author");
  EXPECT_EQ(Text("_COMPANYNAME()"), "Firm & Co");
  EXPECT_EQ(Text("_TITLE()"), "Plans");
  EXPECT_EQ(Text("_FILENAME()"), "plans.tsv");
  EXPECT_EQ(Text("_FULLFILENAME()"), "C:\\Maps\\plans.tsv");
  // An unsaved document has no path: its title stands in.
  document.path.Empty();
  EXPECT_EQ(Text("_FULLFILENAME()"), "plans.tsv");
  // Without a document there is no name to give.
  drawing.SetOwner(nullptr);
  EXPECT_FALSE(Evaluate(shape, "_FILENAME()").ok);
  EXPECT_FALSE(Evaluate(shape, "_FULLFILENAME()").ok);
}

TEST_F(DocumentFunctions, PagesOfTheDrawing) {
  EXPECT_EQ(Text("_PAGENAME()"), "Page-2");
  drawing.GetPage(1)->SetName("Overview");
  EXPECT_EQ(Text("_PAGENAME()"), "Overview");
  EXPECT_EQ(Number("_PAGENUMBER()"), 2);
  EXPECT_EQ(Number("_PAGESCOUNT()"), 3);
  // A page the drawing does not list has number 0.
  CMapPage loose;
  context.page = &loose;
  EXPECT_EQ(Number("_PAGENUMBER()"), 0);
  EXPECT_EQ(Text("_PAGENAME()"), "Page-1");
  context.page = nullptr;
  EXPECT_FALSE(Evaluate(shape, "_PAGENAME()").ok);
}

TEST_F(DocumentFunctions, ScaleSizeAndUnits) {
  // The ratio and the scale cell are set separately: _SCALE takes its text from the ratio, while
  // the page sizes are multiplied by the cell, so a width of 2100 becomes 105000.
  drawing.SetRatio("1", "50");
  drawing.scale.SetDouble(50);
  drawing.PageWidth = 2100;
  drawing.PageHeight = 2970;
  EXPECT_EQ(Text("_SCALE()"), "1 : 50");
  EXPECT_EQ(Number("_PAGEWIDTH()"), 2100 * 50);
  EXPECT_EQ(Number("_PAGEHEIGHT()"), 2970 * 50);

  drawing.SetMeasureUnit(UnitMillimeters);
  EXPECT_EQ(Text("_MEASURE()"), "mm");
  drawing.SetMeasureUnit(99);
  EXPECT_FALSE(Evaluate(shape, "_MEASURE()").ok);

  // valtotextmes formats in the unit of the drawing that is shown now.
  drawing.SetMeasureUnit(UnitCentimeters);
  // _MEASURE finds the drawing through the shape's own context, but _VALTOTEXTMES needs the
  // current one, which is not set yet, so the call fails.
  EXPECT_FALSE(Evaluate(shape, "_VALTOTEXTMES(123)").ok);
  CPageContext::SetCurrent(&context);
  // In centimetres 123 is shown as 1.2: divided by 100 and given with one decimal. Text that is
  // not a number formats as 0.
  EXPECT_EQ(Text("_VALTOTEXTMES(123)"), "1.2");
  EXPECT_EQ(Text("_VALTOTEXTMES(\"x\")"), "0");
}

}  // namespace
