// Topic boxes: the box per element type, its height split, handle points,
// picking, device rectangles, text-box defaults, connection point lookup,
// and damaged topic groups from files answering as plain objects.
#include <gtest/gtest.h>

#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

// Edges come in the order left, right, top, bottom, so this box is 100 wide and 40 high with its
// centre at (150, 70). The topic tests below derive their expected numbers from it.
constexpr CDoubleRect kText(100, 200, 50, 90);

// Compares edge by edge with non-fatal checks, so one failure still reports the other edges.
// Callers wrap it in SCOPED_TRACE where a loop would hide which case failed.
void ExpectBox(const CDoubleRect& expected, const CDoubleRect& actual) {
  EXPECT_DOUBLE_EQ(expected.left, actual.left);
  EXPECT_DOUBLE_EQ(expected.right, actual.right);
  EXPECT_DOUBLE_EQ(expected.top, actual.top);
  EXPECT_DOUBLE_EQ(expected.bottom, actual.bottom);
}

// Each case gets a fresh page. For type 3 the end x of 80 lies left of 100 and becomes the left
// edge; for type 2 the end x of 230 passes 200 and becomes the right edge, while its y of 10
// leaves the top at 50. For type 11 the end lies inside the box and changes nothing.
TEST(TopicBoxesGeometry, BoxPerElementType) {
  struct Case {
    int type;
    CDoublePoint end;
    CDoubleRect box;
  } cases[] = {
      // The branch end widens the text figure's box sideways only.
      {3, {80, 70}, {80, 200, 50, 90}},
      {2, {230, 10}, {100, 230, 50, 90}},
      {11, {150, 70}, kText},
      // The outline figure's box; the branch end plays no part.
      {14, {0, 0}, kText},
      {17, {500, 500}, kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    KindsPage page;
    TestGroup* topic = PlaceTopic(page.root, c.type, 1, kText, c.end);
    // Starts with values no case expects, so a call that leaves the box untouched fails the
    // comparison.
    CDoubleRect box(-1, -1, -1, -1);
    topic->GetBranchGeometry(box);
    ExpectBox(c.box, box);
  }
}

// PlaceBox takes left, top, width and height, unlike CDoubleRect: 10, 20, 30, 80 gives the edges
// 10 to 40 and 20 to 100. The height of 80 is split evenly into 40 and 40. The first member is
// made far larger, so counting it would show in the box.
TEST(TopicBoxesGeometry, OutlineFigureIsTheSecondMember) {
  KindsPage page;
  TestGroup* topic = PlaceTopic(page.root, 14, 1, kText, {});
  PlaceBox(*topic->m_Members[0], 0, 0, 1000, 1000);  // the frame does not count
  PlaceBox(*topic->m_Members[1], 10, 20, 30, 80);
  CDoubleRect box;
  topic->GetBranchGeometry(box);
  ExpectBox(CDoubleRect(10, 40, 20, 100), box);
  double first = -1;
  double second = -1;
  EXPECT_DOUBLE_EQ(80, topic->SplitTopicHeight(&first, &second));
  EXPECT_DOUBLE_EQ(40, first);
  EXPECT_DOUBLE_EQ(40, second);
}

// The symbol covers 60 to 80 by 40 to 60 and the figure 100 to 200 by 50 to 90, which unite to 60
// to 200 by 40 to 90. Unlike the outline figure's height, the whole height of 50 goes to the
// second part and the first gets 0.
TEST(TopicBoxesGeometry, BodyWithSymbolsIsUnitedAndTextFigureFoundInIt) {
  KindsPage page;
  FakeTextBlock text;
  auto* topic = page.root.Add<TestGroup>(1);
  topic->SetElementType(3);
  for (int i = 0; i < 2; ++i) topic->AddControlRow(new CControlRow);
  auto* body = topic->Add<TestGroup>();
  auto* symbol = body->Add<TestBox>();
  auto* figure = body->Add<TestBox>();
  figure->m_pText = &text;
  PlaceBox(*figure, 100, 50, 100, 40);
  PlaceBox(*symbol, 60, 40, 20, 20);
  // Control row 1 holds the branch end. At (150, 70) it lies within the united box, so any
  // widening seen would be wrong.
  topic->GetControlRow(1)->X.SetDouble(150);
  topic->GetControlRow(1)->Y.SetDouble(70);
  // The body's own bounds: what a group keeps of its members.
  body->SetBoundsCorners(CDoublePoint(60, 40), CDoublePoint(200, 90));
  CDoubleRect box;
  topic->GetBranchGeometry(box);
  ExpectBox(CDoubleRect(60, 200, 40, 90), box);
  double first = -1;
  double second = -1;
  EXPECT_DOUBLE_EQ(50, topic->SplitTopicHeight(&first, &second));
  EXPECT_DOUBLE_EQ(0, first);
  EXPECT_DOUBLE_EQ(50, second);
}

// The two calls treat their outputs differently: GetBranchGeometry leaves the caller's box as it
// was, while SplitTopicHeight overwrites both parts with 0. Either part may be passed as null.
TEST(TopicBoxesGeometry, PlainObjectsHaveNoBranchBox) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  PlaceBox(*box, 0, 0, 50, 80);
  CDoubleRect out(1, 2, 3, 4);
  box->GetBranchGeometry(out);
  ExpectBox(CDoubleRect(1, 2, 3, 4), out);
  double first = -1;
  double second = -1;
  EXPECT_DOUBLE_EQ(0, box->SplitTopicHeight(&first, &second));
  EXPECT_DOUBLE_EQ(0, first);
  EXPECT_DOUBLE_EQ(0, second);
  EXPECT_DOUBLE_EQ(0, box->SplitTopicHeight(nullptr, nullptr));
}

