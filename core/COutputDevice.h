// COutputDevice: what map objects and the page context draw on; the GDI
// device and the export devices implement it.
#pragma once

class COutputDevice {
 public:
  virtual ~COutputDevice() = default;
  // Makes the device point current.
  virtual void MoveTo(int x, int y) = 0;
  // A line from the current point with the selected pen; the end becomes
  // current.
  virtual void LineTo(int x, int y) = 0;
};
