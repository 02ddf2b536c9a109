// The dependency graph, the glue entries and the batch recalculation of a page.
#include "core/CReferenceRegistry.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <set>

#include "core/CCell.h"
#include "core/PageEditStamp.h"
#include "platform/base/Exceptions.h"

namespace {
int IndexOf(const CMapObjectArray& objects, const CMapObject* object) {
  for (int i = 0; i < objects.GetSize(); ++i)
    if (objects[i] == object) return i;
  return -1;
}

bool RefersToPoint(const CLinkCell& glue, const CConnectionPointRow* point) {
  const CCell* linked = glue.GetLinkedCell();
  return linked != nullptr && (linked == &point->X || linked == &point->Y);
}
// Takes value out of the list kept under key (order is not kept), and the
// list itself once it is empty.
template <typename Map, typename Value>
void DropFromList(Map& lists, const typename Map::key_type& key, Value value) {
  auto found = lists.find(key);
  if (found == lists.end()) return;
  auto& list = found->second;
  auto at = std::find(list.begin(), list.end(), value);
  if (at != list.end()) {
    *at = list.back();
    list.pop_back();
  }
  if (list.empty()) lists.erase(found);
}
// The same for the graph's lists, whose blocks go back to memory with them.
template <typename Map, typename Key, typename Value>
void DropFromPoolList(Map& lists, const Key* key, Value value, std::pmr::memory_resource* memory) {
  auto* list = lists.Find(key);
  if (list == nullptr) return;
  auto at = std::find(list->begin(), list->end(), value);
  if (at != list->end()) {
    *at = list->back();
    list->pop_back();
  }
  if (!list->empty()) return;
  list->Release(memory);
  lists.Erase(key);
}

// A node, new or parked, entered under its cell and its owner; when the
// owner's list runs out of memory the cell's entry is taken back.
template <class Nodes, class NodesOf, class Pool>
void EnterNode(Nodes& nodes, NodesOf& nodesOf, Pool* pool, CCell* cell, CReferenceNode* node, CMapObject* owner) {
  nodes.Insert(cell, node);
  cell->NoteNode();
  try {
    if (owner != nullptr) nodesOf[owner].push_back(pool, node);
  } catch (...) {
    nodes.Erase(cell);
    throw;
  }
}

bool g_CheckedAgainstWalk = false;
CObjectChangeWatcher* g_pChangeWatcher = nullptr;
bool g_ParkingEmptiedNodes = true;
bool g_ReadingAheadLongWalks = true;
long g_CheckedListings = 0;
long g_MismatchedListings = 0;
long g_CheckedReaderNodes = 0;
long g_MismatchedReaderNodes = 0;
long g_CheckedChangedList = 0;
long g_MismatchedChangedList = 0;

}  // namespace

const CReferenceNode::ReaderMap& CReferenceNode::GetPassiveReaders() const {
  static const ReaderMap none;
  return m_pPassiveReaders != nullptr ? *m_pPassiveReaders : none;
}

void CReferenceRegistry::SetCheckedAgainstWalk(bool checked) { g_CheckedAgainstWalk = checked; }
CObjectChangeWatcher* CReferenceRegistry::SetChangeWatcher(CObjectChangeWatcher* watcher) {
  CObjectChangeWatcher* previous = g_pChangeWatcher;
  g_pChangeWatcher = watcher;
  return previous;
}
void CReferenceRegistry::SetParkingEmptiedNodes(bool parking) { g_ParkingEmptiedNodes = parking; }
void CReferenceRegistry::SetReadingAheadLongWalks(bool reading) { g_ReadingAheadLongWalks = reading; }
long CReferenceRegistry::CheckedAnswers() { return g_CheckedListings; }
long CReferenceRegistry::MismatchedAnswers() { return g_MismatchedListings; }
long CReferenceRegistry::CheckedReaderNodeAnswers() { return g_CheckedReaderNodes; }
long CReferenceRegistry::MismatchedReaderNodeAnswers() { return g_MismatchedReaderNodes; }
long CReferenceRegistry::CheckedChangedListAnswers() { return g_CheckedChangedList; }
long CReferenceRegistry::MismatchedChangedListAnswers() { return g_MismatchedChangedList; }
void CReferenceRegistry::ResetCheckCounts() {
  g_CheckedListings = 0;
  g_MismatchedListings = 0;
  g_CheckedReaderNodes = 0;
  g_MismatchedReaderNodes = 0;
  g_CheckedChangedList = 0;
  g_MismatchedChangedList = 0;
}

CReferenceRegistry::CReferenceRegistry() = default;

CReferenceRegistry::~CReferenceRegistry() {
  // The nodes, their reader maps and the lists of the three indexes hold
  // nothing but blocks of the pool, which the pool hands back whole; they
  // are left unreleased, as a block at a time would cost as much as the
  // map's opening did.
  m_IdleNodes.clear();
  m_ParkedNodes.Clear();
  for (auto& [order, entry] : m_Entries) delete entry;
  m_Entries.clear();
  m_EntryOf.clear();
  m_EntriesListing.clear();
  m_EmptyEntries.clear();
  m_Queue.clear();
  m_QueueHead = 0;
  m_QueueLength = 0;
}

// ---- Dependency graph ----

void CReferenceRegistry::RegisterReference(CCell* source, CMapObject* sourceObject, CCell* dependent,
                                           CMapObject* dependentObject) {
  const CReferenceSource one{sourceObject, source};
  RegisterReferences(&one, 1, dependent, dependentObject, false);
}

void CReferenceRegistry::RegisterPassiveReference(CCell* source, CMapObject* sourceObject, CCell* dependent,
                                                  CMapObject* dependentObject) {
  const CReferenceSource one{sourceObject, source};
  RegisterReferences(&one, 1, dependent, dependentObject, true);
}

void CReferenceRegistry::RegisterReferences(const CReferenceSource* sources, std::size_t count, CCell* dependent,
                                            CMapObject* dependentObject, bool passive) {
  if (dependent == nullptr) return;
  // Every look-up below goes to a table over the whole page, mostly to a
  // slot that no look-up has brought into the cache yet: asked for at
  // once, their misses overlap instead of following one another. A
  // source's own reader list is looked up only when its node is made, but
  // asking for it costs less than waiting for it then.
  m_Sources.ReadAhead(dependent);
  if (dependent->MayHaveNode()) m_Nodes.ReadAhead(dependent);
  for (std::size_t i = 0; i < count; ++i) {
    if (sources[i].cell == nullptr) continue;
    m_Nodes.ReadAhead(sources[i].cell);
    m_Sources.ReadAhead(sources[i].cell);
  }
  // The reader's own lists are looked up once for all the cells it reads.
  ReaderLists lists;
  lists.sourceCount = count;
  bool readsPending = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (sources[i].cell == nullptr) continue;
    bool made = false;
    CReferenceNode* node = NodeFor(sources[i].cell, sources[i].object, made);
    // A formula that reads its own cell makes the reader's node.
    if (made && node->m_pCell == dependent) {
      lists.readerNodeKnown = true;
      lists.readerNode = node;
    }
    if (!made) {
      AddReader(node, passive, dependent, dependentObject, &lists);
    } else {
      // A node made for this reader is never idle; should the reader fail
      // to join it, it goes again at once.
      try {
        AddReader(node, passive, dependent, dependentObject, &lists);
      } catch (...) {
        EraseNode(node);
        ReleaseNodeCell(node->m_pCell, node->m_pOwner);
        DeleteNode(node);
        throw;
      }
    }
    // A reader that joins a cell waiting to be worked out (a row put back
    // by an undo, holding the value it had as it was taken out) is worked
    // out after it, as it would have been had it been there when that cell
    // changed; its own readers follow it.
    if (passive || (!node->m_Queued && node->m_pCell->HasState(CellEvaluated))) continue;
    if (!node->m_Queued) Enqueue(node);
    readsPending = true;
  }
  if (readsPending && dependent->HasState(CellEvaluated)) {
    if (g_pChangeWatcher != nullptr && dependentObject != nullptr) g_pChangeWatcher->ObjectMayChange(dependentObject);
    dependent->ClearStateBits(CellEvaluated);
    // Its new formula has not been worked out: whatever the cells it reads
    // come to, it is.
    dependent->NoteInputChange();
    QueueDependents(dependent);
  }
}

void CReferenceRegistry::ReserveForFormulas(std::size_t formulas) {
  try {
    m_Nodes.Reserve(m_Nodes.Size() + formulas);
    m_Sources.Reserve(m_Sources.Size() + formulas);
  } catch (const std::bad_alloc&) {
  } catch (const CMemoryException&) {
  }
}

