// A page: root group, registry, object ids, batches and the fit scale.
#include "core/CMapPage.h"


#include <algorithm>
#include <climits>
#include <unordered_set>

#include "core/CHandleTable.h"
#include "core/CReferenceRegistry.h"
#include "core/IPageDocument.h"
#include "core/PageEditStamp.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/ExtentRect.h"

namespace {
// Gaps below the id mark are never handed out again, so listing them only
// costs memory; a page whose gaps exceed this (a damaged highest id) lists
// none.
constexpr std::size_t MaxListedGaps = 1u << 20;

bool g_FreeIdsChecked = false;
long g_FreeIdsCheckedAnswers = 0;
long g_FreeIdsMismatches = 0;

// The ids of every object below root, groups included, ascending.
void CollectIds(const CMapObject* object, std::vector<int>& ids) {
  for (int i = 0; i < object->GetMemberCount(); ++i) {
    const CMapObject* member = object->GetMember(i);
    if (member == nullptr) continue;
    ids.push_back(member->GetObjectId());
    CollectIds(member, ids);
  }
}

std::vector<int> SortedIds(const CMapObject* root) {
  std::vector<int> ids;
  if (root != nullptr) CollectIds(root, ids);
  std::sort(ids.begin(), ids.end());
  return ids;
}
}  // namespace

CMapPage::CMapPage() : CMapPage(new CReferenceRegistry) {}

namespace {
// Pages alive now. Never destroyed: objects deleted during exit may still
// ask.
std::unordered_set<const CMapPage*>& LivePages() {
  static auto* live = new std::unordered_set<const CMapPage*>;
  return *live;
}
}  // namespace

CMapPage::CMapPage(CReferenceRegistry* registry) : m_pRegistry(registry) { LivePages().insert(this); }

bool CMapPage::IsLive(const CMapPage* page) { return page != nullptr && LivePages().count(page) != 0; }

CMapPage::~CMapPage() {
  if (m_BatchDepth > 0) CPageEditStamp::BatchClosed();
  // Objects go while the registry they unregister from still exists.
  if (m_pRootObject != nullptr && m_pRegistry != nullptr) m_pRegistry->ClearBatchMarks();
  delete m_pRootObject;
  m_pRootObject = nullptr;
  LivePages().erase(this);
  m_FreeIds.Clear();
  delete m_pRegistry;
}

void CMapPage::CopyFrom(const CMapPage& other) {
  if (&other == this) return;
  delete m_pRootObject;
  m_pRootObject = nullptr;
  if (other.m_pRootObject != nullptr) {
    m_pRootObject = other.m_pRootObject->Clone();
    if (m_pRootObject != nullptr) m_pRootObject->SetPageContext(other.m_pRootObject->GetPageContext());
  }
  ForgetObjectIds();
  m_Name = other.m_Name;
  m_HighestObjectId = other.m_HighestObjectId;
  m_FreeIds = other.m_FreeIds;
}

void CMapPage::SetRootGroup(CMapObject* root) {
  if (root == m_pRootObject) return;
  delete m_pRootObject;
  m_pRootObject = root;
  ForgetObjectIds();
}

CMapObject* CMapPage::DetachRootGroup() {
  CMapObject* root = m_pRootObject;
  m_pRootObject = nullptr;
  ForgetObjectIds();
  return root;
}

// ---- Object ids ----

int CMapPage::NewObjectId() {
  if (!m_FreeIds.Empty() && m_FreeIds.Back() > m_IdMark) {
    const int id = m_FreeIds.Back();
    m_FreeIds.PopBack();
    return id;
  }
  if (m_HighestObjectId < INT_MAX) return ++m_HighestObjectId;
  return LowestUnusedId();
}

int CMapPage::LowestUnusedId() const {
  // Ids that deleted objects gave up may come back with them through undo.
  std::vector<int> taken = SortedIds(m_pRootObject);
  const std::vector<int> freed = m_FreeIds.Ids();
  taken.insert(taken.end(), freed.begin(), freed.end());
  std::sort(taken.begin(), taken.end());
  int candidate = 1;
  for (int id : taken) {
    if (id < candidate) continue;
    if (id > candidate) break;
    if (candidate == INT_MAX) return 0;
    ++candidate;
  }
  return candidate;
}

