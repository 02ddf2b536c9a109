// A page's layout gathers again only the groups below which bounds changed;
// after any edit every group must store what a walk of all members gives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "objects/group/CGroupObject.h"
#include "objects/mapobject/ExtentRect.h"
#include "tests/support/BoundsWalk.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using mapobject_kinds::TestBox;
using mapobject_kinds::TestGuide;

struct GatherPage : mapobject_kinds::KindsPageOf<CGroupObject> {
  template <class T>
  T* Add(CGroupObject& group, T* child) {
    child->SetObjectId(++ids);
    child->SetGroup(&group);
    child->SetPageContext(&context);
    group.InsertMember(group.GetMemberCount(), child);
    return child;
  }
  TestBox* AddBox(CGroupObject& group, double left, double top, double right, double bottom) {
    TestBox* box = Add(group, new TestBox);
    box->SetBoundsCorners(CDoublePoint(left, top), CDoublePoint(right, bottom));
    return box;
  }
  static void Remove(CGroupObject& group, CMapObject* member) {
    for (int i = 0; i < group.GetMemberCount(); ++i)
      if (group.GetMember(i) == member) group.RemoveMember(i);
  }
  // The layout a batch leaves pending, then what the walk says of it.
  std::string Layout() {
    page.SetPendingLayout(&root);
    page.ApplyPendingUpdates();
    return bounds_walk::Mismatches(&root);
  }
  int ids = 0;
};

TEST(GroupBoundsGathering, EachEditLeavesWhatTheWalkOfAllMembersGives) {
  GatherPage p;
  TestBox* a = p.AddBox(p.root, 0, 0, 10, 10);
  TestBox* b = p.AddBox(p.root, 50, 50, 60, 60);
  auto* g1 = p.Add(p.root, new CGroupObject);
  TestBox* c = p.AddBox(*g1, 20, 20, 30, 30);
  TestBox* d = p.AddBox(*g1, 25, -5, 35, 5);
  auto* guide = p.Add(p.root, new TestGuide);
  guide->SetBoundsCorners(CDoublePoint(-1000, -1000), CDoublePoint(1000, 1000));
  auto* empty = p.Add(p.root, new CGroupObject);
  empty->m_Cells.Width.SetDouble(5);
  empty->m_Cells.Height.SetDouble(5);
  ASSERT_EQ("", p.Layout());
  EXPECT_EQ(CDoublePoint(0, -5), p.root.m_BoundsCorner1);
  EXPECT_EQ(CDoublePoint(60, 60), p.root.m_BoundsCorner2);

  TestBox* f = nullptr;
  CGroupObject* g3 = nullptr;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::function<void()> edit;
  } steps[] = {
      {"a member moves inside the box", [&] { c->SetBoundsCorners({21, 21}, {29, 29}); }},
      {"the member at an edge grows", [&] { b->SetBoundsCorners({50, 50}, {70, 70}); }},
      {"the member at an edge shrinks", [&] { b->SetBoundsCorners({50, 50}, {55, 55}); }},
      {"a nested member leaves the box", [&] { d->SetBoundsCorners({25, -20}, {35, 5}); }},
      {"the nested member comes back", [&] { d->SetBoundsCorners({25, 0}, {35, 5}); }},
      {"the member at an edge goes",
       [&] {
         GatherPage::Remove(p.root, a);
         delete a;
       }},
      {"a member comes", [&] { f = p.AddBox(p.root, -100, 0, -90, 10); }},
      {"two members are grouped",
       [&] {
         g3 = new CGroupObject;
         GatherPage::Remove(p.root, b);
         GatherPage::Remove(*g1, c);
         p.Add(p.root, g3);
         for (TestBox* member : {b, c}) {
           member->SetGroup(g3);
           g3->InsertMember(g3->GetMemberCount(), member);
         }
       }},
      {"a group member moves out", [&] { c->SetBoundsCorners({200, 20}, {210, 30}); }},
      {"the group is ungrouped",
       [&] {
         g3->MoveChildrenTo(&p.root, nullptr);
         GatherPage::Remove(p.root, g3);
         delete g3;
       }},
      {"a group's bounds are written from outside", [&] { g1->SetBoundsCorners({-7, -7}, {7, 7}); }},
      {"a member takes the left edge at zero", [&] { f->SetBoundsCorners({0.0, 0}, {10, 10}); }},
      // The walk keeps the first of two equal values, here the newcomer's.
      {"a member comes with the left edge at minus zero", [&] { p.AddBox(p.root, -0.0, 1, 5, 5); }},
      {"a member's corners out of order", [&] { f->SetBoundsCorners({300, 300}, {-300, -300}); }},
      {"the corners back in order", [&] { f->SetBoundsCorners({-3, -3}, {3, 3}); }},
      {"a member that is not a number", [&] { d->SetBoundsCorners({nan, 0}, {35, nan}); }},
      {"a number again", [&] { d->SetBoundsCorners({25, 0}, {35, 5}); }},
      {"a group with no members is resized", [&] { empty->m_Cells.Width.SetDouble(9); }},
  };
  for (const auto& step : steps) {
    step.edit();
    EXPECT_EQ("", p.Layout()) << step.name;
  }
}

