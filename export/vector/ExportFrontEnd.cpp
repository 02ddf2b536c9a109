// The flat export calls: point conversion and the expansion of fills,
// strokes and line ends into writer operations.
#include "export/vector/ExportFrontEnd.h"

#include <cmath>
#include <memory>
#include <utility>

#include "export/vector/ExportNumbers.h"
#include "export/vector/HatchTable.h"

namespace {

// Turns flat drawing calls into sequences of writer operations: coordinates are mapped, colour and
// line state are set, a path is emitted and then painted. One PostScript writer and at most one
// PDF writer live in function-local statics that all calls share. The PostScript writer is created
// on first use and can be replaced by a reset, while a PDF writer exists only between a successful
// open and its close, and PDF drawing calls do nothing without one. Path fills and strokes for
// both formats walk their points through ForEachSubpath. Some calls rewrite the path, paint or
// image record they receive, so such a record describes a single call.
std::unique_ptr<CPostScriptWriter>& PsWriterSlot() {
  static std::unique_ptr<CPostScriptWriter> writer = std::make_unique<CPostScriptWriter>("pswrite", true, nullptr);
  return writer;
}

std::unique_ptr<CPdfWriter>& PdfWriterSlot() {
  static std::unique_ptr<CPdfWriter> writer;
  return writer;
}

CPostScriptWriter& Ps() { return PsExportWriter(); }

// The subpaths of a path that name real points.
template <typename Visit>
void ForEachSubpath(const CExportPath& path, Visit&& visit) {
  const int count = static_cast<int>(path.points.size());
  // Each entry is the start of a subpath and the end of the one before, so the last entry only
  // closes the range. Starts {0, 4, 9} give [0, 4) and [4, 9); with only 7 points the second is
  // cut to [4, 7). Fewer than two entries visit nothing, and writing k + 1 on the left avoids
  // unsigned wraparound on an empty list.
  for (std::size_t k = 0; k + 1 < path.subpathStarts.size(); ++k) {
    const int first = path.subpathStarts[k];
    const int end = std::min(path.subpathStarts[k + 1], count);
    if (first >= 0 && first < end) visit(first, end);
  }
}

struct PsPoint {
  double x, y;
};

// The offset is added before mapping, so dx and dy are in the same units as the coordinates, not
// in points.
PsPoint PsConvert(double x, double y, double dx = 0, double dy = 0) {
  return {Ps().MapX(x + dx), Ps().MapY(y + dy)};
}

// Emits the subpaths into the writer's current path without painting, so callers set up NewPath
// and the paint state first and call Paint afterwards.
void PsWritePath(const CExportPath& path, bool closeEach) {
  CPostScriptWriter& ps = Ps();
  ForEachSubpath(path, [&](int first, int end) {
    const PsPoint start = PsConvert(path.points[first].x, path.points[first].y, path.dx, path.dy);
    ps.MoveTo(start.x, start.y);
    for (int i = first + 1; i < end; ++i) {
      const CExportPathPoint& p = path.points[i];
      const PsPoint at = PsConvert(p.x, p.y, path.dx, path.dy);
      if (p.kind == CExportPathPoint::kBezier) {
        const PsPoint c1 = PsConvert(p.x1, p.y1, path.dx, path.dy);
        const PsPoint c2 = PsConvert(p.x2, p.y2, path.dx, path.dy);
        ps.CurveTo(c1.x, c1.y, c2.x, c2.y, at.x, at.y);
      } else if (p.kind == CExportPathPoint::kArc) {
        // Arc points reuse the control point fields: x1 is the radius, y1 and x2 are the start and
        // end angles, and the point itself is the centre. The radius is a length, so it is scaled
        // without the origin that MapX and MapY are given; the angles pass unchanged.
        ps.Arc(at.x, at.y, p.x1 * ps.GetScale() * kPageUnitsToPoints, p.y1, p.x2);
      } else {
        ps.LineTo(at.x, at.y);
      }
    }
    // Fills pass false and issue one ClosePath after the last subpath, whereas strokes pass the
    // path's closed flag so that each outline gets its own closing segment.
    if (closeEach) ps.ClosePath();
  });
}

// Makes the path (its subpaths closed) the clip for the lines or bands that
// stand in for a pattern or gradient the language level cannot fill with.
void PsClipToPath(const CExportPath& path) {
  CPostScriptWriter& ps = Ps();
  ps.NewPath();
  ps.SetLineWidth(0.21);
  ps.SetLineStyle(1);
  PsWritePath(path, false);
  ps.ClosePath();
  ps.Paint(4);
}

}  // namespace

