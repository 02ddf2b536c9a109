// Tests of a connector's construction, line formulas, copies and its
// refusal to become two-dimensional.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/CGeometryRow.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/IPrompt.h"
#include "tests/support/ConnectorKinds.h"

namespace {

using connector_kinds::ConnectorPage;

// This reads the formula text alone. A cell that holds a fraction of the width or height is
// checked through GetFormulaText, which puts the given prefix before the fraction.
std::string Formula(const CCell& cell) { return static_cast<const char*>(cell.GetFormula()); }

// Both ends start on the one point given, so the connector has no length yet and all six rows
// coincide. The structure has to be complete all the same, because routing and dragging work on
// rows and controls that already exist.
TEST(ConnectorConstruction, PositionalConstructorMakesASmartConnectorOfSixRowsAndThreeControls) {
  ConnectorPage page;
  // The root takes ownership through Adopt, so the pointer stays valid as long as the page does
  // and the test must not delete it.
  auto* c = page.page.root.Adopt(new CConnectorObject(&page.page.root, CDoublePoint(300, 200)));

  EXPECT_EQ(c->GetType(), 5);
  EXPECT_EQ(c->m_Smart, 1);
  EXPECT_EQ(c->m_SegmentCount, 0);
  EXPECT_EQ(c->Is2D(), 0);
  EXPECT_DOUBLE_EQ(c->PeekLineEnds().BeginX.GetValue(), 300);
  EXPECT_DOUBLE_EQ(c->PeekLineEnds().BeginY.GetValue(), 200);
  EXPECT_DOUBLE_EQ(c->PeekLineEnds().EndX.GetValue(), 300);
  EXPECT_DOUBLE_EQ(c->PeekLineEnds().EndY.GetValue(), 200);
  EXPECT_EQ(c->m_pGluedBegin, nullptr);
  EXPECT_EQ(c->m_pGluedEnd, nullptr);
  // -1 means that no connection type is set, which goes with the null glue pointers above.
  EXPECT_EQ(c->m_ConnectTypeBegin, -1);
  EXPECT_EQ(c->m_ConnectTypeEnd, -1);
  for (const CFixedSegment& segment : c->m_FixedSegments) EXPECT_EQ(segment.mode, 0);

  ASSERT_EQ(c->GetGeometrySectionCount(), 1);
  ASSERT_EQ(c->GetGeometryRowCount(0), 6);
  const CGeometryRow* start = c->GetGeometryRow(0, 0);
  for (int i = 0; i < 6; ++i) {
    const CGeometryRow* row = c->GetGeometryRow(0, i);
    EXPECT_EQ(c->GetGeometryRowType(0, i), i == 0 ? RowStart : RowLineTo) << "row " << i;
    EXPECT_DOUBLE_EQ(row->X.GetValue(), start->X.GetValue()) << "row " << i;
    EXPECT_DOUBLE_EQ(row->Y.GetValue(), start->Y.GetValue()) << "row " << i;
  }
  CDoublePoint page0;
  // The rows are local, so the first one is mapped to the page and must land on the given point
  // again. The small tolerance allows for rounding in the transform.
  c->LocalToWorld(&page0, CDoublePoint(start->X.GetValue(), start->Y.GetValue()));
  EXPECT_NEAR(page0.x, 300, 1e-9);
  EXPECT_NEAR(page0.y, 200, 1e-9);

  ASSERT_EQ(c->GetControlRowCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const CControlRow* row = c->GetControlRow(i);
    // Width and height are both 0 here, so the fraction can't be worked out from the values. It
    // has to be stored as one half from the start.
    EXPECT_EQ(std::string(row->X.GetFormulaText("Width*")), "Width*0.500000");
    EXPECT_EQ(std::string(row->Y.GetFormulaText("Height*")), "Height*0.500000");
  }

  EXPECT_EQ(Formula(c->m_Cells.OriginX), "(BeginX+EndX)/2");
  EXPECT_EQ(Formula(c->m_Cells.OriginY), "(BeginY+EndY)/2");
  EXPECT_EQ(Formula(c->m_Cells.Width), "_FABS(BeginX-EndX)");
  EXPECT_EQ(Formula(c->m_Cells.Height), "_FABS(BeginY-EndY)");
  EXPECT_EQ(Formula(c->m_Cells.Angle), "");
  EXPECT_DOUBLE_EQ(c->m_Cells.Angle.GetValue(), 0.0);
  EXPECT_EQ(std::string(c->m_Cells.LocPinX.GetFormulaText("Width*")), "Width*0.500000");
  // A smart connector has its height locked and bit 4 of the type word clear. A direct connector
  // has both the other way round, so the two must change together with the formulas.
  EXPECT_NE(c->m_Protection & LockHeight, 0);
  EXPECT_EQ(c->m_TypeWord & 4u, 0u);

  ASSERT_NE(c->m_TextBlock, nullptr);
  // The width follows the text but doesn't fall below half an inch. The height formula reads
  // TextWidth, so a change of the width reaches the height as well.
  EXPECT_EQ(Formula(c->m_TextBlock->TextWidth), "_Max(_TextWidth(TheText);0.5 in)");
  EXPECT_EQ(Formula(c->m_TextBlock->TextHeight), "_TextHeight(TheText;TextWidth)");
  EXPECT_EQ(Formula(c->m_TextBlock->TextOriginX), "_CenterX()");
  EXPECT_EQ(Formula(c->m_TextBlock->TextOriginY), "_CenterY()");
  EXPECT_EQ(c->m_TextBlock->TextBkgnd.GetValue(), 16);
  // The text origin formulas are written here, while their compiling is left as pending work in
  // the state flags.
  EXPECT_NE(c->GetStateFlags() & ConnectorPending::CompileTextOrigin, 0u);
}

// Without a position nothing is routed and the smart flag is off, unlike in the positional
// constructor. The text block exists all the same and has the same background value.
TEST(ConnectorConstruction, DefaultConstructorLeavesAnUnroutedDirectConnector) {
  CConnectorObject c;
  EXPECT_EQ(c.m_Smart, 0);
  EXPECT_EQ(c.m_SegmentCount, 0);
  EXPECT_EQ(c.Is2D(), 0);
  EXPECT_EQ(c.m_ConnectTypeBegin, -1);
  EXPECT_EQ(c.m_RouteNodes.GetSize(), 0);
  EXPECT_EQ(c.m_TextBlock->TextBkgnd.GetValue(), 16);
}

// Writing the line formulas one way and then the other leaves nothing of
// the first: the transform of a smart connector is its ends' box, that of
// a direct one a line of their length and angle.
TEST(ConnectorConstruction, LineFormulasFollowTheKindOfConnector) {
  ConnectorPage page;
  page.page.drawing.scale.SetDouble(2.0);
  CConnectorObject* c = page.AddConnector({100, 100}, {400, 300});

  // The flag is written directly, so whatever changes next is the work of WriteLineFormulas alone.
  c->m_Smart = 0;
  c->WriteLineFormulas();
  // With ends 300 apart across and 200 down, the width is the length of the line, about 360.6, and
  // the angle about 33.7 degrees. FlipX adds half a turn when it is 1.
  EXPECT_EQ(Formula(c->m_Cells.Width), "_HIP(EndX-BeginX;EndY-BeginY)");
  EXPECT_EQ(Formula(c->m_Cells.Angle), "FlipX*_PI()+_ATAN2(EndY-BeginY;EndX-BeginX)");
  // A direct connector's height is a plain value; an _FABS formula left over from the smart kind
  // would keep overwriting it.
  EXPECT_EQ(Formula(c->m_Cells.Height), "");
  EXPECT_DOUBLE_EQ(c->m_Cells.Height.GetValue(), 200.0);
  EXPECT_NE(c->m_TypeWord & 4u, 0u);
  EXPECT_EQ(c->m_Protection & LockHeight, 0);
  EXPECT_EQ(Formula(c->m_Cells.OriginX), "(BeginX+EndX)/2");

  // Going back must also undo what the direct kind wrote: the angle loses its formula and returns
  // to 0, or the box of the ends would stay turned. The origin formulas are the same for both
  // kinds.
  c->m_Smart = 1;
  c->WriteLineFormulas();
  EXPECT_EQ(Formula(c->m_Cells.Width), "_FABS(BeginX-EndX)");
  EXPECT_EQ(Formula(c->m_Cells.Height), "_FABS(BeginY-EndY)");
  EXPECT_EQ(Formula(c->m_Cells.Angle), "");
  EXPECT_DOUBLE_EQ(c->m_Cells.Angle.GetValue(), 0.0);
  EXPECT_EQ(c->m_TypeWord & 4u, 0u);
  EXPECT_NE(c->m_Protection & LockHeight, 0);
}

TEST(ConnectorConstruction, GuardedCellsKeepTheirValues) {
  ConnectorPage page;
  CConnectorObject* c = page.AddConnector({100, 100}, {400, 300});
  c->m_Cells.Height.SetFormula("=7");
  // Compiling is what marks a text that begins with "=" as guarded, so it has to come before
  // WriteLineFormulas; the text alone isn't enough.
  ASSERT_TRUE(c->m_Cells.Height.CompileFormula(c));
  c->m_Cells.Height.SetDouble(7.0);
  c->m_Smart = 0;
  // For a direct connector this call would otherwise replace the height's formula with a plain
  // value. The guard keeps both the text and the 7.
  c->WriteLineFormulas();
  EXPECT_DOUBLE_EQ(c->m_Cells.Height.GetValue(), 7.0);
  EXPECT_EQ(Formula(c->m_Cells.Height), "=7");
}

// Records what the model would have shown, and whether the undo list said
// a warning was up at that moment.
struct RecordingPrompt : IPrompt {
  int ShowMessage(const CString& text, const CString& caption, UINT type) override {
    // The undo list's flag is read during the call, since it is down again by the time SetIs2D
    // returns. -1 records that no undo list was given, which can't be mistaken for a flag of 0 or
    // 1.
    shown.push_back({static_cast<const char*>(text), static_cast<const char*>(caption), type,
                     undo != nullptr ? undo->GetMessageFlag() : -1});
    return 1;
  }
  struct Shown {
    std::string text;
    std::string caption;
    UINT type;
    int messageFlag;
  };
  std::vector<Shown> shown;
  CUndoList* undo = nullptr;
};

struct InstalledPrompt {
  // SetPrompt returns the prompt it replaces. It is kept and put back by the destructor, so an
  // early return from a failed ASSERT can't leave a test's prompt installed.
  explicit InstalledPrompt(IPrompt* prompt) : previous(SetPrompt(prompt)) {}
  ~InstalledPrompt() { SetPrompt(previous); }
  IPrompt* previous;
};

TEST(ConnectorConstruction, SmartConnectorRefusesToBecomeTwoDimensional) {
  ConnectorPage page;
  CConnectorObject* c = page.AddConnector({100, 100}, {400, 300});
  RecordingPrompt prompt;
  prompt.undo = page.UndoList();
  // It is declared after the prompt and so destroyed first; the old prompt is back before the
  // recording one goes away.
  InstalledPrompt installed(&prompt);

  // A smart connector answers 0 and keeps its state. The warning comes up once, with the undo
  // list's message flag raised only while it shows.
  EXPECT_EQ(c->SetIs2D(1), 0);
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].text, "The Connector could not be converted into 2-Dimensional.");
  EXPECT_EQ(prompt.shown[0].caption, "Format Behaviour");
  EXPECT_EQ(prompt.shown[0].type, MB_ICONEXCLAMATION);
  EXPECT_EQ(prompt.shown[0].messageFlag, 1);
  EXPECT_EQ(page.UndoList()->GetMessageFlag(), 0);
  EXPECT_EQ(c->Is2D(), 0);
  EXPECT_EQ(c->m_Smart, 1);

  // Staying one-dimensional needs no warning.
  c->SetIs2D(0);
  EXPECT_EQ(prompt.shown.size(), 1u);

  // A direct connector turns as any line does.
  c->m_Smart = 0;
  EXPECT_EQ(c->SetIs2D(1), 1);
  EXPECT_NE(c->Is2D(), 0);
  EXPECT_EQ(prompt.shown.size(), 1u);
}

