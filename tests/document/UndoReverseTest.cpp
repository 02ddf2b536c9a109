// The reverse the document builds for each undo action: its code, its
// target and what it captures of the present state, before the action is
// applied; and that objects the action will take out of the document are
// only borrowed until the caller adopts them.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "core/CMapPage.h"
#include "core/CMapStyle.h"
#include "core/CUndoAction.h"
#include "core/PageUndoRecords.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/MirrorUndoRecords.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "objects/shape/ShapeGeometryUndo.h"
#include "objects/shape/TextBlockUndo.h"
#include "tests/document/DocumentFixture.h"
#include "tests/support/MapObjectKinds.h"
#include "tests/support/ShapeScene.h"
#include "tests/support/TextBlockScene.h"

namespace {

using mapobject_kinds::KindsPage;
using mapobject_kinds::TestBox;
using mapobject_kinds::TestGroup;

// Gives null for a null action, for an action without a record and for a record of another type,
// so one ASSERT_NE on the result covers all three. The pointer is borrowed from the action's
// record and must not be used once that record has been destroyed.
template <class Record>
Record* RecordOf(const std::unique_ptr<CUndoAction>& action) {
  return action != nullptr ? dynamic_cast<Record*>(action->GetRecord()) : nullptr;
}

// Base of the fixtures below. Its two Reverse() helpers build an action and ask the document for
// the reverse without applying the action, so what a test reads back is the state as it stood when
// the reverse was built.
class UndoReverse : public DocumentTest {
 protected:
  UndoReverse() : document(NewDocument()) {}

  // The action is a local and is destroyed on return, record included. The caller therefore
  // examines the reverse after the action has gone, and a reverse that pointed into the action's
  // record would be left dangling.
  std::unique_ptr<CUndoAction> Reverse(int code, CMapObject* target, std::unique_ptr<CUndoRecord> record) {
    CUndoAction action(code, target, std::move(record));
    return document->MakeReverseAction(&action);
  }
  // For codes that carry a plain number, or nothing at all. A call that names just a code and a
  // target lands here, with value 0 and no record.
  std::unique_ptr<CUndoAction> Reverse(int code, CMapObject* target, int value = 0) {
    CUndoAction action(code, target, value);
    return document->MakeReverseAction(&action);
  }

  // Set in the constructor's initialiser list, so derived fixtures can already use it in their own
  // initialisers. This class does not delete it.
  CPlexarDoc* document;
};

// ---- Pages and map-wide values ----

class UndoReversePages : public UndoReverse {
 protected:
  // After whatever pages a new document starts with.
  UndoReversePages() : first(document->GetDrawing()->GetPageCount()) {
    // The values 10, 11 and 12 differ from page to page, so a test can tell which page's number
    // was captured.
    for (int i = 0; i < 3; ++i) {
      pages[i] = new CMapPage;
      pages[i]->SetPageValue(10 + i);
      document->GetDrawing()->AddPage(pages[i]);
    }
  }
  // Read before the three pages are added, which makes it the index of pages[0]; pages[i] then
  // lies at first + i. Tests add it to their indexes so as not to depend on how many pages a new
  // document has.
  const int first;
  CMapPage* pages[3] = {};
};

// The action names the page by index alone, so the reverse has to look the page up while it is
// still in the drawing. The renumber flag, 1 here, is passed on unchanged.
TEST_F(UndoReversePages, RemovingAPageIsReversedByInsertingThePageItTakes) {
  auto reverse = Reverse(UndoRemovePage, nullptr, std::make_unique<CPageIndexUndoRecord>(first + 1, 1));
  ASSERT_NE(reverse, nullptr);
  EXPECT_EQ(reverse->GetCode(), UndoInsertPage);
  EXPECT_EQ(reverse->GetTarget(), nullptr);
  const auto* record = RecordOf<CPageUndoRecord>(reverse);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_pPage, pages[1]);
  EXPECT_EQ(record->m_Index, first + 1);
  EXPECT_EQ(record->m_Renumber, 1);
  // The page is still the document's: the reverse only borrows it.
  EXPECT_TRUE(reverse->IsCaptured());
  // Dropping the reverse must not delete the borrowed page. Both checks below run after the reset:
  // the drawing still finds the page at its index, and its value still reads 11, that is 10 + 1.
  reverse.reset();
  EXPECT_EQ(document->GetDrawing()->GetPage(first + 1), pages[1]);
  EXPECT_EQ(pages[1]->GetPageValue(), 11);
}

TEST_F(UndoReversePages, InsertingAPageIsReversedByRemovingItsIndex) {
  // The new page is not in the drawing when the reverse is built, so the index 2 and the flag 0
  // have to come from the action's record. A removal needs no more than these, hence nothing is
  // captured.
  auto reverse = Reverse(UndoInsertPage, nullptr, std::make_unique<CPageUndoRecord>(new CMapPage, 2, 0));
  ASSERT_NE(reverse, nullptr);
  EXPECT_EQ(reverse->GetCode(), UndoRemovePage);
  const auto* record = RecordOf<CPageIndexUndoRecord>(reverse);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_Index, 2);
  EXPECT_EQ(record->m_Renumber, 0);
  EXPECT_FALSE(reverse->IsCaptured());
}

TEST_F(UndoReversePages, ReorderCapturesTheCurrentOrderAndNumbers) {
  // The wanted order names three pages and the numbers 0, 1 and 2. The reverse must instead list
  // each page the drawing has, first + 3 of them, in their present order and with their present
  // numbers 10, 11 and 12.
  auto wanted = std::make_unique<CPageOrderUndoRecord>();
  wanted->m_Pages = {pages[2], pages[0], pages[1]};
  wanted->m_Numbers = {0, 1, 2};
  auto reverse = Reverse(UndoPageOrder, nullptr, std::move(wanted));
  const auto* record = RecordOf<CPageOrderUndoRecord>(reverse);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(reverse->GetCode(), UndoPageOrder);
  // The size checks are fatal because the loop below indexes both vectors up to first + 2.
  ASSERT_EQ(record->m_Pages.size(), static_cast<size_t>(first + 3));
  ASSERT_EQ(record->m_Numbers.size(), record->m_Pages.size());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(record->m_Pages[static_cast<size_t>(first + i)], pages[i]);
    EXPECT_EQ(record->m_Numbers[static_cast<size_t>(first + i)], 10 + i);
  }
}

