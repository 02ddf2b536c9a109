// Protection and display flags set one bit at a time, the resize
// behaviour, the double-click action's undo, and the link page.
#include <gtest/gtest.h>

#include <memory>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// One row per flag setter. inTypeWord tells which word holds the bit: m_TypeWord when true,
// m_Protection when false. The loops below use it to work out what both words must hold, so a
// wrong value here makes a correct setter fail.
struct Setter {
  const char* name;
  void (CMapObject::*set)(int);
  bool inTypeWord;
  UINT bit;
  int undoCode;
};

const Setter kSetters[] = {
    {"LockWidth", &CMapObject::SetLockWidth, false, LockWidth, 57},
    {"LockHeight", &CMapObject::SetLockHeight, false, LockHeight, 54},
    {"LockMoveX", &CMapObject::SetLockMoveX, false, LockMoveX, 58},
    {"LockMoveY", &CMapObject::SetLockMoveY, false, LockMoveY, 59},
    {"LockRotate", &CMapObject::SetLockRotate, false, LockRotate, 56},
    {"LockDelete", &CMapObject::SetLockDelete, false, LockDelete, 52},
    {"LockAspect", &CMapObject::SetLockAspect, false, LockAspect, 55},
    {"LockBegin", &CMapObject::SetLockBegin, false, LockBegin, 51},
    {"LockEnd", &CMapObject::SetLockEnd, false, LockEnd, 53},
    {"LockVertex", &CMapObject::SetLockVertex, false, LockVertex, 60},
    {"LockCalcWH", &CMapObject::SetLockCalcWH, false, LockCalcWH, 119},
    {"ShowShapeHandles", &CMapObject::SetShowShapeHandles, true, ShowShapeHandles, 63},
    {"ShowControlHandles", &CMapObject::SetShowControlHandles, true, ShowControlHandles, 62},
    {"ShowAlignBox", &CMapObject::SetShowAlignBox, true, ShowAlignBox, 61},
    {"NonPrinting", &CMapObject::SetNonPrinting, true, NonPrinting, 67},
};

TEST(FlagSetters, EachChangesOnlyItsBitAndRepaints) {
  for (const Setter& setter : kSetters) {
    SCOPED_TRACE(setter.name);
    KindsPage page;
    auto* box = page.root.Add<TestBox>(1);
    // The box gets an extent before the flag changes, because the dirty rectangle is checked after
    // the first call.
    box->SetBoundsCorners(box->m_BoundsCorner1, CDoublePoint(10, 10));
    // The type is set before the type word is read below, so the word written back still carries
    // whatever this call stored there. The later checks for 14 show that flag changes leave the
    // type alone.
    box->SetElementType(14);
    // Every other bit starts set, so that a setter touching a neighbour shows.
    const int protection = 0x7FFF & ~(setter.inTypeWord ? 0 : static_cast<int>(setter.bit));
    // The low eight bits start set, apart from the bit under test when it belongs to this word.
    // The bits above them keep their present value.
    const UINT typeWord = (box->m_TypeWord | 0xFFu) & ~(setter.inTypeWord ? setter.bit : 0u);
    box->m_Protection = protection;
    box->m_TypeWord = typeWord;

    (box->*setter.set)(1);
    // The word that does not own the bit must come out unchanged, and the owning word may differ
    // from its start in that one bit.
    EXPECT_EQ(setter.inTypeWord ? protection : protection | static_cast<int>(setter.bit), box->m_Protection);
    EXPECT_EQ(setter.inTypeWord ? typeWord | setter.bit : typeWord, box->m_TypeWord);
    EXPECT_EQ(14, box->GetElementType());
    EXPECT_FALSE(page.context.m_DirtyRect.IsNull());

    (box->*setter.set)(0);
    // The bit started clear, so setting it to 0 has to bring back both starting words exactly.
    EXPECT_EQ(protection, box->m_Protection);
    EXPECT_EQ(typeWord, box->m_TypeWord);
    EXPECT_EQ(14, box->GetElementType());
  }
}

