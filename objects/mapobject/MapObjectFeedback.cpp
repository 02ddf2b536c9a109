// The outlines a drag draws over the page: the object's frame or branch,
// the resize frame, a line's rubber band and an attached object's ties to
// its topic. Callers set the exclusive-or raster operation, so drawing the
// same feedback twice erases it; the device ends as it was found.
#include <cmath>

#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CGdiObject.h"

namespace {
constexpr int kFeedbackPenKind = 3;
constexpr int kMoveFeedbackKind = 5;
constexpr int kCrossArm = 7;
constexpr double kZeroSize = 0.000001;
constexpr double kHalfPixel = 0.5;

COutputDevice* DeviceOf(const CMapObject* object) {
  CPageContext* context = object->GetPageContext();
  return context != nullptr ? context->GetOutputDevice() : nullptr;
}

// Plain lines while the feedback draws: a device that draws its own dash
// pattern would break the dotted pens into dashes of their own. The style
// the caller had comes back at the end of the scope.
class SolidLineStyle {
 public:
  explicit SolidLineStyle(COutputDevice* device) : m_gdi(dynamic_cast<CGdiOutputDevice*>(device)) {
    if (m_gdi != nullptr) {
      m_previous = m_gdi->m_LineStyle;
      m_gdi->m_LineStyle = 1;
    }
  }
  ~SolidLineStyle() {
    if (m_gdi != nullptr) m_gdi->m_LineStyle = m_previous;
  }
  SolidLineStyle(const SolidLineStyle&) = delete;
  SolidLineStyle& operator=(const SolidLineStyle&) = delete;

 private:
  CGdiOutputDevice* m_gdi;
  int m_previous = 1;
};

// A pen selected for the scope; the caller's pen is selected again before
// the pen is deleted.
class ScopedPen {
 public:
  ScopedPen(COutputDevice* device, int style, COLORREF colour) : m_device(device), m_pen(style, 1, colour) {
    m_previous = m_device->SelectObject(&m_pen);
  }
  ~ScopedPen() {
    if (m_previous != nullptr) m_device->SelectObject(m_previous);
  }
  ScopedPen(const ScopedPen&) = delete;
  ScopedPen& operator=(const ScopedPen&) = delete;

 private:
  COutputDevice* m_device;
  CPen m_pen;
  CGdiObject* m_previous = nullptr;
};

// A W x H frame through toPage: a single line when the frame is half a
// pixel thin or less in one direction.
template <class ToPage>
void DrawFrame(COutputDevice* device, const CPageContext* context, double w, double h, ToPage toPage) {
  auto move = [&](double x, double y) {
    const POINT p = context->PageToDevicePoint(toPage(x, y));
    device->MoveTo(p.x, p.y);
  };
  auto line = [&](double x, double y) {
    const POINT p = context->PageToDevicePoint(toPage(x, y));
    device->LineTo(p.x, p.y);
  };
  move(0, 0);
  double pixels = w;
  if (context->PageToPixelsX(&pixels) <= kHalfPixel) {
    line(0, h);
    return;
  }
  pixels = h;
  if (context->PageToPixelsY(&pixels) <= kHalfPixel) {
    line(w, 0);
    return;
  }
  line(0, h);
  line(w, h);
  line(w, 0);
  line(0, 0);
}

// A point of the owning group's frame (the frame end and pin cells are
// in) on the device.
POINT GroupPointToDevice(const CMapObject* object, double x, double y) {
  CDoublePoint page(x, y);
  if (const CMapObject* group = object->GetOwningGroup()) group->LocalToWorld(&page, CDoublePoint(x, y));
  return object->GetPageContext()->PageToDevicePoint(page);
}
}  // namespace

void CMapObject::DrawDragFeedback(int kind) {
  if (m_DragPart == HIT_RESIZE_HANDLE) {
    DrawResizeFeedback(kind);
    return;
  }
  if (m_LayerIndex != -1 && IsHidden(1) != 0) return;
  COutputDevice* device = DeviceOf(this);
  if (device == nullptr) return;
  if (kind == kFeedbackPenKind) {
    ScopedPen pen(device, PS_DOT, RGB(150, 150, 150));
    SolidLineStyle style(device);
    DrawOutline();
    return;
  }
  SolidLineStyle style(device);
  DrawOutline();
}

void CMapObject::DrawResizeFeedback(int kind) {
  if (m_LayerIndex != -1 && IsHidden(1) != 0) return;
  COutputDevice* device = DeviceOf(this);
  if (device == nullptr) return;
  if (kind == kFeedbackPenKind) {
    ScopedPen pen(device, PS_DOT, RGB(150, 150, 150));
    SolidLineStyle style(device);
    DrawResizeOutline();
    return;
  }
  SolidLineStyle style(device);
  DrawResizeOutline();
}