TEST_F(UndoReversePages, MapWideCodesCaptureTheDrawingsValues) {
  // Neither 3 nor 4 is a value used by the actions in the table, so a reverse that merely echoed
  // its action would fail the first two cases.
  document->GetDrawing()->SetArrangementMode(3);
  document->GetDrawing()->SetMainTopicOrder(4);
  // Three patterns stand side by side: the first two codes keep their code and take the drawing's
  // value, the third hands back the action's own value, and the two numbering codes turn into each
  // other with value 0.
  const struct {
    int code;
    int value;
    int reverseCode;
    int reverseValue;
  } cases[] = {
      {UndoArrangement, 0, UndoArrangement, 3},
      {UndoBranchOrdering, 1, UndoBranchOrdering, 4},
      {UndoKindStepName, 35206, UndoKindStepName, 35206},
      {UndoInsertAutoNumbers, 0, UndoRemoveAutoNumbers, 0},
      {UndoRemoveAutoNumbers, 0, UndoInsertAutoNumbers, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto reverse = Reverse(c.code, nullptr, c.value);
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(reverse->GetCode(), c.reverseCode);
    EXPECT_EQ(reverse->GetValue(), c.reverseValue);
    EXPECT_EQ(reverse->GetTarget(), nullptr);
  }
}

TEST_F(UndoReversePages, FormatMapCapturesACopyOfTheCurrentStyle) {
  CMapStyle& current = document->GetDrawing()->GetMapStyle();
  current.topic_line_width.Assign(7);
  current.sub_font_name.Assign("Courier New");
  // The action carries a default style, the one it would apply. The reverse must hold the
  // drawing's style instead, with the 7 and the font name set above.
  auto reverse = Reverse(UndoMapStyle, nullptr, std::make_unique<CMapStyleUndoRecord>(std::make_unique<CMapStyle>()));
  const auto* record = RecordOf<CMapStyleUndoRecord>(reverse);
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->GetStyle(), nullptr);
  EXPECT_NE(record->GetStyle(), &current) << "a copy, not the drawing's own";
  EXPECT_TRUE(record->GetStyle()->IsEqual(current));
  // Changing the drawing's style afterwards shows that the capture is independent: the drawing now
  // has 9 while the record still reads 7.
  current.topic_line_width.Assign(9);
  EXPECT_EQ(record->GetStyle()->topic_line_width.Get(), 7);
}

TEST_F(UndoReverse, CodesOutsideTheTablesHaveNoReverse) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  // The target is a valid box on a page, so a null result here comes from the code and not from a
  // missing object.
  for (int code : {0, 1, 4, 7, 24, 44, 66, 105, 107, 124, 126, 140, 500, -3}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(Reverse(code, box), nullptr);
  }
  // An object code without its object has nothing to read.
  EXPECT_EQ(Reverse(UndoLineWeight, nullptr, 3), nullptr);
  // A null action is accepted and answered with null.
  EXPECT_EQ(document->MakeReverseAction(nullptr), nullptr);
}

// ---- Groups and the objects in them ----

class UndoReverseGroups : public UndoReverse {
 protected:
  // The eight boxes are added first and take indexes 0 to 7 in the page's root, so boxes[i] lies
  // at index i and the group at 8. The two members lie in the group, not in the root, which the
  // tests use as objects foreign to the root.
  UndoReverseGroups() {
    for (int i = 0; i < 8; ++i) boxes[i] = page.root.Add<TestBox>(i + 1);
    group = page.root.Add<TestGroup>(20);
    group->m_LayerIndex = 4;
    members[0] = group->Add<TestBox>(21);
    members[1] = group->Add<TestBox>(22);
  }
  KindsPage page;
  TestBox* boxes[8] = {};
  TestGroup* group = nullptr;
  TestBox* members[2] = {};
};

TEST_F(UndoReverseGroups, UngroupIsReversedByRegroupingTheGroupAtTheIndex) {
  // The action has no target and gives just a parent handle and an index. The reverse finds the
  // group at index 8 and reads its layer, 4, and its two members in order, since ungrouping would
  // lose all of that.
  auto ungroup = std::make_unique<CUngroupUndoRecord>();
  ungroup->m_ParentHandle = page.root.GetHandle();
  ungroup->m_Index = 8;
  auto reverse = Reverse(UndoUngroupAt, nullptr, std::move(ungroup));
  ASSERT_NE(reverse, nullptr);
  EXPECT_EQ(reverse->GetCode(), UndoRegroup);
  EXPECT_EQ(reverse->GetTarget(), group);
  EXPECT_TRUE(reverse->IsCaptured()) << "the group is still on the page";
  const auto* record = RecordOf<CRegroupUndoRecord>(reverse);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetParent(), &page.root);
  EXPECT_EQ(record->m_Index, 8);
  EXPECT_EQ(record->m_Layer, 4);
  ASSERT_EQ(record->m_Objects.GetSize(), 2);
  EXPECT_EQ(record->m_Objects.GetAt(0), members[0]);
  EXPECT_EQ(record->m_Objects.GetAt(1), members[1]);
  reverse.reset();
  EXPECT_EQ(page.root.GetMember(8), group) << "dropping the capture left the group alone";

  // Nothing at the index: nothing to regroup.
  auto none = std::make_unique<CUngroupUndoRecord>();
  none->m_ParentHandle = page.root.GetHandle();
  // The index is left as the record was created. A reverse still comes back, but without a target,
  // unlike an unknown code, for which there is no reverse at all.
  auto empty = Reverse(UndoUngroupAt, nullptr, std::move(none));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetTarget(), nullptr);
}