// A protection command records the flag's present value under the
// setter's code, so that applying the action puts it back.
TEST(FlagSetters, AChangeWithUndoRecordsThePresentValueUnderTheSettersCode) {
  for (const Setter& setter : kSetters) {
    SCOPED_TRACE(setter.name);
    KindsPage page;
    auto* box = page.root.Add<TestBox>(1);
    box->m_Protection = 0;
    // Just the low eight bits are cleared, since the rest of the word is not a flag this loop may
    // disturb.
    box->m_TypeWord &= ~0xFFu;
    CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
    // One call both records and sets. The action holds the old value 0, while GetFlagUndoValue
    // then reads the new value 1 from the object.
    box->ChangeFlagWithUndo(setter.undoCode, 1);
    ASSERT_EQ(1, step->GetSize());
    CUndoAction* action = step->GetAt(0);
    EXPECT_EQ(setter.undoCode, action->GetCode());
    EXPECT_EQ(box, action->GetTarget());
    EXPECT_EQ(0, action->GetValue());
    EXPECT_EQ(1, box->GetFlagUndoValue(setter.undoCode));
    // Passing the recorded 0 back clears the bit, and both words are then checked, so a code that
    // mapped to the wrong flag would leave a bit behind.
    EXPECT_TRUE(box->ApplyFlagUndo(setter.undoCode, action->GetValue()));
    EXPECT_EQ(0, box->m_Protection);
    EXPECT_EQ(0u, box->m_TypeWord & 0xFFu);
    page.drawing.GetUndoList()->DiscardStep();
  }
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  // The resize behaviour goes through the same call although it is a number and not a bit. The
  // action expected below holds 2, the value a new box starts with.
  box->ChangeFlagWithUndo(UndoResizeBehaviour, 1);
  EXPECT_EQ(1, box->m_ResizeBehaviour);
  // At least one action, not exactly one: changing to behaviour 1 may also record the size cells
  // that it makes plain. Index 0 is the newest action, so the behaviour's own action is recorded
  // last.
  ASSERT_GE(step->GetSize(), 1);
  EXPECT_EQ(UndoResizeBehaviour, step->GetAt(0)->GetCode());
  EXPECT_EQ(2, step->GetAt(0)->GetValue());
  // Not a flag code: nothing recorded, nothing set.
  const int before = step->GetSize();
  box->ChangeFlagWithUndo(UndoDblClickAction, 1);
  EXPECT_EQ(before, step->GetSize());
  // Codes that are not flags answer -1 when read and false when applied, so a caller can pass them
  // on to another handler.
  EXPECT_EQ(-1, box->GetFlagUndoValue(UndoLineColor));
  EXPECT_FALSE(box->ApplyFlagUndo(UndoLineColor, 1));
  page.drawing.GetUndoList()->DiscardStep();
}

// Behaviour 1 replaces size formulas by plain values. A line loses the formula of its Height and
// keeps that of its Width, while a box loses both.
TEST(FlagSetters, ResizeBehaviourOneMakesTheSizePlain) {
  KindsPage page;
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  auto* line = page.root.Add<TestLine>(1);
  auto* box = page.root.Add<TestBox>(2);
  for (CMapObject* object : {static_cast<CMapObject*>(line), static_cast<CMapObject*>(box)}) {
    object->m_Cells.Width.SetFormula("Height*2");
    object->m_Cells.Height.SetFormula("Angle+7");
    ASSERT_TRUE(object->m_Cells.Width.CompileFormula(object));
    ASSERT_TRUE(object->m_Cells.Height.CompileFormula(object));
  }
  line->SetResizeBehaviour(1);
  EXPECT_EQ(1, line->m_ResizeBehaviour);
  EXPECT_TRUE(line->m_Cells.Height.HasKind(CellPlainValue));
  EXPECT_EQ(CString("Height*2"), line->m_Cells.Width.GetFormula());
  // The step grows by one action per cell made plain: one for the line, then two for the box,
  // which gives 3. SetResizeBehaviour adds none for the behaviour itself, unlike
  // ChangeFlagWithUndo.
  EXPECT_EQ(1, step->GetSize());

  box->SetResizeBehaviour(1);
  EXPECT_TRUE(box->m_Cells.Height.HasKind(CellPlainValue));
  EXPECT_TRUE(box->m_Cells.Width.HasKind(CellPlainValue));
  EXPECT_EQ(3, step->GetSize());
  page.drawing.GetUndoList()->DiscardStep();
}

