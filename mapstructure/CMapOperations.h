// The document's controller of mind-map structure operations: adding,
// placing, removing, moving, indenting and re-forming topics, the central
// theme, symbols, sorting, numbering and arranging whole maps. Every
// operation runs between BeginOperation and EndOperation, which bind it to
// the page of its objects, open and close one undo step, show the wait
// cursor and redraw the document's views.
#pragma once

#include <string>
#include <vector>

#include "core/CDoublePoint.h"
#include "core/IMapOperations.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/base/RichEditTypes.h"
#include "platform/base/WinTypes.h"

struct CSortOptions;
class CCharRun;
class CFontMap;
class CMapObject;
class CMapObjectArray;
class IProgressStepper;
class CMapPage;
class CPageContext;
class CPlexarDoc;
class CTopicTree;
class CTopicTreeNode;

class CMapOperations final : public IMapOperations {
 public:
  explicit CMapOperations(CPlexarDoc* document);
  ~CMapOperations() override;
  CMapOperations(const CMapOperations&) = delete;
  CMapOperations& operator=(const CMapOperations&) = delete;

  // The controller of a document; null when it has none or a test put a
  // controller of another kind in its place.
  static CMapOperations* Of(CPlexarDoc* document);
  // Makes every document create its controller from now on.
  static void RegisterWithDocuments();

  CPlexarDoc* GetDocument() const { return m_pDocument; }
  CPageContext* GetPageContext() const { return m_pPageContext; }
  // A caller that runs an operation which does not begin one itself names
  // the page context it edits through.
  void SetPageContext(CPageContext* context) override { m_pPageContext = context; }
  // The charset of the format at an in-place editor's caret, which the
  // editors keep up to date (255 when it is not uniform).
  BYTE GetCaretCharset() const { return m_CaretCharset; }
  void SetCaretCharset(BYTE charset) { m_CaretCharset = charset; }

  // ---- The operation bracket (MapOperations.cpp) ----
  // False, and nothing else, when count is below 1. Otherwise shows the
  // wait cursor, makes the page that holds the first object (its owning
  // group's page when it has one) current in that object's page context
  // and, with openUndoStep, opens an undo step. Operations nest: an inner
  // begin keeps the outer page and step, and only the outermost end closes.
  bool BeginOperation(CMapObject* const* objects, int count, bool openUndoStep);
  // Closes the undo step (one without actions is dropped), puts the page
  // that was current before back, redraws every view when redraw is set
  // (refitting them and renumbering first as the flags say) and takes the
  // wait cursor off.
  void EndOperation(unsigned char redraw, int refitViews, int refreshNumbering);
  // True between the outermost begin and its end.
  bool IsInOperation() const { return m_Depth > 0; }

  // ---- Adding topics (MapAddTopic.cpp) ----
  // A new topic from the master the map style names: beside target (after
  // it among its parent's children; a central theme or plain object takes
  // it as its last child) or, with asChild, as target's last child. A plain
  // object becomes the central theme first. Null when nothing was added.
  CMapObject* AddTopic(CMapObject* target, BYTE asChild);
  // Puts a cloned topic into group beneath parent, styles it, gives it the
  // parent's formats, glues its branch start to the parent and places it
  // after sibling (null: last). Begins no operation of its own: the page
  // context must be set. A null parent leaves the topic alone, centred on
  // the page.
  void InsertTopic(CMapObject* topic, const CFontMap* libraryFonts, CMapObject* parent, CMapObject* group,
                   CMapObject* sibling);

  // ---- Topic text services (MapTextServices.cpp) ----
  // A topic whose text is an Internet address gets an automatic hyperlink
  // to it and opens it on double click; a topic whose text no longer is one
  // loses the automatic link. A link the user set is never touched.
  void SetTopicHyperlink(CMapObject* topic);
  // A rich-edit format into a character run; guarded cells keep their
  // values, and a face the document does not use yet joins its font table.
  void ApplyCharFormatToRun(CCharRun* run, const CHARFORMAT& format);
  // The topics as one RTF document, each indented by its tree level.
  int WriteTopicsRtf(CString& out, const CMapObjectArray& topics);
  void WriteTopicRtf(CMapObject* topic, CString& out, const CDWordArray& colours);

