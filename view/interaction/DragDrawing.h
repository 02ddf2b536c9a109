// What the view's drags draw with on its window: the page context's output
// device and its DC, the window's DC bound to that device for a scope, and
// the outlines and lines the handle drags XOR and Escape takes off again.
#pragma once

#include <algorithm>

#include "core/CDoubleRect.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "view/mapview/CPlexarView.h"

namespace drag_drawing {

// Widens box (page units) to take in the box low..high; the first box
// taken sets it instead.
inline void WidenBox(CDoubleRect& box, bool first, const CDoublePoint& low, const CDoublePoint& high) {
  if (first) {
    box = CDoubleRect(low.x, high.x, low.y, high.y);
    return;
  }
  box.left = std::min(box.left, low.x);
  box.top = std::min(box.top, low.y);
  box.right = std::max(box.right, high.x);
  box.bottom = std::max(box.bottom, high.y);
}

inline CGdiOutputDevice* DeviceOf(CPageContext* context) {
  return context != nullptr ? dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice()) : nullptr;
}

inline CDC* DeviceDC(CPageContext* context) {
  CGdiOutputDevice* device = DeviceOf(context);
  return device != nullptr ? device->GetDC() : nullptr;
}

// The view's window DC bound to its page context's output device for the
// life of a scope: the device gets its former DC back and the window DC
// is released on every way out. Without a window no DC is bound.
class WindowDcBinding {
 public:
  explicit WindowDcBinding(CPlexarView& view)
      : m_view(view),
        m_device(DeviceOf(view.GetPageContext())),
        m_dc(view.GetSafeHwnd() != nullptr ? view.GetDC() : nullptr) {
    if (m_dc != nullptr) view.OnPrepareDC(m_dc);
    if (m_device != nullptr) {
      m_previous = m_device->GetDC();
      if (m_dc != nullptr) m_device->SetDC(m_dc);
    }
  }
  ~WindowDcBinding() {
    Unbind();
    if (m_dc != nullptr) m_view.ReleaseDC(m_dc);
  }
  WindowDcBinding(const WindowDcBinding&) = delete;
  WindowDcBinding& operator=(const WindowDcBinding&) = delete;

  CDC* GetDC() const { return m_dc; }
  // Gives the device its former DC back before the scope ends.
  void Unbind() {
    if (m_device != nullptr && m_bound) m_device->SetDC(m_previous);
    m_bound = false;
  }

 private:
  CPlexarView& m_view;
  CGdiOutputDevice* m_device;
  CDC* m_dc;
  CDC* m_previous = nullptr;
  bool m_bound = true;
};

// The object's drag part and edit mode together: the creation and handle
// drags set both, and an object left with either keeps drawing and
// stepping as if dragged.
inline void SetFeedbackMode(CMapObject* object, int mode) {
  object->SetDragPart(mode);
  object->SetGeometryEditMode(mode);
}

// The outline of a handle drag exactly as its steps draw it: a shape shows
// what its edit mode names (the points, the text block, the segment being
// drawn), other objects and resized frames and lines their drag part.
inline void DrawHandleOutline(CMapObject* object, const CPodArray* points) {
  constexpr int kResize = 6;
  constexpr int kLineEnd = 14;
  auto* shape = dynamic_cast<CShapeObject*>(object);
  const int mode = object->m_DragPart;
  if (shape != nullptr && mode != kResize && mode != kLineEnd && mode != DRAG_NEW_LINE)
    shape->DrawDragFeedback(points);
  else
    object->DrawDragPartFeedback();
}

// A straight line between two page points, solid whatever line style the
// device keeps.
inline void DrawPageLine(CPageContext* context, const CDoublePoint& a, const CDoublePoint& b) {
  CGdiOutputDevice* device = DeviceOf(context);
  if (device == nullptr || device->GetDC() == nullptr) return;
  const int oldStyle = device->m_LineStyle;
  device->m_LineStyle = 1;
  const POINT from = context->PageToDevicePoint(a);
  const POINT to = context->PageToDevicePoint(b);
  device->MoveTo(from.x, from.y);
  device->LineTo(to.x, to.y);
  device->m_LineStyle = oldStyle;
}

}  // namespace drag_drawing
