// CExportTextSink: where a text block's export puts its text as runs of
// font text (positions in page units, angles in radians), so that the
// vector exports keep text as text. The EPS and PDF sinks live with the
// page renderers.
#pragma once

class CExportTextSink {
 public:
  virtual ~CExportTextSink() = default;
  // Text at its baseline start; angle in radians, 0 to 2 pi.
  virtual void DrawText(double x, double y, const char* text, double angle) = 0;
  virtual void SelectColor(int color) = 0;
  // Size in points; style bits as a character run's (bold 1, italic 2,
  // underline 4, strike-out 8).
  virtual void SelectFont(int fontIndex, double size, int style) = 0;
  // A filled quadrilateral in palette colour color, corners in page units.
  virtual void FillQuad(int color, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                        double y4) = 0;
  virtual void SetTextScale(double scale) = 0;

  int m_Style = 0;
  int m_Color = 0;
  double m_Size = 0.0;
  // Set for a text shadow: every position moves by the offset and the text
  // is drawn in m_Color whatever colour is selected.
  unsigned char m_Override = 0;
  double m_dx = 0.0;
  double m_dy = 0.0;
  int m_FontIndex = 0;
};
