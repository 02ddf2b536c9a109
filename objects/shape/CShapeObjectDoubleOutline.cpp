// A shape's double-outline copy: its sections twice, each copy inset from
// the box by its own control point, with the fill colours exchanged.
#include <memory>
#include <new>

#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CShapeObject.h"

using topic_formulas::IsGuarded;
using topic_formulas::SetUnlessGuarded;

namespace {

// Appends copies of every section of source to shape, numbered from
// firstIndex on.
void AppendSectionCopies(const CShapeObject* source, CShapeObject* shape, int firstIndex) {
  for (int i = 0; i < source->m_Sections.GetSize(); ++i) {
    const CGeometrySection* from = source->m_Sections[i];
    auto owned = std::make_unique<CGeometrySection>(shape);
    owned->Visible.CopyFrom(from->Visible);
    owned->Filled.CopyFrom(from->Filled);
    owned->m_Closed = from->m_Closed;
    CGeometrySection* section = owned.get();
    shape->m_Sections.Add(owned.release());
    for (int r = 0; r < from->GetRowCount(); ++r) {
      CGeometryRow* clone = from->GetRow(r)->Clone(shape);
      if (clone == nullptr) continue;
      clone->SetOwner(shape);
      clone->SetSection(section);
      clone->SetSectionIndex(firstIndex + i);
      section->AddRow(clone);
    }
  }
}

// A cell on size with factor 0; with no size to be proportional to, a
// plain value.
void BindToSize(CCell& cell, CCell& size) {
  if (size.GetDouble() != 0.0)
    cell.SetScaledReference(&size, 0.0);
  else
    cell.ClearFormula();
}

}  // namespace

CShapeObject* CShapeObject::MakeDoubleOutline() {
  auto shape = std::make_unique<CShapeObject>();
  shape->CopyPropertiesFrom(this);
  const int n = m_Sections.GetSize();
  AppendSectionCopies(this, shape.get(), 0);
  AppendSectionCopies(this, shape.get(), n);

  for (int k = 0; k < 2; ++k) {
    std::unique_ptr<CControlRow> row(CreateControlRow());
    if (row == nullptr) throw std::bad_alloc();
    CControlRow* control = row.get();
    shape->m_ControlRows.Add(row.release());
    SetUnlessGuarded(control->X, 0.0);
    SetUnlessGuarded(control->Y, 0.0);
    SetUnlessGuarded(control->XDyn, 0.0);
    SetUnlessGuarded(control->YDyn, 0.0);
    SetUnlessGuarded(control->XBehaviour, 0.0);
    SetUnlessGuarded(control->YBehaviour, 1.0);
    control->m_RowFlag = 0;
    BindToSize(control->X, shape->m_Cells.Width);
    BindToSize(control->Y, shape->m_Cells.Height);
  }

  for (int s = 0; s < shape->m_Sections.GetSize(); ++s) {
    CGeometrySection* section = shape->m_Sections[s];
    for (int r = 0; r < section->GetRowCount(); ++r) section->GetRow(r)->WriteInsetFormulas(s < n ? 1 : 2);
  }

  const BYTE pattern = shape->m_FillPatColor;
  shape->m_FillPatColor = shape->FillForegnd.GetValue();
  if (!IsGuarded(shape->FillForegnd)) shape->FillForegnd.SetValue(pattern);
  return shape.release();
}
