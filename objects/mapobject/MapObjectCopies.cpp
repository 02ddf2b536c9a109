// Copying the base part of a map object into another, the shadow-widened
// bounding box, and the small utilities around copies: the central theme's
// picture size, layers, id tables and the text-size points.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/FormatRecords.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LocalToOuterPoints.h"
#include "objects/mapobject/TopicFormulaSupport.h"

namespace {

// The places of the line ends, not their links; two objects without line
// ends have the same ones already.
void CopyLineEndPlaces(CMapObject& to, const CMapObject& from) {
  if (!to.HasLineEnds() && !from.HasLineEnds()) return;
  // One side having line ends is enough to get here. When only this object has them, its four
  // places are overwritten with what PeekLineEnds gives for the source.
  CLineEndCells& ends = to.LineEnds();
  const CLineEndCells& source = from.PeekLineEnds();
  ends.BeginX.CopyFrom(source.BeginX);
  ends.BeginY.CopyFrom(source.BeginY);
  ends.EndX.CopyFrom(source.EndX);
  ends.EndY.CopyFrom(source.EndY);
}
// Kind of the undo action SetLayer records; the action carries the layer index held before the
// change.
constexpr int UndoSetLayer = 120;

// A proportional cell and nothing more within the formula flags.
bool IsPlainProportion(const CCell& cell) { return (cell.GetKind() & 0x8F) == CellScaledReference; }

// Falls back to 1.0 when the context, the drawing or its scale cell is absent, so a caller can
// multiply by the result without a check of its own.
double MapObjectCopiesDrawingScaleOf(const CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  return scale != nullptr ? scale->GetValue() : 1.0;
}

// A copied proportional cell holds no compiled product: it is built again
// on base, with the factor the cell's value gives; on a base of 0 the cell
// keeps its value as a plain one.
void Rebase(CCell& cell, CCell& base) {
  // Cells with any other kind of formula, or with none, stay exactly as they were copied.
  if (!IsPlainProportion(cell)) return;
  const double size = base.GetDouble();
  // The quotient is tested as well as the size: a tiny base can overflow it, and a value that is
  // not finite would give a useless factor.
  if (size == 0.0 || !std::isfinite(cell.GetDouble() / size)) {
    cell.ClearFormula();
    return;
  }
  // The factor comes from the copied value, not from the source's formula: a value of 30 on a base
  // of 120 gives 0.25, and the cell is then tied to this base with that factor.
  cell.SetScaledReference(&base, cell.GetDouble() / size);
}

// The array owns its rows through raw pointers, so each row is deleted before the pointers are
// dropped. Rows whose cells may be registered with the page must go through ForgetRowCells first.
template <class Row>
void DeleteRows(CSlimArray<Row*, Row*>& rows) {
  for (int i = 0; i < rows.GetSize(); ++i) delete rows[i];
  rows.RemoveAll();
}

void CopyShapePoints(CShapePointArray& to, const CShapePointArray& from) {
  to.CopyPointsFrom(from);
}

// Copies the six cells and the plain fields. Proportional cells among them are not usable as
// proportions yet; CopyFrom rebases X, Y, XDyn and YDyn on the new owner's size afterwards.
void CopyControlRow(CControlRow& to, const CControlRow& from) {
  to.X.CopyFrom(from.X);
  to.Y.CopyFrom(from.Y);
  to.XDyn.CopyFrom(from.XDyn);
  to.YDyn.CopyFrom(from.YDyn);
  to.XBehaviour.CopyFrom(from.XBehaviour);
  to.YBehaviour.CopyFrom(from.YBehaviour);
  to.m_RowFlag = from.m_RowFlag;
  to.m_Comment = from.m_Comment;
  to.m_HandleShown = from.m_HandleShown;
}

// Cells of rows about to be deleted leave the page's registry first, so
// that no formula keeps reading a cell that is gone.
void ForgetRowCells(CMapObject* object) {
  CPageContext* context = object->GetPageContext();
  // Without a live context and a live registry for this object there is nothing to take the cells
  // out of.
  if (!CPageContext::IsLive(context) || context->LiveRegistryOf(object) == nullptr) return;
  CCellVector cells;
  for (int i = 0; i < object->GetConnectionPointCount(); ++i) {
    cells.push_back(&object->GetConnectionPoint(i)->X);
    cells.push_back(&object->GetConnectionPoint(i)->Y);
  }
  for (int i = 0; i < object->GetControlRowCount(); ++i) {
    CControlRow* row = object->GetControlRow(i);
    // The behaviour cells have another type than the coordinates, so every pointer is cast to
    // CCell* to give the braced list a single element type.
    for (CCell* cell : {static_cast<CCell*>(&row->X), static_cast<CCell*>(&row->Y), static_cast<CCell*>(&row->XDyn),
                        static_cast<CCell*>(&row->YDyn), static_cast<CCell*>(&row->XBehaviour),
                        static_cast<CCell*>(&row->YBehaviour)})
      cells.push_back(cell);
  }
  if (!cells.empty()) context->UnregisterCells(cells, object, true);
}
}  // namespace

