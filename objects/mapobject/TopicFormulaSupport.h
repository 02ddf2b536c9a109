// Helpers that the control-row, hanging and attachment code share: the
// recording undo list, the drawing scale, formatted formulas and writing
// a formula the program generates or a glue formula into a cell.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CellStates.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CrtCompat.h"

namespace topic_formulas {

inline CUndoList* RecordingUndoList(const CMapObject* object) {
  CPageContext* context = object->GetPageContext();
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CUndoList* list = drawing != nullptr ? drawing->GetUndoList() : nullptr;
  return list != nullptr && list->IsRecording() ? list : nullptr;
}

inline void Record(const CMapObject* object, std::unique_ptr<CUndoAction> action) {
  if (CUndoList* list = RecordingUndoList(object)) list->RecordAction(std::move(action));
}

inline double DrawingScale(const CMapObject* object) {
  CPageContext* context = object->GetPageContext();
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  return scale != nullptr ? scale->GetValue() : 1.0;
}

inline CDrawing* DrawingOf(const CMapObject* object) {
  CPageContext* context = object->GetPageContext();
  return context != nullptr ? context->GetDrawing() : nullptr;
}

// "%f" of one value after a formula text that takes one number.
inline CString FormatNumber(const char* prefix, double value) {
  std::string text(prefix);
  CrtAppendFixed(text, value);
  return CString(std::string_view(text));
}

using cell_states::IsGuarded;
using cell_states::IsPlain;
using cell_states::SetUnlessGuarded;

// A formula text with one row number.
inline CString Format1(const char* format, int number) __attribute__((format(printf, 1, 0)));
inline CString Format1(const char* format, int number) {
  CString text;
  text.Format(format, number);
  return text;
}

// Stores and compiles a formula for the object that owns the cell.
inline void WriteFormula(CMapObject* object, CCell& cell, const CString& text) {
  cell.SetFormula(text);
  cell.CompileFormula(object);
}

// Storing a formula clears the glue mark, so it is set afterwards; the
// mark tells the formula writers that clearing it loses glue.
inline void WriteGlueFormula(CMapObject* object, CCell& cell, const CString& text) {
  cell.SetFormula(text);
  cell.AddKindMarks(CellGlueMark);
  cell.CompileFormula(object);
}

inline CDoublePoint PageOf(const CMapObject* object, double x, double y) {
  CDoublePoint page;
  object->LocalToWorld(&page, CDoublePoint(x, y));
  return page;
}

inline CDoublePoint LocalOf(const CMapObject* object, const CDoublePoint& page) {
  CDoublePoint local;
  object->WorldToLocal(&local, page);
  return local;
}

// The glue of a point to connection point n (from 1) of object id.
inline CString ConnectionGlueFormula(bool isX, int id, int n) {
  CString text;
  text.Format("%s(ObjID%d._WORLDX(ObjID%d.Connect.X%d;ObjID%d.Connect.Y%d);ObjID%d._WORLDY(ObjID%d.Connect.X%d;ObjID%d."
              "Connect.Y%d))",
              isX ? "_LOCALX" : "_LOCALY", id, id, n, id, n, id, id, n, id, n);
  return text;
}

// Row 2 of a branch at its offset from row 1, toward the side the parent's
// own branch runs: the same test as the formula's, so that the value kept
// and the formula agree also for a vertical parent branch.
// The same formula as its pieces around the parent's id and the offset
// (as FormatNumber writes it): the writer joins them, and a layout reads a
// stored formula against them without building it.
inline std::array<std::string_view, 9> SideFollowingPieces(std::string_view parentId, std::string_view offset) {
  return {"_IF(ObjID", parentId, ".Controls.X2>=ObjID", parentId, ".Controls.X1;Controls.X1+",
          offset, ";Controls.X1-", offset, ")"};
}

inline CString SideFollowingFormula(int parentId, double d) {
  const std::string id = std::to_string(parentId);
  const CString offset = FormatNumber("", d);
  std::string text;
  for (const std::string_view piece : SideFollowingPieces(id, offset.View())) text += piece;
  return CString(text.c_str());
}

}  // namespace topic_formulas
