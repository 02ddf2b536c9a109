// The locator a page bind asks for the connection point under a line end:
// the answer and the target the page walk gives, for points shared by
// several objects, on cell borders, in a group the search skips, and in
// the member being bound while it changes.
#include <gtest/gtest.h>

#include <vector>

#include "objects/group/CGroupObject.h"
#include "objects/mapobject/ConnectionPointLocator.h"

namespace {

class Leaf : public CMapObject {
 public:
  Leaf(int is2D, std::vector<CDoublePoint> points) {
    m_Is2D = is2D;
    for (const CDoublePoint& point : points) {
      auto* row = new CConnectionPointRow;
      row->X.SetDouble(point.x);
      row->Y.SetDouble(point.y);
      AddConnectionPoint(row);
    }
  }
  int GetType() const override { return 2; }
  CMapObject* Clone() const override { return new Leaf(m_Is2D, {}); }
};

template <class T>
T* Join(CGroupObject& group, T* member) {
  group.InsertMember(group.GetMemberCount(), member);
  member->SetGroup(&group);
  return member;
}

struct Answer {
  int index;
  CMapObject* target;
};

Answer Walk(CGroupObject& top, CDoublePoint page, CMapObject* target, int dimension) {
  const int index = top.FindConnectionPointAtDeep(page, target, dimension);
  return {index, target};
}

Answer Locate(ConnectionPointLocator& locator, CDoublePoint page, CMapObject* target, int dimension) {
  const int index = locator.FindConnectionPointAtDeep(page, target, dimension);
  return {index, target};
}

class ConnectionPointLocatorScene : public ::testing::Test {
 protected:
  ConnectionPointLocatorScene() {
    line = Join(top, new Leaf(0, {{-40, -40}}));
    first = Join(top, new CGroupObject);
    second = Join(top, new CGroupObject);
    inner = Join(*second, new CGroupObject);
    // Two objects share (10, 10), the first of them in the walk's order
    // two levels down; a 1-D one shares (30, 5).
    a = Join(*first, new Leaf(1, {{0, 0}, {10, 10}}));
    b = Join(*inner, new Leaf(1, {{10, 10}, {0.9999996, 2}}));
    c = Join(*second, new Leaf(0, {{30, 5}, {10, 10}}));
    d = Join(*second, new Leaf(1, {{30, 5}, {-3.5, 7.25}}));
    // The top's own members after the groups: two boxes share (10, 10),
    // and a box and a line share (20, 20).
    e = Join(top, new Leaf(1, {{10, 10}}));
    f = Join(top, new Leaf(1, {{20, 20}, {10, 10}}));
    g = Join(top, new Leaf(0, {{20, 20}}));
  }
  ~ConnectionPointLocatorScene() override {
    for (CGroupObject* group : {inner, second, first, &top})
      while (group->GetMemberCount() > 0) {
        CMapObject* member = group->GetMember(0);
        group->RemoveMember(0);
        if (member != inner && member != second && member != first) delete member;
      }
    delete inner;
    delete second;
    delete first;
  }

  void ExpectAsTheWalk(ConnectionPointLocator& locator, const char* when) {
    const CDoublePoint probes[] = {{10, 10},        {10.0000009, 9.9999991}, {0.9999996, 2}, {1.0000005, 2},
                                   {1.0000011, 2},  {30, 5},                 {0, 0},         {-3.5, 7.25},
                                   {-40, -40},      {500, 500}};
    for (const CDoublePoint& probe : probes)
      for (CMapObject* skipped : {static_cast<CMapObject*>(line), static_cast<CMapObject*>(first),
                                  static_cast<CMapObject*>(inner), static_cast<CMapObject*>(a)})
        for (int dimension : {1, 0}) {
          const Answer walked = Walk(top, probe, skipped, dimension);
          const Answer located = Locate(locator, probe, skipped, dimension);
          EXPECT_EQ(walked.index, located.index) << when << " at " << probe.x << "," << probe.y;
          EXPECT_EQ(walked.target, located.target) << when << " at " << probe.x << "," << probe.y;
        }
  }

  // What a line end's search of the top's own members finds, walked.
  static Answer WalkMembers(CGroupObject& top, CDoublePoint page, const CMapObject* self, int dimension,
                            bool backwards) {
    const int count = top.GetMemberCount();
    for (int n = 0; n < count; ++n) {
      CMapObject* member = top.GetMember(backwards ? count - 1 - n : n);
      if (member == self || member->Is2D() != dimension) continue;
      const int index = member->FindConnectionPointAt(page);
      if (index != -1) return {index, member};
    }
    return {-1, nullptr};
  }