CReferenceNode* CReferenceRegistry::NodeFor(CCell* cell, CMapObject* owner, bool& made) {
  // A second node for one cell would be lost to the graph.
  if (CReferenceNode* found = m_Nodes.Find(cell)) {
    made = false;
    return found;
  }
  made = true;
  if (m_ParkedNodes.Size() != 0) {
    if (CReferenceNode* node = m_ParkedNodes.Find(cell)) {
      EnterNode(m_Nodes, m_NodesOf, &m_Pool, cell, node, owner);
      m_ParkedNodes.Erase(cell);
      // As NodeFor makes one, but for the cell's reader entries: they name
      // this node already.
      node->m_pOwner = owner;
      node->m_QueueIndex = 0;
      node->m_Queued = false;
      node->m_Parked = false;
      cell->AddKindMarks(CellReferenced);
      return node;
    }
  }
  std::pmr::polymorphic_allocator<CReferenceNode> allocator(&m_Pool);
  CReferenceNode* node = allocator.new_object<CReferenceNode>(cell, owner);
  try {
    EnterNode(m_Nodes, m_NodesOf, &m_Pool, cell, node, owner);
  } catch (...) {
    DeleteNode(node);
    throw;
  }
  cell->AddKindMarks(CellReferenced);
  SetReaderNode(cell, node);
  return node;
}

void CReferenceRegistry::SetReaderNode(CCell* cell, CReferenceNode* node) {
  const auto* sources = m_Sources.Find(cell);
  if (sources == nullptr) return;
  for (CReferenceNode* source : *sources) {
    for (CReferenceNode::ReaderMap* readers : {&source->m_Dependents, source->m_pPassiveReaders}) {
      if (readers == nullptr) continue;
      if (const auto entry = readers->Find(cell)) readers->SetNodeOf(entry, node);
    }
  }
}

void CReferenceRegistry::DeleteNode(CReferenceNode* node) {
  node->m_Dependents.Release(&m_Pool);
  if (node->m_pPassiveReaders != nullptr) {
    node->m_pPassiveReaders->Release(&m_Pool);
    std::pmr::polymorphic_allocator<CReferenceNode::ReaderMap>(&m_Pool).delete_object(node->m_pPassiveReaders);
  }
  std::pmr::polymorphic_allocator<CReferenceNode> allocator(&m_Pool);
  allocator.delete_object(node);
}

CReferenceNode* CReferenceRegistry::CreateNode(CCell* cell, CMapObject* owner) {
  bool made = false;
  CReferenceNode* node = NodeFor(cell, owner, made);
  if (!made) return node;
  try {
    m_IdleNodes.insert(node);
  } catch (...) {
    EraseNode(node);
    ReleaseNodeCell(node->m_pCell, node->m_pOwner);
    DeleteNode(node);
    throw;
  }
  return node;
}

CReferenceNode* CReferenceRegistry::FindNode(CCell* cell) const {
  return m_Nodes.Find(cell);
}

std::vector<CReferenceNode*> CReferenceRegistry::GetSourcesOf(CCell* dependent) const {
  const auto* found = m_Sources.Find(dependent);
  if (found == nullptr) return {};
  return std::vector<CReferenceNode*>(found->begin(), found->end());
}

void CReferenceRegistry::AddReader(CReferenceNode* node, bool passive, CCell* cell, CMapObject* object,
                                   ReaderLists* lists) {
  CReferenceNode::ReaderMap& readers = passive ? PassiveReadersOf(node) : node->m_Dependents;
  // Nothing below changes this list before the reader goes in.
  const std::size_t place = readers.PlaceOf(cell);
  if (readers.HoldsAt(place, cell)) return;
  const CReferenceNode::ReaderMap& others = passive ? node->m_Dependents : node->GetPassiveReaders();
  const bool listed = others.count(cell) != 0;
  if (!listed) {
    if (lists == nullptr) {
      bool added = false;
      CPoolList<CReferenceNode*>& sources = m_Sources.Add(cell, added);
      try {
        sources.push_back(&m_Pool, node);
      } catch (...) {
        if (sources.empty()) m_Sources.Erase(cell);
        throw;
      }
    } else {
      if (lists->sources == nullptr) {
        bool added = false;
        lists->sources = &m_Sources.Add(cell, added);
        // A reader cell new to the graph: no object notes it yet.
        if (added) {
          lists->notedKnown = true;
          lists->noted = false;
        }
      }
      try {
        if (lists->sources->empty()) lists->sources->reserve(&m_Pool, lists->sourceCount);
        lists->sources->push_back(&m_Pool, node);
      } catch (...) {
        if (lists->sources->empty()) m_Sources.Erase(cell);
        *lists = ReaderLists();
        throw;
      }
    }
  }
  CReferenceNode* readerNode = nullptr;
  if (lists != nullptr && lists->readerNodeKnown) {
    readerNode = lists->readerNode;
  } else if (cell->MayHaveNode()) {
    readerNode = m_Nodes.Find(cell);
    // A parked node is named by every entry of its cell, so that taking it
    // back leaves them all right.
    if (readerNode == nullptr && m_ParkedNodes.Size() != 0) readerNode = m_ParkedNodes.Find(cell);
    if (lists != nullptr) {
      lists->readerNodeKnown = true;
      lists->readerNode = readerNode;
    }
  }
  // The object notes the cell once, however many nodes of other objects
  // the cell reads; its own nodes go with it and find the cell themselves.
  const bool notes = NotesReader(node, object);
  bool noted = true;
  if (notes) noted = lists != nullptr && lists->notedKnown ? lists->noted : ReadsThrough(cell, object);
  try {
    readers.InsertAt(&m_Pool, place, cell, object, readerNode);
    try {
      if (!noted && lists == nullptr) {
        NoteReader(object, cell);
      } else if (!noted) {
        if (lists->readerCells == nullptr) lists->readerCells = &m_ReaderCellsOf[object];
        lists->readerCells->push_back(&m_Pool, cell);
      }
    } catch (...) {
      readers.Erase(readers.Find(cell));
      throw;
    }
  } catch (...) {
    // The lists may go with their last entry: they are looked up again.
    if (lists != nullptr) *lists = ReaderLists();
    if (!listed) DropFromSources(node, cell);
    throw;
  }
  if (lists != nullptr && notes) {
    lists->notedKnown = true;
    lists->noted = true;
  }
  if (!m_IdleNodes.empty()) m_IdleNodes.erase(node);
}

void CReferenceRegistry::NoteReader(CMapObject* object, CCell* cell) {
  if (object != nullptr) m_ReaderCellsOf[object].push_back(&m_Pool, cell);
}

bool CReferenceRegistry::ReadsThrough(CCell* cell, CMapObject* object) const {
  const auto* sources = m_Sources.Find(cell);
  if (sources == nullptr) return false;
  for (const CReferenceNode* node : *sources) {
    if (!NotesReader(node, object)) continue;
    for (const CReferenceNode::ReaderMap* readers : {&node->m_Dependents, &node->GetPassiveReaders()}) {
      const auto entry = readers->Find(cell);
      if (entry != nullptr && entry->second == object) return true;
    }
  }
  return false;
}

void CReferenceRegistry::DropReaderNote(const CReferenceNode* node, CMapObject* object, CCell* cell) {
  if (NotesReader(node, object) && !ReadsThrough(cell, object))
    DropFromPoolList(m_ReaderCellsOf, object, cell, &m_Pool);
}

void CReferenceRegistry::DropOwnerNote(CReferenceNode* node) {
  if (node->m_pOwner != nullptr) DropFromPoolList(m_NodesOf, node->m_pOwner, node, &m_Pool);
}

void CReferenceRegistry::DropFromSources(CReferenceNode* node, CCell* cell) {
  DropFromPoolList(m_Sources, cell, node, &m_Pool);
}

void CReferenceRegistry::ForgetReader(CReferenceNode* node, CCell* cell) {
  if (node->m_Dependents.count(cell) == 0 && node->GetPassiveReaders().count(cell) == 0) DropFromSources(node, cell);
}

