// The PostScript writer's painting operators: paths, colours, hatched and
// gradient fills, text and pictures.
#include <algorithm>
#include <cmath>

#include "export/vector/CPostScriptWriter.h"
#include "export/vector/ExportNumbers.h"
#include "export/vector/HatchTable.h"

using exportnumbers::Finite;

namespace {

// Turns drawing calls straight into PostScript operators; path, colour, width and clip live in the
// interpreter, not here, so the order of calls is the order of effects. Coordinates arrive in
// points, while line widths arrive in page units and are converted. Gradient and hatched fills
// come in two forms: one sets a pattern for a fill the caller paints afterwards, the other strokes
// lines inside a clip the caller has set and then resets that clip. Text needs a font selected
// first, and text and pictures restore the graphics state they change.
constexpr double kPi = 3.14159265358979323846;
constexpr char kPsHexDigits[] = "0123456789ABCDEF";

// Values too large to round keep their value rather than overflow.
double Hundredths(double value) {
  // Rounds halves upward: 12.346 becomes 12.35 and -0.126 becomes -0.13. Only the multiplication
  // can overflow here, and the unrounded value is then used.
  const double rounded = std::floor(Finite(value) * 100 + 0.5) * 0.01;
  return std::isfinite(rounded) ? rounded : Finite(value);
}

// No page is larger than a PDF page may be; a damaged page size must not
// make the motifs endless either.
constexpr double kLargestPage = 14400;

void AppendHex(std::string& out, unsigned char byte) {
  out += kPsHexDigits[byte >> 4];
  out += kPsHexDigits[byte & 15];
}

}  // namespace

void CPostScriptWriter::GetDefaultMatrix(float matrix[6]) {
  matrix[0] = static_cast<float>(kPageUnitsToPoints);
  matrix[1] = 0;
  matrix[2] = 0;
  matrix[3] = static_cast<float>(-kPageUnitsToPoints);
  matrix[4] = 0;
  matrix[5] = static_cast<float>(-m_pageHeightPoints);
}

void CPostScriptWriter::SetLineWidth(double width) {
  double points = Finite(width) * kPageUnitsToPoints;
  // Zero would ask for the thinnest line the device can draw, which all but vanishes on a fine
  // printer; zero and negative widths become 0.1 point instead.
  if (points <= 0.1) points = 0.1;
  Print("%g setlinewidth\n", points);
}

// Writes only the operands. SetFillColor adds the operator that fits the model, so the two choices
// must stay in step; FillHatchPattern leaves the operands for setpattern. Red 255, green 128 and
// blue 0 in model 2 give 1, 0.501961 and 0.
void CPostScriptWriter::WriteColor(const ExportColor& color) {
  switch (color.model) {
    case 1:
      Print("%g ", color.red / 255.0);
      break;
    case 2:
      Print("%g %g %g ", color.red / 255.0, color.green / 255.0, color.blue / 255.0);
      break;
    case 3:
      Print("%g %g %g %g ", 0.0, 0.0, 0.0, 0.0);
      break;
    default:
      Write("0.75 ");
      break;
  }
}

void CPostScriptWriter::SetFillColor(const ExportColor& color) {
  WriteColor(color);
  Write(color.model == 2 ? "setrgbcolor\n" : color.model == 3 ? "setcmykcolor\n" : "setgray\n");
}

// PostScript has a single current colour for fills and strokes, so setting one replaces the other.
void CPostScriptWriter::SetStrokeColor(const ExportColor& color) { SetFillColor(color); }

void CPostScriptWriter::NewPath() { Write("newpath\n"); }
void CPostScriptWriter::ClosePath() { Write("closepath\n"); }

void CPostScriptWriter::MoveTo(double x, double y) {
  Print("%g %g ", Hundredths(x), Hundredths(y));
  Write("moveto \n");
}

void CPostScriptWriter::LineTo(double x, double y) {
  Print("%g %g ", Hundredths(x), Hundredths(y));
  Write(" lineto\n");
}

void CPostScriptWriter::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  Print(" %g %g %g %g %g %g curveto\n", Finite(x1), Finite(y1), Finite(x2), Finite(y2), Finite(x3), Finite(y3));
}

