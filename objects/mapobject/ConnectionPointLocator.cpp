// The connection-point locator of a page bind: a uniform grid over the
// page positions of every object's connection points.
#include "objects/mapobject/ConnectionPointLocator.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "objects/mapobject/CMapObject.h"

namespace {
// Whichever Scope was entered last decides this value, and ActiveFor looks no further than it.
// Each Scope keeps the previous value and puts it back, so scopes must end in the reverse order of
// their start.
ConnectionPointLocator* g_pActive = nullptr;
bool g_Checked = false;
long g_CheckedAnswers = 0;
long g_Mismatches = 0;

// The walk's own question of one object: a group answers for its own
// points here (its members are asked on their own), anything else as it
// answers the deep question.
int AskOwn(CMapObject& object, const CDoublePoint& page, CMapObject*& target, int dimension) {
  // The qualified name calls the base class version directly, even where the object's class
  // overrides it. An override that also searched members would ask them a second time, ahead of
  // their own entries.
  if (object.GetMemberCount() > 0) return object.CMapObject::FindConnectionPointAtDeep(page, target, dimension);
  return object.FindConnectionPointAtDeep(page, target, dimension);
}

// A member's own answer to a line end's first search: its point on page;
// -1 when it has none there, or is not asked (the line itself, or an object
// of the other dimension).
int AskMember(CMapObject* candidate, const CDoublePoint& page, const CMapObject* self, int dimension) {
  if (candidate == nullptr || candidate == self || candidate->Is2D() != dimension) return -1;
  return candidate->FindConnectionPointAt(page);
}

// Whether a group between object and top (object itself not counted) is
// the one the walk skips whole.
bool InsideSkippedGroup(const CMapObject* object, const CMapObject* top, const CMapObject* skipped) {
  if (skipped == nullptr || skipped->GetMemberCount() == 0) return false;
  // The climb starts at the owner, so the skipped object itself is not caught here. It is still
  // asked, with target naming it.
  for (const CMapObject* group = object->GetOwningGroup(); group != nullptr && group != top;
       group = group->GetOwningGroup())
    if (group == skipped) return true;
  return false;
}

}  // namespace

// Objects are numbered in pre-order, which is how answers keep the walk's order. If top has a
// member A holding two objects and then a member B, top is 0, A's range is [1,4) and B's is [4,5).
// Ranges are half open, and top's 0 lies in none of them, so rebinding a member never removes
// top's entries.
ConnectionPointLocator::ConnectionPointLocator(CMapObject* top) : m_pTop(top) {
  int order = 0;
  IndexObject(top, order++);
  for (int i = 0; i < top->GetMemberCount(); ++i) {
    CMapObject* member = top->GetMember(i);
    const int begin = order;
    m_Members.push_back(MemberRange{begin, begin, member, {}});
    // The pointer goes into the vector's last element, which the next push_back may move. It is
    // therefore set anew each round and cleared after the loop.
    m_pKeys = &m_Members.back().keys;
    // A null member keeps an empty range, so that positions in m_Members match GetMember's
    // indexes.
    if (member != nullptr) IndexTree(member, order);
    m_Members.back().end = order;
  }
  m_pKeys = nullptr;
}

ConnectionPointLocator* ConnectionPointLocator::ActiveFor(const CMapObject* top) {
  return g_pActive != nullptr && g_pActive->m_pTop == top && g_pActive->m_Valid ? g_pActive : nullptr;
}

ConnectionPointLocator::Scope::Scope(ConnectionPointLocator& locator) : m_pPrevious(g_pActive) {
  g_pActive = &locator;
}

ConnectionPointLocator::Scope::~Scope() { g_pActive = m_pPrevious; }

void ConnectionPointLocator::SetCheckedAgainstWalk(bool checked) { g_Checked = checked; }
long ConnectionPointLocator::CheckedAnswers() { return g_CheckedAnswers; }
long ConnectionPointLocator::MismatchedAnswers() { return g_Mismatches; }
bool ConnectionPointLocator::IsCheckedAgainstWalk() { return g_Checked; }
void ConnectionPointLocator::CountCheckedAnswer(bool agreed) {
  ++g_CheckedAnswers;
  if (!agreed) ++g_Mismatches;
}

