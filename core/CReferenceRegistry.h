// A page's dependency graph between cells, the glue between connectors and
// their targets, and the recalculation that closes a batch edit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/CBlockPool.h"
#include "core/CPointerListMap.h"
#include "core/CKeyedPointerTable.h"
#include "core/CPoolList.h"
#include "core/CBatchCellMarks.h"
#include "core/CBatchPointerSet.h"
#include "core/CReaderList.h"
#include "core/CReferenceSource.h"
#include "objects/mapobject/CMapObject.h"

class CCell;

// Told of every object a batch takes a changed cell of, or one of whose
// cells it marks to be worked out again, before that cell's value can
// change: an index over where objects stand learns what to look at again.
class CObjectChangeWatcher {
 public:
  virtual ~CObjectChangeWatcher() = default;
  virtual void ObjectMayChange(CMapObject* object) = 0;
};

// One cell that formulas read, with the cells whose formulas read it.
class CReferenceNode {
 public:
  using ReaderMap = CReaderList;
  // The reader lists take their memory from the registry's pool, which
  // hands their blocks back before the node goes.
  CReferenceNode(CCell* cell, CMapObject* owner) : m_pCell(cell), m_pOwner(owner) {}
  ~CReferenceNode() = default;
  CReferenceNode(const CReferenceNode&) = delete;
  CReferenceNode& operator=(const CReferenceNode&) = delete;

  CCell* GetCell() const { return m_pCell; }
  CMapObject* GetOwner() const { return m_pOwner; }
  // Dependent cell to its object; ordered by cell identity.
  const ReaderMap& GetDependents() const { return m_Dependents; }
  bool HasDependent(CCell* cell) const { return m_Dependents.count(cell) != 0; }
  // Cells whose formulas read this cell but take no part in recalculation
  // (action formulas); they are only invalidated when the cell goes.
  const ReaderMap& GetPassiveReaders() const;
  bool IsQueued() const { return m_Queued; }

 private:
  friend class CReferenceRegistry;
  CCell* m_pCell;
  CMapObject* m_pOwner;
  ReaderMap m_Dependents;
  // Few cells have passive readers: their list is made for the first one,
  // from the registry's pool.
  ReaderMap* m_pPassiveReaders = nullptr;
  // The node's number in the registry's queue while it is queued: its
  // place there once the places given back are taken off.
  std::uint32_t m_QueueIndex = 0;
  bool m_Queued = false;
  // Out of the graph but kept for its cell, whose reader entries still
  // name it: a formula rewritten to read the cell again takes it back.
  bool m_Parked = false;
  // The walk of QueueDependents that last read this node ahead, so that
  // its read-ahead takes each node once; see ReadAheadWalk.
  std::uint16_t m_ReadAheadWalk = 0;
};
// A large map holds hundreds of thousands of nodes, one pool block each.
static_assert(sizeof(CReferenceNode) <= 48, "a node is six words");

// The cell a node stands for, by which the registry's tables find it.
struct CReferenceNodeCell {
  CCell* operator()(const CReferenceNode* node) const { return node->GetCell(); }
};

// A target object and the connectors glued to it, each listed once.
struct CConnectionEntry {
  explicit CConnectionEntry(CMapObject* target) : m_pTarget(target) {}
  CMapObject* m_pTarget;
  CMapObjectArray m_Connectors;
  // Rises with each entry the registry makes; the registry keeps its
  // entries in this order.
  std::uint64_t m_Order = 0;
};

// Ends of a connector, as RemoveConnection and RecordReferenceChange take them.
constexpr int GlueBeginEnd = 1;
constexpr int GlueEndEnd = 2;
constexpr int GlueBothEnds = 3;

// A connector is re-routed at most this many times in one batch.
constexpr int MaxReroutesPerBatch = 6;

class CReferenceRegistry {
 public:
  CReferenceRegistry();
  virtual ~CReferenceRegistry();
  CReferenceRegistry(const CReferenceRegistry&) = delete;
  CReferenceRegistry& operator=(const CReferenceRegistry&) = delete;

