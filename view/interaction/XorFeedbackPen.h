// The pen every drag draws its feedback with: white, one pixel, XORed onto
// the window through the page context's output device, so that drawing a
// figure a second time takes it off the screen.
#pragma once

#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "platform/gdi/CGdiObject.h"

class CXorFeedbackPen {
 public:
  explicit CXorFeedbackPen(CPageContext* context)
      : m_device(context != nullptr ? dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice()) : nullptr),
        m_pen(PS_SOLID, 1, RGB(255, 255, 255)) {
    if (m_device == nullptr || m_device->GetDC() == nullptr) {
      m_device = nullptr;
      return;
    }
    m_oldPen = m_device->SelectPen(&m_pen);
    m_oldRop = m_device->SetROP2(R2_XORPEN);
  }
  CXorFeedbackPen(const CXorFeedbackPen&) = delete;
  CXorFeedbackPen& operator=(const CXorFeedbackPen&) = delete;
  // The device gets its raster operation and pen back before the pen goes.
  ~CXorFeedbackPen() {
    if (m_device == nullptr) return;
    m_device->SetROP2(m_oldRop);
    if (m_oldPen != nullptr) m_device->SelectObject(m_oldPen);
  }

 private:
  CGdiOutputDevice* m_device;
  CPen m_pen;
  CGdiObject* m_oldPen = nullptr;
  int m_oldRop = R2_COPYPEN;
};