CMapObject* CMapObject::CopyFrom(const CMapObject* source) {
  // Copying onto itself must stop here: further down the rows are deleted before the source's rows
  // are read, and both would be the same arrays.
  if (source == nullptr || source == this) return this;
  AssignPageContext(source->m_pPageContext);
  m_LayerIndex = source->m_LayerIndex;
  // The group is shared by pointer, not cloned; nothing here touches its member list.
  m_pGroup = source->m_pGroup;
  m_LocalOffset = source->m_LocalOffset;
  m_WorldTransform = source->m_WorldTransform;
  CopyShapePoints(m_ShapePoints, source->m_ShapePoints);
  CopyTransformCells(*this, *source);
  if (source->m_pHyperlink != nullptr) {
    // The new link is filled before the old one is deleted, so an exception during the copy leaves
    // the present link in place.
    auto link = std::make_unique<CHyperlink>();
    link->Copy(*source->m_pHyperlink);
    delete m_pHyperlink;
    m_pHyperlink = link.release();
  }
  CopyLineFormat(*this, *source);
  m_Protection = source->m_Protection;
  m_TypeWord = source->m_TypeWord;
  m_ResizeBehaviour = source->m_ResizeBehaviour;
  m_DblClickAction = source->m_DblClickAction;
  const CMapObjectExtras& extras = source->PeekExtras();
  SetExtra(&CMapObjectExtras::m_DblClickArg, extras.m_DblClickArg);
  SetExtra(&CMapObjectExtras::m_DblClickText, extras.m_DblClickText);
  SetExtra(&CMapObjectExtras::m_Description, extras.m_Description);
  CopyFillFormat(*this, *source);

  // Has to run while the old rows still exist, since it gathers the addresses of their cells from
  // the two arrays that are emptied next.
  ForgetRowCells(this);
  DeleteRows(m_ConnectionPoints);
  for (int i = 0; i < source->m_ConnectionPoints.GetSize(); ++i) {
    // The unique_ptr holds the row until it is filled, so an exception while copying a cell frees
    // it; release then hands ownership to the array.
    auto row = std::make_unique<CConnectionPointRow>();
    row->X.CopyFrom(source->m_ConnectionPoints[i]->X);
    row->Y.CopyFrom(source->m_ConnectionPoints[i]->Y);
    m_ConnectionPoints.Add(row.release());
  }
  DeleteRows(m_ControlRows);
  for (int i = 0; i < source->m_ControlRows.GetSize(); ++i) {
    auto row = std::make_unique<CControlRow>();
    CopyControlRow(*row, *source->m_ControlRows[i]);
    m_ControlRows.Add(row.release());
  }
  for (int i = 0; i < source->PeekExtras().m_Variables.GetSize(); ++i) {
    auto row = std::make_unique<CVariableRow>();
    row->X.CopyFrom(source->PeekExtras().m_Variables[i]->X);
    row->Y.CopyFrom(source->PeekExtras().m_Variables[i]->Y);
    Extras().m_Variables.Add(row.release());
  }
  for (int i = 0; i < source->PeekExtras().m_Actions.GetSize(); ++i) {
    auto row = std::make_unique<CActionRow>();
    const CActionRow& from = *source->PeekExtras().m_Actions[i];
    row->Action.CopyFrom(from.Action);
    row->Menu.CopyFrom(from.Menu);
    row->Prompt.CopyFrom(from.Prompt);
    row->Checked.CopyFrom(from.Checked);
    row->Disabled.CopyFrom(from.Disabled);
    Extras().m_Actions.Add(row.release());
  }

  m_Is2D = source->m_Is2D;
  CopyLineEndPlaces(*this, *source);
  m_ConnectTypeBegin = source->m_ConnectTypeBegin;
  m_ConnectTypeEnd = source->m_ConnectTypeEnd;
  // Both objects now carry the same id. CountObjectId tallies such repeats.
  m_ObjectId = source->m_ObjectId;

  // Rebasing comes last because it needs the new rows in their arrays and this object's own size
  // cells. Horizontal cells are tied to Width and vertical ones to Height, so that the copy
  // follows its own size and not the source's.
  CDoubleCell& width = m_Cells.Width;
  CDoubleCell& height = m_Cells.Height;
  Rebase(m_Cells.LocPinX, width);
  Rebase(m_Cells.LocPinY, height);
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) {
    Rebase(m_ConnectionPoints[i]->X, width);
    Rebase(m_ConnectionPoints[i]->Y, height);
  }
  for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
    CControlRow& row = *m_ControlRows[i];
    Rebase(row.X, width);
    Rebase(row.XDyn, width);
    Rebase(row.Y, height);
    Rebase(row.YDyn, height);
  }
  return this;
}

