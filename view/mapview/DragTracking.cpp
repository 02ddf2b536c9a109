// What a running drag keeps track of: point offsets, rotation steps, panning.
#include <algorithm>
#include <cmath>

#include "core/CPageContext.h"
#include "core/IFormulaTextBlock.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CTextBlock.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/controls/CScrollBar.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Point kinds of a selection entry that a handle drag records.
enum : int {
  kResizeHandles = 1,
  kRotationHandle = 2,
  kLineEnd = 3,
  kPin = 4,
  kTextHandles = 5,
  kTextRotation = 6,
  kConnectionPoints = 8,
  kControlPoints = 9,
};

// Both constants stop at about ten decimals, so a quarter turn taken from kHalfPi differs from the
// one atan2 gives by less than 1e-10.
constexpr double kPi = 3.1415926535;
constexpr double kHalfPi = 1.57079632675;

CDoublePoint ToPage(const CMapObject* object, double x, double y) {
  CDoublePoint page;
  object->LocalToWorld(&page, CDoublePoint(x, y));
  return page;
}

// A line's ends are in its owning group's frame.
CDoublePoint LineEndOnPage(const CMapObject* object, int end) {
  const CDoublePoint inGroup =
      end == 0 ? CDoublePoint(object->PeekLineEnds().BeginX.GetValue(), object->PeekLineEnds().BeginY.GetValue())
               : CDoublePoint(object->PeekLineEnds().EndX.GetValue(), object->PeekLineEnds().EndY.GetValue());
  const CMapObject* group = object->GetParent();
  if (group == nullptr) return inGroup;
  CDoublePoint page;
  group->LocalToWorld(&page, inGroup);
  return page;
}

CDoublePoint TextToLocal(IFormulaTextBlock* block, double x, double y) {
  CDoublePoint local;
  block->TextToLocal(&local, x, y);
  return local;
}

// atan2, except straight up or down, which take a fixed quarter turn.
double Direction(double dx, double dy) {
  // A point exactly on the centre also comes here: dy is not above 0, so its direction is the
  // negative quarter turn.
  if (dx == 0.0) return dy > 0.0 ? kHalfPi : -kHalfPi;
  return std::atan2(dy, dx);
}

// The rotation step for a pointer this many device pixels from the centre:
// the further out the user grabs, the finer the step.
double RotationStep(double radius) {
  // The upper bounds are exclusive: a radius of exactly 10 gives 15 degrees, and 200 or more keeps
  // the 0.1 set here.
  double degrees = 0.1;
  if (radius < 10.0)
    degrees = 30.0;
  else if (radius < 75.0)
    degrees = 15.0;
  else if (radius < 150.0)
    degrees = 5.0;
  else if (radius < 200.0)
    degrees = 1.0;
  return degrees * kPi / 180.0;
}

// The multiple of step nearest angle; a tie goes to the one nearer zero.
double NearestMultiple(double angle, double step) {
  // With a step of 15 degrees, 40 lies between 30 and 45 and gives 45, -40 gives -45, and the tie
  // at 22.5 gives 15. Truncation makes lower the multiple nearer zero for either sign.
  const double k = std::trunc(angle / step);
  const double lower = k * step;
  const double upper = (k + (angle < 0.0 ? -1.0 : 1.0)) * step;
  return std::fabs(angle - upper) < std::fabs(angle - lower) ? upper : lower;
}

// A page-context origin difference as a whole number of pixels, or 0 when
// it is not one the device can take.
int WholePixels(double value) {
  // Truncation goes toward zero, so -3.7 gives -3. The range is checked before the cast, because
  // converting a double that an int cannot hold is undefined.
  const double whole = std::trunc(value);
  return std::isfinite(whole) && std::fabs(whole) <= 32767.0 ? static_cast<int>(whole) : 0;
}

}  // namespace