// Filling and stroking use up the path, but eoclip leaves it current: after mode 4 a new path has
// to be started, or the next painting operator takes the old one in.
void CPostScriptWriter::Paint(int mode) {
  if (mode == 1) {
    Write("eofill\n");
  } else if (mode == 2) {
    Write("stroke\n");
  } else if (mode == 4) {
    Write("eoclip\n");
  }
}

void CPostScriptWriter::MoveToExact(double x, double y) {
  Print(" %g %g ", Finite(x), Finite(y));
  Write("moveto \n");
}

void CPostScriptWriter::LineToExact(double x, double y) {
  Print(" %g %g ", Finite(x), Finite(y));
  Write("lineto \n");
}

void CPostScriptWriter::RLineTo(double dx, double dy) {
  Print(" %g %g ", Finite(dx), Finite(dy));
  Write("rlineto \n");
}

void CPostScriptWriter::Arc(double x, double y, double radius, double startDegrees, double endDegrees) {
  Print("%g %g %g %g %g arc\n", Finite(x), Finite(y), Finite(radius), Finite(startDegrees), Finite(endDegrees));
}

void CPostScriptWriter::SetLineStyle(int style) {
  if (style == 1) {
    Write("[ ] 0 setdash\n");
    return;
  }
  const std::span<const double> lengths = DashLengths(style);
  // A style without lengths keeps the dash pattern already in force.
  if (lengths.empty()) return;
  // The table counts tenths of a millimetre, as the PDF writer reads it.
  Write("[");
  for (double length : lengths) Print(" %f", length * kPageUnitsToPoints);
  Write("] 0 setdash\n");
}

void CPostScriptWriter::FillHatchPattern(int fillType, const ExportColor& color) {
  const std::uint8_t* row = HatchRow(fillType);
  if (row == nullptr) return;
  // The colour operands wait on the stack below the dictionary being built until setpattern takes
  // them. The pattern itself is uncoloured, and setpattern reads them in the current colour space,
  // so a colour of the same model must already be in force.
  WriteColor(color);
  Write("/vexa_patdict\n<< /PatternType 1\n   /PaintType 2\n\t  /TilingType 1\n");
  Print("   /BBox [ %g %g %g %g]\n", 0.0, 0.0, 8.0, 8.0);
  Print("   /XStep %g\n", 8.0);
  Print("   /YStep %g\n", 8.0);
  Write("   /PaintProc\n     {\n      gsave\n");
  Print(" %g %g translate ", 0.0, 0.0);
  Print(" %g %g scale\n", 8.0, 8.0);
  Print(" %d %d true", 8, 8);
  // The negative height puts the first table row at the top of the 8-point cell.
  Print(" [%d 0 0 %d 0 %d]\n", 8, -8, 8);
  std::string bits = " { < ";
  // The mask paints the 1 bits, so inverting makes the zeros of the table the inked pixels: a row
  // of FE is written as 01 and inks only its last pixel.
  for (int i = 0; i < 8; ++i) AppendHex(bits, static_cast<unsigned char>(row[i] ^ 0xFF));
  bits += " > } imagemask\n";
  Write(bits);
  Write("     grestore } bind\n>> def \nvexa_patdict matrix makepattern\n");
  Write("/vexa_pattern_02d exch def\nvexa_pattern_02d setpattern\n");
}

