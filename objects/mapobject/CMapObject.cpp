// The base map object: construction, reset and destruction, row ownership,
// ids and handles, and the one-line base bodies of the virtual operations.
#include "objects/mapobject/CMapObject.h"

#include <atomic>
#include <cstring>

#include "core/CDrawing.h"
#include "core/CFontMap.h"
#include "core/CHandleTable.h"
#include "core/CMapPage.h"
#include "core/CPointerMap.h"
#include "core/CPageContext.h"
#include "core/CReferenceRegistry.h"
#include "core/GeometryHelpers.h"
#include "core/PageEditStamp.h"
#include "platform/gdi/GdiFunctions.h"

namespace {
template <class Row>
Row* RowAt(const CSlimArray<Row*, Row*>& rows, int index) {
  return index >= 0 && index < rows.GetSize() ? rows[index] : nullptr;
}

template <class Row>
void DeleteRows(CSlimArray<Row*, Row*>& rows) {
  for (int i = 0; i < rows.GetSize(); ++i) delete rows[i];
  rows.RemoveAll();
}

double DrawingScaleOf(CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  return scale != nullptr ? scale->GetValue() : 1.0;
}

// Writes a value unless the cell's formula is guarded.
void SetUnlessGuarded(CCell& cell, double value) {
  if (!cell.HasState(CellUserFormula)) cell.SetDouble(value);
}

// The selection pen lives until exit; the drawing layer's handle table is
// never destroyed, so deleting the pen at exit is always safe.
struct SelectionPen {
  SelectionPen() : pen(CreatePen(PS_DOT, 1, RGB(14, 173, 201))) {}
  ~SelectionPen() {
    if (pen != nullptr) DeleteObject(pen);
  }
  HPEN pen;
};
}  // namespace

namespace {
bool g_LineEndsMadeWhenBuilt = false;
bool g_ExtrasMadeWhenBuilt = false;
}  // namespace

void CMapObject::SetLineEndsMadeWhenBuilt(bool made) { g_LineEndsMadeWhenBuilt = made; }

void CMapObject::SetExtrasMadeWhenBuilt(bool made) { g_ExtrasMadeWhenBuilt = made; }

CMapObject::CMapObject() {
  if (g_ExtrasMadeWhenBuilt) MakeExtras();
  Reset();
  if (g_LineEndsMadeWhenBuilt) MakeLineEnds();
}

CMapObject::CMapObject(CMapObject* group, const CDoublePoint& pos) {
  if (!FillForegnd.HasState(CellUserFormula)) FillForegnd.SetValue(15);
  AssignPageContext(group != nullptr ? group->GetPageContext() : nullptr);
  CMapPage* page = m_pPageContext != nullptr ? m_pPageContext->GetCurrentPage() : nullptr;
  m_ObjectId = page != nullptr ? page->NewObjectId() : 0;
  m_pGroup = group;
  const double scale = DrawingScaleOf(m_pPageContext);
  SetUnlessGuarded(m_Cells.Width, scale * 1.0);
  SetUnlessGuarded(m_Cells.Height, scale * 1.0);
  if (g_ExtrasMadeWhenBuilt) MakeExtras();
  SetExtra(&CMapObjectExtras::m_ArchiveWord1, -1);
  SetExtra(&CMapObjectExtras::m_ArchiveWord2, 0);
  CDoublePoint origin = pos;
  if (group != nullptr) group->WorldToLocal(&origin, pos);
  SetUnlessGuarded(m_Cells.OriginX, origin.x);
  SetUnlessGuarded(m_Cells.OriginY, origin.y);
  m_LocalOffset = CDoublePoint();
  SetUnlessGuarded(m_Cells.Angle, 0.0);
  if (group != nullptr) m_WorldTransform = FrameOfGroup(group);
  m_DragPart = 8;
  Reset();
  m_Cells.LocPinX.SetScaledReference(&m_Cells.Width, 0.5);
  m_Cells.LocPinY.SetScaledReference(&m_Cells.Height, 0.5);
  m_StateFlags |= PendingUpdate::UpdatePinPlacement;
  m_ConnectTypeBegin = 0;
  m_ConnectTypeEnd = 0;
  SetExtra(&CMapObjectExtras::m_ImportIndex, 0xFFFF);
  if (g_LineEndsMadeWhenBuilt) MakeLineEnds();
}

const CLineEndCells& CMapObject::UnmadeLineEnds() {
  // Made once and never destroyed: objects of static lifetime may read it
  // after any static table is gone.
  static const auto* unmade = new CLineEndCells;
  return *unmade;
}

