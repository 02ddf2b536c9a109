// Line, fill and shadow formats with undo 69..80, the protected roles, the
// text-format hand-overs, scaling plain sizes by the drawing scale and
// stepping font sizes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "core/TextFormatChanges.h"
#include "objects/mapobject/FormatUndo.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// One format member: how to read it, set it, apply it, and its undo code.
struct Member {
  const char* name;
  int code;
  std::function<int(CMapObject&)> get;
  // The plain setter stores the value and records the old one.
  std::function<void(CMapObject&, int)> set;
  // The apply operation is the one that undo and redo run through. It can also ask for layout and
  // refuse a guarded cell.
  std::function<void(CMapObject&, int)> apply;
  // Set for members whose setter takes a BYTE. The round trip below then uses values up to 200
  // instead of 300 and 1000.
  bool byteSized;
  // Whether the apply operation must leave the object as the context's pending layout.
  bool asksLayout;
};

// The twelve rows cover the codes 69 to 80 once each, in no particular order. A new format member
// needs a row here to be covered by the loops below.
std::vector<Member> Members() {
  // The fill colour is a cell and not a plain field, so it is read through the cell's value.
  auto fill = [](CMapObject& o) { return static_cast<int>(o.FillForegnd.GetValue()); };
  return {
      {"LineWeight", 70, [](CMapObject& o) { return o.m_LineWeight; }, [](CMapObject& o, int v) { o.SetLineWeight(v); },
       [](CMapObject& o, int v) { o.ApplyLineWeight(v); }, false, true},
      {"LinePattern", 69, [](CMapObject& o) { return o.m_LinePattern; },
       [](CMapObject& o, int v) { o.SetLinePattern(v); }, [](CMapObject& o, int v) { o.ApplyLinePattern(v); }, false,
       false},
      {"LineColor", 71, [](CMapObject& o) { return static_cast<int>(o.m_LineColor); },
       [](CMapObject& o, int v) { o.SetLineColor(static_cast<BYTE>(v)); },
       [](CMapObject& o, int v) { o.ApplyLineColor(v); }, true, false},
      {"LineBegin", 72, [](CMapObject& o) { return o.m_LineBegin; }, [](CMapObject& o, int v) { o.SetLineBegin(v); },
       [](CMapObject& o, int v) { o.ApplyLineBegin(v); }, false, true},
      {"LineEnd", 73, [](CMapObject& o) { return o.m_LineEnd; }, [](CMapObject& o, int v) { o.SetLineEnd(v); },
       [](CMapObject& o, int v) { o.ApplyLineEnd(v); }, false, true},
      {"LineEndSize", 74, [](CMapObject& o) { return o.m_LineEndSize; },
       [](CMapObject& o, int v) { o.SetLineEndSize(v); }, [](CMapObject& o, int v) { o.ApplyLineEndSize(v); }, false,
       true},
      {"FillForegnd", 80, fill, [](CMapObject& o, int v) { o.SetFillForegnd(static_cast<BYTE>(v)); },
       [](CMapObject& o, int v) { o.ApplyFillColor(v); }, true, false},
      {"FillPatColor", 78, [](CMapObject& o) { return static_cast<int>(o.m_FillPatColor); },
       [](CMapObject& o, int v) { o.SetFillPatColor(static_cast<BYTE>(v)); },
       [](CMapObject& o, int v) { o.ApplyFillPatColor(v); }, true, false},
      {"ShadowColor", 76, [](CMapObject& o) { return static_cast<int>(o.m_ShadowColor); },
       [](CMapObject& o, int v) { o.SetShadowColor(static_cast<BYTE>(v)); },
       [](CMapObject& o, int v) { o.ApplyShadowColor(v); }, true, false},
      {"ShadowPatColor", 77, [](CMapObject& o) { return static_cast<int>(o.m_ShadowPatColor); },
       [](CMapObject& o, int v) { o.SetShadowPatColor(static_cast<BYTE>(v)); },
       [](CMapObject& o, int v) { o.ApplyShadowPatColor(v); }, true, false},
      {"FillPattern", 79, [](CMapObject& o) { return o.m_FillPattern; }, [](CMapObject& o, int v) { o.SetFillPattern(v); },
       [](CMapObject& o, int v) { o.ApplyFillPattern(v); }, false, false},
      {"ShadowPattern", 75, [](CMapObject& o) { return o.m_ShadowPattern; },
       [](CMapObject& o, int v) { o.SetShadowPattern(v); }, [](CMapObject& o, int v) { o.ApplyShadow(v); }, false,
       true},
  };
}