// Sets the pattern without painting; the caller fills a path afterwards. The axis runs through the
// middle of the box: corners (0,100) and (200,0) give 0 50 200 50 for type 50 and 100 100 100 0
// for type 52.
void CPostScriptWriter::FillGradientShading(const ExportGradient& g) {
  const double x1 = Finite(g.x1), y1 = Finite(g.y1), x2 = Finite(g.x2), y2 = Finite(g.y2);
  const double xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
  double axis[4] = {0, 0, 0, 0};
  switch (g.type) {
    // The foreground (second) colour at the axis start: the left for 50,
    // the right for 51, the top for 52 and the bottom for 53, as the view
    // draws them.
    case 50: axis[0] = x1; axis[1] = ym; axis[2] = x2; axis[3] = ym; break;
    case 51: axis[0] = x2; axis[1] = ym; axis[2] = x1; axis[3] = ym; break;
    case 52: axis[0] = xm; axis[1] = y1; axis[2] = xm; axis[3] = y2; break;
    case 53: axis[0] = xm; axis[1] = y2; axis[2] = xm; axis[3] = y1; break;
    default: break;
  }
  Write("/px_grad_fill\n<< \n   /PatternType 2\n   /Shading \n   << \n      /ShadingType 2\n");
  Write("      /ColorSpace /DeviceRGB\n      /AntiAlias true\n");
  Print("      /Coords [ %g %g %g %g]\n", Finite(axis[0]), Finite(axis[1]), Finite(axis[2]), Finite(axis[3]));
  Write("      /Extend [ true true]\n      /Function \n        << \n           /FunctionType 0\n");
  Write("           /Domain [ 0 1 ]\n \t\t   /Range [ 0 1 0 1 0 1]\n           /DataSource <\n");
  // The two samples belong to the start and the end of the axis, so the second colour goes first.
  // Masking keeps each channel at two digits, as 8 bits per sample require.
  for (const ExportColor* c : {&g.second, &g.first})
    Print("              %02X %02X %02X\n", c->red & 0xFF, c->green & 0xFF, c->blue & 0xFF);
  Write("           >\n           /BitsPerSample 8\n           /Size [ 2 ]\n        >> \n   >> \n>> def \n");
  Write("px_grad_fill matrix makepattern\n/vexa_grad_inst exch def\nvexa_grad_inst setpattern\n");
}

void CPostScriptWriter::ClipToPage(double& x1, double& y1, double& x2, double& y2, double grid) const {
  const auto clip = [grid](double& low, double& high, double pageLow, double pageHigh) {
    pageLow = std::clamp(Finite(pageLow), -kLargestPage, kLargestPage) - grid;
    pageHigh = std::clamp(Finite(pageHigh), -kLargestPage, kLargestPage) + grid;
    if (pageHigh < pageLow) std::swap(pageLow, pageHigh);
    // fmod is exact, so the start keeps its place on the grid however far
    // away the box began.
    if (low < pageLow) low = pageLow - std::fmod(pageLow - low, grid);
    if (low > pageHigh) low = pageHigh;
    if (high > pageHigh) high = pageHigh;
    // A box beyond the page, or one given with its ends reversed, shrinks to a single position, so
    // the loops over it stay short.
    if (high < low) high = low;
  };
  clip(x1, x2, GetBoxLeft(), GetBoxRight());
  clip(y1, y2, GetBoxBottom(), GetBoxTop());
}

