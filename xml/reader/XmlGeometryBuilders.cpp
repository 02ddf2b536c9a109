// The import builders of a shape's geometry: its sections and their rows,
// placed by the 1-based numbers the file gives them.
#include <memory>
#include <utility>
#include <vector>

#include "core/CPageContext.h"
#include "core/CellStates.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "geometry/CStartRow.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CrtCompat.h"
#include "xml/reader/CXmlImportBuilder.h"
#include "xml/writer/XmlExceptions.h"

namespace {

// What a Start or SplineStart row adds after itself, so that the next row
// of its kind has a row to take over: a point just off the start.
constexpr double kXmlPlaceholderDx = 0.000333;
constexpr double kXmlPlaceholderDy = 0.000555;

// The formula the file gave, or none: a row's cell the file gives no
// formula holds its plain value, not the proportion to the shape's size a
// new row starts with. Then a given value unless the cell is guarded.
void SetXmlGeometryCell(CCell* cell, const CXmlCellInput& input) {
  if (cell == nullptr) return;
  if (!input.formula.IsEmpty()) {
    cell->SetFormula(input.formula);
  } else {
    cell->ClearFormula();
  }
  if (input.value != XmlNotGivenReal) cell_states::SetUnlessGuarded(*cell, input.value);
}

bool IsXmlSplineRow(const CGeometryRow* row) {
  const int type = row->GetRowType();
  return type == RowSplineKnot || type == RowSplineStart || type == RowSplineKnotAlt;
}

// A row of the section leaves it: its cells are released from the page's
// registry first, where a template's rows may be known.
void DeleteXmlGeometryRow(CShapeObject* shape, CGeometryRow* row) {
  if (CPageContext* context = shape->GetPageContext()) {
    std::vector<CCell*> cells;
    row->CollectCells(cells);
    context->UnregisterCells(cells, shape, false);
  }
  delete row;
}

}  // namespace

void CXmlImportBuilder::BeginImportGeometry(int index) {
  m_State.placeholderRow = nullptr;
  m_State.currentGeometrySection = -1;
  auto* shape = dynamic_cast<CShapeObject*>(m_State.currentObject);
  if (shape == nullptr) return;
  const int count = shape->m_Sections.GetSize();
  if (index >= 1 && index <= count) {
    m_State.currentGeometrySection = index - 1;
    return;
  }
  auto section = std::make_unique<CGeometrySection>(shape);
  cell_states::SetUnlessGuarded(section->Filled, 0);
  shape->m_Sections.Add(section.release());
  m_State.currentGeometrySection = count;
}

CGeometryRow* CXmlImportBuilder::CreateImportRow(CShapeObject* shape, CGeometrySection* section, int type,
                                                 int index) {
  const int sectionIndex = m_State.currentGeometrySection;
  const int count = section->GetRowCount();
  CGeometryRow* last = count > 0 ? section->GetRow(count - 1) : nullptr;
  std::unique_ptr<CGeometryRow> made;
  switch (type) {
    case RowStart:
      made = std::make_unique<CStartRow>(shape, 0, section, sectionIndex);
      break;
    case RowSplineStart:
      made = std::make_unique<CSplineStartRow>(shape, 0, section, sectionIndex);
      break;
    case RowLineTo:
    case RowArcTo:
    case RowEllipseTo:
      if (last == nullptr || last->GetRowType() == RowSplineStart) return nullptr;
      break;
    case RowSplineKnot:
    case RowSplineKnotAlt:
      if (last == nullptr || !IsXmlSplineRow(last)) return nullptr;
      break;
    default:
      return nullptr;
  }
  if (made == nullptr) {
    // The row a start left for its next row is that row, whatever the
    // start's coordinates: it is known by itself, not by its offsets.
    if (last != nullptr && last == m_State.placeholderRow) {
      m_State.placeholderRow = nullptr;
      last->SetRowType(type);
      cell_states::SetUnlessGuarded(last->X, 0.0);
      cell_states::SetUnlessGuarded(last->Y, 0.0);
      return last;
    }
    if (type == RowSplineKnot || type == RowSplineKnotAlt) {
      made = std::make_unique<CSplineKnotRow>(shape, 0, section, sectionIndex);
    } else {
      made = std::make_unique<CSegmentRow>(shape, 0, section, sectionIndex, type);
    }
  }
  made->SetRowType(type);
  if (index < 0 || index >= count) {
    made->SetRowIndex(count);
    section->AddRow(made.get());
    return made.release();
  }
  CGeometryRow* existing = section->GetRow(index);
  if (existing->GetRowType() == type) return existing;
  made->SetRowIndex(index);
  if (existing == m_State.placeholderRow) m_State.placeholderRow = nullptr;
  section->m_Rows.SetAt(index, made.get());
  DeleteXmlGeometryRow(shape, existing);
  return made.release();
}

