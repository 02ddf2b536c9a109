// Sizing and placing a text box as a whole: resizing by a difference,
// resetting to the shape's box, re-anchoring its origin, and the small
// queries callers make of its cells.
#include <cmath>
#include <memory>

#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/GeometryHelpers.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextBlockCellState.h"
#include "objects/shape/TextBlockUndo.h"

using namespace TextBlockCells;

namespace {

// The owner's pending-update bits, which re-anchoring sets aside while it
// recalculates the page.
constexpr UINT OwnerPendingBits =
    PendingUpdate::UpdateHandles | PendingUpdate::UpdateGeometry | PendingUpdate::UpdateRowSegments |
    PendingUpdate::UpdateSizeChanged | PendingUpdate::UpdateShapePoints | PendingUpdate::UpdateTransform |
    PendingUpdate::EndsFixed | PendingUpdate::UpdateConnectors | PendingUpdate::UpdatePinPlacement |
    PendingUpdate::UpdateArea | PendingUpdate::UpdateControls | PendingUpdate::UpdateConnectionPoints |
    PendingUpdate::UpdateChildOffset | PendingUpdate::UpdateGuideGlue | PendingUpdate::UpdateSizeInGroup |
    PendingUpdate::UpdatePinInGroup | PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue |
    PendingUpdate::UpdateShadow | PendingUpdate::UpdateFitEnds | PendingUpdate::UpdateFollowTarget |
    PendingUpdate::UpdateRelationshipPath;

// Keeps a scaled coordinate in a range LONG can hold, since casting a larger double is undefined.
// 40000 becomes 32000, and so does a NaN, because std::fmin returns its other argument.
double ClampToImageMap(double value) { return std::fmax(-32000.0, std::fmin(32000.0, value)); }

}  // namespace

// Changes the size by dx and dy along the box's own sides; returns 0, with nothing touched, when
// each side has a zero difference or a guarded cell. Anchor -1 keeps the far edge in place, 0 the
// middle, other values the near edge. The near corner serves as origin for a moment, until the pin
// takes over again.
int CTextBlock::ResizeBy(double dx, double dy, int anchorX, int anchorY) {
  const bool w = dx != 0.0 && !IsGuarded(TextWidth);
  const bool h = dy != 0.0 && !IsGuarded(TextHeight);
  if (!w && !h) return 0;
  if (w) ClearFormulaOf(&TextWidth, 1);
  if (h) ClearFormulaOf(&TextHeight, 1);
  ClearFormulaOf(&TextOriginX, 1);
  ClearFormulaOf(&TextOriginY, 1);
  if (CUndoList* undo = GetRecordingUndoList()) {
    auto record = std::make_unique<CTextBoxUndoRecord>();
    record->originX = TextOriginX.GetValue();
    record->originY = TextOriginY.GetValue();
    record->width = TextWidth.GetValue();
    record->height = TextHeight.GetValue();
    record->offset = m_Offset;
    undo->RecordAction(std::make_unique<CUndoAction>(UndoTextBox, m_Owner, std::move(record)));
  }
  if (w) TextWidth.SetDouble(TextWidth.GetValue() + dx);
  if (h) TextHeight.SetDouble(TextHeight.GetValue() + dy);

  // Mapped with the old origin cells and the old m_Offset, so this is where the corner lay before
  // the resize; TextToShape does not read the size cells.
  CDoublePoint origin;
  TextToShape(&origin, CDoublePoint(0.0, 0.0));
  // A side that cannot change does not move the box either.
  const double sx = w ? dx : 0.0;
  const double sy = h ? dy : 0.0;
  // With no turn, a box from 20 to 60 widened by 10 shifts by -5 for anchorX 0 and runs from 15 to
  // 65, its middle still at 40. For -1 it shifts by -10 and runs from 10 to 60; for 1 it runs from
  // 20 to 70.
  CDoublePoint shift(anchorX == -1 ? -sx : anchorX == 0 ? -sx / 2 : 0.0,
                     anchorY == -1 ? -sy : anchorY == 0 ? -sy / 2 : 0.0);
  if (shift.x != 0.0 || shift.y != 0.0) {
    // The shift is measured along the box's sides but the origin along the shape's axes, so it is
    // turned before the two are added.
    RotatePoint(shift, TextAngle.GetValue());
    origin = origin + shift;
  }
  // As a resize drag leaves it: the outline of one drawn next reads it.
  SetDragOrigin(origin);
  SetUnlessGuarded(TextOriginX, GetDragOrigin().x);
  SetUnlessGuarded(TextOriginY, GetDragOrigin().y);
  if (w) {
    AnnounceCell(&TextWidth);
    OnCellChanged(&TextWidth);
  }
  if (h) {
    AnnounceCell(&TextHeight);
    OnCellChanged(&TextHeight);
  }
  // The origin cells now stand for the corner itself, so the offset must be zero for the
  // TextToShape call below to find the pin.
  m_Offset = CDoublePoint(0.0, 0.0);

  // The pin becomes the origin at once if both pins scale with the box and an origin cell is a
  // plain number. Otherwise the corner stays the origin and the Reanchor bit leaves the work for
  // later.
  if (IsProportional(TextPinX) && IsProportional(TextPinY) && (IsPlain(TextOriginX) || IsPlain(TextOriginY))) {
    CDoublePoint pin;
    TextToShape(&pin, CDoublePoint(TextPinX.GetValue(), TextPinY.GetValue()));
    if (IsPlain(TextOriginX) && !IsGuarded(TextOriginX)) {
      TextOriginX.SetDouble(pin.x);
      AnnounceCell(&TextOriginX);
      OnCellChanged(&TextOriginX);
    }
    if (IsPlain(TextOriginY) && !IsGuarded(TextOriginY)) {
      TextOriginY.SetDouble(pin.y);
      AnnounceCell(&TextOriginY);
      if (m_Owner != nullptr)
        m_Owner->MarkCellChanged(&TextOriginY);
      else
        OnCellChanged(&TextOriginY);
    }
    // Continuing the anchorX 0 example: corner 15 and pin 25 put the pin at 40 in the shape.
    // Origin 40 with offset -25 maps the corner to 15 again, so the box stays put.
    m_Offset = CDoublePoint(-TextPinX.GetValue(), -TextPinY.GetValue());
  } else {
    m_Pending |= TextPending::Reanchor;
  }
  m_Pending |= TextPending::SizeProportional | TextPending::OriginProportional;
  return 1;
}