CPostScriptWriter& PsExportWriter() { return *PsWriterSlot(); }

// Destroys the old writer together with the options, colours and fonts given to it, so those must
// be set again. A reference obtained earlier from PsExportWriter is dangling after this call.
void PsExportResetWriter() { PsWriterSlot() = std::make_unique<CPostScriptWriter>("pswrite", true, nullptr); }

void PsExportSetTextScale(double scale) { Ps().SetTextScale(scale); }
void PsExportAddGlyph(int key, const ExportGlyph& glyph) { Ps().AddGlyph(key, glyph); }
void PsExportSelectEps() { Ps().SetEpsMode(true); }
void PsExportSelectDocument() { Ps().SetEpsMode(false); }

void PsExportSetOptions(bool hatchLines, bool gradientBands, bool type3Fonts) {
  // The first two flags ask for drawn lines and bands, while the writer receives the opposite
  // sense, so they are negated; type3Fonts passes through as it is.
  Ps().SetOptions(!hatchLines, !gradientBands, type3Fonts);
}

void PsExportSetFileName(const char* path) { Ps().SetFileName(path); }
void PsExportAddColor(int red, int green, int blue) { Ps().AddColor(red, green, blue); }
void PsExportSetFont(int key, const ExportFont& font) { Ps().SetFont(key, font); }

void PsExportSetPageGeometry(double originX, double originY, double width, double height) {
  CPostScriptWriter& ps = Ps();
  ps.SetMapOrigin(originX, originY);
  // The bounding box is given in points and starts at 0, 0 whatever the map origin, while
  // SetPageSize receives the same width and height still in page units.
  ps.SetBoundingBox(0, 0, width * kPageUnitsToPoints, height * kPageUnitsToPoints);
  ps.SetPageSize(width, height);
}

void PsExportSetScale(double scale) { Ps().SetScale(scale); }

int PsExportBeginDocument() {
  // The writer outlives a document, so the counter is set back before BeginDocument; otherwise a
  // second document on the same writer would start from the old count.
  Ps().SetPageCounter(0);
  return Ps().BeginDocument();
}

int PsExportEndDocument() { return Ps().EndDocument(); }
void PsExportBeginPage() { Ps().BeginPage(); }
void PsExportEndPage() { Ps().EndPage(); }

void PsExportFillQuad(int color, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                      double y4) {
  CPostScriptWriter& ps = Ps();
  ps.NewPath();
  ps.SetFillColor(ps.GetColor(static_cast<unsigned>(color)));
  const PsPoint a = PsConvert(x1, y1), b = PsConvert(x2, y2), c = PsConvert(x3, y3), d = PsConvert(x4, y4);
  ps.MoveTo(a.x, a.y);
  ps.LineTo(b.x, b.y);
  ps.LineTo(c.x, c.y);
  ps.LineTo(d.x, d.y);
  ps.ClosePath();
  ps.Paint(1);
}

