// A group's bounds around its children, fitting its frame to them, legend
// rows, branch decorations and a topic's number object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "objects/group/CGroupObject.h"
#include "core/IMapOperations.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/shell/Resources.h"
#include "tests/support/MapObjectKinds.h"
#include "tests/support/ShapeObjectKinds.h"

namespace {

using mapobject_kinds::KindsContext;
using mapobject_kinds::TestBox;
using mapobject_kinds::TestGuide;

// A page whose root is a real group.
struct LayoutPage : mapobject_kinds::KindsPageOf<CGroupObject> {

  template <class T>
  T* Add(CMapObject& group, T* child, int id) {
    child->SetObjectId(id);
    child->SetGroup(&group);
    child->SetPageContext(&context);
    group.InsertMember(group.GetMemberCount(), child);
    const CPointTransform frame = group.GetLocalFrame();
    child->SetWorldTransform(&frame);
    return child;
  }
  // A box of the element type at a place of its group, w × h.
  TestBox* AddBox(CMapObject& group, int id, double x, double y, double w, double h, int elementType = 0) {
    auto* box = Add(group, new TestBox, id);
    box->SetElementType(elementType);
    box->m_Cells.OriginX.SetDouble(x);
    box->m_Cells.OriginY.SetDouble(y);
    box->m_Cells.Width.SetDouble(w);
    box->m_Cells.Height.SetDouble(h);
    return box;
  }
  CGroupObject* AddGroup(CMapObject& parent, int id, int elementType) {
    auto* group = Add(parent, new CGroupObject, id);
    group->SetElementType(elementType);
    return group;
  }
  static CDoublePoint PageOf(const CMapObject* object, double x, double y) {
    CDoublePoint page;
    object->LocalToWorld(&page, CDoublePoint(x, y));
    return page;
  }
};

// ---- Repaints ----

// A topic-like group turned half round, a group inside it and boxes, one
// with a connection point: repainting its area again at once adds nothing,
// and the pending pass that asks for the area before and after with no step
// between leaves what one repaint leaves.
TEST(GroupLayout, ARepaintRepeatedWithNothingBetweenLeavesTheSameAreaAndExtents) {
  LayoutPage p;
  CGroupObject* topic = p.AddGroup(p.root, 1, 0);
  topic->m_Cells.OriginX.SetDouble(400);
  topic->m_Cells.OriginY.SetDouble(300);
  topic->m_Cells.Width.SetDouble(120);
  topic->m_Cells.Height.SetDouble(40);
  topic->m_Cells.Angle.SetDouble(M_PI);
  topic->SetBoundsCorners(CDoublePoint(280, 260), CDoublePoint(400.5, 300));
  CGroupObject* inner = p.AddGroup(*topic, 2, 0);
  inner->m_Cells.Width.SetDouble(30);
  inner->m_Cells.Height.SetDouble(10);
  inner->SetBoundsCorners(CDoublePoint(300, 270), CDoublePoint(330, 280));
  TestBox* line = p.AddBox(*inner, 3, 5, 5, 20, 0.5);
  line->SetBoundsCorners(CDoublePoint(305, 275), CDoublePoint(325, 275.5));
  TestBox* body = p.AddBox(*topic, 4, 10, 10, 100, 20);
  body->SetBoundsCorners(CDoublePoint(290, 270), CDoublePoint(390, 290));
  auto* point = new CConnectionPointRow;
  point->X.SetDouble(0);
  point->Y.SetDouble(10);
  body->AddConnectionPoint(point);
  const std::vector<CMapObject*> objects = {topic, inner, line, body};
  CDoubleRect& dirty = p.context.m_DirtyRect;
  const auto extents = [&objects] {
    std::vector<CDoubleRect> all;
    for (const CMapObject* object : objects) all.push_back(object->m_ExtentRect);
    return all;
  };

  dirty = CDoubleRect(0, 0, 0, 0);
  topic->InvalidateArea();
  const CDoubleRect once = dirty;
  const std::vector<CDoubleRect> extentsOnce = extents();
  ASSERT_FALSE(once.IsNull());
  topic->InvalidateArea();
  EXPECT_EQ(once, dirty);
  EXPECT_EQ(extentsOnce, extents());

  dirty = CDoubleRect(0, 0, 0, 0);
  topic->SetStateFlags(PendingUpdate::UpdateArea | PendingUpdate::UpdateHandles);
  topic->ApplyPendingUpdates();
  EXPECT_EQ(once, dirty);
  EXPECT_EQ(extentsOnce, extents());
  EXPECT_EQ(0u, topic->GetStateFlags());
}

// ---- Bounds ----

TEST(GroupLayout, GuideLinesTakeNoPartInAGroupsBounds) {
  struct Case {
    const char* name;
    bool withBox;
  };
  for (const Case& c : {Case{"only guides", false}, Case{"a box and guides", true}}) {
    LayoutPage p;
    CGroupObject* group = p.AddGroup(p.root, 1, 0);
    group->m_Cells.OriginX.SetDouble(100);
    group->m_Cells.OriginY.SetDouble(50);
    group->m_Cells.Width.SetDouble(10);
    group->m_Cells.Height.SetDouble(20);
    for (int id : {2, 3}) {
      TestGuide* guide = p.Add(*group, new TestGuide, id);
      guide->SetBoundsCorners(CDoublePoint(-1000, -1000), CDoublePoint(1000, 1000));
    }
    if (c.withBox) {
      TestBox* box = p.AddBox(*group, 4, 0, 0, 1, 1);
      box->SetBoundsCorners(CDoublePoint(5, 6), CDoublePoint(15, 26));
    }
    const CDoublePoint low = c.withBox ? CDoublePoint(5, 6) : CDoublePoint(100, 50);
    const CDoublePoint high = c.withBox ? CDoublePoint(15, 26) : CDoublePoint(110, 70);

    // Accumulating: only a box reaches the caller's running box.
    CDoublePoint minimum(1, 2);
    CDoublePoint maximum(3, 4);
    bool first = true;
    group->UnionBounds(minimum, maximum, first);
    EXPECT_EQ(!c.withBox, first) << c.name;
    EXPECT_EQ(c.withBox ? low : CDoublePoint(1, 2), minimum) << c.name;
    EXPECT_EQ(c.withBox ? high : CDoublePoint(3, 4), maximum) << c.name;
    EXPECT_EQ(low, *group->GetBoundsCorner1()) << c.name << ": the group's own box without children";
    EXPECT_EQ(high, *group->GetBoundsCorner2()) << c.name;

    CDoublePoint a;
    CDoublePoint b;
    EXPECT_EQ(c.withBox ? 1 : 0, group->GetBounds(a, b)) << c.name;
    EXPECT_EQ(c.withBox ? 1 : 0, group->ComputeShadowRect()) << c.name;
    EXPECT_EQ(low, *group->GetBoundsCorner1()) << c.name;
    EXPECT_EQ(high, *group->GetBoundsCorner2()) << c.name;
  }
}

// A group's bounds as every member gives them, merged in turn: the answer
// the shortened walk must give bit for bit.
int WalkedBounds(CMapObject* object, CDoublePoint& corner1, CDoublePoint& corner2) {
  auto* group = dynamic_cast<CGroupObject*>(object);
  if (group == nullptr) {
    corner1 = object->m_BoundsCorner1;
    corner2 = object->m_BoundsCorner2;
    auto* shape = dynamic_cast<CShapeObject*>(object);
    return object->GetType() == 4 ? 0 : shape == nullptr || shape->ShowsAnything() ? 1 : 0;
  }
  bool any = false;
  for (int i = 0; i < group->GetMemberCount(); ++i) {
    CDoublePoint low;
    CDoublePoint high;
    if (group->GetMember(i)->GetType() == 4 || WalkedBounds(group->GetMember(i), low, high) == 0) continue;
    if (!any) {
      corner1 = low;
      corner2 = high;
      any = true;
      continue;
    }
    corner1 = CDoublePoint(low.x < corner1.x ? low.x : corner1.x, low.y < corner1.y ? low.y : corner1.y);
    corner2 = CDoublePoint(high.x > corner2.x ? high.x : corner2.x, high.y > corner2.y ? high.y : corner2.y);
  }
  return any ? 1 : 0;
}

// Pages of shapes that show something and shapes that show nothing, in
// groups two deep, with corners drawn from a few values among which are
// NaN, both zeros and corners out of order: the group answers what a walk
// of every member answers, bit for bit, however much of it lies inside
// what was found before.
TEST(GroupLayout, BoundsAreThoseAWalkOfEveryMemberFinds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {-50, -1, -0.0, 0.0, 2, 40, 40, 300, nan};
  std::mt19937 random(73);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto same = [](const CDoublePoint& a, const CDoublePoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (int page = 0; page < 400; ++page) {
    SCOPED_TRACE(page);
    LayoutPage p;
    int id = 1;
    auto addShape = [&](CMapObject& group) {
      auto* shape = p.Add(group, new CShapeObject, id++);
      // Most shapes show their outline; the rest nothing at all.
      if (pick(4) != 0) shape_kinds::AddRectangle(*shape, 0, 0, 10, 10);
      const bool wide = pick(6) != 0;
      const double x = wide ? values[pick(9)] : 5;
      const double y = wide ? values[pick(9)] : 5;
      shape->SetBoundsCorners(CDoublePoint(x, y), CDoublePoint(wide ? values[pick(9)] : x + 1, y + pick(3)));
    };
    for (int i = pick(6) + 1; i > 0; --i) {
      if (pick(3) != 0) {
        addShape(p.root);
        continue;
      }
      CGroupObject* group = p.AddGroup(p.root, id++, 0);
      for (int j = pick(4); j > 0; --j) {
        if (pick(3) != 0) {
          addShape(*group);
          continue;
        }
        CGroupObject* inner = p.AddGroup(*group, id++, 0);
        for (int k = pick(4); k > 0; --k) addShape(*inner);
      }
    }
    CDoublePoint expected1;
    CDoublePoint expected2;
    const int expected = WalkedBounds(&p.root, expected1, expected2);
    CDoublePoint corner1;
    CDoublePoint corner2;
    ASSERT_EQ(expected, p.root.GetBounds(corner1, corner2));
    if (expected == 0) continue;
    EXPECT_TRUE(same(expected1, corner1)) << corner1.x << " " << corner1.y << " walked " << expected1.x << " "
                                          << expected1.y;
    EXPECT_TRUE(same(expected2, corner2)) << corner2.x << " " << corner2.y << " walked " << expected2.x << " "
                                          << expected2.y;
  }
}

// A group below the page's first shape starts with a member inside what
// the page found so far, then one with a NaN corner, then one that reaches
// further left. Whether the first member shows decides whether the NaN
// starts the group's union and keeps the far left edge out.
TEST(GroupLayout, AShownMemberInsideTheUnionKeepsALaterNaNCornerOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    bool firstShows;
    double left;
  };
  const Case cases[] = {{"the inside member shows", true, -30}, {"the inside member shows nothing", false, 0}};
  for (const Case& c : cases) {
    LayoutPage p;
    auto shape = [&](CMapObject& group, int id, CDoublePoint low, CDoublePoint high, bool shows) {
      auto* made = p.Add(group, new CShapeObject, id);
      if (shows) shape_kinds::AddRectangle(*made, 0, 0, 10, 10);
      made->SetBoundsCorners(low, high);
    };
    shape(p.root, 1, CDoublePoint(0, 0), CDoublePoint(100, 100), true);
    CGroupObject* group = p.AddGroup(p.root, 2, 0);
    shape(*group, 3, CDoublePoint(10, 10), CDoublePoint(20, 20), c.firstShows);
    shape(*group, 4, CDoublePoint(nan, 5), CDoublePoint(200, 50), true);
    shape(*group, 5, CDoublePoint(-30, 10), CDoublePoint(20, 20), true);
    CDoublePoint corner1;
    CDoublePoint corner2;
    ASSERT_EQ(1, p.root.GetBounds(corner1, corner2)) << c.name;
    EXPECT_EQ(CDoublePoint(c.left, 0), corner1) << c.name;
    EXPECT_EQ(CDoublePoint(200, 100), corner2) << c.name;
  }
}

TEST(GroupLayout, GeometryBoundsGoThroughTheGroupsFrameAndTheGivenOne) {
  LayoutPage p;
  CGroupObject* group = p.AddGroup(p.root, 1, 0);
  CShapeCellBlock& cells = group->m_Cells;
  cells.OriginX.SetDouble(100);
  cells.OriginY.SetDouble(50);
  cells.LocPinX.SetDouble(20);
  cells.LocPinY.SetDouble(10);
  cells.Angle.SetDouble(0.5);
  cells.FlipX.SetValue(1);
  group->ResetChildOffset();
  TestBox* child = p.AddBox(*group, 2, 5, 5, 10, 4);
  const CPointTransform given(30, -10, 0.2, 1, 1);

  CDoublePoint low(1, 2);
  CDoublePoint high(3, 4);
  EXPECT_EQ(1, group->OffsetByShadow(&given, &low, &high, 1));
  // The child's page corners, then the given frame.
  CDoublePoint expectedLow(1e9, 1e9);
  CDoublePoint expectedHigh(-1e9, -1e9);
  for (CDoublePoint corner : {CDoublePoint(0, 0), CDoublePoint(10, 0), CDoublePoint(0, 4), CDoublePoint(10, 4)}) {
    const CDoublePoint q = LayoutPage::PageOf(child, corner.x, corner.y);
    const CDoublePoint r(30 + std::cos(0.2) * q.x - std::sin(0.2) * q.y, -10 + std::sin(0.2) * q.x + std::cos(0.2) * q.y);
    expectedLow = CDoublePoint(std::min(expectedLow.x, r.x), std::min(expectedLow.y, r.y));
    expectedHigh = CDoublePoint(std::max(expectedHigh.x, r.x), std::max(expectedHigh.y, r.y));
  }
  EXPECT_NEAR(expectedLow.x, low.x, 1e-9);
  EXPECT_NEAR(expectedLow.y, low.y, 1e-9);
  EXPECT_NEAR(expectedHigh.x, high.x, 1e-9);
  EXPECT_NEAR(expectedHigh.y, high.y, 1e-9);

  // Without children: boxes leave the corners alone, geometry gives the
  // group's own box under the given frame.
  CGroupObject* empty = p.AddGroup(p.root, 3, 0);
  empty->m_Cells.Width.SetDouble(10);
  empty->m_Cells.Height.SetDouble(20);
  const CPointTransform identity;
  low = CDoublePoint(1, 2);
  high = CDoublePoint(3, 4);
  EXPECT_EQ(1, empty->OffsetByShadow(&identity, &low, &high, 1));
  EXPECT_EQ(CDoublePoint(1, 2), low);
  EXPECT_EQ(CDoublePoint(3, 4), high);
  EXPECT_EQ(0, empty->OffsetByShadow(&identity, &low, &high, 0));
  EXPECT_EQ(CDoublePoint(0, 0), low);
  EXPECT_EQ(CDoublePoint(10, 20), high);
}

TEST(GroupLayout, ChildrenBoundsAreRefreshedFromTheChildrensFrames) {
  LayoutPage p;
  CGroupObject* group = p.AddGroup(p.root, 1, 0);
  TestBox* a = p.AddBox(*group, 2, 10.4, 20.6, 5, 5);
  TestBox* b = p.AddBox(*group, 3, -3.5, 0, 2, 2);
  for (TestBox* box : {a, b}) {
    // Stale bounds and pending updates from before.
    box->SetBoundsCorners(CDoublePoint(-500, -500), CDoublePoint(500, 500));
    box->m_StateFlags = 0xFF;
  }
  group->ComputeChildrenBounds();
  EXPECT_EQ(CDoublePoint(10.4, 20.6), *a->GetBoundsCorner1());
  EXPECT_EQ(CDoublePoint(-3.5, 0), *group->GetBoundsCorner1());
  EXPECT_EQ(CDoublePoint(15.4, 25.6), *group->GetBoundsCorner2());
  EXPECT_EQ(0u, a->m_StateFlags);
  EXPECT_EQ(0u, b->m_StateFlags);
}

// ---- Fitting the frame ----

TEST(GroupLayout, FitToChildrenOfAZeroWidthStackTakesTheDrawingScale) {
  struct Case {
    double scale;
    CDoublePoint pin;  // the frame's pin over the scale
  };
  // Two boxes 0 wide and 20 high at (50, 10) and (50, 40): the frame's
  // left top lands on (50, 10) and its pin half the frame further.
  for (const Case& c : {Case{1, {50.5, 35}}, Case{2, {25.5, 17.5}}}) {
    LayoutPage p;
    p.drawing.scale.SetDouble(c.scale);
    CGroupObject clip;
    p.Add(clip, new TestBox, 1)->m_Cells.Height.SetDouble(20);
    p.Add(clip, new TestBox, 2)->m_Cells.Height.SetDouble(20);
    for (int i = 0; i < 2; ++i) {
      clip.GetMember(i)->m_Cells.OriginX.SetDouble(50);
      clip.GetMember(i)->m_Cells.OriginY.SetDouble(10 + 30 * i);
    }
    CDoublePoint pin;
    clip.FitToChildren(&p.context, &pin);
    EXPECT_DOUBLE_EQ(c.scale, clip.m_Cells.Width.GetValue());
    EXPECT_DOUBLE_EQ(50, clip.m_Cells.Height.GetValue());
    EXPECT_DOUBLE_EQ(c.pin.x, pin.x) << c.scale;
    EXPECT_DOUBLE_EQ(c.pin.y, pin.y) << c.scale;
    EXPECT_DOUBLE_EQ(0, clip.m_Cells.OriginX.GetValue());
    EXPECT_DOUBLE_EQ(0, clip.m_Cells.OriginY.GetValue());
    // The handle points stand on the fitted frame: a line glued to the
    // group takes a side middle from them.
    const CDoublePoint handles[] = {{0, 0}, {0, 25}, {0, 50}, {c.scale / 2, 50}, {c.scale, 50}, {c.scale, 25},
                                    {c.scale, 0}, {c.scale / 2, 0}};
    ASSERT_LE(8, clip.m_ShapePoints.GetSize());
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(handles[i], CDoublePoint(clip.m_ShapePoints.GetAt(i).X, clip.m_ShapePoints.GetAt(i).Y))
          << "point " << i << " at scale " << c.scale;
    // Placed at its pin, the group shows its children where they were.
    clip.m_Cells.OriginX.SetDouble(pin.x * c.scale);
    clip.m_Cells.OriginY.SetDouble(pin.y * c.scale);
    clip.SetWorldTransform(nullptr);
    EXPECT_EQ(CDoublePoint(50, 10), LayoutPage::PageOf(clip.GetMember(0), 0, 0)) << c.scale;
    EXPECT_EQ(CDoublePoint(50, 40), LayoutPage::PageOf(clip.GetMember(1), 0, 0)) << c.scale;
    EXPECT_EQ(&p.context, clip.GetMember(0)->GetPageContext());
    EXPECT_EQ(nullptr, clip.GetOwningGroup());
  }
}

TEST(GroupLayout, FitFrameToContentKeepsChildrenInPlaceAndIsAtLeastOneUnitHigh) {
  LayoutPage p;
  p.drawing.scale.SetDouble(2);
  // A group made around objects at their page places has its origin at 0.
  CGroupObject* group = p.AddGroup(p.root, 1, 0);
  TestBox* left = p.AddBox(*group, 2, 10, 20, 30, 0);
  TestBox* right = p.AddBox(*group, 3, 50, 20, 40, 0);
  const CDoublePoint leftBefore = LayoutPage::PageOf(left, 0, 0);
  const CDoublePoint rightBefore = LayoutPage::PageOf(right, 40, 0);

  group->FitFrameToContent();

  EXPECT_DOUBLE_EQ(80, group->m_Cells.Width.GetValue());
  EXPECT_DOUBLE_EQ(1.0, group->m_Cells.Height.GetValue()) << "one unit, not one scale unit";
  EXPECT_EQ(leftBefore, LayoutPage::PageOf(left, 0, 0));
  EXPECT_EQ(rightBefore, LayoutPage::PageOf(right, 40, 0));
  EXPECT_DOUBLE_EQ(0, left->m_Cells.OriginX.GetValue()) << "the frame starts at its leftmost child";
}

// ---- Legends ----

TEST(GroupLayout, LegendStacksItsPairsAndSizesItself) {
  // Frame line weight 2; a symbol 40 × 50 and a label 60 × 30; a second
  // case adds a symbol with no label, which takes no part.
  for (bool unpaired : {false, true}) {
    LayoutPage p;
    CGroupObject* legend = p.AddGroup(p.root, 1, 23);
    p.AddBox(*legend, 2, 0, 0, 10, 10)->m_LineWeight = 2;
    TestBox* symbol = p.AddBox(*legend, 3, 0, 0, 40, 50);
    TestBox* label = p.AddBox(*legend, 4, 0, 0, 60, 30);
    TestBox* extra = unpaired ? p.AddBox(*legend, 5, 7, 8, 90, 90) : nullptr;

    legend->LayoutLegend();

    EXPECT_DOUBLE_EQ(21, symbol->m_Cells.OriginY.GetValue()) << unpaired;
    EXPECT_DOUBLE_EQ(31, label->m_Cells.OriginY.GetValue()) << unpaired;
    EXPECT_DOUBLE_EQ(1, symbol->m_Cells.OriginX.GetValue()) << unpaired;
    EXPECT_DOUBLE_EQ(61, label->m_Cells.OriginX.GetValue()) << unpaired;
    EXPECT_DOUBLE_EQ(93, legend->m_Cells.Height.GetValue()) << unpaired;
    EXPECT_DOUBLE_EQ(62, legend->m_Cells.Width.GetValue()) << unpaired;
    if (extra != nullptr) {
      EXPECT_DOUBLE_EQ(7, extra->m_Cells.OriginX.GetValue());
      EXPECT_DOUBLE_EQ(8, extra->m_Cells.OriginY.GetValue());
    }
  }
}

// ---- Decorated branches ----

TEST(GroupLayout, BranchDecorationsStandAlongThePartOutsideTheParent) {
  struct Case {
    const char* name;
    bool withParent;
    int decorations;
    double x[3];
  };
  // The branch runs from (0, 0) to (100, 0); the parent's box ends at x 40.
  const Case cases[] = {
      {"crossing the parent", true, 3, {46, 58, 76}},
      {"no parent", false, 3, {10, 30, 60}},
      {"a line of two decorations", true, 2, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    LayoutPage p;
    CGroupObject* topic = p.AddGroup(p.root, 1, 14);
    CGroupObject* branch = p.AddGroup(*topic, 2, 0);
    branch->m_Cells.Width.SetDouble(100);
    branch->LineEnds().EndX.SetDouble(100);
    std::vector<TestBox*> decorations;
    for (int k = 0; k < c.decorations; ++k) decorations.push_back(p.AddBox(*branch, 10 + k, -1, 0, 4, 4));
    for (int id : {3, 4, 5}) p.AddBox(*topic, id, 0, 0, 10, 10);
    TestBox parent;
    parent.SetBoundsCorners(CDoublePoint(-50, -50), CDoublePoint(40, 50));
    if (c.withParent) topic->m_pParent = &parent;

    topic->PlaceBranchDecorations();

    for (int k = 0; k < c.decorations; ++k)
      EXPECT_DOUBLE_EQ(c.x[k], decorations[static_cast<std::size_t>(k)]->m_Cells.OriginX.GetValue())
          << c.name << " " << k;
    topic->m_pParent = nullptr;
  }
}

// ---- Topic numbers ----

// A number shape whose width follows its text, 10 for each character, as
// the text-width formula of the real number makes it once its text is
// reported changed.
class NumberShape : public CShapeObject {
 public:
  CMapObject* Clone() const override {
    auto* copy = new NumberShape;
    copy->CopyShapeFrom(this);
    return copy;
  }
  int MarkCellChanged(CCell* cell) override {
    if (cell == &m_TextBlock->TheText) m_Cells.Width.SetDouble(10.0 * GetText().GetLength());
    return CShapeObject::MarkCellChanged(cell);
  }
};

class RefusingTemplate : public TestBox {
 public:
  CMapObject* Clone() const override { AfxThrowMemoryException(); }
};

struct Operations : IMapOperations {
  void DetachTopic(CMapObject* object, int keepForUndo) override {
    keep.push_back(keepForUndo);
    CMapObject* group = object->GetOwningGroup();
    for (int i = 0; i < group->GetMemberCount(); ++i)
      if (group->GetMember(i) == object) group->RemoveMember(i);
    delete object;
  }
  void UpdateAutoNumbering(int) override {}
  void RemoveAutoNumbering(int) override {}
  std::vector<int> keep;
};

struct RecordingPrompt : IPrompt {
  RecordingPrompt() : previous(SetPrompt(this)) { AfxSetResourceTables(&TessivoResourceTables()); }
  ~RecordingPrompt() override {
    AfxSetResourceTables(nullptr);
    SetPrompt(previous);
  }
  int ShowMessage(const CString& text, const CString&, UINT) override {
    shown.emplace_back(static_cast<const char*>(text));
    return 1;
  }
  IPrompt* previous;
  std::vector<std::string> shown;
};

// A topic whose body (a group 100 wide and 40 high) holds symbols at x 120
// (element type 25), 150 (30) and -60 (22), and a plain box at 130.
struct NumberedTopic {
  NumberedTopic() {
    topic = p.AddGroup(p.root, 1, 2);
    body = p.AddGroup(*topic, 2, 0);
    body->m_Cells.Width.SetDouble(100);
    body->m_Cells.Height.SetDouble(40);
    first = p.AddBox(*body, 3, 120, 0, 8, 8, 25);
    second = p.AddBox(*body, 4, 150, 0, 8, 8, 30);
    left = p.AddBox(*body, 5, -60, 0, 8, 8, 22);
    plain = p.AddBox(*body, 6, 130, 0, 8, 8, 0);
    // The library's number keeps its width by a formula of its own, which
    // binding the copy to its body leaves alone.
    numberTemplate.m_Cells.Width.SetDouble(20);
    numberTemplate.m_Cells.Width.SetFormula("=20");
  }
  CMapObject* Number() { return body->FindChildByElementType(18); }
  std::vector<double> Places() {
    return {first->m_Cells.OriginX.GetValue(), second->m_Cells.OriginX.GetValue(), left->m_Cells.OriginX.GetValue(),
            plain->m_Cells.OriginX.GetValue(), body->m_Cells.Width.GetValue()};
  }

  LayoutPage p;
  CGroupObject* topic = nullptr;
  CGroupObject* body = nullptr;
  TestBox* first = nullptr;
  TestBox* second = nullptr;
  TestBox* left = nullptr;
  TestBox* plain = nullptr;
  NumberShape numberTemplate;
};

TEST(GroupLayout, AutoNumberMovesTheSymbolsByTheNumbersWidthAndBack) {
  NumberedTopic t;
  // Added: every symbol and the body by the width 20 and 10 more.
  ASSERT_TRUE(t.topic->SetAutoNumber(&t.numberTemplate, "1"));
  CMapObject* number = t.Number();
  ASSERT_NE(nullptr, number);
  EXPECT_EQ(t.body, number->GetOwningGroup());
  EXPECT_STREQ("AutoNumber", number->PeekExtras().m_DblClickText);
  EXPECT_STREQ("1", static_cast<const char*>(number->GetText()));
  EXPECT_STREQ("=-5.000000", number->m_Cells.OriginX.GetFormula());
  EXPECT_DOUBLE_EQ(40, number->m_Cells.OriginY.GetValue()) << "on the body's bottom edge";
  EXPECT_EQ((std::vector<double>{150, 180, -30, 130, 130}), t.Places());
  EXPECT_STREQ("=150.000000", t.first->m_Cells.OriginX.GetFormula());

  // The same text changes nothing.
  EXPECT_FALSE(t.topic->SetAutoNumber(&t.numberTemplate, "1"));
  EXPECT_EQ((std::vector<double>{150, 180, -30, 130, 130}), t.Places());

  // A new text moves them by the change of the number's width only.
  ASSERT_TRUE(t.topic->SetAutoNumber(&t.numberTemplate, "123"));
  EXPECT_EQ(number, t.Number());
  EXPECT_DOUBLE_EQ(0, number->m_Cells.OriginX.GetValue());
  EXPECT_EQ((std::vector<double>{160, 190, -20, 130, 140}), t.Places());

  // Removed: only the symbols right of the number move back.
  Operations operations;
  ASSERT_TRUE(t.topic->RemoveAutoNumber(&operations));
  EXPECT_EQ(std::vector<int>{0}, operations.keep);
  EXPECT_EQ(nullptr, t.Number());
  EXPECT_EQ((std::vector<double>{120, 150, -20, 130, 100}), t.Places());
  EXPECT_FALSE(t.topic->RemoveAutoNumber(&operations)) << "no number left";
}

TEST(GroupLayout, AutoNumberWithoutACopyOfTheTemplateChangesNothing) {
  for (bool throwing : {false, true}) {
    NumberedTopic t;
    RecordingPrompt prompt;
    RefusingTemplate refusing;
    const std::vector<double> before = t.Places();
    EXPECT_FALSE(t.topic->SetAutoNumber(throwing ? &refusing : nullptr, "1"));
    ASSERT_EQ(1u, prompt.shown.size()) << throwing;
    EXPECT_EQ("There is not enough memory to complete current operation.", prompt.shown[0]);
    EXPECT_EQ(4, t.body->GetMemberCount()) << throwing;
    EXPECT_EQ(before, t.Places()) << throwing;
  }
}

TEST(GroupLayout, NumbersAreOnlyForTopicsWithABody) {
  LayoutPage p;
  NumberShape numberTemplate;
  Operations operations;
  CGroupObject* plainGroup = p.AddGroup(p.root, 1, 0);
  p.AddGroup(*plainGroup, 2, 0);
  // An arrow-branch topic cut short to two children has no body.
  CGroupObject* shortArrow = p.AddGroup(p.root, 3, 12);
  p.AddGroup(*shortArrow, 4, 0);
  p.AddGroup(*shortArrow, 5, 0);
  for (CGroupObject* group : {plainGroup, shortArrow}) {
    EXPECT_FALSE(group->SetAutoNumber(&numberTemplate, "1"));
    EXPECT_FALSE(group->RemoveAutoNumber(&operations));
    for (int i = 0; i < group->GetMemberCount(); ++i) EXPECT_EQ(0, group->GetMember(i)->GetMemberCount());
  }
}

}  // namespace