// Measures how far 0.000001 of a local unit can reach on the page, by mapping the origin and both
// unit axes and summing the absolute shifts. Subtracting the mapped origin cancels translation. An
// unrotated frame that doubles lengths gives a scale of 2 + 2 = 4, so 0.000004.
double ConnectionPointLocator::PageTolerance(const CMapObject& object) {
  CDoublePoint origin;
  CDoublePoint unitX;
  CDoublePoint unitY;
  object.LocalToWorld(&origin, CDoublePoint(0, 0));
  object.LocalToWorld(&unitX, CDoublePoint(1, 0));
  object.LocalToWorld(&unitY, CDoublePoint(0, 1));
  const double scale = std::fabs(unitX.x - origin.x) + std::fabs(unitX.y - origin.y) + std::fabs(unitY.x - origin.x) +
                       std::fabs(unitY.y - origin.y);
  return 0.000001 * scale;
}

void ConnectionPointLocator::ResetCheckCounts() {
  g_CheckedAnswers = 0;
  g_Mismatches = 0;
}

bool ConnectionPointLocator::CellOf(double value, std::int64_t& cell) {
  // floor, unlike a cast, rounds negatives down: -0.5 sides falls in cell -1, not in cell 0 with
  // +0.5.
  const double scaled = std::floor(value / CellSide);
  // Written as a negated comparison so that NaN fails as well as infinity and huge values. Below
  // 1e15 a double still holds each whole number exactly and the cast cannot overflow. On failure
  // cell is left untouched.
  if (!(std::fabs(scaled) < 1e15)) return false;
  cell = static_cast<std::int64_t>(scaled);
  return true;
}

// Unsigned arithmetic makes the wraparound well defined. Two cells may share a key; that only adds
// candidates, since each one is still asked for its own answer.
std::int64_t ConnectionPointLocator::KeyOf(std::int64_t column, std::int64_t row) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(column) * 0x9E3779B97F4A7C15ull ^
                                   static_cast<std::uint64_t>(row));
}

// Must count exactly what IndexTree numbers, null members left out, because MemberBound compares
// the result with a range's length.
int ConnectionPointLocator::CountTree(const CMapObject* object) {
  int count = 1;
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (const CMapObject* member = object->GetMember(i)) count += CountTree(member);
  return count;
}

void ConnectionPointLocator::IndexTree(CMapObject* object, int& order) {
  // A number is used up even by an object without connection points, which keeps ranges equal to
  // tree sizes.
  IndexObject(object, order++);
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (CMapObject* member = object->GetMember(i)) IndexTree(member, order);
}

void ConnectionPointLocator::IndexObject(CMapObject* object, int order) {
  const int count = object->GetConnectionPointCount();
  if (count == 0) return;
  // A frame that stretches the tolerance past half a cell is asked always.
  if (!(PageTolerance(*object) < CellSide * 0.25)) {
    // The limit is a quarter of CellSide, and a NaN tolerance also ends up here. Beyond it,
    // looking one cell around a position might not be enough to reach a matching point.
    m_Always.push_back(Entry{object, order});
    return;
  }
  std::vector<std::int64_t> keys;
  for (int i = 0; i < count; ++i) {
    const CConnectionPointRow* row = object->GetConnectionPoint(i);
    CDoublePoint page;
    object->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
    std::int64_t column = 0;
    std::int64_t line = 0;
    if (!CellOf(page.x, column) || !CellOf(page.y, line)) {
      // One point without a cell sends the whole object to m_Always. Keys are stored only after
      // the loop, so no object is entered in both places.
      m_Always.push_back(Entry{object, order});
      return;
    }
    keys.push_back(KeyOf(column, line));
  }
  std::sort(keys.begin(), keys.end());
  // Points sharing a cell yield equal keys; the object is entered once per cell.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (std::int64_t key : keys) m_Cells[key].push_back(Entry{object, order});
  // Remembers where the member's objects went, so Unindex need not scan the whole grid. Entries in
  // m_Always leave no key and are searched for separately.
  if (m_pKeys != nullptr) m_pKeys->insert(m_pKeys->end(), keys.begin(), keys.end());
}

void ConnectionPointLocator::Unindex(MemberRange& range) {
  const int begin = range.begin;
  const int end = range.end;
  // Matching by number takes out the member's whole tree at once, without touching the objects.
  auto inside = [begin, end](const Entry& entry) { return entry.order >= begin && entry.order < end; };
  for (std::int64_t key : range.keys) {
    auto found = m_Cells.find(key);
    // Several objects of one tree can record the same key, so the cell may already be gone on a
    // later visit.
    if (found == m_Cells.end()) continue;
    std::vector<Entry>& entries = found->second;
    entries.erase(std::remove_if(entries.begin(), entries.end(), inside), entries.end());
    if (entries.empty()) m_Cells.erase(found);
  }
  range.keys.clear();
  if (std::any_of(m_Always.begin(), m_Always.end(), inside))
    m_Always.erase(std::remove_if(m_Always.begin(), m_Always.end(), inside), m_Always.end());
}