// Gives each test a box on a page, a fake text block that keeps the requests it receives, and an
// open undo step. TearDown discards whatever step is open, so a test that discards one must begin
// another before it ends.
class FormatEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    box = page.root.Add<TestBox>(1);
    box->m_pText = &text;
    step = list().BeginStep();
  }
  void TearDown() override { list().DiscardStep(); }
  CUndoList& list() { return *page.drawing.GetUndoList(); }

  KindsPage page;
  FakeTextBlock text;
  TestBox* box = nullptr;
  // Points at the open step and goes stale when that step is discarded. Tests that restart
  // recording must assign it again.
  CUndoStep* step = nullptr;
};

TEST_F(FormatEdits, SettersRecordTheOldValueAndStoreTheNew) {
  for (const Member& m : Members()) {
    // A first call brings the member to a known 3, so the second call has a definite old value to
    // record. Both 3 and 4 lie inside the range of the line-end size and are therefore stored as
    // given.
    m.set(*box, 3);
    const INT_PTR before = step->GetSize();
    m.set(*box, 4);
    ASSERT_EQ(step->GetSize(), before + 1) << m.name;
    // Index 0 is the action recorded last.
    const CUndoAction* action = step->GetAt(0);
    EXPECT_EQ(action->GetCode(), m.code) << m.name;
    EXPECT_EQ(action->GetTarget(), box) << m.name;
    EXPECT_EQ(action->GetValue(), 3) << m.name;
    // The old value fits in the action itself, so no separate record is attached.
    EXPECT_EQ(action->GetRecord(), nullptr) << m.name;
    EXPECT_EQ(m.get(*box), 4) << m.name;
  }
}

TEST_F(FormatEdits, LineEndSizeIsClampedButRecordsWhatItWas) {
  struct Case {
    int start, value, stored;
  };
  // Sizes are held to 0..4: 7 is stored as 4 and -1 as 0. In the third case 0 is set over 0 and
  // the newest action must hold 0, although the case before it recorded 4, so a call that changes
  // nothing is still recorded.
  for (const Case& c : {Case{2, 7, 4}, Case{4, -1, 0}, Case{0, 0, 0}, Case{1, 4, 4}}) {
    box->m_LineEndSize = c.start;
    box->SetLineEndSize(c.value);
    EXPECT_EQ(box->m_LineEndSize, c.stored) << c.value;
    EXPECT_EQ(step->GetAt(0)->GetValue(), c.start) << c.value;
  }
}

TEST_F(FormatEdits, ProtectedRolesKeepTheirFormatAndRecordNothing) {
  // The protected types are 18, 22 and those from 25 up, with 25 as the boundary and 60 as a
  // sample above it. Setters and apply operations must both refuse them.
  for (int type : {18, 22, 25, 60}) {
    box->SetElementType(type);
    for (const Member& m : Members()) {
      const int before = m.get(*box);
      m.set(*box, 2);
      m.apply(*box, 2);
      EXPECT_EQ(m.get(*box), before) << m.name << " type " << type;
    }
    // The patterns are written straight into the fields, because the setters refuse here. With 0
    // in place, the two calls below would set a pattern on an ordinary box.
    box->m_LinePattern = 0;
    box->m_FillPattern = 0;
    box->EnsureLineVisible();
    box->EnsureFillVisible();
    EXPECT_EQ(box->m_LinePattern, 0);
    EXPECT_EQ(box->m_FillPattern, 0);
    box->ApplyCharFormat(CTextFormatChange{});
    box->ApplyParagraphFormat(92, CParaFormatChange{});
    box->ApplyTextBlockProperty(100, 1.0);
    EXPECT_TRUE(text.charFormats.empty() && text.paraFormats.empty() && text.blockProperties.empty());
    // The step is shared by the four types, so an action left by one of them would fail this and
    // the following rounds.
    EXPECT_EQ(step->GetSize(), 0) << type;
  }
  // Roles below 25 other than 18 and 22 are formatted as usual.
  box->SetElementType(24);
  box->SetLineWeight(9);
  EXPECT_EQ(box->m_LineWeight, 9);
}

