// The members a group's area index answers for a repainted area must hold
// every member a walk of the members finds the area may draw, whatever
// happened since the index was last asked: shapes moved (to boxes in any
// order of sides, empty, not numbers, larger than the page), members of
// member groups moved, members added and removed anywhere, and several
// changes piled up between two questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>
#include <vector>

#include "core/CPageContext.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/shape/CShapeObject.h"

namespace {

// A kind the index knows nothing of: asked at every repaint.
class MemberAreaIndexOwnShape : public CShapeObject {};

bool MemberAreaIndexFinite(const CDoubleRect& rect) {
  return std::isfinite(rect.left) && std::isfinite(rect.right) && std::isfinite(rect.top) &&
         std::isfinite(rect.bottom);
}

// The union a repaint judges a member group by, worked out afresh from the
// members rather than from what the group kept; false when it has none,
// unknown when a member's extent is not a number (the group then draws).
bool MemberAreaIndexUnion(const CMapObject& group, CDoubleRect& total, bool& unknown) {
  bool any = false;
  for (int i = 0; i < group.GetMemberCount(); ++i) {
    CMapObject* member = group.GetMember(i);
    if (member == nullptr || member->GetType() == 4) continue;
    const CDoubleRect& extent = member->m_ExtentRect;
    if (extent.IsNull()) continue;
    if (!MemberAreaIndexFinite(extent)) unknown = true;
    if (any)
      total.Union(total, extent);
    else
      total = extent;
    any = true;
  }
  return any;
}

// Whether the walk of the repaint asks member to draw in area.
bool MemberAreaIndexWalkAsks(const CMapObject& member, const CDoubleRect& area) {
  if (typeid(member) == typeid(CShapeObject))
    return !member.m_ExtentRect.IsNull() && !member.m_ExtentRect.IsApartFrom(area);
  if (typeid(member) == typeid(CGroupObject)) {
    CDoubleRect total;
    bool unknown = false;
    if (!MemberAreaIndexUnion(member, total, unknown)) return false;
    return unknown || !total.IsApartFrom(area);
  }
  return true;
}

// Empties the groups before they and the pool go, on every way out.
struct MemberAreaIndexRelease {
  CGroupObject& root;
  std::vector<CGroupObject*>& inner;
  ~MemberAreaIndexRelease() {
    for (CGroupObject* group : inner)
      while (group->GetMemberCount() > 0) group->RemoveMember(0);
    while (root.GetMemberCount() > 0) root.RemoveMember(0);
  }
};

struct MemberAreaIndexRandom {
  unsigned seed;
  int Next(int bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(bound));
  }
  double Coordinate() { return Next(2000) - 100.0; }
  CDoubleRect Box() {
    const double x = Coordinate();
    const double y = Coordinate();
    const double w = 1 + Next(60);
    const double h = 1 + Next(30);
    switch (Next(64)) {
      case 0:
        return CDoubleRect();
      case 1:
        return CDoubleRect(x + w, x, y + h, y);  // sides the other way round
      case 2:
        return CDoubleRect(x, std::numeric_limits<double>::quiet_NaN(), y, y + h);
      case 3:
        return CDoubleRect(-1e6, 1e6, y, y + h);  // across the whole page
      case 4:
        return CDoubleRect(x, x, y, y);  // a point
      default:
        return CDoubleRect(x, x + w, y, y + h);
    }
  }
};

