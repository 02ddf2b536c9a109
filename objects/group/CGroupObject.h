// The group: an ordered list of map objects that is itself a map object.
// A page's root, a user's group, every mind-map topic, the central theme
// and a legend are groups; they pass most operations on to their children
// and keep guide lines after every other child.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "core/IMapOperations.h"
#include "objects/group/CMemberAreaIndex.h"
#include "objects/group/CMemberList.h"
#include "objects/mapobject/CMapObject.h"

// With the check on, a hand-down of a page context that a settled group
// skips walks the group anyway and counts the objects below it that draw
// through another context; for tests that drive the map's own commands.
struct SettledContextCheck {
  static void SetCheckedAgainstWalk(bool checked);
  static bool CheckedAgainstWalk();
  static long CheckedAnswers();
  static long MismatchedAnswers();
  static void ResetCheckCounts();
};

class CGroupObject : public CMapObject {
 public:
  CGroupObject();
  // Deletes the children that are still held.
  ~CGroupObject() override;

  // ======== The group's own operations ========

  // Inserts child keeping guide lines last and answers where it went. The
  // caller sets the child's owning group; only the list changes.
  virtual int AddChild(CMapObject* child);
  // Appends child where a reader finds it, guide lines included; only the
  // list changes.
  void AddMemberAtEnd(CMapObject* child);
  // The ungroup step: every child, with the group's flips applied to it,
  // goes into target (at indexes[i] when given and usable, else at the
  // end; by AddChild without indexes); the list is left empty. Answers 1;
  // 0, with nothing moved, without a target.
  int MoveChildrenTo(CGroupObject* target, const CArray<int, int>* indexes);
  // UpdateGeometry on every object inside, nested groups walked through.
  void UpdateChildrenGeometry();
  // BindToPage on a page's root as the page comes into use (read from a
  // file, or shown for the first time), with nothing placed. A line glued
  // to a whole topic finds it again by the middles of the topic's box
  // sides, and boxes are measured only once their objects are bound: such
  // a line searches again, from where the file put its ends, after the
  // page's geometry is worked out, or its glue would be lost or moved to
  // a part of the topic on every open.
  void BindPage(CPageContext* context);
  // After BindPage, once the topic tree is rebuilt from glue: a topic is
  // its own root while the page is bound and stands elsewhere once it is a
  // child again, so the ends glued to whole objects search again from
  // where the file put them, and what reads them is worked out again.
  void RefitWholeGluedEnds(CPageContext* context);
  // Tab and Shift+Tab: the next child from index, wrapping, that its layer
  // does not lock; the child at index itself when every other is locked
  // (null for an index outside the list).
  CMapObject* FindNextSelectable(int index);
  CMapObject* FindPrevSelectable(int index);
  // The first child (lowest index) of the element type, or null.
  CMapObject* FindChildByElementType(int elementType);
  // Adds 1 to counters[classOf(type)] for each child of a symbol element
  // type (25 and above) whose class is known (not negative); nothing for a
  // null group. classOf is the symbol-class table's lookup.
  static void CountElementTypes(const CGroupObject* group, int counters[], int (*classOf)(int elementType));
  // The topmost central theme, else the topmost plain object that is not a
  // guide line; null when there is none.
  CMapObject* FindCentralTopic();
  // Picking for the selection tools: the direct child under a point (the
  // group itself for a topic), and the deepest object under it.
  CMapObject* HitTestChild(const CDoublePoint* point);
  CMapObject* HitTestDeep(const CDoublePoint* point);
  // The largest object id inside, the group's own included.
  int GetMaxObjectId();