TEST(ConnectorConstruction, CloneCopiesKindAndSegmentCountButNotFixedSegmentsOrRoute) {
  ConnectorPage page;
  CConnectorObject* c = page.AddConnector({100, 100}, {400, 300});
  c->m_SegmentCount = 3;
  // The fixed segments get values other than the default, so that mode 0 in the copy proves they
  // were left out. The route is filled below for the same reason.
  c->m_FixedSegments[0] = {1, CDoublePoint(250, 0)};
  c->m_FixedSegments[1].mode = 2;
  c->RouteConnector();
  ASSERT_GT(c->m_RouteNodes.GetSize(), 0);

  std::unique_ptr<CMapObject> clone(c->Clone());
  ASSERT_NE(clone, nullptr);
  // The type is checked first, because the static_cast below would be undefined for an object of
  // another class.
  ASSERT_EQ(clone->GetType(), 5);
  auto* copy = static_cast<CConnectorObject*>(clone.get());
  EXPECT_EQ(copy->m_Smart, 1);
  EXPECT_EQ(copy->m_SegmentCount, 3);
  for (const CFixedSegment& segment : copy->m_FixedSegments) EXPECT_EQ(segment.mode, 0);
  EXPECT_EQ(copy->m_RouteNodes.GetSize(), 0);
  EXPECT_EQ(copy->GetGeometryRowCount(0), 6);
  // The copy has rows of its own, so changing or deleting one connector can't reach into the
  // other.
  EXPECT_NE(copy->GetGeometryRow(0, 0), c->GetGeometryRow(0, 0));
  EXPECT_EQ(copy->GetControlRowCount(), 3);
  EXPECT_EQ(Formula(copy->m_TextBlock->TextOriginX), "_CenterX()");

  c->m_Smart = 0;
  // A second copy, made with the flag off, shows that the kind is taken from the source and not
  // fixed by the constructor.
  std::unique_ptr<CMapObject> direct(c->Clone());
  EXPECT_EQ(static_cast<CConnectorObject*>(direct.get())->m_Smart, 0);
}