TEST_F(UndoReverseGroups, RegroupIsReversedByTheGatheredObjectsPositions) {
  // The objects are looked up in the parent one by one, in the order given: boxes[5] gives 5,
  // members[0] is skipped because it lies in the group, and boxes[1] gives 1. The result {5, 1}
  // keeps that order and is not sorted.
  auto regroup = std::make_unique<CRegroupUndoRecord>();
  regroup->m_ParentHandle = page.root.GetHandle();
  regroup->m_Index = 2;
  regroup->m_Objects.Add(boxes[5]);
  regroup->m_Objects.Add(members[0]);  // not in the parent: adds nothing
  regroup->m_Objects.Add(boxes[1]);
  // This group is on no page, as a group is once it has been dissolved. The reverse does not refer
  // to it; it finds its place by the parent and the index 2.
  auto* gone = new TestGroup;
  auto reverse = Reverse(UndoRegroup, gone, std::move(regroup));
  ASSERT_NE(reverse, nullptr);
  EXPECT_EQ(reverse->GetCode(), UndoUngroupAt);
  EXPECT_EQ(reverse->GetTarget(), nullptr);
  const auto* record = RecordOf<CUngroupUndoRecord>(reverse);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetParent(), &page.root);
  EXPECT_EQ(record->m_Index, 2);
  EXPECT_EQ(record->m_Positions, (std::vector<int>{5, 1}));
}

TEST_F(UndoReverseGroups, RemovingAnObjectIsReversedByReinsertingItAtItsIndex) {
  // The action says which group the box leaves but not where it lies in it. The reverse looks the
  // position up, 6 for boxes[6], which can be done just as long as the box is still a member.
  auto byGroup = std::make_unique<CGroupUndoRecord>();
  byGroup->m_GroupHandle = page.root.GetHandle();
  auto reverse = Reverse(UndoRemoveObject, boxes[6], std::move(byGroup));
  ASSERT_NE(reverse, nullptr);
  EXPECT_EQ(reverse->GetCode(), UndoReinsertObject);
  EXPECT_EQ(reverse->GetTarget(), boxes[6]);
  EXPECT_TRUE(reverse->IsCaptured());
  const auto* record = RecordOf<CReinsertUndoRecord>(reverse);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_Index, 6);
  EXPECT_EQ(record->GetGroup(), &page.root);
  reverse.reset();
  EXPECT_EQ(page.root.GetMember(6), boxes[6]) << "a dropped capture destroys nothing";

  auto reinsert = std::make_unique<CReinsertUndoRecord>();
  reinsert->m_GroupHandle = group->GetHandle();
  reinsert->m_Index = 1;
  auto* removed = new TestBox;
  // The opposite direction, with an object that is in no group yet. The action is held in the test
  // instead of going through Reverse(), so it is still alive while the checks below read the
  // reverse's target.
  CUndoAction deletion(UndoReinsertObject, removed, std::move(reinsert));
  auto back = document->MakeReverseAction(&deletion);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetCode(), UndoRemoveObject);
  EXPECT_EQ(back->GetTarget(), removed);
  ASSERT_NE(RecordOf<CGroupUndoRecord>(back), nullptr);
  EXPECT_EQ(RecordOf<CGroupUndoRecord>(back)->GetGroup(), group);
}

