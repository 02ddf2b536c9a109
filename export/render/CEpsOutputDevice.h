// CEpsOutputDevice: an output device that writes what map objects draw on
// it as Encapsulated PostScript, page units taken as device units. The
// EPS export itself goes through the vector writers; this device is the
// second way, for an object drawn straight onto a page context whose
// device it is (device kind 5).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "platform/gdi/FontTypes.h"

class CSafeSaveFile;

class CEpsOutputDevice : public CGdiOutputDevice {
 public:
  // Opens the file through the safe-save path; nothing is written when it
  // cannot be opened. dc is the context clips and metrics go to.
  CEpsOutputDevice(const char* path, CDC* dc);
  ~CEpsOutputDevice() override;
  CEpsOutputDevice(const CEpsOutputDevice&) = delete;
  CEpsOutputDevice& operator=(const CEpsOutputDevice&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  // The comments and procedures; the box is the page rectangle in page
  // units.
  void WriteHeader(const RECT& page, const char* title);
  // "%%Page:" with the page's name, or "Page-<n>" when it has none, and
  // the page's transformation.
  void BeginPage(const char* name, int number, double scaleX, double scaleY, double offsetY);
  // "%%EOF" and the file put in place: true when all of it was written.
  bool Finish();

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  BOOL Polygon(const POINT* points, int count) override;
  COLORREF SetTextColor(COLORREF color) override;
  CFont* SelectFont(CFont* font) override;
  CGdiObject* SelectBrush(CGdiObject* brush) override;
  CGdiObject* SelectObject(CGdiObject* object) override;
  BOOL BeginPath() override;
  BOOL EndPath() override;
  BOOL FillPath() override;
  BOOL StrokePath() override;
  BOOL TextOut(int x, int y, const CString& text) override;
  void FillGradientRect(RECT* rect, COLORREF first, COLORREF second, int direction) override;
  // The picture selected into source at (x, y), width by height, mirrored
  // (flip 1 across, 2 upside down) and turned by angle radians.
  BOOL DrawImage(int x, int y, double angle, int flip, int width, int height, CDC* source) override;

 private:
  struct PathPoint {
    unsigned char line;  // 0 move, 1 line
    int x;
    int y;
  };
  // Text as given; "\n" becomes CR LF.
  void Put(const std::string& text);
  // The line writer: the text, a blank and a line end.
  void Line(const std::string& text);
  void WriteRgb(COLORREF color);
  void WritePathPoints();

  std::unique_ptr<CSafeSaveFile> m_file;
  bool m_recording = false;
  int m_x = 0;
  int m_y = 0;
  CGdiObject* m_pPen = nullptr;
  CGdiObject* m_pBrush = nullptr;
  CFont* m_pFont = nullptr;
  COLORREF m_TextColor = 0;
  LOGFONT m_LastFont{};
  bool m_HaveLastFont = false;
  RECT m_Page{};
  std::vector<PathPoint> m_Points;
};
