// CDC: text output, formatted text and font queries through the font
// engine at the DC's resolution and mapping.
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/base/CodePage.h"
#include "platform/gdi/CDCInternal.h"
#include "platform/gdi/CRealizedFontData.h"
#include "platform/gdi/FontEngine.h"
#include "platform/gdi/FontEngineQt.h"
#include "platform/gdi/GdiRaster.h"
#include "platform/gdi/QtApp.h"
#include "platform/gdi/ScratchMask.h"
#include "platform/gdi/TextLayout.h"

namespace {

constexpr double kDCTextPi = 3.14159265358979323846;

GdiDc* AttribDc(const CDC& dc) {
  auto d = cdc::Dc(dc.m_hAttribDC);
  return d ? d : cdc::Dc(dc.m_hDC);
}

// The device a DC's fonts are realized for.
FontDevice FontDeviceOf(const GdiDc& d) {
  FontDevice device;
  device.dpiX = d.Backend().DeviceCaps(LOGPIXELSX);
  device.dpiY = d.Backend().DeviceCaps(LOGPIXELSY);
  device.scaleX = std::fabs(d.ScaleX());
  device.scaleY = std::fabs(d.ScaleY());
  if (device.scaleX == 0) device.scaleX = 1;
  if (device.scaleY == 0) device.scaleY = 1;
  return device;
}

CRealizedFont Realize(const GdiDc& d) {
  EnsureGuiApplication();
  const FontDevice device = FontDeviceOf(d);
  if (!d.s.font) return CRealizedFont(LOGFONT{}, device);
  // Every text call realizes the DC's font again, and a block of text is
  // measured in one font while drawn in another: each thread keeps the
  // realizations it made last by font object, device and ANSI code page,
  // which spares comparing whole LOGFONTs. A font object's LOGFONT never
  // changes once made, and an entry holds its font object, so that no
  // other font can come to have its address (never destroyed, as the
  // realizations they hold).
  struct Kept {
    std::shared_ptr<GdiFont> font;
    FontDevice device;
    UINT codePage = 0;
    std::optional<CRealizedFont> realized;
  };
  constexpr std::size_t kKept = 4;
  thread_local auto& kept = *new std::array<Kept, kKept>;
  thread_local std::size_t oldest = 0;
  const UINT codePage = GetACP();
  for (std::size_t age = 1; age <= kKept; ++age) {
    const Kept& entry = kept[(oldest + kKept - age) % kKept];
    if (entry.font == d.s.font && entry.codePage == codePage && entry.device == device) {
      return *entry.realized;
    }
  }
  Kept& entry = kept[oldest];
  oldest = (oldest + 1) % kKept;
  entry = Kept{d.s.font, device, codePage, CRealizedFont(d.s.font->logFont, device)};
  return *entry.realized;
}

std::string Quoted(LPCTSTR text, int count) {
  return "\"" + std::string(text ? text : "", text ? static_cast<std::size_t>(std::max(count, 0)) : 0) + "\"";
}

std::string FontText(const GdiDc& d) {
  if (!d.s.font) return "font(none)";
  const LOGFONT& lf = d.s.font->logFont;
  return cdc::Format("font(%s,%d,%d)", lf.lfFaceName, static_cast<int>(lf.lfHeight), static_cast<int>(lf.lfWeight));
}

void FillDevice(GdiDc& d, const RECT& r, COLORREF color, const CRegionData* clip) {
  GdiBlt blt;
  blt.dst = r;
  GdiPaint paint;
  paint.color = d.Resolve(color);
  blt.pattern = paint;
  blt.rop = PATCOPY;
  d.Backend().Blt(blt, clip);
}

// A box laid out by the page mapping, where the world transform takes it.
GdiPathData TurnedBox(const GdiDc& d, double l, double t, double r, double b) {
  GdiPathData box;
  box.MoveTo(l, t);
  box.LineTo(r, t);
  box.LineTo(r, b);
  box.LineTo(l, b);
  box.Close();
  d.ToWorld(box);
  return box;
}

void FillTurned(GdiDc& d, const GdiPathData& box, COLORREF color, const CRegionData* clip) {
  GdiPaint paint;
  paint.color = d.Resolve(color);
  d.Backend().Shape(box, ALTERNATE, &paint, GdiPathData(), nullptr, nullptr, clip);
}

CRegionData TurnedRegion(const GdiPathData& box) {
  std::vector<POINT> points;
  for (const auto& p : box.points) points.push_back({ClampDeviceInt(p.x), ClampDeviceInt(p.y)});
  const INT count = static_cast<INT>(points.size());
  auto region = CRegionData::FromPolyPolygon(points.data(), &count, 1, ALTERNATE);
  return region ? *region : CRegionData();
}

// Where an unturned run at origin (its baseline start, device pixels) can
// put ink: every pen position the advances pass, widened by the face's box
// of all glyphs (head table) and by the underline and strike-out lines. A
// slant the toolkit may add and rounding get margins of their own. None
// when the face gives no usable box.
std::optional<RECT> LevelInkBox(const CRealizedFont& font, double originX, double originY,
                                 const std::vector<int>& advances) {
  const CRealizedFontData& data = font.Data();
  if (!data.face) return std::nullopt;
  const FontFaceMetrics& metrics = data.face->Metrics();
  if (metrics.xMax <= metrics.xMin || metrics.yMax <= metrics.yMin) return std::nullopt;
  long long pen = 0;
  long long leftmost = 0;
  long long rightmost = 0;
  for (int advance : advances) {
    pen += advance;
    leftmost = std::min(leftmost, pen);
    rightmost = std::max(rightmost, pen);
  }
  const double sx = data.ScaleX();
  const double sy = data.ScaleY();
  double above = metrics.yMax * sy;
  double below = -metrics.yMin * sy;
  auto coverLine = [&](int position, int thickness) {
    const double height = std::max(1.0, std::round(thickness * sy));
    const double lineTop = std::round(-position * sy - height / 2);
    above = std::max(above, -lineTop);
    below = std::max(below, lineTop + height);
  };
  if (data.logFont.lfUnderline) coverLine(metrics.underlinePosition, metrics.underlineThickness);
  if (data.logFont.lfStrikeOut) coverLine(metrics.strikeoutPosition, metrics.strikeoutSize);
  const double slant = above + below;
  constexpr double kRounding = 3;
  const double x0 = originX + static_cast<double>(leftmost) + std::min(0.0, metrics.xMin * sx) - slant - kRounding;
  const double x1 = originX + static_cast<double>(rightmost) + std::max(0.0, metrics.xMax * sx) + slant + kRounding;
  const double y0 = originY - above - kRounding;
  const double y1 = originY + below + kRounding;
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return std::nullopt;
  return RECT{ClampDeviceInt(std::floor(x0)), ClampDeviceInt(std::floor(y0)), ClampDeviceInt(std::ceil(x1)),
              ClampDeviceInt(std::ceil(y1))};
}

// The smallest box holding every pixel of the mask with some coverage;
// empty when there is none.
RECT DeviceRect(const GdiDc& d, const RECT& logical) {
  const POINT a = d.ToDevice({logical.left, logical.top});
  const POINT b = d.ToDevice({logical.right, logical.bottom});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count) { return ExtTextOut(x, y, 0, nullptr, text, count, nullptr); }

namespace {

// The coverage of level runs at whole-pixel origins, kept by font, bytes
// and spacing: such a run's pixels do not depend on where it is drawn, and
// maps show the same words over and over. Entries hold their font, so a
// realization the font cache lets go cannot come back under their key.
struct LevelRun {
  CRealizedFont font;
  QRect ink;  // relative to the run's origin; empty when nothing shows
  std::vector<BYTE> alpha;
};

// Runs larger than this are drawn each time rather than kept.
constexpr long long kMostKeptRunPixels = 64 * 1024;
constexpr std::size_t kMostKeptRuns = 4096;

// Writes the key into key, whose room is kept from call to call.
void LevelRunKey(std::string& key, const CRealizedFont& font, std::string_view bytes, const int* deviceDx,
                 const std::vector<int>& advances, int extra, bool antialiased) {
  key.clear();
  const CRealizedFontData* data = &font.Data();
  key.append(reinterpret_cast<const char*>(&data), sizeof data);
  key.push_back(antialiased ? 'a' : 'm');
  key.push_back(deviceDx != nullptr ? 'd' : 'f');
  if (deviceDx != nullptr) {
    key.append(reinterpret_cast<const char*>(advances.data()), advances.size() * sizeof(int));
  } else {
    key.append(reinterpret_cast<const char*>(&extra), sizeof extra);
  }
  key.push_back('|');
  key.append(bytes);
}

// Looks the kept runs up by a key in the kept buffer, without a string of
// its own.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
};

// The kept coverage of a level run drawn at an origin of (0, 0), made on
// first use; null when the face gives no ink box or the box is too large
// to keep. The box follows from the font and the advances, which the key
// holds, so a run found needs no box.
//
// Text set character by character looks up runs of one byte: those are
// found first in a small table by byte, whose entries name every input of
// the key and point into the kept runs, and which is emptied with them.
const LevelRun* KeptLevelRun(const CRealizedFont& font, std::string_view bytes, const int* deviceDx,
                             const std::vector<int>& advances, int extra, bool antialiased) {
  struct Recent {
    const CRealizedFontData* data = nullptr;
    int extra = 0;
    bool antialiased = false;
    const LevelRun* run = nullptr;
  };
  // Never destroyed, as the realized fonts they hold.
  thread_local auto& kept = *new std::unordered_map<std::string, LevelRun, KeyHash, std::equal_to<>>;
  thread_local auto& recent = *new std::array<Recent, 256>;
  thread_local std::string& key = *new std::string;
  const bool oneByte = bytes.size() == 1 && deviceDx == nullptr;
  Recent* slot = oneByte ? &recent[static_cast<BYTE>(bytes[0])] : nullptr;
  if (slot && slot->run && slot->data == &font.Data() && slot->extra == extra && slot->antialiased == antialiased) {
    return slot->run;
  }
  auto remember = [&](const LevelRun* run) {
    if (slot) *slot = Recent{&font.Data(), extra, antialiased, run};
    return run;
  };
  LevelRunKey(key, font, bytes, deviceDx, advances, extra, antialiased);
  if (auto it = kept.find(std::string_view(key)); it != kept.end()) return remember(&it->second);
  const std::optional<RECT> inkBox = LevelInkBox(font, 0, 0, advances);
  if (!inkBox) return nullptr;
  const QRect box(QPoint(inkBox->left, inkBox->top), QPoint(inkBox->right - 1, inkBox->bottom - 1));
  if (box.isEmpty() || static_cast<long long>(box.width()) * box.height() > kMostKeptRunPixels) return nullptr;
  if (kept.size() >= kMostKeptRuns) {
    kept.clear();
    recent.fill(Recent{});
  }
  LevelRun run{font, QRect(), {}};
  {
    MaskArea mask(MaskArea::kText, box.width(), box.height());
    {
      // The area's painter starts with a black pen and no hints.
      QPainter& painter = mask.Painter();
      if (antialiased) painter.setRenderHints(QPainter::TextAntialiasing | QPainter::Antialiasing);
      DrawTextRun(painter, font, QPointF(-box.left(), -box.top()), bytes, deviceDx, extra);
    }
    const QRect ink = CoveredBox(mask);
    if (!ink.isEmpty()) {
      run.ink = ink.translated(box.topLeft());
      run.alpha.resize(static_cast<std::size_t>(ink.width()) * static_cast<std::size_t>(ink.height()));
      for (int row = 0; row < ink.height(); ++row) {
        std::memcpy(run.alpha.data() + static_cast<std::size_t>(row) * ink.width(), mask.Row(ink.top() + row) + ink.left(),
                    static_cast<std::size_t>(ink.width()));
      }
    }
  }
  return remember(&kept.emplace(key, std::move(run)).first->second);
}

}  // namespace

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCTSTR text, UINT count, const int* dx) {
  auto d = cdc::Dc(m_hDC);
  if (!d || count > (1u << 20) || (count > 0 && !text)) return FALSE;
  const std::string_view bytes(text ? text : "", count);
  if (cdc::Recording(*d)) {
    std::string line = cdc::Format("ExtTextOut(%d,%d,%u,", x, y, options);
    line += rect ? cdc::Format("%d,%d,%d,%d,", rect->left, rect->top, rect->right, rect->bottom) : "null,";
    line += Quoted(text, static_cast<int>(count)) + ") " + FontText(*d) + " " + cdc::Color(d->s.textColor);
    if (d->s.bkMode == OPAQUE) line += " opaque " + cdc::Color(d->s.bkColor);
    cdc::Trace(*d, [&] { return line; });
  }
  const CRealizedFont font = Realize(*d);
  const bool updateCp = (d->s.textAlign & TA_UPDATECP) != 0;
  const POINT ref = d->ToDevice(updateCp ? d->s.currentPos : POINT{x, y});
  const double sx = std::fabs(d->ScaleX()) > 0 ? std::fabs(d->ScaleX()) : 1.0;
  const double sy = std::fabs(d->ScaleY()) > 0 ? std::fabs(d->ScaleY()) : 1.0;
  const int extra = ClampDeviceInt(d->s.charExtra * sx);

  // Never destroyed, as the kept runs; no text call runs inside another.
  thread_local std::vector<int>& advances = *new std::vector<int>;
  if (dx) {
    // Caller spacing is logical; rounding the running sum keeps the total true.
    advances.resize(count);
    double sum = 0;
    int placed = 0;
    for (UINT i = 0; i < count; ++i) {
      sum += dx[i] * sx;
      const int next = ClampDeviceInt(sum);
      advances[i] = next - placed;
      placed = next;
    }
  } else {
    font.GetDeviceAdvances(bytes, extra, advances);
  }
  long long width = 0;
  for (int a : advances) width += a;
  const TEXTMETRIC& tm = font.Data().TextMetrics();
  const int ascent = ClampDeviceInt(tm.tmAscent * sy);
  const int descent = ClampDeviceInt(tm.tmDescent * sy);

  // Offset of the baseline start from the reference point before turning.
  double ox = 0;
  switch (d->s.textAlign & TA_CENTER) {
    case TA_RIGHT: ox = -static_cast<double>(width); break;
    case TA_CENTER: ox = -static_cast<double>(width) / 2; break;
    default: break;
  }
  double oy = ascent;
  if ((d->s.textAlign & TA_BASELINE) == TA_BASELINE) {
    oy = 0;
  } else if (d->s.textAlign & TA_BOTTOM) {
    oy = -descent;
  }
  const double angle = EscapementDegrees(font) * kDCTextPi / 180;
  // Level text, the rule, needs no trigonometry: sin(±0) is that zero.
  const double c = angle == 0 ? 1.0 : std::cos(angle);
  const double s = angle == 0 ? angle : std::sin(angle);
  const double originX = ref.x + ox * c + oy * s;
  const double originY = ref.y - ox * s + oy * c;
  // Under a world transform the run is laid out as without one, then
  // turned about its origin.
  const bool turned = d->HasWorld();
  const GdiAffine world = d->DeviceWorld();
  const GdiAffine turn = world.Linear();
  const double deviceX = turned ? world.X(originX, originY) : originX;
  const double deviceY = turned ? world.Y(originX, originY) : originY;

  // The DC's own clip is used where it is; only a clipping rectangle makes
  // a region of its own.
  const CRegionData* clip = d->Clip();
  std::optional<CRegionData> clippedToRect;
  if (rect) {
    const RECT r = DeviceRect(*d, *rect);
    const GdiPathData turnedRect = turned ? TurnedBox(*d, r.left, r.top, r.right, r.bottom) : GdiPathData();
    if (options & ETO_OPAQUE && !cdc::Recording(*d)) {
      if (turned) {
        FillTurned(*d, turnedRect, d->s.bkColor, d->Clip());
      } else {
        FillDevice(*d, r, d->s.bkColor, d->Clip());
      }
    }
    if (options & ETO_CLIPPED) {
      CRegionData box = turned ? TurnedRegion(turnedRect) : CRegionData::FromRect(r);
      if (clip) {
        clippedToRect = *clip;
        clippedToRect->Combine(*clippedToRect, box, RGN_AND);
      } else {
        clippedToRect = std::move(box);
      }
      clip = &*clippedToRect;
    }
  }
  if (!cdc::Recording(*d) && count > 0) {
    if (d->s.bkMode == OPAQUE && angle == 0) {
      const RECT cell{static_cast<LONG>(std::lround(originX)), static_cast<LONG>(std::lround(originY)) - ascent,
                      static_cast<LONG>(std::lround(originX + static_cast<double>(width))),
                      static_cast<LONG>(std::lround(originY)) + descent};
      if (turned) {
        FillTurned(*d, TurnedBox(*d, cell.left, cell.top, cell.right, cell.bottom), d->s.bkColor,
                   clip);
      } else {
        FillDevice(*d, cell, d->s.bkColor, clip);
      }
    }
    const bool drawn = d->Backend().Glyphs(font, deviceX, deviceY, bytes, dx ? advances.data() : nullptr, extra,
                                           d->Resolve(d->s.textColor), clip, turn);
    const bool antialiased = d->Backend().Antialiased();
    const LevelRun* kept = nullptr;
    if (!drawn && !turned && angle == 0 && originX == std::floor(originX) && originY == std::floor(originY) &&
        std::fabs(originX) < 1e9 && std::fabs(originY) < 1e9) {
      kept = KeptLevelRun(font, bytes, dx ? advances.data() : nullptr, advances, extra, antialiased);
    }
    if (kept != nullptr && !kept->ink.isEmpty()) {
      d->Backend().Coverage(kept->alpha.data(), kept->ink.width(), kept->ink.width(), kept->ink.height(),
                            static_cast<int>(originX) + kept->ink.left(), static_cast<int>(originY) + kept->ink.top(),
                            d->Resolve(d->s.textColor), clip);
    }
    if (!drawn && kept == nullptr) {
      // Otherwise glyphs are drawn as coverage over a box that holds the turned cell.
      const double stretch =
          std::max({1.0, std::fabs(turn.m11) + std::fabs(turn.m21), std::fabs(turn.m12) + std::fabs(turn.m22)});
      const double reach =
          stretch * (static_cast<double>(width) + ascent + descent + 4 * (tm.tmMaxCharWidth * sx + 2));
      int left = ClampDeviceInt(deviceX - reach), top = ClampDeviceInt(deviceY - reach);
      int right = ClampDeviceInt(deviceX + reach), bottom = ClampDeviceInt(deviceY + reach);
      if (!turned && angle == 0) {
        // Level text reaches no further than its glyphs' common box allows,
        // which spares making and reading a mask around every run.
        if (const std::optional<RECT> ink = LevelInkBox(font, originX, originY, advances)) {
          left = std::max(left, static_cast<int>(ink->left));
          top = std::max(top, static_cast<int>(ink->top));
          right = std::min(right, static_cast<int>(ink->right));
          bottom = std::min(bottom, static_cast<int>(ink->bottom));
        }
      }
      const GdiSurface* surface = d->Backend().Surface();
      const int boxLeft = std::max(left, 0), boxTop = std::max(top, 0);
      right = std::min(right, surface ? surface->width : 0);
      bottom = std::min(bottom, surface ? surface->height : 0);
      if (right > boxLeft && bottom > boxTop) {
        MaskArea mask(MaskArea::kText, right - boxLeft, bottom - boxTop);
        {
          // The area's painter starts with a black pen and no hints.
          QPainter& painter = mask.Painter();
          if (d->Backend().Antialiased()) painter.setRenderHints(QPainter::TextAntialiasing | QPainter::Antialiasing);
          if (turned) {
            painter.translate(deviceX - boxLeft, deviceY - boxTop);
            painter.setTransform(QTransform(turn.m11, turn.m12, turn.m21, turn.m22, 0, 0), true);
            DrawTextRun(painter, font, QPointF(0, 0), bytes, dx ? advances.data() : nullptr, extra);
          } else {
            DrawTextRun(painter, font, QPointF(originX - boxLeft, originY - boxTop), bytes,
                        dx ? advances.data() : nullptr, extra);
          }
        }
        // Uncovered pixels change nothing: only the part the glyphs reached
        // goes to the device.
        const QRect ink = CoveredBox(mask);
        if (!ink.isEmpty()) {
          d->Backend().Coverage(mask.Row(ink.top()) + ink.left(), mask.Stride(), ink.width(),
                                ink.height(), boxLeft + ink.left(), boxTop + ink.top(),
                                d->Resolve(d->s.textColor), clip);
        }
      }
    }
  }
  if (updateCp) {
    POINT end = d->ToLogical({ClampDeviceInt(ref.x + static_cast<double>(width) * c), ClampDeviceInt(ref.y - static_cast<double>(width) * s)});
    d->s.currentPos = end;
  }
  return TRUE;
}

