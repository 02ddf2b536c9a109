// Whether a group holds an object, which of its members are guides, and
// the place a member learns as it comes in must be what a walk of its
// members says, whatever happened to the list:
// members in several places at once, places left empty past the end,
// removals from anywhere, one at a time or many in one pass, the list
// emptied, and the questions asked of short lists and long ones, now and
// then, so that many changes pile up between two questions.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "objects/group/CGroupObject.h"
#include "objects/group/CMemberList.h"
#include "objects/guide/CGuideObject.h"
#include "objects/shape/CShapeObject.h"

namespace {

bool HeldByWalk(const CMemberList& list, const CMapObject* object) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] == object) return true;
  return false;
}

TEST(MemberList, HoldsAgreesWithAWalkAfterRandomEdits) {
  std::vector<std::unique_ptr<CMapObject>> pool;
  for (int i = 0; i < 50; ++i) {
    if (i % 5 == 0)
      pool.push_back(std::make_unique<CGuideObject>());
    else
      pool.push_back(std::make_unique<CShapeObject>());
  }
  CMemberList list;
  // The list as a plain vector, edited the same way.
  std::vector<CMapObject*> plain;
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
    switch (next(growing ? 7 : 5)) {
      case 0:
        if (size > 0) {
          const int at = next(size);
          list.RemoveAt(at);
          plain.erase(plain.begin() + at);
        }
        break;
      case 1:
        if (size > 0) {
          list.RemoveAt(0);
          plain.erase(plain.begin());
        }
        break;
      case 2: {
        // A run and scattered places leave in one pass.
        std::vector<int> places;
        const int first = size > 0 ? next(size) : 0;
        for (int i = first; i < size; i += next(3) == 0 ? 1 + next(4) : 1)
          if (next(3) != 0) places.push_back(i);
        list.RemoveAtPlaces(places);
        for (auto place = places.rbegin(); place != places.rend(); ++place) plain.erase(plain.begin() + *place);
        break;
      }
      case 3:
      case 4: {
        const int at = next(size + 1);
        list.InsertAt(at, object);
        plain.insert(plain.begin() + at, object);
        // A member coming in learns its place, which a scan would find.
        ASSERT_EQ(object->m_IndexHint, at) << "step " << step;
        break;
      }
      case 5:
        list.Add(object);
        plain.push_back(object);
        ASSERT_EQ(object->m_IndexHint, static_cast<int>(plain.size()) - 1) << "step " << step;
        break;
      default: {
        // Past the end: the places grown before it stay empty.
        const int at = size + 1 + next(3);
        list.InsertAt(at, object);
        plain.resize(static_cast<std::size_t>(at), nullptr);
        plain.push_back(object);
        ASSERT_EQ(object->m_IndexHint, at) << "step " << step;
        break;
      }
    }
    if (step % 1500 == 1499) {
      list.RemoveAll();
      plain.clear();
    }
    if (step % 7 != 0) continue;
    if (list.GetSize() >= 16) ++longListsAsked;
    ASSERT_EQ(std::vector<CMapObject*>(list.GetData(), list.GetData() + list.GetSize()), plain) << "step " << step;
    for (const auto& each : pool)
      ASSERT_EQ(list.Holds(each.get()), HeldByWalk(list, each.get())) << "step " << step;
    ASSERT_EQ(list.Holds(nullptr), HeldByWalk(list, nullptr)) << "step " << step;
    std::vector<CMapObject*> guides;
    for (CMapObject* member : plain)
      if (member != nullptr && member->GetType() == 4) guides.push_back(member);
    ASSERT_EQ(list.Guides(), guides) << "step " << step;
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

// Places that do not rise, repeat or fall outside the list change nothing;
// those that fit leave together, the rest keeping their order.
TEST(MemberList, GroupsTakeOutManyPlacesAtOnce) {
  CGroupObject group;
  std::vector<CShapeObject*> shapes;
  for (int i = 0; i < 6; ++i) {
    shapes.push_back(new CShapeObject);
    group.InsertMember(i, shapes.back());
  }
  for (const std::vector<int>& places : {std::vector<int>{2, 1}, {1, 1}, {-1, 2}, {3, 6}})
    EXPECT_FALSE(group.RemoveMembers(places)) << places[0] << ", " << places[1];
  ASSERT_EQ(6, group.GetMemberCount());
  EXPECT_TRUE(group.RemoveMembers({0, 2, 3, 5}));
  ASSERT_EQ(2, group.GetMemberCount());
  EXPECT_EQ(shapes[1], group.GetMember(0));
  EXPECT_EQ(shapes[4], group.GetMember(1));
  for (int i : {0, 2, 3, 5}) {
    EXPECT_FALSE(group.HasMember(shapes[static_cast<std::size_t>(i)]));
    delete shapes[static_cast<std::size_t>(i)];
  }
  EXPECT_TRUE(group.HasMember(shapes[4]));
}

}  // namespace
