// The guide line: construction and copies, its line and selection dashes,
// its hit test, moves along its one axis and the strip it repaints.
#include "objects/guide/CGuideObject.h"

#include <memory>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "platform/base/CrtCompat.h"
#include "platform/gdi/CGdiObject.h"

using topic_formulas::IsGuarded;
using topic_formulas::SetUnlessGuarded;

namespace {

constexpr COLORREF kGuideColour = RGB(0, 180, 180);
// The strip a guide repaints runs this far both ways in device units.
constexpr double kRepaintReach = 32000.0;
// Selection dashes: 7 pixels drawn in every 10.
constexpr int kDashLength = 7;
constexpr int kDashPeriod = 10;

// The two dashed lines beside a guide whose device position across the
// dashes is at; the dashes run along the other axis from anchor, forward
// to high and backward to low. Dashes that cannot reach low..high are not
// drawn, so that an origin far off the view costs nothing.
void DrawDashPair(COutputDevice& device, bool alongX, int at, long long anchor, long long low, long long high) {
  // Draws each dash twice, one pixel to either side of the guide, so the guide's own line stays
  // uncovered.
  auto dash = [&](long long from, long long to) {
    for (int side : {at - 1, at + 1}) {
      if (alongX) {
        device.MoveTo(static_cast<int>(from), side);
        device.LineTo(static_cast<int>(to), side);
      } else {
        device.MoveTo(side, static_cast<int>(from));
        device.LineTo(side, static_cast<int>(to));
      }
    }
  };
  long long s = anchor;
  // Jumps by whole periods to the first dash that can reach low, which keeps the pattern in step
  // with anchor. With anchor 0 and low 100, 93 rounds up to 100 and the first dash runs from 100
  // to 107.
  if (s < low - kDashLength) s += (low - kDashLength - s + kDashPeriod - 1) / kDashPeriod * kDashPeriod;
  for (; s <= high; s += kDashPeriod) dash(s, s + kDashLength);
  // Starting 4 back keeps the 3-pixel gap at the anchor: the dash covers -4 to -10, since a GDI
  // LineTo leaves out its end pixel, and the forward run begins at 0.
  s = anchor - 4;
  // The same jump downwards: from s = 500 with high 100, 393 rounds up to 400 and the run starts
  // at 100.
  if (s > high + kDashLength) s -= (s - high - kDashLength + kDashPeriod - 1) / kDashPeriod * kDashPeriod;
  for (; s >= low; s -= kDashPeriod) dash(s, s - kDashLength);
}

}  // namespace

CGuideObject::CGuideObject() {
  SetUnlessGuarded(m_Cells.OriginX, 0.0);
  SetUnlessGuarded(m_Cells.OriginY, 0.0);
}

// Orientation 0 is a vertical line placed by its x, any other value a horizontal line placed by
// its y. The coordinate along the line is set to 0, as it has no bearing on where the guide lies.
CGuideObject::CGuideObject(CMapObject* parent, const CDoublePoint& pagePoint, int orientation)
    : CMapObject(parent, pagePoint), m_Orientation(orientation) {
  CDoublePoint local = pagePoint;
  // The origin cells hold group coordinates; without a group the page point is kept as it is.
  if (m_pGroup != nullptr) m_pGroup->WorldToLocal(&local, pagePoint);
  SetUnlessGuarded(m_Cells.OriginX, m_Orientation != 0 ? 0.0 : local.x);
  SetUnlessGuarded(m_Cells.OriginY, m_Orientation != 0 ? local.y : 0.0);
}

// The root is the group with object id 0. A true answer also means m_pGroup is not null, which the
// hit test and InvalidateArea rely on.
bool CGuideObject::IsInPageRoot() const { return m_pGroup != nullptr && m_pGroup->GetObjectId() == 0; }

// The caller owns the copy. Any exception while copying becomes a null result, and the half-made
// object is freed.
CMapObject* CGuideObject::Clone() const {
  try {
    auto copy = std::make_unique<CGuideObject>();
    copy->CopyFrom(*this);
    return copy.release();
  } catch (...) {
    return nullptr;
  }
}