void CReferenceRegistry::UnregisterReferences(CCell* const* cells, std::size_t count) {
  // Everything that can fail comes first, so that a failure changes nothing.
  std::vector<CReferenceNode*> touched(m_IdleNodes.begin(), m_IdleNodes.end());
  for (std::size_t i = 0; i < count; ++i) {
    if (const auto* found = m_Sources.Find(cells[i])) touched.insert(touched.end(), found->begin(), found->end());
  }
  for (std::size_t i = 0; i < count; ++i) {
    CCell* cell = cells[i];
    CPoolList<CReferenceNode*>* sources = m_Sources.Find(cell);
    if (sources == nullptr) continue;
    for (CReferenceNode* node : *sources) {
      for (CReferenceNode::ReaderMap* readers : {&node->m_Dependents, node->m_pPassiveReaders}) {
        if (readers == nullptr) continue;
        const auto reader = readers->Find(cell);
        if (reader == nullptr) continue;
        CMapObject* object = reader->second;
        readers->Erase(reader);
        DropReaderNote(node, object, cell);
      }
    }
    // Found again: dropping the notes leaves this table alone, but the
    // pointer is not kept across calls on principle.
    sources = m_Sources.Find(cell);
    sources->Release(&m_Pool);
    m_Sources.Erase(cell);
  }
  // Nodes go in the order of their cells, as a walk of the whole graph
  // would take them.
  std::sort(touched.begin(), touched.end(),
            [](const CReferenceNode* a, const CReferenceNode* b) { return std::less<CCell*>()(a->m_pCell, b->m_pCell); });
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (CReferenceNode* node : touched) {
    if (!node->m_Dependents.empty() || !node->GetPassiveReaders().empty()) continue;
    const bool parking = g_ParkingEmptiedNodes;
    EraseNode(node, parking);
    ReleaseNodeCell(node->m_pCell, node->m_pOwner);
    if (!parking) {
      DeleteNode(node);
      continue;
    }
    // Its lists go, so that it comes back as bare as a new node would.
    node->m_Dependents.Release(&m_Pool);
    if (node->m_pPassiveReaders != nullptr) {
      node->m_pPassiveReaders->Release(&m_Pool);
      std::pmr::polymorphic_allocator<CReferenceNode::ReaderMap>(&m_Pool).delete_object(node->m_pPassiveReaders);
      node->m_pPassiveReaders = nullptr;
    }
    node->m_Parked = true;
    try {
      m_ParkedNodes.Insert(node->m_pCell, node);
    } catch (...) {
      // Unparked, it goes as it would have.
      SetReaderNode(node->m_pCell, nullptr);
      DeleteNode(node);
    }
  }
}

void CReferenceRegistry::SettleParkedNode(CCell* cell) {
  CReferenceNode* node = m_ParkedNodes.Find(cell);
  if (node == nullptr) return;
  m_ParkedNodes.Erase(cell);
  SetReaderNode(cell, nullptr);
  DeleteNode(node);
}

void CReferenceRegistry::SettleParkedNodes() {
  m_ParkedNodes.ForEach([this](CCell* cell, CReferenceNode* node) {
    SetReaderNode(cell, nullptr);
    DeleteNode(node);
  });
  m_ParkedNodes.Clear();
}

void CReferenceRegistry::UnregisterReferencesOf(CCell* dependent) {
  if (dependent == nullptr) return;
  UnregisterReferences(&dependent, 1);
}

void CReferenceRegistry::UnregisterReferencesOfCells(const std::vector<CCell*>& dependents) {
  // Each cell once: its lists go with its first turn.
  std::vector<CCell*> cells(dependents);
  std::sort(cells.begin(), cells.end(), std::less<CCell*>());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  UnregisterReferences(cells.data(), cells.size());
}

void CReferenceRegistry::InvalidateReaders(CReferenceNode* node) {
  auto invalidate = [](CCell* reader, CMapObject* object) {
    reader->FreeCompiledFormula();
    reader->ClearStateBits(CellUserFormula);
    if (object != nullptr)
      object->ClearCellFormula(reader, true);
    else
      reader->ClearFormula();
  };
  for (const auto& [reader, object] : node->m_Dependents) invalidate(reader, object);
  for (const auto& [reader, object] : node->GetPassiveReaders()) invalidate(reader, object);
}

void CReferenceRegistry::EraseNode(CReferenceNode* node, bool parking) {
  m_Nodes.Erase(node->m_pCell);
  if (!parking) SetReaderNode(node->m_pCell, nullptr);
  Unqueue(node);
  m_IdleNodes.erase(node);
  DropOwnerNote(node);
  for (const auto& [reader, object] : node->m_Dependents) {
    DropFromSources(node, reader);
    DropReaderNote(node, object, reader);
  }
  for (const auto& [reader, object] : node->GetPassiveReaders()) {
    DropFromSources(node, reader);
    DropReaderNote(node, object, reader);
  }
}