  // ---- Dependency graph ----
  // Makes dependent (of dependentObject) a dependent of source; a pair that
  // is there already is kept once.
  void RegisterReference(CCell* source, CMapObject* sourceObject, CCell* dependent, CMapObject* dependentObject);
  // Records that dependent's formula reads source without being
  // recalculated when source changes, so that removing source can still
  // invalidate that formula.
  void RegisterPassiveReference(CCell* source, CMapObject* sourceObject, CCell* dependent,
                                CMapObject* dependentObject);
  // Every cell a compiled formula reads at once, in order, as one
  // RegisterReference (or RegisterPassiveReference) per source would.
  virtual void RegisterReferences(const CReferenceSource* sources, std::size_t count, CCell* dependent,
                                  CMapObject* dependentObject, bool passive);
  CReferenceNode* CreateNode(CCell* cell, CMapObject* owner);
  // Null when no formula reads the cell.
  CReferenceNode* FindNode(CCell* cell) const;
  // Removes the cell from the dependents of every cell it read; a node left
  // without dependents goes.
  virtual void UnregisterReferencesOf(CCell* dependent);
  void UnregisterReferencesOfCells(const std::vector<CCell*>& dependents);
  // Removes the cell's node; with invalidate, every formula that read the
  // cell becomes a plain value keeping its last value.
  void UnregisterCell(CCell* cell, bool invalidate);
  // Every cell of cells gets the dependents that source has.
  void CopyDependents(CMapObject* owner, const std::vector<CCell*>& cells, CCell* source);
  bool IsDependentOf(CCell* source, CCell* dependent) const;
  // Both do nothing when source has no node.
  void AddDependentOfSameOwner(CCell* source, CCell* dependent);
  void RemoveDependent(CCell* source, CCell* dependent);
  void RemoveCellClearingDependents(CCell* cell);
  void ReleaseNodeCell(CCell* cell, CMapObject* owner);
  int GetNodeCount() const { return static_cast<int>(m_Nodes.Size()); }
  // Room for the cells that formulas read and the cells whose formulas
  // read them, formulas many of each, made at once; only a hint, so
  // running out of memory here leaves the tables as they were.
  void ReserveForFormulas(std::size_t formulas);
  // The nodes whose dependents or passive readers hold the cell, in no
  // particular order.
  std::vector<CReferenceNode*> GetSourcesOf(CCell* dependent) const;

  // ---- Batch and recalculation ----
  // Empties the batch lists; ignored while a drain runs, which owns them.
  void BeginBatch();
  // Takes a changed cell into the batch; 0 when the cell was taken already
  // in this pass, else 1. Running out of memory goes on to the caller, so
  // that no change is silently left out of the recalculation.
  int CellChanged(CCell* cell, CMapObject* object);
  void QueueDependents(CCell* cell);
  bool IsQueued(const CReferenceNode* node) const { return node != nullptr && node->m_Queued; }
  void RecalculateNode(CCell* cell);
  // Recalculates everything queued, lets the changed objects' glued ends
  // follow and re-routes the queued connectors, repeating while
  // notifications report new cells; then every changed object applies its
  // pending updates once its cells are recalculated. A call made while a
  // drain runs only leaves its work to the running one. An exception from
  // an evaluation or a notification leaves the batch lists empty and the
  // unevaluated cells marked for evaluation on their next read, and goes
  // on to the caller. The changed objects and the reroute counts are
  // emptied once the drain has finished with them, so that nothing refers
  // to objects deleted before the next batch.
  void Drain();
  bool IsDraining() const { return m_DrainDepth > 0; }
  // Counts each start and each end of a drain: what was queued before a
  // count was read can have taken its new values once the count moved.
  long GetDrainCount() const { return m_DrainCount; }
  void AddChangedObject(CMapObject* object);
  bool IsRecalculated(CCell* cell) const { return m_Recalculated.Contains(cell); }
  void ForgetChangedCell(CCell* cell) { m_Recalculated.Erase(cell); }
  // Before the page's objects are deleted all at once: the batches' marks
  // are cleared in one pass, not reported cell by cell as the cells go.
  void ClearBatchMarks() { m_Recalculated.ClearEveryMark(); }
  // Drops every mention of an object that leaves the page, and of its
  // members: batch lists, reroute counts, connection entries, the nodes of
  // its cells and its cells among the dependents. Call it before the
  // object is deleted.
  void ForgetObject(CMapObject* object);
  const std::vector<CMapObject*>& GetChangedObjects() const { return m_ChangedObjects; }
  int GetQueueLength() const { return static_cast<int>(m_QueueLength); }
  const std::vector<CMapObject*>& GetRerouteQueue() const { return m_RerouteQueue; }

