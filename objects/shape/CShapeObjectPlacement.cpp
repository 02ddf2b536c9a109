// Placement of a shape: fitting the box to the geometry, moving the box
// under a fixed geometry, placing the text block, bounds and visibility,
// text fitting and handing the text to other parts of the program.
#include "objects/shape/CShapeObject.h"

#include <cmath>
#include <memory>

#include "core/CPageContext.h"
#include "geometry/CLineEndRecord.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CTextBlock.h"

using topic_formulas::DrawingScale;
using topic_formulas::IsGuarded;
using topic_formulas::SetUnlessGuarded;

namespace {

// Pending-update bits that fitting the box leaves for the pass after the
// batch.
constexpr UINT kFitBits = 0x9E4C0;
constexpr UINT kGroupBits = 0x100000 | 0x200000;
constexpr UINT kPinPlacement = 0x1000;

bool IsFinite(const CDoublePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

CDoublePoint RotateAround(const CDoublePoint& centre, const CDoublePoint& point, double angle) {
  if (angle == 0.0) return point;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double dx = point.x - centre.x;
  const double dy = point.y - centre.y;
  return CDoublePoint(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
}

// A cell bound to size times value / base size, or its own value when that
// factor would not be finite.
void BindOrKeep(CCell& cell, CCell* size, double baseSize) {
  const double factor = cell.GetDouble() / baseSize;
  if (baseSize != 0.0 && std::isfinite(factor)) {
    cell.SetScaledReference(size, factor);
  } else {
    cell.ClearFormula();
  }
}

}  // namespace

bool CShapeObject::ShowsAnything() {
  return HasVisibleSection() || (GetShowText() != 0 && !m_TextBlock->TheText.GetText().IsEmpty());
}

// ---- Fitting the box to the geometry ----

void CShapeObject::FitFrameToContent() {
  m_StateFlags &= ~PendingUpdate::UpdateSizeChanged;
  m_StateFlags |= PendingUpdate::UpdateHandles | PendingUpdate::UpdateGeometry;
  if (m_pPageContext != nullptr) m_pPageContext->MarkObjectChanged(this);
  RefreshLocalPin();
  if (IsLocked(11) != 0 || m_Is2D == 0) return;

  ClearCellFormula(&m_Cells.Width, 1);
  ClearCellFormula(&m_Cells.Height, 1);
  ClearCellFormula(&m_Cells.OriginX, 1);
  ClearCellFormula(&m_Cells.OriginY, 1);

  const double angle = m_Cells.Angle.GetValue();
  SetUnlessGuarded(m_Cells.Angle, 0.0);
  const CPointTransform identity;
  CDoublePoint lowerLeft;
  CDoublePoint upperRight;
  GetBoundingBox(&identity, &lowerLeft, &upperRight, 1);
  SetUnlessGuarded(m_Cells.Angle, angle);
  // Geometry without computed points, or with points far out of range,
  // gives no box to fit: the cells keep what they hold.
  if (!IsFinite(lowerLeft) || !IsFinite(upperRight)) return;

  MoveFrameOrigin(lowerLeft, upperRight);
  const double scale = DrawingScale(this);
  const double minimum = std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
  const double width = upperRight.x - lowerLeft.x;
  const double height = upperRight.y - lowerLeft.y;
  SetUnlessGuarded(m_Cells.Width, std::isfinite(width) && width > minimum ? width : minimum);
  SetUnlessGuarded(m_Cells.Height, std::isfinite(height) && height > minimum ? height : minimum);

  SetWorldTransform(&m_WorldTransform);
  RefreshLocalPin();
  if (m_pPageContext != nullptr) {
    m_pPageContext->CellChanged(&m_Cells.Width, this);
    m_pPageContext->CellChanged(&m_Cells.Height, this);
    m_pPageContext->CellChanged(&m_Cells.OriginX, this);
    m_pPageContext->CellChanged(&m_Cells.OriginY, this);
  }

  FollowFrameChange(kFitBits);
}

void CShapeObject::FollowFrameChange(UINT pendingBits) {
  // Connection points and control rows that follow the size take it now.
  auto refresh = [this](CCell& cell) {
    if (!cell.HasKind(CellScaledReference) || m_pPageContext == nullptr) return;
    if (!m_pPageContext->IsCellUntouched(&cell, this)) return;
    cell.ForceEvaluate();
    m_pPageContext->CellChanged(&cell, this);
  };
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) {
    refresh(m_ConnectionPoints[i]->X);
    refresh(m_ConnectionPoints[i]->Y);
  }
  for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
    refresh(m_ControlRows[i]->X);
    refresh(m_ControlRows[i]->Y);
  }
  m_StateFlags |= pendingBits;