void CPostScriptWriter::DrawGradientBands(int type, const CExportPathPoint& corner1, const CExportPathPoint& corner2,
                                          const ExportColor& second, const ExportColor& first) {
  if (type >= 50 && type <= 53) {
    const double cx1 = Finite(corner1.x), cy1 = Finite(corner1.y);
    const double cx2 = Finite(corner2.x), cy2 = Finite(corner2.y);
    // The axis the shading pattern would take: the second colour at its
    // start, the first at its end.
    double start = 0, end = 0;
    switch (type) {
      case 50: start = cx1; end = cx2; break;
      case 51: start = cx2; end = cx1; break;
      case 52: start = cy1; end = cy2; break;
      default: start = cy2; end = cy1; break;
    }
    const bool vertical = type <= 51;
    const double low = std::min(start, end), high = std::max(start, end);
    const double y1 = std::min(cy1, cy2), y2 = std::max(cy1, cy2);
    const double x1 = cx1, x2 = cx2;
    double from = low, to = high;
    double unusedLow = 0, unusedHigh = 0;
    if (vertical) {
      ClipToPage(from, unusedLow, to, unusedHigh, 10);
    } else {
      ClipToPage(unusedLow, from, unusedHigh, to, 10);
    }
    // The caller's clip leaves its path current; the bands must not
    // stroke it.
    Write("newpath\n");
    // In page units of a tenth of a millimetre this is about 11.3 points, wider than the 10-point
    // step, so neighbouring bands overlap without gaps.
    SetLineWidth(40);
    const auto channel = [](int a, int b, double t) { return static_cast<short>(a * (1 - t) + b * t); };
    const long steps = std::lround(std::floor((to - from) / 10));
    for (long step = 0; step <= steps; ++step) {
      const double v = from + 10.0 * step;
      // Measured from the unclipped start, so clipping to the page does not shift the colours. For
      // type 51 over 0 to 200 the start is 200, and v = 50 gives 0.75, three quarters of the way
      // to the first colour. An axis of no length keeps the second colour.
      double t = end != start ? (v - start) / (end - start) : 0.0;
      t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
      ExportColor band;
      band.red = channel(second.red, first.red, t);
      band.green = channel(second.green, first.green, t);
      band.blue = channel(second.blue, first.blue, t);
      SetStrokeColor(band);
      if (vertical) {
        MoveToExact(v, y1);
        Print("%g %g lineto\n", v, y2);
      } else {
        MoveToExact(x1, v);
        Print("%g %g lineto\n", x2, v);
      }
      Write("stroke\n");
    }
  }
  // Runs for unknown types too, so the caller's clip is lifted in each case. initclip returns to
  // the device's full clip, not to an earlier one, so an outer clip is lost as well.
  Write("initclip\n");
}

