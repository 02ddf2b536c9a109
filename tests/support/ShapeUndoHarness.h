// Undo and redo of a shape's geometry edits for tests: records an edit's
// actions, applies them through the shape's own primitives as the document
// does (building each reverse from the shape's state first), and compares
// whole shape states before and after.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/ShapeGeometryUndo.h"

namespace shape_undo {

// Newest first, as an undo step holds them.
using Actions = std::vector<std::unique_ptr<CUndoAction>>;

// Answers null when the shape has no page context or the context has no drawing, so callers need
// only one check before using the list.
inline CUndoList* UndoListOf(CShapeObject& shape) {
  CPageContext* context = shape.GetPageContext();
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  return drawing != nullptr ? drawing->GetUndoList() : nullptr;
}

// Runs edit inside an open undo step and hands back what it recorded.
inline Actions Record(CShapeObject& shape, const std::function<void()>& edit) {
  // Without an undo list the test is marked failed and the edit never runs, so the caller gets an
  // empty list and an unchanged shape.
  CUndoList* list = UndoListOf(shape);
  EXPECT_NE(list, nullptr);
  if (list == nullptr) return {};
  CUndoStep* step = list->BeginStep();
  edit();
  Actions taken;
  for (INT_PTR i = 0; i < step->GetSize(); ++i) {
    // Swapping in null moves the action out of the step, so ownership passes to taken. The walk
    // runs from index 0 upwards, which keeps the step's newest-first order.
    std::unique_ptr<CUndoAction> action = step->ReplaceAt(i, nullptr);
    if (action != nullptr) taken.push_back(std::move(action));
  }
  // The step is dropped only after its actions have been moved out; they now belong to the caller
  // and outlive it.
  list->DiscardStep();
  return taken;
}

// Puts group in front of what is already there and keeps the group's own order: {r1} with the
// group {r2, r3} becomes {r2, r3, r1}.
inline void Prepend(Actions& into, Actions group) {
  into.insert(into.begin(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
}

// Applies one action and answers its reverse, newest first. Codes whose
// primitive records its own reverse (a vertex deletion) run inside a
// scratch step whose actions become the reverse.
inline Actions ApplyOne(CShapeObject& shape, std::unique_ptr<CUndoAction> action) {
  Actions reverse;
  // Wraps a record in one action aimed at this shape. Reverses that carry only a number, such as a
  // section index, build their action directly instead.
  auto single = [&](int code, std::unique_ptr<CUndoRecord> record) {
    reverse.push_back(std::make_unique<CUndoAction>(code, &shape, std::move(record)));
  };
  switch (action->GetCode()) {
    case UndoCellFormula:
      EXPECT_TRUE(ApplyCellUndoAction(*action));
      // The same action serves as its own reverse, which relies on ApplyCellUndoAction leaving the
      // replaced cell state in the record.
      reverse.push_back(std::move(action));
      break;
    case UndoRowType: {
      auto* r = dynamic_cast<RowTypeRecord*>(action->GetRecord());
      EXPECT_NE(r, nullptr);
      if (r == nullptr) break;
      // The current type has to be read before SetRowType overwrites it; afterwards nothing here
      // could tell what to go back to.
      single(UndoRowType, std::make_unique<RowTypeRecord>(r->section, r->row,
                                                          shape.GetGeometryRowType(r->section, r->row)));
      shape.SetRowType(r);
      break;
    }
    case UndoRowControl: {
      auto* r = dynamic_cast<RowControlRecord*>(action->GetRecord());
      EXPECT_NE(r, nullptr);
      if (r == nullptr) break;
      // A control offset is undone by its negative: a move by (3, -2) is reversed by (-3, 2), so
      // no earlier position needs to be kept.
      single(UndoRowControl, std::make_unique<RowControlRecord>(r->section, r->row, -r->dx, -r->dy));
      shape.OffsetRowControl(r);
      break;
    }
    case UndoDeleteVertex: {
      auto* r = dynamic_cast<RowReference*>(action->GetRecord());
      EXPECT_NE(r, nullptr);
      if (r == nullptr) break;
      CGeometryRow* row = shape.GetGeometryRow(r->section, r->row);
      EXPECT_NE(row, nullptr);
      // DeleteVertex records its own undo actions, so it runs through Record and whatever it
      // leaves in the scratch step is the whole reverse, possibly several actions.
      reverse = Record(shape, [&] { EXPECT_EQ(shape.DeleteVertex(row), 1); });
      break;
    }
    case UndoReinsertRow: {
      auto* r = dynamic_cast<RowDeletionRecord*>(action->GetRecord());
      EXPECT_NE(r, nullptr);
      if (r == nullptr) break;
      // The reverse names the row by section and index, not by pointer, and is built while the
      // record still holds the row.
      single(UndoDeleteVertex, std::make_unique<RowReference>(r->row->GetSectionIndex(), r->rowIndex));
      CPtrArray list;
      list.Add(r);
      shape.ReinsertRows(&list);
      // The record dies with the action when this function returns, so by now it must have handed
      // its rows to the section; otherwise both would claim them.
      EXPECT_FALSE(r->ownsRows);
      break;
    }
    case UndoReinsertRows: {
      auto* r = dynamic_cast<RowDeletionList*>(action->GetRecord());
      EXPECT_TRUE(r != nullptr && !r->records.empty());
      if (r == nullptr || r->records.empty()) break;
      const RowDeletionRecord& first = *r->records.front();
      const int section = first.row->GetSectionIndex();
      // The rows go back in front (side 1, the Start row takes point A)
      // or at the end (side 2); trimming again keeps what is there now.
      const int side = first.neighbourRow == 0 ? 1 : 2;
      // The row count is read before the rows return. With 3 rows present and 2 coming back, the
      // section grows to 5 and the reverse trims it to 3 again from the same side.
      single(UndoTruncateSection,
             std::make_unique<EndTrimRecord>(section, side, shape.GetGeometryRowCount(section)));
      CPtrArray list;
      // The array only borrows the records; the action's record list keeps owning them until this
      // function returns.
      for (auto& record : r->records) list.Add(record.get());
      shape.ReinsertRows(&list);
      break;
    }
    case UndoTruncateSection: {
      auto* r = dynamic_cast<EndTrimRecord*>(action->GetRecord());
      EXPECT_NE(r, nullptr);
      if (r == nullptr) break;
      CPtrArray out;
      // The removal records are made while the rows are still in the section. They come back as
      // raw pointers, which the new list takes over at once.
      shape.RecordRowRemovals(&out, r);
      auto list = std::make_unique<RowDeletionList>();
      for (INT_PTR i = 0; i < out.GetSize(); ++i)
        list->records.emplace_back(static_cast<RowDeletionRecord*>(out[i]));
      std::vector<std::unique_ptr<CGeometryRow>> taken;
      EXPECT_EQ(shape.TruncateSection(r->section, r->side, r->count, 0, &taken), 1);
      // TruncateSection hands the removed rows over in taken, and here they move into the records
      // made beforehand. A row left in taken would have no record, and the reverse could not bring
      // it back.
      AdoptTakenRows(list->records, taken);
      EXPECT_TRUE(taken.empty());
      single(UndoReinsertRows, std::move(list));
      break;
    }
    case UndoRemoveLastVertex: {
      // The action's value is the section index. The removed row comes back owned and goes into
      // the reverse's record, ready to be appended again.
      std::unique_ptr<CGeometryRow> row = shape.RemoveLastVertex(action->GetValue());
      EXPECT_NE(row, nullptr);
      single(UndoAppendVertexRow, std::make_unique<VertexRowRecord>(std::move(row)));
      break;
    }
    case UndoAppendVertexRow: {
      auto* r = dynamic_cast<VertexRowRecord*>(action->GetRecord());
      EXPECT_TRUE(r != nullptr && r->row != nullptr);
      if (r == nullptr || r->row == nullptr) break;
      // The section index is read from the row first, because AppendVertexRow takes the row and
      // leaves r->row null.
      reverse.push_back(std::make_unique<CUndoAction>(UndoRemoveLastVertex, &shape, r->row->GetSectionIndex()));
      shape.AppendVertexRow(r->row);
      EXPECT_EQ(r->row, nullptr);
      break;
    }
    case UndoReinsertSection: {
      auto* r = dynamic_cast<SectionRecord*>(action->GetRecord());
      EXPECT_NE(r, nullptr);
      if (r == nullptr) break;
      reverse.push_back(std::make_unique<CUndoAction>(UndoRemoveSection, &shape, r->index));
      shape.ReinsertSection(r);
      EXPECT_FALSE(r->ownsSection);
      break;
    }
    case UndoRemoveSection: {
      const int index = action->GetValue();
      auto record = std::make_unique<SectionRecord>();
      CDoublePoint origin;
      const CPointTransform identity;
      // Maps the local origin (0, 0) through the shape with an identity transform. Like the size,
      // pin and offset below, it is taken before RemoveSection, so the record describes the shape
      // with the section still in it.
      shape.LocalToOuter(&origin, &identity, 0.0, 0.0);
      record->index = index;
      record->width = shape.m_Cells.Width.GetValue();
      record->height = shape.m_Cells.Height.GetValue();
      record->pin = CDoublePoint(shape.m_Cells.OriginX.GetValue(), shape.m_Cells.OriginY.GetValue());
      record->originOffset = shape.m_LocalOffset;
      record->originInParent = origin;
      OwnedSection section = shape.RemoveSection(index);
      EXPECT_NE(section, nullptr);
      record->section = section.release();
      // The record claims ownership only if a section really came out, so a failed removal leaves
      // it owning nothing.
      record->ownsSection = record->section != nullptr;
      single(UndoReinsertSection, std::move(record));
      break;
    }
    // An unknown code fails the test and yields an empty reverse, so the later redo lacks that
    // action too.
    default: ADD_FAILURE() << "unexpected undo code " << action->GetCode();
  }
  return reverse;
}

// Applies actions held newest first, inside one batch edit as the
// document does, and answers their reverses in the order to apply them.
inline Actions Apply(CShapeObject& shape, Actions actions) {
  CPageContext* context = shape.GetPageContext();
  if (context != nullptr) context->BeginBatchEdit(nullptr);
  Actions reverses;
  // Each reverse goes in front of the earlier ones, because what was applied last must be reversed
  // first: actions {c, b, a} give {a', b', c'}.
  for (auto& action : actions) Prepend(reverses, ApplyOne(shape, std::move(action)));
  if (context != nullptr) context->EndBatchEdit();
  return reverses;
}

// ---- Whole shape states ----

struct CellState {
  double value = 0.0;
  CString formula;
  int kind = 0;
  bool guarded = false;
  // The factor of a cell that follows the size: a stale one shows only
  // when the cell is evaluated again.
  CString factor;
};

// The indexes are those the row itself stores, not its position in the section, so a row left with
// a stale index after an insertion or deletion shows up as a difference.
struct RowState {
  int type = 0;
  int rowIndex = 0;
  int sectionIndex = 0;
  std::vector<CellState> cells;
};

struct SectionState {
  int closed = 0;
  int filled = 0;
  std::vector<RowState> rows;
};

// Holds copies and no pointers into the shape, so a state stays usable after an edit has destroyed
// rows or sections.
struct ShapeState {
  std::vector<SectionState> sections;
  CellState width, height, pinX, pinY;
  CDoublePoint originOffset;
};

inline CellState StateOf(const CCell& cell) {
  // Only these kind bits are compared; a difference in any other bit does not fail a test.
  constexpr BYTE kept = CellFormula | CellScaledReference | CellPlainValue | CellAutoScaleMark | CellGlueMark;
  CellState state{cell.GetDouble(), cell.GetFormula(), cell.GetKind() & kept, cell.HasState(CellUserFormula), CString()};
  // Other cells keep an empty factor, so the text comparison passes for them.
  if (cell.HasKind(CellScaledReference)) state.factor = cell.GetScaledReferenceText(CString());
  return state;
}

inline ShapeState Take(CShapeObject& shape) {
  ShapeState state;
  for (int s = 0; s < shape.m_Sections.GetSize(); ++s) {
    CGeometrySection* section = shape.m_Sections[s];
    SectionState ss;
    ss.closed = section->m_Closed;
    ss.filled = section->Filled.GetValue();
    for (int r = 0; r < section->GetRowCount(); ++r) {
      CGeometryRow* row = section->GetRow(r);
      RowState rs;
      rs.type = row->GetRowType();
      rs.rowIndex = row->GetRowIndex();
      rs.sectionIndex = row->GetSectionIndex();
      // Numbers for which the row has no cell are skipped, so a position in cells is not always
      // the cell number.
      for (int n = 0; n <= 5; ++n)
        if (CCell* cell = row->GetCell(n)) rs.cells.push_back(StateOf(*cell));
      ss.rows.push_back(rs);
    }
    state.sections.push_back(ss);
  }
  state.width = StateOf(shape.m_Cells.Width);
  state.height = StateOf(shape.m_Cells.Height);
  state.pinX = StateOf(shape.m_Cells.OriginX);
  state.pinY = StateOf(shape.m_Cells.OriginY);
  state.originOffset = shape.m_LocalOffset;
  return state;
}

inline void ExpectSameCell(const CellState& a, const CellState& b, const char* what) {
  SCOPED_TRACE(what);
  // Values get a small tolerance because moving by an offset and back can round; formulas, kinds
  // and factors must match exactly.
  EXPECT_NEAR(a.value, b.value, 1e-7);
  EXPECT_STREQ(static_cast<const char*>(a.formula), static_cast<const char*>(b.formula));
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.guarded, b.guarded);
  EXPECT_STREQ(static_cast<const char*>(a.factor), static_cast<const char*>(b.factor));
}

inline void ExpectSameShape(const ShapeState& expected, const ShapeState& actual) {
  // The size checks are ASSERTs because the loops index both states by the expected counts. A
  // mismatch leaves this function only, and the caller goes on.
  ASSERT_EQ(expected.sections.size(), actual.sections.size());
  for (std::size_t s = 0; s < expected.sections.size(); ++s) {
    const SectionState& e = expected.sections[s];
    const SectionState& a = actual.sections[s];
    SCOPED_TRACE(testing::Message() << "section " << s);
    EXPECT_EQ(e.closed, a.closed);
    EXPECT_EQ(e.filled, a.filled);
    ASSERT_EQ(e.rows.size(), a.rows.size());
    for (std::size_t r = 0; r < e.rows.size(); ++r) {
      SCOPED_TRACE(testing::Message() << "row " << r);
      EXPECT_EQ(e.rows[r].type, a.rows[r].type);
      EXPECT_EQ(e.rows[r].rowIndex, a.rows[r].rowIndex);
      EXPECT_EQ(e.rows[r].sectionIndex, a.rows[r].sectionIndex);
      ASSERT_EQ(e.rows[r].cells.size(), a.rows[r].cells.size());
      for (std::size_t n = 0; n < e.rows[r].cells.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "cell " << n);
        ExpectSameCell(e.rows[r].cells[n], a.rows[r].cells[n], "value, formula, kind and factor");
      }
    }
  }
  ExpectSameCell(expected.width, actual.width, "Width");
  ExpectSameCell(expected.height, actual.height, "Height");
  ExpectSameCell(expected.pinX, actual.pinX, "GPinX");
  ExpectSameCell(expected.pinY, actual.pinY, "GPinY");
  EXPECT_NEAR(expected.originOffset.x, actual.originOffset.x, 1e-7);
  EXPECT_NEAR(expected.originOffset.y, actual.originOffset.y, 1e-7);
}

// Records edit, undoes it and redoes it, checking the state after each.
inline void ExpectUndoRedo(CShapeObject& shape, const std::function<void()>& edit) {
  // The redo is applied from the reverses that the undo really built, so a wrong reverse shows up
  // as a difference from the state after the edit.
  const ShapeState before = Take(shape);
  Actions recorded = Record(shape, edit);
  const ShapeState after = Take(shape);
  Actions redo;
  {
    // The inner block ends this trace, so failures during the redo are not labelled as undo as
    // well.
    SCOPED_TRACE("undo");
    redo = Apply(shape, std::move(recorded));
    ExpectSameShape(before, Take(shape));
  }
  SCOPED_TRACE("redo");
  // These reverses are built but not applied; the check ends with the redone state.
  Actions undoAgain = Apply(shape, std::move(redo));
  ExpectSameShape(after, Take(shape));
}

}  // namespace shape_undo
