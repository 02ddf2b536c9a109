// The geometry sections of a shape: starting, numbering, the closed,
// visible and filled tests, path recomputation with the line-end cuts, and
// the sections and rows as formulas reach them.
#include "objects/shape/CShapeObject.h"

#include <charconv>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

#include "core/CPageContext.h"
#include "geometry/CLineEndRecord.h"
#include "geometry/CStartRow.h"
#include "objects/mapobject/TopicFormulaSupport.h"

using topic_formulas::DrawingScale;
using topic_formulas::SetUnlessGuarded;

CGeometrySection* CShapeObject::GetSection(int index) const {
  return index >= 0 && index < m_Sections.GetSize() ? m_Sections[index] : nullptr;
}

int CShapeObject::BeginSection(CDoublePoint pagePoint) {
  CDoublePoint local;
  WorldToLocal(&local, pagePoint);
  const int index = m_Sections.GetSize();
  auto section = std::make_unique<CGeometrySection>(this);
  auto row = std::make_unique<CStartRow>();
  row->SetOwner(this);
  row->SetRowIndex(0);
  row->SetSection(section.get());
  row->SetSectionIndex(index);
  row->ComputePoints();
  SetUnlessGuarded(row->X, local.x);
  SetUnlessGuarded(row->Y, local.y);
  CGeometryRow* start = row.get();
  section->AddRow(row.release());
  m_Sections.Add(section.release());
  m_CurrentSection = index;
  m_LastRow = start;
  SetCellProportional(&start->X, &m_Cells.Width);
  SetCellProportional(&start->Y, &m_Cells.Height);
  start->ComputePoints();
  return m_CurrentSection;
}

namespace {

// Whether formula is "Geometry<section>.<axis>1", the reference to the
// first point of the section; written out in place, as every shape's
// binding asks it of each of its sections.
bool ReadsFirstPoint(const CString& formula, int section, char axis) {
  char expected[32] = "Geometry";
  char* end = std::to_chars(expected + 8, expected + sizeof expected - 3, section).ptr;
  *end++ = '.';
  *end++ = axis;
  *end++ = '1';
  return formula.View() == std::string_view(expected, static_cast<std::size_t>(end - expected));
}

}  // namespace

BOOL CShapeObject::IsSectionClosed(const CGeometrySection* section) const {
  if (section == nullptr || section->GetRowCount() == 0) return FALSE;
  const CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
  const int number = last->GetSectionIndex() + 1;
  return ReadsFirstPoint(last->X.GetFormula(), number, 'X') && ReadsFirstPoint(last->Y.GetFormula(), number, 'Y')
             ? TRUE
             : FALSE;
}

int CShapeObject::GetSectionVisible(int section) {
  const CGeometrySection* s = GetSection(section);
  return s != nullptr ? s->Visible.GetValue() : 0;
}

BOOL CShapeObject::HasVisibleSection() const {
  for (int i = 0; i < m_Sections.GetSize(); ++i)
    if (m_Sections[i]->Visible.IsTrue()) return TRUE;
  return FALSE;
}

int CShapeObject::GetGeometryRowType(int section, int row) const {
  const CGeometrySection* s = GetSection(section);
  const CGeometryRow* r = s != nullptr ? s->GetRow(row) : nullptr;
  return r != nullptr ? r->GetRowType() : 0;
}

void CShapeObject::RenumberSections(int from) {
  for (int s = from < 0 ? 0 : from; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    for (int r = 0; r < section->GetRowCount(); ++r) section->GetRow(r)->SetSectionIndex(s);
  }
}

void CShapeObject::OffsetGeometry(double dx, double dy) {
  if (dx == 0.0 && dy == 0.0) return;
  const CDoublePoint offset(dx, dy);
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    for (int r = 0; r < section->GetRowCount(); ++r) section->GetRow(r)->Offset(&offset);
  }
}

void CShapeObject::UpdateGeometry() {
  for (int s = 0; s < m_Sections.GetSize(); ++s) m_Sections[s]->ComputePath();
}

namespace {
// The shape whose paths were cut and line-end records placed just now, for
// the bounds computed right after: they widen by the records as they
// stand, as placing them again would give the same records.
const CShapeObject* g_LineEndsJustPlaced = nullptr;
}  // namespace