void CGuideObject::CopyFrom(const CGuideObject& source) {
  CMapObject::CopyFrom(&source);
  m_Orientation = source.m_Orientation;
}

BOOL CGuideObject::IsDisplayed() {
  CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
  return drawing != nullptr && drawing->m_ShowGuides != 0 ? TRUE : FALSE;
}

// Leaves out untouched and answers false when there is no page context, so callers must test the
// result before using the point.
bool CGuideObject::DevicePin(POINT* out) const {
  if (m_pPageContext == nullptr) return false;
  CDoublePoint page(m_Cells.OriginX.GetValue(), m_Cells.OriginY.GetValue());
  if (m_pGroup != nullptr) m_pGroup->LocalToWorld(&page, page);
  *out = m_pPageContext->PageToDevicePoint(page);
  return true;
}

// Needs a page context, which callers establish through DevicePin. It spans the client area from
// edge to edge with whatever pen is selected.
void CGuideObject::DrawLine(POINT pin) {
  COutputDevice* device = m_pPageContext->GetOutputDevice();
  if (device == nullptr) return;
  const RECT& view = m_pPageContext->m_ClientRect;
  if (m_Orientation != 0) {
    device->MoveTo(view.left, pin.y);
    device->LineTo(view.right, pin.y);
  } else {
    device->MoveTo(pin.x, view.top);
    device->LineTo(pin.x, view.bottom);
  }
}

// Paints the guide as well as answering: TRUE means the line was drawn. Nothing is drawn on a
// printing device or while a drag part is set, when DrawDragFeedback can draw the line instead.
BOOL CGuideObject::IsVisibleInView() {
  if (!IsInPageRoot() || m_pPageContext == nullptr || !IsDisplayed() || m_DragPart != -1) return FALSE;
  COutputDevice* device = m_pPageContext->GetOutputDevice();
  if (device == nullptr) return FALSE;
  const auto* gdi = dynamic_cast<const CGdiOutputDevice*>(device);
  if ((gdi != nullptr && gdi->IsPrinting()) || IsHidden(1) != 0) return FALSE;
  POINT pin{};
  if (!DevicePin(&pin)) return FALSE;
  CPen pen;
  if (!pen.CreatePen(PS_SOLID, 1, kGuideColour)) return FALSE;
  CGdiObject* previous = device->SelectObject(&pen);
  DrawLine(pin);
  // The pen is destroyed on return, and GDI must not lose a pen that is still selected, so the
  // earlier one goes back first.
  if (previous != nullptr) device->SelectObject(previous);
  return TRUE;
}

void CGuideObject::DrawDragFeedback(int /*kind*/) {
  POINT pin{};
  if (DevicePin(&pin)) DrawLine(pin);
}

void CGuideObject::DrawSelectionHandles(const CPodArray* /*selectedPoints*/, int /*state*/, int /*pointKind*/) {
  if (!IsInPageRoot() || !IsDisplayed() || m_DragPart != -1) return;
  COutputDevice* device = m_pPageContext->GetOutputDevice();
  POINT pin{};
  if (device == nullptr || !DevicePin(&pin)) return;
  // The marks take the colour of whatever pen was selected before.
  CPen black(PS_SOLID, 0, RGB(0, 0, 0));
  CGdiObject* previous = device->SelectObject(&black);
  LOGPEN logPen{};
  COLORREF colour = RGB(0, 0, 0);
  if (previous != nullptr && previous->GetObject(sizeof logPen, &logPen) != 0) colour = logPen.lopnColor;
  CPen coloured(PS_SOLID, 0, colour);
  device->SelectObject(&coloured);
  if (IsHidden(3) == 0) {
    // Anchored at the device position of page coordinate 0.
    const CDoublePoint window = m_pPageContext->GetWindowOrigin();
    const CDoublePoint scroll = m_pPageContext->GetPageOrigin();
    const RECT& view = m_pPageContext->m_ClientRect;
    if (m_Orientation != 0)
      DrawDashPair(*device, true, pin.y, CrtDoubleToInt(window.x + scroll.x), view.left, view.right);
    else
      DrawDashPair(*device, false, pin.x, CrtDoubleToInt(window.y + scroll.y), view.top, view.bottom);
  }
  if (previous != nullptr) device->SelectObject(previous);
}

