// The data of the undo actions that flips and point edits record: the
// mirror line of a flip, a deleted row with its index, and the page point
// a moved control point had.
#pragma once

#include <memory>

#include "core/CDoublePoint.h"
#include "core/CUndoAction.h"

constexpr int UndoRemoveConnectionPoint = 28;
constexpr int UndoRemoveControlRow = 30;
constexpr int UndoFlipHorizontal = 38;
constexpr int UndoFlipVertical = 39;
constexpr int UndoMoveControlPoint = 112;
constexpr int UndoSwapEnds = 123;

// Undo 38 and 39: the position of the mirror line in the owning group's
// frame, x for 38 and y for 39.
struct CFlipUndoRecord : CUndoRecord {
  explicit CFlipUndoRecord(double line) : m_Line(line) {}
  double m_Line;
};

// Undo 28 and 30: a row taken out of its object, owned by the record until
// undo puts it back at its index.
template <class Row>
struct CRemovedRowRecord : CUndoRecord {
  CRemovedRowRecord(std::unique_ptr<Row> row, int index) : m_pRow(std::move(row)), m_Index(index) {}
  std::unique_ptr<Row> m_pRow;
  int m_Index;
};

// Undo 112: where the control point of row m_Index was on the page.
struct CControlPointUndoRecord : CUndoRecord {
  CControlPointUndoRecord(CDoublePoint page, int index) : m_Page(page), m_Index(index) {}
  CDoublePoint m_Page;
  int m_Index;
};
