// The base of every object on a page: its transform, line, fill and glue
// cells, its section rows, its place in groups and in the topic tree.
#pragma once

#include "core/CCell.h"
#include "core/CDoublePoint.h"
#include "core/CDoubleRect.h"
#include "core/CPointTransform.h"
#include "objects/mapobject/CArchivable.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/base/CArray.h"
#include "platform/base/CGeometry.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CGeometryRow;
class CMapObject;
class CPageContext;
class IFormulaTextBlock;

class CMapObjectArray : public CArray<CMapObject*, CMapObject*> {};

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

// Pending-update bits of the state flags that this class sets.
constexpr UINT UpdateSizeChanged = 0x20;
constexpr UINT UpdatePinPlacement = 1u << 12;

// Which of a geometry section's own cells.
enum class GeometrySectionCell { Visible, Filled };

class CMapObject : public CArchivable {
 public:
  CMapObject();
  ~CMapObject() override;
  CMapObject(const CMapObject&) = delete;
  CMapObject& operator=(const CMapObject&) = delete;

  // The base defaults, shared by the constructors.
  void Reset();

  // ---- Kind ----
  // 0 the bare base, 1 group, 2 shape, 3 raster picture, 4 guide,
  // 5 connector, 6 OLE object, 7 vector picture.
  virtual int GetType() const { return 0; }
  virtual CMapObject* Clone() const = 0;
  virtual void InitDblClickAction() { m_DblClickAction = 1; }
  int GetDblClickAction() const { return m_DblClickAction; }

  // ---- Groups, ids and the page ----
  CMapObject* GetOwningGroup() const { return m_pGroup; }
  virtual void SetGroup(CMapObject* group) { m_pGroup = group; }
  // The members of a group, counted from 0 here; other kinds have none.
  virtual int GetMemberCount() const { return 0; }
  virtual CMapObject* GetMember(int index) const { return nullptr; }
  CPageContext* GetPageContext() const { return m_pPageContext; }
  virtual CMapObject* SetPageContext(CPageContext* context);
  int GetObjectId() const { return m_ObjectId; }
  virtual void SetObjectId(int id) { m_ObjectId = id; }
  // This object when its id is id; groups also search their members.
  virtual CMapObject* FindObjectById(int id);
  // Inserts the id before the first element that is not smaller.
  virtual void InsertObjectId(CArray<int, int>& ids) const;
  // Gives the id back to, or takes it back from, the page's free ids.
  virtual void ReleaseObjectId();
  virtual void ReclaimObjectId();
  // A handle that stands for the object in 32-bit fields (item references,
  // hidden formula operands); ended by the destructor.
  int GetHandle();
  static CMapObject* FromHandle(int handle);

  // ---- Cells that formulas name ----
  CShapeCellBlock* GetTransformCells() { return &m_Cells; }
  double GetLocPinX() const { return m_Cells.LocPinX.GetValue(); }
  double GetLocPinY() const { return m_Cells.LocPinY.GetValue(); }
  int Is2D() const { return m_Is2D; }
  // A shape's ShowText cell; none for other kinds.
  virtual CCell* GetShowTextCell() { return nullptr; }
  // A shape's text block; a group's last member's with flag 0; else none.
  virtual IFormulaTextBlock* GetTextBlock(int flag);
  // Geometry sections of a shape; other kinds have none. Sections and rows
  // count from 0 here; out of range answers -1, 0 or null.
  virtual int GetGeometrySectionCount() const { return 0; }
  virtual int GetGeometryRowCount(int section) const { return -1; }
  virtual int GetGeometryRowType(int section, int row) const { return 0; }
  // The row's cell 0 (X) to 5 (D), null when the row has none.
  virtual CCell* GetGeometryRowCell(int section, int row, int cellNumber) { return nullptr; }
  virtual CCell* GetGeometrySectionCell(int section, GeometrySectionCell which) { return nullptr; }
  // True for a connector routed smartly; the connector class answers, every
  // other kind is not one.
  virtual bool IsSmartConnector() const { return false; }
  int GetConnectionPointCount() const { return m_ConnectionPoints.GetSize(); }
  CConnectionPointRow* GetConnectionPoint(int index) const;
  int GetControlRowCount() const { return m_ControlRows.GetSize(); }
  CControlRow* GetControlRow(int index) const;
  int GetVariableCount() const { return m_Variables.GetSize(); }
  CVariableRow* GetVariable(int index) const;
  int GetActionCount() const { return m_Actions.GetSize(); }
  CActionRow* GetAction(int index) const;
  // Appends a row, which the object then owns.
  void AddConnectionPoint(CConnectionPointRow* row) { m_ConnectionPoints.Add(row); }
  void AddControlRow(CControlRow* row) { m_ControlRows.Add(row); }
  void AddVariable(CVariableRow* row) { m_Variables.Add(row); }
  void AddAction(CActionRow* row) { m_Actions.Add(row); }
  // Deletes every section row.
  virtual void ReleaseRows();