// Collects the whole motif as one path and strokes it once at the end, in the colour already set.
// Motifs run past the box, so the caller must have clipped to the shape first. corner1 must be the
// left corner; the vertical order does not matter.
void CPostScriptWriter::DrawHatchLines(int fillType, const CExportPathPoint& corner1,
                                       const CExportPathPoint& corner2) {
  double x1 = Finite(corner1.x), x2 = Finite(corner2.x);
  double y1 = Finite(corner1.y), y2 = Finite(corner2.y);
  if (y2 < y1) std::swap(y1, y2);
  // 80 points is a multiple of every motif's step, so clipping keeps the
  // motif where it would have been.
  ClipToPage(x1, y1, x2, y2, 80);
  Write("clippath\nnewpath\n");
  // Only decides whether a blank precedes the stroke operator, which means nothing to the
  // interpreter.
  bool blankStroke = false;
  const auto M = [this](double x, double y) { MoveToExact(x, y); };
  const auto L = [this](double x, double y) { LineToExact(x, y); };
  const auto R = [this](double dx, double dy) { RLineTo(dx, dy); };
  const auto cells = [&](double step, auto&& draw) {
    for (double x = x1; x <= x2; x += step)
      for (double y = y1; y <= y2; y += step) draw(x, y);
  };
  // arc draws a line from the current point to its start, so callers first move to (x + r, y) to
  // keep that line at zero length.
  const auto arcText = [this](double x, double y, double r) {
    Print(" %g %g %g %g %g arc ", x, y, r, 0.0, 359.9);
  };
  const auto horizontals = [&](double s) {
    for (double y = y1 + s; y < y2; y += s) { M(x1, y); L(x2, y); }
  };
  const auto verticals = [&](double s) {
    for (double x = x1 + s; x < x2; x += s) { M(x, y1); L(x, y2); }
  };
  // Each diagonal climbs by the longer side, so it reaches the top of the box. Starting points
  // therefore extend by D beyond one side: in a box of 100 by 40, lines that begin up to 100 to
  // the right still cross its upper part.
  const double D = std::max(x2 - x1, y2 - y1);
  const auto rising = [&](double s) {
    for (double x = x1 + s; x < x2 + D; x += s) { M(x, y1); L(x - D, y1 + D); }
  };
  const auto falling = [&](double s) {
    for (double x = x1 + s - D; x < x2 - s; x += s) { M(x, y1); L(x + D, y1 + D); }
  };
  // Draws at every second position. The toggle carries on from row to row, and the step that ends
  // a row flips it too: two positions make three flips, so the next row is staggered, while three
  // positions make four and the rows line up.
  const auto dashes = [&](double u, double p, double a) {
    bool toggle = false;
    for (double y = y1; y <= y2; y += p) {
      for (double x = x1;; x += u) {
        toggle = !toggle;
        if (!(x <= x2)) break;
        if (!toggle) { M(x, y); L(x + a, y); }
      }
    }
  };
  // The first row lies at y1 + 8 and counts as row 1, so it gets the shift. Going on to y2 + 8
  // draws the motifs that hang down from a row above the box.
  const auto alternateRows = [&](auto&& draw) {
    for (double y = y1 + 8; y < y2 + 8; y += 8) {
      const long row = std::lround((y - y1) / 8);
      draw(y, (row & 1) != 0 ? 1 : 0);
    }
  };

  // The width set in a case applies to the whole path, as the stroke comes last. Cases that set
  // none, such as 13, 15 and the default, use the width in force. Widths are page units but steps
  // are points: width 8 is about 2.3 points, over half of a 4-point step.
  switch (fillType) {
    case 2: SetLineWidth(1); horizontals(8); break;
    case 22: SetLineWidth(8); horizontals(4); break;
    case 30: SetLineWidth(1); horizontals(4); break;
    case 3: SetLineWidth(1); verticals(8); break;
    case 23: SetLineWidth(8); verticals(4); break;
    case 31: SetLineWidth(1); verticals(4); break;
    case 4: SetLineWidth(1); rising(8); break;
    case 24: SetLineWidth(5.25); rising(4); break;
    case 32: SetLineWidth(1); rising(4); break;
    case 5: SetLineWidth(1); falling(8); break;
    case 25: SetLineWidth(5.25); falling(4); break;
    case 33: SetLineWidth(1); falling(4); break;
    case 6: case 28:
      SetLineWidth(fillType == 6 ? 1 : 8);
      horizontals(8);
      verticals(8);
      break;
    case 7: SetLineWidth(1); rising(8); falling(8); break;
    case 8: SetLineWidth(1); dashes(4, 2, 2); break;
    case 9: SetLineWidth(1); dashes(4, 2, 1); break;
    case 10: SetLineWidth(1); dashes(8, 2, 1); break;
    case 11: SetLineWidth(1); dashes(2, 2, 1); break;
    case 38: SetLineWidth(1); dashes(16, 4, 1); break;
    case 12: case 26:
      SetLineWidth(fillType == 12 ? 7 : 14);
      cells(8, [&](double x, double y) { M(x, y); R(7, 0); R(0, 7); R(-7, 0); R(0, -7); Write(" closepath "); });
      break;
    case 13:
      alternateRows([&](double y, int k) {
        if (y < y2) { M(x1, y); L(x2, y); }
        // Upright joints hang from each row 16 points apart, shifted by 8 in odd rows, which makes
        // a brick bond.
        for (double x = x1 + 8 * k; x < x2; x += 16) { M(x, y); L(x, y - 8); }
      });
      break;
    case 14:
      SetLineWidth(9);
      cells(8, [&](double x, double y) {
        M(x + 2, y + 2); R(6, -4); R(4, 6); R(-6, 4); R(-4, -6); Write(" closepath ");
        M(x + 6, y + 6); R(6, 4); R(-4, 6); R(-6, -4); R(4, -6); Write(" closepath ");
      });
      break;
    case 15: {
      long column = 0;
      for (double x = x1; x <= x2; x += 8, ++column) {
        for (double y = y1 + 4 * (column % 2); y <= y2; y += 8) {
          if (column % 2 == 0) { M(x + 2, y + 0.8); L(x + 6, y + 7.2); }
          else { M(x + 2, y + 7.2); L(x + 6, y + 0.8); }
        }
      }
      break;
    }
    case 16: {
      blankStroke = true;
      const double r = 1.9512195121951221;
      cells(8, [&](double x, double y) {
        const double ax = x + 2, ay = y + 2;
        // The four arms are quarter turns of one another, so a change to one has to be turned and
        // made in the others.
        M(ax, ay); R(1, 1); R(r, 0);
        M(ax, ay); R(-1, 1); R(0, r);
        M(ax, ay); R(-1, -1); R(-r, 0);
        M(ax, ay); R(1, -1); R(0, -r);
      });
      break;
    }
    case 17: case 21: {
      blankStroke = true;
      if (fillType == 21) SetLineWidth(2.2);
      const double t = 4.0 / 3.0;
      long column = 0;
      for (double x = x1; x <= x2; x += 8, ++column) {
        for (double y = y1; y <= y2; y += 8) {
          // Both hexagons return to their starting point; the lying one is 4 wide and 2 high, the
          // standing one 2 wide and 4 high.
          if (column % 2 == 0) { M(x, y + 4); R(t, 1); R(t, 0); R(t, -1); R(-t, -1); R(-t, 0); R(-t, 1); }
          else { M(x, y); R(1, -t); R(0, -t); R(-1, -t); R(-1, t); R(0, t); R(1, t); }
          Write("closepath\n");
        }
      }
      break;
    }
    case 18:
      alternateRows([&](double y, int k) {
        for (double x = x1 + 8 * k; x < x2; x += 16) {
          M(x, y);
          // The half circle starts at (x, y), where the move before it ended, and bulges downward.
          Print(" %g %g %g %g %g arc ", x + 8, y, 8.0, 180.0, 359.9);
        }
      });
      break;
    case 19: {
      SetLineWidth(2.2);
      bool toggle = true;
      for (double x = x1; x <= x2; x += 8) {
        for (double y = y1;; y += 8) {
          toggle = !toggle;
          if (!(y <= y2)) break;
          if (!toggle) {
            M(x + 8, y + 4); arcText(x + 4, y + 4, 4);
            M(x + 6, y + 6); arcText(x + 4, y + 6, 2);
          }
        }
      }
      break;
    }
    case 20:
      blankStroke = true;
      cells(8, [&](double x, double y) {
        M(x, y); R(2, 2); R(4, 0); R(0, 4); R(-4, 0); R(0, -4);
        M(x + 8, y); R(-2, 2);
        M(x, y + 8); R(2, -2);
        M(x + 8, y + 8); R(-2, -2);
      });
      break;
    case 27: {
      SetLineWidth(15);
      bool draw = true;
      cells(20, [&](double x, double y) {
        if (draw) { M(x, y); R(5, 0); R(0, 5); R(-5, 0); R(0, -5); Write(" closepath "); }
        draw = !draw;
      });
      break;
    }
    case 29: case 36:
      blankStroke = true;
      SetLineWidth(fillType == 29 ? 4.4 : 2.2);
      // Diamonds 7.2 points across in 8-point cells leave a gap of 0.8 between neighbours.
      cells(8, [&](double x, double y) { M(x + 4, y); R(3.6, 3.6); R(-3.6, 3.6); R(-3.6, -3.6); R(3.6, -3.6); });
      break;
    case 34:
      cells(8, [&](double x, double y) { M(x, y); L(x + 4, y + 4); L(x, y + 8); });
      break;
    case 35:
      cells(8, [&](double x, double y) { M(x, y); L(x + 4, y + 4); L(x + 8, y); });
      break;
    case 37:
      blankStroke = true;
      cells(8, [&](double x, double y) {
        M(x, y); R(0, 8); R(6, 0); R(0, -4); R(-2, 0);
        M(x + 8, y + 1); R(-6, 0); R(0, 4); R(2, 0);
      });
      break;
    default:
      // An unknown fill type still shows as a cross between the corners of the clipped box.
      M(x1, y1); L(x2, y2); M(x1, y2); L(x2, y1);
      break;
  }
  Write(blankStroke ? " stroke\n" : "stroke\n");
  Write("initclip\n");
}