// A paste of objects that lie at 7, 2 and 4 is undone by a re-insertion in
// ascending order, so that redo puts each back at its place.
TEST_F(UndoReverseGroups, RemovingPastedObjectsIsReversedInAscendingIndexOrder) {
  // The root has nine members, and six are left once these three are gone. Putting back index 7
  // first would reach past the end of those six. In the order 2, 4, 7 the members below each index
  // are already in place, so each object lands where it was.
  auto pasted = std::make_unique<CObjectSetUndoRecord>();
  for (int i : {7, 2, 4}) pasted->m_Objects.Add(boxes[i]);
  auto reverse = Reverse(UndoRemoveObjects, &page.root, std::move(pasted));
  ASSERT_NE(reverse, nullptr);
  EXPECT_EQ(reverse->GetCode(), UndoReinsertObjects);
  EXPECT_EQ(reverse->GetTarget(), &page.root);
  EXPECT_TRUE(reverse->IsCaptured());
  const auto* record = RecordOf<CReinsertObjectsUndoRecord>(reverse);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->GetPairs().size(), 3u);
  const int order[] = {2, 4, 7};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(record->GetPairs()[static_cast<size_t>(i)].index, order[i]);
    EXPECT_EQ(record->GetPairs()[static_cast<size_t>(i)].object, boxes[order[i]]);
  }
  EXPECT_EQ(record->GetFormerGroup(), &page.root);

  // And back: the objects in pair order.
  CUndoAction reinsert(UndoReinsertObjects, &page.root, reverse->TakeRecord());
  reinsert.MarkCaptured();  // the boxes are the page's in this test
  auto again = document->MakeReverseAction(&reinsert);
  const auto* set = RecordOf<CObjectSetUndoRecord>(again);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(again->GetCode(), UndoRemoveObjects);
  ASSERT_EQ(set->m_Objects.GetSize(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(set->m_Objects.GetAt(i), boxes[order[i]]);
}

// ---- Properties of one object ----

TEST_F(UndoReverseGroups, ValueCodesCaptureTheObjectsCurrentValue) {
  // Each property gets a value that differs from the one its action carries, so the expected
  // number can come from nowhere but the box.
  CMapObject* box = boxes[3];
  box->m_LinePattern = 3;
  box->m_LineWeight = 7;
  box->m_LineColor = 9;
  box->m_LineBegin = 11;
  box->m_LineEnd = 12;
  box->m_LineEndSize = 4;
  box->m_ShadowPattern = 38;
  box->m_ShadowColor = 21;
  box->m_ShadowPatColor = 22;
  box->m_FillPatColor = 23;
  box->m_FillPattern = 50;
  box->FillForegnd.SetValue(24);
  box->m_LayerIndex = 6;
  box->SetElementType(2);
  // Code 70, for example, carries 500 and must come back with the box's weight, 7. Code 45 is
  // different: on the same unchanged box, 0 gives 1 while 1 and -4 both give 0, so its reverse is
  // the negation of the action's own value, with any nonzero number counting as set.
  const struct {
    int code;
    int value;  // the action's own value
    int reverseValue;
  } cases[] = {
      {69, 0, 3},   {70, 500, 7}, {71, 1, 9},    {72, 1, 11},   {73, 1, 12},
      {74, 0, 4},   {75, 1, 38},  {76, 1, 21},   {77, 1, 22},   {78, 1, 23},
      {79, 1, 50},  {80, 1, 24},  {120, 0, 6},   {134, 1, 2},   {118, 0, 3},
      {65, 0, 1},   {45, 0, 1},   {45, 1, 0},    {45, -4, 0},   {117, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " value " << c.value);
    auto reverse = Reverse(c.code, box, c.value);
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(reverse->GetCode(), c.code);
    EXPECT_EQ(reverse->GetTarget(), box);
    EXPECT_EQ(reverse->GetValue(), c.reverseValue);
  }
}

TEST_F(UndoReverseGroups, RecordCodesCaptureTheObjectsCurrentState) {
  CMapObject* box = boxes[2];
  box->m_DblClickAction = 5;
  box->Extras().m_DblClickArg = 3;
  box->Extras().m_DblClickText = "name";
  box->Extras().m_Description = "note";
  auto* link = new CHyperlink;
  box->m_pHyperlink = link;

  // The action carries 1 and -1, the box 5 and 3; the reverse must show the box's pair.
  auto click = Reverse(UndoDblClickAction, box, std::make_unique<CDblClickUndoRecord>(1, -1));
  ASSERT_NE(RecordOf<CDblClickUndoRecord>(click), nullptr);
  EXPECT_EQ(RecordOf<CDblClickUndoRecord>(click)->m_Action, 5);
  EXPECT_EQ(RecordOf<CDblClickUndoRecord>(click)->m_Argument, 3);

  // The record's name is read from the text stored for the double click, and its description from
  // the description field. The empty strings are the action's own and must not come back.
  auto info = Reverse(UndoInformation, box, std::make_unique<CInformationUndoRecord>("", ""));
  ASSERT_NE(RecordOf<CInformationUndoRecord>(info), nullptr);
  EXPECT_EQ(RecordOf<CInformationUndoRecord>(info)->m_Name, "name");
  EXPECT_EQ(RecordOf<CInformationUndoRecord>(info)->m_Description, "note");

  // Both codes are their own reverse, since either way the link the box has now is what must come
  // back.
  for (int code : {UndoRemoveHyperlink, UndoEditHyperlink}) {
    SCOPED_TRACE(code);
    auto reverse = Reverse(code, box, std::make_unique<CHyperlinkUndoRecord>(nullptr));
    ASSERT_NE(RecordOf<CHyperlinkUndoRecord>(reverse), nullptr);
    EXPECT_EQ(reverse->GetCode(), code);
    // The record's smart pointer holds the very link that the box still points to. The captured
    // mark is what keeps the reverse from deleting it when it goes out of scope at the end of each
    // pass.
    EXPECT_EQ(RecordOf<CHyperlinkUndoRecord>(reverse)->m_Link.get(), link);
    EXPECT_TRUE(reverse->IsCaptured());
  }
  EXPECT_EQ(box->m_pHyperlink, link) << "the link stays the object's until the action is applied";

  // The topic must be recorded before the detach is applied, because the box's pointer is the one
  // place in this test that names it.
  box->m_pAttachedTo = boxes[0];
  auto attach = Reverse(UndoDetachFromTopic, box);
  ASSERT_NE(RecordOf<CTopicUndoRecord>(attach), nullptr);
  EXPECT_EQ(attach->GetCode(), UndoAttachToTopic);
  EXPECT_EQ(RecordOf<CTopicUndoRecord>(attach)->GetTopic(), boxes[0]);
  // The box has to be unattached before the opposite case is built. Undoing an attachment needs no
  // topic, so that reverse has no record.
  box->m_pAttachedTo = nullptr;
  auto detach = Reverse(UndoAttachToTopic, box, std::make_unique<CTopicUndoRecord>());
  ASSERT_NE(detach, nullptr);
  EXPECT_EQ(detach->GetCode(), UndoDetachFromTopic);
  EXPECT_EQ(detach->GetRecord(), nullptr);
}

TEST_F(UndoReverseGroups, UngluingCapturesWhatTheEndIsGluedTo) {
  CMapObject* line = boxes[4];
  // The glue is set by hand in three places: the object, the connection type and the cell the end
  // is linked to. The reverse has to gather all three to be able to glue the end again.
  line->m_pGluedEnd = boxes[5];
  line->m_ConnectTypeEnd = 1;
  line->LineEnds().ConnectEnd.SetLinkedCell(&boxes[5]->GetTransformCells()->Width);
  auto reverse = Reverse(116, line);
  // Cleared before the checks, so that the record must answer from what it captured and not by
  // looking at the line again.
  line->m_pGluedEnd = nullptr;
  const auto* record = RecordOf<CGlueUndoRecord>(reverse);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(reverse->GetCode(), UndoGlueEnd);
  EXPECT_EQ(record->GetLine(), line);
  EXPECT_EQ(record->GetTarget(), boxes[5]);
  EXPECT_EQ(record->GetConnectionX(), &boxes[5]->GetTransformCells()->Width);
  EXPECT_EQ(record->m_GlueType, 1);

  for (int code : {UndoGlueBegin, UndoGlueEnd}) {
    auto unglue = Reverse(code, line, std::make_unique<CGlueUndoRecord>());
    ASSERT_NE(unglue, nullptr);
    // This relies on the numbering of the codes: the code that unglues an end is the code that
    // glues it plus 2. Renumbering either pair would break the check. The code already says which
    // end, so no record is needed.
    EXPECT_EQ(unglue->GetCode(), code + 2);
    EXPECT_EQ(unglue->GetRecord(), nullptr);
  }
}

TEST_F(UndoReverseGroups, OffsetsAndAnglesAreNegatedAndPlacementsCaptured) {
  CMapObject* box = boxes[1];
  CShapeCellBlock& cells = *box->GetTransformCells();
  cells.OriginX.SetDouble(30);
  cells.OriginY.SetDouble(40);
  cells.Width.SetDouble(50);
  cells.Height.SetDouble(60);

  // A move is reversed by the opposite offset, 5 and -7 becoming -5 and 7, together with the
  // present place (30, 40).
  auto move = std::make_unique<CMoveUndoRecord>();
  move->m_ObjectHandle = box->GetHandle();
  move->m_Dx = 5;
  move->m_Dy = -7;
  auto moved = Reverse(UndoMoveBy, box, std::move(move));
  ASSERT_NE(RecordOf<CMoveUndoRecord>(moved), nullptr);
  EXPECT_EQ(RecordOf<CMoveUndoRecord>(moved)->m_Dx, -5);
  EXPECT_EQ(RecordOf<CMoveUndoRecord>(moved)->m_Dy, 7);
  // The reverse puts the pin back where it stands, not where an offset
  // takes it.
  EXPECT_TRUE(RecordOf<CMoveUndoRecord>(moved)->m_HasPlace);
  EXPECT_EQ(RecordOf<CMoveUndoRecord>(moved)->m_X, 30);
  EXPECT_EQ(RecordOf<CMoveUndoRecord>(moved)->m_Y, 40);

  // The turn is relative and changes sign, while the origin is absolute and is captured as it
  // stands. A rotation may shift the origin too, so the angle alone would not be enough to go
  // back.
  auto turn = std::make_unique<CRotateUndoRecord>();
  turn->m_ObjectHandle = box->GetHandle();
  turn->m_Turn = 0.5;
  auto turned = Reverse(UndoRotateBy, box, std::move(turn));
  ASSERT_NE(RecordOf<CRotateUndoRecord>(turned), nullptr);
  EXPECT_EQ(RecordOf<CRotateUndoRecord>(turned)->m_Turn, -0.5);
  EXPECT_EQ(RecordOf<CRotateUndoRecord>(turned)->m_OriginX, 30);
  EXPECT_EQ(RecordOf<CRotateUndoRecord>(turned)->m_OriginY, 40);

  // The record passed in is left empty: object, origin and size all have to be filled in from the
  // box.
  auto sized = Reverse(UndoTransformValues, box, std::make_unique<CResizeUndoRecord>());
  const auto* size = RecordOf<CResizeUndoRecord>(sized);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->GetObject(), box);
  EXPECT_EQ(size->m_OriginX, 30);
  EXPECT_EQ(size->m_Width, 50);
  EXPECT_EQ(size->m_Height, 60);
  auto bare = Reverse(UndoTransformValues, box);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetRecord(), nullptr) << "a 13 without a record is reversed by one without";

  auto flipped = Reverse(UndoFlipVertical, box, std::make_unique<CFlipUndoRecord>(12.5));
  ASSERT_NE(RecordOf<CFlipUndoRecord>(flipped), nullptr);
  EXPECT_EQ(flipped->GetCode(), UndoFlipVertical);
  EXPECT_EQ(RecordOf<CFlipUndoRecord>(flipped)->m_Line, 12.5);

  box->LineEnds().BeginX.SetDouble(1);
  box->LineEnds().BeginY.SetDouble(2);
  box->LineEnds().EndX.SetDouble(3);
  box->LineEnds().EndY.SetDouble(4);
  // The record's end selects which pair is read: 0 gives the begin point (1, 2) and 1 gives the
  // end point (3, 4).
  for (int end : {0, 1}) {
    auto record = std::make_unique<CEndPointUndoRecord>();
    record->m_End = end;
    auto reverse = Reverse(UndoEndPoint, box, std::move(record));
    const auto* point = RecordOf<CEndPointUndoRecord>(reverse);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->m_End, end);
    EXPECT_EQ(point->m_X, end == 0 ? 1 : 3);
    EXPECT_EQ(point->m_Y, end == 0 ? 2 : 4);
  }
}

