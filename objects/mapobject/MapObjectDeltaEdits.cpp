// Changing an object by a delta: the protection tests, growing by a width
// and height difference about an anchor, moving and turning with undo, the
// printable-area test, and applying the undo records of these edits.
#include <cmath>
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/GeometryHelpers.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/mapobject/TransformUndoRecords.h"

namespace {

using topic_formulas::RecordingUndoList;
bool MapObjectDeltaEditsIsProportional(const CCell& cell) { return cell.HasKind(CellScaledReference); }

// The context is optional and hears of the change before the object marks the cell. Callers write
// the value first, so whoever is told reads the new one.
void MapObjectDeltaEditsAnnounce(CMapObject* object, CCell& cell) {
  if (CPageContext* context = object->GetPageContext()) context->CellChanged(&cell, object);
  object->MarkCellChanged(&cell);
}

// A guarded cell silently keeps its value. The callers announce the cell either way.
void MapObjectDeltaEditsSetUnlessGuarded(CCell& cell, double value) {
  if (!topic_formulas::IsGuarded(cell)) cell.SetDouble(value);
}

}  // namespace

// Takes evaluated values, not formulas, so it has to run before the cells are written. ResizeBy
// uses it for the undo record and ApplyTransformUndoAction for the reverse of that record.
std::unique_ptr<CResizeUndoRecord> CaptureResize(CMapObject* object) {
  auto record = std::make_unique<CResizeUndoRecord>();
  const CShapeCellBlock& cells = *object->GetTransformCells();
  record->m_ObjectHandle = object->GetHandle();
  record->m_OriginX = cells.OriginX.GetValue();
  record->m_OriginY = cells.OriginY.GetValue();
  record->m_Width = cells.Width.GetValue();
  record->m_Height = cells.Height.GetValue();
  record->m_LocalOffset = object->m_LocalOffset;
  return record;
}

// The record keeps a handle and looks the object up at each use; ApplyTransformUndoAction gives up
// when this yields null.
CMapObject* CTransformUndoRecord::GetObject() const { return CMapObject::FromHandle(m_ObjectHandle); }

// ---- Locks ----

int CMapObject::IsLocked(int kind) {
  const int p = m_Protection;
  // Kind 2 has no case, so like any unknown kind it answers 0.
  switch (kind) {
    case 0: return (p & LockAspect) != 0;
    case 1: return (p & LockRotate) != 0;
    case 3: return (p & LockMoveX) != 0;
    case 4: return (p & LockMoveY) != 0;
    case 5: return (p & LockWidth) != 0;
    case 6: return (p & LockHeight) != 0;
    case 7: return (p & LockDelete) != 0;
    case 8: return (p & LockBegin) != 0;
    case 9: return (p & LockEnd) != 0;
    // Asks whether the size is fixed as a whole. With the aspect locked, one locked side fixes the
    // other too; without it both sides must be locked. LockAspect alone answers 0, LockAspect with
    // LockWidth answers 1.
    case 10: {
      const bool aspect = (p & LockAspect) != 0;
      const bool width = (p & LockWidth) != 0;
      const bool height = (p & LockHeight) != 0;
      return (aspect && (width || height)) || (width && height);
    }
    case 11: return (p & LockCalcWH) != 0;
    case 12: return (p & LockFlipX) != 0;
    case 13: return (p & LockFlipY) != 0;
    default: return 0;
  }
}

// Looks at the width alone; the tie made by LockAspect is left to ResizeBy. An object with m_Is2D
// of 0 is refused here and in CanResizeHeight, so ResizeBy returns 0 for it.
bool CMapObject::CanResizeWidth() { return !topic_formulas::IsGuarded(m_Cells.Width) && m_Is2D != 0 && (m_Protection & LockWidth) == 0; }

bool CMapObject::CanResizeHeight() {
  return !topic_formulas::IsGuarded(m_Cells.Height) && m_Is2D != 0 && (m_Protection & LockHeight) == 0;
}

bool CMapObject::CanMoveX() { return !topic_formulas::IsGuarded(m_Cells.OriginX) && IsLocked(3) == 0; }

bool CMapObject::CanMoveY() { return !topic_formulas::IsGuarded(m_Cells.OriginY) && IsLocked(4) == 0; }

bool CMapObject::CanRotate() { return !topic_formulas::IsGuarded(m_Cells.Angle) && IsLocked(1) == 0; }

// ---- Frame and transform values ----