void ConnectionPointLocator::BindMembers(CMapObject* group, CPageContext* context, CMapObjectArray* placed) {
  // Declared before scope, so it is destroyed after it: the active pointer is restored while the
  // locator still exists.
  std::optional<ConnectionPointLocator> locator;
  std::optional<Scope> scope;
  // Only an outermost group bound without a placed array builds a locator. A nested group binds
  // its members without one and leaves the active pointer alone.
  if (group->GetOwningGroup() == nullptr && placed == nullptr) {
    locator.emplace(group);
    scope.emplace(*locator);
  }
  for (int i = 0; i < group->GetMemberCount(); ++i) {
    if (locator) locator->BindingMember(i);
    group->GetMember(i)->BindToPage(context, placed);
    if (locator) locator->MemberBound(i);
  }
}

void ConnectionPointLocator::BindingMember(int index) {
  m_Binding = index >= 0 && index < static_cast<int>(m_Members.size()) ? index : -1;
  // Nothing here turns m_Valid on again, so after one mismatch the walk answers for the rest of
  // this locator's life.
  if (m_Binding < 0 || m_Members[index].member != m_pTop->GetMember(index)) m_Valid = false;
}

void ConnectionPointLocator::MemberBound(int index) {
  m_Binding = -1;
  if (!m_Valid || index < 0 || index >= static_cast<int>(m_Members.size())) return;
  MemberRange& range = m_Members[index];
  CMapObject* member = m_pTop->GetMember(index);
  // Binding that changed what the page holds leaves the walk to answer.
  if (member != range.member || m_pTop->GetMemberCount() != static_cast<int>(m_Members.size()) ||
      (member != nullptr && CountTree(member) != range.end - range.begin)) {
    // The numbers cannot stretch. A member with range [4,6) that now holds three objects would
    // also use 6, which belongs to the next member.
    m_Valid = false;
    return;
  }
  if (member == nullptr) return;
  // The old keys are needed to find the old entries, so this comes before IndexTree refills the
  // same list. Numbering restarts at range.begin, which keeps the member's place among the others.
  Unindex(range);
  int order = range.begin;
  m_pKeys = &range.keys;
  IndexTree(member, order);
  m_pKeys = nullptr;
}

int ConnectionPointLocator::WalkAnswer(const CDoublePoint& page, CMapObject*& target, int dimension) {
  return m_pTop->FindConnectionPointAtDeep(page, target, dimension);
}

int ConnectionPointLocator::FindConnectionPointAtDeep(const CDoublePoint& page, CMapObject*& target,
                                                      int dimension) {
  if (!m_Valid) return WalkAnswer(page, target, dimension);
  if (!g_Checked) return IndexedAnswer(page, target, dimension);
  // target is both input and output, so the walk works on a copy and the index starts from the
  // same value. The indexed answer is returned even when the two differ.
  CMapObject* walkTarget = target;
  const int walked = WalkAnswer(page, walkTarget, dimension);
  const int answer = IndexedAnswer(page, target, dimension);
  ++g_CheckedAnswers;
  if (answer != walked || target != walkTarget) ++g_Mismatches;
  return answer;
}

bool ConnectionPointLocator::EntriesNear(const CDoublePoint& page, std::vector<Entry>& entries) const {
  std::int64_t column = 0;
  std::int64_t line = 0;
  if (!CellOf(page.x, column) || !CellOf(page.y, line)) return false;
  entries = m_Always;
  // A match can lie just across a cell border: a page position at 2.95 sides is in cell 2, a point
  // at 3.05 sides in cell 3. Hence the nine cells.
  for (std::int64_t dx = -1; dx <= 1; ++dx)
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      auto found = m_Cells.find(KeyOf(column + dx, line + dy));
      if (found != m_Cells.end()) entries.insert(entries.end(), found->second.begin(), found->second.end());
    }
  return true;
}