// The pin and the points of rows come back as page points, not local ones:
// they follow the object's origin, and a row at the pin's local point lies
// where the pin does.
TEST_F(UndoReverseGroups, PointCodesCapturePagePositions) {
  CMapObject* box = boxes[6];
  CShapeCellBlock& cells = *box->GetTransformCells();
  cells.Width.SetDouble(20);
  cells.Height.SetDouble(10);
  cells.LocPinX.SetDouble(10);
  cells.LocPinY.SetDouble(5);
  auto* control = new CControlRow;
  control->X.SetDouble(10);
  control->Y.SetDouble(5);
  // An empty row goes in first so that the row under test has index 1. A reverse that ignored the
  // index would read the wrong row.
  box->AddControlRow(new CControlRow);
  box->AddControlRow(control);
  auto* point = new CConnectionPointRow;
  point->X.SetDouble(10);
  point->Y.SetDouble(5);
  box->AddConnectionPoint(point);

  // ASSERT macros need a function returning void, so a missing record is reported as a far-off
  // point instead. If both calls failed, the differences below would be 0 and not 7 and -4, and
  // the test would still fail.
  auto pinAt = [&] {
    auto pin = Reverse(UndoSetPin, box, std::make_unique<CPointUndoRecord>(0, 0, 0));
    const auto* record = RecordOf<CPointUndoRecord>(pin);
    return record != nullptr ? CDoublePoint(record->m_X, record->m_Y) : CDoublePoint(-1e9, -1e9);
  };
  cells.OriginX.SetDouble(30);
  cells.OriginY.SetDouble(40);
  // Just the difference between two captures is compared: the origin goes from 30 to 37 and from
  // 40 to 36, so the pin must move by 7 and -4. The test need not know how page points relate to
  // the root's own coordinates.
  const CDoublePoint before = pinAt();
  cells.OriginX.SetDouble(37);
  cells.OriginY.SetDouble(36);
  const CDoublePoint pin = pinAt();
  EXPECT_DOUBLE_EQ(pin.x - before.x, 7);
  EXPECT_DOUBLE_EQ(pin.y - before.y, -4);

  auto moved = Reverse(UndoMoveControlHandle, box, std::make_unique<CControlPointUndo>(CDoublePoint(), 1));
  ASSERT_NE(RecordOf<CControlPointUndo>(moved), nullptr);
  EXPECT_EQ(RecordOf<CControlPointUndo>(moved)->index, 1);
  EXPECT_DOUBLE_EQ(RecordOf<CControlPointUndo>(moved)->point.x, pin.x);
  EXPECT_DOUBLE_EQ(RecordOf<CControlPointUndo>(moved)->point.y, pin.y);
  // The box has two control rows, so index 2 is the first one out of range and yields no reverse.
  // The connection point check below does the same with index 1, since there is a single point.
  EXPECT_EQ(Reverse(UndoMoveControlHandle, box, std::make_unique<CControlPointUndo>(CDoublePoint(), 2)), nullptr);

  auto connect = Reverse(UndoMoveConnectionPoint, box, std::make_unique<CPointUndoRecord>(0, 0, 0));
  ASSERT_NE(RecordOf<CPointUndoRecord>(connect), nullptr);
  EXPECT_EQ(RecordOf<CPointUndoRecord>(connect)->m_Index, 0);
  EXPECT_DOUBLE_EQ(RecordOf<CPointUndoRecord>(connect)->m_X, pin.x);
  EXPECT_DOUBLE_EQ(RecordOf<CPointUndoRecord>(connect)->m_Y, pin.y);
  EXPECT_EQ(Reverse(UndoMoveConnectionPoint, box, std::make_unique<CPointUndoRecord>(0, 0, 1)), nullptr);
}

