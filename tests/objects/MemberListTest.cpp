// Whether a group holds an object must be what a walk of its members says,
// whatever happened to the list: members in several places at once, places
// left empty past the end, removals from anywhere, the list emptied, and
// the question asked of short lists and long ones, now and then, so that
// many changes pile up between two questions.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "objects/group/CGroupObject.h"
#include "objects/group/CMemberList.h"
#include "objects/shape/CShapeObject.h"

namespace {

bool HeldByWalk(const CMemberList& list, const CMapObject* object) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] == object) return true;
  return false;
}

TEST(MemberList, HoldsAgreesWithAWalkAfterRandomEdits) {
  std::vector<std::unique_ptr<CMapObject>> pool;
  for (int i = 0; i < 50; ++i) pool.push_back(std::make_unique<CShapeObject>());
  CMemberList list;
  unsigned seed = 41;
  auto next = [&seed](int bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(bound));
  };
  int longListsAsked = 0;
  for (int step = 0; step < 6000; ++step) {
    CMapObject* object = pool[static_cast<std::size_t>(next(50))].get();
    const int size = list.GetSize();
    // The list grows to a few times the pool (so members repeat) and
    // shrinks back, passing the length from which it counts its members.
    const bool growing = (step / 700) % 2 == 0;
    switch (next(growing ? 6 : 4)) {
      case 0:
        if (size > 0) list.RemoveAt(next(size));
        break;
      case 1:
        if (size > 0) list.RemoveAt(0);
        break;
      case 2:
      case 3:
        list.InsertAt(next(size + 1), object);
        break;
      case 4:
        list.Add(object);
        break;
      default:
        // Past the end: the places grown before it stay empty.
        list.InsertAt(size + 1 + next(3), object);
        break;
    }
    if (step % 1500 == 1499) list.RemoveAll();
    if (step % 7 != 0) continue;
    if (list.GetSize() >= 16) ++longListsAsked;
    for (const auto& each : pool)
      ASSERT_EQ(list.Holds(each.get()), HeldByWalk(list, each.get())) << "step " << step;
    ASSERT_EQ(list.Holds(nullptr), HeldByWalk(list, nullptr)) << "step " << step;
  }
  EXPECT_GT(longListsAsked, 100) << "the long lists were asked too";
}

// The page's id index asks the group, for every object that arrives: a
// member taken out and put back elsewhere, or into another group, is held
// by the group it is in now and no longer by the one it left.
TEST(MemberList, GroupsAnswerWhereAMemberNowStands) {
  CGroupObject first;
  CGroupObject second;
  std::vector<CShapeObject*> shapes;
  for (int i = 0; i < 40; ++i) {
    shapes.push_back(new CShapeObject);
    first.InsertMember(0, shapes.back());
  }
  for (CShapeObject* shape : shapes) EXPECT_TRUE(first.HasMember(shape));
  first.RemoveMember(first.GetMemberCount() - 1);  // shapes[0]
  second.InsertMember(0, shapes[0]);
  first.RemoveMember(0);  // shapes[39]
  first.InsertMember(20, shapes[39]);
  EXPECT_FALSE(first.HasMember(shapes[0]));
  EXPECT_TRUE(second.HasMember(shapes[0]));
  EXPECT_TRUE(first.HasMember(shapes[39]));
  EXPECT_FALSE(second.HasMember(shapes[39]));
  EXPECT_FALSE(first.HasMember(&second));
}

}  // namespace