// Takes away the turn, then restores the size, then centres the origin; the size comes before the
// origin because the centre is half of it. Each step records its own undo action before it writes.
// Returns 1 if a step ran.
int CTextBlock::ResetToShapeBox() {
  bool changed = false;
  CUndoList* undo = GetRecordingUndoList();
  if (TextAngle.GetValue() != 0.0 && !IsGuarded(TextAngle)) {
    if (undo != nullptr) {
      auto record = std::make_unique<CPointAngleUndoRecord>();
      record->angle = TextAngle.GetValue();
      undo->RecordAction(std::make_unique<CUndoAction>(UndoTextAngle, m_Owner, std::move(record)));
    }
    ClearFormulaOf(&TextAngle, 1);
    TextAngle.SetDouble(0.0);
    AnnounceCell(&TextAngle);
    OnCellChanged(&TextAngle);
    changed = true;
  }
  if (m_Owner == nullptr) return changed ? 1 : 0;
  CDoubleCell& width = m_Owner->m_Cells.Width;
  CDoubleCell& height = m_Owner->m_Cells.Height;
  if (TextWidth.GetValue() != width.GetValue() || TextHeight.GetValue() != height.GetValue()) {
    if (undo != nullptr) {
      auto record = std::make_unique<CTextBoxUndoRecord>();
      record->originX = TextOriginX.GetValue();
      record->originY = TextOriginY.GetValue();
      record->width = TextWidth.GetValue();
      record->height = TextHeight.GetValue();
      record->offset = m_Offset;
      undo->RecordAction(std::make_unique<CUndoAction>(UndoTextBox, m_Owner, std::move(record)));
    }
    ClearFormulaOf(&TextWidth, 1);
    ClearFormulaOf(&TextHeight, 1);
    SetUnlessGuarded(TextWidth, width.GetValue());
    SetUnlessGuarded(TextHeight, height.GetValue());
    for (CCell* cell : {&TextWidth, &TextHeight}) {
      AnnounceCell(cell);
      OnCellChanged(cell);
    }
    m_Owner->SetCellProportional(&TextWidth, &width);
    m_Owner->SetCellProportional(&TextHeight, &height);
    changed = true;
  }
  const double cx = TextWidth.GetValue() / 2;
  const double cy = TextHeight.GetValue() / 2;
  if ((TextOriginX.GetValue() != cx && !IsGuarded(TextOriginX)) ||
      (TextOriginY.GetValue() != cy && !IsGuarded(TextOriginY))) {
    if (undo != nullptr) {
      // Undo moves the box back through Move, which takes a page offset:
      // the one from the centred origin to the old one.
      CDoublePoint oldPage;
      CDoublePoint newPage;
      m_Owner->LocalToWorld(&oldPage, CDoublePoint(TextOriginX.GetValue(), TextOriginY.GetValue()));
      // A guarded axis keeps its old coordinate here too, so it adds no movement in the shape.
      // With no turn or mirroring, centring an origin from 30 to 40 records -10.
      m_Owner->LocalToWorld(&newPage, CDoublePoint(IsGuarded(TextOriginX) ? TextOriginX.GetValue() : cx,
                                                   IsGuarded(TextOriginY) ? TextOriginY.GetValue() : cy));
      auto record = std::make_unique<CPointAngleUndoRecord>();
      record->point = oldPage - newPage;
      undo->RecordAction(std::make_unique<CUndoAction>(UndoTextOrigin, m_Owner, std::move(record)));
    }
    ClearFormulaOf(&TextOriginX, 1);
    ClearFormulaOf(&TextOriginY, 1);
    SetUnlessGuarded(TextOriginX, cx);
    SetUnlessGuarded(TextOriginY, cy);
    for (CCell* cell : {&TextOriginX, &TextOriginY}) {
      AnnounceCell(cell);
      OnCellChanged(cell);
    }
    KeepOriginProportional();
    changed = true;
  }
  return changed ? 1 : 0;
}