TEST_F(UndoReverseGroups, RowCodesPairUpAndBorrowTheRowsTheyWillTake) {
  CMapObject* box = boxes[0];
  box->AddControlRow(new CControlRow);
  box->AddConnectionPoint(new CConnectionPointRow);
  box->AddVariable(new CVariableRow);
  box->AddAction(new CActionRow);
  // In each pair the code that removes a row is one higher than the code that inserts it. The box
  // has one row of each kind, so index 0 is found and index 1 is not.
  const struct {
    int code;
    int reverseCode;
  } removals[] = {{29, 28}, {31, 30}, {33, 32}, {35, 34}};
  for (const auto& c : removals) {
    SCOPED_TRACE(c.code);
    auto reverse = Reverse(c.code, box, 0);
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(reverse->GetCode(), c.reverseCode);
    EXPECT_TRUE(reverse->IsCaptured());
    EXPECT_EQ(Reverse(c.code, box, 1), nullptr) << "no row at the index";
  }
  auto control = Reverse(31, box, 0);
  ASSERT_NE(RecordOf<CRowUndo<CControlRow>>(control), nullptr);
  EXPECT_EQ(RecordOf<CRowUndo<CControlRow>>(control)->row.get(), box->GetControlRow(0));
  control.reset();
  EXPECT_EQ(box->GetControlRowCount(), 1);

  // The reverse of an insertion takes its index from the record without comparing it with the rows
  // present: index 3 is accepted although the box has one control row.
  auto inserted = Reverse(30, box, std::make_unique<CRowUndo<CControlRow>>(std::make_unique<CControlRow>(), 3));
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(inserted->GetCode(), 31);
  EXPECT_EQ(inserted->GetValue(), 3);
}

TEST_F(UndoReverseGroups, CellFormulaCapturesTheCellAndKeepsTheProportionalBase) {
  CMapObject* box = boxes[0];
  CDoubleCell& width = box->GetTransformCells()->Width;
  width.SetDouble(75);
  std::unique_ptr<CCellUndoRecord> old = CCellUndoRecord::Capture(box, width);
  // Capture() has just stored the present 75, so the value is changed to 10 to tell the action's
  // number from the cell's. The reverse must read 75 from the cell again but take the proportional
  // base, 1, from the action's record.
  old->m_Value = 10;
  old->m_ProportionalBase = 1;
  auto reverse = Reverse(UndoCellFormula, box, std::move(old));
  const auto* record = RecordOf<CCellUndoRecord>(reverse);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetCell(), &width);
  EXPECT_EQ(record->m_Value, 75);
  EXPECT_EQ(record->m_ProportionalBase, 1);
}

// ---- Text ----

class UndoReverseText : public UndoReverse {
 protected:
  // The text has 11 characters. The first run ends at 5, after "Hello", with size 10 and style 1;
  // the second ends at 11 with size 14 and style 6. One paragraph covers the whole text, with
  // alignment 2.
  UndoReverseText() {
    scene.block->TheText.SetText(CString("Hello world"));
    scene.SetRuns({{5, 10, 1}, {11, 14, 6}});
    scene.SetParas({{11, 0, 0, 0, 2}});
  }
  textblock_scene::Scene scene;
};

// Redo of a replacement gives back exactly the characters replaced: the
// reverse holds them and the range the replacement will occupy.
TEST_F(UndoReverseText, ReplacementIsReversedByTheTextItReplaces) {
  // The five characters at 0 to 5 give way to two, so the reverse holds "Hello" for the range 0 to
  // 2, where "Hi" will stand. It also keeps the run ends as they are now, 5 and 11, because
  // replacing text shifts them.
  auto edit = std::make_unique<CTextRangeUndoRecord>();
  edit->edit.text = "Hi";
  edit->edit.start = 0;
  edit->edit.end = 5;
  auto reverse = Reverse(UndoTextReplace, scene.box, std::move(edit));
  const auto* record = RecordOf<CTextRangeUndoRecord>(reverse);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->edit.text, "Hello");
  EXPECT_EQ(record->edit.start, 0);
  EXPECT_EQ(record->edit.end, 2);
  EXPECT_EQ(record->edit.charEnds, (std::vector<int>{5, 11}));
  EXPECT_EQ(record->edit.paraEnds, (std::vector<int>{11}));

  // A range past the text is cut to it.
  auto far = std::make_unique<CTextRangeUndoRecord>();
  // The text ends at 11, so the range from 9 to 40 covers just "ld". The reverse's range ends at 9
  // + 1 = 10, after the single character put in.
  far->edit.text = "!";
  far->edit.start = 9;
  far->edit.end = 40;
  auto cut = Reverse(UndoTextReplace, scene.box, std::move(far));
  ASSERT_NE(RecordOf<CTextRangeUndoRecord>(cut), nullptr);
  EXPECT_EQ(RecordOf<CTextRangeUndoRecord>(cut)->edit.text, "ld");
  EXPECT_EQ(RecordOf<CTextRangeUndoRecord>(cut)->edit.end, 10);
}

TEST_F(UndoReverseText, CharacterFormatNarrowsToOneAttributeOfTheFirstRun) {
  // A mask with several attributes is cut down to one, tried in the order styles, size, colour,
  // face; a mask with none of the first three ends up as face. The value is that of the run at the
  // start: position 0 lies in the first run, with style 1, and positions 6 and 7 in the second,
  // with size 14 and style 6.
  const struct {
    UINT mask;
    int start;
    UINT narrowed;
    int value;
  } cases[] = {
      {0x3u | CharFormatSize, 0, 0xFu, 1},   // the style bits first, all four
      {CharFormatSize | CharFormatColor, 6, CharFormatSize, 14},
      {CharFormatColor | CharFormatFace, 6, CharFormatColor, 0},
      {0x08000000u, 0, CharFormatFace, 0},
      {CharFormatAllStyles, 7, CharFormatAllStyles, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.mask);
    auto change = std::make_unique<CCharFormatUndoRecord>();
    change->mask = c.mask;
    change->start = c.start;
    change->end = c.start + 2;
    auto reverse = Reverse(UndoTextCharFormat, scene.box, std::move(change));
    const auto* record = RecordOf<CCharFormatUndoRecord>(reverse);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mask, c.narrowed);
    EXPECT_EQ(record->oldValue, c.value);
    EXPECT_EQ(record->start, c.start);
  }
  // A range that meets no run: the reverse carries no record.
  auto backwards = std::make_unique<CCharFormatUndoRecord>();
  backwards->mask = CharFormatSize;
  backwards->start = 4;
  backwards->end = 2;
  // The range runs from 4 back to 2. The action still gets a reverse, unlike a run index out of
  // range, but one that has nothing to apply.
  auto none = Reverse(UndoTextCharFormat, scene.box, std::move(backwards));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetRecord(), nullptr);
}

