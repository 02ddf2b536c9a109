// Objects attached to topics: the drawing-order fix and the lists, formulas
// that follow the topic's branch end through the formula engine, link
// lines, extents, and the priority and number symbols of a topic.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/support/FakeSymbolTable.h"
#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

// The group starts as before, topic 2, topic 3, picture at indexes 0 to 3. Attaching puts the
// picture just beneath the lowest topic, at index 1, and the single undo entry holds index 3, the
// place it came from.
TEST(AttachmentsOrder, AttachedObjectsGoBeneathTheFirstTopicOnce) {
  TopicPage page;
  auto* before = page.root.Add<TestBox>(1);
  TestGroup* topic = PlaceTopic(page.root, 3, 2, CDoubleRect(0, 100, 0, 40), CDoublePoint(0, 20));
  PlaceTopic(page.root, 3, 3, CDoubleRect(0, 100, 100, 140), CDoublePoint(0, 120));
  auto* picture = page.root.Add<TestBox>(4);
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  picture->SetAttachedTo(topic, true);
  // ASSERT ends the test here if nothing was recorded, since the next lines read entry 0.
  ASSERT_EQ(1, step->GetSize());
  EXPECT_EQ(UndoIndexInGroup, step->GetAt(0)->GetCode());
  EXPECT_EQ(3, step->GetAt(0)->GetValue());
  EXPECT_EQ(1, picture->GetIndexInGroup());
  EXPECT_EQ(0, before->GetIndexInGroup());
  EXPECT_EQ(24, picture->GetElementType());
  EXPECT_EQ(topic, picture->m_pAttachedTo);
  // Already beneath every topic: nothing moves or is recorded.
  before->SetAttachedTo(topic, true);
  EXPECT_EQ(1, step->GetSize());
  EXPECT_EQ(0, before->GetIndexInGroup());
  ASSERT_NE(nullptr, topic->m_pAttachedObjects);
  EXPECT_EQ(2, topic->m_pAttachedObjects->GetSize());
  // The picture is already in the list, so a second add is refused.
  EXPECT_FALSE(topic->AddAttached(picture));
  page.drawing.GetUndoList()->DiscardStep();

  // Detaching clears the role and keeps the display flags; the last one
  // out frees the list.
  picture->m_TypeWord |= 0x3;
  picture->SetAttachedTo(nullptr, true);
  EXPECT_EQ(0, picture->GetElementType());
  EXPECT_EQ(0x7u, picture->m_TypeWord);
  EXPECT_FALSE(topic->RemoveAttached(picture));
  before->SetAttachedTo(nullptr, false);
  EXPECT_EQ(nullptr, topic->m_pAttachedObjects);
}

// The topic is member 0 of the root and the picture member 1 of an inner group, so comparing their
// indexes would mean nothing and no move is recorded. The attachment itself still happens: the
// picture takes type 24 and enters the topic's list.
TEST(AttachmentsOrder, ATargetInAnotherGroupNeverReordersTheDrawing) {
  TopicPage page;
  TestGroup* topic = PlaceTopic(page.root, 3, 2, CDoubleRect(0, 100, 0, 40), CDoublePoint(0, 20));
  auto* inner = page.root.Add<TestGroup>(3);
  inner->Add<TestBox>(4);
  auto* picture = inner->Add<TestBox>(5);
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  picture->SetAttachedTo(topic, true);
  EXPECT_EQ(0, step->GetSize());
  EXPECT_EQ(1, picture->GetIndexInGroup());
  EXPECT_EQ(24, picture->GetElementType());
  EXPECT_EQ(1, topic->m_pAttachedObjects->GetSize());
  page.drawing.GetUndoList()->DiscardStep();
}