CDoublePoint* CMapObject::FrameToPage(CDoublePoint* out, const CPointTransform* then, double x, double y) const {
  // The order matters: mirror, then turn, then shift by the frame origin. With FlipX set, angle 0
  // and the frame origin at (10, 5), the point (3, 0) becomes (-3, 0) and then (7, 5).
  if (m_Cells.FlipX.IsTrue()) x = -x;
  if (m_Cells.FlipY.IsTrue()) y = -y;
  CDoublePoint p(x, y);
  RotatePoint(p, m_Cells.Angle.GetValue());
  p.x += PeekExtras().m_DragFrameOrigin.x;
  p.y += PeekExtras().m_DragFrameOrigin.y;
  // Without a further transform the point stays in the frame that m_DragFrameOrigin is given in,
  // which is what ResizeBy relies on.
  if (then != nullptr) p = then->MapToEnclosing(p);
  *out = p;
  return out;
}

void CMapObject::SetTransformValues(double originX, double originY, double width, double height,
                                    const CDoublePoint& offset) {
  // Runs before any cell is written, while the object still has its old geometry.
  InvalidateArea();
  ClearCellFormula(&m_Cells.Height, 1);
  m_LocalOffset = offset;
  MapObjectDeltaEditsSetUnlessGuarded(m_Cells.Height, height);
  MarkCellChanged(&m_Cells.Height);
  if (m_pPageContext != nullptr) m_pPageContext->CellChanged(&m_Cells.Height, this);
  // For an object that is not 2D, only the offset and the height are taken; the width and origins
  // passed in are ignored.
  if (m_Is2D == 0) return;
  CDoubleCell* cells[] = {&m_Cells.Width, &m_Cells.OriginX, &m_Cells.OriginY};
  const double values[] = {width, originX, originY};
  // All three cells are written before any of them is announced, so a listener told of one does
  // not meet old values in the other two.
  for (int i = 0; i < 3; ++i) {
    ClearCellFormula(cells[i], 1);
    MapObjectDeltaEditsSetUnlessGuarded(*cells[i], values[i]);
  }
  for (CDoubleCell* cell : cells) MarkCellChanged(cell);
  if (m_pPageContext != nullptr)
    for (CDoubleCell* cell : cells) m_pPageContext->CellChanged(cell, this);
}

// ---- The three delta edits ----

int CMapObject::ResizeBy(double dw, double dh, int anchorX, int anchorY) {
  const bool widthAllowed = CanResizeWidth();
  const bool heightAllowed = CanResizeHeight();
  if (!widthAllowed && !heightAllowed) return 0;
  const double width = m_Cells.Width.GetValue();
  const double height = m_Cells.Height.GetValue();
  if ((m_Protection & LockAspect) != 0) {
    // The proportions tie the two sides: when one may not change, neither
    // may, and a side of 0 has no proportion to keep.
    if (!widthAllowed || !heightAllowed) return 0;
    // The signed differences are compared, not their sizes. At 100 by 50, dw 20 and dh 5 give r =
    // 1.2 and dh becomes 10. With dw -20 and dh -5 the height leads: r = 0.9 and dw becomes -10,
    // so the milder shrink wins.
    if (dw >= dh) {
      if (width == 0.0) return 0;
      const double r = (dw + width) / width;
      dh = height * r - height;
    } else {
      if (height == 0.0) return 0;
      const double r = (dh + height) / height;
      dw = width * r - width;
    }
  }
  // A refused side keeps its size whatever the caller asked of it.
  if (!widthAllowed) dw = 0.0;
  if (!heightAllowed) dh = 0.0;
  // Tested after the aspect and lock rules, so an edit they reduce to nothing leaves no undo
  // record.
  if (dw == 0.0 && dh == 0.0) return 0;

  // The capture must come before SetTransformValues, or the record would hold the new size.
  if (CUndoList* list = RecordingUndoList(this))
    list->RecordAction(std::make_unique<CUndoAction>(UndoTransformValues, this, CaptureResize(this)));

  // Origins live in the owning group's frame, so the frame corners are
  // taken there rather than on the page.
  LocalToOuter(&Extras().m_DragFrameOrigin, nullptr, 0.0, 0.0);
  // The shift of the frame's corner, in the object's own axes. Growing a width of 100 by 20 with
  // anchorX -1 puts the corner at -20, so the far side stays at 100; with 0 it goes to -10 and
  // both sides move by 10; with 1 the corner stays.
  const double ox = anchorX == -1 ? -dw : (anchorX == 0 ? -dw / 2.0 : 0.0);
  const double oy = anchorY == -1 ? -dh : (anchorY == 0 ? -dh / 2.0 : 0.0);
  if (ox != 0.0 || oy != 0.0) {
    CDoublePoint origin;
    // FrameToPage applies the flips and the angle to the shift, so the anchored side also holds
    // still on a turned or mirrored object.
    FrameToPage(&origin, nullptr, ox, oy);
    Extras().m_DragFrameOrigin = origin;
  }
  // The offset is zero because the origin passed here is the frame's corner, not the pin.
  SetTransformValues(PeekExtras().m_DragFrameOrigin.x, PeekExtras().m_DragFrameOrigin.y, width + dw, height + dh,
                     CDoublePoint(0.0, 0.0));

  // The pin goes under the new size at once: the origin just written is the
  // frame's corner, and a reader of it evaluated in the batch would keep
  // that corner, since a cell counts once in a drain and the later
  // placement could not report it again. A pin given by a formula of its
  // own (the central theme's "Width*0.5") is placed from it now and once
  // more after the batch, in case the formula reads cells the batch changes.
  if (topic_formulas::IsPlain(m_Cells.OriginX) || topic_formulas::IsPlain(m_Cells.OriginY)) {
    // A pin cell that is neither proportional nor plain has a formula of its own; one such axis is
    // enough to ask for the later placement.
    const auto typedPin = [](const CCell& cell) {
      return !MapObjectDeltaEditsIsProportional(cell) && !topic_formulas::IsPlain(cell);
    };
    if (typedPin(m_Cells.LocPinX) || typedPin(m_Cells.LocPinY)) m_StateFlags |= PendingUpdate::UpdatePinPlacement;
    // The pin has to be worked out from the new size before it is read. With the corner at x = 10,
    // no turn or flip, and a pin at half the width, growing from 100 to 120 moves the pin from 50
    // to 60 and the origin to 70.
    m_Cells.LocPinX.ForceEvaluate();
    m_Cells.LocPinY.ForceEvaluate();
    CDoublePoint pin;
    LocalToOuter(&pin, nullptr, GetLocPinX(), GetLocPinY());
    // Each axis is decided by itself: an origin cell that is not plain is left alone here.
    if (topic_formulas::IsPlain(m_Cells.OriginX)) {
      MapObjectDeltaEditsSetUnlessGuarded(m_Cells.OriginX, pin.x);
      MapObjectDeltaEditsAnnounce(this, m_Cells.OriginX);
    }
    if (topic_formulas::IsPlain(m_Cells.OriginY)) {
      MapObjectDeltaEditsSetUnlessGuarded(m_Cells.OriginY, pin.y);
      MapObjectDeltaEditsAnnounce(this, m_Cells.OriginY);
    }
    // The origin now stands for the pin, so the zero offset that went with the corner no longer
    // fits.
    ResetChildOffset();
  } else {
    // With neither origin plain, nothing is placed here and the pending update does it.
    m_StateFlags |= PendingUpdate::UpdatePinPlacement;
  }
  m_StateFlags |= PendingUpdate::UpdateSizeInGroup | PendingUpdate::UpdatePinInGroup;
  return 1;
}