  // A shape's geometry row, sections and rows counted from 0; none for
  // other kinds or outside the range.
  virtual CGeometryRow* GetGeometryRow(int section, int row) { return nullptr; }

  // ---- Frames ----
  // The offset of the local origin from the pin, normally (-LocPinX, -LocPinY).
  virtual void SetOrigin(double x, double y) { m_LocalOffset = CDoublePoint(x, y); }
  CDoublePoint GetOrigin() const { return m_LocalOffset; }
  // The placement in the parent's frame: the pin as offset, Angle and the flip signs.
  CPointTransform GetTransform() const;
  // Stores the transform from the parent's frame to the page (null: the
  // identity) and hands every member the transform of this object's frame.
  virtual void SetParentTransform(const CPointTransform* transform);
  const CPointTransform& GetParentTransform() const { return m_ParentTransform; }
  // Local point to page point through the origin offset, flips, Angle, pin
  // and the parent transform; WorldToLocal is its inverse.
  CDoublePoint LocalToWorld(CDoublePoint local) const;
  CDoublePoint WorldToLocal(CDoublePoint world) const;
  // The centre in local coordinates: (Width/2, Height/2) for the base.
  virtual CDoublePoint GetCenter() const;
  // Re-expresses a cell that was just given a plain value, by the update
  // kind the cell lookup reported; kinds that keep no relation do nothing.
  virtual void ReexpressCell(CCell* cell, int updateKind) {}

  // ---- Cell changes ----
  // Sets the pending-update bits that a change of the cell requires.
  virtual int OnCellChanged(CCell* cell);
  // Called when nothing refers to the cell any more; Width and Height keep
  // their mark.
  virtual void ClearReferencedFlag(CCell* cell);
  // A formula becomes a plain value keeping its value, unless the cell is a
  // plain value already or its formula was written with "=".
  void ClearCellFormula(CCell* cell, bool recordUndo);
  // Drops what the cell's formula registered in its page's registry.
  void UnregisterCellReferences(CCell* cell);