// The name exists only between BeginDocument, which fills it in, and EndDocument, which empties
// the font table.
void CPostScriptWriter::SelectFont(int key, double size) {
  Print("/%s findfont %g scalefont setfont\n", FindFont(key).postScriptName.c_str(), Finite(size));
}

void CPostScriptWriter::ShowText(double x, double y, const std::string& text, double angle, int flags) {
  if (text.empty()) return;
  // Keeps the rotation and the outline's line width from reaching later drawing.
  Write("gsave\n");
  double startX = x, startY = y;
  if (Finite(angle) != 0) {
    Print("%g %g ", Hundredths(x), Hundredths(y));
    Write("translate\n");
    Print("%g rotate\n", Finite(angle));
    // The origin has moved to the text's starting point, so the text turns about that point and
    // begins at zero.
    startX = startY = 0;
  }
  MoveToExact(startX, startY);
  // Octal escapes for every byte: no text can close the string early.
  std::string literal = "(";
  // Three digits for each byte keep a following digit from being read into the escape: A is
  // written as \101 and an opening parenthesis as \050. The output also stays 7-bit.
  for (unsigned char c : text) {
    literal += '\\';
    literal += static_cast<char>('0' + (c >> 6));
    literal += static_cast<char>('0' + ((c >> 3) & 7));
    literal += static_cast<char>('0' + (c & 7));
  }
  literal += ')';
  Write(literal);
  if ((flags & 0x30) != 0) {
    Write("true charpath\n");
    SetLineWidth(1.0);
    Write("stroke\n");
  } else {
    Write(" show \n");
  }
  Write("grestore\n");
}