// Paints in two layers: first the whole shape in patternColor, then a hatch or gradient in color
// over it. Pattern 0 paints nothing, 1 is solid and stops after the first layer, other values
// below 50 are hatches, and 50 upwards are gradients.
void PsExportFillPath(CExportPath& path, CExportPaintRecord& paint) {
  CPostScriptWriter& ps = Ps();
  // The frame corners are mapped in place, even for a path that is then not filled. The hatch and
  // gradient steps below rely on these mapped values, and passing the same path again would map
  // them twice. The path's points stay in page units and are mapped while being written.
  for (CExportPathPoint* corner : {&path.frameStart, &path.frameEnd}) {
    const PsPoint p = PsConvert(corner->x, corner->y, path.dx, path.dy);
    corner->x = p.x;
    corner->y = p.y;
  }
  if (!path.fill || paint.pattern == 0) return;
  // A solid fill shows color, but the base layer is painted with patternColor, so the two are
  // exchanged: with color 5 and patternColor 2 the base comes out in 5. The exchange stays in the
  // caller's record. It has to come before the two colour lookups below.
  if (paint.pattern == 1) std::swap(paint.patternColor, paint.color);
  const ExportColor& patternColor = ps.GetColor(static_cast<unsigned>(paint.patternColor));
  const ExportColor& color = ps.GetColor(static_cast<unsigned>(paint.color));

  ps.NewPath();
  ps.SetLineWidth(0.01);
  ps.SetFillColor(patternColor);
  PsWritePath(path, false);
  ps.ClosePath();
  ps.Paint(1);
  if (paint.pattern == 1) return;

  if (paint.pattern < 50) {
    if (ps.UsesPatternDictionaries()) {
      // A pattern number without a hatch row keeps just the base colour painted above.
      if (HatchRow(paint.pattern) == nullptr) return;
      ps.NewPath();
      ps.SetLineWidth(0.01);
      ps.FillHatchPattern(paint.pattern, color);
      PsWritePath(path, false);
      ps.ClosePath();
      ps.Paint(1);
    } else {
      // Without pattern dictionaries the shape becomes the clip, and hatch lines drawn across the
      // whole frame show only inside it.
      PsClipToPath(path);
      ps.SetFillColor(color);
      ps.DrawHatchLines(paint.pattern, path.frameStart, path.frameEnd);
    }
    return;
  }

  if (ps.UsesShadingPatterns()) {
    ExportGradient gradient;
    // The gradient runs from patternColor to color between the two mapped frame corners.
    gradient.first = patternColor;
    gradient.second = color;
    gradient.x1 = path.frameStart.x;
    gradient.y1 = path.frameStart.y;
    gradient.x2 = path.frameEnd.x;
    gradient.y2 = path.frameEnd.y;
    gradient.type = paint.pattern;
    ps.NewPath();
    ps.SetLineWidth(0.01);
    ps.FillGradientShading(gradient);
    PsWritePath(path, false);
    ps.ClosePath();
    ps.Paint(1);
  } else {
    PsClipToPath(path);
    // DrawGradientBands takes color before patternColor, the reverse of the first and second
    // fields in the shading branch.
    ps.DrawGradientBands(paint.pattern, path.frameStart, path.frameEnd, color, patternColor);
  }
}

void PsExportStrokePath(CExportPath& path, CExportPaintRecord& paint) {
  if (paint.linePattern == 0) return;
  CPostScriptWriter& ps = Ps();
  ps.NewPath();
  ps.SetLineWidth(paint.lineWeight);
  ps.SetStrokeColor(ps.GetColor(static_cast<unsigned>(paint.lineColor)));
  ps.SetLineStyle(paint.linePattern);
  PsWritePath(path, path.closed != 0);
  ps.Paint(2);
}