CLineEndCells& CMapObject::MakeLineEnds() {
  m_pLineEnds = std::make_unique<CLineEndCells>();
  return *m_pLineEnds;
}

const CMapObjectExtras& CMapObject::UnmadeExtras() {
  // Never destroyed, as the unmade line ends.
  static const auto* unmade = new CMapObjectExtras;
  return *unmade;
}

CMapObjectExtras& CMapObject::MakeExtras() {
  m_pExtras = std::make_unique<CMapObjectExtras>();
  return *m_pExtras;
}

CMapObject::~CMapObject() {
  ForgetEverywhere();
  // The base version: a kind's override is gone by the time the base
  // destructor runs.
  CMapObject::ReleaseRows();
  m_ShapePoints.SetSize(0);
  if (m_pExtras != nullptr) {
    delete m_pExtras->m_pFontMap;
    m_pExtras->m_pFontMap = nullptr;
  }
  if (m_pAttachedObjects != nullptr) {
    // The attached objects belong to their own groups.
    m_pAttachedObjects->RemoveAll();
    delete m_pAttachedObjects;
  }
  if (m_Handle != 0) ObjectHandleTable().Release(m_Handle);
}

void CMapObject::ForgetEverywhere() {
  // Objects attached to this one lose their target; this one leaves its
  // target's list.
  if (m_pAttachedObjects != nullptr) {
    for (int i = 0; i < m_pAttachedObjects->GetSize(); ++i) {
      if (CMapObject* attached = (*m_pAttachedObjects)[i]; attached != nullptr && attached->m_pAttachedTo == this)
        attached->m_pAttachedTo = nullptr;
    }
  }
  if (m_pAttachedTo != nullptr && m_pAttachedTo->m_pAttachedObjects != nullptr) {
    CMapObjectArray& list = *m_pAttachedTo->m_pAttachedObjects;
    for (int i = list.GetSize() - 1; i >= 0; --i)
      if (list[i] == this) list.RemoveAt(i);
  }
  m_pAttachedTo = nullptr;
  if (m_pBoundsOwner != nullptr) m_pBoundsOwner->NoteMemberLeaving(this);
  DetachFromTree();
  // Objects may outlive the context or page they were bound to; only a
  // registry still there is told.
  if (CPageContext::IsLive(m_pPageContext)) {
    m_pPageContext->RemoveFocusMember(this);
    if (CReferenceRegistry* registry = m_pPageContext->LiveRegistryOf(this)) {
      // Lines glued to this object let go of it before its entries go.
      registry->RemoveConnectionsTo(this);
      registry->ForgetObject(this);
    }
  }
}

void CMapObject::Reset() {
  SetExtra(&CMapObjectExtras::m_pFontMap, nullptr);
  SetExtentRect(CDoubleRect());
  m_LayerIndex = -1;
  m_HitIndex = -1;
  m_TypeWord = 7;
  m_Protection = 0;
  m_ResizeBehaviour = 2;
  InitDblClickAction();
  if (m_pExtras != nullptr) {
    m_pExtras->m_DblClickText.Empty();
    m_pExtras->m_Description.Empty();
    m_pExtras->m_DblClickArg = -1;
  }
  m_pHyperlink = nullptr;
  // A kind that resets twice (the line constructor) must still hold
  // exactly the eight handle points. One step: every object of a page
  // comes through here, and growing point by point made four blocks.
  if (m_ShapePoints.GetSize() < 8) m_ShapePoints.SetSize(8);
  m_StateFlags = 0;
  m_Cells.Width.AddKindMarks(CellReferenced);
  m_Cells.Height.AddKindMarks(CellReferenced);
  if (m_pPageContext != nullptr) {
    if (CDrawing* drawing = m_pPageContext->GetDrawing()) {
      const CLineFormat& line = drawing->m_DefaultLine;
      m_LinePattern = line.LinePattern;
      m_LineWeight = line.LineWeight;
      m_LineColor = line.LineColor;
      m_LineBegin = line.LineBegin;
      m_LineEnd = line.LineEnd;
      m_LineEndSize = line.LineEndSize;
      const CFillFormat& fill = drawing->m_DefaultFill;
      FillForegnd.CopyFrom(fill.FillForegnd);
      m_FillPatColor = fill.m_FillPatColor;
      m_ShadowColor = fill.m_ShadowColor;
      m_ShadowPatColor = fill.m_ShadowPatColor;
      m_FillPattern = fill.m_FillPattern;
      m_ShadowPattern = fill.m_ShadowPattern;
    }
  }
  m_Is2D = 1;
  m_pGluedBegin = nullptr;
  m_pGluedEnd = nullptr;
  m_GlueIndexBegin = -1;
  m_GlueIndexEnd = -1;
  m_ConnectTypeBegin = 0;
  m_ConnectTypeEnd = 0;
  SetExtra(&CMapObjectExtras::m_ImportIndex, 0xFFFF);
  m_pAttachedTo = nullptr;
  m_pAttachedObjects = nullptr;
  m_TreeLevel = 0;
  m_pParent = nullptr;
}

