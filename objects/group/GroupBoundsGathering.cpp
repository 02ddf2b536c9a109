// A group's bounds as the union of its members', gathered again only where
// something changed: a page's layout takes the union of its root after
// every batch, and a map of many topics must not walk them all each time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/PageEditStamp.h"
#include "core/ReadAhead.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/ExtentRect.h"

namespace {

// The read-ahead of a gathering walk: four steps, each this many members
// after the one before.
constexpr int kGatherReadAheadSteps = 4;
constexpr int kGatherReadAheadSpacing = 3;

bool GroupBoundsGatheringIsGuide(const CMapObject* object) { return object != nullptr && object->GetType() == 4; }

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameBits(const CDoublePoint& a, const CDoublePoint& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y); }

// Corners in order, and numbers: a member's corners then add to the union
// the same way wherever the member stands in the walk.
bool Ordered(const CDoublePoint& low, const CDoublePoint& high) { return low.x <= high.x && low.y <= high.y; }

// One edge of the union when one member's part in it changes from old (if
// it added) to now (if it adds). Lower edges keep the smaller value. False
// when only a walk of every member can tell the edge: the member held the
// edge and went inward, or a tie between zeros of two signs, where the
// walk keeps whichever comes first.
bool UpdateEdge(double& edge, bool hadOld, double old, bool hasNow, double now, bool lower) {
  const auto beyond = [lower](double value, double than) { return lower ? value < than : value > than; };
  if (hadOld && old == edge) {
    if (!hasNow || beyond(old, now)) return false;
    if (now == edge) return SameBits(now, edge);
    edge = now;
    return true;
  }
  if (!hasNow) return true;
  if (beyond(now, edge))
    edge = now;
  else if (now == edge && !SameBits(now, edge))
    return false;
  return true;
}

// A number's place in the sets' order as an unsigned integer: negative
// numbers below positive ones, -0 just below +0. Ordered corners are never
// NaN, which has no place in that order.
std::uint64_t EdgeOrderKey(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

double EdgeFromOrderKey(std::uint64_t key) {
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  const std::uint64_t bits = (key & kSign) != 0 ? key & ~kSign : ~key;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Sorts the keys a byte at a time from the lowest, passing over the bytes
// all keys share: the root of a large map holds thousands of members, whose
// corners a comparison sort would take several times as long to order.
void SortEdgeKeys(std::vector<std::uint64_t>& keys) {
  if (keys.size() < 256) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  std::array<std::array<std::size_t, 256>, 8> counts{};
  for (const std::uint64_t key : keys)
    for (int b = 0; b < 8; ++b) ++counts[static_cast<std::size_t>(b)][(key >> (8 * b)) & 0xFF];
  std::vector<std::uint64_t> sorted(keys.size());
  for (int b = 0; b < 8; ++b) {
    std::array<std::size_t, 256>& count = counts[static_cast<std::size_t>(b)];
    if (count[(keys.front() >> (8 * b)) & 0xFF] == keys.size()) continue;
    std::size_t start = 0;
    for (std::size_t& slot : count) start += std::exchange(slot, start);
    for (const std::uint64_t key : keys) sorted[count[(key >> (8 * b)) & 0xFF]++] = key;
    keys.swap(sorted);
  }
}

// Whether the edge is a zero that the set holds with both signs.
template <typename Set>
bool TiedZeros(const Set& set, double edge) {
  if (edge != 0.0) return false;
  return set.count(0.0) != 0 && set.count(-0.0) != 0;
}

// Whether the edge is a zero that the waiting corners of one set, less the
// leaving ones, hold with both signs.
bool WaitingTiedZeros(const std::vector<std::uint64_t>& waiting, const std::vector<std::uint64_t>& leaving,
                      double edge) {
  if (edge != 0.0) return false;
  const std::uint64_t plus = EdgeOrderKey(0.0);
  const std::uint64_t minus = EdgeOrderKey(-0.0);
  const auto held = [&](std::uint64_t key) {
    return std::count(waiting.begin(), waiting.end(), key) > std::count(leaving.begin(), leaving.end(), key);
  };
  return held(plus) && held(minus);
}

}  // namespace

void* CGroupObject::CEdgeNodePool::Take(std::size_t bytes) {
  // Every node of the sets has one size; anything else is the heap's.
  const std::size_t size = (bytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
  if (m_NodeBytes == 0) m_NodeBytes = size;
  if (size != m_NodeBytes) return ::operator new(bytes);
  if (m_pFree != nullptr) {
    CFreeNode* node = m_pFree;
    m_pFree = node->next;
    return node;
  }
  if (m_UsedInBlock == BlockNodes) {
    m_Blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(BlockNodes * m_NodeBytes));
    m_UsedInBlock = 0;
  }
  return m_Blocks.back().get() + m_NodeBytes * m_UsedInBlock++;
}

void CGroupObject::CEdgeNodePool::Give(void* node, std::size_t bytes) {
  const std::size_t size = (bytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
  if (size != m_NodeBytes) {
    ::operator delete(node);
    return;
  }
  m_pFree = new (node) CFreeNode{m_pFree};
}

void CGroupObject::UnionBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) {
  GatherAllMembers(false);
  AddToUnion(minimum, maximum, first);
}

void CGroupObject::UnionChangedBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) {
  if (!m_BoundsGathered || !GatherNotedMembers()) GatherAllMembers(true);
  AddToUnion(minimum, maximum, first);
}