int CMapPage::RebuildObjectIds() {
  // A second rebuild would otherwise list the same gaps twice.
  m_FreeIds.Clear();
  const std::vector<int> ids = SortedIds(m_pRootObject);
  // A highest id below an id in use (a damaged file) would hand that id out
  // a second time.
  if (!ids.empty() && ids.back() > m_HighestObjectId) m_HighestObjectId = ids.back();
  if (m_HighestObjectId < 0) m_HighestObjectId = 0;

  const std::size_t gapCount = static_cast<std::size_t>(m_HighestObjectId) -
                               static_cast<std::size_t>(std::count_if(ids.begin(), ids.end(), [this](int id) {
                                 return id >= 0 && id < m_HighestObjectId;
                               }));
  if (gapCount <= MaxListedGaps) {
    m_FreeIds.Reserve(gapCount);
    auto next = std::lower_bound(ids.begin(), ids.end(), 0);
    for (int id = 0; id < m_HighestObjectId; ++id) {
      while (next != ids.end() && *next < id) ++next;
      if (next != ids.end() && *next == id) continue;
      m_FreeIds.Add(id);
    }
  }
  m_IdMark = m_HighestObjectId;
  return m_HighestObjectId;
}

int CMapPage::AddFreeId(int id) { return m_FreeIds.Add(id); }

void CMapPage::RemoveFreeId(int id) {
  if (g_FreeIdsChecked) {
    ++g_FreeIdsCheckedAnswers;
    if (m_FreeIds.FirstSlotOf(id) != m_FreeIds.WalkedFirstSlotOf(id)) ++g_FreeIdsMismatches;
  }
  m_FreeIds.RemoveFirst(id);
}

void CMapPage::SetCheckedAgainstWalk(bool checked) { g_FreeIdsChecked = checked; }
long CMapPage::CheckedAnswers() { return g_FreeIdsCheckedAnswers; }
long CMapPage::MismatchedAnswers() { return g_FreeIdsMismatches; }
void CMapPage::ResetCheckCounts() {
  g_FreeIdsCheckedAnswers = 0;
  g_FreeIdsMismatches = 0;
}

// ---- Finding objects by id ----

namespace {
// Every object below object in the order the depth-first search by id
// visits them: each member, then what it holds.
template <class Visit>
void VisitBelow(CMapObject* object, Visit& visit) {
  for (int i = 0; i < object->GetMemberCount(); ++i) {
    CMapObject* member = object->GetMember(i);
    if (member == nullptr) continue;
    visit(member);
    VisitBelow(member, visit);
  }
}
}  // namespace

bool CMapPage::IsBelowRoot(const CMapObject* object) const {
  const CMapObject* member = object;
  // Damaged files can make an owning-group chain loop; it ends somewhere.
  for (int depth = 0; depth < 100000; ++depth) {
    const CMapObject* group = member->GetOwningGroup();
    if (group == nullptr || !group->HasMember(member)) return false;
    if (group == m_pRootObject) return true;
    member = group;
  }
  return false;
}

void CMapPage::ForgetObjectIds() {
  m_IdIndex.clear();
  m_SharedIds.clear();
  m_SecondCarriers.clear();
  m_WalksSinceIndexed = 0;
}

void CMapPage::IndexObjectIds() {
  ForgetObjectIds();
  if (m_pRootObject == nullptr) return;
  auto visit = [this](CMapObject* object) {
    const int id = object->GetObjectId();
    if (m_SharedIds.count(id) != 0) return;
    const int handle = object->GetHandle();
    if (handle == 0) {
      // One the handle table could not take: the walk answers for its id.
      m_IdIndex.erase(id);
      m_SharedIds.insert(id);
      return;
    }
    const auto [entry, added] = m_IdIndex.try_emplace(id, handle);
    if (!added) m_SecondCarriers[id].push_back(handle);
  };
  VisitBelow(m_pRootObject, visit);
}

