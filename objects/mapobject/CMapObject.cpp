// The base map object: defaults, ownership of rows, ids and the cell
// services that formulas and the registry call.
#include "objects/mapobject/CMapObject.h"

#include "core/CHandleTable.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"

namespace {
template <class Row>
Row* RowAt(const CArray<Row*, Row*>& rows, int index) {
  return index >= 0 && index < rows.GetSize() ? rows[index] : nullptr;
}

template <class Row>
void DeleteRows(CArray<Row*, Row*>& rows) {
  for (int i = 0; i < rows.GetSize(); ++i) delete rows[i];
  rows.RemoveAll();
}
}  // namespace

CMapObject::CMapObject() { Reset(); }

CMapObject::~CMapObject() {
  // The rows are released through the base version: a kind's override is
  // gone by the time the base destructor runs.
  CMapObject::ReleaseRows();
  if (m_pAttachedObjects != nullptr) {
    // The attached objects belong to their own groups.
    m_pAttachedObjects->RemoveAll();
    delete m_pAttachedObjects;
  }
  if (m_Handle != 0) ObjectHandleTable().Release(m_Handle);
}

void CMapObject::Reset() {
  m_DeviceRect = RECT{};
  m_ExtentRect = CDoubleRect();
  m_LayerIndex = -1;
  m_HitIndex = -1;
  m_TypeWord = 7;
  m_Protection = 0;
  m_ResizeBehaviour = 2;
  InitDblClickAction();
  m_DblClickText.Empty();
  m_Description.Empty();
  m_DblClickArg = -1;
  m_StateFlags = 0;
  m_Cells.Width.AddKindMarks(CellReferenced);
  m_Cells.Height.AddKindMarks(CellReferenced);
  m_Is2D = 1;
  m_pGluedBegin = nullptr;
  m_pGluedEnd = nullptr;
  m_GlueIndexBegin = -1;
  m_GlueIndexEnd = -1;
  m_ConnectTypeBegin = 0;
  m_ConnectTypeEnd = 0;
  m_ImportIndex = 0xFFFF;
  m_pAttachedTo = nullptr;
  m_pAttachedObjects = nullptr;
  m_TreeLevel = 0;
  m_pParent = nullptr;
}

CMapObject* CMapObject::SetPageContext(CPageContext* context) {
  m_pPageContext = context;
  return this;
}

CMapObject* CMapObject::FindObjectById(int id) { return id == m_ObjectId ? this : nullptr; }

void CMapObject::InsertObjectId(CArray<int, int>& ids) const {
  int at = 0;
  while (at < ids.GetSize() && ids[at] < m_ObjectId) ++at;
  ids.InsertAt(at, m_ObjectId);
}

void CMapObject::ReleaseObjectId() {
  if (m_pPageContext != nullptr) m_pPageContext->AddFreeId(m_ObjectId, this);
}

void CMapObject::ReclaimObjectId() {
  if (m_pPageContext != nullptr) m_pPageContext->RemoveFreeId(m_ObjectId, this);
}

int CMapObject::GetHandle() {
  if (m_Handle == 0) m_Handle = ObjectHandleTable().Register(this);
  return m_Handle;
}

CMapObject* CMapObject::FromHandle(int handle) {
  return static_cast<CMapObject*>(ObjectHandleTable().Resolve(handle));
}

IFormulaTextBlock* CMapObject::GetTextBlock(int) { return nullptr; }

CConnectionPointRow* CMapObject::GetConnectionPoint(int index) const { return RowAt(m_ConnectionPoints, index); }

CControlRow* CMapObject::GetControlRow(int index) const { return RowAt(m_ControlRows, index); }

CVariableRow* CMapObject::GetVariable(int index) const { return RowAt(m_Variables, index); }

CActionRow* CMapObject::GetAction(int index) const { return RowAt(m_Actions, index); }

void CMapObject::ReleaseRows() {
  DeleteRows(m_ConnectionPoints);
  DeleteRows(m_ControlRows);
  DeleteRows(m_Variables);
  DeleteRows(m_Actions);
}

int CMapObject::OnCellChanged(CCell* cell) {
  if (cell == &m_Cells.Width || cell == &m_Cells.Height) SetStateFlags(UpdateSizeChanged);
  return 0;
}