// Handles run from the left top corner down the left side, along the bottom, up the right side and
// back to the top middle. The box is the widened one, 80 to 200, so the middle handles sit at x =
// 140 rather than at the text figure's 150.
TEST(TopicBoxesHandles, TopicHandlesComeFromItsBox) {
  KindsPage page;
  TestGroup* topic = PlaceTopic(page.root, 3, 1, kText, {80, 70});
  const CDoublePoint expected[8] = {{80, 50},  {80, 70},  {80, 90},  {140, 90},
                                    {200, 90}, {200, 70}, {200, 50}, {140, 50}};
  for (int i = 0; i < 8; ++i) {
    const CDoublePoint p = topic->GetHandlePoint(i, nullptr);
    EXPECT_DOUBLE_EQ(expected[i].x, p.x) << i;
    EXPECT_DOUBLE_EQ(expected[i].y, p.y) << i;
  }
  // An index outside 0 to 7 yields the point (0, 0) instead of reading past the handles.
  for (int outside : {-1, 8, 9}) {
    const CDoublePoint p = topic->GetHandlePoint(outside, nullptr);
    EXPECT_EQ(0, p.x);
    EXPECT_EQ(0, p.y);
  }
}

TEST(TopicBoxesHandles, PlainObjectHandlesAreItsShapePointsOnThePage) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  PlaceBox(*box, 10, 20, 40, 60);
  box->m_Cells.Angle.SetDouble(0.5 * 3.14159265358979323846);  // a quarter turn about the left top
  // Handle 4 is the corner (40, 60) in the box's own frame. The quarter turn takes it to (-60,
  // 40), and adding the origin (10, 20) gives (-50, 60).
  const CDoublePoint rightBottom = box->GetHandlePoint(4, nullptr);
  EXPECT_NEAR(10 - 60, rightBottom.x, 1e-9);
  EXPECT_NEAR(20 + 40, rightBottom.y, 1e-9);
  // In the frame of another object: the page point seen from there.
  auto* reference = page.root.Add<TestBox>(2);
  PlaceBox(*reference, 100, 100, 10, 10);
  const CDoublePoint local = box->GetHandlePoint(0, reference);
  EXPECT_NEAR(-90, local.x, 1e-9);
  EXPECT_NEAR(-80, local.y, 1e-9);
}