// A topic (id 2) whose branch runs right from (0, 0) to (100, 50).
class AttachmentsFollow : public ::testing::Test {
 protected:
  void SetUp() override {
    topic = PlaceTopic(page.root, 3, 2, CDoubleRect(100, 200, 30, 70), CDoublePoint(100, 50));
  }
  // Control row 0 holds the branch's begin and row 1 its end. Moving the end's x from 100 to -100
  // puts it left of the begin at 0, which flips the X2>=X1 test in the formulas.
  void TurnLeft() { topic->GetControlRow(1)->X.SetDouble(-100); }
  TopicPage page;
  TestGroup* topic = nullptr;
};

// Offsets are measured from the branch end (100, 50): x is 130 - 100 = 30 and y is 45 - 50 = -5.
// Only x mirrors: once the end is at (-100, 80), the picture lands at -100 - 30 = -130 and 80 - 5
// = 75.
TEST_F(AttachmentsFollow, APictureKeepsItsOffsetAndMirrorsWithTheTopic) {
  auto* picture = page.root.Add<TestBox>(3);
  picture->m_Cells.OriginX.SetDouble(130);
  picture->m_Cells.OriginY.SetDouble(45);
  picture->SetAttachedTo(topic, false);
  ASSERT_TRUE(picture->FollowAttachTarget());
  CCell& x = picture->m_Cells.OriginX;
  CCell& y = picture->m_Cells.OriginY;
  // Formulas count control rows from 1, so X2 and Y2 belong to GetControlRow(1). The text is
  // compared whole, including the six decimals and the "+-" that a negative y offset leaves.
  EXPECT_EQ(CString("_IF(ObjID2.Controls.X2>=ObjID2.Controls.X1;ObjID2._WorldX(ObjID2.Controls.X2;ObjID2.Controls.Y2)+"
                    "30.000000;ObjID2._WorldX(ObjID2.Controls.X2;ObjID2.Controls.Y2)-30.000000)"),
            x.GetFormula());
  EXPECT_EQ(CString("ObjID2._WorldY(ObjID2.Controls.X2;ObjID2.Controls.Y2)+-5.000000"), y.GetFormula());
  // Evaluating before the topic changes must give back the old position: following alone does not
  // move the picture.
  x.ForceEvaluate();
  y.ForceEvaluate();
  EXPECT_DOUBLE_EQ(130, x.GetDouble());
  EXPECT_DOUBLE_EQ(45, y.GetDouble());
  TurnLeft();
  topic->GetControlRow(1)->Y.SetDouble(80);
  x.ForceEvaluate();
  y.ForceEvaluate();
  EXPECT_DOUBLE_EQ(-130, x.GetDouble());
  EXPECT_DOUBLE_EQ(75, y.GetDouble());
}

// Each end of the line is handled separately, and so is each cell of a free end: a cell that
// already has a formula keeps it. In the cases here the call returns true when some cell receives
// a formula and false when none does.
TEST_F(AttachmentsFollow, LinesFollowOnlyWithTheirFreeEnds) {
  auto* line = page.root.Add<TestLine>(3);
  auto* anchor = page.root.Add<TestBox>(4);
  line->LineEnds().BeginX.SetDouble(10);
  line->LineEnds().EndX.SetDouble(160);
  line->LineEnds().EndY.SetDouble(60);
  line->m_pGluedBegin = anchor;
  line->SetAttachedTo(topic, false);
  ASSERT_TRUE(line->FollowAttachTarget());
  EXPECT_TRUE(line->PeekLineEnds().BeginX.GetFormula().IsEmpty());
  EXPECT_TRUE(line->PeekLineEnds().BeginY.GetFormula().IsEmpty());
  line->LineEnds().EndX.ForceEvaluate();
  line->LineEnds().EndY.ForceEvaluate();
  EXPECT_DOUBLE_EQ(160, line->PeekLineEnds().EndX.GetDouble());
  EXPECT_DOUBLE_EQ(60, line->PeekLineEnds().EndY.GetDouble());
  // Glued at both ends, or a formula already there: left alone.
  line->LineEnds().EndY.SetFormula("Height");
  line->m_pGluedEnd = anchor;
  EXPECT_FALSE(line->FollowAttachTarget());
  line->m_pGluedBegin = nullptr;
  line->m_pGluedEnd = nullptr;
  line->LineEnds().BeginX.SetFormula("Width");
  // Both ends are free now, but BeginY is the one cell without a formula: BeginX has Width, EndX
  // the formula from the first call, EndY Height. That one cell is enough for a true result.
  ASSERT_TRUE(line->FollowAttachTarget());
  EXPECT_EQ(CString("Width"), line->PeekLineEnds().BeginX.GetFormula());
  EXPECT_EQ(CString("Height"), line->PeekLineEnds().EndY.GetFormula());
  EXPECT_FALSE(line->PeekLineEnds().BeginY.GetFormula().IsEmpty());
  // Not attached, or attached to something that is no topic.
  auto* loose = page.root.Add<TestBox>(5);
  EXPECT_FALSE(loose->FollowAttachTarget());
  loose->SetAttachedTo(anchor, false);
  EXPECT_FALSE(loose->FollowAttachTarget());
}

