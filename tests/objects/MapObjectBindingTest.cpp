// Binding objects to a page: formulas compiled or dropped, proportional
// cells re-based, handle points, page links, topic roles and links, the
// central theme's text formulas, attachments, the root group, progress and
// the current page context.
#include <gtest/gtest.h>

#include <vector>

#include "core/CMapPage.h"
#include "platform/base/IProgressStepper.h"
#include "tests/support/LinkTopicKinds.h"
#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

// Counts progress steps, so that a test can compare the number of objects bound with the number of
// StepIt calls.
struct CountingStepper : IProgressStepper {
  void StepIt() override { ++steps; }
  int steps = 0;
};

// A cell as a file leaves it: proportional, its value stored, no tokens.
void MakeProportional(CCell& cell, double value) {
  cell.SetKindByte(CellScaledReference);
  cell.SetDouble(value);
}

// X starts at 10 of a width of 50, a ratio of 0.2, so a width of 100 gives 20. A width of 0 has no
// ratio to take: the cell must turn plain and stay at 10 whatever the width becomes. Height is 40
// in both cases, so the control's Y cell stays proportional in both.
TEST(MapObjectBindingCells, ProportionalCellsAreRebasedOnTheirAxis) {
  struct Case {
    double width;
    double bound;  // X once Width becomes 100 and X is evaluated
    bool proportional;
  } cases[] = {{50, 20, true}, {0, 10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    TopicPage page;
    auto* box = page.root.Add<TestBox>(1);
    box->m_Cells.Width.SetDouble(c.width);
    box->m_Cells.Height.SetDouble(40);
    auto* point = new CConnectionPointRow;
    MakeProportional(point->X, 10);
    box->AddConnectionPoint(point);
    auto* control = new CControlRow;
    MakeProportional(control->YDyn, 10);
    box->AddControlRow(control);

    box->BindToPage(&page.context, nullptr);
    EXPECT_EQ(c.proportional, point->X.HasKind(CellScaledReference));
    EXPECT_EQ(!c.proportional, point->X.HasKind(CellPlainValue));
    // Binding by itself must not change the value, whether the cell stayed proportional or became
    // plain.
    EXPECT_DOUBLE_EQ(10, point->X.GetValue());
    box->m_Cells.Width.SetDouble(100);
    // The evaluation is asked for explicitly, so the expectation does not depend on whether a new
    // width reaches its dependent cells by itself.
    point->X.ForceEvaluate();
    EXPECT_DOUBLE_EQ(c.bound, point->X.GetValue());
    // The Y cells of controls follow Height: 10 / 40 of it.
    box->m_Cells.Height.SetDouble(80);
    control->YDyn.ForceEvaluate();
    EXPECT_DOUBLE_EQ(20, control->YDyn.GetValue());
  }
}

// An open and save of an unedited map must write the same bytes: a
// proportional cell bound again evaluates to exactly the value it was
// stored with, where value / width times width is one unit in the last
// place off (1 / 49 * 49 is 0.9999999999999999).
TEST(MapObjectBindingCells, ProportionalCellsEvaluateToTheirStoredValueExactly) {
  struct Case {
    double width;
    double value;
  } cases[] = {{49, 1}, {107, 1}, {10.37, 0.5}, {135.51, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The pairs are ones that the plain quotient does not give back.
    ASSERT_NE(c.value, c.width * (c.value / c.width));
    TopicPage page;
    auto* box = page.root.Add<TestBox>(1);
    box->m_Cells.Width.SetDouble(c.width);
    // Height gets the same number as Width, so the point's X cell and the object's own LocPinY
    // meet the same inexact quotient whichever side each one follows.
    box->m_Cells.Height.SetDouble(c.width);
    auto* point = new CConnectionPointRow;
    MakeProportional(point->X, c.value);
    box->AddConnectionPoint(point);
    MakeProportional(box->m_Cells.LocPinY, c.value);

    box->BindToPage(&page.context, nullptr);
    point->X.ForceEvaluate();
    box->m_Cells.LocPinY.ForceEvaluate();
    // Compared with EXPECT_EQ on purpose: EXPECT_DOUBLE_EQ accepts a difference of a few units in
    // the last place, which is the very error this test has to catch.
    EXPECT_EQ(c.value, point->X.GetValue());
    EXPECT_EQ(c.value, box->m_Cells.LocPinY.GetValue());
  }
}

TEST(MapObjectBindingCells, FormulasThatDoNotCompileAreDroppedInEveryRow) {
  TopicPage page;
  auto* box = page.root.Add<TestBox>(1);
  auto* point = new CConnectionPointRow;
  auto* control = new CControlRow;
  auto* variable = new CVariableRow;
  auto* action = new CActionRow;
  box->AddConnectionPoint(point);
  box->AddControlRow(control);
  box->AddVariable(variable);
  box->AddAction(action);
  // One cell from each kind of row, plus cells of the object itself, so a row kind that binding
  // forgets to visit shows up by its index in the trace.
  std::vector<CCell*> broken = {&point->Y,         &control->XBehaviour, &variable->Y,       &action->Disabled,
                                &box->m_Cells.Angle, &box->m_Cells.FlipY,  &box->FillForegnd, &box->m_Cells.OriginX};
  for (CCell* cell : broken) {
    // The value is stored before the formula because it is what must remain: once the unclosed
    // formula is dropped, the cell has to be plain, without formula text, and still hold 1.
    cell->SetDouble(1);
    cell->SetFormula("=SUM(1;2");
  }
  // The counterpart that does compile. It must keep its formula and gain a compiled form, which
  // shows that binding does not simply clear every formula.
  box->m_Cells.OriginY.SetFormula("=2+3");

  box->BindToPage(&page.context, nullptr);
  for (std::size_t i = 0; i < broken.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(broken[i]->HasKind(CellPlainValue));
    EXPECT_TRUE(broken[i]->GetFormula().IsEmpty());
    EXPECT_DOUBLE_EQ(1, broken[i]->GetDouble());
  }
  EXPECT_TRUE(box->m_Cells.OriginY.HasKind(CellFormula));
  EXPECT_NE(nullptr, box->m_Cells.OriginY.GetCompiledFormula());
}

// Starts with too few points and with too many; both must end at eight. The expected points run
// round the 60 by 30 box from its origin corner, alternating corners and side middles, hence the
// halves 30 and 15.
TEST(MapObjectBindingCells, HandlePointsBecomeExactlyEightFromTheSize) {
  for (int count : {3, 10}) {
    SCOPED_TRACE(count);
    TopicPage page;
    auto* box = page.root.Add<TestBox>(1);
    box->m_ShapePoints.SetSize(count);
    // Index 2 exists for either starting count, so its cleared flag must survive the resize. Index
    // 7 is new when the count starts at 3 and has to come out in use.
    box->m_ShapePoints.ElementAt(2).InUse = 0;
    box->m_Cells.Width.SetDouble(60);
    box->m_Cells.Height.SetDouble(30);
    box->m_Cells.LocPinX.SetDouble(20);
    box->m_Cells.LocPinY.SetDouble(10);

    box->BindToPage(&page.context, nullptr);
    ASSERT_EQ(8, box->m_ShapePoints.GetSize());
    const double expected[8][2] = {{0, 0}, {0, 15}, {0, 30}, {30, 30}, {60, 30}, {60, 15}, {60, 0}, {30, 0}};
    for (int i = 0; i < 8; ++i) {
      EXPECT_DOUBLE_EQ(expected[i][0], box->m_ShapePoints.GetAt(i).X) << i;
      EXPECT_DOUBLE_EQ(expected[i][1], box->m_ShapePoints.GetAt(i).Y) << i;
    }
    EXPECT_EQ(0, box->m_ShapePoints.GetAt(2).InUse);
    EXPECT_EQ(1, box->m_ShapePoints.GetAt(7).InUse);
    // The local offset is the negated local pin, (20, 10) here, while the handle points themselves
    // are not shifted by the pin.
    EXPECT_DOUBLE_EQ(-20, box->m_LocalOffset.x);
    EXPECT_DOUBLE_EQ(-10, box->m_LocalOffset.y);
  }
}

// Page links name pages by id, and ids outlive deleted pages: a link ends
// only when its page is gone, whatever the page count.
TEST(MapObjectBindingLinks, PageLinksEndOnlyWhenTheirPageIsGone) {
  TopicPage page;
  std::vector<CMapPage*> pages;
  for (int id = 0; id < 5; ++id) {
    pages.push_back(new CMapPage);
    pages.back()->SetPageId(id);
    page.drawing.AddPage(pages.back());
  }
  for (int id : {1, 2}) {
    // The vector was filled in id order, so an id is also its index here. Removing a page does not
    // free it, which is why the test deletes it afterwards.
    page.drawing.RemovePage(pages[static_cast<std::size_t>(id)]);
    delete pages[static_cast<std::size_t>(id)];
  }
  for (int id : {5, 6}) {
    auto* added = new CMapPage;
    added->SetPageId(id);
    page.drawing.AddPage(added);
  }
  // Of the pages added above, ids 0, 3, 4, 5 and 6 remain. Id 6 is larger than their count and
  // must still resolve; 1 was removed and 7 never existed, so those links become kind -1. The last
  // row has another kind, whose page id must not be checked at all.
  struct Case {
    int kind;
    int pageId;
    int kindAfter;
  } cases[] = {{4, 6, 4}, {4, 0, 4}, {4, 1, -1}, {4, 7, -1}, {1, 9, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageId);
    auto* box = page.root.Add<TestBox>();
    box->m_pHyperlink = new CHyperlink;
    box->m_pHyperlink->m_Kind = c.kind;
    box->m_pHyperlink->m_PageId = c.pageId;
    box->BindToPage(&page.context, nullptr);
    EXPECT_EQ(c.kindAfter, box->m_pHyperlink->m_Kind);
  }
}

TEST(MapObjectBindingTopics, TopicsTheirGroupCannotCarryLoseTheRole) {
  // Declared outside the loop because members of every case point to it, so it outlives each
  // case's page.
  FakeTextBlock text;
  // Each failing row breaks one condition: at least two control rows, a group, enough members (two
  // are too few for type 12, three will do), and text in the body. A lost role reads as element
  // type 0.
  struct Case {
    const char* what;
    int elementType;
    int rows;
    int members;
    bool group;
    bool withText;
    int after;
  } cases[] = {
      {"intact", 3, 2, 1, true, true, 3},
      {"one control row", 3, 1, 1, true, true, 0},
      {"not a group", 3, 2, 0, false, true, 0},
      {"no members", 5, 2, 0, true, true, 0},
      {"two members for an outlined topic", 12, 2, 2, true, true, 0},
      {"outlined topic", 12, 2, 3, true, true, 12},
      {"body without text", 3, 2, 1, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TopicPage page;
    CMapObject* topic = c.group ? static_cast<CMapObject*>(page.root.Add<TestGroup>(2))
                                : static_cast<CMapObject*>(page.root.Add<TestBox>(2));
    for (int i = 0; i < c.members; ++i) {
      // The cast holds because the one row that is not a group has 0 members, so this loop never
      // runs for it. A new row with members must also be a group.
      auto* member = static_cast<TestGroup*>(topic)->Add<TestBox>();
      if (c.withText) member->m_pText = &text;
    }
    for (int i = 0; i < c.rows; ++i) topic->AddControlRow(new CControlRow);
    // The low 16 bits of the type word are set before the element type and must come through both
    // SetElementType and binding, also when the role is taken away.
    topic->m_TypeWord = 0x1234;
    topic->SetElementType(c.elementType);

    topic->BindToPage(&page.context, nullptr);
    EXPECT_EQ(c.after, topic->GetElementType());
    EXPECT_EQ(0x1234u, topic->m_TypeWord & 0xFFFFu);
  }
}

TEST(MapObjectBindingTopics, ATopicsLinkMovesToItsTextFigureAndBody) {
  TopicPage page;
  link_kinds::LinkedTopic t(page.root, 3, 2);
  t.topic->m_pHyperlink = new CHyperlink;
  t.topic->m_pHyperlink->m_Kind = 2;
  t.topic->m_pHyperlink->SetTarget("http://example.org/");

  t.topic->BindToPage(&page.context, nullptr);
  EXPECT_EQ(nullptr, t.topic->m_pHyperlink);
  // Both parts must end up with the kind and the target, while the topic itself no longer holds a
  // link.
  for (CMapObject* part : {static_cast<CMapObject*>(t.figure), static_cast<CMapObject*>(t.body)}) {
    ASSERT_NE(nullptr, part->m_pHyperlink);
    EXPECT_EQ(2, part->m_pHyperlink->m_Kind);
    EXPECT_EQ(CString("http://example.org/"), part->m_pHyperlink->m_Target);
  }

  // A link of no kind stays where it is; so does the link of a rebinding
  // topic, which moves the same way.
  link_kinds::LinkedTopic kept(page.root, 3, 3);
  kept.topic->m_pHyperlink = new CHyperlink;
  kept.topic->m_pHyperlink->m_Kind = -1;
  kept.topic->BindToPage(&page.context, nullptr);
  EXPECT_NE(nullptr, kept.topic->m_pHyperlink);
  EXPECT_EQ(nullptr, kept.figure->m_pHyperlink);
  // The figure had no link up to here, so finding one after the rebinding proves that RebindToPage
  // moved it and not the earlier bind.
  kept.topic->m_pHyperlink->m_Kind = 1;
  kept.topic->RebindToPage(&page.context);
  EXPECT_EQ(nullptr, kept.topic->m_pHyperlink);
  EXPECT_NE(nullptr, kept.figure->m_pHyperlink);
}

TEST(MapObjectBindingTopics, TheCentralThemesTextFollowsItsTextCompiledOnlyWhenBound) {
  for (bool bind : {true, false}) {
    SCOPED_TRACE(bind);
    TopicPage page;
    FakeTextBlock text;
    auto* theme = page.root.Add<TestBox>(1);
    theme->m_pText = &text;
    theme->SetElementType(1);
    CCell* width = text.GetFormulaCell(TextBlockCell::TextWidth);
    CCell* height = text.GetFormulaCell(TextBlockCell::TextHeight);
    // The width cell starts with another, already compiled formula. After rebinding its compiled
    // form must be null, so replacing the text has to discard the old compiled form as well;
    // binding then compiles the new text, rebinding does not.
    width->SetFormula("=1+1");
    width->CompileFormula(theme);
    if (bind)
      theme->BindToPage(&page.context, nullptr);
    else
      theme->RebindToPage(&page.context);
    EXPECT_EQ(CString("=_TextWidth(TheText)"), width->GetFormula());
    EXPECT_EQ(CString("=_TextHeight(TheText;TextWidth)"), height->GetFormula());
    EXPECT_EQ(bind, width->GetCompiledFormula() != nullptr);
    EXPECT_EQ(bind, height->GetCompiledFormula() != nullptr);
  }
}

TEST(MapObjectBindingAttachments, AnAttachedObjectNeedsOneCommonTargetInItsFormulas) {
  // Both origin formulas must name the same other object; an added offset such as +10 does not
  // matter. Different targets, a missing X formula or a reference to the object itself each cost
  // it the role.
  struct Case {
    const char* x;
    const char* y;
    bool attached;
  } cases[] = {
      {"=ObjID7.OriginX+10", "=ObjID7.OriginY", true},
      {"=ObjID7.OriginX+10", "=ObjID8.OriginY", false},
      {nullptr, "=ObjID7.OriginY", false},
      {"=ObjID9.OriginX", "=ObjID9.OriginY", false},  // itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attached);
    TopicPage page;
    auto* seven = page.root.Add<TestBox>(7);
    // Object 8 exists so that the second case fails because its two targets differ, not because
    // one of them cannot be found.
    page.root.Add<TestBox>(8);
    auto* attached = page.root.Add<TestBox>(9);
    attached->SetElementType(24);
    if (c.x != nullptr) attached->m_Cells.OriginX.SetFormula(c.x);
    attached->m_Cells.OriginY.SetFormula(c.y);

    attached->BindToPage(&page.context, nullptr);
    EXPECT_EQ(c.attached ? 24 : 0, attached->GetElementType());
    EXPECT_EQ(c.attached ? seven : nullptr, attached->m_pAttachedTo);
    // The link is checked from both ends: the target must list attached objects exactly when the
    // attachment was accepted.
    EXPECT_EQ(c.attached, seven->m_pAttachedObjects != nullptr);
  }
}

TEST(MapObjectBindingPage, TheRootBindsOnlyItsMembersEachStepsOnceAndTheContextIsCurrent) {
  TopicPage page;
  CountingStepper stepper;
  page.drawing.m_pLoadProgress = &stepper;
  page.root.m_ShapePoints.SetSize(3);
  auto* box = page.root.Add<TestBox>(1);
  auto* group = page.root.Add<TestGroup>(2);
  auto* member = group->Add<TestBox>(3);
  group->m_ShapePoints.SetSize(3);
  member->m_ShapePoints.SetSize(3);
  auto* line = page.root.Add<TestLine>(4);
  KindsContext other;
  // The objects and the current context start out on a different context, so the checks below pass
  // only if binding replaces it.
  for (CMapObject* object : {static_cast<CMapObject*>(box), static_cast<CMapObject*>(line)})
    object->SetPageContext(&other);
  CPageContext::SetCurrent(&other);

  page.root.BindToPage(&page.context, nullptr);
  // The root keeps its 3 points, while the group and its nested member are brought to 8.
  EXPECT_EQ(3, page.root.m_ShapePoints.GetSize());
  EXPECT_EQ(8, group->m_ShapePoints.GetSize());
  EXPECT_EQ(8, member->m_ShapePoints.GetSize());
  // Four steps: the box, the group, the group's member and the line. The root does not count
  // itself.
  EXPECT_EQ(4, stepper.steps);
  EXPECT_EQ(&page.context, CPageContext::GetCurrent());
  EXPECT_EQ(&page.context, box->GetPageContext());
  EXPECT_EQ(&page.context, line->GetPageContext());

  // Rebinding steps nothing.
  page.root.RebindToPage(&page.context);
  EXPECT_EQ(4, stepper.steps);
  // The current context is held statically, so it is reset before the page that owns it goes away.
  CPageContext::SetCurrent(nullptr);
  // The stepper is declared after the page and is therefore destroyed first; without this the
  // drawing would be left with a dangling pointer.
  page.drawing.m_pLoadProgress = nullptr;
}

TEST(MapObjectBindingPage, RebindingEvaluatesPlacementFormulasAndDropsBrokenOnes) {
  TopicPage page;
  auto* line = page.root.Add<TestLine>(1);
  line->LineEnds().BeginX.SetFormula("=2*3");
  // Stored before the broken formula, so that dropping the formula has the value 4 to fall back
  // to.
  line->LineEnds().EndY.SetDouble(4);
  line->LineEnds().EndY.SetFormula("=SUM(1;");
  line->m_Cells.OriginX.SetFormula("=7");
  line->m_ShapePoints.SetSize(2);

  line->RebindToPage(&page.context);
  EXPECT_DOUBLE_EQ(6, line->PeekLineEnds().BeginX.GetValue());
  EXPECT_DOUBLE_EQ(7, line->m_Cells.OriginX.GetValue());
  EXPECT_TRUE(line->PeekLineEnds().EndY.HasKind(CellPlainValue));
  EXPECT_DOUBLE_EQ(4, line->PeekLineEnds().EndY.GetValue());
  EXPECT_EQ(8, line->m_ShapePoints.GetSize());

  // An attached object keeps its placement formulas untouched.
  auto* attached = page.root.Add<TestBox>(2);
  attached->SetElementType(24);
  // A formula that cannot compile is used on purpose: had rebinding processed it, as it does for
  // the line's EndY, the cell would have become plain.
  attached->m_Cells.OriginX.SetFormula("=SUM(1;");
  attached->RebindToPage(&page.context);
  EXPECT_TRUE(attached->m_Cells.OriginX.HasKind(CellFormula));
  CPageContext::SetCurrent(nullptr);
}

}  // namespace