void CShapeObject::UpdateGeometryAndShadow() {
  UpdateGeometry();
  const CShapeObject* outer = std::exchange(g_LineEndsJustPlaced, this);
  try {
    ComputeShadowRect();
  } catch (...) {
    g_LineEndsJustPlaced = outer;
    throw;
  }
  g_LineEndsJustPlaced = outer;
}

void CShapeObject::DrawLineEnds(const COLORREF* colour) {
  CPageContext* context = GetPageContext();
  COutputDevice* device = context != nullptr ? context->GetOutputDevice() : nullptr;
  const double scale = DrawingScale(this);
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    const int count = section->GetRowCount();
    if (section->Filled.IsTrue() || !section->Visible.IsTrue() || count < 2) {
      section->m_BeginCutRow = 0;
      section->m_EndCutRow = count - 1;
      section->m_BeginCutIndex = -1;
      section->m_EndCutIndex = -1;
      continue;
    }
    for (const bool begin : {true, false}) {
      CLineEndRecord* record = PlaceLineEnd(section, begin, scale);
      if (record == nullptr) continue;
      if (colour != nullptr) record->m_Color = *colour;
      record->Draw(device);
    }
  }
}

// The path is cut for every type; the record comes back null for type 0
// on a section that has none, as such a record would draw and bound nothing.
CLineEndRecord* CShapeObject::PlaceLineEnd(CGeometrySection* section, bool begin, double scale) {
  const int type = begin ? m_LineBegin : m_LineEnd;
  const double length = GetLineEndSize(type, m_LineEndSize) * scale;
  CDoublePoint tip;
  double angle = 0.0;
  if (begin) {
    section->GetRow(1)->GetBeginDirection(length, &tip, &angle, &section->m_BeginCutRow, &section->m_BeginCutIndex,
                                          &section->m_BeginCut, LineEndShortensPath(type));
  } else {
    section->GetRow(section->GetRowCount() - 1)
        ->GetEndDirection(length, &tip, &angle, &section->m_EndCutRow, &section->m_EndCutIndex, &section->m_EndCut,
                          LineEndShortensPath(type));
  }
  CLineEndRecord* record = section->LineEndFor(begin, type);
  if (record == nullptr) return nullptr;
  record->m_SizeCode = m_LineEndSize;
  record->m_Type = type;
  record->m_Tip = tip;
  record->m_Angle = angle;
  record->m_LineWeight = m_LineWeight;
  return record;
}

void CShapeObject::ExtendByLineEnds(CGeometrySection* section, double scale, CDoublePoint* min, CDoublePoint* max) {
  const int count = section->GetRowCount();
  if (section->Filled.IsTrue() || count < 2) return;
  // ComputePath placed the records of a visible open section it owns from
  // the same rows, ends, size and scale.
  const bool placed = g_LineEndsJustPlaced == this && section->GetOwner() == this && section->Visible.IsTrue();
  for (const bool begin : {true, false}) {
    if (section->GetRow(begin ? 1 : count - 1)->GetPoints().GetSize() == 0) continue;
    CLineEndRecord* record =
        placed ? section->LineEndFor(begin, begin ? m_LineBegin : m_LineEnd) : PlaceLineEnd(section, begin, scale);
    if (record != nullptr) record->ExtendBounds(min, max);
  }
}

// ---- Sections and rows as formulas reach them ----

CCell* CShapeObject::GetGeometryRowCell(int section, int row, int cellNumber) {
  CGeometryRow* r = GetGeometryRow(section, row);
  return r != nullptr ? r->GetCell(cellNumber) : nullptr;
}

CCell* CShapeObject::GetGeometrySectionCell(int section, GeometrySectionCell which) {
  CGeometrySection* s = GetSection(section);
  if (s == nullptr) return nullptr;
  return which == GeometrySectionCell::Visible ? &s->Visible : &s->Filled;
}

CGeometryRow* CShapeObject::GetGeometryRow(int section, int row) {
  CGeometrySection* s = GetSection(section);
  return s != nullptr ? s->GetRow(row) : nullptr;
}