void CMapObject::DrawOutline() {
  COutputDevice* device = DeviceOf(this);
  if (device == nullptr) return;
  const CPageContext* context = m_pPageContext;
  // A topic read from a damaged file may lack the rows or the member its
  // branch is drawn from; it shows its frame instead.
  if (IsBranchTopic() && m_ControlRows.GetSize() >= 2 && GetMemberCount() > 0) {
    const CMapObject* last = GetMember(GetMemberCount() - 1);
    CDoublePoint p1, p2, p3;
    LocalToWorld(&p1, CDoublePoint(m_ControlRows[0]->X.GetValue(), m_ControlRows[0]->Y.GetValue()));
    LocalToWorld(&p2, CDoublePoint(m_ControlRows[1]->X.GetValue(), m_ControlRows[1]->Y.GetValue()));
    LocalToWorld(&p3, CDoublePoint(last->PeekLineEnds().EndX.GetValue(), last->PeekLineEnds().EndY.GetValue()));
    // The branch keeps running the way it leaves its parent.
    if ((p2.x > p1.x && p3.x < p2.x) || (p2.x < p1.x && p3.x > p2.x)) p3.x = 2 * p2.x - p3.x;
    const POINT d1 = context->PageToDevicePoint(p1);
    const POINT d2 = context->PageToDevicePoint(p2);
    device->MoveTo(d1.x, d1.y);
    device->LineTo(d2.x, d2.y);
    const int type = GetElementType();
    if (type <= 12 || type == 17) {
      const POINT d3 = context->PageToDevicePoint(p3);
      device->LineTo(d3.x, d3.y);
    }
    return;
  }
  DrawFrame(device, context, m_Cells.Width.GetValue(), m_Cells.Height.GetValue(), [this](double x, double y) {
    CDoublePoint page;
    LocalToWorld(&page, CDoublePoint(x, y));
    return page;
  });
}

void CMapObject::DrawResizeOutline() {
  COutputDevice* device = DeviceOf(this);
  if (device == nullptr) return;
  DrawFrame(device, m_pPageContext, PeekExtras().m_DragFrameWidth, PeekExtras().m_DragFrameHeight,
            [this](double x, double y) {
              CDoublePoint page;
              FrameToPage(&page, &m_WorldTransform, x, y);
              return page;
            });
}

void CMapObject::DrawDragPartFeedback() {
  if (m_DragPart == -1) return;
  COutputDevice* device = DeviceOf(this);
  if (device == nullptr) return;
  switch (m_DragPart) {
    case HIT_RESIZE_HANDLE:
      DrawResizeFeedback(kMoveFeedbackKind);
      return;
    case DRAG_NEW_LINE:
    case HIT_END_POINT: {
      // White dots with transparent gaps, whatever pen the caller chose.
      ScopedPen pen(device, PS_DOT, RGB(255, 255, 255));
      const int previousMode = device->SetBkMode(TRANSPARENT);
      SolidLineStyle style(device);
      const POINT begin = GroupPointToDevice(this, PeekLineEnds().BeginX.GetValue(), PeekLineEnds().BeginY.GetValue());
      const POINT end = GroupPointToDevice(this, PeekLineEnds().EndX.GetValue(), PeekLineEnds().EndY.GetValue());
      device->MoveTo(begin.x, begin.y);
      device->LineTo(end.x, end.y);
      device->SetBkMode(previousMode);
      return;
    }
    case DRAG_MOVE:
      break;
    default:
      DrawDragFeedback(kMoveFeedbackKind);
      return;
  }

  const POINT pin = GroupPointToDevice(this, m_Cells.OriginX.GetValue(), m_Cells.OriginY.GetValue());
  const POINT begin = GroupPointToDevice(this, PeekLineEnds().BeginX.GetValue(), PeekLineEnds().BeginY.GetValue());
  const POINT end = GroupPointToDevice(this, PeekLineEnds().EndX.GetValue(), PeekLineEnds().EndY.GetValue());
  if (IsAttached() && m_pAttachedTo != nullptr) {
    RECT r;
    m_pAttachedTo->GetDeviceBounds(&r);
    device->MoveTo(r.left, r.top);
    device->LineTo(r.left, r.bottom);
    device->LineTo(r.right, r.bottom);
    device->LineTo(r.right, r.top);
    device->LineTo(r.left, r.top);
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    auto tie = [&](const POINT& to) {
      device->MoveTo(cx, cy);
      device->LineTo(to.x, to.y);
    };
    if (m_Is2D != 0) {
      tie(pin);
    } else {
      if (m_pGluedBegin == nullptr) tie(begin);
      if (m_pGluedEnd == nullptr) tie(end);
    }
  }
  const bool endsMeet = PeekLineEnds().BeginX.GetValue() == PeekLineEnds().EndX.GetValue() &&
                        PeekLineEnds().BeginY.GetValue() == PeekLineEnds().EndY.GetValue();
  if (m_Is2D != 0 || endsMeet) {
    const bool zeroSize =
        std::fabs(m_Cells.Width.GetValue()) <= kZeroSize && std::fabs(m_Cells.Height.GetValue()) <= kZeroSize;
    if (!zeroSize) {
      DrawDragFeedback(kMoveFeedbackKind);
      return;
    }
    SolidLineStyle style(device);
    device->MoveTo(pin.x, pin.y + kCrossArm);
    device->LineTo(pin.x, pin.y - kCrossArm);
    device->MoveTo(pin.x + kCrossArm, pin.y);
    device->LineTo(pin.x - kCrossArm, pin.y);
    return;
  }
  SolidLineStyle style(device);
  device->MoveTo(begin.x, begin.y);
  device->LineTo(end.x, end.y);
}