  // ---- Operations that other operations call ----
  // Each is defined in its area's file, named in brackets.
  // [MapCentralTheme.cpp] Makes object the central theme of a map and
  // answers the object that now stands for it. The object's text follows
  // the way given (null: the way of themes that topics are added to).
  struct ThemeTextRules {
    // The text-size formulas.
    const char* width;
    const char* height;
    // Whether a text that belongs to a member of the object also gets the
    // angle that follows flips.
    bool memberTextAngle;
  };
  CMapObject* MakeCentralTheme(CMapObject* object, const ThemeTextRules* textRules = nullptr);
  // [MapApplyStyle.cpp] The drawing's current map style onto one topic:
  // every entry with force, else only the changed ones; text formats only
  // with withText.
  void ApplyMapStyleToTopic(CMapObject* topic, BOOL force, BOOL withText);
  // [MapPlacement.cpp] Puts a new topic beside its parent's other children.
  void PlaceNewTopic(CMapObject* topic, CMapObject* parent, CMapObject* sibling);
  // [MapRoom.cpp] After topic came or changed its size: the sub-trees
  // beside it in its column, and beside each of its ancestors, move away
  // from it until each keeps the branch spacing from its neighbour; the
  // children of a box form (the topic's own and its column's parent's) end
  // beyond the box by the minimum gap, as arranging puts them. The topic
  // and its ancestors stay where they are, but for a box form that reached
  // over its central theme, which moves out from it. Runs in the caller's
  // undo step (each move is undoable) through the controller's page context.
  void MakeRoomAround(CMapObject* topic);
  // [MapRoom.cpp] After a central theme grew: each main branch that ends
  // (or whose box reaches) nearer its edge than the minimum gap moves out
  // to that gap, with its sub-tree. Runs in the caller's undo step.
  void ClearBranchesOfTheme(CMapObject* theme);
  // [MapPlacement.cpp] Places topics that a map view collected (moved by a
  // drag, dropped) at a page point, through the controller's page context;
  // answers 1 when something moved. Nothing for an empty list.
  BYTE PlaceTopics(const CDoublePoint& point, CMapObjectArray& topics);
  // [MapOrdering.cpp] Sorts the children of topic (and below) by options;
  // answers 1 + 2 x the topics below it, the progress range of a sort.
  int SortChildTopics(CMapObject* topic, const CSortOptions& options, BYTE topLevel);
  // [MapOrdering.cpp] The number of different priority codes in list (0 to
  // 4); appends each topic's code to codes and counts each code, where given.
  int CountPriorityGroups(const CMapObjectArray& list, std::vector<int>* codes, int* count3, int* count2,
                          int* count1, int* count0);
  // [MapOrdering.cpp] Deals a theme's children into two or three lists.
  void SplitInTwoLists(const CMapObjectArray& list, const CSortOptions* options, CMapObjectArray& first,
                       CMapObjectArray& second);
  void SplitInThreeLists(const CMapObjectArray& list, const CSortOptions* options, CMapObjectArray& first,
                         CMapObjectArray& second, CMapObjectArray& third);
  // [MapArrangement.cpp] Lays out again, last to first, the children of each
  // topic of objects, or the whole map of each central theme.
  void RelayoutBranches(CMapObjectArray& objects);
  // [MapArrangement.cpp] The drawing's arrangement mode on one theme.
  void ArrangeByMode(CMapObject* theme);
  // [MapArrangement.cpp] Lays a theme that Sort Branches has just sorted
  // out again in the drawing's arrangement mode, keeping the sorted order;
  // steps progress, where given, once per topic placed.
  void ArrangeSortedTheme(CMapObject* theme, IProgressStepper* progress, CSortOptions options);
  // [MapBranchForm.cpp] Replaces topic by a clone of the master of
  // elementType; answers the topic that now stands in the map.
  CMapObject* ChangeBranchForm(CMapObject* topic, int elementType);
  // [MapBranchForm.cpp] The form a topic needs under newParent; answers
  // the topic that now stands in the map.
  CMapObject* AdaptBranchFormToParent(CMapObject* topic, CMapObject* newParent);