TEST(ConnectorConstruction, ClearDropsOnlyTheRoute) {
  ConnectorPage page;
  CConnectorObject* c = page.AddConnector({100, 100}, {400, 300});
  c->RouteConnector();
  // The route must hold something first, or the checks for empty lists after Clear would prove
  // nothing.
  ASSERT_GT(c->m_RoutePath.GetSize(), 0);
  c->Clear();
  EXPECT_EQ(c->m_RouteNodes.GetSize(), 0);
  EXPECT_EQ(c->m_RoutePath.GetSize(), 0);
  EXPECT_EQ(c->m_HorizontalLines.GetSize(), 0);
  // Rows, controls and text formulas stay, so the connector can be routed again without being
  // rebuilt.
  EXPECT_EQ(c->GetGeometryRowCount(0), 6);
  EXPECT_EQ(c->GetControlRowCount(), 3);
  EXPECT_EQ(Formula(c->m_TextBlock->TextWidth), "_Max(_TextWidth(TheText);0.5 in)");
}

TEST(ConnectorConstruction, KindQueriesFollowTheSmartFlag) {
  CConnectorObject c;
  // One object is switched from direct to smart, so each answer has to come from the flag as it
  // stands at the call. IsConnector is 1 for both kinds, while the three direct queries answer the
  // opposite of the flag.
  for (BYTE smart : {BYTE{0}, BYTE{1}}) {
    c.m_Smart = smart;
    const int direct = smart == 0 ? 1 : 0;
    EXPECT_EQ(c.IsSmartConnector(), smart != 0);
    EXPECT_EQ(c.IsConnector(), 1);
    EXPECT_EQ(c.IsDirectConnector(), direct);
    EXPECT_EQ(c.IsDirectConnector2(), direct);
    EXPECT_EQ(c.IsDirectConnector3(), direct);
  }
}

}  // namespace