// The list is rebuilt from nothing on each call. A record names its entry by position in
// m_selection, so the records only match while the selection keeps its order.
void CPlexarView::RecordPointOffsets(int kind) {
  m_pointMoves.RemoveAll();
  const CDoublePoint start = m_ptDragStart;
  auto add = [this](int entry, int point, CDoublePoint p) { m_pointMoves.Add(CPointMove{entry, point, p.x, p.y}); };
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    const CSelectionEntry& entry = *m_selection[i];
    CMapObject* object = entry.m_pObject;
    // The test for an empty point list also protects the read of the first point below.
    if (entry.m_nPointKind != kind || object == nullptr || entry.m_points.GetSize() == 0) continue;
    const int c = entry.m_points[0].Index;
    switch (kind) {
      case kResizeHandles: {
        if (c < 0 || c >= object->m_ShapePoints.GetSize()) break;
        const CShapePoint frame = object->m_ShapePoints.GetAt(c);
        add(i, c, ToPage(object, frame.X, frame.Y) - start);
        break;
      }
      case kRotationHandle:
        // Both rotation kinds store the pin's position itself, as the centre of the turn; the
        // other kinds store a distance from the drag start.
        add(i, c, ToPage(object, object->GetLocPinX(), object->GetLocPinY()));
        break;
      case kLineEnd:
        add(i, c, LineEndOnPage(object, c == 0 ? 0 : 1) - start);
        break;
      case kPin:
        add(i, c, ToPage(object, object->GetLocPinX(), object->GetLocPinY()) - start);
        break;
      case kTextHandles: {
        auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0));
        if (block == nullptr || c < 0 || c >= block->m_Handles.GetSize()) break;
        const CShapePoint handle = block->m_Handles.GetAt(c);
        add(i, c, TextToLocal(block, handle.X, handle.Y) - start);
        break;
      }
      case kTextRotation: {
        IFormulaTextBlock* block = object->GetTextBlock(0);
        if (block == nullptr) break;
        add(i, c,
            TextToLocal(block, block->GetFormulaCell(TextBlockCell::TextPinX)->GetDouble(),
                        block->GetFormulaCell(TextBlockCell::TextPinY)->GetDouble()));
        break;
      }
      case kConnectionPoints:
        // Connection and control points record each selected point, where the kinds above record
        // only the first. An index without a row is left out, so records are matched by index and
        // not by count.
        for (int j = 0; j < entry.m_points.GetSize(); ++j) {
          const int index = entry.m_points[j].Index;
          if (const CConnectionPointRow* row = object->GetConnectionPoint(index))
            add(i, index, ToPage(object, row->X.GetValue(), row->Y.GetValue()) - start);
        }
        break;
      case kControlPoints:
        for (int j = 0; j < entry.m_points.GetSize(); ++j) {
          const int index = entry.m_points[j].Index;
          if (const CControlRow* row = object->GetControlRow(index))
            add(i, index, ToPage(object, row->X.GetValue(), row->Y.GetValue()) - start);
        }
        break;
      default:
        break;
    }
  }
}

double CPlexarView::SnapRotationAngle(const CDoublePoint& centre, const CDoublePoint& pointer,
                                      const CDoublePoint& start) {
  // The difference is not wrapped into a half turn: a start at 170 degrees and a pointer at -170
  // give -340, which a 15 degree step takes to -345.
  const double angle =
      Direction(pointer.x - centre.x, pointer.y - centre.y) - Direction(start.x - centre.x, start.y - centre.y);
  // The step depends on a radius in device pixels, which needs the page context; without one the
  // angle is returned unsnapped.
  if (m_pPageContext == nullptr) return angle;
  double distance = std::hypot(pointer.x - centre.x, pointer.y - centre.y);
  const double radius =
      m_pPageContext->PageToDeviceLength(&distance, std::atan2(pointer.y - centre.y, pointer.x - centre.x));
  return NearestMultiple(angle, RotationStep(radius));
}

// Tells how far the present angle lies past its nearest step, in radians. At 47 degrees with a 15
// degree step the result equals 2 degrees, and subtracting it lands the angle on 45.
double CPlexarView::GetRotationSnapOffset(CMapObject* object, const CDoublePoint& centre, const CDoublePoint& pointer) {
  if (object == nullptr || m_pPageContext == nullptr) return 0.0;
  double distance = std::hypot(pointer.x - centre.x, pointer.y - centre.y);
  const double radius =
      m_pPageContext->PageToDeviceLength(&distance, std::atan2(pointer.y - centre.y, pointer.x - centre.x));
  double present = object->m_Cells.Angle.GetValue();
  // In drag mode 13 the text block's angle is measured instead of the object's own.
  if (m_pPageContext->GetDragMode() == 13) {
    IFormulaTextBlock* block = object->GetTextBlock(0);
    if (block == nullptr) return 0.0;
    present = block->GetFormulaCell(TextBlockCell::TextAngle)->GetDouble();
  }
  return present - NearestMultiple(present, RotationStep(radius));
}