TEST(MemberAreaIndex, AnswersEveryMemberAWalkFindsAfterRandomEdits) {
  CPageContext context;
  MemberAreaIndexRandom random{41};
  // The pool the steps take members from and put them back to; the groups
  // hold them without owning them.
  std::vector<std::unique_ptr<CMapObject>> pool;
  std::vector<CGroupObject*> inner;
  CGroupObject root;
  root.SetPageContext(&context);
  MemberAreaIndexRelease release{root, inner};
  for (int i = 0; i < 300; ++i) {
    std::unique_ptr<CMapObject> object;
    if (i % 30 == 0) {
      auto group = std::make_unique<CGroupObject>();
      inner.push_back(group.get());
      object = std::move(group);
    } else if (i % 50 == 1) {
      object = std::make_unique<CGuideObject>();
    } else if (i % 50 == 2) {
      object = std::make_unique<MemberAreaIndexOwnShape>();
    } else {
      object = std::make_unique<CShapeObject>();
    }
    object->SetPageContext(&context);
    if (object->GetMemberCount() == 0 && object->GetType() != 4 && object->GetType() != 1)
      object->SetExtentRect(random.Box());
    pool.push_back(std::move(object));
  }
  auto placeIn = [](const CMapObject* group, const CMapObject* object) {
    for (int i = 0; group != nullptr && i < group->GetMemberCount(); ++i)
      if (group->GetMember(i) == object) return i;
    return -1;
  };
  auto isFree = [&](const CMapObject* object) {
    if (placeIn(&root, object) >= 0) return false;
    for (const CGroupObject* group : inner)
      if (placeIn(group, object) >= 0) return false;
    return true;
  };
  // Most of the pool on the root first, so that the index is in use.
  for (auto& object : pool) {
    if (random.Next(4) == 0) continue;
    root.InsertMember(root.GetMemberCount(), object.get());
    object->SetGroup(&root);
  }
  ASSERT_GE(root.GetMemberCount(), CMemberAreaIndex::kMinimumMembers);

  int questions = 0;
  int largeAnswers = 0;
  for (int step = 0; step < 6000; ++step) {
    CMapObject* object = pool[static_cast<std::size_t>(random.Next(static_cast<int>(pool.size())))].get();
    const bool isGroup = object->GetType() == 1;
    switch (random.Next(6)) {
      case 0:
      case 1:  // a shape moves, on the root or inside a member group
        if (!isGroup && object->GetType() != 4) object->SetExtentRect(random.Box());
        break;
      case 2: {  // in or out of the root
        const int at = placeIn(&root, object);
        if (at >= 0) {
          root.RemoveMember(at);
        } else if (isFree(object)) {
          root.InsertMember(random.Next(root.GetMemberCount() + 1), object);
          object->SetGroup(&root);
        }
        break;
      }
      case 3: {  // in or out of a member group
        CGroupObject* group = inner[static_cast<std::size_t>(random.Next(static_cast<int>(inner.size())))];
        const int at = placeIn(group, object);
        if (at >= 0) {
          group->RemoveMember(at);
        } else if (!isGroup && isFree(object)) {
          group->InsertMember(random.Next(group->GetMemberCount() + 1), object);
          object->SetGroup(group);
        }
        break;
      }
      default: {  // a repaint of part of the page, now and then
        if (random.Next(3) != 0) break;
        const double x = random.Coordinate();
        const double y = random.Coordinate();
        const CDoubleRect area(x, x + 1 + random.Next(300), y, y + 1 + random.Next(300));
        context.m_DirtyRect = area;
        std::vector<int> found;
        if (root.GetMemberCount() < CMemberAreaIndex::kMinimumMembers) {
          EXPECT_FALSE(root.FindMembersMeeting(area, found));
          break;
        }
        ASSERT_TRUE(root.FindMembersMeeting(area, found)) << "step " << step;
        ++questions;
        for (std::size_t at = 1; at < found.size(); ++at) ASSERT_LT(found[at - 1], found[at]) << "step " << step;
        if (!found.empty()) ASSERT_LT(found.back(), root.GetMemberCount());
        std::size_t at = 0;
        for (int i = 0; i < root.GetMemberCount(); ++i) {
          while (at < found.size() && found[at] < i) ++at;
          const bool listed = at < found.size() && found[at] == i;
          if (!listed) ASSERT_FALSE(MemberAreaIndexWalkAsks(*root.GetMember(i), area)) << "step " << step << " member " << i;
        }
        if (found.size() * 2 > static_cast<std::size_t>(root.GetMemberCount())) ++largeAnswers;
      }
    }
  }
  EXPECT_GT(questions, 300);
  // A small area is answered with a small share of the page.
  EXPECT_LT(largeAnswers, questions / 10);
}

TEST(MemberAreaIndex, ASmallAreaOfALargePageAsksOnlyWhatItHolds) {
  CPageContext context;
  std::vector<std::unique_ptr<CShapeObject>> shapes;
  std::vector<CGroupObject*> none;
  CGroupObject root;
  root.SetPageContext(&context);
  MemberAreaIndexRelease release{root, none};
  // 2,000 boxes of 40 x 20 in rows of 50, 10 apart.
  for (int i = 0; i < 2000; ++i) {
    auto shape = std::make_unique<CShapeObject>();
    const double x = (i % 50) * 50.0;
    const double y = (i / 50) * 30.0;
    shape->SetExtentRect(CDoubleRect(x, x + 40, y, y + 20));
    root.InsertMember(root.GetMemberCount(), shape.get());
    shape->SetGroup(&root);
    shapes.push_back(std::move(shape));
  }
  std::vector<int> found;
  ASSERT_TRUE(root.FindMembersMeeting(CDoubleRect(105, 135, 65, 75), found));
  ASSERT_LE(found.size(), 12u);
  EXPECT_NE(std::find(found.begin(), found.end(), 2 * 50 + 2), found.end());
  // A box moved there is found there at the next question, and not lost
  // from where it went.
  shapes[1999]->SetExtentRect(CDoubleRect(110, 120, 66, 70));
  ASSERT_TRUE(root.FindMembersMeeting(CDoubleRect(105, 135, 65, 75), found));
  EXPECT_NE(std::find(found.begin(), found.end(), 1999), found.end());
  shapes[1999]->SetExtentRect(CDoubleRect(5000, 5040, 5000, 5020));
  ASSERT_TRUE(root.FindMembersMeeting(CDoubleRect(4990, 5100, 4990, 5100), found));
  EXPECT_NE(std::find(found.begin(), found.end(), 1999), found.end());
  EXPECT_LE(found.size(), 12u);
  // An area that is not a number is left to the walk.
  EXPECT_FALSE(root.FindMembersMeeting(CDoubleRect(0, std::numeric_limits<double>::infinity(), 0, 10), found));
}

}  // namespace