TEST_F(FormatEdits, WithoutAPageContextTheValueChangesUnrecorded) {
  // This box is never added to a page, so it has no undo list to record into. The setters must
  // still store the value.
  TestBox loose;
  loose.SetLinePattern(5);
  loose.SetFillForegnd(9);
  EXPECT_EQ(loose.m_LinePattern, 5);
  EXPECT_EQ(loose.FillForegnd.GetValue(), 9);
  // Nor does a page whose undo list is not recording keep anything.
  list().DiscardStep();
  box->SetLinePattern(5);
  EXPECT_EQ(box->m_LinePattern, 5);
  // The new step shows that nothing was kept back from the unrecorded change, and gives TearDown
  // something to discard.
  step = list().BeginStep();
  EXPECT_EQ(step->GetSize(), 0);
}

TEST_F(FormatEdits, EnsureVisibleSetsAPatternOnlyWhereThereIsNone) {
  box->m_LinePattern = 3;
  box->m_FillPattern = 3;
  box->EnsureLineVisible();
  box->EnsureFillVisible();
  EXPECT_EQ(step->GetSize(), 0);
  EXPECT_EQ(box->m_LinePattern, 3);
  box->m_LinePattern = 0;
  box->m_FillPattern = 0;
  box->EnsureLineVisible();
  box->EnsureFillVisible();
  // The line was made visible first, so its action has moved to index 1 and the fill's is at index
  // 0.
  ASSERT_EQ(step->GetSize(), 2);
  EXPECT_EQ(step->GetAt(1)->GetCode(), UndoLinePattern);
  EXPECT_EQ(step->GetAt(1)->GetValue(), 0);
  EXPECT_EQ(step->GetAt(0)->GetCode(), UndoFillPattern);
  EXPECT_EQ(box->m_LinePattern, 1);
  EXPECT_EQ(box->m_FillPattern, 1);
}

// Every member undone through its apply operation and redone, with values
// that do not fit a byte where the member is wider than one.
TEST_F(FormatEdits, UndoAndRedoGoThroughTheApplyOperations) {
  for (const Member& m : Members()) {
    // For LineWeight the trip is 300, 1000, back to 300, and 1000 again. A value cut to a byte
    // anywhere on the way would show, as 300 would come back as 44.
    const int before = m.byteSized ? 200 : 300;
    const int after = m.byteSized ? 17 : (m.code == UndoLineEndSize ? 1 : 1000);
    // The line-end size goes through the same set call, which stores 300 as 4, so 4 is what undo
    // must bring back.
    const int expectedBefore = m.code == UndoLineEndSize ? 4 : before;
    m.set(*box, before);
    // The step with the setter's own action is dropped, so the count below covers the apply
    // operation alone.
    list().DiscardStep();
    step = list().BeginStep();
    // A layout request left by an earlier round or by the setter would hide a missing or unwanted
    // one here.
    page.page.SetPendingLayout(nullptr);
    m.apply(*box, after);
    EXPECT_EQ(m.get(*box), after) << m.name;
    EXPECT_EQ(page.context.GetPendingLayout() == box, m.asksLayout) << m.name;
    ASSERT_EQ(step->GetSize(), 1) << m.name;
    // ReplaceAt hands the action out and leaves null in its place, so the action survives the
    // discarding of its step.
    std::unique_ptr<CUndoAction> undo = step->ReplaceAt(0, nullptr);

    // Undo, recording the redo action as the document does.
    list().DiscardStep();
    CUndoStep* redoStep = list().BeginStep();
    // Applying an undo action runs the member's apply operation, which records the value it
    // replaces into the open step. That new action is the redo, so a step must be open at this
    // point.
    ASSERT_TRUE(ApplyFormatUndoAction(*undo)) << m.name;
    EXPECT_EQ(m.get(*box), expectedBefore) << m.name;
    ASSERT_EQ(redoStep->GetSize(), 1) << m.name;
    std::unique_ptr<CUndoAction> redo = redoStep->ReplaceAt(0, nullptr);
    EXPECT_EQ(redo->GetCode(), m.code) << m.name;
    // Redo uses the same function as undo; just the value carried by the action differs.
    ASSERT_TRUE(ApplyFormatUndoAction(*redo)) << m.name;
    EXPECT_EQ(m.get(*box), after) << m.name;
    list().DiscardStep();
    step = list().BeginStep();
  }
  // A code outside the format group is answered with false, so the caller can try another handler.
  CUndoAction other(UndoCellFormula, box, 0);
  EXPECT_FALSE(ApplyFormatUndoAction(other));
}