// Takes over the same attributes as CopyFrom but none of the source's rows: connection points and
// control rows end up empty, and variable and action rows are left alone.
void CMapObject::CopyAttributesFrom(const CMapObject* other) {
  if (other == nullptr || other == this) return;
  AssignPageContext(other->m_pPageContext);
  m_LayerIndex = other->m_LayerIndex;
  m_pGroup = other->m_pGroup;
  m_LocalOffset = other->m_LocalOffset;
  m_WorldTransform = other->m_WorldTransform;
  CopyShapePoints(m_ShapePoints, other->m_ShapePoints);
  CopyTransformCells(*this, *other);
  // With no rows to fill, the pin cells are the only ones rebased here, so this need not wait
  // until the end as in CopyFrom.
  Rebase(m_Cells.LocPinX, m_Cells.Width);
  Rebase(m_Cells.LocPinY, m_Cells.Height);
  if (other->m_pHyperlink != nullptr) {
    auto link = std::make_unique<CHyperlink>();
    link->Copy(*other->m_pHyperlink);
    delete m_pHyperlink;
    m_pHyperlink = link.release();
  }
  CopyLineFormat(*this, *other);
  m_Protection = other->m_Protection;
  m_TypeWord = other->m_TypeWord;
  m_ResizeBehaviour = other->m_ResizeBehaviour;
  m_DblClickAction = other->m_DblClickAction;
  const CMapObjectExtras& extras = other->PeekExtras();
  SetExtra(&CMapObjectExtras::m_DblClickArg, extras.m_DblClickArg);
  SetExtra(&CMapObjectExtras::m_DblClickText, extras.m_DblClickText);
  SetExtra(&CMapObjectExtras::m_Description, extras.m_Description);
  CopyFillFormat(*this, *other);
  ForgetRowCells(this);
  DeleteRows(m_ConnectionPoints);
  DeleteRows(m_ControlRows);
  m_Is2D = other->m_Is2D;
  CopyLineEndPlaces(*this, *other);
  m_ConnectTypeBegin = other->m_ConnectTypeBegin;
  m_ConnectTypeEnd = other->m_ConnectTypeEnd;
  m_ObjectId = other->m_ObjectId;
}

// ---- Shadow and corner bounds ----

int CMapObject::ComputeShadowRect() {
  // Widens the corners as they stand rather than working them out from the size cells, so the
  // bounds without the shadow must be in place before the call.
  CDoublePoint low = m_BoundsCorner1;
  CDoublePoint high = m_BoundsCorner2;
  OffsetByShadow(&m_WorldTransform, &low, &high, 0);
  SetBoundsCorners(low, high);
  return 1;
}

// Grows the box to cover shape and shadow together. A positive offset pushes the far corner and a
// negative one the near corner, so the box never shrinks: 10 to 50 becomes 10 to 54 with an offset
// of 4, and 6 to 50 with -4. Without a shadow pattern or a drawing the corners stay as they are.
int CMapObject::OffsetByShadow(const CPointTransform*, CDoublePoint* minCorner, CDoublePoint* maxCorner, int) {
  CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
  if (m_ShadowPattern == 0 || drawing == nullptr) return 1;
  const double sx = drawing->ShadowOffsetX;
  const double sy = drawing->ShadowOffsetY;
  (sx > 0 ? maxCorner : minCorner)->x += sx;
  (sy > 0 ? maxCorner : minCorner)->y += sy;
  return 1;
}