void CGroupObject::AddToUnion(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) const {
  if (!m_BoundsFromMembers) return;
  if (first) {
    minimum = m_BoundsCorner1;
    maximum = m_BoundsCorner2;
    first = false;
    return;
  }
  if (m_BoundsCorner1.x < minimum.x) minimum.x = m_BoundsCorner1.x;
  if (m_BoundsCorner1.y < minimum.y) minimum.y = m_BoundsCorner1.y;
  if (m_BoundsCorner2.x > maximum.x) maximum.x = m_BoundsCorner2.x;
  if (m_BoundsCorner2.y > maximum.y) maximum.y = m_BoundsCorner2.y;
}

void CGroupObject::GatherAllMembers(bool changedOnly) {
  DropBoundsChanges();
  m_Gathering = true;
  CDoublePoint low;
  CDoublePoint high;
  bool none = true;
  bool ordered = true;
  std::vector<CMapObject*> again;
  m_pEdges.reset();
  m_EdgeMemberLeft = false;
  auto edges = m_Members.GetSize() >= EdgeSetMembers ? std::make_unique<CBoundsEdges>() : nullptr;
  // The corners wait in the order of the walk until a change needs the sets.
  std::vector<std::uint64_t> corners[4];
  if (edges != nullptr)
    for (std::vector<std::uint64_t>& values : corners) values.reserve(static_cast<std::size_t>(m_Members.GetSize()));
  // A large group's members lie all over the heap: the walk asks ahead
  // for what gathering each reads, the member's own fields first, then
  // what those fields lead to (a nested group's notes, and the members
  // they name), each step following only what the one before brought in.
  // Only exact groups are looked into; the hints change nothing computed.
  const bool readAhead = m_Members.GetSize() >= EdgeSetMembers;
  const auto readAheadAt = [this](int index, int step) {
    if (index < 0) return;
    const CMapObject* member = m_Members[index];
    if (step == 0) {
      read_ahead::ForRead(member);
      read_ahead::ForRead(&member->m_BoundsCorner1);
      return;
    }
    if (&typeid(*member) != &typeid(CGroupObject)) return;
    const auto* group = static_cast<const CGroupObject*>(member);
    if (step == 1) {
      read_ahead::ForRead(&group->m_BoundsChanges);
    } else if (step == 2) {
      read_ahead::ForRead(group->m_BoundsChanges.data());
    } else {
      for (const CBoundsChange& change : group->m_BoundsChanges) {
        read_ahead::ForRead(change.member);
        read_ahead::ForRead(&change.member->m_BoundsCorner1);
      }
    }
  };
  try {
    for (int i = m_Members.GetSize() - 1; i >= 0; --i) {
      if (readAhead)
        for (int step = 0; step < kGatherReadAheadSteps; ++step)
          readAheadAt(i - kGatherReadAheadSpacing * (kGatherReadAheadSteps - step), step);
      CMapObject* member = m_Members[i];
      if (GroupBoundsGatheringIsGuide(member)) continue;
      if (changedOnly)
        member->UnionChangedBounds(low, high, none);
      else
        member->UnionBounds(low, high, none);
      if (member->AddsToUnion()) {
        const CDoublePoint& a = member->m_BoundsCorner1;
        const CDoublePoint& b = member->m_BoundsCorner2;
        if (!Ordered(a, b)) {
          ordered = false;
          edges.reset();
        } else if (edges != nullptr) {
          corners[0].push_back(EdgeOrderKey(a.x));
          corners[1].push_back(EdgeOrderKey(a.y));
          corners[2].push_back(EdgeOrderKey(b.x));
          corners[3].push_back(EdgeOrderKey(b.y));
        }
      }
      if (member->HasUngatheredBounds()) again.push_back(member);
    }
  } catch (...) {
    m_Gathering = false;
    throw;
  }
  m_Gathering = false;
  if (none) GetCornerBounds(&m_WorldTransform, &low, &high);
  if (!none && ordered && edges != nullptr) {
    for (int i = 0; i < 4; ++i) edges->waiting[i] = std::move(corners[i]);
    m_pEdges = std::move(edges);
  }
  for (CMapObject* member : again) NoteAgain(member);
  StoreGatheredBounds(low, high, !none, ordered);
}

