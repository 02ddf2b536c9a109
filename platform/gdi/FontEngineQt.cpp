// The toolkit forms of realized fonts and drawing a line of text with them.
#include "platform/gdi/FontEngineQt.h"

#include <QGlyphRun>
#include <algorithm>
#include <cmath>

#include "platform/gdi/CRealizedFontData.h"

namespace {

// The toolkit cannot rasterize arbitrarily large glyphs; larger text is
// drawn at this size and scaled.
constexpr double kMaxRasterPpem = 2048;

}  // namespace

QRawFont ToQRawFont(const CRealizedFont& font) {
  const CRealizedFontData& d = font.Data();
  if (!d.face) return QRawFont();
  return d.SizedFont(std::min(d.ppem, kMaxRasterPpem));
}

QFont ToQFont(const CRealizedFont& font) {
  const CRealizedFontData& d = font.Data();
  QFont qfont(d.face ? d.face->Family() : QStringLiteral("DejaVu Sans"));
  qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(std::min(d.ppem, kMaxRasterPpem)))));
  const LONG weight = d.logFont.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(d.logFont.lfWeight, 1000);
  qfont.setWeight(static_cast<QFont::Weight>(weight));
  qfont.setItalic(d.logFont.lfItalic != 0);
  qfont.setUnderline(d.logFont.lfUnderline != 0);
  qfont.setStrikeOut(d.logFont.lfStrikeOut != 0);
  qfont.setStretch(std::clamp(static_cast<int>(std::lround(d.stretch * 100)), 1, 4000));
  qfont.setKerning(false);
  qfont.setStyleStrategy(QFont::NoFontMerging);
  return qfont;
}

QString ToQString(const CRealizedFont& font, std::string_view text) {
  const std::u16string unicode = font.ToUnicode(text);
  return QString::fromUtf16(unicode.data(), static_cast<qsizetype>(unicode.size()));
}

double HorizontalStretch(const CRealizedFont& font) { return font.Data().stretch; }

double EscapementDegrees(const CRealizedFont& font) { return font.GetLogFont().lfEscapement / 10.0; }

void DrawTextRun(QPainter& painter, const CRealizedFont& font, QPointF origin, std::string_view text,
                 const int* deviceDx, int charExtra) {
  const CRealizedFontData& d = font.Data();
  if (!d.face || text.empty()) return;
  const QRawFont raw = ToQRawFont(font);
  // Glyphs are laid out unstretched at the raster size; the painter's
  // transform supplies the stretch and any reduction from a larger size.
  const double shrink = d.ppem / raw.pixelSize();
  const double xScale = d.stretch * shrink;

  QList<quint32> glyphs;
  QList<QPointF> positions;
  double pen = 0;
  size_t at = 0;
  for (const CRealizedFontData::Char& c : d.Split(text)) {
    const quint32 glyph = d.GlyphFor(c.ch);
    glyphs.push_back(glyph);
    positions.push_back(QPointF(pen / xScale, 0));
    int advance = 0;
    if (deviceDx) {
      for (int i = 0; i < c.bytes; ++i) advance += deviceDx[at + static_cast<size_t>(i)];
    } else {
      advance = d.DeviceAdvance(glyph) + charExtra;
    }
    pen += advance;
    at += static_cast<size_t>(c.bytes);
  }
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);

  const QTransform outer = painter.transform();
  QTransform place = QTransform::fromTranslate(origin.x(), origin.y());
  if (const double degrees = EscapementDegrees(font); degrees != 0) place.rotate(-degrees);
  painter.setTransform(place * outer);
  // Lines from the face's own underline and strike-out metrics, across the
  // whole advance of the run.
  const FontFaceMetrics& m = d.face->Metrics();
  auto line = [&](int position, int thickness) {
    const double height = std::max(1.0, std::round(thickness * d.ScaleY()));
    const double top = std::round(-position * d.ScaleY() - height / 2);
    painter.fillRect(QRectF(0, top, pen, height), painter.pen().color());
  };
  if (d.logFont.lfUnderline) line(m.underlinePosition, m.underlineThickness);
  if (d.logFont.lfStrikeOut) line(m.strikeoutPosition, m.strikeoutSize);
  painter.setTransform(QTransform::fromScale(xScale, shrink) * place * outer);
  painter.drawGlyphRun(QPointF(0, 0), run);
  painter.setTransform(outer);
}