void CMapObject::ClearReferencedFlag(CCell* cell) {
  if (cell == nullptr || cell == &m_Cells.Width || cell == &m_Cells.Height) return;
  cell->ClearKindMarks(CellReferenced);
}

void CMapObject::ClearCellFormula(CCell* cell, bool) {
  if (cell == nullptr || cell->HasKind(CellPlainValue)) return;
  const CString& formula = cell->GetFormula();
  if (!formula.IsEmpty() && formula[0] == '=') return;
  cell->ClearFormula();
}

void CMapObject::UnregisterCellReferences(CCell* cell) {
  if (cell == nullptr || cell->HasKind(CellScaledReference | CellPlainValue)) return;
  if (m_pPageContext != nullptr) m_pPageContext->UnregisterReferencesOf(cell, this);
}

void CMapObject::SetElementType(int type) {
  m_TypeWord = (m_TypeWord & 0xFFFFu) | (static_cast<UINT>(type) << 16);
}

bool CMapObject::RecordReferenceChange(CMapObject* target, int ends) {
  bool detachedAll = true;
  if (target != nullptr && m_pGluedBegin == target) {
    if ((ends & 1) != 0) {
      m_pGluedBegin = nullptr;
      m_GlueIndexBegin = -1;
      ConnectBegin.SetLinkedCell(nullptr);
      ConnectBeginY.SetLinkedCell(nullptr);
    } else {
      detachedAll = false;
    }
  }
  if (target != nullptr && m_pGluedEnd == target) {
    if ((ends & 2) != 0) {
      m_pGluedEnd = nullptr;
      m_GlueIndexEnd = -1;
      ConnectEnd.SetLinkedCell(nullptr);
      ConnectEndY.SetLinkedCell(nullptr);
    } else {
      detachedAll = false;
    }
  }
  return detachedAll;
}

void CMapObject::AccumulateBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) {
  if (first) {
    minimum = m_BoundsCorner1;
    maximum = m_BoundsCorner2;
    first = false;
    return;
  }
  const CDoublePoint* corners[] = {&m_BoundsCorner1, &m_BoundsCorner2};
  for (const CDoublePoint* corner : corners) {
    if (corner->x < minimum.x) minimum.x = corner->x;
    if (corner->y < minimum.y) minimum.y = corner->y;
    if (corner->x > maximum.x) maximum.x = corner->x;
    if (corner->y > maximum.y) maximum.y = corner->y;
  }
}

CPointTransform CMapObject::GetTransform() const {
  return CPointTransform(m_Cells.OriginX.GetValue(), m_Cells.OriginY.GetValue(), m_Cells.Angle.GetValue(),
                         m_Cells.FlipX.IsTrue() ? -1 : 1, m_Cells.FlipY.IsTrue() ? -1 : 1);
}

void CMapObject::SetParentTransform(const CPointTransform* transform) {
  m_ParentTransform = CPointTransform(transform);
  if (GetMemberCount() <= 0) return;
  // Members sit in this object's local frame: the origin offset moves them
  // before this object's flips, turn and pin place them in the parent.
  CPointTransform frame = GetTransform();
  CDoublePoint origin(frame.m_signX * m_LocalOffset.x, frame.m_signY * m_LocalOffset.y);
  RotatePoint(origin, frame.m_angle);
  frame.m_offsetX += origin.x;
  frame.m_offsetY += origin.y;
  frame.Apply(&m_ParentTransform);
  for (int i = 0; i < GetMemberCount(); ++i) {
    if (CMapObject* member = GetMember(i)) member->SetParentTransform(&frame);
  }
}

CDoublePoint CMapObject::LocalToWorld(CDoublePoint local) const {
  const CDoublePoint shifted(local.x + m_LocalOffset.x, local.y + m_LocalOffset.y);
  return m_ParentTransform.MapToEnclosing(GetTransform().MapToEnclosing(shifted));
}

CDoublePoint CMapObject::WorldToLocal(CDoublePoint world) const {
  const CDoublePoint shifted = GetTransform().MapFromEnclosing(m_ParentTransform.MapFromEnclosing(world));
  return CDoublePoint(shifted.x - m_LocalOffset.x, shifted.y - m_LocalOffset.y);
}

CDoublePoint CMapObject::GetCenter() const {
  return CDoublePoint(m_Cells.Width.GetValue() / 2.0, m_Cells.Height.GetValue() / 2.0);
}