  // A local pin that follows the size has moved with it: the pin follows,
  // so that the box stays where it was fitted.
  CDoubleCell& pinX = m_Cells.LocPinX;
  CDoubleCell& pinY = m_Cells.LocPinY;
  if (pinX.HasKind(CellScaledReference) && pinY.HasKind(CellScaledReference) &&
      (m_Cells.OriginX.HasKind(CellPlainValue) || m_Cells.OriginY.HasKind(CellPlainValue))) {
    pinX.ForceEvaluate();
    pinY.ForceEvaluate();
    CDoublePoint pin;
    const CPointTransform identity;
    LocalToOuter(&pin, &identity, pinX.GetValue(), pinY.GetValue());
    CDoubleCell* origins[2] = {&m_Cells.OriginX, &m_Cells.OriginY};
    const double values[2] = {pin.x, pin.y};
    for (int i = 0; i < 2; ++i) {
      CDoubleCell& cell = *origins[i];
      if (!cell.HasKind(CellPlainValue) || IsGuarded(cell) || !std::isfinite(values[i])) continue;
      cell.SetDouble(values[i]);
      if (m_pPageContext != nullptr) m_pPageContext->CellChanged(&cell, this);
      MarkCellChanged(&cell);
    }
    ResetChildOffset();
  } else {
    m_StateFlags |= kPinPlacement;
  }
  m_StateFlags |= kGroupBits;
}

void CShapeObject::MoveFrameOrigin(const CDoublePoint& minimum, const CDoublePoint& maximum) {
  const double pinX = m_Cells.OriginX.GetValue();
  const double pinY = m_Cells.OriginY.GetValue();
  const double originX = m_LocalOffset.x;
  const double originY = m_LocalOffset.y;
  const bool flipX = m_Cells.FlipX.IsTrue();
  const bool flipY = m_Cells.FlipY.IsTrue();
  double dx = flipX ? maximum.x - pinX + originX : pinX + originX - minimum.x;
  double dy = flipY ? maximum.y - pinY + originY : pinY + originY - minimum.y;
  const CDoublePoint corner(flipX ? originX + maximum.x : minimum.x - originX,
                            flipY ? originY + maximum.y : minimum.y - originY);
  const CDoublePoint pin = RotateAround(CDoublePoint(pinX, pinY), corner, m_Cells.Angle.GetValue());
  if (!IsFinite(pin) || !std::isfinite(dx) || !std::isfinite(dy)) return;
  SetUnlessGuarded(m_Cells.OriginX, pin.x);
  SetUnlessGuarded(m_Cells.OriginY, pin.y);
  // A pin that could not move keeps the geometry where it was on the page
  // only when the geometry stays too.
  if (m_Cells.OriginX.GetValue() != pin.x) dx = 0.0;
  if (m_Cells.OriginY.GetValue() != pin.y) dy = 0.0;
  OffsetGeometry(dx, dy);
}

// ---- Placing the text block ----

void CShapeObject::SetWorldTransform(const CPointTransform* transform) {
  CMapObject::SetWorldTransform(transform);
  m_TextBlock->m_Placement = GetLocalFrame();
}

void CShapeObject::MirrorX(double axis) {
  CMapObject::MirrorX(axis);
  SetWorldTransform(&m_WorldTransform);
}

void CShapeObject::MirrorY(double axis) {
  CMapObject::MirrorY(axis);
  SetWorldTransform(&m_WorldTransform);
}

// ---- Bounds and visibility ----

int CShapeObject::GetBounds(CDoublePoint& corner1, CDoublePoint& corner2) {
  corner1 = m_BoundsCorner1;
  corner2 = m_BoundsCorner2;
  return ShowsAnything() ? 1 : 0;
}

int CShapeObject::GetBoundsBeyond(CDoublePoint& corner1, CDoublePoint& corner2, const CDoublePoint& low,
                                  const CDoublePoint& high) {
  // Read before the sections: a walk of a large page passes thousands of
  // shapes inside what it has found already, and each visibility test
  // reaches into the shape's sections. A NaN corner is answered in full:
  // the group needs to know whether it shows, as it may start the union.
  const CDoublePoint& a = m_BoundsCorner1;
  const CDoublePoint& b = m_BoundsCorner2;
  if (!(a.x < low.x) && !(a.y < low.y) && !(b.x > high.x) && !(b.y > high.y) && !std::isnan(a.x) &&
      !std::isnan(a.y) && !std::isnan(b.x) && !std::isnan(b.y))
    return kBoundsWithin;
  return GetBounds(corner1, corner2);
}

