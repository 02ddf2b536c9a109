// The PostScript and PDF text sinks.
#include "export/render/ExportTextSinks.h"

#include "export/vector/ExportFrontEnd.h"

namespace {

// Both sinks take text runs from a text block and pass them on to the export front end, moved by
// m_dx and m_dy. DrawText uses the font, size, colour and style left by the Select calls, so these
// come first. The PostScript sink also sends font and colour to the writer as they change, while
// the PDF sink hands them over with each text.
constexpr double kSinkPi = 3.1415926535;
constexpr double kSinkTwoPi = 6.283185307;

}  // namespace

void CPostScriptTextSink::DrawText(double x, double y, const char* text, double angle) {
  // The turn is reversed and given in degrees: a quarter turn of 1.5708 becomes 270. Zero is kept
  // at 0 so that it does not become 360.
  const double degrees = angle != 0.0 ? 360.0 - angle * 180.0 / kSinkPi : 0.0;
  PsExportText(x + m_dx, y + m_dy, text, degrees, m_Style);
}

void CPostScriptTextSink::SelectColor(int color) {
  // With m_Override set, the colour given by the caller of the sink stays, whatever the run asks
  // for; shadow text is drawn this way.
  if (m_Override == 0) m_Color = color;
  PsExportSetColor(m_Color);
}

void CPostScriptTextSink::SelectFont(int fontIndex, double size, int style) {
  m_FontIndex = fontIndex;
  m_Size = size;
  m_Style = style;
  // Only the two low style bits choose the font; DrawText passes the whole style on.
  PsExportSelectFont(fontIndex, size, style & 3);
}

void CPostScriptTextSink::FillQuad(int color, double x1, double y1, double x2, double y2, double x3, double y3,
                                   double x4, double y4) {
  PsExportFillQuad(m_Override != 0 ? m_Color : color, x1 + m_dx, y1 + m_dy, x2 + m_dx, y2 + m_dy, x3 + m_dx,
                   y3 + m_dy, x4 + m_dx, y4 + m_dy);
  // The quadrilateral leaves its colour as the current one; the text that
  // follows is in the run's colour.
  PsExportSetColor(m_Color);
}

void CPostScriptTextSink::SetTextScale(double scale) { PsExportSetTextScale(scale); }

void CPdfTextSink::DrawText(double x, double y, const char* text, double angle) {
  // The same reversal as in the PostScript sink but in radians: 1.5708 becomes 4.7124.
  PdfExportText(x + m_dx, y + m_dy, text, angle != 0.0 ? kSinkTwoPi - angle : 0.0, m_FontIndex, m_Size, m_Color,
                m_Style);
}

void CPdfTextSink::SelectColor(int color) {
  if (m_Override == 0) m_Color = color;
}

void CPdfTextSink::SelectFont(int fontIndex, double size, int style) {
  m_FontIndex = fontIndex;
  m_Size = size;
  m_Style = style;
}

void CPdfTextSink::FillQuad(int color, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                            double y4) {
  // No colour has to be put back afterwards, because each PDF text carries its own.
  PdfExportFillQuad(m_Override != 0 ? m_Color : color, x1 + m_dx, y1 + m_dy, x2 + m_dx, y2 + m_dy, x3 + m_dx,
                    y3 + m_dy, x4 + m_dx, y4 + m_dy);
}

void CPdfTextSink::SetTextScale(double scale) { PdfExportSetTextScale(scale); }