// Makes the pin's place in the shape the origin again, for instance after ResizeBy has left the
// corner there. The pin is mapped once, before either origin cell is written, because TextToShape
// reads both.
void CTextBlock::ReanchorOrigin() {
  const bool xMovable = IsPlain(TextOriginX) || IsProportional(TextOriginX);
  const bool yMovable = IsPlain(TextOriginY) || IsProportional(TextOriginY);
  if (!xMovable && !yMovable) return;
  CDoublePoint pin;
  TextToShape(&pin, CDoublePoint(TextPinX.GetValue(), TextPinY.GetValue()));

  // This runs inside the pending pass: the recalculation below may run the
  // pass again, which must find nothing of this one's to do.
  const UINT savedText = m_Pending;
  const UINT savedOwner = m_Owner != nullptr ? m_Owner->GetStateFlags() & OwnerPendingBits : 0;
  m_Pending = 0;
  if (m_Owner != nullptr) m_Owner->ClearStateFlags(OwnerPendingBits);

  // A batch of its own, begun before the cells are announced and ended to
  // recalculate now: inside a running batch it only adds to that batch's
  // lists, and the stack of batches stays balanced.
  CPageContext* context = GetPageContext();
  if (context != nullptr) context->BeginBatchEdit(nullptr);
  if (IsPlain(TextOriginX) && !IsGuarded(TextOriginX)) {
    TextOriginX.SetDouble(pin.x);
    AnnounceCell(&TextOriginX);
    OnCellChanged(&TextOriginX);
    if (m_Owner != nullptr) m_Owner->SetCellProportional(&TextOriginX, &m_Owner->m_Cells.Width);
  }
  if (IsPlain(TextOriginY) && !IsGuarded(TextOriginY)) {
    TextOriginY.SetDouble(pin.y);
    AnnounceCell(&TextOriginY);
    OnCellChanged(&TextOriginY);
    if (m_Owner != nullptr) m_Owner->SetCellProportional(&TextOriginY, &m_Owner->m_Cells.Height);
  }
  // m_Pending was zeroed above, so Placement bits found here come from the cell changes just made.
  // Dropping them keeps the recalculation from acting on them.
  m_Pending &= ~TextPending::Placement;
  if (context != nullptr) {
    try {
      context->EndBatchEdit();
    } catch (...) {
      m_Pending |= savedText;
      if (m_Owner != nullptr) m_Owner->SetStateFlags(savedOwner);
      throw;
    }
  }
  // OR, not assignment, keeps bits raised during the recalculation. The catch block does the same,
  // so a throw does not lose the saved work.
  m_Pending |= savedText;
  if (m_Owner != nullptr) m_Owner->SetStateFlags(savedOwner);
}

