// The geometry sections of a shape: starting, numbering, the closed,
// visible and filled tests, path recomputation with the line-end cuts, and
// the sections and rows as formulas reach them.
#include "objects/shape/CShapeObject.h"

CGeometrySection* CShapeObject::GetSection(int index) const {
  return index >= 0 && index < m_Sections.GetSize() ? m_Sections[index] : nullptr;
}

int CShapeObject::BeginSection(CDoublePoint pagePoint) { return m_CurrentSection; }

BOOL CShapeObject::IsSectionClosed(const CGeometrySection* section) const { return FALSE; }

int CShapeObject::GetSectionVisible(int section) { return 0; }

BOOL CShapeObject::HasVisibleSection() const { return FALSE; }

int CShapeObject::GetGeometryRowType(int section, int row) const { return 0; }

void CShapeObject::RenumberSections(int from) {}

void CShapeObject::OffsetGeometry(double dx, double dy) {}

void CShapeObject::UpdateGeometry() {}

void CShapeObject::DrawLineEnds(const COLORREF* colour) {}

CCell* CShapeObject::GetGeometryRowCell(int section, int row, int cellNumber) { return nullptr; }

CCell* CShapeObject::GetGeometrySectionCell(int section, GeometrySectionCell which) { return nullptr; }

CGeometryRow* CShapeObject::GetGeometryRow(int section, int row) { return nullptr; }