// The code packs two things: the high nibble chooses the shape and the low nibble is the paint
// operation. 0x80 draws spokes from the first point to each other point, 0x20 and 0x40 draw an
// outline plus a circle, and other kinds draw one closed polygon.
void PsExportLineEnd(const std::vector<CExportPathPoint>& points, int code, int color, int weight) {
  const int n = static_cast<int>(points.size());
  const int kind = code & 0xF0;
  // The circle kinds read the last two points as box corners, so they need at least two; the other
  // kinds need only the first.
  if (n == 0 || ((kind == 0x20 || kind == 0x40) && n < 2)) return;
  CPostScriptWriter& ps = Ps();
  ps.SetLineWidth(weight);
  ps.SetStrokeColor(ps.GetColor(static_cast<unsigned>(color)));
  const PsPoint first = PsConvert(points[0].x, points[0].y);
  if (kind == 0x80) {
    ps.NewPath();
    for (int i = 1; i < n; ++i) {
      const PsPoint p = PsConvert(points[i].x, points[i].y);
      ps.MoveTo(first.x, first.y);
      ps.LineTo(p.x, p.y);
    }
    ps.ClosePath();
    ps.Paint(code & 0xF);
  } else if (kind == 0x20 || kind == 0x40) {
    ps.NewPath();
    ps.MoveTo(first.x, first.y);
    // The last two points belong to the circle, so the outline stops at n - 3. With 6 points it
    // uses 0 to 3; with 2 points the loop does not run.
    for (int i = 1; i <= n - 3; ++i) {
      const PsPoint p = PsConvert(points[i].x, points[i].y);
      ps.LineTo(p.x, p.y);
    }
    ps.ClosePath();
    ps.Paint(code & 0xF);
    const CExportPathPoint& a = points[n - 2];
    const CExportPathPoint& b = points[n - 1];
    const PsPoint centre = PsConvert((a.x + b.x) / 2, (a.y + b.y) / 2);
    // Only the vertical distance between the corners sets the radius, so the box is taken as
    // square. Corners 36 apart give a radius of 5.
    const double r = std::fabs(b.y - a.y) * (5.0 / 36.0);
    ps.NewPath();
    // PostScript joins the current point to the start of an arc with a line. Starting at angle 0
    // on the circle gives that line no length, and ClosePath covers the gap left by ending at
    // 359.9 degrees.
    ps.MoveTo(centre.x + r, centre.y);
    ps.Arc(centre.x, centre.y, r, 0, 359.9);
    ps.ClosePath();
    // The shift turns the kind into the circle's own paint operation: 0x20 gives 1 and 0x40 gives
    // 2, independent of the low nibble used for the outline.
    ps.Paint(code >> 5);
  } else {
    ps.NewPath();
    ps.MoveTo(first.x, first.y);
    for (int i = 1; i < n; ++i) {
      const PsPoint p = PsConvert(points[i].x, points[i].y);
      ps.LineTo(p.x, p.y);
    }
    ps.ClosePath();
    ps.Paint(code & 0xF);
  }
}

// Font and colour are not parameters here, so PsExportSelectFont and PsExportSetColor have to be
// called beforehand.
void PsExportText(double x, double y, const char* text, double angle, int flags) {
  if (text == nullptr) return;
  const PsPoint p = PsConvert(x, y);
  Ps().ShowText(p.x, p.y, text, angle, flags);
}

void PsExportSelectFont(int fontNumber, double size, int style) {
  // Builds one key from the font number in the low bits and the style above them. The mask keeps a
  // large number out of the style bits, and only the lowest two style bits count, so style 7 acts
  // as 3.
  Ps().SelectFont((fontNumber & kExportFontNumberMask) + ((style & 3) << kExportFontStyleShift), size);
}

void PsExportSetColor(int color) { Ps().SetFillColor(Ps().GetColor(static_cast<unsigned>(color))); }

// Rewrites the caller's record: the corner is fully mapped, but width and height are only
// converted to points. The same record must not be passed twice, or it would be converted again.
void PsExportImage(CExportImage& image) {
  const PsPoint corner = PsConvert(image.x, image.y);
  image.x = corner.x;
  image.y = corner.y;
  image.width *= kPageUnitsToPoints;
  image.height *= kPageUnitsToPoints;
  Ps().DrawImage(image);
}

// ---------------------------------------------------------------------------
// PDF