HPEN CMapObject::GetSelectionPen() {
  static SelectionPen pen;
  return pen.pen;
}

namespace {
std::atomic<std::uint64_t> g_bindingEpoch{0};
}  // namespace

std::uint64_t CMapObject::PageBindingEpoch() { return g_bindingEpoch.load(std::memory_order_relaxed); }

void CMapObject::NoteBindingChange() { g_bindingEpoch.fetch_add(1, std::memory_order_relaxed); }

void CMapObject::AssignPageContext(CPageContext* context) {
  if (m_pPageContext == context) return;
  m_pPageContext = context;
  // The snap area follows the new context's zoom.
  CPageEditStamp::Bump();
  NoteBindingChange();
  UnsettleContexts();
}

void CMapObject::UnsettleContexts() {
  m_ContextsSettled = false;
  // The bounds owner is the group that holds the object now, cleared when
  // it leaves: the walk never steps onto a group that let it go.
  for (CMapObject* group = m_pBoundsOwner; group != nullptr && group->m_ContextsSettled;
       group = group->m_pBoundsOwner)
    group->m_ContextsSettled = false;
}

namespace {
// Objects that left their group (into undo steps, carriers, the clipboard)
// keep naming it after it may be gone, so the walk up only steps onto
// groups that still exist.
// Every group alive, each its own value. Asked at every step up from an
// object whose extent changed, thousands of times in a batch that moves a
// large map: a flat table costs one cache miss a question where a
// node-based set cost two or three.
CPointerMap<const CMapObject, const CMapObject>& LiveGroups() {
  static CPointerMap<const CMapObject, const CMapObject> groups;
  return groups;
}

// A group that still holds the member as its bounds owner has not let it
// go, and so exists; only a group the member merely names is looked up, a
// cache miss a step in a batch that moves a large map.
bool GroupLives(const CMapObject* member, const CMapObject* group) {
  return member->GetBoundsOwner() == group || LiveGroups().Find(group) != nullptr;
}

void ForgetUpFrom(CMapObject* member) {
  CMapObject* group = member->GetOwningGroup();
  // A bound on the steps, should the chain ever loop.
  for (int steps = 0; group != nullptr && steps < 256 && GroupLives(member, group); ++steps) {
    group->m_MembersExtentKnown = false;
    group->MemberExtentChanged(member);
    member = group;
    group = group->GetOwningGroup();
  }
}
}  // namespace

void CMapObject::NoteGroupLives(const CMapObject* group, bool lives) {
  if (lives) {
    if (LiveGroups().Find(group) == nullptr) LiveGroups().Insert(group, group);
  } else {
    LiveGroups().Erase(group);
  }
}

void CMapObject::SetExtentRect(const CDoubleRect& rect) {
  if (m_ExtentRect == rect) return;
  m_ExtentRect = rect;
  ForgetUpFrom(this);
}

void CMapObject::ForgetMembersExtent() {
  m_MembersExtentKnown = false;
  ForgetUpFrom(this);
}

CMapObject* CMapObject::SetPageContext(CPageContext* context) {
  AssignPageContext(context);
  return this;
}

CMapObject* CMapObject::FindObjectById(int id) { return id == m_ObjectId ? this : nullptr; }

void CMapObject::InsertObjectId(CDWordArray& ids) const {
  int at = 0;
  while (at < ids.GetSize() && static_cast<int>(ids[at]) <= m_ObjectId) ++at;
  ids.InsertAt(at, static_cast<DWORD>(m_ObjectId));
}

int CMapObject::ReleaseObjectId() {
  return m_pPageContext != nullptr ? m_pPageContext->AddFreeId(m_ObjectId, this) : -1;
}

void CMapObject::ReclaimObjectId() {
  if (m_pPageContext != nullptr) m_pPageContext->RemoveFreeId(m_ObjectId, this);
}

int CMapObject::GetHandle() {
  if (m_Handle == 0) m_Handle = ObjectHandleTable().Register(this);
  return m_Handle;
}