TEST_F(UndoReverseText, RunCodesPairUp) {
  // These codes are named after the edit they undo: the insert code takes a run out and the remove
  // code puts one back. The reverse of the insert code therefore has to hold the run itself, its
  // index and the end of the run before it, 5.
  auto removed = Reverse(UndoTextInsertCharRun, scene.box, 1);
  const auto* run = RecordOf<CCharRunUndoRecord>(removed);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(removed->GetCode(), UndoTextRemoveCharRun);
  EXPECT_TRUE(removed->IsCaptured());
  EXPECT_EQ(run->run.get(), scene.block->GetCharRun(1));
  EXPECT_EQ(run->index, 1);
  EXPECT_EQ(run->previousEnd, 5);
  removed.reset();
  EXPECT_EQ(scene.block->GetCharRunCount(), 2) << "the run stays the block's";

  auto paragraph = Reverse(UndoTextInsertParaRun, scene.box, 0);
  ASSERT_NE(RecordOf<CParaRunUndoRecord>(paragraph), nullptr);
  EXPECT_EQ(paragraph->GetCode(), UndoTextRemoveParaRun);
  // The first run has none before it, so its previous end is 0.
  EXPECT_EQ(RecordOf<CParaRunUndoRecord>(paragraph)->previousEnd, 0);

  // The block has two runs, so index 2 is out of range.
  EXPECT_EQ(Reverse(UndoTextInsertCharRun, scene.box, 2), nullptr);

  // Taking the run out again needs its index alone, so the record can be left without a run.
  auto putBack = std::make_unique<CCharRunUndoRecord>();
  putBack->index = 1;
  auto insert = Reverse(UndoTextRemoveCharRun, scene.box, std::move(putBack));
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->GetCode(), UndoTextInsertCharRun);
  EXPECT_EQ(insert->GetValue(), 1);

  // The action would set the end of run 0 to 3; the reverse keeps the present end, 5.
  auto end = std::make_unique<CRunEndUndoRecord>();
  end->index = 0;
  end->end = 3;
  auto ends = Reverse(UndoTextCharRunEnd, scene.box, std::move(end));
  ASSERT_NE(RecordOf<CRunEndUndoRecord>(ends), nullptr);
  EXPECT_EQ(RecordOf<CRunEndUndoRecord>(ends)->end, 5);
}

TEST_F(UndoReverseText, ParagraphAndBlockCodesCaptureTheCurrentValue) {
  scene.block->TopMargin.SetDouble(8);
  scene.block->VerticalAlign.SetValue(2);
  // The range 3 to 4 lies inside the only paragraph, whose alignment, 2, becomes the old value.
  // The range itself is carried over.
  auto para = std::make_unique<CParaFormatUndoRecord>();
  para->start = 3;
  para->end = 4;
  auto aligned = Reverse(TextPropHAlign, scene.box, std::move(para));
  ASSERT_NE(RecordOf<CParaFormatUndoRecord>(aligned), nullptr);
  EXPECT_EQ(RecordOf<CParaFormatUndoRecord>(aligned)->oldValue, 2);
  EXPECT_EQ(RecordOf<CParaFormatUndoRecord>(aligned)->start, 3);

  // The margin is a measure and the alignment a whole number, yet both come back through the same
  // oldValue field, the 2 as 2.0.
  for (const auto& [code, value] : {std::pair{TextPropTopMargin, 8.0}, std::pair{TextPropVerticalAlign, 2.0}}) {
    auto reverse = Reverse(code, scene.box, std::make_unique<CBlockPropertyUndoRecord>());
    ASSERT_NE(RecordOf<CBlockPropertyUndoRecord>(reverse), nullptr) << code;
    EXPECT_EQ(RecordOf<CBlockPropertyUndoRecord>(reverse)->oldValue, value) << code;
  }

  scene.block->TextAngle.SetDouble(0.25);
  auto angle = Reverse(UndoTextAngle, scene.box, std::make_unique<CPointAngleUndoRecord>());
  ASSERT_NE(RecordOf<CPointAngleUndoRecord>(angle), nullptr);
  EXPECT_EQ(RecordOf<CPointAngleUndoRecord>(angle)->angle, 0.25);

  // The angle above is absolute and is captured from the block, but the text origin is moved by an
  // offset, so here the reverse is the action's point with both signs changed.
  auto offset = std::make_unique<CPointAngleUndoRecord>();
  offset->point = CDoublePoint(3, -4);
  auto moved = Reverse(UndoTextOrigin, scene.box, std::move(offset));
  ASSERT_NE(RecordOf<CPointAngleUndoRecord>(moved), nullptr);
  EXPECT_EQ(RecordOf<CPointAngleUndoRecord>(moved)->point.x, -3);
  EXPECT_EQ(RecordOf<CPointAngleUndoRecord>(moved)->point.y, 4);

  // Nothing is read from the text block here: the reverse has the partner code and the same range.
  auto editor = std::make_unique<CEditorRangeUndoRecord>();
  editor->m_Start = 2;
  editor->m_End = 6;
  auto thawed = Reverse(UndoFreezeEditor, scene.box, std::move(editor));
  ASSERT_NE(RecordOf<CEditorRangeUndoRecord>(thawed), nullptr);
  EXPECT_EQ(thawed->GetCode(), UndoRestoreEditor);
  EXPECT_EQ(RecordOf<CEditorRangeUndoRecord>(thawed)->m_End, 6);
}

// ---- Shape geometry ----