namespace {

struct PdfPoint {
  double x, y;
};

// ToPdfPoint changes its arguments in place; x and y are copies here, so the caller's coordinates
// stay as they were.
PdfPoint PdfConvert(const CPdfWriter& pdf, double x, double y) {
  pdf.ToPdfPoint(x, y);
  return {x, y};
}

// Writes straight segments only and does not look at a point's kind or control points, so a curve
// has to arrive as a run of points along it.
void PdfWritePath(CPdfWriter& pdf, const CExportPath& path, bool close) {
  ForEachSubpath(path, [&](int first, int end) {
    const PdfPoint start = PdfConvert(pdf, path.points[first].x + path.dx, path.points[first].y + path.dy);
    pdf.MoveTo(start.x, start.y);
    for (int i = first + 1; i < end; ++i) {
      const PdfPoint p = PdfConvert(pdf, path.points[i].x + path.dx, path.points[i].y + path.dy);
      // Points within half a point of the start add nothing a reader shows.
      if (std::fabs(p.x - start.x) > 0.5 || std::fabs(p.y - start.y) > 0.5 || i == end - 1) pdf.LineTo(p.x, p.y);
    }
    // Only what is marked closed is closed, as the PostScript strokes do.
    if (close && end - first > 1) pdf.ClosePath();
  });
}

// Starts at points[0] and adds lines to points from through to, both included. The list must not
// be empty; when from is greater than to, only the MoveTo is written.
void PdfFillQuadOrLine(CPdfWriter& pdf, const std::vector<CExportPathPoint>& points, int from, int to) {
  const PdfPoint first = PdfConvert(pdf, points[0].x, points[0].y);
  pdf.MoveTo(first.x, first.y);
  for (int i = from; i <= to; ++i) {
    const PdfPoint p = PdfConvert(pdf, points[i].x, points[i].y);
    pdf.LineTo(p.x, p.y);
  }
}

}  // namespace

CPdfWriter* PdfExportWriter() { return PdfWriterSlot().get(); }

// Returns 1 on success, 2 when a writer is already open, in which case the new path is ignored,
// and -1 when opening fails.
int PdfExportOpen(const char* path, short pageCount) {
  std::unique_ptr<CPdfWriter>& slot = PdfWriterSlot();
  if (slot != nullptr) return 2;
  auto writer = std::make_unique<CPdfWriter>();
  writer->SetFileName(path);
  writer->SetPageCount(pageCount);
  if (writer->Open() < 0) return -1;
  // The slot is filled only after Open has succeeded, so a failed attempt leaves it empty and
  // another open can be tried.
  slot = std::move(writer);
  return 1;
}

// The writer stays in its slot afterwards; PdfExportClose is still needed before another file can
// be opened.
void PdfExportFinish() {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->Finish();
}

int PdfExportClose() {
  std::unique_ptr<CPdfWriter>& slot = PdfWriterSlot();
  if (slot == nullptr) return -1;
  // The result is fetched before reset destroys the writer. A second close finds the slot empty
  // and returns -1.
  const int result = slot->Close();
  slot.reset();
  return result;
}

void PdfExportSetInfo(const char* title, const char* subject, const char* author, const char* creator) {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->SetInfo(title, subject, author, creator);
}

void PdfExportSetPageInfo(int page, const char* title, int firstLink, int endLink) {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->SetPageInfo(page, title, firstLink, endLink);
}

void PdfExportSetPageSize(double width, double height) {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->SetPageSize(width, height);
}

void PdfExportSetScale(double scale) {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->SetScale(scale);
}

void PdfExportSetOrigin(double x, double y) {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->SetOrigin(x, y);
}

void PdfExportAddColor(int red, int green, int blue) {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->AddColor(red, green, blue);
}

void PdfExportAddFont(const PdfFontRecord& font) {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->AddFont(font);
}

// Takes the font bytes by value and moves them on, so a caller that needs them later must pass a
// copy. False is also returned when no document is open.
bool PdfExportAddFontFile(std::vector<unsigned char> data, const char* face, int style) {
  CPdfWriter* pdf = PdfExportWriter();
  return pdf != nullptr && pdf->AddFontFile(std::move(data), face, style);
}

void PdfExportAddEncoding(int codePage) {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->AddEncoding(codePage);
}

void PdfExportAddPattern(int patternNumber) {
  // Hatch numbers begin at 2 while the writer's patterns are counted from 0, so pattern 2 becomes
  // 0. PdfExportFillPath subtracts the same 2 and has to stay in step.
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->AddPattern(patternNumber - 2);
}

void PdfExportAddShading(int type, int color1, int color2) {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->AddShading(type, color1, color2);
}