// Later entries in the list lie on top, and the third argument names an object to pass over, which
// lets a caller reach what lies beneath. The relationship is last and covers every probed point,
// yet its element type keeps it from being picked; (180, 180) lies in it alone and finds nothing.
TEST(TopicBoxesPicking, TopmostVisibleNonRelationshipIsFound) {
  KindsPage page;
  auto* below = page.root.Add<TestBox>(1);
  auto* above = page.root.Add<TestBox>(2);
  auto* relationship = page.root.Add<TestBox>(3);
  PlaceBox(*below, 0, 0, 100, 100);
  PlaceBox(*above, 50, 50, 100, 100);
  PlaceBox(*relationship, 0, 0, 200, 200);
  relationship->SetElementType(21);
  CMapObjectArray list;
  for (CMapObject* member : page.root.m_Members) list.Add(member);

  EXPECT_EQ(0, relationship->ContainsPoint(CDoublePoint(60, 60)));
  EXPECT_EQ(above, CMapObject::FindChildAt(list, CDoublePoint(60, 60), nullptr));
  EXPECT_EQ(below, CMapObject::FindChildAt(list, CDoublePoint(60, 60), above));
  EXPECT_EQ(below, CMapObject::FindChildAt(list, CDoublePoint(10, 10), nullptr));
  EXPECT_EQ(nullptr, CMapObject::FindChildAt(list, CDoublePoint(180, 180), nullptr));
  EXPECT_EQ(nullptr, CMapObject::FindChildAt(CMapObjectArray(), CDoublePoint(60, 60), nullptr));
}

TEST(TopicBoxesPicking, TopicIsPickedByItsBranchBox) {
  KindsPage page;
  TestGroup* topic = PlaceTopic(page.root, 3, 1, kText, {80, 70});
  CMapObjectArray list;
  list.Add(topic);
  // Inside the widening to the branch end, not on any figure.
  EXPECT_EQ(topic, CMapObject::FindChildAt(list, CDoublePoint(85, 60), nullptr));
  // The edge has a small tolerance: a billionth of a unit outside still counts as inside, a
  // hundredth does not.
  EXPECT_EQ(1, topic->ContainsPoint(CDoublePoint(80 - 1e-9, 90 + 1e-9)));
  EXPECT_EQ(0, topic->ContainsPoint(CDoublePoint(79.99, 60)));
  EXPECT_EQ(0, topic->ContainsPoint(CDoublePoint(150, 90.01)));
}

// At 0.4 the edges 80, 200, 50 and 90 become 32, 80, 20 and 36, so the device rectangle also
// includes the widening to the branch end.
TEST(TopicBoxesDevice, RectanglesInPixels) {
  KindsPage page;
  // 0.4 pixels per unit at the context's defaults.
  TestGroup* topic = PlaceTopic(page.root, 3, 1, kText, {80, 70});
  RECT rect{};
  topic->GetDeviceBounds(&rect);
  EXPECT_EQ(32, rect.left);
  EXPECT_EQ(80, rect.right);
  EXPECT_EQ(20, rect.top);
  EXPECT_EQ(36, rect.bottom);

  // A vertical line of no width still covers one pixel column.
  auto* line = page.root.Add<TestLine>(2);
  PlaceBox(*line, 100, 0, 0, 100);
  line->GetDeviceBounds(&rect);
  EXPECT_EQ(40, rect.left);
  EXPECT_EQ(41, rect.right);
  EXPECT_EQ(0, rect.top);
  EXPECT_EQ(40, rect.bottom);
}

// An object without a text block answers with the defaults 20 and 400 at this resolution. With
// one, the resolution is handed on to it: 96 / 4 = 24 and 96 * 2 = 192.
TEST(TopicBoxesText, SizesInPixelsWithAndWithoutText) {
  struct SizedText : FakeTextBlock {
    int GetHeightInPixels(double resolution) override { return static_cast<int>(resolution / 4); }
    int GetWidthInPixels(double resolution) override { return static_cast<int>(resolution * 2); }
  } text;
  KindsPage page;
  auto* plain = page.root.Add<TestBox>(1);
  EXPECT_EQ(20, plain->GetTextHeightInPixels(96));
  EXPECT_EQ(400, plain->GetTextWidthInPixels(96));
  plain->m_pText = &text;
  EXPECT_EQ(24, plain->GetTextHeightInPixels(96));
  EXPECT_EQ(192, plain->GetTextWidthInPixels(96));
}

