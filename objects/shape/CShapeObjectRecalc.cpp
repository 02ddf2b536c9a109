// The shape's cells in the formula engine: collecting and releasing them,
// pending-update bits for changed cells, the pass after a batch, and
// binding to a page with compile-or-clear.
#include "objects/shape/CShapeObject.h"

#include <cstdint>

#include "core/ElementTypes.h"
#include "core/CPageContext.h"
#include "objects/shape/CTextBlock.h"

namespace {

// Pending-update bits of the shape's own cells.
constexpr UINT kRowChanged = 0x2019;
constexpr UINT kVisibleChanged = 0x2009;
constexpr UINT kFilledChanged = 0x2001;
constexpr UINT kShowTextChanged = 0x08002001;
constexpr UINT kSectionRemoved = 0x04000000;
constexpr UINT kAfterRecalc = 0x20;
constexpr UINT kDependentFormulas = 0x40;

// Whether the object's own pass, with these bits, works out its bounds
// after its geometry and frame and then repaints its area.
bool PassRefreshesBounds(UINT bits) {
  namespace P = PendingUpdate;
  return (bits & (P::UpdateGeometry | P::UpdateShadow)) != 0 && (bits & P::UpdateHandles) != 0;
}

// Whether the cell is stored inside the object; compared as addresses, so
// that the object is not read.
template <class Object>
bool LiesWithin(const CCell* cell, const Object* object) {
  const auto at = reinterpret_cast<std::uintptr_t>(cell);
  const auto start = reinterpret_cast<std::uintptr_t>(object);
  return object != nullptr && at >= start && at - start < sizeof(Object);
}

// A formula that no longer compiles becomes its own value.
void CompileOrClear(CCell& cell, CMapObject* owner) {
  if (!cell.CompileFormula(owner)) cell.ClearFormula();
}

template <class Visit>
void ForEachRow(const CGeometrySectionArray& sections, Visit visit) {
  for (int s = 0; s < sections.GetSize(); ++s) {
    CGeometrySection* section = sections[s];
    for (int r = 0; r < section->GetRowCount(); ++r) visit(section, section->GetRow(r));
  }
}

void AppendRowCells(CGeometryRow* row, std::vector<CCell*>& cells) {
  for (int n = 0; n <= 5; ++n)
    if (CCell* cell = row->GetCell(n)) cells.push_back(cell);
}

}  // namespace

void CShapeObject::CollectCells(std::vector<CCell*>& cells) {
  CMapObject::CollectCells(cells);
  CollectGeometryCells(1, cells, TRUE);
  cells.push_back(&m_ShowText);
  m_TextBlock->CollectCells(cells);
}

void CShapeObject::CollectGeometryCells(int unregisterFlag, std::vector<CCell*>& cells, BOOL collectOnly) {
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    for (int r = 0; r < section->GetRowCount(); ++r) AppendRowCells(section->GetRow(r), cells);
    cells.push_back(&section->Visible);
    cells.push_back(&section->Filled);
  }
  if (collectOnly) return;
  NotifyCellsChanged(cells);
  if (m_pPageContext == nullptr) return;
  for (CCell* cell : cells) m_pPageContext->UnregisterCell(cell, this, unregisterFlag != 0);
}

void CShapeObject::ReleaseRowCells(int section, int row) {
  CGeometryRow* r = GetGeometryRow(section, row);
  if (r == nullptr) return;
  std::vector<CCell*> cells;
  AppendRowCells(r, cells);
  NotifyCellsChanged(cells);
  if (m_pPageContext != nullptr) m_pPageContext->UnregisterCells(cells, this, true);
}

void CShapeObject::MarkGeometryChanged() {
  if (m_pPageContext == nullptr) return;
  ForEachRow(m_Sections, [this](CGeometrySection*, CGeometryRow* row) {
    m_pPageContext->CellChanged(&row->X, this);
    m_pPageContext->CellChanged(&row->Y, this);
  });
}

int CShapeObject::MarkCellChanged(CCell* cell) {
  if (cell == nullptr) return 0;
  // Where the cell lies tells whose it is: the object's own cells, the text
  // block's, a row's. Most changed cells are one of these, and the search
  // for the others reads the line ends, connection points and control rows
  // from memory one by one only to pass them.
  if (LiesWithin(cell, this)) {
    if (cell == &m_ShowText) {
      m_StateFlags |= kShowTextChanged;
      return 1;
    }
    return CMapObject::MarkCellChanged(cell);
  }
  if (LiesWithin(cell, m_TextBlock)) return m_TextBlock->OnCellChanged(cell) != 0 ? 1 : 0;
  for (int s = m_Sections.GetSize() - 1; s >= 0; --s) {
    CGeometrySection* section = m_Sections[s];
    for (int r = section->GetRowCount() - 1; r >= 0; --r) {
      const CGeometryRow* row = section->GetRow(r);
      if (row->MayOwnCell(cell) && row->OwnsCell(cell) != 0) {
        m_StateFlags |= kRowChanged;
        return 1;
      }
    }
    if (cell == &section->Visible) {
      m_StateFlags |= kVisibleChanged;
      if (m_pPageContext != nullptr) m_pPageContext->SetPendingViewUpdate(1);
      return 1;
    }
    if (cell == &section->Filled) {
      m_StateFlags |= kFilledChanged;
      return 1;
    }
  }
  if (CMapObject::MarkCellChanged(cell) != 0) return 1;
  return m_TextBlock->OnCellChanged(cell) != 0 ? 1 : 0;
}