TEST_F(FormatEdits, FillColourStopsFollowingItsFormulaUnlessGuarded) {
  box->FillForegnd.SetFormula("3+4");
  ASSERT_TRUE(box->FillForegnd.CompileFormula(box));
  box->ApplyFillColor(9);
  EXPECT_EQ(box->FillForegnd.GetValue(), 9);
  EXPECT_TRUE(box->FillForegnd.GetFormula().IsEmpty());
  // Two actions are needed to undo this fully: the lost formula is recorded first and sits at
  // index 1, and the old colour follows at index 0.
  ASSERT_EQ(step->GetSize(), 2);
  EXPECT_EQ(step->GetAt(1)->GetCode(), UndoCellFormula);
  EXPECT_EQ(step->GetAt(0)->GetCode(), UndoFillForegnd);

  // Guarded: the apply operation leaves it alone, the setter still records.
  list().DiscardStep();
  step = list().BeginStep();
  box->FillForegnd.SetStateBits(CellUserFormula);
  box->ApplyFillColor(2);
  EXPECT_EQ(step->GetSize(), 0);
  box->SetFillForegnd(2);
  // The setter call with 2 leaves the guarded cell at 9, yet an action holding 9 is added.
  EXPECT_EQ(box->FillForegnd.GetValue(), 9);
  ASSERT_EQ(step->GetSize(), 1);
  EXPECT_EQ(step->GetAt(0)->GetValue(), 9);
}

TEST_F(FormatEdits, TextFormatsReachTheTextBlockWithUndoAndRedraw) {
  CTextFormatChange change;
  change.mask = CharFormatColor;
  change.value = 5;
  change.start = 2;
  change.end = 6;
  // The range 2 to 6 and the mask must arrive at the text block unchanged. The codes 93 and 101
  // below travel with their values in the same way.
  box->ApplyCharFormat(change);
  CParaFormatChange para;
  para.value = 12.5;
  box->ApplyParagraphFormat(93, para);
  box->ApplyTextBlockProperty(101, 4.0);
  ASSERT_EQ(text.charFormats.size(), 1u);
  EXPECT_EQ(text.charFormats[0].mask, CharFormatColor);
  EXPECT_EQ(text.charFormats[0].start, 2);
  EXPECT_EQ(text.charFormats[0].end, 6);
  ASSERT_EQ(text.paraFormats.size(), 1u);
  EXPECT_EQ(text.paraFormats[0].first, 93);
  EXPECT_EQ(text.paraFormats[0].second.value, 12.5);
  ASSERT_EQ(text.blockProperties.size(), 1u);
  EXPECT_EQ(text.blockProperties[0].first, 101);
  EXPECT_EQ(text.blockProperties[0].second.value, 4.0);
  // Without a text block nothing happens.
  box->m_pText = nullptr;
  box->ApplyCharFormat(change);
  // The fake still holds the one earlier request, so the call with a null text block neither fails
  // nor reaches it.
  EXPECT_EQ(text.charFormats.size(), 1u);
}