bool CXmlImportBuilder::AddImportRow(int type, int index, const CXmlCellInput* cells, int count) {
  auto* shape = dynamic_cast<CShapeObject*>(m_State.currentObject);
  const int sectionIndex = m_State.currentGeometrySection;
  if (shape == nullptr || sectionIndex < 0 || sectionIndex >= shape->m_Sections.GetSize()) return false;
  CGeometrySection* section = shape->m_Sections[sectionIndex];
  const int rows = section->GetRowCount();
  // A path begins with its Start, and every other row continues one.
  if (type == RowStart ? rows != 0 : rows == 0) return false;
  CGeometryRow* row = CreateImportRow(shape, section, type, index == XmlNotGiven ? -1 : index - 1);
  if (row == nullptr) return false;
  for (int cell = 0; cell < count && cell < XmlRowCellsMax; ++cell) {
    // An ellipse takes the file's C and D formulas only as a pair; else it
    // writes its own.
    if (type == RowEllipseTo && cell >= 4) break;
    SetXmlGeometryCell(row->GetCell(cell), cells[cell]);
  }
  if (type == RowEllipseTo && count >= 6) {
    const bool bothFormulas = !cells[4].formula.IsEmpty() && !cells[5].formula.IsEmpty();
    for (int cell : {4, 5}) {
      CCell* target = row->GetCell(cell);
      if (target == nullptr) continue;
      if (bothFormulas) target->SetFormula(cells[cell].formula);
      if (cells[cell].value != XmlNotGivenReal) cell_states::SetUnlessGuarded(*target, cells[cell].value);
    }
    if (!bothFormulas) row->WriteEllipseFormulas();
  }

  // A row back at the section's first point closes the path: it follows
  // that point and the section is filled. The formulas name the row's own
  // section.
  CGeometryRow* first = section->GetRow(0);
  if (cells[0].formula.IsEmpty() && cells[1].formula.IsEmpty() && section->GetRowCount() >= 3 && row != first &&
      row->X.GetDouble() == first->X.GetDouble() && row->Y.GetDouble() == first->Y.GetDouble()) {
    const int number = sectionIndex + 1;
    row->X.SetFormula(CString(CrtFormat("Geometry%d.X1", number).c_str()));
    row->Y.SetFormula(CString(CrtFormat("Geometry%d.Y1", number).c_str()));
    cell_states::SetUnlessGuarded(section->Filled, 1);
  }

  if (type == RowStart || type == RowSplineStart) {
    auto placeholder = type == RowStart
                           ? std::unique_ptr<CGeometryRow>(
                                 std::make_unique<CSegmentRow>(shape, 0, section, sectionIndex, RowLineTo))
                           : std::unique_ptr<CGeometryRow>(
                                 std::make_unique<CSplineKnotRow>(shape, 0, section, sectionIndex));
    placeholder->SetRowIndex(section->GetRowCount());
    cell_states::SetUnlessGuarded(placeholder->X, row->X.GetDouble() + kXmlPlaceholderDx);
    cell_states::SetUnlessGuarded(placeholder->Y, row->Y.GetDouble() + kXmlPlaceholderDy);
    if (type == RowSplineStart) {
      for (int cell : {2, 3}) {
        CCell* source = row->GetCell(cell);
        CCell* target = placeholder->GetCell(cell);
        if (source != nullptr && target != nullptr)
          cell_states::SetUnlessGuarded(*target,
                                        source->GetDouble() + (cell == 2 ? kXmlPlaceholderDx : kXmlPlaceholderDy));
      }
    }
    m_State.placeholderRow = placeholder.get();
    section->AddRow(placeholder.release());
  } else if (type == RowSplineKnot || type == RowSplineKnotAlt) {
    // The knot's outgoing control mirrors its incoming one.
    CCell* a = row->GetCell(2);
    CCell* b = row->GetCell(3);
    CCell* c = row->GetCell(4);
    CCell* d = row->GetCell(5);
    if (a != nullptr && c != nullptr) {
      cell_states::SetUnlessGuarded(*c, 2 * row->X.GetDouble() - a->GetDouble());
      c->ClearFormula();
    }
    if (b != nullptr && d != nullptr) {
      cell_states::SetUnlessGuarded(*d, 2 * row->Y.GetDouble() - b->GetDouble());
      d->ClearFormula();
    }
  }
  return true;
}

bool CXmlImportBuilder::AddImportStartRow(int index, const CXmlCellInput (&cells)[2]) {
  return AddImportRow(RowStart, index, cells, 2);
}

bool CXmlImportBuilder::AddImportLineToRow(int index, const CXmlCellInput (&cells)[2]) {
  return AddImportRow(RowLineTo, index, cells, 2);
}

bool CXmlImportBuilder::AddImportArcToRow(int index, const CXmlCellInput (&cells)[4]) {
  return AddImportRow(RowArcTo, index, cells, 4);
}

bool CXmlImportBuilder::AddImportEllipseToRow(int index, const CXmlCellInput (&cells)[6]) {
  return AddImportRow(RowEllipseTo, index, cells, 6);
}

bool CXmlImportBuilder::AddImportSplineStartRow(int index, const CXmlCellInput (&cells)[4]) {
  return AddImportRow(RowSplineStart, index, cells, 4);
}

bool CXmlImportBuilder::AddImportSplineKnotRow(int index, const CXmlCellInput (&cells)[4]) {
  return AddImportRow(RowSplineKnot, index, cells, 4);
}

void CXmlImportBuilder::SetImportGeometryFlags(const CXmlCellInput& visible, const CXmlCellInput& filled) {
  auto* shape = dynamic_cast<CShapeObject*>(m_State.currentObject);
  const int sectionIndex = m_State.currentGeometrySection;
  if (shape == nullptr || sectionIndex < 0 || sectionIndex >= shape->m_Sections.GetSize()) return;
  CGeometrySection* section = shape->m_Sections[sectionIndex];
  for (auto [cell, input] : {std::pair<CCell*, const CXmlCellInput*>{&section->Visible, &visible},
                             {&section->Filled, &filled}}) {
    if (!input->formula.IsEmpty()) cell->SetFormula(input->formula);
    if (input->value != XmlNotGivenReal) cell_states::SetUnlessGuarded(*cell, input->value);
  }
  section->ComputePath();
}
