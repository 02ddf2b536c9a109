// CGdiOutputDevice: the output device over a device context of the
// drawing layer.
#pragma once

#include "core/COutputDevice.h"

class CDC;

class CGdiOutputDevice : public COutputDevice {
 public:
  // The device does not own the DC; without one it draws nothing.
  void SetDC(CDC* dc) { m_pDC = dc; }
  CDC* GetDC() const { return m_pDC; }
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;

  // 1 while the device is made; printing sets 2.
  int m_PrintingMark = 1;

 private:
  CDC* m_pDC = nullptr;
};