  // ---- Removing, moving and indenting topics (MapRemoveIndent.cpp) ----
  // Each is one operation with its own step, acting only on the branch
  // topics of objects; with nothing to do it leaves no step.
  // Removes every topic with its subtree, each once (undo 47 keeps them).
  void RemoveTopics(CMapObject** objects, int count);
  // Swap topics with their previous (next) sibling: places and child order.
  void MoveTopicUp(CMapObject** objects, int count);
  void MoveTopicDown(CMapObject** objects, int count);
  // Outdent hangs a topic right after its parent under its grandparent;
  // Indent hangs it last under its previous sibling. Both write back into
  // objects, at each moved topic's position, the object that now stands for
  // it, and lay out the new parents' branches again.
  void OutdentTopics(CMapObject** objects, int count);
  void IndentTopics(CMapObject** objects, int count);

  // ---- Moving topics between parents (MapMoving.cpp) ----
  // Topics dropped onto or next to a target. topics is the caller's array,
  // in outline order (ancestors before their descendants); MoveBranches
  // writes back the object that stands for a topic whose form changed.
  struct CMoveRequest {
    CMapObject* target = nullptr;
    // 1: the topics become the target's first children; 0: they follow a
    // branch-topic target among its siblings (a central theme still takes
    // them as its first children).
    BYTE asChild = 1;
    CMapObject** topics = nullptr;
    int count = 0;
  };
  // Hangs topic, with its subtree, under newParent right after the sibling
  // after (null: last; newParent itself: first), glued to newParent's
  // branch point and given the form its new level needs. Answers the topic
  // that now stands in the map: topic itself when newParent already is its
  // parent or lies in its subtree (nothing changes then). The caller runs
  // the operation and lays the map out afterwards.
  CMapObject* MoveTopicToParent(CMapObject* topic, CMapObject* after, CMapObject* newParent);
  // One "Move Branches" step. False, with nothing changed and no step, when
  // the list is empty, the target is one of the topics or lies in a topic's
  // subtree, siblings are asked of a target without a parent, or the
  // operation cannot begin; true otherwise.
  bool MoveBranches(CMoveRequest request);

  // ---- Pasting topics and enabling the structure commands (MapPasting.cpp) ----
  // Hangs each parentless topic of objects last under target (its children
  // put in order by their places first) and puts the object that stands for
  // it in its entry. True when one was hung.
  bool AdoptPastedTopics(CMapObject* target, CMapObjectArray& objects);
  // Takes the topics out of group (read from the clipboard; other members
  // stay), appends them to pasted, adds them with new ids to the target's
  // group at the page centre and hangs the parentless ones under target, as
  // one step that Undo takes back whole. 1 when topics were pasted; 0, with
  // no operation, when group held none.
  int PasteTopicsIntoTopic(CMapObject* group, CMapObject* target, CMapObjectArray& pasted);
  // One "Add Branch" step: a topic from the style's master for parent's
  // level holding text in charset (-1: the user's locale's), a hyperlink
  // topic when the text is an Internet address, appended to added. False,
  // with nothing added, for an empty text or a master that is missing or
  // cannot be copied.
  bool AddTopicWithText(const CString& text, int charset, CMapObject* parent, CMapObjectArray& added);
  // Whether Outdent, Indent, Move To Previous Position and Move To Next
  // Position have a topic of selection to act on; a block of adjacent
  // selected siblings counts as one.
  bool CanOutdent(const CMapObjectArray& selection);
  bool CanIndent(const CMapObjectArray& selection);
  bool CanMoveUp(const CMapObjectArray& selection);
  bool CanMoveDown(const CMapObjectArray& selection);

  // ---- Detaching (MapDetach.cpp) ----
  // DetachTopic (below, with the interface) takes an object out of its group
  // and page with its attachments freed. With keepForUndo and a step open
  // the step keeps it (undo 47) and its id stays taken while the step holds
  // it; otherwise it is destroyed and its id freed. An object that its
  // owning group does not list is left alone.
  // Frees every object attached to a branch topic from it, last first, or
  // an attached object from its topic; nothing for other objects.
  void DetachAttachments(CMapObject* object);
  // Frees one attached object from its topic (undo 132 while a step is
  // open) and clears the formulas that tied it there (undo 106); a line end
  // glued to an object keeps its glue.
  void DetachAttachment(CMapObject* object);