  void ExpectMembersAsTheWalk(ConnectionPointLocator& locator, const char* when) {
    const CDoublePoint probes[] = {{10, 10}, {10.0000009, 9.9999991}, {20, 20}, {-40, -40}, {55, 10}, {500, 500}};
    for (const CDoublePoint& probe : probes)
      for (const CMapObject* self : {static_cast<CMapObject*>(line), static_cast<CMapObject*>(e),
                                     static_cast<CMapObject*>(f), static_cast<CMapObject*>(g)})
        for (int dimension : {1, 0})
          for (bool backwards : {false, true}) {
            const Answer walked = WalkMembers(top, probe, self, dimension, backwards);
            CMapObject* member = nullptr;
            const int index = locator.FindOwnConnectionPointAmongMembers(probe, self, dimension, backwards, member);
            EXPECT_EQ(walked.index, index) << when << " at " << probe.x << "," << probe.y;
            EXPECT_EQ(walked.target, member) << when << " at " << probe.x << "," << probe.y;
          }
  }

  CGroupObject top;
  Leaf* line;
  CGroupObject* first;
  CGroupObject* second;
  CGroupObject* inner;
  Leaf* a;
  Leaf* b;
  Leaf* c;
  Leaf* d;
  Leaf* e;
  Leaf* f;
  Leaf* g;
};

TEST_F(ConnectionPointLocatorScene, AnswersAsTheWalkWithSharedPointsCellBordersAndSkippedGroups) {
  ConnectionPointLocator locator(&top);
  // The walk's first object on a shared point wins, however deep.
  EXPECT_EQ(a, Locate(locator, {10, 10}, line, 1).target);
  EXPECT_EQ(b, Locate(locator, {10, 10}, first, 1).target);
  EXPECT_EQ(c, Locate(locator, {10, 10}, line, 0).target);
  // Within the tolerance across a cell border.
  EXPECT_EQ(1, Locate(locator, {1.0000005, 2}, line, 1).index);
  ExpectAsTheWalk(locator, "indexed");
}

// A line end asks the top's own members first: the first of them in the
// walk's order, either way round, and never the line itself.
TEST_F(ConnectionPointLocatorScene, TheTopsOwnMembersAnswerAsTheirWalk) {
  ConnectionPointLocator locator(&top);
  CMapObject* member = nullptr;
  EXPECT_EQ(0, locator.FindOwnConnectionPointAmongMembers({10, 10}, line, 1, false, member));
  EXPECT_EQ(e, member);
  EXPECT_EQ(1, locator.FindOwnConnectionPointAmongMembers({10, 10}, line, 1, true, member));
  EXPECT_EQ(f, member);
  EXPECT_EQ(-1, locator.FindOwnConnectionPointAmongMembers({20, 20}, g, 0, false, member));
  EXPECT_EQ(nullptr, member);
  ExpectMembersAsTheWalk(locator, "indexed");
  // A member being bound is asked as it now stands, before and after.
  locator.BindingMember(4);
  f->GetConnectionPoint(1)->X.SetDouble(55);
  ExpectMembersAsTheWalk(locator, "while bound");
  locator.MemberBound(4);
  ExpectMembersAsTheWalk(locator, "after binding");
  EXPECT_EQ(1, locator.FindOwnConnectionPointAmongMembers({55, 10}, line, 1, false, member));
  EXPECT_EQ(f, member);
}

TEST_F(ConnectionPointLocatorScene, TheMemberBeingBoundIsAskedAsItNowStands) {
  ConnectionPointLocator locator(&top);
  locator.BindingMember(2);
  // Binding moves a point of the member being bound and of nothing else.
  b->GetConnectionPoint(0)->X.SetDouble(55);
  ExpectAsTheWalk(locator, "while bound");
  EXPECT_EQ(b, Locate(locator, {55, 10}, line, 1).target);
  locator.MemberBound(2);
  ExpectAsTheWalk(locator, "after binding");
  EXPECT_EQ(b, Locate(locator, {55, 10}, line, 1).target);
  EXPECT_EQ(c, Locate(locator, {10, 10}, first, 0).target);
}

}  // namespace