void CReferenceRegistry::UnregisterCell(CCell* cell, bool invalidate) {
  CReferenceNode* node = FindNode(cell);
  if (node == nullptr) {
    // The cell may be about to go: its parked node goes first.
    if (m_ParkedNodes.Size() != 0) SettleParkedNode(cell);
    return;
  }
  EraseNode(node);
  if (invalidate) {
    try {
      InvalidateReaders(node);
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
  }
  ReleaseNodeCell(node->m_pCell, node->m_pOwner);
  DeleteNode(node);
}

void CReferenceRegistry::CopyDependents(CMapObject* owner, const std::vector<CCell*>& cells, CCell* source) {
  CReferenceNode* from = FindNode(source);
  if (from == nullptr) return;
  for (CCell* cell : cells) {
    if (cell == nullptr || cell == source) continue;
    CReferenceNode* to = FindNode(cell);
    if (to == nullptr) to = CreateNode(cell, owner);
    for (const auto& [dependent, object] : from->m_Dependents) AddReader(to, false, dependent, object);
  }
}

bool CReferenceRegistry::IsDependentOf(CCell* source, CCell* dependent) const {
  const CReferenceNode* node = FindNode(source);
  return node != nullptr && node->HasDependent(dependent);
}

void CReferenceRegistry::AddDependentOfSameOwner(CCell* source, CCell* dependent) {
  CReferenceNode* node = FindNode(source);
  if (node != nullptr && dependent != nullptr) AddReader(node, false, dependent, node->m_pOwner);
}

void CReferenceRegistry::RemoveDependent(CCell* source, CCell* dependent) {
  CReferenceNode* node = FindNode(source);
  if (node == nullptr || node->m_Dependents.count(dependent) == 0) return;
  // Listed first: the erasing cannot fail.
  if (node->m_Dependents.size() == 1 && node->GetPassiveReaders().empty()) m_IdleNodes.insert(node);
  const auto reader = node->m_Dependents.Find(dependent);
  CMapObject* object = reader->second;
  node->m_Dependents.Erase(reader);
  DropReaderNote(node, object, dependent);
  ForgetReader(node, dependent);
}

void CReferenceRegistry::RemoveCellClearingDependents(CCell* cell) {
  CReferenceNode* node = FindNode(cell);
  if (node == nullptr) return;
  EraseNode(node);
  for (const auto& [reader, object] : node->m_Dependents) reader->ClearFormula();
  for (const auto& [reader, object] : node->GetPassiveReaders()) reader->ClearFormula();
  ReleaseNodeCell(node->m_pCell, node->m_pOwner);
  DeleteNode(node);
}

void CReferenceRegistry::ReleaseNodeCell(CCell* cell, CMapObject* owner) {
  if (cell == nullptr) return;
  if (owner != nullptr)
    owner->ClearReferencedFlag(cell);
  else
    cell->ClearKindMarks(CellReferenced);
}

// ---- Batch and recalculation ----

inline void CReferenceRegistry::Enqueue(CReferenceNode* node) {
  node->m_QueueIndex = static_cast<std::uint32_t>(m_QueueGivenBack + m_Queue.size());
  m_Queue.push_back(node);
  node->m_Queued = true;
  ++m_QueueLength;
}

void CReferenceRegistry::Unqueue(CReferenceNode* node) {
  if (!node->m_Queued) return;
  m_Queue[QueuePlaceOf(node)] = nullptr;
  node->m_Queued = false;
  if (--m_QueueLength != 0) return;
  m_Queue.clear();
  m_QueueHead = 0;
  m_QueueGivenBack = 0;
}

CReferenceNode* CReferenceRegistry::QueueFront() {
  while (m_Queue[m_QueueHead] == nullptr) ++m_QueueHead;
  // The places passed over are given back once they are most of the
  // queue, so that a long drain keeps it as long as what is left. The
  // nodes left keep their numbers: the count given back shifts them all,
  // where writing each node's new place cost a miss a node.
  if (m_QueueHead >= 1024 && m_QueueHead * 2 >= m_Queue.size()) {
    m_Queue.erase(m_Queue.begin(), m_Queue.begin() + static_cast<std::ptrdiff_t>(m_QueueHead));
    m_QueueGivenBack += m_QueueHead;
    m_QueueHead = 0;
  }
  return m_Queue[m_QueueHead];
}

CReferenceNode::ReaderMap& CReferenceRegistry::PassiveReadersOf(CReferenceNode* node) {
  if (node->m_pPassiveReaders == nullptr) {
    std::pmr::polymorphic_allocator<CReferenceNode::ReaderMap> allocator(&m_Pool);
    node->m_pPassiveReaders = allocator.new_object<CReferenceNode::ReaderMap>();
  }
  return *node->m_pPassiveReaders;
}

namespace {

// Emptying a hash table costs its bucket count: one large batch must not
// make every small batch after it pay for the room it grew to.
template <typename Table>
void ClearKeepingLittleRoom(Table& table) {
  if (table.bucket_count() > 1024 && table.size() * 8 < table.bucket_count())
    Table().swap(table);
  else
    table.clear();
}

}  // namespace

void CReferenceRegistry::ClearBatchLists() {
  for (CReferenceNode* node : m_Queue)
    if (node != nullptr) node->m_Queued = false;
  m_Queue.clear();
  m_QueueHead = 0;
  m_QueueGivenBack = 0;
  m_QueueLength = 0;
  m_ChangedObjects.clear();
  m_RerouteQueue.clear();
  m_RerouteSet.Clear();
  m_Recalculated.Clear();
  ClearKeepingLittleRoom(m_RerouteCounts);
  m_PassedUpTo = 0;
  m_PassAgain.Clear();
}

bool CReferenceRegistry::WasPassed(const CMapObject* object) const {
  // An object that left the page during the drain left a blank at its
  // place; should it come back, it is listed anew past every place passed.
  const std::size_t place = ChangedPlaceOf(object);
  return place != kNotListed && place < m_PassedUpTo;
}

void CReferenceRegistry::BeginBatch() {
  // Every edit, undo and read of a map starts batches: the reader entries
  // are checked against the table at each.
  if (g_CheckedAgainstWalk) {
    ++g_CheckedReaderNodes;
    if (!ReaderNodesAgree()) ++g_MismatchedReaderNodes;
  }
  if (m_DrainDepth > 0) return;
  ClearBatchLists();
}

int CReferenceRegistry::CellChanged(CCell* cell, CMapObject* object) {
  if (cell == nullptr) return 0;
  if (IsRecalculated(cell)) {
    // Within a drain a cell counts once per pass, which is what ends the
    // drain. Before it (an undo step restoring a cell twice, the second
    // time to its older value), a reader evaluated between the two changes
    // would keep the first value: the drain takes an evaluated cell as
    // done.
    if (m_DrainDepth == 0) InvalidateEarlyReaders(cell);
    // Its object takes the new value now, though it was taken before.
    if (g_pChangeWatcher != nullptr && object != nullptr) g_pChangeWatcher->ObjectMayChange(object);
    return 0;
  }
  AddChangedObject(object);
  // What the writer gave it counts as new, whatever it held before; a
  // formula written with "=" is worked out again whatever it reads.
  cell->NoteValueChange();
  cell->NoteInputChange();
  if (!cell->HasKind(CellReferenced)) return 1;
  m_Recalculated.Insert(cell);
  try {
    QueueDependents(cell);
  } catch (...) {
    // Left out of this pass, the cell can be reported again.
    m_Recalculated.Erase(cell);
    throw;
  }
  // A formula written with "=" is evaluated again from its formula; any
  // other cell's new value stands as set.
  if (!cell->HasState(CellUserFormula)) cell->SetStateBits(CellEvaluated);
  return 1;
}

namespace {
// The most readers one read-ahead of a walk brings in: past them, what it
// read first would no longer be in the cache when the walk gets there.
constexpr std::size_t kMostReadAhead = 8192;
// A frame with more readers left than this (a cell most of the map reads)
// keeps the walk longer than the cache keeps what would be read for it.
constexpr std::uint32_t kMostSeeds = 256;
}  // namespace

std::size_t CReferenceRegistry::ReadAheadWalk() {
  // The count comes round after 65,535 reads ahead: a node still marked
  // with the new count from then is only not read ahead.
  if (++m_ReadAheadWalkCount == 0) ++m_ReadAheadWalkCount;
  const std::uint16_t walk = m_ReadAheadWalkCount;
  std::vector<CReferenceNode*>& level = m_ReadAheadLevel;
  std::vector<CReferenceNode*>& next = m_ReadAheadNext;
  constexpr std::size_t kListsAhead = 8;
  std::size_t readers = 0;
  std::size_t nodes = 0;
  try {
    // The walk finishes what the frame on top of its stack holds before it
    // goes back to the frame below: the frames are read ahead in that
    // order, each level by level, and the read-ahead ends before a level
    // that would take it past its bound, as the walk would not get to the
    // rest of that frame's readers before what was read first is gone.
    bool full = false;
    for (auto frame = m_QueueStack.rbegin(); frame != m_QueueStack.rend() && !full; ++frame) {
      if (frame->end - frame->next > kMostSeeds) break;
      next.clear();
      for (std::uint32_t at = frame->next; at < frame->end; ++at)
        if (CReferenceNode* node = frame->nodes[at]) next.push_back(node);
      while (!next.empty()) {
        // The nodes of a level came in while the level before was read: the
        // walk goes through those not queued, and those read since they
        // were queued. A node reached again is passed over.
        level.clear();
        std::size_t levelReaders = 0;
        for (CReferenceNode* node : next) {
          if (node->m_ReadAheadWalk == walk || node->m_Parked) continue;
          if (node->m_Queued && !node->m_pCell->HasState(CellEvaluated)) continue;
          levelReaders += node->m_Dependents.size();
          if (readers + levelReaders > kMostReadAhead) break;
          node->m_ReadAheadWalk = walk;
          level.push_back(node);
        }
        if (readers + levelReaders > kMostReadAhead) {
          full = true;
          break;
        }
        readers += levelReaders;
        nodes += level.size();
        next.clear();
        // Each node's readers are independent of every other node's, so
        // their misses overlap, where the walk takes them one level below
        // the other.
        const std::size_t n = level.size();
        for (std::size_t i = 0; i < std::min(n, kListsAhead); ++i) level[i]->m_Dependents.ReadAhead();
        for (std::size_t i = 0; i < n; ++i) {
          if (i + kListsAhead < n) level[i + kListsAhead]->m_Dependents.ReadAhead();
          const CReferenceNode::ReaderMap& dependents = level[i]->m_Dependents;
          const auto begin = dependents.begin();
          const auto end = dependents.end();
          CReferenceNode* const* readerNodes = dependents.NodesFrom(begin);
          for (auto entry = begin; entry != end; ++entry, ++readerNodes) {
            entry->first->ReadAheadState();
            if (CReferenceNode* node = *readerNodes) {
              read_ahead::ForWrite(&node->m_Queued);
              next.push_back(node);
            }
          }
        }
      }
    }
  } catch (const std::bad_alloc&) {
    // Reading ahead is only a hint: the walk goes on without it.
  } catch (const CMemoryException&) {
  }
  return nodes;
}

void CReferenceRegistry::QueueDependents(CCell* cell) {
  CReferenceNode* start = FindNode(cell);
  if (start == nullptr) return;
  // Depth first, pre-order, without recursion: long chains of formulas
  // must not exhaust the stack. The queue is the visited set, but for one
  // kind of queued node: readers wait for a queued cell, as a read works
  // it out first, unless it was read since it was queued (an operation
  // that needed its value before the batch ends). Its readers may then
  // hold what it gave then, and the walk goes on through them; clearing
  // its mark as it passes keeps the walk from taking it twice.
  // The walk calls out to nothing, so one stack serves every walk.
  std::vector<QueueFrame>& stack = m_QueueStack;
  stack.clear();
  // Each dependent costs a miss on its cell and one on its node, which its
  // entry names; the two are independent, and so are the dependents of
  // one list. A few dependents ahead, both are brought in; nearer, the
  // readers of a node the walk will enter, once the node is there.
  constexpr std::uint32_t kAhead = 6;
  constexpr std::uint32_t kListAhead = 3;
  const auto readAhead = [](const QueueFrame& frame, std::uint32_t at) {
    frame.entries[at].first->ReadAheadState();
    if (const CReferenceNode* node = frame.nodes[at]) read_ahead::ForRead(&node->m_Queued);
  };
  const auto readAheadList = [](const QueueFrame& frame, std::uint32_t at) {
    const CReferenceNode* node = frame.nodes[at];
    if (node != nullptr && !node->m_Queued) node->m_Dependents.ReadAhead();
  };
  auto walk = [&](CReferenceNode* node) {
    const CReferenceNode::ReaderMap& dependents = node->m_Dependents;
    // Nothing the walk does changes a reader list: the bounds are taken
    // once, which closes up the list's marks once, and the readers and
    // their nodes are read where they stand.
    const auto begin = dependents.begin();
    const auto size = static_cast<std::uint32_t>(dependents.end() - begin);
    const QueueFrame frame{begin, dependents.NodesFrom(begin), 0, size};
    stack.push_back(frame);
    // The first ones at once: their misses overlap, where the loop would
    // take them one after another.
    for (std::uint32_t i = 0; i < std::min(size, kAhead); ++i) readAhead(frame, i);
  };
  auto enter = [&](CReferenceNode* node) {
    node->m_pCell->ClearStateBits(CellEvaluated);
    Enqueue(node);
    walk(node);
  };
  constexpr std::size_t kReadAheadAfter = 64;
  constexpr std::size_t kReadAheadAgain = 1024;
  std::size_t untilReadAhead = kReadAheadAfter;
  // A queued cell changed again: what read it since it was queued read
  // the value it had before.
  if (start->m_Queued)
    walk(start);
  else
    enter(start);
  while (!stack.empty()) {
    QueueFrame& frame = stack.back();
    if (frame.next == frame.end) {
      stack.pop_back();
      continue;
    }
    const std::uint32_t at = frame.next++;
    const std::uint32_t left = frame.end - at;
    if (left > kAhead) readAhead(frame, at + kAhead);
    if (left > kListAhead) readAheadList(frame, at + kListAhead);
    CCell* dependent = frame.entries[at].first;
    CReferenceNode* node = frame.nodes[at];
    if (g_pChangeWatcher != nullptr && frame.entries[at].second != nullptr)
      g_pChangeWatcher->ObjectMayChange(frame.entries[at].second);
    const bool readSinceQueued = dependent->HasState(CellEvaluated);
    dependent->ClearStateBits(CellEvaluated);
    // The frame goes with the next push: nothing below reads it.
    if (node == nullptr || node->m_Parked) continue;
    if (!node->m_Queued) {
      enter(node);
      // Most walks are short; a long one (a topic moved drags its
      // sub-tree along) is read ahead, and again once it has passed what
      // was read.
      if (--untilReadAhead == 0 && g_ReadingAheadLongWalks) {
        untilReadAhead = std::max(kReadAheadAgain, ReadAheadWalk());
      }
    } else if (readSinceQueued) {
      walk(node);
    }
  }
}

void CReferenceRegistry::InvalidateEarlyReaders(CCell* cell) {
  CReferenceNode* start = FindNode(cell);
  if (start == nullptr) return;
  // Only readers evaluated since they were queued are walked on: one still
  // waiting has been read by nothing (a read evaluates it first). Cells
  // that were themselves reported keep the value they were given.
  std::vector<CReferenceNode*> pending{start};
  while (!pending.empty()) {
    CReferenceNode* node = pending.back();
    pending.pop_back();
    const CReferenceNode::ReaderMap& dependents = node->m_Dependents;
    for (auto entry = dependents.begin(); entry != dependents.end(); ++entry) {
      CCell* dependent = entry->first;
      if (!dependent->HasState(CellEvaluated) || IsRecalculated(dependent)) continue;
      if (g_pChangeWatcher != nullptr && entry->second != nullptr) g_pChangeWatcher->ObjectMayChange(entry->second);
      dependent->ClearStateBits(CellEvaluated);
      dependent->NoteInputChange();
      CReferenceNode* reader = dependents.NodeOf(entry);
      if (reader == nullptr || reader->m_Parked) continue;
      if (!reader->m_Queued) {
        Enqueue(reader);
      }
      pending.push_back(reader);
    }
  }
}

void CReferenceRegistry::RecalculateNode(CCell* cell) {
  if (CReferenceNode* node = FindNode(cell)) Recalculate(node);
}

inline void CReferenceRegistry::Resolve(CCell* cell) {
  // Most cells a recalculation passes were worked out already through
  // another cell they read, or were told of a new input: neither needs a
  // look at what the cell reads.
  if (cell->HasState(CellEvaluated)) return;
  if (cell->HasInputChangeNote()) {
    cell->ForceEvaluate();
    return;
  }
  ResolveInputs(cell);
}

void CReferenceRegistry::ResolveInputs(CCell* cell) {
  // Without recursion: chains of formulas run thousands of cells deep. A
  // cell counts as evaluated from the moment it is entered, as it does
  // while its formula runs, so that a cycle reads the value it has.
  std::vector<ResolveFrame>& frames = m_ResolveFrames;
  std::vector<CCell*>& inputs = m_ResolveInputs;
  const std::size_t base = frames.size();
  const std::size_t inputsBase = inputs.size();
  // A cell told of a new input, or reported itself, is worked out at once,
  // and its formula's reads work out what it reads.
  const auto enter = [&](CCell* entered) {
    if (entered->HasInputChangeNote()) {
      entered->ForceEvaluate();
      return;
    }
    const auto* sources = m_Sources.Find(entered);
    // Mostly every cell it reads is worked out already: then it is decided
    // at once, read in place, without a frame. A cell it reads that took a
    // new value not yet handed on counts as its note would.
    bool waiting = false;
    if (sources != nullptr) {
      for (const CReferenceNode* source : *sources) {
        const CCell* input = source->m_pCell;
        if (!input->HasState(CellEvaluated)) {
          waiting = true;
        } else if (input->HasValueChangeNote()) {
          entered->ForceEvaluate();
          return;
        }
      }
    }
    entered->MarkUpToDate();
    if (!waiting) return;
    const std::size_t first = inputs.size();
    // Copied: an evaluation may compile formulas, which changes the lists.
    for (const CReferenceNode* source : *sources) inputs.push_back(source->m_pCell);
    frames.push_back({entered, first, first, inputs.size(), false});
  };
  try {
    enter(cell);
    while (frames.size() > base) {
      ResolveFrame& frame = frames.back();
      if (frame.next != frame.end) {
        CCell* input = inputs[frame.next++];
        if (!input->HasState(CellEvaluated)) {
          // Worked out at once, or entered: then its frame comes first.
          const std::size_t depth = frames.size();
          enter(input);
          if (frames.size() == depth && input->HasValueChangeNote()) frames.back().inputChanged = true;
        } else if (input->HasValueChangeNote()) {
          frame.inputChanged = true;
        }
        continue;
      }
      CCell* done = frame.cell;
      const bool evaluate = frame.inputChanged;
      inputs.resize(frame.first);
      frames.pop_back();
      if (evaluate) done->ForceEvaluate();
      if (frames.size() > base && done->HasValueChangeNote()) frames.back().inputChanged = true;
    }
  } catch (...) {
    // The cells entered and not worked out wait for their next read.
    for (std::size_t i = base; i < frames.size(); ++i) frames[i].cell->ClearStateBits(CellEvaluated);
    frames.resize(base);
    inputs.resize(inputsBase);
    throw;
  }
  inputs.resize(inputsBase);
}

inline void CReferenceRegistry::ReadAheadResolve(const CCell* cell, int stage) const {
  if (stage == 0) {
    // The batch mark shares the state's line.
    cell->ReadAheadState();
    m_Sources.ReadAhead(cell);
    return;
  }
  // Only a cell that Resolve will enter has its inputs looked up. Their
  // nodes and cells, a pointer further on, cost more to bring in than the
  // walk gains by it. The list's first entry is asked for without a look
  // at its count, which shares the line asked for and would wait for it.
  if (cell->HasState(CellEvaluated) || cell->HasInputChangeNote()) return;
  if (const auto* sources = m_Sources.Find(cell)) read_ahead::ForRead(sources->begin());
}

void CReferenceRegistry::ReadAheadQueue() const {
  // The front is m_QueueHead. A node a few places behind it is brought in
  // first; nearer the front, once it is there, its readers and its cell;
  // nearer still, the stages of Resolve's read-ahead for its first
  // dependents (Recalculate runs them for the rest).
  constexpr std::size_t kNodeAhead = 7;
  constexpr std::size_t kListAhead = 5;
  constexpr std::size_t kFirstDependents = 4;
  const auto at = [this](std::size_t ahead) -> const CReferenceNode* {
    return m_QueueHead + ahead < m_Queue.size() ? m_Queue[m_QueueHead + ahead] : nullptr;
  };
  if (const CReferenceNode* node = at(kNodeAhead)) read_ahead::ForRead(node);
  if (const CReferenceNode* node = at(kListAhead)) {
    node->m_Dependents.ReadAheadReaders();
    node->m_pCell->ReadAheadState();
  }
  for (int stage = 0; stage < kResolveStages; ++stage) {
    const CReferenceNode* node = at(kListAhead - 1 - static_cast<std::size_t>(stage));
    if (node == nullptr) continue;
    const auto first = node->m_Dependents.begin();
    const std::size_t count = std::min(static_cast<std::size_t>(node->m_Dependents.end() - first), kFirstDependents);
    // A cell already worked out to a new value hands it on to its readers,
    // which are then worked out without a look at what they read: only
    // their states are wanted. Its own state came in with its readers.
    if (HandsOnNewValue(node->m_pCell)) {
      if (stage == 0)
        for (std::size_t i = 0; i < count; ++i) first[i].first->ReadAheadState();
      continue;
    }
    for (std::size_t i = 0; i < count; ++i) ReadAheadResolve(first[i].first, stage);
  }
}

void CReferenceRegistry::Recalculate(CReferenceNode* node) {
  if (!node->m_Queued) return;
  Unqueue(node);
  CCell* cell = node->m_pCell;
  Resolve(cell);
  m_Recalculated.Insert(cell);
  // The bounds are taken once, which closes up the list's marks once.
  const auto first = node->m_Dependents.begin();
  const auto last = node->m_Dependents.end();
  // A new value of the cell is handed on to every reader waiting for
  // evaluation before any of them is worked out: one worked out first may
  // look at another through what it reads. Readers already worked out read
  // the new value. Passive readers are told too: a cell waiting for
  // evaluation that reads this one only so is worked out as before.
  const bool newValue = cell->TakeValueChangeNote();
  if (newValue) {
    for (auto at = first; at != last; ++at)
      if (!at->first->HasState(CellEvaluated)) at->first->NoteInputChange();
    if (node->m_pPassiveReaders != nullptr)
      for (const auto& [reader, object] : *node->m_pPassiveReaders)
        if (!reader->HasState(CellEvaluated)) reader->NoteInputChange();
  }
  // Notifications may rewrite formulas and so change this node or delete
  // it: work from a copy, kept in a buffer that the drain reuses.
  std::vector<std::pair<CCell*, CMapObject*>> dependents;
  dependents.swap(m_DependentsBuffer);
  dependents.assign(first, last);
  // The dependents come in the order of their cells, so that the cells of
  // one object mostly follow each other: the object is listed once for
  // the run.
  CMapObject* listed = nullptr;
  // The dependents' misses are independent of each other: the stages of
  // the read-ahead run at falling distances ahead, so that they overlap.
  constexpr std::size_t kStages = kResolveStages;
  constexpr std::size_t kStageDistance = 4;
  const std::size_t count = dependents.size();
  // The cells of an object that left the page during this drain are gone:
  // neither read ahead nor worked out.
  const auto gone = [this](CMapObject* object) {
    return !m_ForgottenDuringDrain.empty() && object != nullptr && m_ForgottenDuringDrain.count(object) != 0;
  };
  // ReadAheadQueue has brought in as many as the nearest stage reaches.
  // After a new value every reader still waiting has its note, and the
  // loop above has read each reader's state: Resolve looks at none of
  // what they read.
  const bool readingAhead = !newValue && count > kStageDistance;
  for (std::size_t i = 0; i < count; ++i) {
    if (readingAhead) {
      for (std::size_t stage = 0; stage < kStages; ++stage) {
        const std::size_t ahead = i + (kStages - stage) * kStageDistance;
        if (ahead < count && !gone(dependents[ahead].second))
          ReadAheadResolve(dependents[ahead].first, static_cast<int>(stage));
      }
    }
    const auto& [dependent, object] = dependents[i];
    if (gone(object)) continue;
    m_Recalculated.Insert(dependent);
    Resolve(dependent);
    // A cell that reads several recalculated cells is passed once for each
    // of them, but worked out once: its object hears of the value once.
    // Evaluated again since (a notification changed what it reads), it is
    // told again.
    // One whose value came out as it was leaves its object as it was.
    if (!dependent->TakeNewValueNote() || object == nullptr) continue;
    object->MarkCellChanged(dependent);
    if (object == listed) continue;
    AddChangedObject(object);
    // Recalculated after its pending updates ran: they run again.
    if (WasPassed(object)) m_PassAgain.Insert(object);
    listed = object;
  }
  dependents.clear();
  m_DependentsBuffer.swap(dependents);
}

inline void CReferenceRegistry::ReadAheadChangedObject(std::size_t at) const {
  if (at < m_ChangedObjects.size())
    if (const CMapObject* object = m_ChangedObjects[at]) object->ReadAheadForBatch();
}

void CReferenceRegistry::Drain() {
  // Notifications that close a batch of their own on this page only add
  // to the lists, which the running drain picks up.
  if (m_DrainDepth > 0) return;
  ++m_DrainDepth;
  ++m_DrainCount;
  try {
    for (;;) {
      while (m_QueueLength != 0) {
        CReferenceNode* front = QueueFront();
        ReadAheadQueue();
        Recalculate(front);
      }
      // Most objects have no glued ends and return at once: the call costs
      // the misses on the object, which a few places ahead overlap.
      for (std::size_t i = 0; i < m_ChangedObjects.size(); ++i) {
        ReadAheadChangedObject(i + kObjectsAhead);
        if (CMapObject* object = m_ChangedObjects[i]) object->UpdateGluedEndsInBatch();
      }
      for (std::size_t i = 0; i < m_RerouteQueue.size(); ++i) {
        CMapObject* connector = m_RerouteQueue[i];
        if (connector != nullptr && ShouldReroute(connector)) connector->RouteConnector();
      }
      m_RerouteQueue.clear();
      m_RerouteSet.Clear();
      // Notifications that reported cells not yet seen in this pass need
      // another round; cells already seen are ignored by CellChanged.
      if (m_QueueLength != 0) continue;
      // Everything is recalculated: each changed object carries out its
      // pending updates once. What they change is recalculated in another
      // round, and an object whose cells that recalculates runs them again;
      // as every cell is recalculated once per pass, this ends.
      // An object's updates read its cells: once one of them announced
      // cells, the rest wait until those are recalculated.
      for (std::size_t i = 0; i < m_ChangedObjects.size() && m_QueueLength == 0; ++i) {
        ReadAheadChangedObject(i + kObjectsAhead);
        CMapObject* object = m_ChangedObjects[i];
        // Each round runs from the first place on, so the first not yet
        // passed is the next one past those passed.
        const bool first = i == m_PassedUpTo;
        if (first) ++m_PassedUpTo;
        if (object == nullptr) continue;
        if (first || m_PassAgain.Erase(object)) object->ApplyPendingUpdates();
      }
      if (m_QueueLength == 0) break;
    }
  } catch (...) {
    ClearBatchLists();
    ClearKeepingLittleRoom(m_ForgottenDuringDrain);
    SettleParkedNodes();
    --m_DrainDepth;
    ++m_DrainCount;
    CPageEditStamp::Bump();
    throw;
  }
  ClearBatchLists();
  ClearKeepingLittleRoom(m_ForgottenDuringDrain);
  SettleParkedNodes();
  --m_DrainDepth;
  ++m_DrainCount;
  // Also a drain outside any page's batch (a drawing scale set) moves points.
  CPageEditStamp::Bump();
}

void CReferenceRegistry::AddChangedObject(CMapObject* object) {
  if (object == nullptr) return;
  // Told each time: a watcher may have looked at the object again since.
  if (g_pChangeWatcher != nullptr) g_pChangeWatcher->ObjectMayChange(object);
  // The recalculation mostly reports the cells of one object after each
  // other: the last listed needs no look at the object.
  if (!m_ChangedObjects.empty() && m_ChangedObjects.back() == object) return;
  const bool listed = ChangedPlaceOf(object) != kNotListed;
  if (g_CheckedAgainstWalk) {
    ++g_CheckedChangedList;
    if (listed != (std::find(m_ChangedObjects.begin(), m_ChangedObjects.end(), object) != m_ChangedObjects.end()))
      ++g_MismatchedChangedList;
  }
  if (listed) return;
  m_ChangedObjects.push_back(object);
  object->m_ChangedListPlace = static_cast<std::uint32_t>(m_ChangedObjects.size());
}

void CReferenceRegistry::ForgetObject(CMapObject* object) {
  if (object == nullptr) return;
  // Its cells are about to go: no parked node may outlive them.
  if (m_ParkedNodes.Size() != 0) SettleParkedNodes();
  for (int i = 0; i < object->GetMemberCount(); ++i) ForgetObject(object->GetMember(i));

  // A drain under way iterates these lists by index: it gets blanks
  // instead of moved entries.
  if (const std::size_t place = ChangedPlaceOf(object); place != kNotListed) {
    object->m_ChangedListPlace = 0;
    if (m_DrainDepth > 0) {
      m_ChangedObjects[place] = nullptr;
    } else {
      // The objects behind move up a place each, and their marks with them.
      m_ChangedObjects.erase(m_ChangedObjects.begin() + static_cast<std::ptrdiff_t>(place));
      for (std::size_t i = place; i < m_ChangedObjects.size(); ++i)
        if (CMapObject* moved = m_ChangedObjects[i]) moved->m_ChangedListPlace = static_cast<std::uint32_t>(i + 1);
    }
  }
  // The set lets each connector into the reroute queue once; the latest
  // come last.
  auto drop = [this, object](std::vector<CMapObject*>& list, CBatchPointerSet<CMapObject>& members) {
    if (!members.Erase(object)) return;
    const auto at = std::find(list.rbegin(), list.rend(), object);
    if (at == list.rend()) return;
    if (m_DrainDepth > 0)
      *at = nullptr;
    else
      list.erase(std::next(at).base());
  };
  drop(m_RerouteQueue, m_RerouteSet);
  m_RerouteCounts.erase(object);
  m_PassAgain.Erase(object);
  if (m_DrainDepth > 0) m_ForgottenDuringDrain.insert(object);

  // The nodes that can go: those of the object's own cells, those it
  // reads, and those already left without readers.
  std::vector<CReferenceNode*> touched(m_IdleNodes.begin(), m_IdleNodes.end());
  if (const auto* own = m_NodesOf.Find(object)) touched.insert(touched.end(), own->begin(), own->end());
  if (const auto* reads = m_ReaderCellsOf.Find(object)) {
    const std::vector<CCell*> cells(reads->begin(), reads->end());
    for (CCell* cell : cells) {
      const auto* sources = m_Sources.Find(cell);
      if (sources == nullptr) continue;
      const std::vector<CReferenceNode*> nodes(sources->begin(), sources->end());
      for (CReferenceNode* node : nodes) {
        bool dropped = false;
        for (CReferenceNode::ReaderMap* readers : {&node->m_Dependents, node->m_pPassiveReaders}) {
          if (readers == nullptr) continue;
          const auto entry = readers->Find(cell);
          if (entry == nullptr || entry->second != object) continue;
          readers->Erase(entry);
          DropReaderNote(node, object, cell);
          dropped = true;
        }
        if (!dropped) continue;
        ForgetReader(node, cell);
        touched.push_back(node);
      }
    }
  }
  // In the order of their cells, as a walk of the whole graph takes them.
  std::sort(touched.begin(), touched.end(),
            [](const CReferenceNode* a, const CReferenceNode* b) { return std::less<CCell*>()(a->m_pCell, b->m_pCell); });
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (CReferenceNode* node : touched) {
    const bool ownCell = node->m_pOwner == object;
    if (ownCell || (node->m_Dependents.empty() && node->GetPassiveReaders().empty())) {
      EraseNode(node);
      // The cell of a node the object owned goes with the object.
      if (!ownCell) ReleaseNodeCell(node->m_pCell, node->m_pOwner);
      DeleteNode(node);
    }
  }

  // The entries that list the object lose it. The object's own entry goes,
  // and so does every entry left listing nothing, those emptied before too.
  CheckListingAgainstWalk(object);
  if (auto listed = m_EntriesListing.find(object); listed != m_EntriesListing.end()) {
    const std::vector<CConnectionEntry*> entries = listed->second;
    for (CConnectionEntry* entry : entries) {
      if (entry->m_pTarget == object) continue;
      int at;
      while ((at = IndexOf(entry->m_Connectors, object)) >= 0) UnlistConnectorAt(entry, at);
    }
  }
  std::vector<CConnectionEntry*> going(m_EmptyEntries.begin(), m_EmptyEntries.end());
  if (CConnectionEntry* own = FindConnectionEntry(object)) going.push_back(own);
  std::sort(going.begin(), going.end(),
            [](const CConnectionEntry* a, const CConnectionEntry* b) { return a->m_Order < b->m_Order; });
  going.erase(std::unique(going.begin(), going.end()), going.end());
  for (CConnectionEntry* entry : going) DeleteEntry(entry);
}

// ---- Connections ----

CConnectionEntry* CReferenceRegistry::GetConnectionEntry(int index) const {
  if (index < 0 || index >= GetConnectionEntryCount()) return nullptr;
  return std::next(m_Entries.begin(), index)->second;
}

void CReferenceRegistry::ListConnector(CConnectionEntry* entry, CMapObject* connector) {
  const bool listed = IndexOf(entry->m_Connectors, connector) >= 0;
  if (!listed) m_EntriesListing[connector].push_back(entry);
  try {
    entry->m_Connectors.Add(connector);
  } catch (...) {
    if (!listed) DropFromList(m_EntriesListing, connector, entry);
    throw;
  }
  m_EmptyEntries.erase(entry);
}

void CReferenceRegistry::UnlistConnectorAt(CConnectionEntry* entry, int index) {
  CMapObject* connector = entry->m_Connectors[index];
  entry->m_Connectors.RemoveAt(index);
  if (IndexOf(entry->m_Connectors, connector) < 0) DropFromList(m_EntriesListing, connector, entry);
  if (entry->m_Connectors.GetSize() == 0) m_EmptyEntries.insert(entry);
}

std::vector<CConnectionEntry*> CReferenceRegistry::GetEntriesListing(CMapObject* connector) const {
  const auto listed = m_EntriesListing.find(connector);
  if (listed == m_EntriesListing.end()) return {};
  std::vector<CConnectionEntry*> entries = listed->second;
  std::sort(entries.begin(), entries.end(),
            [](const CConnectionEntry* a, const CConnectionEntry* b) { return a->m_Order < b->m_Order; });
  return entries;
}

bool CReferenceRegistry::IndexesAgreeWithNodes() const {
  std::unordered_set<CReferenceNode*> nodes;
  bool consistent = true;
  m_Nodes.ForEach([&](const CCell* cell, CReferenceNode* node) {
    if (node == nullptr || node->m_pCell != cell || !nodes.insert(node).second) consistent = false;
  });
  // Every node is found through its cell, which is marked as having one.
  for (CReferenceNode* node : nodes)
    if (FindNode(node->m_pCell) != node || !node->m_pCell->MayHaveNode()) consistent = false;
  if (!consistent || nodes.size() != m_Nodes.Size()) return false;
  // Every index as a set of pairs, so that order and duplicates show.
  using NodePairs = std::multiset<std::pair<const void*, const void*>>;
  NodePairs ownersWalked, ownersIndexed, readsWalked, readsIndexed, sourcesWalked, sourcesIndexed;
  std::set<std::pair<const void*, const void*>> readsOnce;
  for (CReferenceNode* node : nodes) {
    if (node->m_pOwner != nullptr) ownersWalked.emplace(node->m_pOwner, node);
    std::set<CCell*> readers;
    const CReferenceNode::ReaderMap* lists[] = {&node->m_Dependents, &node->GetPassiveReaders()};
    for (const CReferenceNode::ReaderMap* map : lists) {
      for (const auto& [cell, object] : *map) {
        readers.insert(cell);
        if (NotesReader(node, object)) readsOnce.emplace(object, cell);
      }
    }
    for (CCell* cell : readers) sourcesWalked.emplace(cell, node);
  }
  readsWalked.insert(readsOnce.begin(), readsOnce.end());
  if (!ReaderNodesAgree()) return false;
  bool noneEmpty = true;
  m_NodesOf.ForEach([&](const CMapObject* object, const CPoolList<CReferenceNode*>& list) {
    if (list.empty()) noneEmpty = false;
    for (CReferenceNode* node : list) ownersIndexed.emplace(object, node);
  });
  m_ReaderCellsOf.ForEach([&](const CMapObject* object, const CPoolList<CCell*>& list) {
    if (list.empty()) noneEmpty = false;
    for (CCell* cell : list) readsIndexed.emplace(object, cell);
  });
  m_Sources.ForEach([&](const CCell* cell, const CPoolList<CReferenceNode*>& list) {
    if (list.empty()) noneEmpty = false;
    for (CReferenceNode* node : list) sourcesIndexed.emplace(cell, node);
  });
  // Every key is found again through the table's own lookup.
  m_Sources.ForEach([&](const CCell* cell, const CPoolList<CReferenceNode*>& list) {
    if (m_Sources.Find(cell) != &list) noneEmpty = false;
  });
  m_NodesOf.ForEach([&](const CMapObject* object, const CPoolList<CReferenceNode*>& list) {
    if (m_NodesOf.Find(object) != &list) noneEmpty = false;
  });
  m_ReaderCellsOf.ForEach([&](const CMapObject* object, const CPoolList<CCell*>& list) {
    if (m_ReaderCellsOf.Find(object) != &list) noneEmpty = false;
  });
  return noneEmpty && ownersWalked == ownersIndexed && readsWalked == readsIndexed && sourcesWalked == sourcesIndexed;
}

bool CReferenceRegistry::ReaderNodesAgree() const {
  bool agree = true;
  m_Nodes.ForEach([&](const CCell*, const CReferenceNode* node) {
    for (const CReferenceNode::ReaderMap* readers : {&node->m_Dependents, &node->GetPassiveReaders()})
      for (auto entry = readers->begin(); entry != readers->end(); ++entry)
        if (const CReferenceNode* expected = m_Nodes.Find(entry->first);
            readers->NodeOf(entry) != (expected != nullptr ? expected : m_ParkedNodes.Find(entry->first)))
          agree = false;
  });
  return agree;
}

void CReferenceRegistry::CheckListingAgainstWalk(CMapObject* connector) const {
  if (!g_CheckedAgainstWalk) return;
  ++g_CheckedListings;
  std::vector<CConnectionEntry*> listing;
  std::unordered_set<CConnectionEntry*> empty;
  for (const auto& [order, entry] : m_Entries) {
    if (IndexOf(entry->m_Connectors, connector) >= 0) listing.push_back(entry);
    if (entry->m_Connectors.GetSize() == 0) empty.insert(entry);
  }
  if (listing != GetEntriesListing(connector) || empty != m_EmptyEntries) ++g_MismatchedListings;
}

void CReferenceRegistry::DeleteEntry(CConnectionEntry* entry) {
  const auto at = m_Entries.find(entry->m_Order);
  if (at == m_Entries.end() || at->second != entry) return;
  for (int i = 0; i < entry->m_Connectors.GetSize(); ++i)
    DropFromList(m_EntriesListing, entry->m_Connectors[i], entry);
  m_EmptyEntries.erase(entry);
  auto indexed = m_EntryOf.find(entry->m_pTarget);
  if (indexed != m_EntryOf.end() && indexed->second == entry) m_EntryOf.erase(indexed);
  delete entry;
  m_Entries.erase(at);
}

void CReferenceRegistry::DeleteEntryOf(CMapObject* target, CConnectionEntry* entry) {
  // The entry is read only while the target still lists it: the detaching
  // may have deleted it.
  const auto indexed = m_EntryOf.find(target);
  if (indexed == m_EntryOf.end() || indexed->second != entry) return;
  DeleteEntry(entry);
}

CConnectionEntry* CReferenceRegistry::FindConnectionEntry(CMapObject* target) const {
  const auto found = m_EntryOf.find(target);
  return found != m_EntryOf.end() ? found->second : nullptr;
}

CConnectionEntry* CReferenceRegistry::NewConnectionEntry(CMapObject* target) {
  auto entry = std::make_unique<CConnectionEntry>(target);
  entry->m_Order = m_NextEntryOrder++;
  m_Entries.emplace(entry->m_Order, entry.get());
  try {
    m_EntryOf.emplace(target, entry.get());
    m_EmptyEntries.insert(entry.get());
  } catch (...) {
    m_Entries.erase(entry->m_Order);
    if (auto indexed = m_EntryOf.find(target); indexed != m_EntryOf.end() && indexed->second == entry.get())
      m_EntryOf.erase(indexed);
    throw;
  }
  return entry.release();
}

void CReferenceRegistry::AddConnection(CMapObject* connector, CMapObject* target) {
  if (connector == nullptr || target == nullptr) return;
  CConnectionEntry* entry = FindConnectionEntry(target);
  if (entry == nullptr) entry = NewConnectionEntry(target);
  if (IndexOf(entry->m_Connectors, connector) < 0) ListConnector(entry, connector);
}

void CReferenceRegistry::RemoveConnectionsTo(CMapObject* target) {
  // An entry the detaching makes for the target again goes as well.
  while (CConnectionEntry* entry = FindConnectionEntry(target)) {
    for (int c = 0; c < entry->m_Connectors.GetSize(); ++c)
      entry->m_Connectors[c]->RecordReferenceChange(target, GlueBothEnds);
    // The detaching may have changed the entries; find this one again.
    DeleteEntryOf(target, entry);
  }
}

void CReferenceRegistry::RemoveConnection(CMapObject* connector, CMapObject* target, int ends) {
  CConnectionEntry* entry = FindConnectionEntry(target);
  if (entry == nullptr) return;
  for (int i = 0; i < entry->m_Connectors.GetSize();) {
    if (entry->m_Connectors[i] == connector && connector->RecordReferenceChange(target, ends))
      UnlistConnectorAt(entry, i);
    else
      ++i;
  }
  if (entry->m_Connectors.GetSize() != 0) return;
  DeleteEntryOf(target, entry);
}

void CReferenceRegistry::DetachConnectionPoint(CMapObject* target, int pointIndex) {
  CConnectionEntry* entry = FindConnectionEntry(target);
  const CConnectionPointRow* point = target != nullptr ? target->GetConnectionPoint(pointIndex) : nullptr;
  if (entry == nullptr || point == nullptr) return;
  for (int i = entry->m_Connectors.GetSize() - 1; i >= 0; --i) {
    CMapObject* connector = entry->m_Connectors[i];
    bool detached = false;
    if (RefersToPoint(connector->LineEnds().ConnectBegin, point) ||
        RefersToPoint(connector->LineEnds().ConnectBeginY, point)) {
      connector->RecordReferenceChange(target, GlueBeginEnd);
      detached = true;
    }
    if (RefersToPoint(connector->LineEnds().ConnectEnd, point) ||
        RefersToPoint(connector->LineEnds().ConnectEndY, point)) {
      connector->RecordReferenceChange(target, GlueEndEnd);
      detached = true;
    }
    if (detached) UnlistConnectorAt(entry, i);
  }
  if (entry->m_Connectors.GetSize() != 0) return;
  DeleteEntryOf(target, entry);
}

void CReferenceRegistry::InvalidateConnectors(CMapObject* target) {
  CConnectionEntry* entry = FindConnectionEntry(target);
  if (entry == nullptr) return;
  for (int i = 0; i < entry->m_Connectors.GetSize(); ++i) QueueReroute(entry->m_Connectors[i]);
}

void CReferenceRegistry::InvalidateConnectors(CMapObject* target, CMapObjectArray& connectors) {
  CConnectionEntry* entry = FindConnectionEntry(target);
  if (entry == nullptr) return;
  for (int i = 0; i < entry->m_Connectors.GetSize(); ++i) {
    CMapObject* connector = entry->m_Connectors[i];
    QueueReroute(connector);
    connectors.Add(connector);
  }
}

void CReferenceRegistry::QueueReroute(CMapObject* connector) {
  if (connector == nullptr || !m_RerouteSet.Insert(connector)) return;
  m_RerouteQueue.push_back(connector);
}

void CReferenceRegistry::GetConnectorsOf(CMapObject* target, CMapObjectArray& connectors) const {
  const CConnectionEntry* entry = FindConnectionEntry(target);
  if (entry == nullptr) return;
  for (int i = 0; i < entry->m_Connectors.GetSize(); ++i) connectors.Add(entry->m_Connectors[i]);
}

void CReferenceRegistry::CollectConnectedTo(CMapObject* object, CMapObjectArray& result) const {
  const CConnectionEntry* own = FindConnectionEntry(object);
  if (object == nullptr || own == nullptr) return;
  // The targets at the other end of the object's plain connectors, each
  // once, in the order of their entries.
  std::vector<const CConnectionEntry*> others;
  for (int i = 0; i < own->m_Connectors.GetSize(); ++i) {
    const CMapObject* c = own->m_Connectors[i];
    if (c->m_ConnectTypeBegin != 1 || c->m_ConnectTypeEnd != 1) continue;
    CMapObject* other = c->m_pGluedBegin == object ? c->m_pGluedEnd : c->m_pGluedEnd == object ? c->m_pGluedBegin : nullptr;
    if (other == nullptr || other == object) continue;
    if (const CConnectionEntry* entry = FindConnectionEntry(other)) others.push_back(entry);
  }
  std::sort(others.begin(), others.end(),
            [](const CConnectionEntry* a, const CConnectionEntry* b) { return a->m_Order < b->m_Order; });
  others.erase(std::unique(others.begin(), others.end()), others.end());
  for (const CConnectionEntry* entry : others) result.Add(entry->m_pTarget);
}

void CReferenceRegistry::CollectConnectedObjects(CMapObject* a, CMapObjectArray& connectedToA, CMapObject* b,
                                                 CMapObjectArray& connectedToB) const {
  CollectConnectedTo(a, connectedToA);
  CollectConnectedTo(b, connectedToB);
}

int CReferenceRegistry::GetConnectedObjects(CMapObject* object, CMapObjectArray& objects) const {
  const CConnectionEntry* own = FindConnectionEntry(object);
  if (own == nullptr) return 0;
  for (int i = 0; i < own->m_Connectors.GetSize(); ++i) {
    CMapObject* connector = own->m_Connectors[i];
    CheckListingAgainstWalk(connector);
    for (const CConnectionEntry* entry : GetEntriesListing(connector))
      if (entry != own) objects.Add(entry->m_pTarget);
  }
  return own->m_Connectors.GetSize();
}

void CReferenceRegistry::PruneConnectors(CMapObject* target, int value) {
  for (const auto& [order, entry] : m_Entries) {
    if (entry->m_pTarget != target) continue;
    for (int i = 0; i < entry->m_Connectors.GetSize();) {
      if (!entry->m_Connectors[i]->HoldsToTarget(target, value))
        UnlistConnectorAt(entry, i);
      else
        ++i;
    }
  }
}

void CReferenceRegistry::RemoveConnectionEntry(CMapObject* target) {
  std::vector<CConnectionEntry*> going;
  for (const auto& [order, entry] : m_Entries)
    if (entry->m_pTarget == target) going.push_back(entry);
  for (CConnectionEntry* entry : going) DeleteEntry(entry);
}

bool CReferenceRegistry::ShouldReroute(CMapObject* connector) {
  auto [count, added] = m_RerouteCounts.emplace(connector, 0);
  if (added) return true;
  if (count->second >= MaxReroutesPerBatch - 1) return false;
  ++count->second;
  return true;
}