void CMapObject::MoveBy(double dx, double dy) {
  // A difference of 0 counts as no move, so that axis keeps its formula and is not announced.
  const bool moveX = CanMoveX() && dx != 0.0;
  const bool moveY = CanMoveY() && dy != 0.0;
  if (!moveX && !moveY) return;
  if (CUndoList* list = RecordingUndoList(this)) {
    auto record = std::make_unique<CMoveUndoRecord>();
    record->m_ObjectHandle = GetHandle();
    // Only the part that moves is undone: a locked axis stays where it is.
    record->m_Dx = moveX ? -dx : 0.0;
    record->m_Dy = moveY ? -dy : 0.0;
    // This record gets no place, only the negated differences; the place is added when the undo
    // builds its reverse.
    list->RecordAction(std::make_unique<CUndoAction>(UndoMoveBy, this, std::move(record)));
  }
  if (moveX) {
    ClearCellFormula(&m_Cells.OriginX, 1);
    MapObjectDeltaEditsSetUnlessGuarded(m_Cells.OriginX, m_Cells.OriginX.GetValue() + dx);
    MapObjectDeltaEditsAnnounce(this, m_Cells.OriginX);
    m_StateFlags |= PendingUpdate::UpdatePinInGroup;
  }
  if (moveY) {
    ClearCellFormula(&m_Cells.OriginY, 1);
    MapObjectDeltaEditsSetUnlessGuarded(m_Cells.OriginY, m_Cells.OriginY.GetValue() + dy);
    MapObjectDeltaEditsAnnounce(this, m_Cells.OriginY);
    m_StateFlags |= PendingUpdate::UpdatePinInGroup;
  }
}

void CMapObject::RotateBy(double turn) {
  if (!CanRotate()) return;
  if (CUndoList* list = RecordingUndoList(this)) {
    auto record = std::make_unique<CRotateUndoRecord>();
    record->m_ObjectHandle = GetHandle();
    // The edit itself writes only the angle, but the undo writes the origins back as well, so they
    // are saved here.
    record->m_OriginX = m_Cells.OriginX.GetValue();
    record->m_OriginY = m_Cells.OriginY.GetValue();
    record->m_Turn = -turn;
    list->RecordAction(std::make_unique<CUndoAction>(UndoRotateBy, this, std::move(record)));
  }
  ClearCellFormula(&m_Cells.Angle, 1);
  MapObjectDeltaEditsSetUnlessGuarded(m_Cells.Angle, NormalizeAngle(m_Cells.Angle.GetValue() + turn));
  MapObjectDeltaEditsAnnounce(this, m_Cells.Angle);
}