int ConnectionPointLocator::IndexedAnswer(const CDoublePoint& page, CMapObject*& target, int dimension) {
  // The incoming target names the object to skip. A search ends on an index other than -1 or on
  // any change of target.
  CMapObject* const skipped = target;
  if (skipped == m_pTop) return -1;
  std::vector<Entry> candidates;
  // A point off every cell is asked of the walk.
  if (!EntriesNear(page, candidates)) return WalkAnswer(page, target, dimension);
  // The first hit wins, so candidates must come in the walk's order. Equal numbers mean the same
  // object.
  std::sort(candidates.begin(), candidates.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });

  // The member being bound is asked in its place in the walk's order.
  const MemberRange* binding = m_Binding >= 0 ? &m_Members[m_Binding] : nullptr;
  bool bindingAsked = binding == nullptr || binding->member == nullptr;
  auto askBinding = [&]() {
    bindingAsked = true;
    return binding->member->FindConnectionPointAtDeep(page, target, dimension);
  };
  int lastOrder = -1;
  for (const Entry& entry : candidates) {
    // An object with points in several of the nine cells appears once for each.
    if (entry.order == lastOrder) continue;
    lastOrder = entry.order;
    // These entries predate the binding in progress; the member's own deep question replaces them
    // for its whole tree.
    if (binding != nullptr && entry.order >= binding->begin && entry.order < binding->end) continue;
    // With a binding range of [4,7) and candidates 2, 5 and 9, 2 is asked, 5 is passed over, and
    // the member is asked just before 9.
    if (!bindingAsked && entry.order >= binding->end) {
      const int answer = askBinding();
      if (answer != -1 || target != skipped) return answer;
    }
    if (InsideSkippedGroup(entry.object, m_pTop, skipped)) continue;
    const int answer = AskOwn(*entry.object, page, target, dimension);
    if (answer != -1 || target != skipped) return answer;
  }
  // Reached when no candidate is numbered past the member's range, including when there are no
  // candidates.
  if (!bindingAsked) return askBinding();
  return -1;
}

int ConnectionPointLocator::FindOwnConnectionPointAmongMembers(const CDoublePoint& page, const CMapObject* self,
                                                               int dimension, bool backwards, CMapObject*& member) {
  if (!m_Valid) return MembersWalkAnswer(page, self, dimension, backwards, member);
  if (!g_Checked) return MembersIndexedAnswer(page, self, dimension, backwards, member);
  CMapObject* walked = nullptr;
  const int walkedIndex = MembersWalkAnswer(page, self, dimension, backwards, walked);
  const int answer = MembersIndexedAnswer(page, self, dimension, backwards, member);
  ++g_CheckedAnswers;
  if (answer != walkedIndex || member != walked) ++g_Mismatches;
  return answer;
}

int ConnectionPointLocator::MembersWalkAnswer(const CDoublePoint& page, const CMapObject* self, int dimension,
                                              bool backwards, CMapObject*& member) const {
  const int count = m_pTop->GetMemberCount();
  for (int n = 0; n < count; ++n) {
    CMapObject* candidate = m_pTop->GetMember(backwards ? count - 1 - n : n);
    const int index = AskMember(candidate, page, self, dimension);
    if (index == -1) continue;
    member = candidate;
    return index;
  }
  member = nullptr;
  return -1;
}

int ConnectionPointLocator::MemberWithOrder(int order) const {
  // Relies on begins never decreasing. Only a member's own number matches: with begins 1 and 4,
  // the nested object 2 lands on 4 and yields -1, as does top's 0.
  const auto at = std::lower_bound(m_Members.begin(), m_Members.end(), order,
                                   [](const MemberRange& range, int wanted) { return range.begin < wanted; });
  // A member without objects (a null one) shares its place with the next.
  for (auto it = at; it != m_Members.end() && it->begin == order; ++it)
    if (it->member != nullptr) return static_cast<int>(it - m_Members.begin());
  return -1;
}

int ConnectionPointLocator::MembersIndexedAnswer(const CDoublePoint& page, const CMapObject* self, int dimension,
                                                 bool backwards, CMapObject*& member) {
  std::vector<Entry> near;
  if (!EntriesNear(page, near)) return MembersWalkAnswer(page, self, dimension, backwards, member);
  // Every member that can have a point on page: those entered near it or
  // always asked, and the one being bound, which is asked as it now stands.
  std::vector<int> asked;
  for (const Entry& entry : near) {
    const int index = MemberWithOrder(entry.order);
    if (index >= 0 && m_Members[static_cast<std::size_t>(index)].member == entry.object) asked.push_back(index);
  }
  // Its entries may be out of date, so it is added whether or not it was found nearby. A null
  // member does no harm, as AskMember answers -1 for it.
  if (m_Binding >= 0) asked.push_back(m_Binding);
  std::sort(asked.begin(), asked.end());
  asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
  // Sorting by member index and then reversing gives the same first hit as the walk running from
  // the last member down.
  if (backwards) std::reverse(asked.begin(), asked.end());
  for (const int index : asked) {
    CMapObject* candidate = m_pTop->GetMember(index);
    const int point = AskMember(candidate, page, self, dimension);
    if (point == -1) continue;
    member = candidate;
    return point;
  }
  member = nullptr;
  return -1;
}
