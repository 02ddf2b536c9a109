// The base of every object on a page: its transform, line, fill and glue
// cells, its section rows, its place in groups and in the topic tree, and
// the value types it carries (shape points, hyperlink).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "core/CCell.h"
#include "core/CDoublePoint.h"
#include "core/CDoubleRect.h"
#include "core/CPointTransform.h"
#include "core/CSlimArray.h"
#include "core/CUndoAction.h"
#include "core/FormatRecords.h"
#include "core/PageEditStamp.h"
#include "core/ReadAhead.h"
#include "core/ToolsAndDragModes.h"
#include "objects/mapobject/CArchivable.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/base/CArray.h"
#include "platform/base/CGeometry.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

class CArchive;
class CFontMap;
class CFontTable;
class CGeometryRow;
class CMapObject;
class IMapOperations;
class CPageContext;
class CSortedIntMap;
class CUndoAction;
class CUndoList;
class CCellUndoRecord;
struct CControlPointUndo;
class CGlueUndoRecord;
class CGdiOutputDevice;
struct CHtmlExportOptions;
struct CConnectorSnapshot;
class IFormulaTextBlock;
class CPodArray;
class CShapeObject;
struct CParaFormatChange;
struct CTextFormatChange;

class CMapObjectArray : public CArray<CMapObject*, CMapObject*> {};

// ---- Shape points ----

// One shape point, 24 bytes as files store it.
struct CShapePoint {
  double X = 0.0;
  double Y = 0.0;
  int32_t InUse = 1;
  int32_t GuideMark = 0;
};
static_assert(sizeof(CShapePoint) == 24);

// Shape points held by value. New elements take the defaults of
// CShapePoint (in use), unlike a plain array's zero fill.
//
// Nearly every object holds exactly the eight frame points of its box, all
// with the same flags, and nothing but a drag or a guide ever sets one of
// them apart. Such an array keeps only the box's size and the flags, and
// makes a point when it is read; asking for a point to change it (ElementAt)
// makes all of them, and setting the frame again goes back to the size.
class CShapePointArray {
 public:
  // The corners and side middles of a w x h box, round from the origin up
  // its left side: (0,0) (0,h/2) (0,h) (w/2,h) (w,h) (w,h/2) (w,0) (w/2,0).
  static constexpr int FramePointCount = 8;
  static CDoublePoint FramePoint(int index, double w, double h);

  int GetSize() const;
  // Keeps the first points; growBy other than -1 sets the growth step.
  void SetSize(int count, int growBy = -1);
  int Add(const CShapePoint& point);
  // Both throw the invalid-index exception outside the array.
  CShapePoint& ElementAt(int index);
  CShapePoint GetAt(int index) const;
  void RemoveAll();
  // The points of other, this array's growth step kept.
  void CopyPointsFrom(const CShapePointArray& other);
  // Moves the first eight points (all of them when there are fewer) to the
  // frame of a w x h box; their flags stay.
  void SetFrame(double w, double h);
  // Exactly the eight frame points of a w x h box, in use and off every
  // guide.
  void ResetToFrame(double w, double h);
  // The in-use flag of the first eight points.
  void SetFrameInUse(int inUse);
  void ClearGuideMarks();
  bool HasGuideMarks() const;
  // A 16-bit count (0xFFFF and a 32-bit count from 0xFFFF on), then the
  // raw little-endian records. Reading checks the count against the bytes
  // left before anything is resized, and throws the archive exception for
  // a count the data cannot hold; the array is then unchanged.
  void Serialize(CArchive& ar);

 private:
  // Eight frame points of a w x h box, every one with these flags.
  struct Frame {
    double w = 0.0;
    double h = 0.0;
    int32_t inUse = 1;
    int32_t guideMark = 0;
  };
  const Frame* AsFrame() const { return std::get_if<Frame>(&m_Store); }
  // The points one by one, made from the frame first where need be.
  std::vector<CShapePoint>& Points();

  std::variant<std::vector<CShapePoint>, Frame> m_Store;
  int m_GrowBy = -1;
};

// ---- Hyperlink ----

// The opaque block of bytes that native files keep with document and
// program links. It is never read as a pointer; every change of the link's
// target text clears it.
class CLinkTargetHandle {
 public:
  void Reset(const CString& newTarget) { m_Bytes.clear(); }
  bool IsNull() const { return m_Bytes.empty(); }
  const std::vector<BYTE>& GetBytes() const { return m_Bytes; }
  void SetBytes(std::vector<BYTE> bytes) { m_Bytes = std::move(bytes); }

 private:
  std::vector<BYTE> m_Bytes;
};

class CHyperlink {
 public:
  CHyperlink();
  virtual ~CHyperlink();
  CHyperlink(const CHyperlink&) = delete;
  CHyperlink& operator=(const CHyperlink&) = delete;
  // How many links exist anywhere: while none does, no object needs asking
  // for one.
  static int LiveCount();

  // Everything but the target data; answers 1.
  int Copy(const CHyperlink& other);
  // Replaces the target text and drops the target data that went with it.
  void SetTarget(const CString& target);

  int m_Kind = 1;
  CString m_Target;
  int m_PageId = -1;
  int m_LinkFlag = 1;
  CLinkTargetHandle m_TargetData;
  int m_OpenAtPage = 0;
  CString m_PageName;
};

// ---- Cells and flags ----

// The transform cells, one record in this order.
struct CShapeCellBlock {
  CDoubleCell Width;
  CDoubleCell Height;
  CDoubleCell Angle;
  CDoubleCell OriginX;
  CDoubleCell OriginY;
  CBoolCell FlipX;
  CBoolCell FlipY;
  CDoubleCell LocPinX;
  CDoubleCell LocPinY;
};

// Display flags, the low 8 bits of the type word.
constexpr UINT ShowShapeHandles = 1;
constexpr UINT ShowControlHandles = 2;
constexpr UINT ShowAlignBox = 4;
constexpr UINT NonPrinting = 8;

// Protection bits.
constexpr int LockWidth = 1;
constexpr int LockHeight = 2;
constexpr int LockMoveX = 4;
constexpr int LockMoveY = 8;
constexpr int LockRotate = 16;
constexpr int LockDelete = 32;
constexpr int LockAspect = 128;
constexpr int LockBegin = 256;
constexpr int LockEnd = 512;
constexpr int LockVertex = 1024;
constexpr int LockCalcWH = 2048;
constexpr int LockFlipX = 4096;
constexpr int LockFlipY = 8192;

// Pending-update bits of the state flags; ApplyPendingUpdates carries them
// out. Bit 5 also tells the ellipse functions that the size changed.
// Qualified everywhere: several share their names with the operations that
// carry them out.
namespace PendingUpdate {
constexpr UINT UpdateHandles = 1u << 0;
constexpr UINT UpdateGeometry = 1u << 3;
constexpr UINT UpdateRowSegments = 1u << 4;
constexpr UINT UpdateSizeChanged = 1u << 5;
constexpr UINT UpdateShapePoints = 1u << 6;
constexpr UINT UpdateTransform = 1u << 7;
constexpr UINT EndsFixed = 1u << 9;
constexpr UINT UpdateConnectors = 1u << 10;
constexpr UINT UpdatePinPlacement = 1u << 12;
constexpr UINT UpdateArea = 1u << 13;
constexpr UINT UpdateControls = 1u << 14;
constexpr UINT UpdateConnectionPoints = 1u << 15;
constexpr UINT UpdateChildOffset = 1u << 16;
constexpr UINT UpdateGuideGlue = 1u << 19;
constexpr UINT UpdateSizeInGroup = 1u << 20;
constexpr UINT UpdatePinInGroup = 1u << 21;
constexpr UINT UpdateBeginGlue = 1u << 22;
constexpr UINT UpdateEndGlue = 1u << 23;
constexpr UINT UpdateShadow = 1u << 27;
constexpr UINT UpdateFitEnds = 1u << 28;
constexpr UINT UpdateFollowTarget = 1u << 29;
constexpr UINT UpdateRelationshipPath = 1u << 30;
// The steps between the repaint before the updates and the one after them.
constexpr UINT StepsBetweenRepaints = UpdatePinPlacement | UpdateSizeInGroup | UpdatePinInGroup | UpdateShapePoints |
                                      UpdateChildOffset | UpdateTransform | UpdateRelationshipPath | UpdateRowSegments |
                                      UpdateGeometry | UpdateShadow | UpdateGuideGlue | UpdateConnectors;
}  // namespace PendingUpdate

// What HitTest found under a point: the handle's index (resize handle
// 0..7, line end 0 or 1, control row; -1 for the rotation pin), its hit
// code, and for a line end under the select and shape tools its page point.
struct CHitInfo {
  int32_t m_Index = -1;
  int32_t m_Code = -1;
  CDoublePoint m_Point;
};

// Hit codes of handles; they are also the drag parts a hit starts.
constexpr int HIT_ROTATE_HANDLE = 0;
constexpr int HIT_ROTATION_PIN = 1;
constexpr int HIT_RESIZE_HANDLE = 6;
constexpr int HIT_END_POINT = 14;
constexpr int HIT_CONTROL_HANDLE = 15;

// Undo codes the base object records or applies.
constexpr int UndoRotateBy = 11;
constexpr int UndoTransformValues = 13;
constexpr int UndoMoveBy = 42;
constexpr int UndoLinePattern = 69;
constexpr int UndoLineWeight = 70;
constexpr int UndoLineColor = 71;
constexpr int UndoLineBegin = 72;
constexpr int UndoLineEnd = 73;
constexpr int UndoLineEndSize = 74;
constexpr int UndoShadowPattern = 75;
constexpr int UndoShadowColor = 76;
constexpr int UndoShadowPatColor = 77;
constexpr int UndoFillPatColor = 78;
constexpr int UndoFillPattern = 79;
constexpr int UndoFillForegnd = 80;
constexpr int UndoObjectHook7 = 7;
constexpr int UndoObjectHook8 = 8;
constexpr int UndoObjectHook40 = 40;
constexpr int UndoCellFormula = 106;
constexpr int UndoToggleConnectType = 117;
constexpr int UndoSetIs2D = 65;
constexpr int UndoIndexInGroup = 118;

