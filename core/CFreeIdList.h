// The ids a page's deleted objects gave up, in the order they were freed.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

// The newest listing is handed out first. An undo takes ids back in the
// order they were freed, from anywhere in the list: a taken listing only
// leaves a gap, and the gaps are squeezed out once they outnumber the
// listings, so that taking back a long list costs no walk and no shifting
// per id. The same id may be listed more than once.
class CFreeIdList {
 public:
  // Appends id and answers its place among the listings.
  int Add(int id);
  // Takes out the id's first listing; false when it is not listed.
  bool RemoveFirst(int id);
  bool Empty() const { return m_Count == 0; }
  std::size_t Size() const { return m_Count; }
  // The newest listing; the list must not be empty.
  int Back() const { return m_Slots.back(); }
  void PopBack();
  void Clear();
  void Reserve(std::size_t count);
  // The listings, oldest first.
  std::vector<int> Ids() const;
  // The slot of the id's first listing, -1 when it is not listed: as the
  // list keeps it, and as a walk of the slots finds it (for checks of the
  // one against the other).
  long FirstSlotOf(int id) const;
  long WalkedFirstSlotOf(int id) const;

 private:
  struct Listings {
    // The slot of the first listing.
    std::size_t first;
    int count;
  };
  void DropTrailingGaps();
  void SqueezeGaps();

  std::vector<int> m_Slots;
  // Whether each slot still lists its id; the last slot always does.
  std::vector<char> m_Live;
  std::unordered_map<int, Listings> m_Listings;
  std::size_t m_Count = 0;
};