CMapObject* CMapPage::FindObjectById(int id) {
  CMapObject* root = m_pRootObject;
  if (root == nullptr) return nullptr;
  if (id == root->GetObjectId() || m_SharedIds.count(id) != 0 || HasSecondCarrier(id))
    return root->FindObjectById(id);
  if (CMapObject* object = IndexedObjectWithId(id)) return object;
  // A cold index (a page just read, say) is built whole at once; an object
  // the index missed later is found by walking, which costs no more than
  // before, and a rebuild comes only after many such walks, so that asking
  // for ids no object carries does not rebuild each time.
  if (m_IdIndex.empty() || m_WalksSinceIndexed >= WalksBeforeReindexing) {
    IndexObjectIds();
    if (m_SharedIds.count(id) != 0 || HasSecondCarrier(id)) return root->FindObjectById(id);
    return IndexedObjectWithId(id);
  }
  ++m_WalksSinceIndexed;
  CMapObject* object = root->FindObjectById(id);
  if (object != nullptr)
    NoteObjectId(id, object);
  else
    m_IdIndex.erase(id);
  return object;
}

CMapObject* CMapPage::IndexedObjectWithId(int id) {
  auto found = m_IdIndex.find(id);
  if (found == m_IdIndex.end()) return nullptr;
  return CarrierOnPage(found->second, id);
}

CMapObject* CMapPage::CarrierOnPage(int handle, int id) const {
  auto* object = static_cast<CMapObject*>(ObjectHandleTable().Resolve(handle));
  if (object != nullptr && object->GetObjectId() == id && IsBelowRoot(object)) return object;
  return nullptr;
}

bool CMapPage::HasSecondCarrier(int id) {
  auto found = m_SecondCarriers.find(id);
  if (found == m_SecondCarriers.end()) return false;
  std::vector<int>& carriers = found->second;
  std::size_t kept = 0;
  for (const int carrier : carriers)
    if (CarrierOnPage(carrier, id) != nullptr) carriers[kept++] = carrier;
  carriers.resize(kept);
  if (!carriers.empty()) return true;
  m_SecondCarriers.erase(found);
  return false;
}

void CMapPage::NoteSecondCarrier(int id, CMapObject* object) {
  const int handle = object->GetHandle();
  // The carriers that left the page are let go each time the list doubles,
  // not at every arrival: a page taking in many objects of one id would
  // check every earlier one each time. A query of the id checks them all
  // before it answers.
  if (auto found = m_SecondCarriers.find(id); found != m_SecondCarriers.end()) {
    const std::size_t size = found->second.size();
    if (size >= 8 && (size & (size - 1)) == 0) HasSecondCarrier(id);
  }
  std::vector<int>& carriers = m_SecondCarriers[id];
  if (handle == 0) {
    // Untraceable: the walk answers for this id until the next indexing.
    m_SharedIds.insert(id);
    return;
  }
  if (std::find(carriers.begin(), carriers.end(), handle) == carriers.end()) carriers.push_back(handle);
}

void CMapPage::NoteObjectId(int id, CMapObject* object) {
  if (object == nullptr || m_SharedIds.count(id) != 0) return;
  if (CMapObject* other = IndexedObjectWithId(id); other != nullptr && other != object) {
    // Two objects on the page with one id: which one the walk meets first
    // depends on where each stands, so the walk answers while both do.
    NoteSecondCarrier(id, object);
    return;
  }
  const int handle = object->GetHandle();
  if (handle == 0) {
    m_IdIndex.erase(id);
    return;
  }
  m_IdIndex[id] = handle;
}

void CMapPage::NoteArrivingObject(CMapObject* object) {
  if (object == nullptr || m_IdIndex.empty()) return;
  auto check = [this](CMapObject* each) {
    const int id = each->GetObjectId();
    if (m_SharedIds.count(id) != 0) return;
    auto found = m_IdIndex.find(id);
    if (found == m_IdIndex.end()) return;
    // An object coming back (an undo or redo re-inserting it) is most often
    // the one its id's entry names: nothing to note, and no need to ask
    // whether the page holds it.
    if (ObjectHandleTable().Resolve(found->second) == each) return;
    CMapObject* indexed = CarrierOnPage(found->second, id);
    if (indexed != nullptr && indexed != each) NoteSecondCarrier(id, each);
  };
  check(object);
  VisitBelow(object, check);
}

// ---- Batches ----

int CMapPage::CellChanged(CCell* cell, CMapObject* object) { return m_pRegistry->CellChanged(cell, object); }