  // ---- Branch forms and symbols (MapBranchForm.cpp, MapSymbols.cpp) ----
  // Records the actions that put attached objects back after they moved by
  // (dx, dy): a box or a line glued at neither or both ends moves back, a
  // line glued at one end has its free end put back. False for an empty
  // list.
  bool RecordAttachmentMoves(double dx, double dy, const CMapObjectArray& objects);
  // The branch form a branch-style command of the map view asks for
  // (35147 to 35161), -1 for any other command.
  static int BranchFormOfCommand(UINT command);
  // Puts symbol (not yet placed) at the right end of topic, which grows by
  // the symbol's width; records the step "Add Symbol" with recordUndo. The
  // caller has begun the operation.
  void AddSymbol(CMapObject* symbol, CMapObject* topic, BYTE recordUndo);
  // Makes a symbol just put into group one of the page's objects: owner,
  // the page context, id, layer, the Codes fonts, the group's frame, its size.
  void AdoptSymbol(CMapObject* symbol, CMapObject* group, CPageContext* context);
  // Gives a symbol placed in a body, and the body's widened width, the
  // formulas an open of the saved map binds them with.
  void BindSymbolAsOpened(CMapObject* symbol, CMapObject* body, CPageContext* context);
  // ---- Placement (MapPlacement.cpp) ----
  // Positions are page points. A column is a list of sibling topics on one
  // side of their parent in the parent's children order, running down (each
  // next entry lower on the page) or up; moving an entry moves its branch
  // end vertically with undo. Mode -1 stands for the drawing's arrangement
  // mode. G is the page context's branch spacing, already scaled.
  // Where the first child of parent goes.
  CDoublePoint GetFirstTopicPosition(CMapObject* topic, CMapObject* parent);
  // Where topic goes after reference among parent's children (after the
  // last child when reference is null or not a child); may move siblings,
  // and under a central theme moves one topic across to keep the sides
  // balanced.
  CDoublePoint GetTopicPositionAmongSiblings(CMapObject* topic, CMapObject* parent, CMapObject* reference);
  // The column rule under a branch topic: makes room after entry index
  // (-1: before the first) and sets position. False, changing nothing, for
  // an empty column.
  bool MakeRoomInSubBranches(CMapObject* topic, const CMapObjectArray& column, int index, CDoublePoint& position);
  // Puts topic after entry index (-1: before the first) of a column that
  // runs down or up, moving entries to make room and applying the pending
  // vertical shift to all of them; sets position's y only. False, changing
  // nothing, for an empty column.
  bool InsertIntoColumnDown(CMapObject* topic, CMapObject* parent, const CMapObjectArray& column, int index,
                            double shift, CDoublePoint& position, int mode);
  bool InsertIntoColumnUp(CMapObject* topic, CMapObject* parent, const CMapObjectArray& column, int index,
                          double shift, CDoublePoint& position, int mode);
  // Start from the branch end of the column's last or first entry and
  // insert after the last or before the first; an empty column gives the
  // first position on the side that leftSide names.
  void PlaceAfterLastDown(CMapObject* topic, CMapObject* parent, const CMapObjectArray& column, bool leftSide,
                          double shift, CDoublePoint& position, int mode);
  void PlaceBeforeFirstUp(CMapObject* topic, CMapObject* parent, const CMapObjectArray& column, bool leftSide,
                          double shift, CDoublePoint& position, int mode);
  void PlaceBeforeFirstDown(CMapObject* topic, CMapObject* parent, const CMapObjectArray& column, bool leftSide,
                            double shift, CDoublePoint& position, int mode);
  void PlaceAfterLastUp(CMapObject* topic, CMapObject* parent, const CMapObjectArray& column, bool leftSide,
                        double shift, CDoublePoint& position, int mode);
  // The first position left or right of a central theme, from the new
  // topic's branch start.
  void GetFirstLeftPosition(CMapObject* parent, const CDoublePoint& anchor, CDoublePoint& position, int mode);
  void GetFirstRightPosition(CMapObject* parent, const CDoublePoint& anchor, CDoublePoint& position, int mode);
  // Removes entry index from the column (the topic stays where it is) and
  // answers the vertical shift the remaining entries need.
  double TakeOutShiftUp(CMapObjectArray& column, int index, int mode);
  double TakeOutShiftDown(CMapObjectArray& column, int index, int mode);