TEST_F(FormatEdits, FontSizesStepOneRunAtATime) {
  text.AddRuns(4, 0);
  // A run begins where the previous one ends: 72 covers 0 to 3, 10 covers 3 to 7, 12 covers 7 to 9
  // and 6 covers 9 to 12.
  const double sizes[] = {72, 10, 12, 6};
  const int ends[] = {3, 7, 9, 12};
  for (int i = 0; i < 4; ++i) {
    text.charRuns[static_cast<std::size_t>(i)][static_cast<int>(CharRunCell::Size)].SetDouble(sizes[i]);
    text.charRunEnds[static_cast<std::size_t>(i)] = ends[i];
  }
  text.charRuns[2][static_cast<int>(CharRunCell::Size)].SetStateBits(CellUserFormula);

  // A nonzero argument steps up and 0 steps down. Here 10 becomes 11 and 6 becomes 8, sent as
  // separate requests with the bounds of their own runs.
  box->StepFontSize(1);
  // 72 is the top of the list; the guarded run keeps its size.
  ASSERT_EQ(text.charFormats.size(), 2u);
  EXPECT_EQ(text.charFormats[0].mask, CharFormatSize);
  EXPECT_EQ(text.charFormats[0].value, 11);
  EXPECT_EQ(text.charFormats[0].start, 3);
  EXPECT_EQ(text.charFormats[0].end, 7);
  EXPECT_EQ(text.charFormats[1].value, 8);
  EXPECT_EQ(text.charFormats[1].start, 9);
  EXPECT_EQ(text.charFormats[1].end, 12);

  text.charFormats.clear();
  // The fake keeps requests without changing its runs, so this starts from the same sizes: 72 goes
  // to 48 and 10 to 9. The run at 6 gets no request, having no smaller size to step to, and the
  // guarded run is passed over again.
  box->StepFontSize(0);
  ASSERT_EQ(text.charFormats.size(), 2u);
  EXPECT_EQ(text.charFormats[0].value, 48);
  EXPECT_EQ(text.charFormats[0].start, 0);
  EXPECT_EQ(text.charFormats[0].end, 3);
  EXPECT_EQ(text.charFormats[1].value, 9);
  EXPECT_EQ(text.charFormats[1].start, 3);
}

TEST_F(FormatEdits, DrawingScaleMultipliesPlainSizes) {
  page.drawing.scale.SetDouble(2.0);
  box->m_Cells.Width.SetDouble(100);
  box->m_Cells.Height.SetFormula("50");
  // The value is put in after the formula, so Height holds 50 and still counts as driven by a
  // formula. It must therefore stay at 50, while the plain Width goes from 100 to 200.
  box->m_Cells.Height.SetDouble(50);
  // Cleared so that the flags checked afterwards can come just from the call below.
  box->m_StateFlags = 0;
  box->ApplyDrawingScale();
  EXPECT_EQ(box->m_Cells.Width.GetValue(), 200);
  EXPECT_EQ(box->m_Cells.Height.GetValue(), 50);
  EXPECT_NE(box->m_StateFlags & PendingUpdate::EndsFixed, 0u);

  // A guarded plain size keeps its value but is still announced.
  box->m_Cells.Width.SetStateBits(CellUserFormula);
  box->m_StateFlags = 0;
  box->ApplyDrawingScale();
  EXPECT_EQ(box->m_Cells.Width.GetValue(), 200);
  EXPECT_NE(box->m_StateFlags & PendingUpdate::UpdateSizeChanged, 0u);
}

// The ends move apart around their midpoint (50, 20). Half the length is 50 by 20 and doubles to
// 100 by 40, which gives -50 and 150 across, and -20 and 60 down.
TEST_F(FormatEdits, DrawingScaleKeepsALinesMidpoint) {
  auto* line = page.root.Add<TestLine>(2);
  page.drawing.scale.SetDouble(2.0);
  line->LineEnds().BeginX.SetDouble(0);
  line->LineEnds().BeginY.SetDouble(0);
  line->LineEnds().EndX.SetDouble(100);
  line->LineEnds().EndY.SetDouble(40);
  line->ApplyDrawingScale();
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginX.GetValue(), -50);
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().EndX.GetValue(), 150);
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginY.GetValue(), -20);
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().EndY.GetValue(), 60);
  // The scaled ends are placed: no glue decision is left for them.
  EXPECT_EQ(line->m_StateFlags & (PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue | (1u << 8)), 0u);
  EXPECT_NE(line->m_StateFlags & PendingUpdate::EndsFixed, 0u);

  // A begin held by a formula stays; only the end moves.
  line->LineEnds().BeginX.SetFormula("0");
  line->LineEnds().BeginX.SetDouble(0);
  // With the begin fixed at 0, the full distance is doubled from there, so the end lands on 200.
  // Scaling about the midpoint would have given 150.
  line->LineEnds().EndX.SetDouble(100);
  line->ApplyDrawingScale();
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginX.GetValue(), 0);
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().EndX.GetValue(), 200);
}

}  // namespace