void CMapPage::AddChangedObject(CMapObject* object) { m_pRegistry->AddChangedObject(object); }

void CMapPage::BeginBatch() {
  if (m_BatchDepth++ > 0) return;
  CPageEditStamp::BatchOpened();
  m_pPendingLayout = nullptr;
  m_PendingViewUpdate = 0;
  m_pRegistry->BeginBatch();
}

void CMapPage::EndBatch() {
  if (m_BatchDepth > 1) {
    --m_BatchDepth;
    return;
  }
  // The depth stays up while the drain runs, so that a notification's own
  // batch on this page neither empties nor drains the lists under way.
  const bool opened = m_BatchDepth > 0;
  if (m_BatchDepth == 0) m_BatchDepth = 1;
  try {
    m_pRegistry->Drain();
  } catch (...) {
    m_BatchDepth = 0;
    if (opened) CPageEditStamp::BatchClosed();
    throw;
  }
  m_BatchDepth = 0;
  if (opened) CPageEditStamp::BatchClosed();
  ApplyPendingUpdates();
}

void CMapPage::ApplyPendingUpdates() {
  if (m_Suspended) return;
  // The layout gathers the groups' bounds again, which the frame outlines
  // snap by.
  CPageEditStamp::Bump();
  if (m_pPendingLayout != nullptr) {
    if (m_pRootObject != nullptr) {
      CDoublePoint minimum;
      CDoublePoint maximum;
      bool first = true;
      // Only the groups below which something changed gather again.
      m_pRootObject->UnionChangedBounds(minimum, maximum, first);
      FitPageRootExtent(*m_pRootObject);
    }
    ComputeFitScale();
    if (m_pDocument != nullptr) m_pDocument->UpdateAllScrollBars();
    m_pPendingLayout = nullptr;
  }
  if (m_PendingViewUpdate != 0) {
    if (m_pDocument != nullptr) m_pDocument->UpdateViewSelections(nullptr);
    m_PendingViewUpdate = 0;
  }
}

// ---- Printing ----

void CMapPage::ComputeFitScale() {
  m_FitScale = 1.0;
  if (m_pRootObject == nullptr || m_pRootObject->GetPageContext() == nullptr || m_pDocument == nullptr) return;
  if (m_pDocument->GetPrintSize() == 0) return;
  const CPageMetrics metrics = m_pDocument->GetPageMetrics();
  const double width = metrics.paperWidth;
  const double height = metrics.paperHeight;
  if (width == 0.0 || height == 0.0) return;

  double margin = m_pDocument->GetMinimumPrintMargin();
  const double printableWidth = width - std::max(margin, metrics.marginLeft) - std::max(margin, metrics.marginRight);
  const double printableHeight = height - std::max(margin, metrics.marginTop) - std::max(margin, metrics.marginBottom);
  int across = 1;
  int down = 1;
  m_pDocument->GetTileCounts(across, down);
  margin = std::max(margin, metrics.gap);
  const double scale = m_pDocument->GetDrawingScale();
  const double totalWidth = ((across - 1) * printableWidth + width - 2 * margin) * scale;
  const double totalHeight = ((down - 1) * printableHeight + height - 2 * margin) * scale;
  // Margins wider than the paper leave no printable area to measure
  // against; the content then prints at its own size.
  if (!(totalWidth > 0.0) || !(totalHeight > 0.0)) return;

  const CDoublePoint& a = m_pRootObject->m_BoundsCorner1;
  const CDoublePoint& b = m_pRootObject->m_BoundsCorner2;
  double minX = std::min(a.x, b.x);
  double maxX = std::max(a.x, b.x);
  double minY = std::min(a.y, b.y);
  double maxY = std::max(a.y, b.y);
  if (!(maxX - minX > 0.01 * scale) || !(maxY - minY > 0.01 * scale)) return;
  minX -= 2 * scale;
  maxX += 2 * scale;
  minY -= 2 * scale;
  maxY += 2 * scale;
  const double widthRatio = (maxX - minX) / totalWidth;
  const double heightRatio = (maxY - minY) / totalHeight;
  m_FitScale = widthRatio >= heightRatio ? widthRatio : heightRatio;
}