CGroupObject::CBoundsEdges* CGroupObject::FilledEdges() {
  CBoundsEdges* edges = m_pEdges.get();
  if (edges == nullptr || edges->filled) return edges;
  // The corners are sorted first and then go into the sets in order, each
  // at the end of its set: no set is searched for where one goes.
  CEdgeSet* sets[] = {&edges->lowX, &edges->lowY, &edges->highX, &edges->highY};
  try {
    for (int i = 0; i < 4; ++i) {
      std::vector<std::uint64_t>& waiting = edges->waiting[i];
      std::vector<std::uint64_t>& leaving = edges->leaving[i];
      SortEdgeKeys(waiting);
      SortEdgeKeys(leaving);
      // Both in order: each leaving corner takes out one waiting corner
      // of its value, as a change put through the sets finds and erases
      // its old corner's node.
      auto gone = leaving.cbegin();
      for (const std::uint64_t key : waiting) {
        if (gone != leaving.cend() && *gone < key) break;
        if (gone != leaving.cend() && *gone == key) {
          ++gone;
          continue;
        }
        sets[i]->insert(sets[i]->end(), EdgeFromOrderKey(key));
      }
      // A corner left that the sets never held: a change put through them
      // would have found no node, and the edges are unknown.
      if (gone != leaving.cend()) {
        GatherAllNextTime();
        return nullptr;
      }
      std::vector<std::uint64_t>().swap(waiting);
      std::vector<std::uint64_t>().swap(leaving);
    }
  } catch (...) {
    // Half filled, the sets know no edge.
    GatherAllNextTime();
    throw;
  }
  edges->filled = true;
  return edges;
}

