// Finding a member's place from where the last search found one, and
// containment through the owning groups: after random insertions and
// removals the answers are those of a walk of the lists.
#include <gtest/gtest.h>

#include <memory>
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

}  // namespace