// Undo codes of the protection and display-flag setters and of the
// double-click action; the document applies them through those setters.
constexpr int UndoLockBegin = 51;
constexpr int UndoLockDelete = 52;
constexpr int UndoLockEnd = 53;
constexpr int UndoLockHeight = 54;
constexpr int UndoLockAspect = 55;
constexpr int UndoLockRotate = 56;
constexpr int UndoLockWidth = 57;
constexpr int UndoLockMoveX = 58;
constexpr int UndoLockMoveY = 59;
constexpr int UndoLockVertex = 60;
constexpr int UndoShowAlignBox = 61;
constexpr int UndoShowControlHandles = 62;
constexpr int UndoShowShapeHandles = 63;
constexpr int UndoResizeBehaviour = 64;
constexpr int UndoNonPrinting = 67;
constexpr int UndoDblClickAction = 68;
constexpr int UndoLockCalcWH = 119;

// The data of undo 68: the double-click action and argument to restore.
class CDblClickUndoRecord : public CUndoRecord {
 public:
  CDblClickUndoRecord(int action, int argument) : m_Action(action), m_Argument(argument) {}
  int m_Action;
  int m_Argument;
};

// The drag parts of m_DragPart that no hit starts; the others are the hit
// codes above. The object kinds use 5, 8 and 11 for drags of their own.
constexpr int DRAG_MOVE = 3;
constexpr int DRAG_NEW_LINE = 9;


// Which of a geometry section's own cells.
enum class GeometrySectionCell { Visible, Filled };

// The kinds of ResetCellFormulaByKind, as the cell lookup reports them.
constexpr int ResetProportionalToWidth = 1;
constexpr int ResetProportionalToHeight = 2;

// The cells of a line's two ends and of their glue. Only lines, and the
// few boxes that a drag or an import gave ends, use them: every other
// object of a map would carry a quarter of a kilobyte of cells that no
// formula, record or drag reads, so an object makes them when it is first
// asked for them (CMapObject::LineEnds) and holds none till then.
struct CLineEndCells {
  CDoubleCell BeginX;
  CDoubleCell BeginY;
  CDoubleCell EndX;
  CDoubleCell EndY;
  CLinkCell ConnectBegin;
  CLinkCell ConnectBeginY;
  CLinkCell ConnectEnd;
  CLinkCell ConnectEndY;
};

// What few objects ever set: the description, the double-click text and
// argument, the frame of a resize under way, the variable and action rows
// and a few words kept for files and for commands. Every object of a large
// map carried them, a sixth of its size, read by nothing the map's walks
// do; an object makes them on the first write of a value other than the
// one it starts with (CMapObject::Extras, SetExtra) and holds none till
// then, reading the starting values (PeekExtras). Once made they stay
// until the object goes.
struct CMapObjectExtras {
  CString m_Description;
  CString m_DblClickText;
  int m_DblClickArg = -1;
  // The action row a double click with action 10 tries first; kept between
  // double clicks, never saved.
  int m_NextAction = 0;
  double m_DragFrameWidth = 0.0;
  double m_DragFrameHeight = 0.0;
  CDoublePoint m_DragFrameOrigin;
  // Owned by the object, deleted with its other rows.
  CSlimArray<CVariableRow*, CVariableRow*> m_Variables;
  CSlimArray<CActionRow*, CActionRow*> m_Actions;
  CFontMap* m_pFontMap = nullptr;
  int m_ArchiveWord1 = -1;
  int m_ArchiveWord2 = 0;
  int m_HoverMarker = -1;
  int m_ImportIndex = 0xFFFF;
};

class CMapObject : public CArchivable {
 public:
  CMapObject();
  // Under group at a page point: a new id of the page, one scale unit in
  // size, the pin in the middle and the group's frame.
  CMapObject(CMapObject* group, const CDoublePoint& pos);
  ~CMapObject() override;
  CMapObject(const CMapObject&) = delete;
  CMapObject& operator=(const CMapObject&) = delete;

  // The base defaults, shared by the constructors. Appends eight shape
  // points only while fewer than eight are held, so that a constructor
  // that runs it twice still leaves eight.
  void Reset();

  // ======== Virtual operations, in declaration order ========
  // Those marked "stand-in" do nothing or answer a neutral value until
  // their own base body is built.