void CPostScriptWriter::DrawImage(const CExportImage& image) {
  const int width = image.pixelWidth, height = image.pixelHeight;
  // A missing pixel size counts as one byte, which the test below then turns down for 24-bit
  // pictures. Rows shorter than their pixels are refused too, since the loop would read past them.
  const int bytesPerPixel = image.bitsPerPixel == 8 ? 1 : std::max(image.bytesPerPixel, 1);
  if (image.pixels == nullptr || width <= 0 || height <= 0 ||
      image.bytesPerRow < static_cast<long>(width) * bytesPerPixel ||
      (image.bitsPerPixel == 24 && bytesPerPixel < 3))
    return;
  Write("gsave\n");
  Print("     %g %g translate\n", Finite(image.x), Finite(image.y));
  // The angle is in radians: 0.5236 gives 30 degrees. Tilts up to 0.01, about 0.6 degrees, are
  // drawn upright.
  if (std::fabs(Finite(image.angle)) > 0.01) Print("     %g rotate\n", Finite(Finite(image.angle) * 180 / kPi));
  Print("     %g %g scale\n", Finite(image.width), Finite(image.height));
  // Maps the picture onto the unit square, already scaled to its size, with the first row at the
  // top.
  Print("     %d %d 8 [ %d 0 0 %d 0 %d ]\n", width, height, width, -height, height);
  Write("    {  currentfile\n");
  // PostScript strings hold at most 65,535 bytes: a wide picture's rows
  // are read in pieces of whole pixels.
  Print("       %d string readhexstring pop\n", std::min(3 * width, 65535));
  Write("    }\n    false 3\n    colorimage\n");
  std::string line;
  line.reserve(static_cast<std::size_t>(width) * 6 + 8);
  for (int row = 0; row < height; ++row) {
    const unsigned char* start = image.pixels + static_cast<long>(row) * image.bytesPerRow;
    line.assign("    ");
    for (int x = 0; x < width; ++x) {
      unsigned char rgb[3] = {0, 0, 0};
      if (image.bitsPerPixel == 8) {
        // Pixel values are not checked against the palette, so it needs an entry for each value
        // used, up to 255. Without a palette the pixels stay black, as they do for depths other
        // than 8 and 24.
        if (image.colors != nullptr) {
          const ExportColor& c = image.colors[start[x]];
          rgb[0] = static_cast<unsigned char>(c.red);
          rgb[1] = static_cast<unsigned char>(c.green);
          rgb[2] = static_cast<unsigned char>(c.blue);
        }
      } else if (image.bitsPerPixel == 24) {
        const unsigned char* p = start + static_cast<long>(x) * bytesPerPixel;
        rgb[0] = p[0];
        rgb[1] = p[1];
        rgb[2] = p[2];
      }
      for (unsigned char b : rgb) AppendHex(line, b);
    }
    line += '\n';
    Write(line);
  }
  Write("grestore\n");
}