bool CGroupObject::GatherNotedMembers() {
  if (m_BoundsChanges.empty() && !m_EdgeMemberLeft) return true;
  // A batch that moved a good share of the members (an arrangement moves
  // them all) costs less as one walk of every member than as changes put
  // through the sets one corner at a time, each a search of a tree far
  // larger than the cache; the walk gives its own answer by definition.
  const auto members = static_cast<std::size_t>(m_Members.GetSize());
  if (m_pEdges != nullptr && m_BoundsChanges.size() * WalkShareOfChanges >= members) return false;
  // Sets a walk left unfilled stay so while the edges alone settle each
  // change (a member inside the box, or pushed outward): after an
  // arrangement or an added topic, the few topics the next batches move
  // then cost what they are, not a sorting of every member's corners. The
  // changes wait with the corners, up to as many as the members.
  CBoundsEdges* edgeSets = m_pEdges.get();
  if (edgeSets != nullptr && !edgeSets->filled &&
      (m_EdgeMemberLeft || edgeSets->leaving[0].size() + m_BoundsChanges.size() > members)) {
    edgeSets = FilledEdges();
    if (edgeSets == nullptr) return false;
  }
  std::vector<CBoundsChange> changes;
  changes.swap(m_BoundsChanges);
  m_Gathering = true;
  CDoublePoint low = m_BoundsCorner1;
  CDoublePoint high = m_BoundsCorner2;
  bool exact = m_BoundsOrdered;
  bool edgesSettle = true;
  std::vector<CMapObject*> again;
  try {
    for (const CBoundsChange& change : changes) {
      CMapObject* member = change.member;
      member->SetBoundsChangeNoted(false);
      if (!exact) continue;
      // A note left by a member that went without telling.
      if (member->GetBoundsOwner() != this) {
        exact = false;
        continue;
      }
      if (GroupBoundsGatheringIsGuide(member)) continue;
      CDoublePoint a;
      CDoublePoint b;
      bool none = true;
      member->UnionChangedBounds(a, b, none);
      if (member->HasUngatheredBounds()) again.push_back(member);
      const bool hadOld = change.adds;
      const bool hasNow = !none;
      if ((hadOld && !Ordered(change.corner1, change.corner2)) || (hasNow && !Ordered(a, b))) {
        exact = false;
        continue;
      }
      if (edgeSets != nullptr && edgeSets->filled) {
        exact = UpdateEdgeSets(change, hasNow, a, b);
        continue;
      }
      if (edgeSets != nullptr) {
        LogWaitingChange(*edgeSets, change, hasNow, a, b);
        // Once the edges alone cannot tell, the sets will, with every change.
        edgesSettle = edgesSettle && UpdateEdge(low.x, hadOld, change.corner1.x, hasNow, a.x, true) &&
                      UpdateEdge(low.y, hadOld, change.corner1.y, hasNow, a.y, true) &&
                      UpdateEdge(high.x, hadOld, change.corner2.x, hasNow, b.x, false) &&
                      UpdateEdge(high.y, hadOld, change.corner2.y, hasNow, b.y, false);
        continue;
      }
      exact = UpdateEdge(low.x, hadOld, change.corner1.x, hasNow, a.x, true) &&
              UpdateEdge(low.y, hadOld, change.corner1.y, hasNow, a.y, true) &&
              UpdateEdge(high.x, hadOld, change.corner2.x, hasNow, b.x, false) &&
              UpdateEdge(high.y, hadOld, change.corner2.y, hasNow, b.y, false);
    }
  } catch (...) {
    m_Gathering = false;
    GatherAllNextTime();
    throw;
  }
  m_Gathering = false;
  // The notes' room goes back to the group: a map moved as a whole notes
  // each group's members again in every batch, and taking that room anew
  // each time, growing it note by note, costs an allocation per group.
  if (m_BoundsChanges.empty()) {
    changes.clear();
    m_BoundsChanges.swap(changes);
  }
  // An edge at zero held by zeros of both signs: as with the sets, only
  // the walk can tell which the union keeps.
  if (exact && edgeSets != nullptr && !edgeSets->filled && edgesSettle)
    edgesSettle = !WaitingTiedZeros(edgeSets->waiting[0], edgeSets->leaving[0], low.x) &&
                  !WaitingTiedZeros(edgeSets->waiting[1], edgeSets->leaving[1], low.y) &&
                  !WaitingTiedZeros(edgeSets->waiting[2], edgeSets->leaving[2], high.x) &&
                  !WaitingTiedZeros(edgeSets->waiting[3], edgeSets->leaving[3], high.y);
  if (exact && edgeSets != nullptr && !edgeSets->filled && !edgesSettle) {
    edgeSets = FilledEdges();
    if (edgeSets == nullptr) return false;
  }
  if (exact && edgeSets != nullptr && edgeSets->filled) {
    m_EdgeMemberLeft = false;
    if (edgeSets->lowX.empty()) return false;
    low = CDoublePoint(*edgeSets->lowX.begin(), *edgeSets->lowY.begin());
    high = CDoublePoint(*edgeSets->highX.rbegin(), *edgeSets->highY.rbegin());
    // An edge at zero held by zeros of both signs: the walk keeps whichever
    // member comes first, which the sets do not know.
    exact = !TiedZeros(edgeSets->lowX, low.x) && !TiedZeros(edgeSets->lowY, low.y) &&
            !TiedZeros(edgeSets->highX, high.x) && !TiedZeros(edgeSets->highY, high.y);
  }
  if (!exact) return false;
  for (CMapObject* member : again) NoteAgain(member);
  StoreGatheredBounds(low, high, true, true);
  return true;
}