  // The base body of the drawing operation: whether the object is to be
  // drawn in the area being repainted.
  BOOL IsVisibleInView() override;
  // The common block of every kind's record; a file that ends inside it
  // throws the archive exception, leaving what was read on the object.
  void Serialize(CArchiveStream& ar, int version) override;
  virtual int IsGlueEnabled() { return 1; }
  // Deletes every section row and the hyperlink.
  virtual void ReleaseRows();
  // Lets go of glue both ways, leaves the topic tree and the page's
  // registry; with invalidateDependents, formulas that read its cells keep
  // their values as plain ones. The object may be deleted right after.
  virtual void DetachFromPage(bool invalidateDependents);
  // Appends the cells of the control, connection-point and variable rows,
  // then the transform and line-end cells.
  virtual void CollectCells(std::vector<CCell*>& cells);
  // Clears the referenced flag of a cell that nothing reads any more;
  // Width and Height keep it.
  virtual void ClearReferencedFlag(CCell* cell);
  // A line's glued ends go onto their connection points or targets.
  virtual void PlaceGluedEnds();
  // For undo 68 restores the action and its argument and answers 1; any
  // other code changes nothing and answers 0.
  virtual int ApplyDblClickUndo(CUndoAction* action);
  // Moves by a page displacement: a box by its pin, a line by its ends,
  // where m_HitIndex -2 keeps the begin and -3 the end in place.
  virtual void MoveByOffset(double dx, double dy);
  // MoveByOffset with undo: the pin formulas cleared (undo 106), the pin
  // cells handed to the batch, and the area repainted before and after.
  virtual void MoveByUndoable(double dx, double dy);
  // Turns one member of a set about a centre given in the owning group's
  // frame; a line lets go of glue to objects outside the set (undo 117).
  virtual void RotateWithSet(double angle, const CDoublePoint& centre, const CMapObjectArray* set);
  virtual void RotateAbout(double angle, const CDoublePoint& centre);
  // Turns about the object's own pin by an angle in page orientation.
  virtual void TurnBy(double angle);
  virtual void RewriteGeometryStarts(CMapObjectArray& list) {}
  // Writes the values undo action 13 carries, clearing their formulas with
  // undo; a line takes only Height and the offset.
  virtual void SetTransformValues(double originX, double originY, double width, double height,
                                  const CDoublePoint& offset);
  // The line, fill and shadow setters record the old value (undo 69..80)
  // while the undo list records, then store the new one. Objects of the
  // protected roles (auto-number marks, symbols) refuse them.
  virtual void SetLineWeight(int weight);
  virtual void SetLinePattern(int pattern);
  virtual void SetLineColor(BYTE colour);
  virtual void SetLineBegin(int type);
  virtual void SetLineEnd(int type);
  // Stored clamped to 0..4.
  virtual void SetLineEndSize(int size);
  // Pattern 1 where there is none, so that a colour set next shows.
  virtual void EnsureLineVisible();
  // The undo action is recorded even when the cell is guarded.
  virtual void SetFillForegnd(BYTE colour);
  virtual void SetFillPatColor(BYTE colour);
  virtual void SetShadowColor(BYTE colour);
  virtual void SetShadowPatColor(BYTE colour);
  virtual void SetFillPattern(int pattern);
  virtual void SetShadowPattern(int pattern);
  virtual void EnsureFillVisible();
  // Restores a cell from an undo-106 record; 0 when the restored formula
  // evaluates to not-a-number or the record's cell is gone.
  virtual int ApplyCellUndo(CCellUndoRecord* record);
  // Hand a format to the text block, with undo and redraw; nothing for the
  // protected roles or without a text block.
  virtual void ApplyCharFormat(const CTextFormatChange& change);
  virtual void ApplyParagraphFormat(int code, const CParaFormatChange& change);
  virtual void ApplyTextBlockProperty(int id, double value);
  // Moves by a page offset as one of the moved objects; a line lets go
  // of the targets that are not among them.
  virtual void MoveWithSet(const CDoublePoint& offset, const CMapObjectArray* moved);
  virtual int GetGeometryRowCount(int section) const { return -1; }
  virtual int GetCharRunCount() const { return -1; }
  virtual int GetParaRunCount() const { return -1; }
  virtual CMapObject* MakePictureCopy() { return nullptr; }
  virtual void SetLockRotate(int on);
  virtual void CollectFlaggedControlPoints(CDoublePointArray& points) {}
  virtual int CountFlaggedControlRows() { return 0; }
  // 1 when the protection lock of kind 0..13 is set; kind 10 is "the size
  // may not change".
  virtual int IsLocked(int kind);
  // Adds 1 to the counter of the object's id; an id outside the table
  // (negative, or past its end, as a damaged file may hold) is skipped.
  virtual void CountObjectId(CArray<int, int>& counters);
  virtual CMapObject* FindObjectById(int id);
  // Inserts the id after the ids that are not greater; ids compare as
  // signed numbers.
  virtual void InsertObjectId(CDWordArray& ids) const;
  // A new id of the current page (0 without one); while a copy table is
  // kept, the pair {old id, new id} is appended to it.
  virtual void AssignObjectId();
  // Gives the id back to, or takes it back from, the page's free ids; the
  // release answers the id's position in that list (-1 without a page).
  virtual int ReleaseObjectId();
  virtual void ReclaimObjectId();
  virtual bool IsOrContains(const CMapObject* other) const { return other == this; }
  virtual int GetShowText() { return 0; }
  virtual void SetShowText(int show) {}
  virtual void LayoutText() {}
  virtual void FitFrameToContent() {}
  // Ties the pin to the nearest guide per axis with a corner formula.
  virtual void GlueToGuides();
  // Readies the object on the page it comes onto: formulas compiled (or
  // dropped when they do not compile), proportional cells re-based, the
  // handle points, frames and roles repaired, and a line's ends glued again
  // to what they lie on, first among placed (the objects that arrive
  // together; may be null), else among the siblings. Makes context the
  // current page context of the formulas.
  virtual void BindToPage(CPageContext* context, CMapObjectArray* placed);
  // The line-end half of BindToPage alone, with nothing placed: a line's
  // ends glued again to what they lie on as the page now stands. Nothing
  // for a 2-D object.
  void BindLineEndsAgain();
  // The lighter form for objects read from a clipboard or library archive
  // into a group.
  virtual void RebindToPage(CPageContext* context);
  // Whether a printable object shows something outside the page area.
  virtual bool ExtendsBeyond(const CDoubleRect& area);
  // Compiles every cell formula again; failing ones become plain values and
  // proportional cells are re-based on their present values.
  virtual void RecompileCells();
  virtual void OnNotify(int code) {}
  // Appends the object when its hyperlink is a link to the page, and again
  // when its double-click action goes to that page.
  virtual void CollectPageReferences(int pageId, CMapObjectArray& list);
  virtual BOOL DrawVisible() { return IsVisibleInView(); }
  // Whether the kind is shown at all; guides follow the drawing's switch.
  virtual BOOL IsDisplayed() { return TRUE; }
  // The same block in the framework archive's current layout; version
  // decides only the link flags (37) and the reserved pair (36). Answers 1.
  virtual int Serialize(CArchive& ar, int version);
  virtual void SaveOleItemToMemory(void* document) {}
  virtual void LoadOleItemFromMemory(void* document) {}
  virtual CMapObject* FindOleObject(const void* key) { return nullptr; }
  // Appends a connection point at a page point, proportional to the size
  // (undo 29); answers its index, -1 when this kind adds none.
  virtual int AddConnectionPointAt(const CDoublePoint& page);
  virtual CDoublePoint GetLocalCentre() const;
  virtual int GetGeometryRowType(int section, int row) const { return 0; }
  virtual void SetGeometryRowType(int section, int row, int type) {}
  virtual void OffsetGeometryRowPoint(int section, int row, double dx, double dy) {}
  virtual int GetSectionVisible(int section) { return 0; }
  // Whether a selected point of the kind (1 resize, 2 rotation, 3 line
  // end, 4 pin, 9 control, ...) may be moved.
  virtual bool CanMovePoint(int kind, int index);
  virtual void ToggleFlipY();
  virtual void ToggleFlipX();
  // Mirror the pin (a box) or both ends (a line, which lets go of its
  // glue) about the axis and negate the angle; nothing while the flip cell
  // is guarded.
  virtual void MirrorX(double axis);
  virtual void MirrorY(double axis);
  // Moves control row index to a page point; a branch topic's second row
  // follows its first at its offset. An index outside the rows does nothing.
  virtual void MoveControlHandle(const CDoublePoint& page, int index, int recordUndo);
  // Whether MoveControlHandle to page would change anything. Worked out for
  // the place (index 1) of a branch topic under a parent, whose move only
  // rewrites the two offset formulas: false when both already hold the
  // texts the move would write. Every other move counts as a change.
  virtual bool ControlPointMoveChanges(const CDoublePoint& page, int index);
  // Undo 112 for control row index, to go back to a page point: with the
  // offset texts of a branch topic's place, since a move back writes them
  // again from values and loses what only the text held (the sign of a
  // "-0.000000").
  std::unique_ptr<CControlPointUndo> ControlPointUndoOf(const CDoublePoint& page, int index) const;
  // Applies undo 112: the move back, then the offset texts it holds.
  void UndoControlPointMove(const CControlPointUndo& record);
  // Mirror about a line of the owning group's frame and toggle the flip
  // cell, recording undo 38 or 39; flipping twice restores the object.
  virtual void FlipVertical(double y);
  virtual void FlipHorizontal(double x);
  // Releases the rows and the hyperlink and empties the shape points.
  virtual void Clear();
  // 0 the bare base, 1 group, 2 shape, 3 raster picture, 4 guide,
  // 5 connector, 6 OLE object, 7 vector picture.
  virtual int GetType() const { return 0; }
  virtual void InitDblClickAction() { m_DblClickAction = 1; }
  virtual int GetDblClickAction() const { return m_DblClickAction; }
  virtual void TraceOutline() {}
  // The outline as drag feedback or alignment box with the caller's raster
  // operation, or the resize frame while resizing; kind 3 draws it in the
  // grey dotted feedback pen. The device's pen and line style are restored.
  virtual void DrawDragFeedback(int kind);
  virtual void DrawResizeFeedback(int kind);
  // The frame, a single line when it is under half a pixel thin; a branch
  // topic draws its branch instead. Uses the current pen.
  virtual void DrawOutline();
  // The resize frame of the drag, through FrameToPage.
  virtual void DrawResizeOutline();
  // Draws the handles HitTest can report, by the same tool and lock rules;
  // the selected points of pointKind are drawn active.
  virtual void DrawSelectionHandles(const CPodArray* selectedPoints, int state, int pointKind);
  // The connection-point marks; the selected ones (by their third value)
  // in the selected state. The points may be null.
  virtual void DrawConnectionPoints(int state, const CPodArray* selectedPoints);
  // The marks without a selection and without the drawing's switch;
  // nothing for the excluded object.
  virtual void DrawConnectionPointsExcept(int state, const CMapObject* excluded);
  // The drag feedback, only while no drag is under way.
  virtual void DrawIdleFeedback(int style);
  // The exclusive-or feedback of the part m_DragPart names: the rubber
  // band of a line end, an attached object's ties to its topic, a cross
  // for an object of no size, or the drag and resize outlines.
  virtual void DrawDragPartFeedback();
  virtual void DrawExtraHandles(int state) {}
  // Clears the guide marks of glue that is gone and recomputes the extent
  // rectangle from the bounds, the frame when handles show, and 2 units.
  virtual void UpdateHandleState();
  virtual CMapObject* SetPageContext(CPageContext* context);
  // Joining or leaving a drag moves the page edit stamp on: a drag writes
  // the objects that take part in it without a batch.
  virtual void SetDragPart(int part) {
    if (part != m_DragPart) CPageEditStamp::Bump();
    m_DragPart = part;
  }
  // Widens the bounding corners toward the drawing's shadow offset.
  // Answers 1; a group answers 0 when none of its children has bounds.
  virtual int ComputeShadowRect();
  // Grows the box by the bounding corners; first takes them as they are.
  virtual void UnionBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first);
  // As UnionBounds, with the same result; a group gathers again only what
  // changed below it since it last gathered (see SetBoundsCorners).
  virtual void UnionChangedBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) {
    UnionBounds(minimum, maximum, first);
  }
  // Whether UnionBounds adds to the box: not for a group with no members
  // other than guides.
  virtual bool AddsToUnion() const { return true; }
  // Whether a group holds changes of its members' bounds not gathered yet.
  virtual bool HasUngatheredBounds() const { return false; }
  // The one way to change the cached page bounds (m_BoundsCorner1 and 2):
  // the group whose member list holds the object hears of the change, and
  // its own owner of it, so that a page's union gathers only the groups
  // below which something changed. Writing the same corners changes
  // nothing.
  void SetBoundsCorners(const CDoublePoint& corner1, const CDoublePoint& corner2);
  // Called by a group on the members it takes in and gives up.
  void SetBoundsOwner(CMapObject* group) { m_pBoundsOwner = group; }
  CMapObject* GetBoundsOwner() const { return m_pBoundsOwner; }
  // Whether the owner lists the object among its changed members.
  bool IsBoundsChangeNoted() const { return m_BoundsChangeNoted; }
  void SetBoundsChangeNoted(bool noted) { m_BoundsChangeNoted = noted; }
  // Tells the owner, once until it gathers, that the bounds are about to
  // change from what they are now.
  void ReportBoundsChange();
  // A group hears that member's bounds (what it added to the union when
  // the group last gathered: corner1 and corner2, or nothing without
  // adds) are about to change; false when the group takes no notes.
  virtual bool NoteMemberBoundsChange(CMapObject* member, const CDoublePoint& corner1, const CDoublePoint& corner2,
                                      bool adds) {
    return false;
  }
  // A group hears that member leaves its member list (or is destroyed).
  virtual void NoteMemberLeaving(CMapObject* member) {}
  // Stores the frame that maps the owning group's local frame to the page
  // (null: the identity). Groups and shapes pass it on.
  virtual void SetWorldTransform(const CPointTransform* transform);
  virtual void SetGroup(CMapObject* group) { m_pGroup = group; }
  // Re-expresses the placement in page terms for the new group and hands
  // the object over to it.
  virtual void MoveToGroup(CMapObject* group);
  // Unguards and clears with undo the placement cells, so that an inserted
  // object holds its present values.
  virtual void ReleasePlacementFormulas();
  // A box's transform cells lose their guards, so that they follow the
  // group the box now belongs to; the pin cells go to the batch again. A
  // line is left alone.
  void ReleaseTransformGuards();
  virtual void SetChildOffset(double x, double y) { m_LocalOffset = CDoublePoint(x, y); }
  virtual void ResetChildOffset();
  virtual void CountObjects(int& count) { ++count; }
  // Unties the object from its page and glue and centres a line on the
  // origin, so that it can be kept as a library item; formulas stay.
  virtual void DetachAsTemplate();
  virtual void UpdateGeometry() {}
  // UpdateGeometry, then ComputeShadowRect with nothing between: a shape's
  // bounds take its line ends as the paths were just cut for them.
  virtual void UpdateGeometryAndShadow() {
    UpdateGeometry();
    ComputeShadowRect();
  }
  // The page's id index hears of the new id.
  virtual void SetObjectId(int id);
  // The handle the pointer rests over, -1 for none; a group hands it to
  // its members.
  virtual void SetHoverMarker(int marker) { SetExtra(&CMapObjectExtras::m_HoverMarker, marker); }
  int GetHoverMarker() const { return PeekExtras().m_HoverMarker; }
  virtual void ClearStateFlags(UINT bits) { m_StateFlags &= ~bits; }
  virtual void SetStateFlags(UINT bits) { m_StateFlags |= bits; }
  // Read only: SetBoundsCorners writes them.
  virtual const CDoublePoint* GetBoundsCorner1() { return &m_BoundsCorner1; }
  virtual const CDoublePoint* GetBoundsCorner2() { return &m_BoundsCorner2; }
  // As UnionBounds, but 0 and the box untouched for an object hidden for
  // drawing or NonPrinting.
  virtual int UnionPrintableBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first);
  // Whether the object, shown and printable, meets the page rectangle
  // (edges touching count).
  virtual BOOL IntersectsRect(const CDoubleRect& rect);
  // Resets the cached values of the object's geometry rows; an object of
  // no geometry of its own has none.
  virtual void ResetGeometryRows() {}
  virtual int GetHitIndex() const { return m_HitIndex; }
  // The two bounding corners; answers 1.
  virtual int GetBounds(CDoublePoint& corner1, CDoublePoint& corner2);
  // GetBounds for a walk that merges the answer into a union already
  // holding low and high, as a group merges its members' (the smaller
  // value of each low edge, the larger of each high edge, a value that
  // merges nothing left out). Answers 0 only for an object that shows
  // nothing; 1 with corners that merge into low and high as the full
  // answer's do, and that are NaN where the full answer's are; or
  // kBoundsWithin, without working out whether the object shows anything,
  // when its full answer would be numbers inside low and high.
  static constexpr int kBoundsWithin = 2;
  // Asks the memory early for what a bounds walk of the object will read:
  // stage 0 the object's own lines; a group's higher stages its member
  // list (1), then its members' lines (2), each once the stage before has
  // had time to arrive. Changes nothing.
  virtual void PrefetchForBoundsWalk(int stage) const {
    if (stage == 0) PrefetchOwnLines();
  }
  void PrefetchOwnLines() const {
    read_ahead::ForRead(this);
    read_ahead::ForRead(&m_BoundsCorner1);
    read_ahead::ForRead(&m_BoundsCorner2);
  }
  virtual int GetBoundsBeyond(CDoublePoint& corner1, CDoublePoint& corner2, const CDoublePoint& low,
                              const CDoublePoint& high) {
    (void)low;
    (void)high;
    return GetBounds(corner1, corner2);
  }
  // The local point (x, y) through the pin, flips and Angle into the
  // owning group's frame, then through frame.
  virtual CDoublePoint* LocalToOuter(CDoublePoint* out, const CPointTransform* frame, double x, double y) const;
  // Whether LocalToOuter is CLocalToOuterPoints' mapping, which a caller
  // with many points may then set up once; an object that maps otherwise
  // overrides both.
  virtual bool MapsLocalPointsPlainly() const { return true; }
  // The inverse of LocalToOuter for the same frame.
  virtual CDoublePoint* OuterToLocal(CDoublePoint* out, const CPointTransform* frame, double x, double y) const;
  // Moves the side of the box that the drawing's shadow offset points to
  // by that offset when the object has a shadow; answers 1. boxes is read
  // by the group only: its children's frames instead of their geometry.
  virtual int OffsetByShadow(const CPointTransform* frame, CDoublePoint* minCorner, CDoublePoint* maxCorner,
                             int boxes);
  virtual void MoveFrameOrigin(const CDoublePoint& minimum, const CDoublePoint& maximum) {}
  // The base part of a copy: everything but glue, the topic tree, state
  // and bounds; proportional cells follow the copy's own size. Answers this.
  virtual CMapObject* CopyFrom(const CMapObject* source);
  virtual CMapObject* Clone() const = 0;
  // Takes over another object's base state, its id last; the connection
  // points and controls are dropped, not copied.
  virtual void CopyAttributesFrom(const CMapObject* other);
  // Deletes the selected connection points (kind 8) or control rows (kind
  // 9), last row first, recording undo 28 or 30; 1 when it ran.
  virtual int DeletePoints(const CPodArray& points, int kind);
  // Moves connection point index to a page point; nothing outside the rows.
  virtual void SetConnectionPointAt(const CDoublePoint& page, int index);
  // The kind's geometry, the shadow bounds, then the repaint area.
  virtual void RefreshGeometry();
  virtual void FitSizeToText(int flag) {}
  // Makes the text box follow its text: as wide as the text, as high as the
  // text wrapped at that width. Nothing without a text block.
  virtual void SetTextSizeFormulas();
  // Evaluates the text's origins and pins again from its size, for a text
  // whose size formulas were just rewritten; its owner then redraws it
  // there. Nothing without a text block or before its cells are compiled.
  void RefreshTextPlacement();
  // The document hands undo actions 7, 8 and 40 here; the base takes none.
  virtual int ApplyObjectUndo(CUndoAction* action) { return 0; }
  // Exchanges the values and glue of a line's begin and end; formulas
  // stay where they are.
  virtual void SwapEnds();
  // Re-express the placement cells relative to the owning group's size, or
  // back to plain values at page level.
  virtual void MakePositionRelativeToGroup();
  virtual void MakeSizeRelativeToGroup();
  // Inside a group the placement cells become group-relative again; a
  // line's transform follows its ends in every case.
  virtual void RewriteFormulasInGroup();
  // Shape points 0..7 from Width and Height.
  virtual void UpdateHandlePoints();
  // The nearest point of the frame's edges, for a point within the snap
  // bounds; 0 and out untouched otherwise.
  virtual int FindNearestOutlinePoint(const CDoublePoint& page, CDoublePoint& out);
  // The nearest connection point, edge middle or centre; on equal
  // distances the earlier in that order. 0 for a hidden object.
  virtual int FindNearestSnapPoint(const CDoublePoint& page, CDoublePoint& out);
  // Forces a proportional LocPinX or LocPinY to evaluate.
  virtual void RefreshLocalPin();
  virtual void UpdateRowSegments() {}
  virtual void UpdateRelationshipPath() {}
  virtual int NearestGeometryPoint(const CDoublePoint& page, CDoublePoint& out) { return 0; }
  // A connector recomputes its route between the objects its ends are
  // glued to; the registry calls it for the connectors it queued.
  virtual void RouteConnector() {}
  // Records undo 120 when asked and the undo list records; a group sets
  // its members first when withMembers is set. Answers the new layer.
  virtual int SetLayer(int layer, bool recordUndo, bool withMembers);
  // Mode 1 hidden, 2 on a locked layer, 3 either.
  virtual int IsHidden(int mode);
  virtual void SetHandlePointsInUse(int inUse);
  virtual CMapObject* HitTestBounds(const CDoublePoint* point, int mode);
  virtual CMapObject* HitTestBoundsSelectable(const CDoublePoint* point) { return HitTestBounds(point, 3); }
  virtual CMapObject* PickObject(const CDoublePoint* point) { return HitTestBounds(point, 3); }
  virtual int IsOnFrameEdge(CDoublePoint page);
  virtual int HitTestBox(CDoublePoint page);
  virtual CMapObject* HitTestText(const CDoublePoint& page) { return nullptr; }
  // The handle under a page point: TRUE with info filled, else FALSE and
  // info untouched. remember sets m_HitIndex (-1 first, then the raw index
  // of the hit); extra goes only to HitTestExtraHandles.
  virtual BOOL HitTest(const CDoublePoint* point, CHitInfo* info, void* extra, BOOL remember);
  virtual BOOL HitTestExtraHandles(const CDoublePoint* point, CHitInfo* info, void* extra, BOOL remember) {
    return FALSE;
  }
  virtual CMapObject* HitTestGeometry(const CDoublePoint& page) { return nullptr; }
  // The glue questions a line end asks a candidate target. Answers: an
  // index, -1 none, -2 the centre. The in/out point moves onto what was
  // found. The deep forms answer only for an object of the wanted
  // dimensionality (1 boxes, 0 lines) that is not the target named on entry,
  // and then name this object in target; groups ask their members.
  virtual int HitConnectionPoint(const CDoublePoint& page);
  // Connection point i when create is set and a row was really added, else
  // the shape point of a side middle.
  virtual int FindGlueTarget(CDoublePoint& page, int create);
  virtual int HitControlPoint(const CDoublePoint& groupPoint);
  virtual int FindConnectionPointAt(const CDoublePoint& page);
  virtual int FindGluePosition(CDoublePoint& page);
  virtual int FindConnectionPointAtDeep(const CDoublePoint& page, CMapObject*& target, int dimension);
  virtual int FindGluePositionDeep(const CDoublePoint& page, CMapObject*& target, int dimension);
  virtual int HitConnectionPointDeep(CDoublePoint& page, CMapObject*& target, int dimension);
  virtual int FindGlueTargetDeep(CDoublePoint& page, CMapObject*& target, int create, int dimension);
  virtual CMapObject* GetTextOwner() { return nullptr; }
  // A shape's text block; a group's last member that has one; else none.
  virtual IFormulaTextBlock* GetTextBlock(int flag);
  virtual CString GetText() { return CString(); }
  virtual IFormulaTextBlock* GetFormulaTextBlock() { return nullptr; }
  // The fonts of the text's character runs: CollectFonts looks each up by
  // id in source, CollectRunFonts by index in the drawing's table.
  virtual void CollectFonts(CFontMap& target, const CFontMap& source) {}
  virtual void CollectRunFonts(CFontMap& target, const CFontTable& source) {}
  virtual void RemapFonts(const CSortedIntMap& map) {}
  // Runs whose font index falls outside a list of fontCount fonts take
  // fallback; answers how many did.
  virtual int ClampRunFonts(int fontCount, int fallback) { return 0; }
  // A shape's ShowText cell; none for other kinds.
  virtual CCell* GetShowTextCell() { return nullptr; }
  virtual void RefreshTextFormula() {}
  // The three calls of a drag by m_DragPart, inside one undo step and
  // batch edit. arg is null, the objects moved or turned together, or the
  // topic a relationship being drawn starts at.
  virtual void PrepareDrag(void* arg);
  // point: the pointer's page point, the page displacement of a move, or
  // the angle of a turn in its x; toggle swaps the resize handles'
  // proportional rule.
  virtual void DragTo(const CDoublePoint& point, int toggle);
  // Hands the changed cells over, writes the resize frame back and glues
  // dropped line ends; answers 1.
  virtual int FinishDrag(void* reserved);
  // Adds the object's repaint area to the page context's dirty rectangle;
  // nothing without a context or before the bounds were computed.
  virtual void InvalidateArea();
  // The repaint before the pending updates: InvalidateArea, left out when
  // the area is in the dirty rectangle already (a group above added it
  // before its own updates) and the updates end in a repaint of their own.
  // Whether it repainted.
  bool InvalidateAreaBeforeUpdates();
  // Adds the page area of the handles shown under the tool.
  virtual void AddToolHandleArea(CDoubleRect& rect, int tool);
  virtual void AddVertexHandleArea(CDoubleRect& rect, int value) {}
  virtual void AddExtraHandleArea(CDoubleRect& rect, int tool) {}
  // Records in the state flags the updates a change of the cell needs;
  // 1 for the cells it knows.
  virtual int MarkCellChanged(CCell* cell);
  // Carries out the updates the state flags record, in a fixed order,
  // and clears them all.
  virtual void ApplyPendingUpdates();
  // Called for every changed object while a batch drains: glued ends
  // whose connection points were recalculated move onto them.
  virtual void UpdateGluedEndsInBatch();
  virtual void InvalidateConnectors();
  // Whether a page point lies on the segment a-b within the line's reach.
  virtual BOOL HitTestSegment(const CDoublePoint* point, const CDoublePoint* a, const CDoublePoint* b) const;
  // Storing: the object's hyperlink-page record (id, page flag, page name)
  // when it has a link of its own; a group then adds its members' records.
  // Loading writes and reads nothing: the document applies the records.
  virtual void SerializeHyperlinkExtras(CArchiveStream& ar);
  virtual int GetObjectId() const { return m_ObjectId; }
  // Appends one image-map area line for the object's rotated box; 1 when
  // a line was written. application is passed on, not read.
  virtual int WriteImageMapArea(CString& text, const CString& baseName, void* application,
                                const CHtmlExportOptions& options, const CDoublePoint& origin,
                                const CDoublePoint& scale);
  virtual void AppendText(CString& text) {}
  // The web-page export's description of the object: CR LF and the text of
  // every shown, printable shape with text, groups from their last member to
  // their first. That is what AppendText gives.
  virtual void AppendDescription(CString& description) { AppendText(description); }
  // Appends the object when it links to a document of ours ("PXD").
  virtual void CollectDocumentLinks(CMapObjectArray& list);
  virtual CMapObject* FindSelectable(bool backwards) { return this; }
  // The connection point on which children's branches start, made when
  // missing (undo 29); -1 for a guide line.
  virtual int GetBranchConnectionPoint();
  // Makes this topic the child of what its first control row is glued to;
  // a link that would close a ring is refused and leaves it without one.
  virtual void RestoreParentFromGlue();
  virtual CMapObject* GetTopicBody() { return nullptr; }
  // Whether a page point lies on the object for picking; a relationship
  // never does, a topic answers its branch box.
  virtual int ContainsPoint(const CDoublePoint& page);
  // The object itself when it is a symbol under the point.
  virtual CMapObject* FindSymbolAt(const CDoublePoint& page);
  // Enters symbols into a table indexed by element type - 25.
  virtual bool CollectSymbols(CMapObject** table, int count);
  virtual void OnControlsChanged() {}
  // The group writes its auto-number mark through the map operations.
  virtual int SetAutoNumberMark(IMapOperations* ops, const CString& text) { return 0; }
  virtual bool RemoveAutoNumberMark(IMapOperations* ops) { return false; }
  virtual CMapObject* FindMemberByElementType(int type) { return nullptr; }
  // The six line-format values; a group answers its first member's.
  virtual CLineFormat GetLineFormat() const;
  // The object's own link becomes a copy of other's own link, or goes.
  virtual void CopyHyperlinkFrom(const CMapObject& other);
  // Re-evaluate the cells proportional to Width (Begin) or Height (End)
  // that the batch has not recalculated yet, and announce them.
  virtual void ReglueBeginCells();
  virtual void ReglueEndCells();
  virtual void RewriteGeometryStartsAt(int section, double x1, double y1, double x2, double y2, int flag) {}
  virtual CDoublePoint GetRowPointOnPage(int section, int row) { return CDoublePoint(); }
  // Turns a line into a box or back (undo 65, and 117 for released whole
  // glue); 0 when nothing changes, else 1.
  virtual int SetIs2D(int is2D);
  // True for a connector routed smartly.
  virtual bool IsSmartConnector() const { return false; }
  virtual void OffsetRoute(double dx, double dy) {}
  virtual void PrepareRegroup() {}
  // Glues both ends again and keeps the page's connections in step; the
  // group's form serves its members. Nothing for flag 0.
  virtual void ReconnectEnds(int flag);
  // Ends glued to a target as a whole move onto the side points that face
  // the other end; inside a group the end cells become group-relative.
  virtual void FitEndsToShapes();
  virtual void SetRouteStyleCode(int code) {}
  virtual int GetRouteStyleCode() const { return 0; }
  // Every character run one step along the font-size list, larger when
  // larger is non-zero.
  virtual void StepFontSize(int larger);

  // Geometry of the shape kinds, answered by the shape: sections and rows
  // count from 0 here; out of range answers -1, 0 or null.
  virtual int GetGeometrySectionCount() const { return 0; }
  // The row's cell 0 (X) to 5 (D), null when the row has none.
  virtual CCell* GetGeometryRowCell(int section, int row, int cellNumber) { return nullptr; }
  virtual CCell* GetGeometrySectionCell(int section, GeometrySectionCell which) { return nullptr; }
  virtual CGeometryRow* GetGeometryRow(int section, int row) { return nullptr; }
  virtual void SetGeometryEditMode(int mode) {
    if (mode != m_GeometryEditMode) CPageEditStamp::Bump();
    m_GeometryEditMode = mode;
  }

  // Shape editing: splitting a closed outline along another shape's
  // sections into new shapes (0 when nothing was made), and a copy that
  // draws the outline twice (none). Only shapes answer.
  virtual BOOL SplitBySection(CShapeObject* other, CPtrArray* newShapes) { return 0; }
  virtual CMapObject* MakeDoubleOutline() { return nullptr; }

  // The members of a group, counted from 0; other kinds have none.
  virtual int GetMemberCount() const { return 0; }
  virtual CMapObject* GetMember(int index) const { return nullptr; }
  // Members are inserted and removed by index; false for other kinds and
  // for an index outside the list.
  virtual bool InsertMember(int index, CMapObject* member) { return false; }
  virtual bool RemoveMember(int index) { return false; }
  // The members at places (rising, none twice, all inside the list) leave
  // together, the others keeping their order: one pass over the list where
  // taking them out one by one shifts it for each. False, with nothing
  // changed, for other kinds and for places that do not fit.
  virtual bool RemoveMembers(const std::vector<int>& places);
  // Whether member is in the member list, as a walk of it answers; member
  // is only compared, so it may already be gone. Groups answer without the
  // walk.
  virtual bool HasMember(const CMapObject* member) const;
  // Whether places rise, none twice, all within a list of count members.
  static bool PlacesFit(const std::vector<int>& places, int count);
  // The members that are guide lines, in member order, where the group
  // keeps that list; null where only a walk of the members tells.
  virtual const std::vector<CMapObject*>* GetGuideMembers() const { return nullptr; }
  // What the registry asks of a connector that it prunes.
  virtual bool HoldsToTarget(CMapObject* target, int value) { return true; }

  // ======== Non-virtual operations ========

  // ---- Kind, ids and the page ----
  CMapObject* GetOwningGroup() const { return m_pGroup; }
  CPageContext* GetPageContext() const { return m_pPageContext; }
  // Moves on whenever an object changes the page context it draws through
  // or a group gains a member: a view that bound its page's objects to its
  // own context binds them again only after it moved.
  static std::uint64_t PageBindingEpoch();
  static void NoteBindingChange();
  // A new context unsettles the object and every group above it.
  void AssignPageContext(CPageContext* context);
  // The group and every group above it hand their context down again.
  void UnsettleContexts();
  // Writes the extent rectangle; a change reaches every group above, whose
  // union of their members' extents no longer holds.
  void SetExtentRect(const CDoubleRect& rect);
  // This group's members changed: its union, and every one above, is
  // worked out again when next asked.
  void ForgetMembersExtent();
  // Told, as a group, that member (one level below) changed its extent or
  // its members'; every group above is told in turn.
  virtual void MemberExtentChanged(const CMapObject* /*member*/) {}
  // Groups enter and leave the set the walks up from a member may step on.
  static void NoteGroupLives(const CMapObject* group, bool lives);
  // A handle that stands for the object in 32-bit fields (item references,
  // hidden formula operands); ended by the destructor.
  int GetHandle();
  static CMapObject* FromHandle(int handle);
  int GetGeometryEditMode() const { return m_GeometryEditMode; }
  UINT GetStateFlags() const { return m_StateFlags; }

  // ---- Cells ----
  CShapeCellBlock* GetTransformCells() { return &m_Cells; }
  double GetLocPinX() const { return m_Cells.LocPinX.GetValue(); }
  double GetLocPinY() const { return m_Cells.LocPinY.GetValue(); }
  int Is2D() const { return m_Is2D; }
  // Brings what every call of a drain's rounds reads first (the object's
  // class and page, whether it is 2D) into the cache ahead of the call.
  void ReadAheadForBatch() const {
    read_ahead::ForRead(this);
    read_ahead::ForRead(&m_Is2D);
  }
  int GetConnectionPointCount() const { return m_ConnectionPoints.GetSize(); }
  CConnectionPointRow* GetConnectionPoint(int index) const;
  int GetControlRowCount() const { return m_ControlRows.GetSize(); }
  CControlRow* GetControlRow(int index) const;
  int GetVariableCount() const { return PeekExtras().m_Variables.GetSize(); }
  CVariableRow* GetVariable(int index) const;
  int GetActionCount() const { return PeekExtras().m_Actions.GetSize(); }
  CActionRow* GetAction(int index) const;
  // Appends a row, which the object then owns.
  void AddConnectionPoint(CConnectionPointRow* row) { m_ConnectionPoints.Add(row); }
  void AddControlRow(CControlRow* row) { m_ControlRows.Add(row); }
  void AddVariable(CVariableRow* row) { Extras().m_Variables.Add(row); }
  void AddAction(CActionRow* row) { Extras().m_Actions.Add(row); }

  // ---- Type word ----
  int GetElementType() const { return static_cast<int>((m_TypeWord >> 16) & 0xFFFF); }
  void SetElementType(int type);
  bool IsAttached() const { return GetElementType() == 24; }
  bool IsBranchTopic() const { return GetElementType() >= 2 && GetElementType() <= 17; }
  UINT GetDisplayFlags() const { return m_TypeWord & 0xFF; }

  // ---- Frames ----
  // The object's own record: Origin, Angle and the flip signs; answers 1.
  int GetTransform(CPointTransform* out) const;
  CDoublePoint* LocalToWorld(CDoublePoint* out, CDoublePoint local) const;
  CDoublePoint* WorldToLocal(CDoublePoint* out, CDoublePoint page) const;
  POINT* LocalToDevice(POINT* out, CDoublePoint local) const;
  // The four device corners of the local box (0, 0)-(Width, Height),
  // moved by (dx, dy) local units, in drawing order.
  void LocalBoxToDevice(POINT corners[4], double dx = 0.0, double dy = 0.0) const;
  // The frame that maps this object's local frame to the page: what a
  // group passes on to its members.
  CPointTransform GetLocalFrame() const;
  // Moves the pin to a page point without moving the object.
  void MovePinTo(CDoublePoint pagePoint);
  // Sets plain-valued OriginX/OriginY from the local pin.
  void PlacePin();

  // ---- Cell writers ----
  // A formula becomes a plain value keeping its value (undo 106 when asked
  // and the formula is the user's), unless plain already or guarded.
  void ClearCellFormula(CCell* cell, int recordUndo);
  // The cell becomes base × (its value / base value), recording undo 106
  // for a user formula; a base below 0.0001 clears the formula instead.
  void SetCellProportional(CCell* cell, CCell* baseCell);
  // 0 for a guarded cell; else records undo 106, clears and sets the value.
  int ClearCellFormulaSetValue(CCell* cell, double value);
  // The cell proportional cells of this object follow: Height for LocPinY,
  // the Y cells of connection points and controls and YDyn; else Width.
  CCell* GetProportionalBase(const CCell* cell);
  // Records undo 106 with the cell's present state when the undo list of
  // the object's drawing records.
  void RecordCellUndo(CCell* cell);
  // The object the first "ObjID" of a formula names, searched from the
  // page's root group.
  CMapObject* FindFormulaTarget(const CString& formula) const;
  // Drops the registered references of a formula cell.
  void NotifyCellChanged(CCell* cell);
  void NotifyCellsChanged(std::vector<CCell*> cells);
  // Writes one cell's formula chosen by kind 1..14 from its present value.
  void ResetCellFormulaByKind(CCell* cell, int kind);
  // Position and size cells re-expressed against the owning group's size.
  void MakeScaleFormulas();
  // The formula of a control row's X or Y cell from its behaviour.
  void MakeControlFormulas(int index, int isX);

  // ---- Line transform formulas ----
  // A line's Width, Angle and pin follow its ends; nothing for a box.
  void WriteLineTransformFormulas();

  // ---- Format edits ----
  // Each wraps its setter with the repaint, shadow-bounds and layout steps
  // the change needs; undo actions 69..80 are applied through them. Values
  // are taken whole, so undo of a value above 255 restores it.
  void ApplyLinePattern(int pattern);
  void ApplyLineWeight(int weight);
  void ApplyLineColor(int colour);
  void ApplyLineBegin(int type);
  void ApplyLineEnd(int type);
  void ApplyLineEndSize(int size);
  void ApplyShadow(int pattern);
  void ApplyShadowColor(int colour);
  void ApplyShadowPatColor(int colour);
  void ApplyFillPatColor(int colour);
  void ApplyFillPattern(int pattern);
  // Stops the fill colour following a formula (undo 106) unless guarded.
  void ApplyFillColor(int colour);
  // Auto-number marks, element type 22 and symbols keep their format.
  bool IsFormatProtected() const;
  // Plain sizes times the drawing scale; a line's plain spans about their
  // midpoint.
  void ApplyDrawingScale();

  // ---- Delta edits ----
  bool CanResizeWidth();
  bool CanResizeHeight();
  bool CanMoveX();
  bool CanMoveY();
  bool CanRotate();
  // Grows a box by dw, dh keeping the far side (anchor -1), the middle (0)
  // or the near side (other) in place; a refused dimension keeps its size.
  // Non-zero when something changed (undo 13).
  int ResizeBy(double dw, double dh, int anchorX, int anchorY);
  // Moves the pin by dx, dy where allowed (undo 42).
  void MoveBy(double dx, double dy);
  // Turns by a relative angle (undo 11).
  void RotateBy(double turn);
  // A point of the drag frame through the flips, Angle and the frame's
  // origin, then through then (none: the owning group's frame).
  CDoublePoint* FrameToPage(CDoublePoint* out, const CPointTransform* then, double x, double y) const;

  // ---- Drags ----
  // A page point in the drag frame's own coordinates: the inverse of
  // FrameToPage through m_WorldTransform.
  CDoublePoint* PageToFrame(CDoublePoint* out, double x, double y) const;

  // ---- Point nudges and selection frames ----
  // Where resize handle handle goes for an arrow-key step (dx, dy); its
  // present page position when it may not move.
  CDoublePoint NudgeHandlePosition(const double delta[2], int handle);
  CDoublePoint NudgeControlPosition(const double delta[2], int row);
  // The frame in a solid red pen: a topic's text frame, else the outline.
  void DrawTopicFrame();
  // The paths of the object, its attached objects and its subtree.
  void DrawSubtreePaths();
  // ---- Control rows and control points ----
  // Indexes from undo data or callers outside the rows do nothing (the
  // moves), answer the point unchanged (ComputeControlTarget) or null/-1.
  void MoveControlPoint(double dx, double dy, int index);
  // The page point where control row index lands when dragged to page.
  CDoublePoint ComputeControlTarget(const CDoublePoint& page, int index);
  // Records undo 108 (X) or 109 (Y) with the old behaviour.
  void SetControlBehaviour(int index, int value, int isX);
  // Null, and -1, when memory runs out.
  static CControlRow* CreateControlRow();
  int InsertControlRow(int index);
  // Append a row with undo 31, 29, 33 and 35: 1, or the variable's index.
  int AddControlRow();
  int AddConnectionPoint();
  int AddVariableRow();
  int AddActionRow();
  // The apply side of the row undo actions. An insert takes the row when
  // it answers true; a remove hands the row back (null outside the rows,
  // and for a connection point deleted on request).
  bool InsertControlRowAt(CControlRow* row, int index);
  CControlRow* RemoveControlRowAt(int index);
  bool InsertConnectionPointRow(CConnectionPointRow* row, int index);
  CConnectionPointRow* RemoveConnectionPointRow(int index, int deleteRow);
  bool InsertVariableRowAt(CVariableRow* row, int index);
  CVariableRow* RemoveVariableRowAt(int index);
  bool InsertActionRowAt(CActionRow* row, int index);
  CActionRow* RemoveActionRowAt(int index);

  // ---- Pending updates and undo helpers ----
  int GetIndexInGroup() const;
  void SetIndexInGroup(int index);
  void ToggleConnectType(int end);

  // ---- Topic tree ----
  CMapObject* GetParent() const { return m_pParent; }
  CMapObject* GetRoot();
  void UpdateLevels();
  bool IsAncestorOf(const CMapObject* other) const;
  // false, and nothing changed, when the link would make an object its own
  // ancestor.
  bool AddChild(CMapObject* child, bool fixOrder, CMapObject* after);
  bool AddChildNoUndo(CMapObject* child, bool fixOrder) { return AddChild(child, fixOrder, nullptr); }
  void RemoveChild(CMapObject* child);
  void DetachFromTree();
  void CollectDescendants(CMapObjectArray& out) const;
  CMapObject* GetSibling(CMapObject* top, bool backwards);
  CMapObject* GetTopLevelGroup() const;

  // ---- Hanging topics and gluing control points ----
  // Glues the first control row to the parent's branch connection point
  // (to point, from 0, where the parent has it) and ties the second to it;
  // batch opens and closes a batch edit. The topic goes beneath its parent
  // in their group unless keepPlace: an undo record gives back the glue
  // alone, the places in the group come back through their own records.
  void GlueToConnectionPoint(CMapObject* parent, bool batch, int point = -1, bool keepPlace = false);
  // The connection point of parent (from 0) the first control row is glued
  // to by the glue formula, -1 when it is not.
  int GetBranchGluePoint(const CMapObject* parent) const;
  // Places the end of a branch just hung on parent.
  void PlaceBranch(CMapObject* parent);
  // Moves control row 2 to a page point and ties it to row 1.
  void SetControlOffsetFormulas(CDoublePoint page, CMapObject* parent);
  // Glues a control row to a sibling's connection point or to guides at
  // its position, while glue is on.
  void GlueControlPoint(CControlRow* row);
  // The guide kind answers its direction flag: non-zero for a horizontal
  // guide, whose position is its OriginY.
  virtual int IsHorizontalGuide() const { return 0; }
  // Glues a control row to connection point index (from 0) of target; a
  // topic's first row also hangs the topic on target.
  void GlueControlToConnectionPoint(CMapObject* target, int index, CControlRow* row);

  // ---- Attached objects and symbols ----
  // Attaches to target (element type 24), or detaches for null (element
  // type 0); fixOrder draws the object beneath the first topic of its
  // group, recording undo 118.
  void SetAttachedTo(CMapObject* target, bool fixOrder);
  // False when obj is already in the list / was not in it.
  bool AddAttached(CMapObject* obj);
  bool RemoveAttached(CMapObject* obj);
  // Position cells holding plain values become formulas that keep their
  // offset from the topic's branch end and mirror with its side.
  bool FollowAttachTarget();
  void DrawAttachmentLinks();
  void ExtendTopicBounds(double* left, double* top, double* right, double* bottom);
  // range is (top, bottom); first takes the first box as it is.
  void GetSubtreeExtent(double range[2], bool& first);
  // Priority 1..3 of the first priority symbol, 0 when none.
  BYTE GetPrioritySymbol();
  // 1..9 of the first number symbol, 10 when none.
  int GetNumberSymbol();

  // ---- Branch order and navigation ----
  // The children; re-sorted by the places of their branches when reorder
  // is asked for and there are two or more.
  CMapObjectArray& ArrangeChildren(bool reorder);
  // Labels the subtree "1", "1.2", ... in branch order; nothing without ops.
  void ApplyAutoNumbering(IMapOperations* ops, int number, CString prefix);
  void RemoveAutoNumbering(IMapOperations* ops);
  // The object to select for arrow key 37..40; itself when none.
  CMapObject* FindObjectInDirection(int key);

  // ---- Topic boxes and handle points ----
  // A branch topic whose group holds the members and control rows that its
  // element type needs; a damaged one from a file answers as no topic.
  bool IsIntactTopic() const;
  // A topic's box for layout, picking and navigation; other objects leave
  // box untouched.
  void GetBranchGeometry(CDoubleRect& box);
  // The height of the topic's box (0 for other objects) and two parts of
  // it; either pointer may be null.
  double SplitTopicHeight(double* first, double* second);
  // Handle 0..7 of the box (0 left top, counter-clockwise to 7 centre top)
  // on the page, or in relativeTo's local frame; (0, 0) outside 0..7.
  CDoublePoint GetHandlePoint(int index, CMapObject* relativeTo);
  // The topmost entry of list at a page point that is not skip and not
  // hidden; null when there is none.
  static CMapObject* FindChildAt(const CMapObjectArray& list, const CDoublePoint& point, CMapObject* skip);
  // The object's rectangle in device pixels, at least one pixel wide and
  // high.
  void GetDeviceBounds(RECT* rect);
  // The text box in pixels; 20 high and 400 wide without a text block.
  int GetTextHeightInPixels(int resolution);
  int GetTextWidthInPixels(int resolution);
  // The connection point row whose X and Y cells these are; -1 when none.
  int FindConnectionPoint(CCell* xCell, CCell* yCell);

  // ---- Glue bookkeeping the registry calls ----
  // Detaches the ends (1 begin, 2 end, 3 both) that are glued to target,
  // recording undo 113/114; false when an end glued to target was not
  // among the ends given.
  bool RecordReferenceChange(CMapObject* target, int ends);
  // Undo 113 (end 0) and 114 (end 1): the glue comes back and the page
  // knows the connection again. Null, and nothing changed, when the
  // record's target is gone.
  CMapObject* RestoreGlue(const CGlueUndoRecord* record, int end);
  // Undo 18: the end (0 begin, else end) lets go and goes to a point of
  // the owning group's frame.
  CMapObject* SetEndPointUnglued(CDoublePoint point, int end);

  // ---- Connection points, line-end glue and connector sides ----
  // Deletes every connection-point (control) row with its cells.
  void ReleaseConnectionPoints();
  void ReleaseControlRows();
  // The point an end glued as a whole sits on: the middle of the box (of
  // a branch topic's box), on the page or in the owning group's frame.
  CDoublePoint GetCentre(bool inGroupCoordinates);
  // Decides what the ends name by flags are glued to: 1 the begin, 2 the
  // end, 4 targets may add a connection point at a side middle, 8 an end on
  // a target's centre is glued to the target as a whole. Only the end
  // cells' values change.
  void ConnectEnds(int flags);
  // Side points are the shape points 1, 3, 5, 7 (a branch topic's box
  // middles); side codes 1 left, 2 right, 4 top, 8 bottom, in page
  // directions. Called on a line glued as a whole at both ends.
  void ChooseConnectorSides(int* beginIndex, int* endIndex);
  // Called on a target: the side point for the end glued to it, given the
  // line's other end and the object there (may be null).
  int ChooseSideToward(const CDoublePoint& page, CMapObject* other);
  int NearestSidePoint(const CDoublePoint& page);
  void NearestSidePair(int* beginIndex, int* endIndex);
  CDoubleRect GetSideBox();
  int GetSidePoint(int side);
  // Side a of target, or side b when a neighbour blocks the corridor from
  // a to the other target's side c while none blocks the one from b.
  int ChooseFreeSide(CMapObject* target, const CMapObjectArray& targetNeighbours, CMapObject* other,
                     const CMapObjectArray& otherNeighbours, int a, int b, int c);
  // One overlap class each, B lying beside A and reaching past a corner.
  void ChooseSidesLeftHigh(CMapObject* a, CMapObject* b, const CMapObjectArray& neighboursA,
                           const CMapObjectArray& neighboursB, const CDoubleRect& boxA, const CDoubleRect& boxB,
                           int* indexA, int* indexB, double tolerance);
  void ChooseSidesLeftLow(CMapObject* a, CMapObject* b, const CMapObjectArray& neighboursA,
                          const CMapObjectArray& neighboursB, const CDoubleRect& boxA, const CDoubleRect& boxB,
                          int* indexA, int* indexB, double tolerance);
  void ChooseSidesAboveLeft(CMapObject* a, CMapObject* b, const CMapObjectArray& neighboursA,
                            const CMapObjectArray& neighboursB, const CDoubleRect& boxA, const CDoubleRect& boxB,
                            int* indexA, int* indexB, double tolerance);
  void ChooseSidesAboveRight(CMapObject* a, CMapObject* b, const CMapObjectArray& neighboursA,
                             const CMapObjectArray& neighboursB, const CDoubleRect& boxA, const CDoubleRect& boxB,
                             int* indexA, int* indexB, double tolerance);
  // A relationship's sides follow its topics' branches and keep away from
  // the central theme; nothing unless both ends are glued.
  void ChooseRelationshipSides(int* beginIndex, int* endIndex);
  // Side codes for a topic at one end and another object at the other.
  void ChooseSidesTopicToObject(CMapObject* topic, const CDoubleRect& topicBox, int flags,
                                const CDoubleRect& otherBox, int* topicSide, int* otherSide);

  // ---- Protection and display flags ----
  // Each sets (non-zero) or clears one bit, leaves the rest of the word
  // as it was and repaints; the caller records the undo.
  void SetLockWidth(int on);
  void SetLockHeight(int on);
  void SetLockMoveX(int on);
  void SetLockMoveY(int on);
  void SetLockDelete(int on);
  void SetLockAspect(int on);
  void SetLockBegin(int on);
  void SetLockEnd(int on);
  void SetLockVertex(int on);
  void SetLockCalcWH(int on);
  void SetShowShapeHandles(int on);
  void SetShowControlHandles(int on);
  void SetShowAlignBox(int on);
  void SetNonPrinting(int on);
  // 1: the size becomes plain values (Height only for a line); any other
  // value re-expresses it against the owning group's size.
  void SetResizeBehaviour(int value);
  // The undo codes of these setters (51 to 64, 67, 119): the value such an
  // action keeps (the bit as 0 or 1, or the resize behaviour), -1 for any
  // other code; and the setter an action of that code calls with its data,
  // false for any other code.
  int GetFlagUndoValue(int code) const;
  bool ApplyFlagUndo(int code, int value);
  // What a protection or behaviour command does to one object: records the
  // code with the present value while the undo list records, then sets.
  void ChangeFlagWithUndo(int code, int value);

  // ---- Double-click action and link page ----
  int GetActionTarget() const { return PeekExtras().m_DblClickArg; }
  void SetActionTarget(int pageId) { SetExtra(&CMapObjectExtras::m_DblClickArg, pageId); }
  // The page id of the object's own link; -1 without a link, as 0 is a
  // page id.
  int GetHyperlinkPage() const;
  // Creates no link.
  void SetHyperlinkPage(int page);

  // ---- Hyperlinks ----
  // The object's own link, else for a topic its text figure's; null when
  // neither has one.
  CHyperlink* GetHyperlink();
  // Installs a link made from text (kind -1: detected from the text) on
  // the object, or on a topic's text figure with a copy on its body, and
  // makes a double click follow it.
  void SetHyperlinkFromText(const CString& text, int kind);
  CString GetHyperlinkTip();
  // The address the HTML outline writes for the link, unescaped; empty for
  // a target that is neither a web, mail, FTP or file address nor a
  // relative path.
  CString GetHyperlinkAddress();
  void DrawLinkIcon();
  // The object when the point (or the context's hit rectangle) meets its
  // link icon; with snap the point moves to the icon's centre.
  CMapObject* HitTestLinkIcon(CDoublePoint& point, bool snap);
  // The text figure of a topic (the owner of its text block); null for
  // other objects.
  CMapObject* GetTextFigure();

  // ---- Image-map areas ----
  // HREF, TITLE and ALT from the nearest usable link and tip text, every
  // value escaped; 1 when there is something to write.
  int BuildAreaAttributes(CString& attributes, const CString& baseName, void* application,
                          const CHtmlExportOptions& options);
  // 1 for a page link whose page is not at one of the positions.
  int IsLinkToSkippedPage(const CHyperlink* link, const int* pagePositions, int count) const;
  // The object whose hyperlink applies to this one, searching the owning
  // groups up to stop; null when none has one.
  CMapObject* FindLinkedObject(CMapObject* stop);

  // ---- Note icon, symbols and outline cells ----
  bool HasNote() const;
  void DrawNoteIcon();
  CMapObject* HitTestNoteIcon(CDoublePoint& point, bool snap);
  // Sizes in screen pixels of the note and of the link's target text laid
  // out in the outline font at a width; cell.right and cell.bottom are set.
  void MeasureNoteText(RECT& cell, int width);
  void MeasureLinkText(RECT& cell, int width);
  // The symbols of the topic body side by side, at resolution dots per inch.
  void MeasureSymbols(int resolution, RECT& cell);
  void DrawNoteText(CGdiOutputDevice* device, const RECT& cell);
  void DrawLinkText(CGdiOutputDevice* device, const RECT& cell);
  // Draws each symbol through a page context of its own for the device;
  // the symbols and the process-wide current context end as they were.
  void DrawSymbols(CGdiOutputDevice* device, const RECT& cell);

  // ---- Copies, utilities, points, guides, bounds and connector snapshots ----
  // The page box of the frame's four corners through the given frame.
  void GetCornerBounds(const CPointTransform* frame, CDoublePoint* minCorner, CDoublePoint* maxCorner) const;
  // A central theme's picture brought to a smaller side of at least 100 and
  // a larger side of at most 500 scale units, keeping its proportions.
  void FitCentralThemeImage();
  // Moves a control point to a page point, recording undo 112; with batch
  // set inside a batch edit of its own.
  void MoveControlPointTo(CDoublePoint pagePoint, int index, bool batch);
  // Marks the shape points within two device pixels of x (mode 1) or y
  // (mode 2) as lying on a guide.
  void MarkHandlesOnGuide(double x, double y, int mode);
  // Whether a page point lies in the bounds widened by the snap distance,
  // borders included.
  int IsInSnapBounds(const CDoublePoint& page);
  // A record of the end or origin formulas and glue that a cancelled drag
  // puts back; the caller owns it.
  std::unique_ptr<CConnectorSnapshot> TakeConnectorSnapshot();
  void RestoreConnectorSnapshot(const CConnectorSnapshot& snapshot);
  // 0 for a line glued at both ends to objects of the list, which carry it
  // along; else 1.
  int IsMovedIndependently(const CMapObjectArray& objects) const;

  // ---- Static data ----
  // The dotted pen the selection drawing selects; made on first use.
  static HPEN GetSelectionPen();

 public:
  // Members keep the names that the file formats and the other kinds use.
  //
  // Two walks pass over every object of a large page, and on a large page
  // each object they reach is out of the cache: a batch's drain (the
  // pending updates, the glued ends, the repaint of where the object was
  // and where it ends) and every repaint, which asks each object whether
  // it draws, whether it has connection points and whether it has a note.
  // The fields they read come first, next to the object's table pointer,
  // in the order the drain reads them, then those of the repaint's
  // questions, then the frame, the handle points and the transform cells
  // the drain's repaint works the extent out from: the few cache lines
  // from the start to the end of the cells, instead of a dozen spread over
  // the object. The paint's read-ahead (CPaintReadAhead.cpp) takes the
  // first 192 bytes for its questions.
  CPageContext* m_pPageContext = nullptr;
  // The pending-update bits (PendingUpdate) and other per-kind ones.
  UINT m_StateFlags = 0;
  // The object's place, plus one, in the list of changed objects of the
  // batch that last listed it (see CReferenceRegistry::ChangedPlaceOf);
  // 0 for none.
  std::uint32_t m_ChangedListPlace = 0;
  int m_Is2D = 1;
  UINT m_TypeWord = 7;
  CMapObject* m_pGroup = nullptr;
  bool m_MembersExtentKnown = false;
  // A group whose every object below draws through its own page context,
  // as its last hand-down left them: handing the same context down again
  // has nothing to do. A group above one that is not settled is not
  // settled either, so the walk up that unsettles stops at the first one.
  bool m_ContextsSettled = false;
  // Whether the outline shows the topic's children: a view state of the
  // outline, never archived, so every topic starts expanded.
  BYTE m_Expanded = 1;
  int m_LayerIndex = -1;
  // Written only through SetBoundsCorners (a group's own gathering
  // aside), so that the owning groups hear of every change.
  CDoublePoint m_BoundsCorner1;
  CDoublePoint m_BoundsCorner2;
  CDoubleRect m_ExtentRect;
  CSlimArray<CConnectionPointRow*, CConnectionPointRow*> m_ConnectionPoints;
  // A group's union of its drawable members' extents and whether it still
  // holds (kept by CGroupObject; here so that a member's change can reach
  // the groups above it without asking their kind).
  CDoubleRect m_MembersExtent;

 private:
  // Among the head fields: whether an object has a note is one of the
  // repaint's questions, and most objects answer it from this pointer.
  std::unique_ptr<CMapObjectExtras> m_pExtras;

 public:
  CPointTransform m_WorldTransform;
  CDoublePoint m_LocalOffset;
  CShapePointArray m_ShapePoints;
  CShapeCellBlock m_Cells;
  // The rest in no order that matters to speed.
  int m_DragPart = -1;
  int m_ObjectId = 0;
  int m_TreeLevel = 0;
  // Where the object last stood in its owning group's member list: walks
  // from member to member ask each object its place, and a scan of the list
  // at every step made a walk of a large page quadratic. Checked before
  // use, so a stale one only costs a scan.
  mutable int m_IndexHint = -1;
  CHyperlink* m_pHyperlink = nullptr;
  CMapObject* m_pAttachedTo = nullptr;
  CMapObjectArray* m_pAttachedObjects = nullptr;
  int m_Protection = 0;
  int m_ResizeBehaviour = 2;
  int m_DblClickAction = 1;
  int m_HitIndex = -1;
  CSlimArray<CControlRow*, CControlRow*> m_ControlRows;
  CMapObjectArray m_Children;
  CMapObject* m_pParent = nullptr;
  // The line-end cells, made on first use: whatever changes them, takes
  // their address or compiles them asks for them so. Once made they stay
  // until the object goes, as cells held by value did, so that a pointer
  // to one (a registry entry, an undo record, a handle) never outlives it.
  CLineEndCells& LineEnds() { return m_pLineEnds != nullptr ? *m_pLineEnds : MakeLineEnds(); }
  // For reading alone: an object that has none reads as a set just made.
  const CLineEndCells& PeekLineEnds() const { return m_pLineEnds != nullptr ? *m_pLineEnds : UnmadeLineEnds(); }
  bool HasLineEnds() const { return m_pLineEnds != nullptr; }
  // For tests: every object built from now on makes its line ends at once,
  // as objects always held them, so that a run can be compared with one
  // that makes them on first use.
  static void SetLineEndsMadeWhenBuilt(bool made);
  // The rarely set fields, made on first use; for writing them, or for
  // what a caller keeps a pointer into.
  CMapObjectExtras& Extras() { return m_pExtras != nullptr ? *m_pExtras : MakeExtras(); }
  // For reading alone: an object that has none reads as a set just made.
  const CMapObjectExtras& PeekExtras() const { return m_pExtras != nullptr ? *m_pExtras : UnmadeExtras(); }
  bool HasExtras() const { return m_pExtras != nullptr; }
  // Writes one of them, making the set only for a value other than the one
  // an object without a set reads.
  template <class T, class V>
  void SetExtra(T CMapObjectExtras::*field, V&& value) {
    if (m_pExtras == nullptr && UnmadeExtras().*field == value) return;
    Extras().*field = std::forward<V>(value);
  }
  // For tests: every object built from now on makes them at once, so that
  // a run can be compared with one that makes them on first use.
  static void SetExtrasMadeWhenBuilt(bool made);
  int m_ConnectTypeBegin = 0;
  int m_ConnectTypeEnd = 0;
  int m_GlueIndexBegin = -1;
  int m_GlueIndexEnd = -1;

 protected:
  // Whether the glue-loss rule holds for a cell of control row 1.
  bool IsGlueLossCell(const CCell* cell) const;
  // The owning group's frame → page for members: group frame composed
  // with the group's own world transform.
  static CPointTransform FrameOfGroup(const CMapObject* group);
  // A group whose stored bounds were written from outside its gathering
  // gathers all its members the next time.
  virtual void ForgetGatheredBounds() {}

 private:
  CMapObject* m_pBoundsOwner = nullptr;
  bool m_BoundsChangeNoted = false;
  int m_Handle = 0;
  std::unique_ptr<CLineEndCells> m_pLineEnds;
  CLineEndCells& MakeLineEnds();
  CMapObjectExtras& MakeExtras();
  static const CMapObjectExtras& UnmadeExtras();
  // The cells every object without line ends reads as; never changed.
  static const CLineEndCells& UnmadeLineEnds();
  // The local pin moves to a page point; MovePinTo's second half.
  void MoveLocalPinTo(CDoublePoint pagePoint);
  // Leaves the page, the tree, attachments and glue partners so that no
  // pointer to this object survives it.
  void ForgetEverywhere();
  // Drags: the end of a resize, and a moved branch topic's second control
  // point tied to its first again.
  void WriteBackDragFrame();
  void KeepBranchBesideStart(CMapObject* parent);
  // MirrorX and MirrorY: the same steps on the one axis's cells.
  void MirrorAcross(double axis, const CCell& flip, CDoubleCell& origin, CDoubleCell& begin, CDoubleCell& end);

 public:
  // What the paint of a shape reads beyond the head fields, last of all so
  // that it shares its cache lines with the shape's own paint fields that
  // follow it. The fill cell comes first: a cell's value is its last field.
  CByteCell FillForegnd{15};
  BYTE m_FillPatColor = 0;
  BYTE m_ShadowColor = 0;
  BYTE m_ShadowPatColor = 15;
  BYTE m_LineColor = 0;
  int m_FillPattern = 1;
  int m_ShadowPattern = 0;
  int m_LinePattern = 1;
  int m_LineWeight = 1;
  int m_LineBegin = 0;
  int m_LineEnd = 0;
  int m_LineEndSize = 2;
  int m_GeometryEditMode = -1;
  CMapObject* m_pGluedBegin = nullptr;
  CMapObject* m_pGluedEnd = nullptr;
};