// Many edits of every kind between layouts and across them, in an order a
// fixed generator draws, with rootBoxes of the boxes on the root. With
// wholeMoves, some rounds also move every box, as an arrangement moves a
// map, between rounds of a few edits each.
void DrawnEditsKeepEveryGroupAsTheWalkGivesIt(int rootBoxes, bool wholeMoves = false) {
  GatherPage p;
  std::vector<CGroupObject*> groups{&p.root};
  std::vector<TestBox*> boxes;
  unsigned state = 12345;
  const auto draw = [&state](int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
  };
  const auto place = [&](TestBox* box) {
    const double x = draw(400) - 200;
    const double y = draw(400) - 200;
    box->SetBoundsCorners(CDoublePoint(x, y), CDoublePoint(x + draw(50), y + draw(50)));
  };
  for (int i = 0; i < 4; ++i) groups.push_back(p.Add(*groups[static_cast<size_t>(draw(static_cast<int>(groups.size())))], new CGroupObject));
  // The root holds enough members to keep its corners in ordered sets.
  for (int i = 0; i < rootBoxes + 30; ++i) {
    CGroupObject* group = i < rootBoxes ? &p.root : groups[static_cast<size_t>(draw(static_cast<int>(groups.size())))];
    boxes.push_back(p.Add(*group, new TestBox));
    place(boxes.back());
  }
  ASSERT_EQ("", p.Layout());
  for (int round = 0; round < 300; ++round) {
    if (wholeMoves && draw(8) == 0) {
      const double dx = draw(40) - 20;
      const double dy = draw(40) - 20;
      for (TestBox* box : boxes)
        if (draw(4) != 0) {
          const CDoublePoint low = box->m_BoundsCorner1;
          const CDoublePoint high = box->m_BoundsCorner2;
          box->SetBoundsCorners(CDoublePoint(low.x + dx, low.y + dy), CDoublePoint(high.x + dx, high.y + dy));
        }
    }
    const int edits = 1 + draw(4);
    for (int e = 0; e < edits; ++e) {
      TestBox* box = boxes[static_cast<size_t>(draw(static_cast<int>(boxes.size())))];
      switch (draw(3)) {
        case 0: place(box); break;
        case 1: {
          // Moved to another group, as a topic changes parents.
          auto* from = static_cast<CGroupObject*>(box->GetOwningGroup());
          CGroupObject* to =
              draw(2) == 0 ? &p.root : groups[static_cast<size_t>(draw(static_cast<int>(groups.size())))];
          if (to == from) break;
          GatherPage::Remove(*from, box);
          box->SetGroup(to);
          to->InsertMember(draw(to->GetMemberCount() + 1), box);
          break;
        }
        default: {
          // The same box grows or shrinks on one side.
          CDoublePoint low = box->m_BoundsCorner1;
          CDoublePoint high = box->m_BoundsCorner2;
          (draw(2) == 0 ? high.x : high.y) += draw(30) - 10;
          if (high.x < low.x) high.x = low.x;
          if (high.y < low.y) high.y = low.y;
          box->SetBoundsCorners(low, high);
        }
      }
    }
    ASSERT_EQ("", p.Layout()) << "round " << round;
  }
}

