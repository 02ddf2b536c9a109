// The built-in formula functions that read an object, its page or its
// document: frame conversions, ellipse fits, text measures and document texts.
#include <cmath>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/FormulaFunctionSupport.h"
#include "core/IDrawingOwner.h"
#include "core/IFormulaTextBlock.h"
#include "core/MeasureText.h"
#include "core/MeasureUnits.h"
#include "geometry/CGeometryRow.h"
#include "resources/resource.h"

namespace formula_functions {

namespace {

// Deeper owning-group chains than this only come from damaged files; a
// chain that loops back on itself must not hang the evaluation.
constexpr int kMaxGroupDepth = 1000;

enum class Mapping { ToWorld, ToLocal };
enum class Coordinate { X, Y };

// The drawing of the object's page context, or null.
CDrawing* DrawingOf(CMapObject* object) {
  CPageContext* context = object->GetPageContext();
  return context != nullptr ? context->GetDrawing() : nullptr;
}

// Reads the object operand, moves the read position behind it and finds
// its drawing; fails when the object or its drawing is missing.
bool ReadDrawing(Engine& engine, int& readPosition, const CFormulaTokenArray& array, CDrawing*& drawing) {
  CMapObject* object = nullptr;
  if (!ReadObject(engine, array, object)) return false;
  readPosition = engine.GetTokenPosition();
  drawing = DrawingOf(object);
  return drawing != nullptr || Fail();
}

// Works out a frame's cell where it waits; mostly it is settled and is
// asked first, without the call.
inline void SettleCell(CCell& cell) {
  if (!cell.HasState(CellEvaluated)) cell.EvaluateNested();
}

template <Mapping M, Coordinate C, class R>
bool MapPoint(Engine& engine, R& result, int& readPosition, const CFormulaToken& call,
              const CFormulaTokenArray& array) {
  CMapObject* object = nullptr;
  if (!ReadObject(engine, array, object)) return false;
  readPosition = engine.GetTokenPosition();
  double args[2];
  if (!NumberArguments(engine, call, args)) return false;
  const CDoublePoint point(args[0], args[1]);

  // Every frame below the page's root group is mapped with its origin at
  // its pin, freshly evaluated; the offsets they had are put back afterwards.
  // The chain is kept in one list for every mapping under way, each taking
  // the room above the one that called it: these functions run for every
  // glued point at every recalculation, and nest as deep as glue chains
  // do, so a mapping allocates nothing once the list has grown and keeps
  // its own frame small.
  struct Frame {
    CMapObject* object;
    CDoublePoint savedOffset;
  };
  thread_local std::vector<Frame> frames;
  const std::size_t base = frames.size();
  struct Truncate {
    std::size_t size;
    ~Truncate() { frames.resize(size); }
  } truncate{base};
  for (CMapObject* top = object; top->GetOwningGroup() != nullptr; top = top->GetOwningGroup()) {
    if (frames.size() - base >= static_cast<std::size_t>(kMaxGroupDepth)) return Fail();
    frames.push_back({top, CDoublePoint()});
  }
  const std::size_t end = frames.size();
  for (std::size_t i = base; i < end; ++i) {
    // Nested mappings use the list above end and leave it as they found it.
    CMapObject* frame = frames[i].object;
    frames[i].savedOffset = frame->m_LocalOffset;
    CShapeCellBlock& cells = *frame->GetTransformCells();
    SettleCell(cells.OriginX);
    SettleCell(cells.OriginY);
    SettleCell(cells.Angle);
    SettleCell(cells.FlipX);
    SettleCell(cells.FlipY);
    SettleCell(cells.LocPinX);
    SettleCell(cells.LocPinY);
    frame->SetChildOffset(-cells.LocPinX.GetValue(), -cells.LocPinY.GetValue());
  }
  CDoublePoint mapped = point;
  if (M == Mapping::ToWorld) {
    for (std::size_t i = base; i < end; ++i) frames[i].object->LocalToOuter(&mapped, nullptr, mapped.x, mapped.y);
  } else {
    for (std::size_t i = end; i > base; --i)
      frames[i - 1].object->OuterToLocal(&mapped, nullptr, mapped.x, mapped.y);
  }
  for (std::size_t i = base; i < end; ++i)
    frames[i].object->SetChildOffset(frames[i].savedOffset.x, frames[i].savedOffset.y);
  // A pin cell that failed to evaluate fails the mapping too.
  if (!CFormulaEngine::IsEvaluationOk()) return false;
  return SetNumber(result, C == Coordinate::X ? mapped.x : mapped.y);
}

// Whole numbers from 1 to count, as section and row numbers are written.
bool IsOrdinal(double value, int count) { return std::floor(value) == value && value >= 1.0 && value <= count; }

template <bool Angle>
bool EllipseParameter(Engine& engine, Value& result, int& readPosition, const CFormulaToken& call,
                      const CFormulaTokenArray& array) {
  CMapObject* object = nullptr;
  CCell* cell = nullptr;
  if (!ReadObject(engine, array, object) || !ReadCell(engine, array, cell)) return false;
  readPosition = engine.GetTokenPosition();
  // An arc keeps its fit while its object only moves or turns.
  if ((object->GetStateFlags() & PendingUpdate::UpdateSizeChanged) == 0) return SetNumber(result, cell->GetDouble());

  double args[4];
  if (!NumberArguments(engine, call, args)) return false;
  if (object->GetType() != 2) return Fail();
  const double section = args[2];
  const double row = args[3];
  if (!IsOrdinal(section, object->GetGeometrySectionCount())) return Fail();
  const int sectionIndex = static_cast<int>(section) - 1;
  if (!IsOrdinal(row, object->GetGeometryRowCount(sectionIndex))) return Fail();
  CGeometryRow* geometryRow = object->GetGeometryRow(sectionIndex, static_cast<int>(row) - 1);
  if (geometryRow == nullptr) return Fail();
  CDoublePoint fit;
  geometryRow->ComputeEllipseParameters(&fit, CDoublePoint(args[0], args[1]));
  cell->ClearStateBits(CellEvaluated);
  return SetNumber(result, Angle ? fit.y : fit.x);
}

template <Coordinate C>
bool Centre(Engine& engine, Value& result, int& readPosition, const CFormulaToken&, const CFormulaTokenArray& array) {
  CMapObject* object = nullptr;
  if (!ReadObject(engine, array, object)) return false;
  readPosition = engine.GetTokenPosition();
  const CDoublePoint centre = object->GetLocalCentre();
  return SetNumber(result, C == Coordinate::X ? centre.x : centre.y);
}

template <CString CDrawing::*Property>
bool DocumentProperty(Engine& engine, Value& result, int& readPosition, const CFormulaToken&,
                      const CFormulaTokenArray& array) {
  CDrawing* drawing = nullptr;
  if (!ReadDrawing(engine, readPosition, array, drawing)) return false;
  return SetText(result, drawing->*Property);
}

// The document owning the drawing; its texts are unknown without one.
template <bool FullPath>
bool DocumentName(Engine& engine, Value& result, int& readPosition, const CFormulaToken&,
                  const CFormulaTokenArray& array) {
  CDrawing* drawing = nullptr;
  if (!ReadDrawing(engine, readPosition, array, drawing)) return false;
  IDrawingOwner* owner = drawing->GetOwner();
  if (owner == nullptr) return Fail();
  if (FullPath) {
    const CString path = owner->GetPathName();
    if (!path.IsEmpty()) return SetText(result, path);
  }
  return SetText(result, owner->GetTitle());
}

template <bool Height>
bool PageSize(Engine& engine, Value& result, int& readPosition, const CFormulaToken&, const CFormulaTokenArray& array) {
  CDrawing* drawing = nullptr;
  if (!ReadDrawing(engine, readPosition, array, drawing)) return false;
  CDoubleCell* scale = drawing->GetScaleCell();
  const double factor = scale != nullptr ? scale->GetValue() : 1.0;
  return SetNumber(result, (Height ? drawing->GetPageHeight() : drawing->GetPageWidth()) * factor);
}

}  // namespace

bool WorldX(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return MapPoint<Mapping::ToWorld, Coordinate::X>(e, r, p, c, a);
}
bool WorldY(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return MapPoint<Mapping::ToWorld, Coordinate::Y>(e, r, p, c, a);
}
bool LocalX(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return MapPoint<Mapping::ToLocal, Coordinate::X>(e, r, p, c, a);
}
bool LocalY(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return MapPoint<Mapping::ToLocal, Coordinate::Y>(e, r, p, c, a);
}
bool WorldX(Engine& e, double& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return MapPoint<Mapping::ToWorld, Coordinate::X>(e, r, p, c, a);
}
bool WorldY(Engine& e, double& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return MapPoint<Mapping::ToWorld, Coordinate::Y>(e, r, p, c, a);
}
bool LocalX(Engine& e, double& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return MapPoint<Mapping::ToLocal, Coordinate::X>(e, r, p, c, a);
}
bool LocalY(Engine& e, double& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return MapPoint<Mapping::ToLocal, Coordinate::Y>(e, r, p, c, a);
}
bool EllipseAspect(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return EllipseParameter<false>(e, r, p, c, a);
}
bool EllipseAngle(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return EllipseParameter<true>(e, r, p, c, a);
}
bool CenterX(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return Centre<Coordinate::X>(e, r, p, c, a);
}
bool CenterY(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return Centre<Coordinate::Y>(e, r, p, c, a);
}

bool TextWidth(Engine& engine, Value& result, int& readPosition, const CFormulaToken& call,
               const CFormulaTokenArray& array) {
  CMapObject* object = nullptr;
  if (!ReadObject(engine, array, object)) return false;
  readPosition = engine.GetTokenPosition();
  Value text;
  if (!Argument(engine, call, 0, text)) return false;
  if (text.IsNumber()) return SetNumber(result, text.m_number);
  IFormulaTextBlock* block = object->GetTextBlock(1);
  if (block == nullptr) return Fail();
  return SetNumber(result, block->MeasureTextWidth(text.GetText(), 100.0, false));
}

bool TextHeight(Engine& engine, Value& result, int& readPosition, const CFormulaToken& call,
                const CFormulaTokenArray& array) {
  CMapObject* object = nullptr;
  if (!ReadObject(engine, array, object)) return false;
  readPosition = engine.GetTokenPosition();
  Value args[2];
  if (!Arguments(engine, call, args)) return false;
  if (args[0].IsNumber() || !args[1].IsNumber()) return SetNumber(result, 0.0);
  IFormulaTextBlock* block = object->GetTextBlock(1);
  if (block == nullptr) return Fail();
  return SetNumber(result, block->MeasureTextHeight(args[0].GetText(), args[1].m_number));
}

// Formats in the unit of the drawing the current page context shows; with
// no such drawing there is no unit to format in.
bool ValToTextMes(Engine& engine, Value& result, int&, const CFormulaToken& call, const CFormulaTokenArray&) {
  Value x;
  if (!Argument(engine, call, 0, x)) return false;
  CPageContext* context = CPageContext::GetCurrent();
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  if (drawing == nullptr) return Fail();
  return SetText(result, FormatMeasureShort(NumberOf(x), drawing->GetMeasureUnit()));
}

bool AuthorName(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return DocumentProperty<&CDrawing::Author>(e, r, p, c, a);
}
bool CompanyName(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return DocumentProperty<&CDrawing::Company>(e, r, p, c, a);
}
bool Title(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return DocumentProperty<&CDrawing::Title>(e, r, p, c, a);
}
bool FileName(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return DocumentName<false>(e, r, p, c, a);
}
bool FullFileName(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return DocumentName<true>(e, r, p, c, a);
}
bool PageWidth(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return PageSize<false>(e, r, p, c, a);
}
bool PageHeight(Engine& e, Value& r, int& p, const CFormulaToken& c, const CFormulaTokenArray& a) {
  return PageSize<true>(e, r, p, c, a);
}

bool PageName(Engine& engine, Value& result, int& readPosition, const CFormulaToken&, const CFormulaTokenArray& array) {
  CMapObject* object = nullptr;
  if (!ReadObject(engine, array, object)) return false;
  readPosition = engine.GetTokenPosition();
  CPageContext* context = object->GetPageContext();
  CMapPage* page = context != nullptr ? context->GetCurrentPage() : nullptr;
  if (page == nullptr) return Fail();
  CString name = page->GetName();
  if (name.IsEmpty()) {
    CString pageWord;
    pageWord.LoadString(IDS_PAGE);
    name.Format("%s-%d", static_cast<const char*>(pageWord), page->GetPageValue() + 1);
  }
  return SetText(result, name);
}

bool PageNumber(Engine& engine, Value& result, int& readPosition, const CFormulaToken&,
                const CFormulaTokenArray& array) {
  CMapObject* object = nullptr;
  if (!ReadObject(engine, array, object)) return false;
  readPosition = engine.GetTokenPosition();
  CPageContext* context = object->GetPageContext();
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  if (drawing == nullptr) return Fail();
  return SetNumber(result, drawing->IndexOfPage(context->GetCurrentPage()) + 1);
}

bool PagesCount(Engine& engine, Value& result, int& readPosition, const CFormulaToken&,
                const CFormulaTokenArray& array) {
  CDrawing* drawing = nullptr;
  if (!ReadDrawing(engine, readPosition, array, drawing)) return false;
  return SetNumber(result, drawing->GetPageCount());
}

bool Scale(Engine& engine, Value& result, int& readPosition, const CFormulaToken&, const CFormulaTokenArray& array) {
  CDrawing* drawing = nullptr;
  if (!ReadDrawing(engine, readPosition, array, drawing)) return false;
  return SetText(result, drawing->GetRatioLeft() + " : " + drawing->GetRatioRight());
}

// A unit number read from a file may lie outside the table.
bool Measure(Engine& engine, Value& result, int& readPosition, const CFormulaToken&, const CFormulaTokenArray& array) {
  CDrawing* drawing = nullptr;
  if (!ReadDrawing(engine, readPosition, array, drawing)) return false;
  const int unit = drawing->GetMeasureUnit();
  if (!IsMeasureUnit(unit)) return Fail();
  return SetText(result, CString(MeasureUnits[unit].abbreviation));
}

}  // namespace formula_functions