// The pointer's movement becomes new scroll positions, these shift the window origin, and the back
// buffer is scrolled by the same pixels, so only the uncovered strips need painting.
void CPlexarView::PanStep() {
  if (m_pPageContext == nullptr) return;
  int amounts[2] = {m_devPoints[1].x - m_devPoints[0].x, m_devPoints[1].y - m_devPoints[0].y};
  if (amounts[0] == 0 && amounts[1] == 0) return;
  CScrollBar* bars[2] = {GetFrameScrollBar(SB_HORZ), GetFrameScrollBar(SB_VERT)};
  for (int i = 0; i < 2; ++i) {
    // A missing or disabled bar cancels the movement on its axis only; the other axis still pans.
    if (bars[i] == nullptr || !bars[i]->IsWindowEnabled()) amounts[i] = 0;
  }
  const int before[2] = {bars[0] != nullptr ? bars[0]->GetScrollPos() : 0,
                         bars[1] != nullptr ? bars[1]->GetScrollPos() : 0};
  CPoint target(amounts[0], amounts[1]);
  // The point goes in as an amount of movement and is read afterwards as scroll positions. A false
  // result ends the step before the origin or the bars have changed.
  if (!ResolveScrollTarget(target)) return;
  const int after[2] = {target.x, target.y};
  for (int i = 0; i < 2; ++i) {
    if (bars[i] == nullptr || after[i] == before[i]) continue;
    // The origin is fetched again for each axis, so the vertical pass keeps the change the
    // horizontal pass has just set.
    CDoublePoint origin = m_pPageContext->GetWindowOrigin();
    double& axis = i == 0 ? origin.x : origin.y;
    (i == 0 ? m_ptLastOrigin.x : m_ptLastOrigin.y) = axis;
    // The origin moves against the scroll position: going from 100 to 130 lowers it by 30.
    axis += before[i] - after[i];
    m_pPageContext->SetWindowOrigin(origin.x, origin.y);
    bars[i]->SetScrollPos(after[i], TRUE);
  }
  const CDoublePoint origin = m_pPageContext->GetWindowOrigin();
  const int shifts[2] = {WholePixels(origin.x - m_ptLastOrigin.x), WholePixels(origin.y - m_ptLastOrigin.y)};
  CRect uncovered[2];
  for (int i = 0; i < 2; ++i) {
    if (shifts[i] == 0) continue;
    // Each axis is scrolled by itself and reports its own uncovered rectangle; a failed scroll
    // leaves that rectangle empty, so nothing is painted for it.
    if (!m_dcBack.ScrollDC(i == 0 ? shifts[i] : 0, i == 1 ? shifts[i] : 0, nullptr, nullptr, nullptr, &uncovered[i]))
      uncovered[i].SetRectEmpty();
  }
  // Painting waits until both scrolls are done, otherwise the second would carry a freshly painted
  // strip away from its place.
  for (const CRect& strip : uncovered) {
    if (!strip.IsRectEmpty()) PaintUncoveredStrip(strip);
  }
  // Stored last, because the shifts above are measured against the earlier origin.
  m_ptLastOrigin = origin;
}

void CPlexarView::PaintUncoveredStrip(const CRect& rect) {
  if (m_pPageContext == nullptr) return;
  const CPageContext* context = m_pPageContext;
  const int width = static_cast<int>(GetPageWidth() * context->GetZoom() * context->GetResolutionX());
  const int height = static_cast<int>(GetPageHeight() * context->GetZoom() * context->GetResolutionY());
  const CDoublePoint offset = context->GetPageOrigin();
  CRect page(static_cast<int>(offset.x), static_cast<int>(offset.y), static_cast<int>(width + offset.x),
             static_cast<int>(height + offset.y));
  const CDoublePoint origin = context->GetWindowOrigin();
  // The window origin is added so that the page rectangle follows the pan and shares the strip's
  // coordinates.
  page.OffsetRect(static_cast<int>(origin.x), static_cast<int>(origin.y));

  const COLORREF outside = GetAppColor();
  // Touching edges count as meeting.
  if (rect.bottom < page.top || page.bottom < rect.top || rect.right < page.left || page.right < rect.left) {
    m_dcBack.FillSolidRect(&rect, outside);
    return;
  }
  // When the edges only touch, this intersection has no area, but the border code below still runs
  // and can draw a page edge that lies on the strip's first row or column.
  const CRect inner(std::max(rect.left, page.left), std::max(rect.top, page.top), std::min(rect.right, page.right),
                    std::min(rect.bottom, page.bottom));
  const CPlexarDoc* document = GetDocument();
  m_dcBack.FillSolidRect(&inner, document != nullptr ? document->m_BackgroundColor : RGB(255, 255, 255));
  // The left and right pieces take the strip's full height and the top and bottom ones its full
  // width. They overlap at the corners, where the same colour is laid twice.
  if (rect.left < inner.left) m_dcBack.FillSolidRect(CRect(rect.left, rect.top, inner.left, rect.bottom), outside);
  if (inner.right < rect.right) m_dcBack.FillSolidRect(CRect(inner.right, rect.top, rect.right, rect.bottom), outside);
  if (rect.top < inner.top) m_dcBack.FillSolidRect(CRect(rect.left, rect.top, rect.right, inner.top), outside);
  if (inner.bottom < rect.bottom)
    m_dcBack.FillSolidRect(CRect(rect.left, inner.bottom, rect.right, rect.bottom), outside);

  // The border with the same lines a full paint draws, so that the panned
  // buffer matches a fresh paint at its position.
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = m_dcBack.SelectObject(&pen);
  for (const int y : {page.top, page.bottom}) {
    // The strip's top row belongs to it and its bottom row does not, so an edge at rect.bottom is
    // left out. The columns below follow the same rule.
    if (y < rect.top || y >= rect.bottom) continue;
    m_dcBack.MoveTo(inner.left, y);
    m_dcBack.LineTo(inner.right, y);
  }
  for (const int x : {page.left, page.right}) {
    if (x < rect.left || x >= rect.right) continue;
    m_dcBack.MoveTo(x, inner.top);
    m_dcBack.LineTo(x, inner.bottom);
  }
  // The old pen goes back before the local one is destroyed, since a GDI pen must not be deleted
  // while a device context has it selected.
  m_dcBack.SelectObject(oldPen);
}