TEST(GroupBoundsGathering, DrawnEditsKeepEveryGroupAsTheWalkGivesIt) { DrawnEditsKeepEveryGroupAsTheWalkGivesIt(80); }

// As many members as a large map's root, whose corners are sorted apart.
TEST(GroupBoundsGathering, DrawnEditsAmongManyMembersKeepEveryGroupAsTheWalkGivesIt) {
  DrawnEditsKeepEveryGroupAsTheWalkGivesIt(700);
}

// Batches that move most members walk them all; the few edits after each
// go through the edge sets again, which the walk left unfilled.
TEST(GroupBoundsGathering, WholeMovesAmongManyMembersKeepEveryGroupAsTheWalkGivesIt) {
  DrawnEditsKeepEveryGroupAsTheWalkGivesIt(700, true);
}

// A box that counts how often a layout reads its bounds.
struct CountedBox : TestBox {
  void UnionBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) override {
    ++(*reads);
    TestBox::UnionBounds(minimum, maximum, first);
  }
  int* reads = nullptr;
};

// A map laid out from the page origin has its left edge at zero: a change
// inside must still cost the changed member, not a walk of all, and a tie
// of zeros of both signs must still come out as the walk gives it.
TEST(GroupBoundsGathering, AnEdgeAtZeroKeepsTheGatheringToTheChange) {
  GatherPage p;
  int reads = 0;
  std::vector<CountedBox*> boxes;
  for (int i = 0; i < 200; ++i) {
    auto* box = p.Add(p.root, new CountedBox);
    box->reads = &reads;
    const double x = i == 0 ? 0.0 : 10.0 + i;
    box->SetBoundsCorners(CDoublePoint(x, i == 1 ? 0.0 : 5.0), CDoublePoint(x + 20, 40 + i % 7));
    boxes.push_back(box);
  }
  ASSERT_EQ("", p.Layout());
  EXPECT_EQ(0.0, p.root.m_BoundsCorner1.x);

  reads = 0;
  boxes[50]->SetBoundsCorners(CDoublePoint(61, 6), CDoublePoint(80, 44));
  ASSERT_EQ("", p.Layout());
  EXPECT_LE(reads, 2) << "one member moved inside the box, yet the layout read " << reads;

  // The walk runs from the last member to the first and keeps the first
  // of equal values: with both signs at the edge, only it can tell.
  boxes[199]->SetBoundsCorners(CDoublePoint(-0.0, -0.0), CDoublePoint(30, 30));
  EXPECT_EQ("", p.Layout());
  EXPECT_TRUE(std::signbit(p.root.m_BoundsCorner1.x));
  boxes[199]->SetBoundsCorners(CDoublePoint(2, 7), CDoublePoint(30, 30));
  EXPECT_EQ("", p.Layout());
  EXPECT_FALSE(std::signbit(p.root.m_BoundsCorner1.x));
  boxes[0]->SetBoundsCorners(CDoublePoint(-0.0, 5), CDoublePoint(20, 40));
  EXPECT_EQ("", p.Layout());
  EXPECT_TRUE(std::signbit(p.root.m_BoundsCorner1.x));
}

