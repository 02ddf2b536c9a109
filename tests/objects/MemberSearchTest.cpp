// Finding a member's place from where the last search found one, and
// containment through the owning groups, and each object's own place in its
// group: after random insertions, removals, moves and moves back the answers
// are those of a walk of the lists.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "objects/group/CGroupObject.h"
#include "objects/group/MemberSearch.h"

namespace {

class Leaf : public CMapObject {
 public:
  int GetType() const override { return 2; }
  CMapObject* Clone() const override { return new Leaf; }
};

int ScanIndex(const CMapObject* group, const CMapObject* member) {
  for (int i = 0; i < group->GetMemberCount(); ++i)
    if (group->GetMember(i) == member) return i;
  return -1;
}

TEST(MemberSearch, AgreesWithAWalkAfterRandomInsertionsAndRemovals) {
  CGroupObject outer;
  auto* inner = new CGroupObject;
  outer.InsertMember(0, inner);
  inner->SetGroup(&outer);
  // Objects in or out of the two groups; one taken out keeps its owning
  // group, as a removed object does.
  std::vector<std::unique_ptr<Leaf>> pool;
  for (int i = 0; i < 60; ++i) pool.push_back(std::make_unique<Leaf>());
  std::vector<CGroupObject*> groups{&outer, inner};
  unsigned seed = 7;
  auto next = [&seed](int bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(bound));
  };
  for (int step = 0; step < 3000; ++step) {
    Leaf* leaf = pool[static_cast<std::size_t>(next(60))].get();
    CGroupObject* group = groups[static_cast<std::size_t>(next(2))];
    const int at = ScanIndex(leaf->GetOwningGroup() != nullptr ? leaf->GetOwningGroup() : group, leaf);
    if (at >= 0) {
      leaf->GetOwningGroup()->RemoveMember(at);
    } else if (ScanIndex(&outer, leaf) < 0 && ScanIndex(inner, leaf) < 0) {
      group->InsertMember(next(group->GetMemberCount() + 1), leaf);
      leaf->SetGroup(group);
    }
    for (int probe = 0; probe < 4; ++probe) {
      const Leaf* asked = pool[static_cast<std::size_t>(next(60))].get();
      for (CGroupObject* each : groups) {
        ASSERT_EQ(ScanIndex(each, asked), FindMemberIndex(each, asked)) << "step " << step;
        ASSERT_EQ(each->IsOrContains(asked), ContainsObject(each, asked)) << "step " << step;
      }
    }
  }
  // The groups hand their members back to the pool that owns them.
  while (inner->GetMemberCount() > 0) inner->RemoveMember(0);
  for (int i = outer.GetMemberCount() - 1; i >= 0; --i)
    if (outer.GetMember(i) != inner) outer.RemoveMember(i);
}

// Each object remembers where it last stood in its group; the remembered
// place must never answer for a list that changed under it: members come
// and go on either side, move within the list and back (as undoing a move
// does), and leave for the other group while keeping their old owner.
TEST(MemberSearch, AnObjectsPlaceInItsGroupAgreesWithAWalkAfterRandomEdits) {
  CGroupObject outer;
  auto* inner = new CGroupObject;
  outer.InsertMember(0, inner);
  inner->SetGroup(&outer);
  std::vector<std::unique_ptr<Leaf>> pool;
  for (int i = 0; i < 80; ++i) pool.push_back(std::make_unique<Leaf>());
  std::vector<CGroupObject*> groups{&outer, inner};
  unsigned seed = 11;
  auto next = [&seed](int bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(bound));
  };
  auto member = [](const Leaf* leaf) {
    const CMapObject* group = leaf->GetOwningGroup();
    return group != nullptr ? ScanIndex(group, leaf) : -1;
  };
  // The moves made so far, to be taken back in reverse as undo would.
  std::vector<std::pair<Leaf*, int>> moves;
  for (int step = 0; step < 4000; ++step) {
    Leaf* leaf = pool[static_cast<std::size_t>(next(80))].get();
    const int at = member(leaf);
    switch (next(4)) {
      case 0:  // in or out
        if (at >= 0) {
          leaf->GetOwningGroup()->RemoveMember(at);
        } else if (ScanIndex(&outer, leaf) < 0 && ScanIndex(inner, leaf) < 0) {
          CGroupObject* group = groups[static_cast<std::size_t>(next(2))];
          group->InsertMember(next(group->GetMemberCount() + 1), leaf);
          leaf->SetGroup(group);
        }
        break;
      case 1:  // a move within the group
        if (at >= 0) {
          leaf->SetIndexInGroup(next(leaf->GetOwningGroup()->GetMemberCount()));
          if (member(leaf) != at) moves.emplace_back(leaf, at);
        }
        break;
      case 2:  // the last move taken back
        if (!moves.empty()) {
          auto [moved, from] = moves.back();
          moves.pop_back();
          if (member(moved) >= 0) moved->SetIndexInGroup(from);
        }
        break;
      default:  // reads, which note every member's place
        for (int probe = 0; probe < 3; ++probe) pool[static_cast<std::size_t>(next(80))]->GetIndexInGroup();
        break;
    }
    for (const auto& each : pool) ASSERT_EQ(member(each.get()), each->GetIndexInGroup()) << "step " << step;
    ASSERT_EQ(ScanIndex(&outer, inner), inner->GetIndexInGroup()) << "step " << step;
  }
  while (inner->GetMemberCount() > 0) inner->RemoveMember(0);
  for (int i = outer.GetMemberCount() - 1; i >= 0; --i)
    if (outer.GetMember(i) != inner) outer.RemoveMember(i);
}

}  // namespace