// The result is the row's index, or -1. The cells are matched by address and by role, so an X and
// a Y from different rows, the right pair swapped, or null pointers all find nothing.
TEST(TopicBoxesConnectionPoints, FoundByBothCellsOfOneRow) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  for (int i = 0; i < 3; ++i) box->AddConnectionPoint(new CConnectionPointRow);
  CConnectionPointRow* second = box->GetConnectionPoint(1);
  EXPECT_EQ(1, box->FindConnectionPoint(&second->X, &second->Y));
  EXPECT_EQ(-1, box->FindConnectionPoint(&box->GetConnectionPoint(0)->X, &second->Y));
  EXPECT_EQ(-1, box->FindConnectionPoint(&second->Y, &second->X));
  EXPECT_EQ(-1, box->FindConnectionPoint(nullptr, nullptr));
}

// Files may hold topic groups with too few members or control rows; such a
// group answers as a plain object instead of reading past what it holds.
TEST(TopicBoxesDamaged, DamagedTopicsAnswerAsPlainObjects) {
  // Each kind of damage is done to a topic that PlaceTopic built whole, so the element type still
  // claims a topic while the parts it relies on are gone.
  enum Damage { FewMembers, NoMembers, OneControlRow, NoControlRows };
  struct Case {
    int type;
    Damage damage;
  } cases[] = {{14, FewMembers}, {12, NoMembers}, {3, NoMembers}, {3, OneControlRow}, {16, NoControlRows}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " damage " << c.damage);
    KindsPage page;
    TestGroup* topic = PlaceTopic(page.root, c.type, 1, kText, {80, 70});
    switch (c.damage) {
      case FewMembers:
        // The member is deleted before its pointer is dropped from the array, so the group is left
        // with no dangling entry.
        delete topic->m_Members.back();
        topic->m_Members.pop_back();
        break;
      case NoMembers:
        while (!topic->m_Members.empty()) {
          delete topic->m_Members.back();
          topic->m_Members.pop_back();
        }
        break;
      case OneControlRow:
      case NoControlRows:
        // Rows go from the end, so OneControlRow keeps row 0 and loses row 1, the one that carries
        // the branch end.
        while (topic->GetControlRowCount() > (c.damage == OneControlRow ? 1 : 0)) {
          delete topic->m_ControlRows[topic->GetControlRowCount() - 1];
          topic->m_ControlRows.RemoveAt(topic->GetControlRowCount() - 1);
        }
        break;
    }
    topic->UpdateHandlePoints();
    EXPECT_FALSE(topic->IsIntactTopic());
    // Four distinct values show that the box comes back untouched, as for a plain object.
    CDoubleRect box(1, 2, 3, 4);
    topic->GetBranchGeometry(box);
    ExpectBox(CDoubleRect(1, 2, 3, 4), box);
    EXPECT_DOUBLE_EQ(0, topic->SplitTopicHeight(nullptr, nullptr));
    // This is the centre of kText, a point that an intact topic of type 3 contains.
    EXPECT_EQ(0, topic->ContainsPoint(CDoublePoint(150, 70)));
    const CDoublePoint p = topic->GetHandlePoint(4, nullptr);
    EXPECT_DOUBLE_EQ(100, p.x);  // the group's own shape point (its Width)
    RECT rect{};
    topic->GetDeviceBounds(&rect);
    EXPECT_LE(rect.left + 1, rect.right);
    // Children hang on its centre, as on any plain object.
    EXPECT_EQ(0, topic->GetBranchConnectionPoint());
    EXPECT_TRUE(topic->GetConnectionPoint(0)->X.HasKind(CellScaledReference));
    // Half of the group's Width of 100, held as a proportional cell.
    EXPECT_DOUBLE_EQ(50, topic->GetConnectionPoint(0)->X.GetDouble());
    double left = 1, right = 2;
    // Bounds that are asked for keep their values, and the vertical ones may be null.
    topic->ExtendTopicBounds(&left, nullptr, &right, nullptr);
    EXPECT_EQ(1, left);
    EXPECT_EQ(2, right);
    auto* picture = page.root.Add<TestBox>(2);
    picture->SetAttachedTo(topic, false);
    // An attached picture has no topic box to follow, so the call reports false and writes no
    // formula into its origin.
    EXPECT_FALSE(picture->FollowAttachTarget());
    EXPECT_TRUE(picture->m_Cells.OriginX.GetFormula().IsEmpty());
  }
}

}  // namespace