class UndoReverseGeometry : public UndoReverse {
 protected:
  // Section 0 is a rectangle of four or more points marked closed; section 1 is an open line with
  // the three rows 0 to 2. The differing closed flags matter for the figure edit test.
  UndoReverseGeometry() {
    shape_scene::AddSection(scene.shape, shape_scene::Rectangle(0, 0, 200, 100), true);
    shape_scene::AddSection(scene.shape, {{0, 0}, {50, 50}, {80, 10}}, false);
    scene.shape->GetSection(0)->m_Closed = 1;
  }
  shape_scene::Scene scene;
};

TEST_F(UndoReverseGeometry, SectionAndRowCodesPairUp) {
  CShapeObject* shape = scene.shape;
  // The width and height are 200 by 100 although the points of section 1 reach no further than 80
  // by 50, so the size recorded is not that of the section being removed.
  auto section = Reverse(UndoRemoveSection, shape, 1);
  const auto* record = RecordOf<SectionRecord>(section);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(section->GetCode(), UndoReinsertSection);
  EXPECT_TRUE(section->IsCaptured());
  EXPECT_EQ(record->section, shape->GetSection(1));
  EXPECT_EQ(record->index, 1);
  EXPECT_EQ(record->width, 200);
  EXPECT_EQ(record->height, 100);
  EXPECT_FALSE(record->ownsSection);
  section.reset();
  EXPECT_EQ(shape->GetGeometrySectionCount(), 2);
  EXPECT_EQ(Reverse(UndoRemoveSection, shape, 2), nullptr);

  auto row = Reverse(UndoDeleteVertex, shape, std::make_unique<RowReference>(1, 2));
  const auto* deletion = RecordOf<RowDeletionRecord>(row);
  ASSERT_NE(deletion, nullptr);
  EXPECT_EQ(row->GetCode(), UndoReinsertRow);
  EXPECT_EQ(deletion->row, shape->GetGeometryRow(1, 2));
  EXPECT_EQ(deletion->rowIndex, 2);
  EXPECT_FALSE(deletion->ownsRows);

  auto reinsert = std::make_unique<SectionRecord>();
  reinsert->index = 1;
  auto removeAgain = Reverse(UndoReinsertSection, shape, std::move(reinsert));
  ASSERT_NE(removeAgain, nullptr);
  EXPECT_EQ(removeAgain->GetCode(), UndoRemoveSection);
  EXPECT_EQ(removeAgain->GetValue(), 1);

  // The record is given a row and its index but no section number. The reverse must still name
  // section 1, the one in which that row lies.
  auto putBack = std::make_unique<RowDeletionRecord>();
  putBack->row = shape->GetGeometryRow(1, 1);
  putBack->rowIndex = 1;
  auto deleteAgain = Reverse(UndoReinsertRow, shape, std::move(putBack));
  ASSERT_NE(RecordOf<RowReference>(deleteAgain), nullptr);
  EXPECT_EQ(deleteAgain->GetCode(), UndoDeleteVertex);
  EXPECT_EQ(RecordOf<RowReference>(deleteAgain)->section, 1);
  EXPECT_EQ(RecordOf<RowReference>(deleteAgain)->row, 1);

  auto type = Reverse(UndoRowType, shape, std::make_unique<RowTypeRecord>(0, 1, 0));
  ASSERT_NE(RecordOf<RowTypeRecord>(type), nullptr);
  EXPECT_EQ(RecordOf<RowTypeRecord>(type)->type, shape->GetGeometryRowType(0, 1));

  auto control = Reverse(UndoRowControl, shape, std::make_unique<RowControlRecord>(0, 1, 2.0, -3.0));
  ASSERT_NE(RecordOf<RowControlRecord>(control), nullptr);
  EXPECT_EQ(RecordOf<RowControlRecord>(control)->dx, -2.0);
  EXPECT_EQ(RecordOf<RowControlRecord>(control)->dy, 3.0);

  // The offsets change sign and the list of points is kept. The closed flags are not inverted but
  // read from the shape: section 0 is closed and section 1 is not, which gives {1, 0} in place of
  // the action's {0, 1}.
  auto figure = std::make_unique<CFigureEditUndoRecord>();
  figure->m_Dx = 4;
  figure->m_Dy = 5;
  figure->m_Points = {{0, 1, 0}, {1, 2, 1}};
  figure->m_Closed = {0, 1};
  auto edited = Reverse(UndoEditFigure, shape, std::move(figure));
  const auto* points = RecordOf<CFigureEditUndoRecord>(edited);
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->m_Dx, -4);
  EXPECT_EQ(points->m_Dy, -5);
  ASSERT_EQ(points->m_Points.size(), 2u);
  EXPECT_EQ(points->m_Points[1].row, 2);
  EXPECT_EQ(points->m_Closed, (std::vector<BYTE>{1, 0})) << "the sections' present closed flags";
}

// Trimming a section's end is reversed by the rows it will take out, in
// section order, borrowed until the trim has been applied; and back.
TEST_F(UndoReverseGeometry, TrimmedEndIsReversedByTheRowsItTakes) {
  CShapeObject* shape = scene.shape;
  // Section 1 has the rows 0, 1 and 2. A trim with the count 1 leaves row 0, so the reverse must
  // list rows 1 and 2 in that order.
  auto trim = Reverse(UndoTruncateSection, shape, std::make_unique<EndTrimRecord>(1, 2, 1));
  const auto* list = RecordOf<RowDeletionList>(trim);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(trim->GetCode(), UndoReinsertRows);
  EXPECT_TRUE(trim->IsCaptured());
  ASSERT_EQ(list->records.size(), 2u);
  EXPECT_EQ(list->records[0]->row, shape->GetGeometryRow(1, 1));
  EXPECT_EQ(list->records[1]->row, shape->GetGeometryRow(1, 2));

  // The record, and with it the list checked above, moves into the new action.
  CUndoAction reinsert(UndoReinsertRows, shape, trim->TakeRecord());
  reinsert.MarkCaptured();  // the rows are still the shape's in this test
  auto again = document->MakeReverseAction(&reinsert);
  const auto* cut = RecordOf<EndTrimRecord>(again);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(again->GetCode(), UndoTruncateSection);
  EXPECT_EQ(cut->section, 1);
  EXPECT_EQ(cut->side, 2);
  // The trim has not been applied, so the section still has its three rows, and 3 is the count
  // captured.
  EXPECT_EQ(cut->count, 3);
}

}  // namespace