void CShapeObject::ApplyPendingUpdates() {
  // Nothing pending on the shape or its text (a member its group's pass
  // already brought up to date): none of the steps below would run.
  if (m_StateFlags == 0 && m_TextBlock->m_Pending == 0) return;
  if ((m_StateFlags & kSectionRemoved) != 0) {
    FitFrameToContent();
    m_StateFlags |= PendingUpdate::UpdateRowSegments;
  }
  if ((m_StateFlags & kAfterRecalc) != 0)
    ForEachRow(m_Sections, [](CGeometrySection*, CGeometryRow* row) { row->NormalizeArcKind(); });
  // A text that moved with its shape would take the shape's bounds from a
  // path and frame not yet brought up to date, and repaint that box, just
  // before the shape's own steps work the bounds out again and repaint
  // them: the shape's pass does it once. Should the text's steps have run
  // the pass for this shape meanwhile, the bounds are taken where the text
  // would have taken them.
  const bool textMovesBounds = (m_TextBlock->m_Pending & TextPending::Bounds) != 0;
  const bool boundsLeftToPass = textMovesBounds && PassRefreshesBounds(m_StateFlags);
  m_TextBlock->ApplyPendingChanges(boundsLeftToPass ? CTextBlock::OwnerBounds::LeftToOwner
                                                    : CTextBlock::OwnerBounds::RefreshHere);
  if (boundsLeftToPass && !PassRefreshesBounds(m_StateFlags)) {
    m_TextBlock->RefreshOwnerBounds();
    m_TextBlock->InvalidateOwner();
  }
  const UINT bits = m_StateFlags;
  CMapObject::ApplyPendingUpdates();
  if ((bits & kDependentFormulas) != 0)
    ForEachRow(m_Sections, [](CGeometrySection*, CGeometryRow* row) { row->WriteEllipseFormulas(); });
  if ((bits & PendingUpdate::UpdateRowSegments) != 0) {
    for (int s = 0; s < m_Sections.GetSize(); ++s) m_Sections[s]->m_Closed = IsSectionClosed(m_Sections[s]) ? 1 : 0;
  }
}

void CShapeObject::UpdateRowSegments() {
  ForEachRow(m_Sections, [](CGeometrySection*, CGeometryRow* row) { row->UpdateDependentCells(); });
}

void CShapeObject::RefreshLocalPin() {
  CMapObject::RefreshLocalPin();
  ForEachRow(m_Sections, [](CGeometrySection*, CGeometryRow* row) { row->UpdateScaleFactors(); });
  m_TextBlock->EvaluateTransform();
}

void CShapeObject::RecompileCells() {
  CMapObject::RecompileCells();
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    CompileOrClear(section->Visible, this);
    CompileOrClear(section->Filled, this);
    for (int r = 0; r < section->GetRowCount(); ++r) section->GetRow(r)->RebindFormulas();
  }
  CompileOrClear(m_ShowText, this);
  m_TextBlock->CompileCells();
}

void CShapeObject::RelinkFormulas() {
  ForEachRow(m_Sections, [](CGeometrySection*, CGeometryRow* row) {
    if (row->GetRowType() != RowEllipseTo) return;
    for (int n = 4; n <= 5; ++n) {
      if (CCell* cell = row->GetCell(n))
        cell->SetKindByte(static_cast<BYTE>((cell->GetKind() & 0x70) | CellFormula | CellAutoEllipseMark));
    }
    row->WriteEllipseFormulas();
  });
}

void CShapeObject::AddVertexHandleArea(CDoubleRect& rect, int tool) {
  ForEachRow(m_Sections, [&rect, tool](CGeometrySection*, CGeometryRow* row) { row->AddHandleBounds(&rect, tool); });
}

void CShapeObject::BindToPage(CPageContext* context, CMapObjectArray* placed) {
  CMapObject::BindToPage(context, placed);
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    CompileOrClear(section->Visible, this);
    CompileOrClear(section->Filled, this);
    for (int r = 0; r < section->GetRowCount(); ++r) {
      CGeometryRow* row = section->GetRow(r);
      row->SetOwner(this);
      row->SetSection(section);
      row->ResetFormulas();
    }
    section->m_Closed = IsSectionClosed(section) ? 1 : 0;
  }
  ForEachRow(m_Sections, [](CGeometrySection*, CGeometryRow* row) {
    row->UpdateDependentCells();
    row->UpdateScaleFactors();
  });
  CompileOrClear(m_ShowText, this);
  m_TextBlock->CompileAll();
  m_TextBlock->RefreshComputedText();
  // A central theme's text size was derived again from its text above,
  // before its text's pins were compiled: they follow it now, and the text
  // is laid out at that size, so that the bounds the page works out hold
  // the text as it is drawn (a file whose theme was sized otherwise kept
  // the lines of the old width until the first paint, and the next open
  // saved another extent than the first).
  if (element_type::IsCentralTheme(GetElementType())) {
    RefreshTextPlacement();
    // A theme without text keeps the text corners it was read with: no
    // bounds hold them, and the file stores them.
    if (!m_TextBlock->GetText().IsEmpty())
      m_TextBlock->Layout(m_TextBlock->GetText(), m_TextBlock->TextWidth.GetValue(), nullptr, &m_TextBlock->m_TextMin,
                          &m_TextBlock->m_TextMax, 1);
  }
}

void CShapeObject::RebindToPage(CPageContext* context) {
  CMapObject::RebindToPage(context);
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    for (int r = 0; r < section->GetRowCount(); ++r) {
      section->GetRow(r)->SetOwner(this);
      section->GetRow(r)->SetSection(section);
    }
    section->m_Closed = IsSectionClosed(section) ? 1 : 0;
  }
  ForEachRow(m_Sections, [](CGeometrySection*, CGeometryRow* row) { row->UpdateDependentCells(); });
  m_TextBlock->RefreshDerived();
}