void CGroupObject::LogWaitingChange(CBoundsEdges& edges, const CBoundsChange& change, bool hasNow,
                                    const CDoublePoint& low, const CDoublePoint& high) {
  const double old[] = {change.corner1.x, change.corner1.y, change.corner2.x, change.corner2.y};
  const double now[] = {low.x, low.y, high.x, high.y};
  for (int i = 0; i < 4; ++i) {
    if (change.adds) edges.leaving[i].push_back(EdgeOrderKey(old[i]));
    if (hasNow) edges.waiting[i].push_back(EdgeOrderKey(now[i]));
  }
}

bool CGroupObject::UpdateEdgeSets(const CBoundsChange& change, bool hasNow, const CDoublePoint& low,
                                  const CDoublePoint& high) {
  CBoundsEdges& edges = *m_pEdges;
  CEdgeSet* sets[] = {&edges.lowX, &edges.lowY, &edges.highX, &edges.highY};
  const double now[] = {low.x, low.y, high.x, high.y};
  if (change.adds) {
    const double old[] = {change.corner1.x, change.corner1.y, change.corner2.x, change.corner2.y};
    for (int i = 0; i < 4; ++i) {
      // Pushed along one axis, a member keeps two of its corners' values.
      if (hasNow && SameBits(old[i], now[i])) {
        if (sets[i]->find(old[i]) == sets[i]->end()) return false;
        continue;
      }
      auto at = sets[i]->find(old[i]);
      if (at == sets[i]->end()) return false;
      if (!hasNow) {
        sets[i]->erase(at);
        continue;
      }
      // A member that moves takes its old corner's node along: thousands
      // of topics pushed by one add then cost no allocation each.
      auto node = sets[i]->extract(at);
      node.value() = now[i];
      sets[i]->insert(std::move(node));
    }
    return true;
  }
  if (hasNow)
    for (int i = 0; i < 4; ++i) sets[i]->insert(now[i]);
  return true;
}

void CGroupObject::StoreGatheredBounds(const CDoublePoint& low, const CDoublePoint& high, bool fromMembers,
                                       bool ordered) {
  if (!SameBits(low, m_BoundsCorner1) || !SameBits(high, m_BoundsCorner2) || fromMembers != m_BoundsFromMembers) {
    CPageEditStamp::Bump();
    ReportBoundsChange();
  }
  m_BoundsCorner1 = low;
  m_BoundsCorner2 = high;
  m_BoundsFromMembers = fromMembers;
  m_BoundsOrdered = ordered;
  // The extent saved with the group and the repaint's tests follow its
  // members: only the groups gathered again, those above a change, pay.
  SetExtentRect(ExtentFromBounds(*this));
  // Without members the corners are the frame's, which moves with the
  // group without telling: such a group gathers again every time.
  m_BoundsGathered = fromMembers;
  if (HasUngatheredBounds()) ReportBoundsChange();
}

void CGroupObject::GatherShownMember(CMapObject* member, CGatheredUnion& gathered) {
  // The step GatherAllMembers takes, on a member that gathers nothing of
  // its own: it writes nothing.
  if (!gathered.exact) return;
  if (member->HasUngatheredBounds()) {
    gathered.exact = false;
    return;
  }
  member->UnionChangedBounds(gathered.low, gathered.high, gathered.none);
  if (member->AddsToUnion() && !Ordered(member->m_BoundsCorner1, member->m_BoundsCorner2)) gathered.ordered = false;
}

void CGroupObject::KeepUnionAsGathered(const CGatheredUnion& gathered) {
  if (!gathered.exact || gathered.none) return;
  if (!SameBits(gathered.low, m_BoundsCorner1) || !SameBits(gathered.high, m_BoundsCorner2)) return;
  // As GatherAllMembers leaves a group of few members: no notes, no sets.
  DropBoundsChanges();
  m_pEdges.reset();
  m_EdgeMemberLeft = false;
  StoreGatheredBounds(gathered.low, gathered.high, true, gathered.ordered);
}