void PdfExportAddImage(std::vector<unsigned char> rgb, int width, int height, int key, int kind) {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->AddImage(std::move(rgb), width, height, key, kind);
}

void PdfExportAddAnnotation(double x0, double y0, double x1, double y1, int target, const char* text) {
  CPdfWriter* pdf = PdfExportWriter();
  if (pdf == nullptr) return;
  // Both corners are mapped here, on the by-value parameters, so callers pass page coordinates.
  pdf->ToPdfPoint(x0, y0);
  pdf->ToPdfPoint(x1, y1);
  pdf->AddAnnotation(x0, y0, x1, y1, target, text);
}

void PdfExportBeginPage() {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->BeginPageContent();
}

void PdfExportEndPage() {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->EndPageContent();
}

void PdfExportFillBackground(int red, int green, int blue) {
  CPdfWriter* pdf = PdfExportWriter();
  if (pdf == nullptr) return;
  // The background is given as direct colour components rather than as an index into the colour
  // table.
  ExportColor color;
  color.red = static_cast<short>(red);
  color.green = static_cast<short>(green);
  color.blue = static_cast<short>(blue);
  pdf->SetColorSpace(true);
  pdf->SetFillColor(color);
  pdf->FillPageBackground();
  pdf->Paint(1);
}

void PdfExportFillQuad(int color, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
  CPdfWriter* pdf = PdfExportWriter();
  if (pdf == nullptr) return;
  pdf->SetColorSpace(true);
  pdf->SetFillColor(pdf->GetColor(static_cast<unsigned>(color)));
  const PdfPoint a = PdfConvert(*pdf, x1, y1), b = PdfConvert(*pdf, x2, y2);
  const PdfPoint c = PdfConvert(*pdf, x3, y3), d = PdfConvert(*pdf, x4, y4);
  pdf->MoveTo(a.x, a.y);
  pdf->LineTo(b.x, b.y);
  pdf->LineTo(c.x, c.y);
  pdf->LineTo(d.x, d.y);
  pdf->ClosePath();
  pdf->Paint(1);
}

// Uses the same pattern ranges as the PostScript fill, including the exchange of colours in the
// caller's record for pattern 1, but leaves the path unchanged.
void PdfExportFillPath(CExportPath& path, CExportPaintRecord& paint) {
  CPdfWriter* pdf = PdfExportWriter();
  if (pdf == nullptr || path.subpathStarts.size() < 2 || !path.fill || paint.pattern == 0) return;
  if (paint.pattern == 1) std::swap(paint.patternColor, paint.color);
  if (paint.pattern < 50) {
    pdf->SetColorSpace(true);
    pdf->SetFillColor(pdf->GetColor(static_cast<unsigned>(paint.patternColor)));
    PdfWritePath(*pdf, path, false);
    pdf->Paint(1);
    // Fill types without a bitmap keep the base colour only.
    if (paint.pattern >= 2 && pdf->HasPattern(paint.pattern - 2)) {
      // False switches from plain colours to pattern fills. The setting carries over to later
      // operations, which is why the drawing calls here set it to true before choosing a colour.
      pdf->SetColorSpace(false);
      pdf->SetPatternColor(pdf->GetColor(static_cast<unsigned>(paint.color)), paint.pattern - 2);
      // Painting uses up the current path in PDF, so the shape is written a second time for the
      // pattern layer.
      PdfWritePath(*pdf, path, false);
      pdf->Paint(1);
    }
    return;
  }
  const PdfPoint c1 = PdfConvert(*pdf, path.frameStart.x + path.dx, path.frameStart.y + path.dy);
  const PdfPoint c2 = PdfConvert(*pdf, path.frameEnd.x + path.dx, path.frameEnd.y + path.dy);
  // Restoring the state afterwards undoes whatever is set for the shading, including a clip, so
  // that it cannot affect later drawing.
  pdf->SaveState();
  pdf->SetColorSpace(true);
  PdfWritePath(*pdf, path, false);
  // Packs patternColor into the low byte, color into the next and the pattern number above them:
  // 3, 5 and 50 give 3 + 1280 + 3276800 = 3278083. Only the low 8 bits of each colour index count,
  // so indexes 1 and 257 give the same key.
  const int key = (paint.patternColor & 255) + (paint.color & 255) * 256 + paint.pattern * 65536;
  pdf->FillShading(key, c1.x, c1.y, c2.x, c2.y);
  pdf->RestoreState();
}