// A root of many members, as a large map's: once gathered, a member that
// moves, the edge's own among them, costs that member, and the edge the
// corners give is the one the walk finds.
TEST(GroupBoundsGathering, ManyMembersGiveTheirEdgesWithoutAWalk) {
  GatherPage p;
  int reads = 0;
  std::vector<CountedBox*> boxes;
  for (int i = 0; i < 1000; ++i) {
    auto* box = p.Add(p.root, new CountedBox);
    box->reads = &reads;
    // Spread over both signs, in an order that is not the corners' own.
    const double x = ((i * 7919) % 1000 - 500) * 1.5;
    const double y = ((i * 104729) % 997 - 400) * 0.75;
    box->SetBoundsCorners(CDoublePoint(x, y), CDoublePoint(x + 10 + i % 13, y + 5 + i % 7));
    boxes.push_back(box);
  }
  ASSERT_EQ("", p.Layout());
  for (int step = 0; step < 40; ++step) {
    // The member that holds the left edge moves inward, then another.
    CountedBox* edge = boxes.front();
    for (CountedBox* box : boxes)
      if (box->m_BoundsCorner1.x < edge->m_BoundsCorner1.x) edge = box;
    for (CountedBox* box : {edge, boxes[static_cast<std::size_t>(step * 37 % 1000)]}) {
      reads = 0;
      const CDoublePoint low = box->m_BoundsCorner1;
      box->SetBoundsCorners(CDoublePoint(low.x / 2 + 1, low.y / 2), CDoublePoint(low.x / 2 + 12, low.y / 2 + 6));
      ASSERT_EQ("", p.Layout()) << "step " << step;
      EXPECT_LE(reads, 2) << "step " << step << ": one member moved, yet the layout read " << reads;
    }
  }
}

// After a batch that moved every member, the corners wait unsorted; the
// few changes of the batches after it settle on the edges alone until one
// needs the sets, which must then hold every change made meanwhile.
TEST(GroupBoundsGathering, ChangesAfterAWholeMoveReachTheSetsFilledLater) {
  GatherPage p;
  std::vector<TestBox*> boxes;
  for (int i = 0; i < 300; ++i) {
    const double x = (i * 7919) % 300 + 1.0;
    const double y = (i * 104729) % 297 + 1.0;
    boxes.push_back(p.AddBox(p.root, x, y, x + 10 + i % 13, y + 5 + i % 7));
  }
  auto* inner = p.Add(p.root, new CGroupObject);
  p.AddBox(*inner, 40, 40, 50, 50);
  ASSERT_EQ("", p.Layout());
  const auto holder = [&](auto corner) {
    TestBox* found = boxes.front();
    for (TestBox* box : boxes)
      if (corner(box) < corner(found)) found = box;
    return found;
  };
  const auto leftmost = [&] { return holder([](TestBox* box) { return box->m_BoundsCorner1.x; }); };
  const auto lowest = [&] { return holder([](TestBox* box) { return -box->m_BoundsCorner2.y; }); };
  const auto move = [](TestBox* box, double dx, double dy) {
    const CDoublePoint low = box->m_BoundsCorner1;
    const CDoublePoint high = box->m_BoundsCorner2;
    box->SetBoundsCorners({low.x + dx, low.y + dy}, {high.x + dx, high.y + dy});
  };
  const auto wholeMove = [&] {
    for (TestBox* box : boxes) move(box, -1, 2);
  };
  const struct {
    const char* name;
    std::function<void()> edit;
  } steps[] = {
      {"every member moves", wholeMove},
      {"a member moves inside", [&] { move(boxes[17], 3, -2); }},
      {"the bottom edge is pushed out", [&] { move(lowest(), 0, 40); }},
      {"another member moves inside", [&] { move(boxes[40], -4, 1); }},
      {"a member comes", [&] { boxes.push_back(p.AddBox(p.root, 100, 100, 110, 110)); }},
      {"the left edge's member moves inward", [&] { move(leftmost(), 30, 0); }},
      {"every member moves again", wholeMove},
      {"the bottom edge is pushed out again", [&] { move(lowest(), 0, 25); }},
      {"a member goes into the inner group",
       [&] {
         TestBox* box = boxes[90];
         GatherPage::Remove(p.root, box);
         box->SetGroup(inner);
         inner->InsertMember(0, box);
         boxes.erase(boxes.begin() + 90);
       }},
      {"the bottom edge's member moves inward", [&] { move(lowest(), 0, -70); }},
      {"every member moves to the left edge at zero",
       [&] {
         const double left = leftmost()->m_BoundsCorner1.x;
         for (TestBox* box : boxes) move(box, -left, 0);
       }},
      {"a member inside moves while the edge is at zero", [&] { move(boxes[5], 1, 1); }},
      {"a member comes with the left edge at minus zero", [&] { boxes.push_back(p.AddBox(p.root, -0.0, 9, 4, 12)); }},
      {"a member inside moves beside the tie", [&] { move(boxes[6], 1, 1); }},
      {"every member moves once more", wholeMove},
      // More changes, one batch each, than there are members.
      {"members move inside, one at a time",
       [&] {
         for (int i = 0; i < 320; ++i) {
           move(boxes[static_cast<std::size_t>(i * 7) % boxes.size()], i % 2 == 0 ? 0.5 : -0.5, 0.25);
           ASSERT_EQ("", p.Layout()) << "move " << i;
         }
       }},
      {"the left edge's member moves inward last", [&] { move(leftmost(), 50, 0); }},
  };
  for (const auto& step : steps) {
    step.edit();
    EXPECT_EQ("", p.Layout()) << step.name;
  }
}