void CGroupObject::NoteAgain(CMapObject* member) {
  if (member->IsBoundsChangeNoted()) return;
  m_BoundsChanges.push_back({member, member->m_BoundsCorner1, member->m_BoundsCorner2, member->AddsToUnion()});
  member->SetBoundsChangeNoted(true);
}

bool CGroupObject::NoteMemberBoundsChange(CMapObject* member, const CDoublePoint& corner1,
                                          const CDoublePoint& corner2, bool adds) {
  // While gathering, the group reads its members' new bounds itself.
  if (m_Gathering) return false;
  // A group of few members walks them all for what noting each change
  // costs, and a move of the whole group, which changes every member,
  // would walk them after the notes anyway: it gathers every member next
  // time, and keeps no notes.
  if (m_BoundsGathered && m_Members.GetSize() < NotedMembers) {
    GatherAllNextTime();
    return false;
  }
  // A group that gathers every member next time keeps no notes.
  if (m_BoundsGathered) m_BoundsChanges.push_back({member, corner1, corner2, adds});
  ReportBoundsChange();
  return m_BoundsGathered;
}

void CGroupObject::NoteMemberLeaving(CMapObject* member) {
  if (member == nullptr || member->GetBoundsOwner() != this) return;
  member->SetBoundsOwner(nullptr);
  if (!m_BoundsGathered) return;
  if (member->IsBoundsChangeNoted()) {
    // Its note names what it added; looking for it is no cheaper than
    // gathering again.
    member->SetBoundsChangeNoted(false);
    GatherAllNextTime();
    return;
  }
  if (GroupBoundsGatheringIsGuide(member) || !member->AddsToUnion()) return;
  const CDoublePoint& low = member->m_BoundsCorner1;
  const CDoublePoint& high = member->m_BoundsCorner2;
  CBoundsEdges* edgeSets = nullptr;
  try {
    edgeSets = FilledEdges();
  } catch (const std::bad_alloc&) {
    // A member leaves from places that cannot fail: the sets that could
    // not be filled are gone, and the next layout gathers every member.
    return;
  }
  if (!m_BoundsGathered) return;
  if (edgeSets != nullptr) {
    // Its corners leave the sets; the edges are read from them next time.
    if (!UpdateEdgeSets({member, low, high, true}, false, low, high)) {
      GatherAllNextTime();
      return;
    }
    m_EdgeMemberLeft = true;
    ReportBoundsChange();
    return;
  }
  const bool touches = low.x == m_BoundsCorner1.x || low.y == m_BoundsCorner1.y || high.x == m_BoundsCorner2.x ||
                       high.y == m_BoundsCorner2.y;
  if (!m_BoundsOrdered || !Ordered(low, high) || touches) GatherAllNextTime();
}

void CGroupObject::AdoptMember(CMapObject* member) {
  if (member == nullptr) return;
  // A newcomer may draw through another page context, and adds its extent.
  NoteBindingChange();
  UnsettleContexts();
  ForgetMembersExtent();
  // A member that moves over without leaving its last group first.
  if (CMapObject* previous = member->GetBoundsOwner(); previous != nullptr && previous != this)
    previous->NoteMemberLeaving(member);
  member->SetBoundsOwner(this);
  if (!m_BoundsGathered || member->IsBoundsChangeNoted()) {
    GatherAllNextTime();
    return;
  }
  // A newcomer added nothing when the group last gathered.
  m_BoundsChanges.push_back({member, member->m_BoundsCorner1, member->m_BoundsCorner2, false});
  member->SetBoundsChangeNoted(true);
  ReportBoundsChange();
}

void CGroupObject::GatherAllNextTime() {
  DropBoundsChanges();
  m_pEdges.reset();
  m_EdgeMemberLeft = false;
  m_BoundsGathered = false;
  ReportBoundsChange();
}

void CGroupObject::DropBoundsChanges() {
  for (const CBoundsChange& change : m_BoundsChanges) change.member->SetBoundsChangeNoted(false);
  m_BoundsChanges.clear();
}

void CGroupObject::ForgetGatheredBounds() { GatherAllNextTime(); }