int CDC::DrawText(LPCTSTR text, int count, LPRECT rect, UINT format) {
  auto d = cdc::Dc(m_hDC);
  auto a = AttribDc(*this);
  if (!d || !a || !rect || (count != 0 && !text)) return 0;
  if (count < 0) count = static_cast<int>(std::strlen(text));
  const std::string_view bytes(text ? text : "", static_cast<std::size_t>(count));
  cdc::Trace(*d, [&] {
    return std::string("DrawText(") + Quoted(text, count) +
           cdc::Format(",%d,%d,%d,%d,0x%X) ", rect->left, rect->top, rect->right, rect->bottom, format) + FontText(*d) +
           " " + cdc::Color(d->s.textColor);
  });
  const CRealizedFont font = Realize(*a);
  TEXTMETRIC tm{};
  font.GetTextMetrics(&tm);
  TextLayoutFont layoutFont;
  layoutFont.lineHeight = tm.tmHeight;
  layoutFont.externalLeading = tm.tmExternalLeading;
  layoutFont.averageCharWidth = tm.tmAveCharWidth;
  layoutFont.codePage = CharsetToCodePage(d->s.font ? d->s.font->logFont.lfCharSet : DEFAULT_CHARSET);
  const int extra = a->s.charExtra;
  const TextLayoutResult layout = LayoutText(bytes, *rect, format, layoutFont, [&](std::string_view run) {
    return static_cast<int>(font.GetTextExtent(run, extra).cx);
  });
  if (format & DT_CALCRECT) {
    *rect = layout.calcRect;
    return layout.returnValue;
  }
  if (cdc::Recording(*d)) return layout.returnValue;
  const int saved = d->SaveDC();
  d->s.textAlign = TA_LEFT | TA_TOP;
  if (layout.clip) {
    const RECT r = DeviceRect(*d, *rect);
    CRegionData box = CRegionData::FromRect(r);
    if (d->s.clip) {
      d->s.clip->Combine(*d->s.clip, box, RGN_AND);
    } else {
      d->s.clip = box;
    }
  }
  for (const TextLayoutLine& line : layout.lines) {
    for (const TextLayoutRun& run : line.runs) {
      ExtTextOut(run.x, line.y, 0, nullptr, run.text.data(), static_cast<UINT>(run.text.size()), nullptr);
    }
    for (const TextLayoutUnderline& u : line.underlines) {
      const int y = line.y + tm.tmAscent + 1;
      const RECT r = DeviceRect(*d, RECT{u.x, y, u.x + u.width, y + 1});
      FillDevice(*d, RECT{r.left, r.top, r.right, std::max(r.bottom, r.top + 1)}, d->s.textColor, d->Clip());
    }
  }
  d->RestoreDC(saved);
  return layout.returnValue;
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const {
  auto a = AttribDc(*this);
  if (!a || count < 0 || (count > 0 && !text)) return CSize();
  return Realize(*a).GetTextExtent(std::string_view(text ? text : "", static_cast<std::size_t>(count)), a->s.charExtra);
}

BOOL CDC::GetTextExtentExPoint(LPCTSTR text, int count, int maxExtent, int* fit, int* dx, LPSIZE size) const {
  auto a = AttribDc(*this);
  if (!a || count < 0 || (count > 0 && !text)) return FALSE;
  return Realize(*a).GetTextExtentExPoint(std::string_view(text ? text : "", static_cast<std::size_t>(count)),
                                          maxExtent, fit, dx, size, a->s.charExtra);
}

BOOL CDC::GetTextMeasureKey(TextMeasureKey* key) const {
  auto a = AttribDc(*this);
  if (!a || !key) return FALSE;
  // What Realize and the measures read besides the font.
  const FontDevice device = FontDeviceOf(*a);
  *key = TextMeasureKey{device.dpiX,    device.dpiY,     device.scaleX, device.scaleY,
                        device.printer, a->s.charExtra, GetACP()};
  return TRUE;
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const {
  auto a = AttribDc(*this);
  if (!a || !metrics) return FALSE;
  Realize(*a).GetTextMetrics(metrics);
  return TRUE;
}

UINT CDC::GetOutlineTextMetrics(UINT size, OUTLINETEXTMETRIC* metrics) const {
  auto a = AttribDc(*this);
  return a ? Realize(*a).GetOutlineTextMetrics(size, metrics) : 0;
}

BOOL CDC::GetCharWidth(UINT first, UINT last, int* widths) const {
  auto a = AttribDc(*this);
  return a ? Realize(*a).GetCharWidth(first, last, widths) : FALSE;
}

BOOL CDC::GetCharABCWidths(UINT first, UINT last, ABC* widths) const {
  auto a = AttribDc(*this);
  return a ? Realize(*a).GetCharABCWidths(first, last, widths) : FALSE;
}

int CDC::GetTextFace(int count, LPTSTR faceName) const {
  auto a = AttribDc(*this);
  if (!a) return 0;
  const CString face = Realize(*a).GetTextFace();
  if (!faceName) return face.GetLength() + 1;
  if (count <= 0) return 0;
  const int n = std::min(count - 1, face.GetLength());
  std::memcpy(faceName, face.c_str(), static_cast<std::size_t>(n));
  faceName[n] = '\0';
  return n;
}

int CDC::GetTextFace(CString& faceName) const {
  auto a = AttribDc(*this);
  if (!a) return 0;
  faceName = Realize(*a).GetTextFace();
  return faceName.GetLength();
}

DWORD CDC::GetGlyphOutline(UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, LPVOID buffer,
                           const MAT2* matrix) const {
  auto a = AttribDc(*this);
  return a ? Realize(*a).GetGlyphOutline(ch, format, metrics, size, buffer, matrix) : GDI_ERROR;
}

DWORD CDC::GetFontData(DWORD table, DWORD offset, LPVOID buffer, DWORD size) const {
  auto a = AttribDc(*this);
  return a ? Realize(*a).GetFontData(table, offset, buffer, size) : GDI_ERROR;
}

int CDC::EnumFontFamilies(LPCTSTR family, FONTENUMPROC proc, LPARAM data) const {
  LOGFONT filter{};
  filter.lfCharSet = DEFAULT_CHARSET;
  if (family) std::strncpy(filter.lfFaceName, family, LF_FACESIZE - 1);
  return EnumFontFamiliesEx(&filter, proc, data, 0);
}

int CDC::EnumFontFamiliesEx(LOGFONT* filter, FONTENUMPROC proc, LPARAM data, DWORD) const {
  auto a = AttribDc(*this);
  if (!a || !filter || !proc) return 0;
  EnsureGuiApplication();
  FontDevice device;
  device.dpiX = a->Backend().DeviceCaps(LOGPIXELSX);
  device.dpiY = a->Backend().DeviceCaps(LOGPIXELSY);
  device.printer = a->Backend().DeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
  return EnumerateFontFamilies(*filter, proc, data, device);
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) { return cdc::TempDC(dc).TextOut(x, y, text, count); }
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  return cdc::TempDC(dc).ExtTextOut(x, y, options, rect, text, count, dx);
}
int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  return cdc::TempDC(dc).DrawText(text, count, rect, format);
}
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size) {
  if (!size || !gdi::FindDc(dc)) return FALSE;
  *size = cdc::TempDC(dc).GetTextExtent(text, count);
  return TRUE;
}
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) { return cdc::TempDC(dc).GetTextMetrics(metrics); }

BOOL PolyTextOut(HDC dc, const POLYTEXT* texts, int count) {
  if (!texts || count < 0) return FALSE;
  cdc::TempDC target(dc);
  for (int i = 0; i < count; ++i) {
    const POLYTEXT& t = texts[i];
    if (!target.ExtTextOut(t.x, t.y, t.uiFlags, &t.rcl, t.lpstr, t.n, t.pdx)) return FALSE;
  }
  return TRUE;
}