  // ---- Sorting and numbering (MapNumbering.cpp) ----
  // Sort Branches: asks for the options, sorts the branches of every
  // central theme of the active view's page and lays each out again, as
  // one undo step. 1 when branches were sorted; 0 when the dialog was
  // cancelled or could not be made, or there is no central theme.
  int SortBranches();
  // ---- Stacking (MapStacking.cpp) ----
  // The smallest and largest page y a laid-out sub-tree covers.
  struct CVerticalExtent {
    double low = 0.0;
    double high = 0.0;
    double Height() const { return high - low; }
  };
  // Lays out the sub-tree below topic as a column centred on its middle
  // (a lone child one branch spacing above it), each level first, children
  // kept at least 200 x scale away horizontally; priority groups get one
  // more spacing when options sort every level by priority. Steps progress
  // once per topic placed. Answers the extent of the whole sub-tree. The
  // walk keeps its own stack, so no depth of tree exhausts the thread's.
  CVerticalExtent StackSubtopics(CMapObject* topic, IProgressStepper* progress, BYTE reorder,
                                 const CSortOptions* options);
  // The batch edit the moves of one arrangement share, so that each moved
  // topic's sub-tree is recalculated once at the end rather than after
  // each level it moved with. A batch holds moves of at most a bounded
  // span of levels: its recalculation evaluates the formulas of moved
  // levels nested in each other, one level deeper per level moved, and a
  // long chain of levels must not exhaust the thread's stack. The first
  // scope opened makes it; inner ones share it; the last one to close
  // ends it, which recalculates the page.
  class CLayoutBatchScope {
   public:
    CLayoutBatchScope(CMapOperations& operations, CMapObject* theme);
    ~CLayoutBatchScope() noexcept(false);
    CLayoutBatchScope(const CLayoutBatchScope&) = delete;
    CLayoutBatchScope& operator=(const CLayoutBatchScope&) = delete;

   private:
    CMapOperations& m_Operations;
    bool m_Owner = false;
  };
  // Called before each move of an arrangement with the moved topic's level
  // (main branches 1, their children 2, ...): ends the open batch first
  // when the move would widen its span of levels past the bound. Nothing
  // outside a layout batch.
  void BeforeLayoutMove(int level);
  // Moves a topic's place to a page point for a layout, recording undo
  // 112; a topic whose place already holds what the move would write is
  // left as it is, without records.
  void PlaceTopic(CMapObject* topic, const CDoublePoint& place);

  // ---- Arrangement (MapArrangement.cpp) ----
  // The arrangement modes lay a central theme's main branches out: the
  // mode decides the sides, the drawing's branch order the sequence. Each
  // takes the common parameters: a progress window or null, resort (the
  // children first put in order by their places), sort options or null
  // (method 3 groups branches by priority) and depth (every level below
  // the main branches laid out again, else the sub-trees move whole).
  // Every move records undo 112 into the caller's step.
  void ArrangeRadial(CMapObject* theme, IProgressStepper* progress, BYTE resort, const CSortOptions* options,
                     BYTE depth);
  void ArrangeLeft(CMapObject* theme, IProgressStepper* progress, BYTE resort, const CSortOptions* options,
                   BYTE depth);
  void ArrangeRight(CMapObject* theme, IProgressStepper* progress, BYTE resort, const CSortOptions* options,
                    BYTE depth);
  // Left or right of the theme, the one body of ArrangeLeft and ArrangeRight.
  void ArrangeOneSide(CMapObject* theme, bool left, IProgressStepper* progress, BYTE resort,
                      const CSortOptions* options, BYTE depth);
  void ArrangeTop(CMapObject* theme, IProgressStepper* progress, BYTE resort, const CSortOptions* options,
                  BYTE depth);
  void ArrangeBottom(CMapObject* theme, IProgressStepper* progress, BYTE resort, const CSortOptions* options,
                     BYTE depth);
  // Re-stacks the children of one topic around its place, their sub-trees
  // moving whole; nothing for fewer than two children.
  void RelayoutChildren(CMapObject* topic);
  // One list of main branches on one side of theme: centred on the branch
  // start (StackSide), or stacked upward (StackAbove) or downward
  // (StackBelow) from one spacing beyond the branch start or, against the
  // box, from the theme's top or bottom edge.
  void StackSide(CMapObject* theme, const CMapObjectArray& list, bool leftSide, IProgressStepper* progress,
                 BYTE resort, const CSortOptions* options, BYTE depth);
  void StackAbove(CMapObject* theme, const CMapObjectArray& list, bool leftSide, bool againstBox,
                  IProgressStepper* progress, BYTE resort, const CSortOptions* options, BYTE depth);
  void StackBelow(CMapObject* theme, const CMapObjectArray& list, bool leftSide, bool againstBox,
                  IProgressStepper* progress, BYTE resort, const CSortOptions* options, BYTE depth);
  // The x of a main branch's place on one side of theme: mirrored about
  // its branch start when it points the other way, and at least the
  // minimum gap (or its own overhang) beyond the theme's box.
  double SideAnchorX(CMapObject* theme, CMapObject* topic, bool leftSide);
  // What laying out one main branch of a list needs of it: the extent of
  // its sub-tree, the y of its place before the move and the x it goes to.
  struct CBranchPlace {
    CVerticalExtent extent;
    double y = 0.0;
    double x = 0.0;
  };
  // Fills places, one per branch of list (its sub-tree laid out first with
  // depth), with x on the leftSide or right of theme, and answers their
  // total height with one spacing between neighbours.
  double MeasureBranches(CMapObject* theme, const CMapObjectArray& list, bool leftSide,
                         std::vector<CBranchPlace>& places, IProgressStepper* progress, BYTE resort,
                         const CSortOptions* options, BYTE depth);