// A group's shadow rectangle stores its members' union, which a gathering
// of every member would store too: a group of few members keeps it as
// gathered, and the layout after it need not read them again. Moved as a
// whole, such a group reads each member once, not a note of each change
// and then every member.
TEST(GroupBoundsGathering, AFewMembersAreReadOnceAfterAShadowRectOrAWholeMove) {
  GatherPage p;
  int reads = 0;
  auto* topic = p.Add(p.root, new CGroupObject);
  auto* body = p.Add(*topic, new CGroupObject);
  std::vector<CountedBox*> boxes;
  for (CGroupObject* group : {body, topic, topic}) {
    auto* box = p.Add(*group, new CountedBox);
    box->reads = &reads;
    box->SetBoundsCorners(CDoublePoint(10.0 * boxes.size(), 5), CDoublePoint(10.0 * boxes.size() + 8, 9));
    boxes.push_back(box);
  }
  ASSERT_EQ("", p.Layout());

  boxes[0]->SetBoundsCorners(CDoublePoint(-4, 1), CDoublePoint(3, 7));
  body->ComputeShadowRect();
  EXPECT_FALSE(body->HasUngatheredBounds());
  reads = 0;
  ASSERT_EQ("", p.Layout());
  EXPECT_EQ(2, reads) << "the layout read again the member the shadow rectangle had just read";

  reads = 0;
  for (CountedBox* box : boxes) {
    const CDoublePoint low = box->m_BoundsCorner1;
    const CDoublePoint high = box->m_BoundsCorner2;
    box->SetBoundsCorners(CDoublePoint(low.x + 30, low.y + 2), CDoublePoint(high.x + 30, high.y + 2));
  }
  ASSERT_EQ("", p.Layout());
  EXPECT_EQ(3, reads);
}