// The old length is read before the formula runs, and the runs are refitted only if it differs: a
// change from abc to xyz leaves them alone.
void CTextBlock::RefreshComputedText() {
  if (IsPlain(TheText)) return;
  const int length = GetText().GetLength();
  TheText.ForceEvaluate();
  if (GetText().GetLength() != length) FitRunsToText();
}

// Works out the page point a handle would be nudged to, without changing the box. Handles 1 and 5
// slide along the line through that pair, 3 and 7 along theirs; others, and those of a guarded
// side, stay where they are.
CDoublePoint* CTextBlock::NudgeHandlePoint(CDoublePoint* out, const CDoublePoint& delta, int handle) {
  if (handle < 0 || handle >= m_Handles.GetSize()) {
    *out = CDoublePoint();
    return out;
  }
  auto pageOf = [this](int index) {
    const CShapePoint point = m_Handles.GetAt(index);
    CDoublePoint page;
    TextToPage(&page, CDoublePoint(point.X, point.Y));
    return page;
  };
  CDoublePoint p = pageOf(handle);
  CDoublePoint a;
  CDoublePoint b;
  if ((handle == 1 || handle == 5) && !IsGuarded(TextWidth) && m_Handles.GetSize() > 5) {
    a = pageOf(1);
    b = pageOf(5);
  } else if ((handle == 3 || handle == 7) && !IsGuarded(TextHeight) && m_Handles.GetSize() > 7) {
    a = pageOf(3);
    b = pageOf(7);
  } else {
    *out = p;
    return out;
  }
  // One coordinate is stepped and the other read off the line; delta.x counts only when delta.y is
  // zero. On a line from (0, 0) to (10, 5), nudging (10, 5) by (-2, 0) gives (8, 4). A failed
  // interpolation leaves the point unmoved.
  if (delta.y == 0.0) {
    double y = 0.0;
    if (InterpolateYAtX(a, b, p.x + delta.x, y)) {
      p.y = y;
      p.x += delta.x;
    }
  } else {
    double x = 0.0;
    if (InterpolateXAtY(a, b, p.y + delta.y, x)) {
      p.x = x;
      p.y += delta.y;
    }
  }
  *out = p;
  return out;
}

// Outlines the text's own bounds, not the whole box, with five points: four corners and the first
// again to close the polygon. Empty text adds nothing.
void CTextBlock::AppendImageMapPolygon(CArray<POINT, POINT>& points, const CDoublePoint& origin,
                                       const CDoublePoint& scale) {
  if (GetText().IsEmpty()) return;
  const CDoublePoint corners[4] = {
      {m_TextMin.x, m_TextMin.y}, {m_TextMax.x, m_TextMin.y}, {m_TextMax.x, m_TextMax.y}, {m_TextMin.x, m_TextMax.y}};
  POINT outline[4];
  for (int i = 0; i < 4; ++i) {
    CDoublePoint mirrored;
    CDoublePoint page;
    // The bounds are mirrored first because TextToPage applies the shape's mirroring to the whole
    // box.
    TextToPage(&page, *MirrorPoint(&mirrored, corners[i]));
    outline[i].x = static_cast<LONG>(ClampToImageMap((page.x - origin.x) * scale.x));
    outline[i].y = static_cast<LONG>(ClampToImageMap((page.y - origin.y) * scale.y));
  }
  for (const POINT& point : outline) points.Add(point);
  points.Add(outline[0]);
}

// This and the next four queries test the guard alone, so a cell with an ordinary unguarded
// formula still answers 1.
int CTextBlock::CanSetTextWidth() const { return IsGuarded(TextWidth) ? 0 : 1; }

int CTextBlock::CanSetTextHeight() const { return IsGuarded(TextHeight) ? 0 : 1; }

int CTextBlock::CanSetTextOriginX() const { return IsGuarded(TextOriginX) ? 0 : 1; }

int CTextBlock::CanSetTextOriginY() const { return IsGuarded(TextOriginY) ? 0 : 1; }

int CTextBlock::CanSetTextAngle() const { return IsGuarded(TextAngle) ? 0 : 1; }