  // ---- Bounds, fitting, legends, decorations and numbering ----
  // The stored bounds of the children after each is brought up to date,
  // with the repaint rectangles of the children set from them.
  void ComputeChildrenBounds();
  // Fits a group of fresh copies around them: the group gets the page
  // context, a frame around its children and a pin at 0, 0; the pin the
  // frame had, over the drawing scale, goes to pinOut when given.
  void FitToChildren(CPageContext* pageContext, CDoublePoint* pinOut);
  // Stacks a legend's symbol and label pairs and sizes the legend.
  void LayoutLegend();
  // The three decorations of a decorated main branch, along the part of
  // the branch outside its parent's box.
  void PlaceBranchDecorations();
  // A decorated branch's marks follow its moved control points.
  void MoveControlHandle(const CDoublePoint& page, int index, int recordUndo) override;
  // A decorated branch's move places its marks again: it counts as a change.
  bool ControlPointMoveChanges(const CDoublePoint& page, int index) override;
  // Gives a topic's body the number object text, made from numberTemplate
  // when it has none; answers whether anything changed.
  bool SetAutoNumber(const CMapObject* numberTemplate, const CString& text);
  // Takes the number object off the topic's body through operations.
  bool RemoveAutoNumber(IMapOperations* operations);
  // The marks the subtree numbering writes: made from the controller's
  // number template, taken off through the controller.
  int SetAutoNumberMark(IMapOperations* ops, const CString& text) override;
  bool RemoveAutoNumberMark(IMapOperations* ops) override;

  // ======== Overrides of CMapObject, in its order ========