TEST(FlagSetters, OtherResizeBehaviourFollowsTheGroup) {
  KindsPage page;
  auto* group = page.root.Add<TestGroup>(1);
  group->m_Cells.Width.SetDouble(200);
  group->m_Cells.Height.SetDouble(100);
  auto* box = group->Add<TestBox>(2);
  box->m_Cells.Width.SetDouble(50);
  box->m_Cells.Height.SetDouble(25);
  // The field is written directly, so the call below is a real change from 1 to 2 and not a repeat
  // of the starting value.
  box->m_ResizeBehaviour = 1;
  box->SetResizeBehaviour(2);
  EXPECT_EQ(2, box->m_ResizeBehaviour);
  // Find answers -1 when the text is absent. The check asks just that the new formulas refer to
  // Width and Height, and leaves their exact wording open.
  EXPECT_NE(-1, box->m_Cells.Width.GetFormula().Find("Width"));
  EXPECT_NE(-1, box->m_Cells.Height.GetFormula().Find("Height"));
}

// An undo is accepted when the code matches and a record is attached. A foreign code with a valid
// record, the right code without a record, and null each return 0 and leave the action at 2 and
// the argument at -1.
TEST(DblClickAction, UndoSixtyEightRestoresActionAndArgument) {
  TestBox box;
  box.m_DblClickAction = 2;
  box.Extras().m_DblClickArg = -1;
  CUndoAction other(69, &box, std::make_unique<CDblClickUndoRecord>(9, 4));
  EXPECT_EQ(0, box.ApplyDblClickUndo(&other));
  CUndoAction bare(UndoDblClickAction, &box);
  EXPECT_EQ(0, box.ApplyDblClickUndo(&bare));
  EXPECT_EQ(0, box.ApplyDblClickUndo(nullptr));
  EXPECT_EQ(2, box.GetDblClickAction());
  EXPECT_EQ(-1, box.GetActionTarget());

  // The record holds the action first and its argument second, so 9 becomes the action and 4 the
  // target.
  CUndoAction undo(UndoDblClickAction, &box, std::make_unique<CDblClickUndoRecord>(9, 4));
  EXPECT_EQ(1, box.ApplyDblClickUndo(&undo));
  EXPECT_EQ(9, box.GetDblClickAction());
  EXPECT_EQ(4, box.GetActionTarget());
}

TEST(DblClickAction, LinkPageWithoutALinkIsNoneAndCreatesNone) {
  TestBox box;
  EXPECT_EQ(-1, box.GetHyperlinkPage());
  box.SetHyperlinkPage(3);
  EXPECT_EQ(nullptr, box.m_pHyperlink);
  box.m_pHyperlink = new CHyperlink;
  box.m_pHyperlink->m_Kind = 4;
  // Page 0 is a real page number; the answer for no page is -1, so 0 must not be read as missing.
  box.SetHyperlinkPage(0);
  EXPECT_EQ(0, box.GetHyperlinkPage());
}

// The same box is added once for its link and once for its action, so the array holds two entries
// for one object.
TEST(DblClickAction, PageReferencesCountLinkAndActionSeparately) {
  TestBox box;
  box.m_pHyperlink = new CHyperlink;
  box.m_pHyperlink->m_Kind = 4;
  box.m_pHyperlink->m_PageId = 7;
  box.m_DblClickAction = 9;
  box.SetActionTarget(7);
  CMapObjectArray found;
  box.CollectPageReferences(7, found);
  EXPECT_EQ(2, found.GetSize());
  CMapObjectArray none;
  // This array is filled by two calls and checked once at the end, so both the unknown page 8 and
  // the changed kinds must add nothing.
  box.CollectPageReferences(8, none);
  box.m_pHyperlink->m_Kind = 3;  // not a page link, whatever its page field says
  // Action 5 does not refer to a page, so the target 7 that is still stored must not count.
  box.m_DblClickAction = 5;
  box.CollectPageReferences(7, none);
  EXPECT_EQ(0, none.GetSize());
}

}  // namespace