TEST_F(AttachmentsFollow, LinkLinesRunFromTheTopicsMiddle) {
  CDC dc;
  dc.Attach(CreateRecordingDC(400, 400));
  page.context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
  auto* picture = page.root.Add<TestBox>(3);
  picture->m_Cells.OriginX.SetDouble(300);
  picture->m_Cells.OriginY.SetDouble(100);
  auto* line = page.root.Add<TestLine>(4);
  line->LineEnds().BeginX.SetDouble(0);
  line->LineEnds().EndX.SetDouble(500);
  line->LineEnds().EndY.SetDouble(500);
  line->m_pGluedBegin = picture;
  picture->DrawAttachmentLinks();  // not attached yet
  picture->SetAttachedTo(topic, false);
  line->SetAttachedTo(topic, false);
  // Both links start at the middle of the topic's box, (150, 50), which is pixel (60, 20). The
  // picture's link goes to its origin (300, 100), pixel (120, 40); the line's goes to its free end
  // (500, 500), pixel (200, 200). The earlier call, made while unattached, adds nothing to the
  // record.
  picture->DrawAttachmentLinks();
  line->DrawAttachmentLinks();
  // 0.4 pixels per unit: the topic's box (100..200, 30..70) is 40..80,
  // 12..28; the line's glued begin gets none.
  EXPECT_EQ(GetRecordedCalls(dc.m_hDC),
            (std::vector<std::string>{"MoveTo(60,20)", "LineTo(120,40) pen(solid,0,#000000)", "MoveTo(60,20)",
                                      "LineTo(200,200) pen(solid,0,#000000)"}));
  // dc is a local of this test and is destroyed before the fixture's page, whose context owns the
  // device, so the device has to let go of it first.
  static_cast<CGdiOutputDevice*>(page.context.GetOutputDevice())->SetDC(nullptr);
}

// The picture covers x 250..280 and y -40..-20, so it pulls the top up to -40 and the right side
// out to 280, while left and bottom keep the topic's own values.
TEST_F(AttachmentsFollow, ExtentsCountAttachedObjectsAndTheSubtree) {
  auto* picture = page.root.Add<TestBox>(3);
  PlaceBox(*picture, 250, -40, 30, 20);
  picture->SetAttachedTo(topic, false);
  double left = 100, top = 30, right = 200, bottom = 70;
  topic->ExtendTopicBounds(&left, &top, &right, &bottom);
  EXPECT_DOUBLE_EQ(100, left);
  EXPECT_DOUBLE_EQ(-40, top);
  EXPECT_DOUBLE_EQ(280, right);
  EXPECT_DOUBLE_EQ(70, bottom);
  topic->ExtendTopicBounds(nullptr, nullptr, nullptr, nullptr);

  TestGroup* child = PlaceTopic(page.root, 3, 4, CDoubleRect(300, 400, 150, 190), CDoublePoint(300, 170));
  ASSERT_TRUE(topic->AddChildNoUndo(child, false));
  double range[2] = {0, 0};
  bool first = true;
  // One walk covers both kinds of dependents: -40 is the top of the attached picture, 190 the
  // bottom of the child topic.
  topic->GetSubtreeExtent(range, first);
  EXPECT_FALSE(first);
  EXPECT_DOUBLE_EQ(-40, range[0]);
  EXPECT_DOUBLE_EQ(190, range[1]);
}