bool CMapObject::ExtendsBeyond(const CDoubleRect& area) {
  if (IsHidden(1) != 0 || (m_TypeWord & NonPrinting) != 0) return false;
  // Touching the edge still counts as inside: with area.right at 210, a corner at 210 fits and one
  // at 210.5 does not. The test expects corner 1 to hold the smaller coordinates.
  const bool inside = m_BoundsCorner1.x >= area.left && m_BoundsCorner1.y >= area.top &&
                      m_BoundsCorner2.x <= area.right && m_BoundsCorner2.y <= area.bottom;
  return !inside;
}

// ---- Undo ----

bool ApplyTransformUndoAction(CUndoAction& action) {
  auto* base = dynamic_cast<CTransformUndoRecord*>(action.GetRecord());
  CMapObject* object = base != nullptr ? base->GetObject() : nullptr;
  // On every false return the action keeps its record and the object is unchanged.
  if (object == nullptr) return false;
  CShapeCellBlock& cells = *object->GetTransformCells();
  switch (action.GetCode()) {
    case UndoTransformValues: {
      auto* record = dynamic_cast<CResizeUndoRecord*>(base);
      if (record == nullptr) return false;
      // Captured before the values are put back, so that applying the same action again redoes the
      // edit.
      std::unique_ptr<CResizeUndoRecord> reverse = CaptureResize(object);
      object->SetTransformValues(record->m_OriginX, record->m_OriginY, record->m_Width, record->m_Height,
                                 record->m_LocalOffset);
      // Comes last because record and base point to the record being replaced.
      action.SetRecord(std::move(reverse));
      return true;
    }
    case UndoRotateBy: {
      auto* record = dynamic_cast<CRotateUndoRecord*>(base);
      if (record == nullptr) return false;
      auto reverse = std::make_unique<CRotateUndoRecord>();
      reverse->m_ObjectHandle = record->m_ObjectHandle;
      reverse->m_OriginX = cells.OriginX.GetValue();
      reverse->m_OriginY = cells.OriginY.GetValue();
      reverse->m_Turn = -record->m_Turn;
      CDoubleCell* written[] = {&cells.Angle, &cells.OriginX, &cells.OriginY};
      // The new angle is computed before the loop clears and writes the angle cell.
      const double values[] = {NormalizeAngle(cells.Angle.GetValue() + record->m_Turn), record->m_OriginX,
                               record->m_OriginY};
      for (int i = 0; i < 3; ++i) {
        object->ClearCellFormula(written[i], 0);
        MapObjectDeltaEditsSetUnlessGuarded(*written[i], values[i]);
        MapObjectDeltaEditsAnnounce(object, *written[i]);
      }
      action.SetRecord(std::move(reverse));
      return true;
    }
    case UndoMoveBy: {
      auto* record = dynamic_cast<CMoveUndoRecord*>(base);
      if (record == nullptr) return false;
      auto reverse = std::make_unique<CMoveUndoRecord>();
      reverse->m_ObjectHandle = record->m_ObjectHandle;
      reverse->m_Dx = -record->m_Dx;
      reverse->m_Dy = -record->m_Dy;
      // The current coordinates go along with the differences, so the next application can restore
      // them exactly instead of adding doubles back and forth.
      reverse->SetPlace(cells.OriginX.GetValue(), cells.OriginY.GetValue());
      struct Axis {
        CDoubleCell& cell;
        double delta;
        double place;
      };
      for (Axis axis :
           {Axis{cells.OriginX, record->m_Dx, record->m_X}, Axis{cells.OriginY, record->m_Dy, record->m_Y}}) {
        // A difference of 0 marks an axis the move did not touch; it is skipped even when a place
        // is stored, so its formula and value stay.
        if (axis.delta == 0.0) continue;
        object->ClearCellFormula(&axis.cell, 0);
        // After a move from 5 to 8 the first undo adds -3 and gives 5; its reverse carries the
        // place 8, which the redo writes directly.
        const double value = record->m_HasPlace ? axis.place : axis.cell.GetValue() + axis.delta;
        MapObjectDeltaEditsSetUnlessGuarded(axis.cell, value);
        MapObjectDeltaEditsAnnounce(object, axis.cell);
      }
      object->SetStateFlags(PendingUpdate::UpdatePinInGroup);
      action.SetRecord(std::move(reverse));
      return true;
    }
    default: return false;
  }
}