  // ---- Export to outline (MapOutlineExport.cpp) ----
  // The outline of topic's whole tree, or with a null topic of every central
  // theme of the document page by page, through the page context set
  // before. Files are written whole or not at all: a failure leaves the
  // file at the path as it was.
  // The command: asks for the file (a read-only one asks again), writes it
  // by its extension (".html" and ".htm" HTML, ".rtf" RTF, any other text)
  // and opens it. 1 when written.
  int ExportOutline(CMapObject* topic);
  // Each runs the options dialog, writes path and answers 1; 0, having
  // said why, when the dialog was cancelled or writing failed.
  int WriteTextOutline(const CString& path, CMapObject* topic);
  int WriteHtmlOutline(const CString& path, CMapObject* topic);
  int WriteRtfOutline(const CString& path, CMapObject* topic);
  // A new tree, the caller's, of the whole map topic belongs to: from its
  // root, children in the order the map lays them out. Null without a
  // topic or when building failed.
  static CTopicTree* BuildTopicTree(CMapObject* topic);
  // Fills the subtree below node; a topic met twice (a parent ring of a
  // damaged file) is left out the second time.
  static void AddTopicChildren(CTopicTreeNode* node);
  // Append the outline of node and everything below it, with the
  // program-wide options.
  void WriteTextOutlineNode(std::string& out, CTopicTreeNode* node, int depth, const CString& number);
  void WriteHtmlOutlineNode(std::string& out, CTopicTreeNode* node);
  void WriteRtfOutlineNode(std::string& out, CTopicTreeNode* node, int depth, const CString& number,
                           const CDWordArray* colours);
  // The fonts and colours of every topic's text below node (node's too).
  void CollectOutlineFormats(CTopicTreeNode* node, CFontMap& fonts, CDWordArray& colours);
  // The number of the index-th child (from 1) of a node numbered parent:
  // "3" under the root, "2.3" under "2".
  static CString MakeOutlineNumber(const CString& parent, int index);

  // ---- IMapOperations ----
  void DetachTopic(CMapObject* object, int keepForUndo) override;
  void UpdateAutoNumbering(int recordUndo) override;
  void RemoveAutoNumbering(int recordUndo) override;
  const CMapObject* GetAutoNumberTemplate() override;

 private:
  CPlexarDoc* const m_pDocument;
  // The layout batch of an arrangement (see CLayoutBatchScope): whether
  // one is under way, its page context, whether its batch edit is open,
  // and the shallowest and deepest levels it moved.
  bool m_LayoutUnderWay = false;
  CPageContext* m_pLayoutContext = nullptr;
  bool m_LayoutBatchOpen = false;
  int m_LayoutShallowest = 0;
  int m_LayoutDeepest = 0;
  // The page that was current in the operation's page context before the
  // outermost begin; null outside an operation.
  CMapPage* m_pSavedPage = nullptr;
  // The page context the running operation edits through.
  CPageContext* m_pPageContext = nullptr;
  // Begins not yet ended.
  int m_Depth = 0;
  BYTE m_CaretCharset = 0;
};