int CShapeObject::UnionPrintableBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) {
  if ((m_TypeWord & NonPrinting) != 0 || IsHidden(1) != 0) return 0;
  if (!ShowsAnything()) return 0;
  return CMapObject::UnionPrintableBounds(minimum, maximum, first);
}

bool CShapeObject::ExtendsBeyond(const CDoubleRect& area) {
  if (IsHidden(1) != 0 || (m_TypeWord & NonPrinting) != 0 || !ShowsAnything()) return false;
  const CDoublePoint& low = m_BoundsCorner1;
  const CDoublePoint& high = m_BoundsCorner2;
  const bool inside = area.left <= low.x && area.top <= low.y && high.x <= area.right && high.y <= area.bottom;
  return !inside;
}

void CShapeObject::GetSectionBounds(const CPointTransform* frame, CDoublePoint* lowerLeft, CDoublePoint* upperRight,
                                    BOOL geometryOnly, int section) {
  CGeometrySection* s = GetSection(section);
  if (s == nullptr || lowerLeft == nullptr || upperRight == nullptr) return;
  const CPointTransform through(frame);
  const int count = s->GetRowCount();
  if (s->Visible.IsTrue() && count > 0) {
    const CGeometryRow* first = s->GetRow(0);
    LocalToOuter(lowerLeft, &through, first->X.GetValue(), first->Y.GetValue());
    *upperRight = *lowerLeft;
    for (int r = count - 1; r >= 0; --r) s->GetRow(r)->ExtendBounds(through, lowerLeft, upperRight, geometryOnly);
    if (!geometryOnly) {
      ExtendByLineEnds(s, DrawingScale(this), lowerLeft, upperRight);
      const double half = static_cast<double>(m_LineWeight / 2) * DrawingScale(this);
      lowerLeft->x -= half;
      lowerLeft->y -= half;
      upperRight->x += half;
      upperRight->y += half;
    }
  }
  OuterToLocal(lowerLeft, &through, lowerLeft->x, lowerLeft->y);
  OuterToLocal(upperRight, &through, upperRight->x, upperRight->y);
}

// ---- Text fitting ----

void CShapeObject::FitSizeToText(int mayShrink) {
  const bool width = CanResizeWidth();
  const bool height = CanResizeHeight();
  if ((!width && !height) || m_TextBlock->TheText.GetText().IsEmpty()) return;
  InvalidateArea();
  CDoublePoint needed;
  m_TextBlock->GetLayoutSize(&needed, width ? 0 : 1);
  double dx = needed.x - m_TextBlock->TextWidth.GetValue();
  double dy = needed.y - m_TextBlock->TextHeight.GetValue();
  if (!std::isfinite(dx)) dx = 0.0;
  if (!std::isfinite(dy)) dy = 0.0;

  int anchorX = 1;
  if (const CParaRun* first = m_TextBlock->GetParagraphRun(0)) {
    const int align = first->HAlign.GetValue();
    anchorX = align == TextAlignRight ? -1 : align == TextAlignCenter ? 0 : 1;
  }
  const int vertical = m_TextBlock->VerticalAlign.GetValue();
  const int anchorY = vertical == 0 ? 1 : vertical == 2 ? -1 : 0;

  if (mayShrink == 0) {
    if (dx < 0.0) dx = 0.0;
    if (dy < 0.0) dy = 0.0;
  }
  if (m_TextBlock->HasDefaultTransform() == 0) {
    if (dx != 0.0 || dy != 0.0) m_TextBlock->ResizeBy(dx, dy, anchorX, anchorY);
    GrowToText();
  } else if (dx != 0.0 || dy != 0.0) {
    ResizeBy(dx, dy, anchorX, anchorY);
  }
}

