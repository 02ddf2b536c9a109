// COutputDevice: what map objects, views and exports draw on; the GDI
// device and the export devices implement it.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/base/CGeometry.h"

class CBrush;
class CFont;
class CGdiObject;
class CRgn;

// The 25 operations below, destructor first, are the whole interface and
// keep this order; anything else a device offers lives on the device class.
class COutputDevice {
 public:
  virtual ~COutputDevice() = default;
  // Makes the device point current.
  virtual void MoveTo(int x, int y) = 0;
  // A line from the current point with the selected pen; the end becomes
  // current.
  virtual void LineTo(int x, int y) = 0;
  virtual BOOL Polygon(const POINT* points, int count) = 0;
  virtual int SetBkMode(int mode) = 0;
  virtual COLORREF SetBkColor(COLORREF color) = 0;
  virtual COLORREF SetTextColor(COLORREF color) = 0;
  virtual CFont* SelectFont(CFont* font) = 0;
  virtual CGdiObject* SelectBrush(CGdiObject* brush) = 0;
  // A pen, or an object being put back; returns the previous one.
  virtual CGdiObject* SelectObject(CGdiObject* object) = 0;
  virtual int ExtSelectClipRgn(CRgn* region, int mode) = 0;
  virtual int SelectClipRgn(CRgn* region) = 0;
  virtual BOOL SelectClipPath(int mode) = 0;
  virtual int GetClipBox(RECT* rect) = 0;
  // Attaches a rectangular region equal to the clip box.
  virtual BOOL GetClipRgn(CRgn* region) = 0;
  virtual BOOL Ellipse(const RECT* rect) = 0;
  virtual BOOL Ellipse(int left, int top, int right, int bottom) = 0;
  // The whole outline of the rectangle's ellipse, unfilled.
  virtual BOOL FrameEllipse(RECT rect) = 0;
  virtual BOOL BeginPath() = 0;
  virtual BOOL EndPath() = 0;
  virtual BOOL FillPath() = 0;
  virtual BOOL StrokePath() = 0;
  virtual BOOL TextOut(int x, int y, const CString& text) = 0;
  virtual BOOL FillRgn(CRgn* region, CBrush* brush) = 0;
  // Direction 1, 2 horizontal, 3, 4 vertical (2 and 4 swap the colours).
  // rect is used as the working band and holds the last band afterwards.
  virtual void FillGradientRect(RECT* rect, COLORREF first, COLORREF second, int direction) = 0;
};