CMapObject* CMapObject::FromHandle(int handle) { return static_cast<CMapObject*>(ObjectHandleTable().Resolve(handle)); }

IFormulaTextBlock* CMapObject::GetTextBlock(int) { return nullptr; }

CConnectionPointRow* CMapObject::GetConnectionPoint(int index) const { return RowAt(m_ConnectionPoints, index); }

CControlRow* CMapObject::GetControlRow(int index) const { return RowAt(m_ControlRows, index); }

CVariableRow* CMapObject::GetVariable(int index) const { return RowAt(PeekExtras().m_Variables, index); }

CActionRow* CMapObject::GetAction(int index) const { return RowAt(PeekExtras().m_Actions, index); }

void CMapObject::ReleaseRows() {
  DeleteRows(m_ConnectionPoints);
  DeleteRows(m_ControlRows);
  if (m_pExtras != nullptr) {
    DeleteRows(m_pExtras->m_Variables);
    DeleteRows(m_pExtras->m_Actions);
  }
  delete m_pHyperlink;
  m_pHyperlink = nullptr;
}

void CMapObject::Clear() {
  ReleaseRows();
  m_ShapePoints.SetSize(0);
}

void CMapObject::ClearReferencedFlag(CCell* cell) {
  if (cell == nullptr || cell == &m_Cells.Width || cell == &m_Cells.Height) return;
  cell->ClearKindMarks(CellReferenced);
}

void CMapObject::SetElementType(int type) { m_TypeWord = (m_TypeWord & 0xFFFFu) | (static_cast<UINT>(type) << 16); }

CDoublePoint CMapObject::GetLocalCentre() const {
  return CDoublePoint(m_Cells.Width.GetValue() / 2.0, m_Cells.Height.GetValue() / 2.0);
}

void CMapObject::ToggleFlipX() {
  if (m_Cells.FlipX.HasState(CellUserFormula)) return;
  m_Cells.FlipX.SetValue(m_Cells.FlipX.IsTrue() ? 0 : 1);
  m_Cells.FlipX.SetStateBits(CellEvaluated);
}

void CMapObject::ToggleFlipY() {
  if (m_Cells.FlipY.HasState(CellUserFormula)) return;
  m_Cells.FlipY.SetValue(m_Cells.FlipY.IsTrue() ? 0 : 1);
  m_Cells.FlipY.SetStateBits(CellEvaluated);
}

CLineFormat CMapObject::GetLineFormat() const {
  CLineFormat format;
  format.LinePattern = m_LinePattern;
  format.LineWeight = m_LineWeight;
  format.LineColor = m_LineColor;
  format.LineBegin = m_LineBegin;
  format.LineEnd = m_LineEnd;
  format.LineEndSize = m_LineEndSize;
  return format;
}

namespace {
bool SameBits(const CDoublePoint& a, const CDoublePoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

void CMapObject::SetBoundsCorners(const CDoublePoint& corner1, const CDoublePoint& corner2) {
  if (SameBits(corner1, m_BoundsCorner1) && SameBits(corner2, m_BoundsCorner2)) return;
  // The snap area of the outline is the bounds widened.
  CPageEditStamp::Bump();
  ReportBoundsChange();
  m_BoundsCorner1 = corner1;
  m_BoundsCorner2 = corner2;
  ForgetGatheredBounds();
}

void CMapObject::ReportBoundsChange() {
  if (m_BoundsChangeNoted || m_pBoundsOwner == nullptr) return;
  if (m_pBoundsOwner->NoteMemberBoundsChange(this, m_BoundsCorner1, m_BoundsCorner2, AddsToUnion()))
    m_BoundsChangeNoted = true;
}

void CMapObject::UnionBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) {
  if (first) {
    minimum = m_BoundsCorner1;
    maximum = m_BoundsCorner2;
    first = false;
    return;
  }
  // Corners in order on an axis add as a group's do, the first to the
  // lower edge and the second to the upper: a box with zeros of two signs
  // there then adds what shadow rectangles, kept edges and noted changes
  // take from it. Corners out of order, or not numbers, add both to each.
  const auto add = [](double low, double high, double& lower, double& upper) {
    if (low <= high) {
      if (low < lower) lower = low;
      if (high > upper) upper = high;
      return;
    }
    for (const double value : {low, high}) {
      if (value < lower) lower = value;
      if (value > upper) upper = value;
    }
  };
  add(m_BoundsCorner1.x, m_BoundsCorner2.x, minimum.x, maximum.x);
  add(m_BoundsCorner1.y, m_BoundsCorner2.y, minimum.y, maximum.y);
}