  // ---- Connections ----
  CConnectionEntry* FindConnectionEntry(CMapObject* target) const;
  // For a target that has no entry yet.
  CConnectionEntry* NewConnectionEntry(CMapObject* target);
  void AddConnection(CMapObject* connector, CMapObject* target);
  void RemoveConnectionsTo(CMapObject* target);
  void RemoveConnection(CMapObject* connector, CMapObject* target, int ends);
  void DetachConnectionPoint(CMapObject* target, int pointIndex);
  void InvalidateConnectors(CMapObject* target);
  // The same, and appends the connectors queued, in their order, as
  // GetConnectorsOf would: one look-up for both.
  void InvalidateConnectors(CMapObject* target, CMapObjectArray& connectors);
  void QueueReroute(CMapObject* connector);
  void GetConnectorsOf(CMapObject* target, CMapObjectArray& connectors) const;
  void CollectConnectedObjects(CMapObject* a, CMapObjectArray& connectedToA, CMapObject* b,
                               CMapObjectArray& connectedToB) const;
  int GetConnectedObjects(CMapObject* object, CMapObjectArray& objects) const;
  void PruneConnectors(CMapObject* target, int value);
  void RemoveConnectionEntry(CMapObject* target);
  bool ShouldReroute(CMapObject* connector);
  int GetConnectionEntryCount() const { return static_cast<int>(m_Entries.size()); }
  CConnectionEntry* GetConnectionEntry(int index) const;
  // The entries that list connector, in the order of the entries' list.
  std::vector<CConnectionEntry*> GetEntriesListing(CMapObject* connector) const;

  // With the check on, every registry holds the index of the entries that
  // list each connector against a walk of every entry whenever it uses it,
  // and the node each reader entry names against the table of nodes at the
  // start of each batch, and counts the answers that differ; for tests
  // that drive the map's own commands.
  // Whether the indexes over the nodes (each cell's node, the nodes of
  // each object, the cells through which each object reads other objects'
  // nodes, the nodes holding each reader) agree with a walk of every node;
  // for tests.
  bool IndexesAgreeWithNodes() const;
  // Whether a node left without readers is parked for its cell until the
  // next drain ends instead of deleted at once; on unless a test compares
  // the two.
  static void SetParkingEmptiedNodes(bool parking);
  // Whether a long walk of QueueDependents reads what it will pass ahead;
  // on unless a test compares the two.
  static void SetReadingAheadLongWalks(bool reading);
  // Deletes every parked node, as the end of a drain does.
  void SettleParkedNodes();
  static void SetCheckedAgainstWalk(bool checked);
  // The watcher every registry tells; answers the one it replaces.
  static CObjectChangeWatcher* SetChangeWatcher(CObjectChangeWatcher* watcher);
  static long CheckedAnswers();
  static long MismatchedAnswers();
  static long CheckedReaderNodeAnswers();
  static long MismatchedReaderNodeAnswers();
  // Whether an object is in the changed list, by its mark and by a scan.
  static long CheckedChangedListAnswers();
  static long MismatchedChangedListAnswers();
  static void ResetCheckCounts();

