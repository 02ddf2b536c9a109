// The guide lines a group lists among its members must be those a walk of
// the members finds, in member order, whatever happened to the list: random
// insertions anywhere (guides among them), removals, moves and the moves
// taken back as undo takes them, ungrouping into another group, copies and
// groups read back from their own records; with the list asked only now
// and then, so that several changes pile up between two questions.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/shape/CShapeObject.h"
#include "tests/objects/KindRecordSupport.h"

namespace {

std::vector<CMapObject*> GuideMembersByWalk(const CMapObject& group) {
  std::vector<CMapObject*> guides;
  for (int i = 0; i < group.GetMemberCount(); ++i)
    if (CMapObject* member = group.GetMember(i); member != nullptr && member->GetType() == 4) guides.push_back(member);
  return guides;
}

int GuideMembersPlace(const CMapObject* group, const CMapObject* member) {
  for (int i = 0; group != nullptr && i < group->GetMemberCount(); ++i)
    if (group->GetMember(i) == member) return i;
  return -1;
}

TEST(GuideMembers, AGroupsGuidesAgreeWithAWalkAfterRandomEdits) {
  CGroupObject outer;
  auto* inner = new CGroupObject;
  outer.InsertMember(0, inner);
  inner->SetGroup(&outer);
  // Shapes and guides, a quarter of them guides; the groups hold them
  // without owning them.
  std::vector<std::unique_ptr<CMapObject>> pool;
  for (int i = 0; i < 80; ++i) {
    if (i % 4 == 0) {
      auto guide = std::make_unique<CGuideObject>();
      guide->m_Orientation = i % 8 == 0 ? 1 : 0;
      pool.push_back(std::move(guide));
    } else {
      pool.push_back(std::make_unique<CShapeObject>());
    }
  }
  std::vector<CGroupObject*> groups{&outer, inner};
  unsigned seed = 23;
  auto next = [&seed](int bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(bound));
  };
  auto place = [](const CMapObject* object) { return GuideMembersPlace(object->GetOwningGroup(), object); };
  auto isFree = [&](const CMapObject* object) {
    return GuideMembersPlace(&outer, object) < 0 && GuideMembersPlace(inner, object) < 0;
  };
  auto agrees = [](const CMapObject& group) {
    const std::vector<CMapObject*>* listed = group.GetGuideMembers();
    return listed != nullptr && *listed == GuideMembersByWalk(group);
  };
  std::vector<std::pair<CMapObject*, int>> moves;
  int reads = 0;
  for (int step = 0; step < 4000; ++step) {
    CMapObject* object = pool[static_cast<std::size_t>(next(80))].get();
    CGroupObject* group = groups[static_cast<std::size_t>(next(2))];
    const int at = place(object);
    switch (next(7)) {
      case 0:  // out, or in at any place
        if (at >= 0) {
          object->GetOwningGroup()->RemoveMember(at);
        } else if (isFree(object)) {
          group->InsertMember(next(group->GetMemberCount() + 1), object);
          object->SetGroup(group);
        }
        break;
      case 1:  // in as the program adds, guides kept last
        if (at < 0 && isFree(object)) {
          group->AddChild(object);
          object->SetGroup(group);
        }
        break;
      case 2:  // a move within the group
        if (at >= 0) {
          object->SetIndexInGroup(next(object->GetOwningGroup()->GetMemberCount()));
          if (place(object) != at) moves.emplace_back(object, at);
        }
        break;
      case 3:  // the last move taken back
        if (!moves.empty()) {
          auto [moved, from] = moves.back();
          moves.pop_back();
          if (place(moved) >= 0) moved->SetIndexInGroup(from);
        }
        break;
      case 4:  // the inner group's members ungrouped into the outer one, at
               // chosen places or as the program adds them
        if (next(8) == 0) {
          CArray<int, int> indexes;
          for (int i = 0; i < inner->GetMemberCount(); ++i) indexes.Add(next(outer.GetMemberCount() + 2));
          for (int i = 0; i < inner->GetMemberCount(); ++i) inner->GetMember(i)->SetGroup(&outer);
          inner->MoveChildrenTo(&outer, next(2) == 0 ? &indexes : nullptr);
          moves.clear();
        }
        break;
      case 5:  // a copy, and the outer group read back from its record
        if (next(16) == 0) {
          ++reads;
          std::unique_ptr<CMapObject> copy(outer.Clone());
          ASSERT_NE(nullptr, copy);
          ASSERT_TRUE(agrees(*copy)) << "copy, step " << step;
          CGroupObject read;
          kind_records::LoadNative(read, kind_records::NativeRecord(outer));
          ASSERT_EQ(GuideMembersByWalk(outer).size(), GuideMembersByWalk(read).size()) << "step " << step;
          ASSERT_TRUE(agrees(read)) << "read, step " << step;
        }
        break;
      default:  // nothing changes; the lists are only asked
        break;
    }
    if (next(3) == 0)
      for (CGroupObject* each : groups) ASSERT_TRUE(agrees(*each)) << "step " << step;
  }
  EXPECT_GT(reads, 10);
  for (CGroupObject* each : groups) EXPECT_TRUE(agrees(*each));
  // The pool owns the shapes and guides: the groups give them back.
  for (CGroupObject* each : {inner, &outer})
    for (int i = each->GetMemberCount() - 1; i >= 0; --i)
      if (each->GetMember(i) != inner) each->RemoveMember(i);
}

// A guide that comes in before other members, or leaves when listed twice,
// is placed by the next question; emptying the list forgets every guide.
TEST(GuideMembers, GuidesPlacedAnywhereAreListedInMemberOrder) {
  CGroupObject group;
  auto* first = new CGuideObject;
  auto* second = new CGuideObject;
  auto* shape = new CShapeObject;
  group.InsertMember(0, shape);
  group.InsertMember(1, second);
  group.InsertMember(0, first);
  EXPECT_EQ((std::vector<CMapObject*>{first, second}), *group.GetGuideMembers());
  group.InsertMember(3, first);  // the same guide twice over, at the end
  EXPECT_EQ((std::vector<CMapObject*>{first, second, first}), *group.GetGuideMembers());
  group.RemoveMember(0);  // which of its two places left is for the walk
  EXPECT_EQ((std::vector<CMapObject*>{second, first}), *group.GetGuideMembers());
  group.RemoveMember(2);
  EXPECT_EQ((std::vector<CMapObject*>{second}), *group.GetGuideMembers());
  delete first;
}

}  // namespace