  BOOL IsVisibleInView() override;
  void DetachFromPage(bool invalidateDependents) override;
  void RotateWithSet(double angle, const CDoublePoint& centre, const CMapObjectArray* set) override;
  void SetLineWeight(int weight) override;
  void SetLinePattern(int pattern) override;
  void SetLineColor(BYTE colour) override;
  void SetLineBegin(int type) override;
  void SetLineEnd(int type) override;
  void SetLineEndSize(int size) override;
  void EnsureLineVisible() override;
  void SetFillForegnd(BYTE colour) override;
  void SetFillPatColor(BYTE colour) override;
  void SetShadowColor(BYTE colour) override;
  void SetShadowPatColor(BYTE colour) override;
  void SetFillPattern(int pattern) override;
  void SetShadowPattern(int pattern) override;
  void EnsureFillVisible() override;
  void ApplyCharFormat(const CTextFormatChange& change) override;
  void ApplyParagraphFormat(int code, const CParaFormatChange& change) override;
  void ApplyTextBlockProperty(int id, double value) override;
  int IsLocked(int kind) override;
  void CountObjectId(CArray<int, int>& counters) override;
  CMapObject* FindObjectById(int id) override;
  void InsertObjectId(CDWordArray& ids) const override;
  void AssignObjectId() override;
  void SetHoverMarker(int marker) override;
  int ReleaseObjectId() override;
  void ReclaimObjectId() override;
  bool IsOrContains(const CMapObject* other) const override;
  void LayoutText() override;
  void FitFrameToContent() override;
  void RecompileCells() override;
  void CollectPageReferences(int pageId, CMapObjectArray& list) override;
  BOOL DrawVisible() override;
  // The union of the extents of the members a repaint may draw (guides
  // aside; for a member group, its own union), kept until a member's
  // extent or the members change. Null when it cannot be kept: a member
  // that names another group would not tell this one of its changes.
  const CDoubleRect* KnownMembersExtent();
  // Whether the known union of the members lies wholly apart from the page
  // context's repainted area, so that no member can draw.
  bool LiesApartFromRepaint();
  // The members (their indexes, ascending) whose paint may reach area:
  // every one a repaint of area draws, found without a walk of them all.
  // False, found unchanged, when the members are to be walked (a group
  // of few, or an area with a bound that is not a number).
  bool FindMembersMeeting(const CDoubleRect& area, std::vector<int>& found);
  // The same members themselves, in member order, for a repaint to ask.
  bool FindMembersMeeting(const CDoubleRect& area, CMapObjectArray& found);
  void MemberExtentChanged(const CMapObject* member) override;
  void SaveOleItemToMemory(void* document) override;
  void LoadOleItemFromMemory(void* document) override;
  CMapObject* FindOleObject(const void* key) override;
  void Clear() override;
  int GetType() const override { return 1; }
  // The children first, each after its type code, then the common block.
  // Reading appends the children in the file's order. An unknown type code
  // fails the read (native: the archive exception of damaged data;
  // framework: answers 0 at once), and the native reader drops shapes left
  // without sections. Groups nest at most 256 deep: a deeper one is damage
  // (the archive exception) in both forms.
  void Serialize(CArchiveStream& ar, int version) override;
  int Serialize(CArchive& ar, int version) override;
  void SerializeHyperlinkExtras(CArchiveStream& ar) override;
  // The group's hyperlink chunk inside clipboard and drag data: storing
  // writes the framed chunk (when the archive has a document), the word -1
  // and zeros to the next whole 4096 bytes; loading reads chunks until a
  // length below 1 and applies "HYPL" ones to this subtree, stepping over
  // others. 1; 0 when the data ran out or could not be read.
  int SerializeHyperlinkChunks(CArchive& ar);
  void InitDblClickAction() override;
  void DrawConnectionPointsExcept(int state, const CMapObject* excluded) override;
  // A group has no geometry of its own: its paths are its members'.
  void TraceOutline() override;
  void UpdateHandleState() override;
  CMapObject* SetPageContext(CPageContext* context) override;
  // The members first, in member order, so that the group's own formulas
  // find theirs compiled; the page's root group (id 0) binds only them.
  void BindToPage(CPageContext* context, CMapObjectArray* placed) override;
  void RebindToPage(CPageContext* context) override;
  void SetDragPart(int part) override;
  int ComputeShadowRect() override;
  // Gathers every member again (nested groups with UnionBounds too).
  void UnionBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) override;
  // Gathers again only the members whose bounds changed since the group
  // last gathered, when what they added before did not reach the group's
  // edges; otherwise, or when the order of the members could matter
  // (corners out of order, not numbers, zeros of two signs), every member,
  // nested groups with UnionChangedBounds. Either way the bounds are those
  // UnionBounds gives.
  void UnionChangedBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) override;
  bool AddsToUnion() const override { return m_BoundsFromMembers; }
  bool HasUngatheredBounds() const override {
    return !m_BoundsGathered || !m_BoundsChanges.empty() || m_EdgeMemberLeft;
  }
  bool NoteMemberBoundsChange(CMapObject* member, const CDoublePoint& corner1, const CDoublePoint& corner2,
                              bool adds) override;
  void NoteMemberLeaving(CMapObject* member) override;
  void SetWorldTransform(const CPointTransform* transform) override;
  void SetGroup(CMapObject* group) override;
  void ResetChildOffset() override;
  void CountObjects(int& count) override;
  void UpdateGeometry() override;
  void ClearStateFlags(UINT bits) override;
  void SetStateFlags(UINT bits) override;
  int UnionPrintableBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) override;
  // Whether any member shows something outside the area.
  bool ExtendsBeyond(const CDoubleRect& area) override;
  BOOL IntersectsRect(const CDoubleRect& rect) override;
  void ResetGeometryRows() override;
  void SetTextSizeFormulas() override;
  int GetBounds(CDoublePoint& corner1, CDoublePoint& corner2) override;
  int GetBoundsBeyond(CDoublePoint& corner1, CDoublePoint& corner2, const CDoublePoint& low,
                      const CDoublePoint& high) override;
  void PrefetchForBoundsWalk(int stage) const override;
  int OffsetByShadow(const CPointTransform* frame, CDoublePoint* minCorner, CDoublePoint* maxCorner,
                     int boxes) override;
  void MoveFrameOrigin(const CDoublePoint& minimum, const CDoublePoint& maximum) override;
  // A deep copy; null, with nothing left behind, when any child cannot be
  // copied or the copy throws.
  CMapObject* Clone() const override;
  void FitSizeToText(int flag) override;
  int FindNearestSnapPoint(const CDoublePoint& page, CDoublePoint& out) override;
  int NearestGeometryPoint(const CDoublePoint& page, CDoublePoint& out) override;
  int SetLayer(int layer, bool recordUndo, bool withMembers) override;
  int IsHidden(int mode) override;
  CMapObject* HitTestBounds(const CDoublePoint* point, int mode) override;
  // A topic has no frame band: it answers 0. Other groups answer the base.
  int IsOnFrameEdge(CDoublePoint page) override;
  CMapObject* HitTestText(const CDoublePoint& page) override;
  int FindConnectionPointAtDeep(const CDoublePoint& page, CMapObject*& target, int dimension) override;
  int FindGluePositionDeep(const CDoublePoint& page, CMapObject*& target, int dimension) override;
  int HitConnectionPointDeep(CDoublePoint& page, CMapObject*& target, int dimension) override;
  int FindGlueTargetDeep(CDoublePoint& page, CMapObject*& target, int create, int dimension) override;
  CMapObject* GetTextOwner() override;
  IFormulaTextBlock* GetTextBlock(int flag) override;
  CString GetText() override;
  IFormulaTextBlock* GetFormulaTextBlock() override;
  void CollectFonts(CFontMap& target, const CFontMap& source) override;
  void CollectRunFonts(CFontMap& target, const CFontTable& source) override;
  int ClampRunFonts(int fontCount, int fallback) override;
  void RemapFonts(const CSortedIntMap& map) override;
  void RefreshTextFormula() override;
  void PrepareDrag(void* arg) override;
  int FinishDrag(void* reserved) override;
  void InvalidateArea() override;
  void ApplyPendingUpdates() override;
  void InvalidateConnectors() override;
  int WriteImageMapArea(CString& text, const CString& baseName, void* application,
                        const CHtmlExportOptions& options, const CDoublePoint& origin,
                        const CDoublePoint& scale) override;
  void AppendText(CString& text) override;
  void CollectDocumentLinks(CMapObjectArray& list) override;
  CMapObject* FindSelectable(bool backwards) override;
  void RestoreParentFromGlue() override;
  CMapObject* GetTopicBody() override;
  CMapObject* FindSymbolAt(const CDoublePoint& page) override;
  CMapObject* FindMemberByElementType(int type) override;
  CLineFormat GetLineFormat() const override;
  void CopyHyperlinkFrom(const CMapObject& other) override;
  void ReconnectEnds(int flag) override;
  void StepFontSize(int larger) override;
  int GetMemberCount() const override { return static_cast<int>(m_Members.GetSize()); }
  CMapObject* GetMember(int index) const override;
  bool InsertMember(int index, CMapObject* member) override;
  bool RemoveMember(int index) override;
  bool RemoveMembers(const std::vector<int>& places) override;
  bool HasMember(const CMapObject* member) const override { return m_Members.Holds(member); }
  const std::vector<CMapObject*>* GetGuideMembers() const override { return &m_Members.Guides(); }

 protected:
  void ForgetGatheredBounds() override;

 private:
  void CheckSettledContexts(CPageContext* context) const;
  // GetBounds, a member inside the outer union (when given) or the union
  // found so far asked only whether it widens it.
  int MembersBounds(CDoublePoint& corner1, CDoublePoint& corner2, const CDoublePoint* outerLow,
                    const CDoublePoint* outerHigh);
  // Starts the union with the full answer of the first member in [from,
  // to) that shows something; false when none does.
  bool StartWithFirstShown(int from, int to, CDoublePoint& corner1, CDoublePoint& corner2);
  // A decorated branch's line and its marks' sizes brought up to its
  // control points; the line, or null when the group is no such branch.
  CMapObject* FollowBranchLine();
  // Whether the group is a decorated branch whose line carries its marks.
  bool HasDecoratedLine() const;
  // Before the updates of a group of few members, which repaint and work
  // out everything below it: the lines of every object below it asked for
  // at once, level by level. Changes nothing.
  void ReadAheadBelow() const;

  // A line with an end glued to a whole object, the glue kinds it was read
  // with and where the file put its ends: noted by BindPage for
  // RefitWholeGluedEnds.
  struct CWholeGluedLine {
    CMapObject* line;
    int beginKind;
    int endKind;
    double ends[4];
  };
  std::vector<CWholeGluedLine> m_WholeGluedLines;
  static void CollectWholeGluedLines(CMapObject* object, std::vector<CWholeGluedLine>& lines);
  static void ReleaseWholeEnds(CPageContext* context, const CWholeGluedLine& held);

  // The selectable walk from index in steps of +1 or -1, wrapping.
  CMapObject* FindSelectableFrom(int index, int step);

  // ---- Gathering the members' bounds ----
  // A member whose bounds changed since the group last gathered, with
  // what it added to the union then.
  struct CBoundsChange {
    CMapObject* member;
    CDoublePoint corner1;
    CDoublePoint corner2;
    bool adds;
  };
  // Takes member into the list's bookkeeping, as a newcomer to the union.
  void AdoptMember(CMapObject* member);
  // Every member is gathered the next time; the notes go.
  void GatherAllNextTime();
  void DropBoundsChanges();
  // Walks the members as UnionBounds does; nested groups gather with
  // UnionChangedBounds when changedOnly.
  void GatherAllMembers(bool changedOnly);
  // Applies the notes; false when every member must be gathered.
  bool GatherNotedMembers();
  // Stores the gathered bounds, telling the owner first when they changed,
  // and keeps the group noted at its owner while changes wait here.
  void StoreGatheredBounds(const CDoublePoint& low, const CDoublePoint& high, bool fromMembers, bool ordered);
  // Notes a member that must be gathered again next time.
  void NoteAgain(CMapObject* member);
  // What a gathering of every member would store, taken member by member
  // in ComputeShadowRect's walk as soon as the member's bounds are up to
  // date: the members are at hand there, where a second walk would fetch
  // them again.
  struct CGatheredUnion {
    CDoublePoint low;
    CDoublePoint high;
    bool none = true;
    bool ordered = true;
    // False once a member holds changes not gathered yet, which only a
    // gathering takes in, or shows nothing, which the walk leaves out.
    bool exact = true;
  };
  static void GatherShownMember(CMapObject* member, CGatheredUnion& gathered);
  // After ComputeShadowRect has stored the union of its members: keeps that
  // union as gathered when a gathering of every member would store it bit
  // for bit, so that the next layout does not walk the members again. Only
  // a group of few members, which keeps no edge sets.
  void KeepUnionAsGathered(const CGatheredUnion& gathered);
  void AddToUnion(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) const;

  // The members' corners, ordered, in a group of many members: an edge
  // member that moves inward then costs no walk of all members.
  // Zeros of two signs are told apart (-0 before +0), so that an edge at
  // zero is known to be a tie of signs, which only the walk can settle.
  struct CSignedLess {
    bool operator()(double a, double b) const { return a < b || (a == b && std::signbit(a) && !std::signbit(b)); }
  };
  // The sets' nodes come from blocks the four sets share and go back to a
  // free list: a gathering of many members allocates a block per thousand
  // nodes, and freeing the sets frees the blocks.
  class CEdgeNodePool {
   public:
    CEdgeNodePool() = default;
    CEdgeNodePool(const CEdgeNodePool&) = delete;
    CEdgeNodePool& operator=(const CEdgeNodePool&) = delete;
    void* Take(std::size_t bytes);
    void Give(void* node, std::size_t bytes);

   private:
    struct CFreeNode {
      CFreeNode* next;
    };
    static constexpr std::size_t BlockNodes = 1024;
    std::vector<std::unique_ptr<std::byte[]>> m_Blocks;
    std::size_t m_NodeBytes = 0;
    std::size_t m_UsedInBlock = BlockNodes;
    CFreeNode* m_pFree = nullptr;
  };
  template <typename T>
  struct CEdgeNodeAllocator {
    using value_type = T;
    explicit CEdgeNodeAllocator(CEdgeNodePool* pool) : pool(pool) {}
    template <typename U>
    CEdgeNodeAllocator(const CEdgeNodeAllocator<U>& other) : pool(other.pool) {}  // NOLINT: rebinding
    T* allocate(std::size_t n) {
      return n == 1 ? static_cast<T*>(pool->Take(sizeof(T))) : std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
      if (n == 1)
        pool->Give(p, sizeof(T));
      else
        std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    bool operator==(const CEdgeNodeAllocator<U>& other) const {
      return pool == other.pool;
    }
    CEdgeNodePool* pool;
  };
  using CEdgeSet = std::multiset<double, CSignedLess, CEdgeNodeAllocator<double>>;
  struct CBoundsEdges {
    // Declared first: the sets give their nodes back to it as they go.
    CEdgeNodePool pool;
    CEdgeSet lowX{CSignedLess(), CEdgeNodeAllocator<double>(&pool)};
    CEdgeSet lowY{CSignedLess(), CEdgeNodeAllocator<double>(&pool)};
    CEdgeSet highX{CSignedLess(), CEdgeNodeAllocator<double>(&pool)};
    CEdgeSet highY{CSignedLess(), CEdgeNodeAllocator<double>(&pool)};
    // The corners as a gathering of every member found them, as order
    // keys, until a change first needs the sets: a batch that moves most
    // members gathers them all again, and its sets would go unread. The
    // changes the edges alone could settle meanwhile add their new corners
    // here and their old ones to leaving, which the filling takes out.
    std::vector<std::uint64_t> waiting[4];
    std::vector<std::uint64_t> leaving[4];
    bool filled = false;
  };
  static constexpr int EdgeSetMembers = 64;
  // A group of fewer members keeps no notes of their changes.
  static constexpr int NotedMembers = 8;
  // A group with edge sets walks all its members again once at least one
  // in this many changed since it last gathered.
  static constexpr std::size_t WalkShareOfChanges = 8;
  // The edge sets, filled from the waiting corners first; null when the
  // last gathering kept none, or when a leaving corner was not among the
  // waiting ones (every member is then gathered next time).
  CBoundsEdges* FilledEdges();
  // Keeps a change in the waiting corners of sets not yet filled.
  static void LogWaitingChange(CBoundsEdges& edges, const CBoundsChange& change, bool hasNow, const CDoublePoint& low,
                               const CDoublePoint& high);
  bool UpdateEdgeSets(const CBoundsChange& change, bool hasNow, const CDoublePoint& low, const CDoublePoint& high);

  std::vector<CBoundsChange> m_BoundsChanges;
  std::unique_ptr<CBoundsEdges> m_pEdges;
  // A member left the edge sets since the group last gathered.
  bool m_EdgeMemberLeft = false;
  // The stored bounds are the union of the members as last gathered, with
  // the changes noted since still to apply.
  bool m_BoundsGathered = false;
  // The last gathering found members other than guides.
  bool m_BoundsFromMembers = false;
  // Every member added its corners in order (and as numbers) when last
  // gathered, so that the order of the walk cannot matter.
  bool m_BoundsOrdered = false;
  // While the group gathers, its members' reports wait for it.
  bool m_Gathering = false;
  // Made at the first repaint that asks a group of many members.
  std::unique_ptr<CMemberAreaIndex> m_pAreaIndex;

 public:
  // The children in drawing order: index 0 first, the last on top. The
  // group owns them. (m_Children of the base is the topic tree's list.)
  CMemberList m_Members;
};