 private:
  // The node's cell and its dependents, when it is queued.
  void Recalculate(CReferenceNode* node);
  // Brings a cell waiting for evaluation up to date: first the cells it
  // reads that wait too, then its own formula, but only when a cell it
  // reads took a new value (or it was itself reported); a cell whose
  // inputs all kept their values keeps its own, unevaluated.
  void Resolve(CCell* cell);
  // Resolve for a cell waiting for evaluation that was told of no new
  // input: it looks at what the cell reads.
  void ResolveInputs(CCell* cell);
  // Brings what Resolve reads of a cell into the cache ahead of it: each
  // stage follows a pointer that the stage before it brought in, so a walk
  // runs the stages at falling distances ahead of the cell it works on.
  static constexpr int kResolveStages = 2;
  void ReadAheadResolve(const CCell* cell, int stage) const;
  // Brings the next queued nodes and what recalculating them reads first
  // into the cache.
  void ReadAheadQueue() const;
  // Whether the cell was worked out to a new value that its node, once
  // recalculated, hands on to its readers.
  static bool HandsOnNewValue(const CCell* cell) {
    return cell->HasState(CellEvaluated) && cell->HasValueChangeNote();
  }
  // Brings the changed object at place at, if any, into the cache ahead of
  // the drain's calls on it.
  static constexpr std::size_t kObjectsAhead = 6;
  void ReadAheadChangedObject(std::size_t at) const;
  void Enqueue(CReferenceNode* node);
  void Unqueue(CReferenceNode* node);
  // The first node still queued; the queue is not empty.
  CReferenceNode* QueueFront();
  // The node's passive reader list, made when it has none.
  CReferenceNode::ReaderMap& PassiveReadersOf(CReferenceNode* node);
  // A cell taken into the batch changed again before the drain: what read
  // it since is read again.
  void InvalidateEarlyReaders(CCell* cell);
  // Takes the node out of every table, queue and index; its cell's reader
  // entries are told too unless the node is parked.
  void EraseNode(CReferenceNode* node, bool parking = false);
  // Drops the node parked for the cell, if any.
  void SettleParkedNode(CCell* cell);
  // The lists of one reader cell, found once for all the cells it reads.
  struct ReaderLists {
    CPoolList<CReferenceNode*>* sources = nullptr;
    CPoolList<CCell*>* readerCells = nullptr;
    // Whether the reader's object notes the reader cell, once known: it
    // stays so for the rest of the cells the formula reads.
    bool notedKnown = false;
    bool noted = false;
    // The reader cell's own node, once looked up.
    bool readerNodeKnown = false;
    CReferenceNode* readerNode = nullptr;
    // The cells the formula reads, at most: the room a reader new to the
    // graph gets for its sources at once.
    std::size_t sourceCount = 0;
  };
  void AddReader(CReferenceNode* node, bool passive, CCell* cell, CMapObject* object, ReaderLists* lists = nullptr);
  // The cell's node, made (and not counted idle) when there is none; made
  // tells which.
  CReferenceNode* NodeFor(CCell* cell, CMapObject* owner, bool& made);
  // Deletes a node that is no longer listed anywhere.
  void DeleteNode(CReferenceNode* node);
  // Every reader entry of cell learns that its node is now node (or none),
  // so that a walk over readers finds their nodes without a lookup.
  void SetReaderNode(CCell* cell, CReferenceNode* node);
  void DropFromSources(CReferenceNode* node, CCell* cell);
  void ForgetReader(CReferenceNode* node, CCell* cell);
  // cells holds each cell once.
  void UnregisterReferences(CCell* const* cells, std::size_t count);
  void InvalidateReaders(CReferenceNode* node);
  // Deletes the entry when the list still holds it.
  void DeleteEntry(CConnectionEntry* entry);
  // Every change to an entry's connectors goes through these two, which
  // keep the index of the entries listing each connector and of the
  // entries left empty.
  void ListConnector(CConnectionEntry* entry, CMapObject* connector);
  void UnlistConnectorAt(CConnectionEntry* entry, int index);
  void CheckListingAgainstWalk(CMapObject* connector) const;
  // Whether every reader entry names the node the table holds for its cell.
  bool ReaderNodesAgree() const;
  // Deletes the target's entry when it is still the one listed.
  void DeleteEntryOf(CMapObject* target, CConnectionEntry* entry);
  void CollectConnectedTo(CMapObject* object, CMapObjectArray& result) const;
  void ClearBatchLists();
  // Whether the object's pending updates ran in this batch.
  bool WasPassed(const CMapObject* object) const;
  // The object's place in the changed list, or none when it is not listed.
  static constexpr std::size_t kNotListed = ~std::size_t{0};
  std::size_t ChangedPlaceOf(const CMapObject* object) const {
    const std::size_t place = object->m_ChangedListPlace;
    return place != 0 && place <= m_ChangedObjects.size() && m_ChangedObjects[place - 1] == object ? place - 1
                                                                                                    : kNotListed;
  }
  // Keep the two indexes below in step with the nodes and their readers.
  void NoteReader(CMapObject* object, CCell* cell);
  // Whether a reader entry for object in node's lists makes object note its
  // cell: an object going takes its own nodes along, and their reader
  // entries with them, so only the nodes of other objects need the note.
  static bool NotesReader(const CReferenceNode* node, const CMapObject* object) {
    return object != nullptr && node->m_pOwner != object;
  }
  // Drops the note once no node holds the cell as a reader for object; node
  // held an entry of the cell for object, which went.
  void DropReaderNote(const CReferenceNode* node, CMapObject* object, CCell* cell);
  // Whether some node of another object than object holds cell as a
  // dependent or passive reader for object.
  bool ReadsThrough(CCell* cell, CMapObject* object) const;
  void DropOwnerNote(CReferenceNode* node);