void CMapObject::GetCornerBounds(const CPointTransform* frame, CDoublePoint* minCorner,
                                 CDoublePoint* maxCorner) const {
  // All four corners are mapped, because after a rotation or flip any of them may be the
  // outermost. A 40 by 20 object turned by 90 degrees needs a box 20 wide and 40 high.
  const double w = m_Cells.Width.GetValue();
  const double h = m_Cells.Height.GetValue();
  // The plain mapping reads the cells and the frame once for the four
  // corners, where LocalToOuter would read them for each.
  std::optional<CLocalToOuterPoints> plain;
  if (MapsLocalPointsPlainly()) plain.emplace(*this, frame);
  bool first = true;
  for (const CDoublePoint local : {CDoublePoint(0, 0), CDoublePoint(w, 0), CDoublePoint(0, h), CDoublePoint(w, h)}) {
    CDoublePoint page;
    if (plain.has_value())
      page = (*plain)(local);
    else
      LocalToOuter(&page, frame, local.x, local.y);
    // The first corner seeds both results, so whatever the caller's points held before cannot
    // widen the box.
    if (first) {
      *minCorner = *maxCorner = page;
      first = false;
      continue;
    }
    minCorner->x = std::min(minCorner->x, page.x);
    minCorner->y = std::min(minCorner->y, page.y);
    maxCorner->x = std::max(maxCorner->x, page.x);
    maxCorner->y = std::max(maxCorner->y, page.y);
  }
}

// ---- Utilities ----

void CMapObject::FitCentralThemeImage() {
  if (GetElementType() != 1) return;
  const double s = MapObjectCopiesDrawingScaleOf(m_pPageContext);
  // The limits grow with the drawing's scale: 100 and 500 at a scale of 1, 200 and 1000 at 2.
  const double lo = 100.0 * s;
  const double hi = 500.0 * s;
  CDoubleCell& width = m_Cells.Width;
  CDoubleCell& height = m_Cells.Height;
  // Both are read before zero sides are replaced, so a side of 0 still counts as too small in the
  // tests below.
  const double small = std::min(width.GetValue(), height.GetValue());
  const double large = std::max(width.GetValue(), height.GetValue());
  // A side of 0 could not be scaled up by division, so it gets a small start value. At scale 1,
  // two zero sides become 0.1, k is 0.1 / 100 = 0.001, and both end at 100.
  if (width.GetValue() == 0.0 && !topic_formulas::IsGuarded(width)) width.SetDouble(0.1 * s);
  if (height.GetValue() == 0.0 && !topic_formulas::IsGuarded(height)) height.SetDouble(0.1 * s);
  // k is a divisor shared by both sides, which keeps their ratio: 50 by 80 gives k = 0.5 and 100
  // by 160, while 600 by 1000 gives k = 2 and 300 by 500. The lower limit is tested first and wins
  // when both are broken.
  double k = 1.0;
  if (small < lo)
    k = (width.GetValue() == small ? width.GetValue() : height.GetValue()) / lo;
  else if (large > hi)
    k = (width.GetValue() == large ? width.GetValue() : height.GetValue()) / hi;
  // A side that stays 0 (guarded) or a scale of 0 gives no usable factor:
  // the sizes are then left as they are.
  if (std::isfinite(k) && k != 0.0) {
    for (CDoubleCell* cell : {&width, &height}) {
      // A guarded side keeps its size while the other is still scaled, so the ratio holds only
      // when neither is guarded.
      const double scaled = cell->GetValue() / k;
      if (!topic_formulas::IsGuarded(*cell) && std::isfinite(scaled)) cell->SetDouble(scaled);
    }
  }
  // Both cells are reported even when neither value changed.
  MarkCellChanged(&width);
  MarkCellChanged(&height);
  if (m_pPageContext != nullptr) {
    m_pPageContext->CellChanged(&width, this);
    m_pPageContext->CellChanged(&height, this);
  }
}

int CMapObject::SetLayer(int layer, bool recordUndo, bool) {
  CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
  // The old index has to be recorded before the assignment below. Without a drawing, or while its
  // list is not recording, the layer still changes but no undo action is made.
  if (recordUndo && drawing != nullptr && drawing->GetUndoList()->IsRecording())
    drawing->GetUndoList()->RecordAction(std::make_unique<CUndoAction>(UndoSetLayer, this, m_LayerIndex));
  m_LayerIndex = layer;
  return m_LayerIndex;
}

void CMapObject::CountObjectId(CArray<int, int>& counters) {
  // The caller's array sets the range of ids counted; a negative id or one past its end is
  // skipped, not added by growing the array.
  if (m_ObjectId < 0 || m_ObjectId >= counters.GetSize()) return;
  ++counters[m_ObjectId];
}

