// One page of a drawing: its root group, its reference registry, the ids of
// its objects and what a batch edit leaves to do when it closes.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/CFreeIdList.h"
#include "platform/base/CString.h"

class CCell;
class CMapObject;
class CReferenceRegistry;
class IPageDocument;

class CMapPage {
 public:
  CMapPage();
  virtual ~CMapPage();
  CMapPage(const CMapPage&) = delete;
  CMapPage& operator=(const CMapPage&) = delete;

  // Replaces the root, clones the other page's root and copies its name,
  // highest id and free ids; the registry, flags and page id stay.
  void CopyFrom(const CMapPage& other);

  // ---- Root group ----
  // The group that holds the page's top-level objects (object id 0).
  CMapObject* GetRootGroup() const { return m_pRootObject; }
  // The page owns the root from here on; the previous root is deleted.
  void SetRootGroup(CMapObject* root);
  // Gives up the root without deleting it.
  CMapObject* DetachRootGroup();

  CReferenceRegistry* GetRegistry() const { return m_pRegistry; }
  // Whether a page has not been destroyed yet.
  static bool IsLive(const CMapPage* page);

  // ---- Object ids ----
  int GetHighestObjectId() const { return m_HighestObjectId; }
  // As the page record stores it; a negative id reads as 0.
  void SetHighestObjectId(int id) { m_HighestObjectId = id < 0 ? 0 : id; }
  int GetIdMark() const { return m_IdMark; }
  // A new id: the most recently freed one above the id mark, else one past
  // the highest. When the highest has reached INT_MAX, the lowest id that
  // no object carries and no deleted object gave up; 0 when none is left.
  int NewObjectId();
  // Recomputes the highest id, the free ids and the id mark from the
  // page's objects; returns the highest id.
  int RebuildObjectIds();
  // Appends the id and answers its position in the list.
  int AddFreeId(int id);
  // Takes the id's first listing out of the free list; nothing when it is
  // not listed.
  void RemoveFreeId(int id);
  // The free ids, oldest first.
  std::vector<int> GetFreeIds() const { return m_FreeIds.Ids(); }
  // With the check on, every page finds the listing RemoveFreeId takes out
  // both through the list's record of each id's first listing and by a walk
  // of the list, and counts the answers that differ; for tests.
  static void SetCheckedAgainstWalk(bool checked);
  static long CheckedAnswers();
  static long MismatchedAnswers();
  static void ResetCheckCounts();
  // The object with that id below the root (or the root for its own id),
  // as the root's depth-first FindObjectById answers, without walking the
  // page each time: formulas name objects by id, and a large map compiles
  // many of them. The page keeps an index from ids to objects that is only
  // a hint: an entry counts when its object is still alive, still carries
  // the id and is still a member of each group up to the root; otherwise
  // the page is walked. While two objects on the page carry one id, the
  // walk answers for it, as which one comes first depends on where each
  // stands.
  CMapObject* FindObjectById(int id);
  // Tells the index that object has just taken id on this page.
  void NoteObjectId(int id, CMapObject* object);
  // Tells the index that object (and what it holds) has just come onto
  // this page, carrying the ids it had, which may be ids that other
  // objects of the page carry too.
  void NoteArrivingObject(CMapObject* object);

  // ---- Batches ----
  int CellChanged(CCell* cell, CMapObject* object);
  void AddChangedObject(CMapObject* object);
  // Batches on one page nest: only the outermost begin empties the batch
  // lists and only the outermost end drains and applies the pending updates.
  // An end without a begin drains and applies.
  void BeginBatch();
  void EndBatch();
  int GetBatchDepth() const { return m_BatchDepth; }
  void ApplyPendingUpdates();
  void SetPendingLayout(CMapObject* object) { m_pPendingLayout = object; }
  CMapObject* GetPendingLayout() const { return m_pPendingLayout; }
  void SetPendingViewUpdate(int pending) { m_PendingViewUpdate = pending; }
  int GetPendingViewUpdate() const { return m_PendingViewUpdate; }
  // While suspended, ApplyPendingUpdates leaves both updates pending.
  void SetSuspended(int suspended) { m_Suspended = suspended; }
  int IsSuspended() const { return m_Suspended; }
  void SetBatchMember(int member) { m_BatchMember = member; }
  int IsBatchMember() const { return m_BatchMember; }

  // ---- Document and printing ----
  // The document that views of the page belong to; null until a document
  // takes the page, and then the page's layout reaches no views.
  void SetDocument(IPageDocument* document) { m_pDocument = document; }
  IPageDocument* GetDocument() const { return m_pDocument; }
  void ComputeFitScale();
  double GetFitScale() const { return m_FitScale; }
  // False until the document laid the page out for its first use; later
  // uses only bind the page again.
  bool IsPrepared() const { return m_Prepared; }
  void SetPrepared(bool prepared) { m_Prepared = prepared; }

  // ---- Attributes ----
  CString GetName() const { return m_Name; }
  void SetName(const CString& name) { m_Name = name; }
  int GetPageValue() const { return m_PageValue; }
  void SetPageValue(int value) { m_PageValue = value; }
  int GetPageId() const { return m_PageId; }
  void SetPageId(int id) { m_PageId = id; }
  int GetTopicLevelLimit() const { return m_TopicLevelLimit; }
  void SetTopicLevelLimit(int level) { m_TopicLevelLimit = level; }

 protected:
  // For pages that bring a registry of their own; the page owns it.
  explicit CMapPage(CReferenceRegistry* registry);

  CMapObject* m_pRootObject = nullptr;
  int m_HighestObjectId = 0;

 private:
  int LowestUnusedId() const;
  static constexpr int WalksBeforeReindexing = 16;
  // Whether object is a member of each group up to the root, asking each
  // group, which answers without walking its members.
  bool IsBelowRoot(const CMapObject* object) const;
  CMapObject* IndexedObjectWithId(int id);
  // The object of that handle when it still carries id below the root.
  CMapObject* CarrierOnPage(int handle, int id) const;
  bool HasSecondCarrier(int id);
  void NoteSecondCarrier(int id, CMapObject* object);
  void IndexObjectIds();
  void ForgetObjectIds();

  int m_PageValue = 0;
  CString m_Name;
  int m_IdMark = 0;
  int m_BatchMember = 0;
  int m_Suspended = 0;
  CReferenceRegistry* m_pRegistry = nullptr;
  CMapObject* m_pPendingLayout = nullptr;
  int m_PendingViewUpdate = 0;
  int m_PageId = -1;
  double m_FitScale = 1.0;
  CFreeIdList m_FreeIds;
  int m_TopicLevelLimit = -1;
  int m_BatchDepth = 0;
  IPageDocument* m_pDocument = nullptr;
  bool m_Prepared = false;
  // Each id's carrier, by handle.
  std::unordered_map<int, int> m_IdIndex;
  // Ids whose carriers the index cannot follow (the handle table was full).
  std::unordered_set<int> m_SharedIds;
  // Objects that took or brought in an id the index already gave another
  // object, by handle; while one of them still carries it on the page,
  // the walk answers for that id.
  std::unordered_map<int, std::vector<int>> m_SecondCarriers;
  int m_WalksSinceIndexed = 0;
};