// A sub-tree's extent spans its topics' boxes as layout sees them: the
// branch end widens a box sideways only, and an outlined topic spans its
// outline figure. Each walk measures its own sub-tree, whatever walks came
// before it.
TEST(SubtreeExtents, SpanTheTopicBoxesOfEachWalk) {
  TopicPage page;
  // A plain topic whose branch end lies far above and left of its text.
  TestGroup* plain = PlaceTopic(page.root, 3, 2, CDoubleRect(100, 200, 30, 70), CDoublePoint(-500, -900));
  TestGroup* outlined = PlaceTopic(page.root, 14, 3, CDoubleRect(300, 400, 150, 190), CDoublePoint(300, 170));
  // Member 1 is the outline figure. At y 120 and 100 high it spans 120..220, more than the text's
  // 150..190, so the result tells which of the two was measured.
  PlaceBox(*outlined->m_Members[1], 290, 120, 130, 100);
  auto extent = [](CMapObject* topic) {
    double range[2] = {0, 0};
    // Marks the range as still empty, so that its starting zeros do not count: with them, 30..70
    // would come out as 0..70. The walk clears the flag once it has stored a box.
    bool first = true;
    topic->GetSubtreeExtent(range, first);
    EXPECT_FALSE(first);
    return std::vector<double>{range[0], range[1]};
  };
  // The same heights as GetBranchGeometry reports them, so the tests below hold the walk against
  // layout's box as well as against fixed numbers.
  auto heights = [](CMapObject* topic) {
    CDoubleRect box;
    topic->GetBranchGeometry(box);
    return std::vector<double>{box.top, box.bottom};
  };
  EXPECT_EQ(heights(plain), extent(plain));
  EXPECT_EQ((std::vector<double>{30, 70}), extent(plain));
  EXPECT_EQ(heights(outlined), extent(outlined));
  EXPECT_EQ((std::vector<double>{120, 220}), extent(outlined));

  ASSERT_TRUE(plain->AddChildNoUndo(outlined, false));
  // The union of 30..70 and 120..220. The walks that follow show that the child's own extent stays
  // 120..220 after its parent's larger one, and that repeating the parent's walk changes nothing.
  EXPECT_EQ((std::vector<double>{30, 220}), extent(plain));
  EXPECT_EQ((std::vector<double>{120, 220}), extent(outlined));
  EXPECT_EQ((std::vector<double>{30, 220}), extent(plain));
}

TEST_F(AttachmentsFollow, OutlinedTopicsWidenByTheirOutlineFigure) {
  TestGroup* outlined = PlaceTopic(page.root, 14, 5, CDoubleRect(0, 50, 0, 50), CDoublePoint());
  // The outline starts at x -30 and is 200 wide, so it ends at 170 and passes the 0..50 text on
  // both sides.
  PlaceBox(*outlined->m_Members[1], -30, 0, 200, 50);
  double left = 0, right = 50;
  outlined->ExtendTopicBounds(&left, nullptr, &right, nullptr);
  EXPECT_DOUBLE_EQ(-30, left);
  EXPECT_DOUBLE_EQ(170, right);
  // Damaged: two members only; the second is not read as an outline.
  delete outlined->m_Members.back();
  outlined->m_Members.pop_back();
  left = 0;
  right = 50;
  outlined->ExtendTopicBounds(&left, nullptr, &right, nullptr);
  EXPECT_DOUBLE_EQ(0, left);
  EXPECT_DOUBLE_EQ(50, right);
}