void PdfExportStrokePath(CExportPath& path, CExportPaintRecord& paint) {
  CPdfWriter* pdf = PdfExportWriter();
  if (pdf == nullptr || paint.linePattern == 0) return;
  pdf->SetColorSpace(true);
  // Dash and cap are set on each stroke because PdfExportLineEnd leaves its own values behind in
  // the writer.
  pdf->SetDash(paint.linePattern);
  pdf->SetLineCap(2);
  pdf->SetLineWidth(paint.lineWeight);
  pdf->SetStrokeColor(pdf->GetColor(static_cast<unsigned>(paint.lineColor)));
  PdfWritePath(*pdf, path, path.closed != 0);
  pdf->Paint(2);
}

// Reads code and the point list in the same way as PsExportLineEnd, so both must change together.
void PdfExportLineEnd(const std::vector<CExportPathPoint>& points, int code, int color, int weight) {
  CPdfWriter* pdf = PdfExportWriter();
  const int n = static_cast<int>(points.size());
  const int kind = code & 0xF0;
  if (pdf == nullptr || n == 0 || ((kind == 0x20 || kind == 0x40) && n < 2)) return;
  const ExportColor& c = pdf->GetColor(static_cast<unsigned>(color));
  pdf->SetColorSpace(true);
  pdf->SetDash(1);
  pdf->SetLineWidth(weight);
  pdf->SetLineCap(1);
  pdf->SetStrokeColor(c);
  // Stroke and fill get the same colour because the paint operation comes from code and may use
  // either.
  pdf->SetFillColor(c);
  if (kind == 0x80) {
    for (int i = 1; i < n; ++i) {
      // Each spoke is a path of its own, painted before the next one starts; a single point draws
      // nothing.
      PdfFillQuadOrLine(*pdf, points, i, i);
      pdf->ClosePath();
      pdf->Paint(code & 0xF);
    }
  } else if (kind == 0x20 || kind == 0x40) {
    PdfFillQuadOrLine(*pdf, points, 1, n - 3);
    pdf->ClosePath();
    pdf->Paint(code & 0xF);
    // The box corners go to Ellipse as they are, unlike the outline points, which PdfConvert maps
    // first.
    pdf->Ellipse(points[n - 2].x, points[n - 2].y, points[n - 1].x, points[n - 1].y);
    pdf->ClosePath();
    pdf->Paint(code >> 5);
  } else {
    PdfFillQuadOrLine(*pdf, points, 1, n - 1);
    pdf->ClosePath();
    pdf->Paint(code & 0xF);
  }
}

// Takes font, size, colour and style with each call, so unlike PsExportText it needs no earlier
// selection.
void PdfExportText(double x, double y, const char* text, double angle, int fontNumber, double size, int color,
                   int style) {
  CPdfWriter* pdf = PdfExportWriter();
  if (pdf == nullptr || text == nullptr) return;
  pdf->ToPdfPoint(x, y);
  const ExportColor& c = pdf->GetColor(static_cast<unsigned>(color));
  pdf->SetColorSpace(true);
  pdf->SetStrokeColor(c);
  pdf->SetFillColor(c);
  pdf->ShowText(x, y, text, angle, size, fontNumber, style);
}

void PdfExportDrawImage(int key, double x, double y, double width, double height, double angle) {
  // DrawImage expects the angle and size before the position, so the arguments are reordered. The
  // position is passed on without being mapped here, unlike that of text and annotations.
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->DrawImage(key, angle, width, height, x, y);
}

void PdfExportSetTextScale(double scale) {
  if (CPdfWriter* pdf = PdfExportWriter()) pdf->SetTextScale(scale);
}