void CShapeObject::GrowToText() {
  CTextBlock& text = *m_TextBlock;
  const CPointTransform identity;
  CDoublePoint before;
  LocalToOuter(&before, &identity, text.TextPinX.GetValue(), text.TextPinY.GetValue());

  if (text.CanSetTextAngle() != 0 && CanRotate()) {
    const double angle = text.TextAngle.GetValue();
    if (std::isfinite(angle) && angle != m_Cells.Angle.GetValue() && ClearCellFormulaSetValue(&m_Cells.Angle, angle)) {
      if (m_pPageContext != nullptr) m_pPageContext->CellChanged(&m_Cells.Angle, this);
      MarkCellChanged(&m_Cells.Angle);
    }
  }
  // The new size and angle are needed below: recalculate them without
  // closing the caller's batch.
  if (m_pPageContext != nullptr) m_pPageContext->RecalculateOpenBatch();

  const double dw = text.TextWidth.GetValue() - m_Cells.Width.GetValue();
  const double dh = text.TextHeight.GetValue() - m_Cells.Height.GetValue();
  if ((text.CanSetTextWidth() != 0 || CanResizeHeight()) && std::isfinite(dw) && std::isfinite(dh))
    ResizeBy(dw, dh, 0, 0);

  CDoublePoint after;
  LocalToOuter(&after, &identity, m_Cells.Width.GetValue() / 2.0, m_Cells.Height.GetValue() / 2.0);
  if ((text.CanSetTextOriginX() != 0 || text.CanSetTextOriginY() != 0) && IsFinite(before) && IsFinite(after))
    MoveBy(before.x - after.x, before.y - after.y);
  text.ResetToShapeBox();
}

// ---- The text for other parts of the program ----

void CShapeObject::AppendText(CString& text) {
  if (IsHidden(1) != 0 || (m_TypeWord & NonPrinting) != 0 || GetShowText() == 0) return;
  const CString value = m_TextBlock->TheText.GetText();
  if (value.IsEmpty()) return;
  text += "\r\n";
  text += value;
}

CTextBlock* CShapeObject::AdoptTextFormat(CTextBlock* source) {
  if (source == nullptr) return m_TextBlock;
  CTextBlock* current = m_TextBlock;
  auto fresh = std::make_unique<CTextBlock>(this, FALSE);
  fresh->CopyTransformFrom(*source);

  // The sizes and angle stay this shape's; a formula of this shape's takes
  // the value the source's had.
  for (CDoubleCell CTextBlock::*member : {&CTextBlock::TextWidth, &CTextBlock::TextHeight, &CTextBlock::TextAngle}) {
    CDoubleCell& mine = fresh.get()->*member;
    mine.CopyFrom(current->*member);
    if ((current->*member).HasKind(CellFormula)) SetUnlessGuarded(mine, (source->*member).GetValue());
  }
  // The pins inside the text box keep their place in proportion to it.
  struct Pin {
    CDoubleCell CTextBlock::*pin;
    CDoubleCell CTextBlock::*size;
  };
  for (const Pin& p : {Pin{&CTextBlock::TextPinX, &CTextBlock::TextWidth}, Pin{&CTextBlock::TextPinY, &CTextBlock::TextHeight}}) {
    CDoubleCell& mine = fresh.get()->*p.pin;
    mine.CopyFrom(current->*p.pin);
    if ((current->*p.pin).HasKind(CellFormula)) {
      SetUnlessGuarded(mine, (source->*p.pin).GetValue());
      continue;
    }
    const double sourceSize = (source->*p.size).GetValue();
    const double newSize = (fresh.get()->*p.size).GetValue();
    if (sourceSize != 0.0 && newSize != 0.0) {
      const double scaled = mine.GetValue() * newSize / sourceSize;
      if (std::isfinite(scaled)) SetUnlessGuarded(mine, scaled);
    } else {
      BindOrKeep(mine, &(fresh.get()->*p.size), newSize);
    }
  }
  delete current;
  m_TextBlock = nullptr;

  // Bare size bindings follow this shape's box, in the proportion they had
  // to the box of the shape the source came from.
  CMapObject* from = source->m_Owner != nullptr ? source->m_Owner : this;
  struct Bound {
    CDoubleCell CTextBlock::*cell;
    bool vertical;
  };
  for (const Bound& b : {Bound{&CTextBlock::TextPinX, false}, Bound{&CTextBlock::TextPinY, true},
                         Bound{&CTextBlock::TextWidth, false}, Bound{&CTextBlock::TextHeight, true}}) {
    CDoubleCell& cell = fresh.get()->*b.cell;
    if ((cell.GetKind() & 0x8F) != CellScaledReference) continue;
    CDoubleCell& size = b.vertical ? m_Cells.Height : m_Cells.Width;
    const double sourceSize = b.vertical ? from->m_Cells.Height.GetValue() : from->m_Cells.Width.GetValue();
    if (size.GetValue() != 0.0) {
      BindOrKeep(cell, &size, sourceSize);
    } else {
      cell.ClearFormula();
    }
  }
  m_TextBlock = fresh.release();
  return m_TextBlock;
}

void CShapeObject::RefreshTextFormula() { m_TextBlock->RefreshComputedText(); }