// Symbols are members of a topic's body, after its text figure.
struct SymbolTopic {
  // Builds the nesting that the symbol tests rely on: the topic holds the body, the body holds the
  // text figure as member 0 and the symbols from index 1 on, in list order. An empty list leaves
  // just the text figure.
  explicit SymbolTopic(std::initializer_list<int> elementTypes) {
    topic = page.root.Add<TestGroup>(1);
    topic->SetElementType(3);
    for (int i = 0; i < 2; ++i) topic->AddControlRow(new CControlRow);
    body = topic->Add<TestGroup>(2);
    body->Add<TestBox>(3);
    int id = 4;
    for (int type : elementTypes) body->Add<TestBox>(id++)->SetElementType(type);
  }
  TopicPage page;
  TestGroup* topic = nullptr;
  TestGroup* body = nullptr;
};

TEST(AttachmentsSymbols, PriorityAndNumberComeFromTheFirstSymbolOfTheirKind) {
  FakeSymbolTable table;
  // The value Enter returns serves below as the element type that makes a body member this symbol.
  const int right = table.Enter(9, 5);     // priority 2
  const int up = table.Enter(8, 3);        // priority 3
  const int down = table.Enter(10, 4);     // priority 1
  const int four = table.Enter(40, -9);    // number 4
  const int seven = table.Enter(43, -12);  // number 7
  const int bulb = table.Enter(0, 0);
  // Without a symbol of the kind, priority reads 0 and number reads 10. When two of a kind are
  // present the earlier member decides: right before up gives 2, and seven before four gives 7.
  struct Case {
    std::vector<int> symbols;
    int priority;
    int number;
  } cases[] = {
      {{right, up}, 2, 10},
      {{bulb, down, seven, four}, 1, 7},
      {{}, 0, 10},
      {{bulb, 24, 25, 400, -1}, 0, 10},  // outside the table: no symbol
      {{four}, 0, 4},
  };
  for (const Case& c : cases) {
    SymbolTopic topic({});
    // Ids go on from 4 because SymbolTopic has already given 1 to 3 to the topic, its body and the
    // text figure.
    int id = 4;
    for (int type : c.symbols) topic.body->Add<TestBox>(id++)->SetElementType(type);
    EXPECT_EQ(c.priority, topic.topic->GetPrioritySymbol());
    EXPECT_EQ(c.number, topic.topic->GetNumberSymbol());
  }
  // Without a body there is nothing to find.
  TopicPage page;
  auto* plain = page.root.Add<TestBox>(1);
  EXPECT_EQ(0, plain->GetPrioritySymbol());
  EXPECT_EQ(10, plain->GetNumberSymbol());
}

TEST(AttachmentsSymbols, CollectSymbolsFillsEmptyEntriesOnly) {
  SymbolTopic topic({30, 26, 30, 90});
  // A symbol's entry is its type minus 25: 30 goes to entry 5 and 26 to entry 1. Type 90 would
  // need entry 65, beyond the length of 10, and the second 30 finds entry 5 taken and leaves it
  // alone.
  CMapObject* table[10] = {};
  EXPECT_TRUE(topic.topic->CollectSymbols(table, 10));
  EXPECT_EQ(topic.body->GetMember(1), table[5]);  // the first of type 30
  EXPECT_EQ(topic.body->GetMember(2), table[1]);
  // With a length of 1, entries 5, 1 and 65 all fall outside, so nothing is stored and the result
  // is false.
  CMapObject* none[1] = {};
  EXPECT_FALSE(topic.topic->CollectSymbols(none, 1));
  topic.topic->SetElementType(23);
  EXPECT_FALSE(topic.topic->CollectSymbols(table, 10));
}

}  // namespace