// Shadow rectangles of groups worked out between edits of every kind, in
// an order a fixed generator draws: whatever a group kept as gathered, the
// next layout stores what the walk of all members gives, and the extent
// that follows from it.
TEST(GroupBoundsGathering, ShadowRectsAmongDrawnEditsKeepEveryGroupAsTheWalkGivesIt) {
  // Zeros of two signs at an edge meet in a few hundred rounds for about
  // one seed in twenty: these are among them.
  for (const unsigned seed : {4099u, 1u, 10u}) {
    SCOPED_TRACE(seed);
    GatherPage p;
    unsigned state = seed;
    const auto draw = [&state](int n) {
      state = state * 1103515245u + 12345u;
      return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<CGroupObject*> groups{&p.root};
    for (int i = 0; i < 6; ++i)
      groups.push_back(
          p.Add(*groups[static_cast<std::size_t>(draw(static_cast<int>(groups.size())))], new CGroupObject));
    // A guide among the members of one group; another group holds boxes only
    // once one moves there.
    p.Add(*groups[3], new TestGuide)->SetBoundsCorners(CDoublePoint(-500, -500), CDoublePoint(500, 500));
    std::vector<TestBox*> boxes;
    const auto place = [&](TestBox* box) {
      const double x = draw(200) - 100;
      const double y = draw(200) - 100;
      switch (draw(12)) {
        case 0: box->SetBoundsCorners(CDoublePoint(x + 20, y), CDoublePoint(x, y + 10)); break;
        case 1: box->SetBoundsCorners(CDoublePoint(nan, y), CDoublePoint(x, nan)); break;
        case 2: box->SetBoundsCorners(CDoublePoint(x, y), CDoublePoint(x + 150, y)); break;
        case 3: {
          // Edges at zero of either sign, as boxes laid out from the origin
          // have them; a box of no width may have both.
          const double zeroX = draw(2) == 0 ? -0.0 : 0.0;
          const double zeroY = draw(2) == 0 ? -0.0 : 0.0;
          const double size = draw(3) == 0 ? 0.0 : draw(30);
          if (draw(2) == 0)
            box->SetBoundsCorners(CDoublePoint(zeroX, zeroY), CDoublePoint(size, y + 100));
          else
            box->SetBoundsCorners(CDoublePoint(-size, y - 100), CDoublePoint(zeroX, zeroY));
          break;
        }
        default: box->SetBoundsCorners(CDoublePoint(x, y), CDoublePoint(x + draw(40), y + draw(40)));
      }
    };
    for (int i = 0; i < 14; ++i) {
      CGroupObject* group = groups[static_cast<std::size_t>(1 + draw(static_cast<int>(groups.size()) - 1))];
      if (group == groups[4]) group = groups[1];
      boxes.push_back(p.Add(*group, new TestBox));
      place(boxes.back());
    }
    ASSERT_EQ("", p.Layout());
    for (int round = 0; round < 400; ++round) {
      SCOPED_TRACE(round);
      const int edits = draw(3);
      for (int e = 0; e < edits; ++e) {
        TestBox* box = boxes[static_cast<std::size_t>(draw(static_cast<int>(boxes.size())))];
        if (draw(4) != 0) {
          place(box);
          continue;
        }
        auto* from = static_cast<CGroupObject*>(box->GetOwningGroup());
        CGroupObject* to = groups[static_cast<std::size_t>(draw(static_cast<int>(groups.size())))];
        if (to == from) continue;
        GatherPage::Remove(*from, box);
        box->SetGroup(to);
        to->InsertMember(draw(to->GetMemberCount() + 1), box);
      }
      // Groups in any order, nested ones before or after those above them;
      // an edit may come after them before the layout.
      const int rects = draw(4);
      for (int r = 0; r < rects; ++r)
        groups[static_cast<std::size_t>(draw(static_cast<int>(groups.size())))]->ComputeShadowRect();
      if (draw(3) == 0) place(boxes[static_cast<std::size_t>(draw(static_cast<int>(boxes.size())))]);
      ASSERT_EQ("", p.Layout());
      // The root's extent is the page's, fitted to its bounds.
      for (CGroupObject* group : groups) {
        if (group == &p.root || !group->AddsToUnion()) continue;
        const CDoubleRect extent = ExtentFromBounds(*group);
        if (std::isnan(extent.left + extent.right + extent.top + extent.bottom)) continue;
        EXPECT_EQ(extent, group->m_ExtentRect) << group->GetObjectId();
      }
    }
  }
}

}  // namespace
