// The default path and paint operators: PDF content-stream text.
#include "export/vector/CExportPathDevice.h"

#include <cmath>

#include "export/vector/ExportNumbers.h"

using exportnumbers::Finite;

// Turns path, line-style and colour calls into PDF operators, operands first and operator last,
// and sends them through the file device's Print and Write. Coordinates and widths pass through
// Finite and are written as given, with no change of unit. A path is built with MoveTo, LineTo and
// CurveTo and ends with Paint; the inline fill and stroke colour setters both lead to SetColor.
void CExportPathDevice::SetLineWidth(double width) { Print("%g w\n", Finite(width)); }
void CExportPathDevice::SetLineCap(int cap) { Print("%d J\n", cap); }
void CExportPathDevice::SetLineJoin(int join) { Print("%d j\n", join); }
void CExportPathDevice::SetMiterLimit(double limit) { Print("%g M\n", Finite(limit)); }

// Lengths 3 and 2 with phase 0 give "[ 3 2 ] 0 d". A count of 0 gives an empty array, which PDF
// draws as a solid line, and lengths is not read.
void CExportPathDevice::SetDash(const double* lengths, unsigned count, double phase) {
  Write("[ ");
  for (unsigned i = 0; i < count; ++i) Print("%g ", Finite(lengths[i]));
  Print("] %g d\n", Finite(phase));
}

void CExportPathDevice::SetFlatness(double flatness) { Print("%g i\n", Finite(flatness)); }
void CExportPathDevice::MoveTo(double x, double y) { Print("%g %g m\n", Finite(x), Finite(y)); }
void CExportPathDevice::LineTo(double x, double y) { Print("%g %g l\n", Finite(x), Finite(y)); }

void CExportPathDevice::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  Print("%g %g %g %g %g %g c\n", Finite(x1), Finite(y1), Finite(x2), Finite(y2), Finite(x3), Finite(y3));
}

void CExportPathDevice::ClosePath() { Write("h\n"); }

void CExportPathDevice::Paint(int mode) {
  if (mode == 1) {
    Write("f*\n");
  } else if (mode == 2) {
    Write("S\n");
  } else {
    Write("B*\n");
  }
}

// The palette's component count decides how many operands are written; 128 becomes 0.502. Another
// count writes nothing, so the current colour stays.
void CExportPathDevice::SetColor(const ExportColor& color, bool fill) {
  // Three decimals, half up: readers see the same colour the palette held.
  const auto component = [](int value) { return std::floor(value * 1000.0 / 255.0 + 0.5) / 1000.0; };
  switch (m_colors.components) {
    case 1:
      Print("%g", component(color.GreyLevel()));
      break;
    case 3:
      Print("%g %g %g", component(color.red), component(color.green), component(color.blue));
      break;
    case 4:
      Print("%g %g %g %g", 0.0, 0.0, 0.0, 0.0);
      break;
    default:
      return;
  }
  static const char* const kFill[] = {"g", "rg", "k", "cs", "sc", "scn"};
  static const char* const kStroke[] = {"G", "RG", "K", "CS", "SC", "SCN"};
  if (color.colorSpace >= 0 && color.colorSpace < 6)
    Print(" %s\n", fill ? kFill[color.colorSpace] : kStroke[color.colorSpace]);
}
