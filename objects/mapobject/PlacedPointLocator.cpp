// The connection-point locator of a batch being put on a page: the grid of
// the page locator, kept per object of the batch.
#include "objects/mapobject/PlacedPointLocator.h"

#include <algorithm>

#include "core/CPageContext.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/ConnectionPointLocator.h"

namespace {
// Sorts a batch's objects into square grid cells by the page position of their connection points,
// so that a search at one point reads nine cells rather than the whole list. Construction enters
// the objects and makes the locator both the active one and the registry's change watcher. Changes
// reported later go into a changed set, which searches add to what the cells give and which Bound
// enters afresh. Drain counts bring back objects whose values may still have been pending when
// they were entered. Once m_Valid turns false it stays false, and searches answer false.
PlacedPointLocator* g_pActivePlaced = nullptr;
const CMapObjectArray* g_pActiveList = nullptr;
// Damaged files can make an owning-group chain loop; it ends somewhere.
constexpr int kDeepestChain = 100000;
}  // namespace

// A null place keeps its index with an empty key list, so indexes match the batch throughout.
// m_Valid is settled before the entering loop, as an invalid locator answers no search and needs
// no cells.
PlacedPointLocator::PlacedPointLocator(const CMapObjectArray& placed, CPageContext* context)
    : m_Placed(placed), m_pPrevious(g_pActivePlaced) {
  const int count = placed.GetSize();
  m_Keys.resize(static_cast<std::size_t>(count));
  m_Always.Reset(count);
  m_Changed.Reset(count);
  for (int i = 0; i < count; ++i) {
    CMapObject* object = placed[i];
    if (object == nullptr) continue;
    if (m_pRegistry == nullptr && context != nullptr) m_pRegistry = context->RegistryOf(object);
    // An object listed twice would have to be told of twice.
    if (!m_Index.emplace(object, i).second) m_Valid = false;
    CMapObject* holder = object->GetOwningGroup();
    for (int depth = 0; holder != nullptr && depth < kDeepestChain; ++depth, holder = holder->GetOwningGroup())
      m_Holders.insert(holder);
  }
  // Without a registry nothing tells of what recalculation changes.
  if (m_pRegistry == nullptr) m_Valid = false;
  // Read before the objects are entered: a drain that starts while their cells are being read then
  // still shows as a new count at the next TakeDrains.
  if (m_pRegistry != nullptr) m_DrainsSeen = m_pRegistry->GetDrainCount();
  // One listed inside another is found through the other.
  for (const auto& [object, index] : m_Index)
    if (m_Holders.count(object) != 0) m_Valid = false;
  if (m_Valid)
    for (int i = 0; i < count; ++i) Enter(i);
  // What the batch's cells wait for was queued before it was told of.
  m_Waiting.Reset(count);
  for (int i = 0; i < count; ++i) m_Waiting.Add(i);
  g_pActivePlaced = this;
  g_pActiveList = &placed;
  // Comes after the sets have been sized, since a report indexes straight into them.
  m_pPreviousWatcher = CReferenceRegistry::SetChangeWatcher(this);
}

// Locators nest, so the one made last must go first: each puts back the watcher and the active
// locator it found.
PlacedPointLocator::~PlacedPointLocator() {
  CReferenceRegistry::SetChangeWatcher(m_pPreviousWatcher);
  g_pActivePlaced = m_pPrevious;
  g_pActiveList = m_pPrevious != nullptr ? &m_pPrevious->m_Placed : nullptr;
}

// The list is compared by address, so an equal copy of the batch gets null, as does a batch whose
// locator has become invalid.
PlacedPointLocator* PlacedPointLocator::ActiveFor(const CMapObjectArray* placed) {
  return g_pActivePlaced != nullptr && g_pActiveList == placed && g_pActivePlaced->m_Valid ? g_pActivePlaced
                                                                                           : nullptr;
}

// The locator covers the whole list even when from skips its start: with from 3, objects 0 to 2
// are not bound here but can still be found. A negative from counts as 0.
void PlacedPointLocator::BindEach(CMapObjectArray& placed, CPageContext* context, int from,
                                  const std::function<void(int)>& after) {
  PlacedPointLocator locator(placed, context);
  for (int i = std::max(from, 0); i < placed.GetSize(); ++i) {
    // Stays set while after runs too, so an object the callback moves is still asked as it stands
    // until Bound enters it.
    locator.Binding(i);
    placed[i]->BindToPage(context, &placed);
    if (after) after(i);
    locator.Bound(i);
  }
}

// The always flag is shared by the whole subtree: once one point or member sets it, no further
// point is placed. Keys are appended as they come and can repeat.
void PlacedPointLocator::EnterTree(CMapObject* object, int index, bool& always, std::vector<std::int64_t>& keys) {
  const int count = object->GetConnectionPointCount();
  // Objects without points of their own skip the tolerance test. The negated comparison also sends
  // a NaN tolerance to always.
  if (count > 0 && !always) {
    // A frame that stretches the tolerance past a quarter cell is asked always.
    if (!(ConnectionPointLocator::PageTolerance(*object) < ConnectionPointLocator::CellSide * 0.25)) always = true;
    for (int i = 0; i < count && !always; ++i) {
      const CConnectionPointRow* row = object->GetConnectionPoint(i);
      CDoublePoint page;
      object->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
      std::int64_t column = 0;
      std::int64_t line = 0;
      if (!ConnectionPointLocator::CellOf(page.x, column) || !ConnectionPointLocator::CellOf(page.y, line))
        always = true;
      else
        keys.push_back(ConnectionPointLocator::KeyOf(column, line));
    }
  }
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (CMapObject* member = object->GetMember(i)) EnterTree(member, index, always, keys);
}