  // The graph holds a few small blocks for every formula of the page: they
  // come from the registry's pool, which hands them back whole when the
  // page goes instead of one block at a time. Declared first, so that it
  // outlives every container that draws on it. The nodes take their memory
  // from it and are never destroyed: their destructors would do nothing
  // but give blocks back to the pool one at a time.
  CBlockPool m_Pool;
  // Each cell's node, one flat table of a word a node: the recalculation
  // looks it up for every cell it passes.
  using NodeTable = CKeyedPointerTable<CCell, CReferenceNode, CReferenceNodeCell>;
  NodeTable m_Nodes;
  // The nodes of each object's cells, and the cells through which each
  // object reads nodes of other objects (each cell once, however many nodes
  // it reads), so that an object leaving the page is forgotten without a
  // walk of every node: the readers of its own nodes go with those.
  // Their lists draw on the pool, and are released before a key is erased;
  // the tables themselves are flat, so that going costs one block each.
  CPointerListMap<CMapObject, CReferenceNode*> m_NodesOf;
  CPointerListMap<CMapObject, CCell*> m_ReaderCellsOf;
  // Each dependent or passive reader to the nodes that hold it, so that
  // dropping a formula visits only the cells it read.
  CPointerListMap<CCell, CReferenceNode*> m_Sources;
  // Nodes left without readers by a formula being dropped, by cell: a
  // move drops a topic's formula and writes the next one, which most often
  // reads the same cells, and the cell's entries in the lists of the cells
  // it reads (a theme's run to thousands) would be told twice that its
  // node went and came. A parked node is out of every table, index and
  // queue and its cell is not marked referenced, as a deleted one; the
  // entries naming it are passed over as if they named none. A node made
  // for the cell again is this one, set as a new one would be; the rest
  // are deleted when the drain that closes the batch ends, or before an
  // object or a cell that may hold one goes.
  NodeTable m_ParkedNodes;
  // Nodes left without readers, which the next unregistering removes.
  std::unordered_set<CReferenceNode*> m_IdleNodes;
  // The entries by the order in which they were made.
  std::map<std::uint64_t, CConnectionEntry*> m_Entries;
  // Each target's entry, kept with the list, so that finding an entry does
  // not walk every connection of the page.
  std::unordered_map<CMapObject*, CConnectionEntry*> m_EntryOf;
  // Each connector to the entries that list it (each entry once), and the
  // entries that list no connector, so that an object leaving the page is
  // taken out of the entries that hold it without a walk of every entry.
  std::unordered_map<CMapObject*, std::vector<CConnectionEntry*>> m_EntriesListing;
  std::unordered_set<CConnectionEntry*> m_EmptyEntries;
  std::uint64_t m_NextEntryOrder = 0;
  // The nodes to recalculate, first queued first. A node taken out before
  // its turn leaves a null behind, which the front passes over, so that a
  // node keeps only its index; m_QueueLength counts the nodes still there.
  std::vector<CReferenceNode*> m_Queue;
  std::size_t m_QueueHead = 0;
  std::size_t m_QueueLength = 0;
  // The places passed over and given back since the queue was last empty;
  // a node's number less this count, both modulo 2^32, is its place, as
  // the queue never holds 2^32 places.
  std::size_t m_QueueGivenBack = 0;
  std::size_t QueuePlaceOf(const CReferenceNode* node) const {
    return static_cast<std::uint32_t>(node->m_QueueIndex - static_cast<std::uint32_t>(m_QueueGivenBack));
  }
  // Each object once, in the order first changed. An object listed here
  // keeps its place plus one (CMapObject::m_ChangedListPlace), which counts
  // only where the list holds the object at that place: a mark left from an
  // earlier batch or another page's list names some other object there.
  std::vector<CMapObject*> m_ChangedObjects;
  std::vector<CMapObject*> m_RerouteQueue;
  CBatchPointerSet<CMapObject> m_RerouteSet;
  CBatchCellMarks m_Recalculated;
  std::unordered_map<CMapObject*, int> m_RerouteCounts;
  std::unordered_set<CMapObject*> m_ForgottenDuringDrain;
  // Changed objects whose pending updates ran in this batch, and those of
  // them recalculated since. The drain passes the changed objects in the
  // order of their list, whose places hold still while it runs, each round
  // from the first: those passed are the first m_PassedUpTo places.
  std::size_t m_PassedUpTo = 0;
  CBatchPointerSet<CMapObject> m_PassAgain;
  int m_DrainDepth = 0;
  long m_DrainCount = 0;
  std::vector<std::pair<CCell*, CMapObject*>> m_DependentsBuffer;
  // A reader list the walk goes through: its readers and their nodes, and
  // the places of the next and of the end.
  struct QueueFrame {
    CReferenceNode::ReaderMap::const_iterator entries;
    CReferenceNode* const* nodes;
    std::uint32_t next;
    std::uint32_t end;
  };
  std::vector<QueueFrame> m_QueueStack;
  // Brings in, level by level, what a long walk of QueueDependents will
  // read next: the readers not yet passed in the frames on top of its
  // stack, their nodes and reader lists, and so on down, as many as stay
  // in the cache until the walk gets there. Only reads and its own marks:
  // the walk decides what it queues as before. Answers how many nodes it
  // brought in, which the walk passes before it reads ahead again.
  std::size_t ReadAheadWalk();
  std::vector<CReferenceNode*> m_ReadAheadLevel;
  std::vector<CReferenceNode*> m_ReadAheadNext;
  std::uint16_t m_ReadAheadWalkCount = 0;
  // The walk of Resolve: each cell waiting for its inputs, with the range
  // of m_ResolveInputs that lists them.
  struct ResolveFrame {
    CCell* cell;
    std::size_t first;
    std::size_t next;
    std::size_t end;
    bool inputChanged;
  };
  std::vector<ResolveFrame> m_ResolveFrames;
  std::vector<CCell*> m_ResolveInputs;
};