void CGuideObject::DrawIdleFeedback(int style) {
  if (m_DragPart == -1) DrawSelectionHandles(nullptr, style, 0);
}

CMapObject* CGuideObject::HitTestBounds(const CDoublePoint* point, int mode) {
  if (point == nullptr || !IsInPageRoot() || !IsDisplayed() || IsHidden(mode) != 0) return nullptr;
  const double perPixel =
      m_Orientation != 0 ? m_pPageContext->GetUnitsPerPixelY() : m_pPageContext->GetUnitsPerPixelX();
  const double t = 10.0 * perPixel;
  CDoublePoint local;
  m_pGroup->WorldToLocal(&local, *point);
  const double g = m_Orientation != 0 ? m_Cells.OriginY.GetValue() : m_Cells.OriginX.GetValue();
  const double v = m_Orientation != 0 ? local.y : local.x;
  return g - t < v && v < g + t ? this : nullptr;
}

// Only the offset across the line counts; the other is ignored. A locked axis or a guarded cell
// leaves the guide where it is.
void CGuideObject::MoveByOffset(double dx, double dy) {
  if (m_Orientation == 0) {
    if ((m_Protection & LockMoveX) == 0 && !IsGuarded(m_Cells.OriginX))
      m_Cells.OriginX.SetDouble(m_Cells.OriginX.GetValue() + dx);
  } else if ((m_Protection & LockMoveY) == 0 && !IsGuarded(m_Cells.OriginY)) {
    m_Cells.OriginY.SetDouble(m_Cells.OriginY.GetValue() + dy);
  }
}

void CGuideObject::PrepareDrag(void* /*arg*/) {
  // Must come before any move, while the cells still give the old position, so that the strip
  // being left is repainted.
  InvalidateArea();
  if (m_DragPart == DRAG_MOVE) {
    ClearCellFormula(&m_Cells.OriginX, 1);
    ClearCellFormula(&m_Cells.OriginY, 1);
  }
}

// The point is an offset added to the current origin, not a position, so successive calls
// accumulate.
void CGuideObject::DragTo(const CDoublePoint& point, int /*toggle*/) {
  if (m_DragPart == DRAG_MOVE) MoveByOffset(point.x, point.y);
}

int CGuideObject::FinishDrag(void* reserved) {
  // A guide never turns or resizes: those steps have nothing to hand over.
  if (m_DragPart != HIT_ROTATE_HANDLE && m_DragPart != HIT_RESIZE_HANDLE) CMapObject::FinishDrag(reserved);
  // Reset last, because the base step above runs with the drag part still set. Until it is -1
  // again, neither the guide nor its selection dashes are drawn.
  SetDragPart(-1);
  return 1;
}

// The strip is long along the guide and 5 page units wide on each side of it: a vertical guide at
// page x 100 dirties 95 to 105. The ends are fixed in device units and converted to page units, so
// their reach on screen does not depend on zoom.
void CGuideObject::InvalidateArea() {
  if (m_pPageContext == nullptr || !IsInPageRoot()) return;
  CDoublePoint page;
  m_pGroup->LocalToWorld(&page, CDoublePoint(m_Cells.OriginX.GetValue(), m_Cells.OriginY.GetValue()));
  CDoublePoint low(-kRepaintReach, -kRepaintReach);
  CDoublePoint high(kRepaintReach, kRepaintReach);
  m_pPageContext->DeviceToPagePoint(low);
  m_pPageContext->DeviceToPagePoint(high);
  const CDoubleRect strip = m_Orientation != 0 ? CDoubleRect(low.x - 5, high.x + 5, page.y - 5, page.y + 5)
                                               : CDoubleRect(page.x - 5, page.x + 5, low.y - 5, high.y + 5);
  m_pPageContext->AddDirtyRect(strip);
}