// The index's key list must be empty here, because EnterTree appends to it; on a second entry
// Leave has cleared it.
void PlacedPointLocator::Enter(int index) {
  CMapObject* object = m_Placed[index];
  if (object == nullptr) return;
  bool always = false;
  std::vector<std::int64_t>& keys = m_Keys[static_cast<std::size_t>(index)];
  EnterTree(object, index, always, keys);
  if (always) {
    // Keys gathered before the object proved unplaceable are dropped, so that Leave looks for no
    // cell the object was never put in.
    keys.clear();
    m_Always.Add(index);
    return;
  }
  // Points sharing a cell repeat its key: 7, 3, 7 becomes 3, 7, and the index goes into each cell
  // once.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (std::int64_t key : keys) m_Cells[key].push_back(index);
}

// Works from the keys noted at entry, not from the object's points, which may have moved since and
// would name other cells.
void PlacedPointLocator::Leave(int index) {
  std::vector<std::int64_t>& keys = m_Keys[static_cast<std::size_t>(index)];
  for (std::int64_t key : keys) {
    auto found = m_Cells.find(key);
    if (found == m_Cells.end()) continue;
    std::vector<int>& entries = found->second;
    entries.erase(std::remove(entries.begin(), entries.end(), index), entries.end());
    if (entries.empty()) m_Cells.erase(found);
  }
  keys.clear();
  m_Always.Remove(index);
}

// Climbs from the object to the nearest listed one, itself included, and marks that. The cells
// stay as they are, because the new values are not there yet. The first hit is enough: a batch
// with one object inside another was ruled invalid at construction.
void PlacedPointLocator::ObjectMayChange(CMapObject* object) {
  if (!m_Valid) return;
  bool listed = false;
  CMapObject* at = object;
  for (int depth = 0; at != nullptr && depth < kDeepestChain; ++depth, at = at->GetOwningGroup()) {
    auto found = m_Index.find(at);
    if (found == m_Index.end()) continue;
    const int index = found->second;
    m_Changed.Add(index);
    m_Waiting.Add(index);
    listed = true;
    break;
  }
  if (!listed && m_Holders.count(object) != 0) m_Valid = false;
}

// Needs a registry, which callers make sure of by testing m_Valid first. The waiting list then
// starts empty, and later reports fill it for the next drain.
void PlacedPointLocator::TakeDrains() {
  const long drains = m_pRegistry->GetDrainCount();
  if (drains == m_DrainsSeen) return;
  m_DrainsSeen = drains;
  for (int index : m_Waiting.list) m_Changed.Add(index);
  m_Waiting.Clear();
}

void PlacedPointLocator::Binding(int index) { m_Binding = index; }

void PlacedPointLocator::Bound(int index) {
  m_Binding = -1;
  if (!m_Valid || index < 0 || index >= m_Placed.GetSize()) return;
  // Marked even when no report named it, so a bind renews its cells in either case.
  m_Changed.Add(index);
  TakeDrains();
  // A drain under way moves objects without telling of each value.
  if (m_pRegistry->IsDraining()) return;
  // When a drain stops the method before this point, m_Changed stays filled and its objects go on
  // being asked until a later Bound. Leave must run first, as Enter adds to the old keys.
  for (int changed : m_Changed.list) {
    Leave(changed);
    Enter(changed);
  }
  // m_Waiting is kept: a drain that starts later can still move what was just entered.
  m_Changed.Clear();
}

bool PlacedPointLocator::ObjectsNear(const CDoublePoint& page, bool backwards, std::vector<CMapObject*>& near) {
  near.clear();
  if (!m_Valid) return false;
  TakeDrains();
  std::int64_t column = 0;
  std::int64_t line = 0;
  if (!ConnectionPointLocator::CellOf(page.x, column) || !ConnectionPointLocator::CellOf(page.y, line)) return false;
  // The cells cannot be relied on for these objects, so they are candidates wherever the point
  // lies.
  std::vector<int> indexes(m_Always.list);
  indexes.insert(indexes.end(), m_Changed.list.begin(), m_Changed.list.end());
  if (m_Binding >= 0) indexes.push_back(m_Binding);
  for (std::int64_t dx = -1; dx <= 1; ++dx)
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      auto found = m_Cells.find(ConnectionPointLocator::KeyOf(column + dx, line + dy));
      if (found != m_Cells.end()) indexes.insert(indexes.end(), found->second.begin(), found->second.end());
    }
  // One index can come from several sources. With 4 always asked, 2 and 4 changed and 2 and 1 from
  // cells, the result is 1, 2, 4, or 4, 2, 1 backwards.
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  if (backwards) std::reverse(indexes.begin(), indexes.end());
  for (int index : indexes)
    if (CMapObject* object = m_Placed[index]) near.push_back(object);
  return true;
}