  // ---- What the reference registry and the page call ----
  // Called once for every changed object when a batch drains; a line
  // renews the connections of the ends that moved.
  virtual void FollowGluedEnds() {}
  // A connector in the reroute queue recomputes its route between the
  // objects its ends are glued to.
  virtual void RerouteGluedLine() {}
  // Whether the connector still holds to target; the registry prunes the
  // connectors that answer false.
  virtual bool HoldsToTarget(CMapObject* target, int value) { return true; }
  // Detaches the ends (1 begin, 2 end, 3 both) that are glued to target;
  // false when an end glued to target was not among the ends given.
  bool RecordReferenceChange(CMapObject* target, int ends);
  // With first set, copies the stored bounding box into the points and
  // clears first; otherwise widens the points to include the box.
  virtual void AccumulateBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first);
  virtual void SetGeometryEditMode(int mode) { m_GeometryEditMode = mode; }
  int GetGeometryEditMode() const { return m_GeometryEditMode; }
  virtual void SetStateFlags(UINT bits) { m_StateFlags |= bits; }
  virtual void ClearStateFlags(UINT bits) { m_StateFlags &= ~bits; }
  UINT GetStateFlags() const { return m_StateFlags; }

  // ---- Type word ----
  int GetElementType() const { return static_cast<int>((m_TypeWord >> 16) & 0xFFFF); }
  void SetElementType(int type);
  bool IsAttached() const { return GetElementType() == 24; }
  UINT GetDisplayFlags() const { return m_TypeWord & 0xFF; }

 public:
  // Members keep the names that the file formats and the other kinds use.
  CMapObject* m_pAttachedTo = nullptr;
  CMapObjectArray* m_pAttachedObjects = nullptr;
  RECT m_DeviceRect{};
  CDoubleRect m_ExtentRect;
  int m_LinePattern = 1;
  int m_LineWeight = 1;
  BYTE m_LineColor = 0;
  int m_LineBegin = 0;
  int m_LineEnd = 0;
  int m_LineEndSize = 2;
  int m_Protection = 0;
  UINT m_TypeWord = 7;
  int m_ResizeBehaviour = 2;
  int m_DblClickAction = 1;
  int m_DblClickArg = -1;
  CString m_DblClickText;
  CString m_Description;
  int m_LayerIndex = -1;
  CDoublePoint m_LocalOffset;
  double m_DragFrameWidth = 0.0;
  double m_DragFrameHeight = 0.0;
  CDoublePoint m_DragFrameOrigin;
  CPointTransform m_WorldTransform;
  CPointTransform m_ParentTransform;
  CMapObject* m_pGroup = nullptr;
  CPageContext* m_pPageContext = nullptr;
  CArray<CConnectionPointRow*, CConnectionPointRow*> m_ConnectionPoints;
  CArray<CControlRow*, CControlRow*> m_ControlRows;
  CArray<CVariableRow*, CVariableRow*> m_Variables;
  CArray<CActionRow*, CActionRow*> m_Actions;
  int m_HitIndex = -1;
  CShapeCellBlock m_Cells;
  // The fill format record.
  CByteCell FillForegnd{15};
  BYTE m_FillPatColor = 0;
  BYTE m_ShadowColor = 0;
  BYTE m_ShadowPatColor = 15;
  int m_FillPattern = 1;
  int m_ShadowPattern = 0;
  int m_DragPart = -1;
  CDoublePoint m_BoundsCorner1;
  CDoublePoint m_BoundsCorner2;
  int m_ObjectId = 0;
  UINT m_StateFlags = 0;
  int m_ArchiveWord1 = -1;
  int m_ArchiveWord2 = 0;
  int m_TreeLevel = 0;
  CMapObjectArray m_Children;
  CMapObject* m_pParent = nullptr;
  CDoubleCell BeginX;
  CDoubleCell BeginY;
  CDoubleCell EndX;
  CDoubleCell EndY;
  CLinkCell ConnectBegin;
  CLinkCell ConnectBeginY;
  CLinkCell ConnectEnd;
  CLinkCell ConnectEndY;
  int m_ConnectTypeBegin = 0;
  int m_ConnectTypeEnd = 0;
  CMapObject* m_pGluedBegin = nullptr;
  CMapObject* m_pGluedEnd = nullptr;
  int m_GlueIndexBegin = -1;
  int m_GlueIndexEnd = -1;
  int m_Is2D = 1;
  int m_ImportIndex = 0xFFFF;
  CDoublePoint m_TextSizePoint1;
  CDoublePoint m_TextSizePoint2;
  int m_GeometryEditMode = -1;

 private:
  int m_Handle = 0;
};
