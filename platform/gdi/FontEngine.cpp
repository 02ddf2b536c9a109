// Face resolution, sizing and the metric and extent queries of realized fonts.
#include "platform/gdi/FontEngine.h"

#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <string>
#include <unordered_map>

#include "platform/base/CodePage.h"
#include "platform/gdi/CRealizedFontData.h"

namespace {

// Windows faces and the installed families that stand in for them. The
// user-interface faces (MS Sans Serif, Tahoma, MS Shell Dlg, Segoe UI) go
// to Liberation Sans, whose widths are closest to theirs; DejaVu Sans runs
// wider and would overflow layouts sized for them. Verdana, which DejaVu
// Sans's design follows, goes to DejaVu Sans. The symbol faces go to DejaVu
// Sans for its symbol coverage; their bytes are mapped as described in
// FontEngine.h.
struct Substitute {
  const char* windowsFace;
  // Looked up among the installed families when a face is resolved, so an entry whose family is
  // missing falls back to DejaVu Sans.
  const char* family;
  // Forces SYMBOL_CHARSET on the realization, whatever charset the LOGFONT asked for.
  bool symbol;
};
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans", false},
    {"Helvetica", "Liberation Sans", false},
    {"Times New Roman", "Liberation Serif", false},
    {"Times", "Liberation Serif", false},
    {"Courier New", "Liberation Mono", false},
    {"Courier", "Liberation Mono", false},
    {"MS Sans Serif", "Liberation Sans", false},
    {"Microsoft Sans Serif", "Liberation Sans", false},
    {"MS Shell Dlg", "Liberation Sans", false},
    {"MS Shell Dlg 2", "Liberation Sans", false},
    {"Tahoma", "Liberation Sans", false},
    {"Segoe UI", "Liberation Sans", false},
    {"Verdana", "DejaVu Sans", false},
    {"Symbol", "DejaVu Sans", true},
    {"Wingdings", "DejaVu Sans", true},
    {"Webdings", "DejaVu Sans", true},
    {"Marlett", "DejaVu Sans", true},
};

const Substitute* FindSubstitute(const CString& face) {
  for (const Substitute& s : kSubstitutes) {
    // Whole names are compared, without regard to case. The pointer answered refers to the static
    // table, so it stays valid for the life of the program.
    if (face.CompareNoCase(s.windowsFace) == 0) return &s;
  }
  return nullptr;
}

CString FaceNameOf(const LOGFONT& logFont) {
  // A face name may fill the array to its last byte with no terminator, so the scan is bounded by
  // LF_FACESIZE.
  const size_t length = strnlen(logFont.lfFaceName, LF_FACESIZE);
  CString face(std::string_view(logFont.lfFaceName, length));
  face.Trim();
  return face;
}

// Keeps apart the family that is loaded and the name that is reported: asking for Arial loads
// Liberation Sans yet still answers "Arial" as the text face.
struct ResolvedFace {
  QString family;
  CString textFace;
  bool symbol = false;
};

// An empty name takes the classic default for the asked family or pitch; an
// unknown one the DejaVu face of that family or pitch.
ResolvedFace ResolveFace(const CString& requested, BYTE charset, BYTE pitchAndFamily) {
  const Substitute* sub = FindSubstitute(requested);
  if (!sub && requested.IsEmpty()) {
    // The high four bits hold the family and the low two the pitch, so 0x31 reads as FF_MODERN
    // with FIXED_PITCH.
    const BYTE family = pitchAndFamily & 0xF0;
    const char* name = "Arial";
    // The order decides: a symbol charset wins over the pitch, and a fixed pitch wins over a roman
    // family.
    if (charset == SYMBOL_CHARSET) name = "Symbol";
    else if (family == FF_MODERN || (pitchAndFamily & 0x03) == FIXED_PITCH) name = "Courier New";
    else if (family == FF_ROMAN) name = "Times New Roman";
    // The default names above are all in the table, so sub is set here. A new default needs a
    // table entry too, or the empty name would go on to the installed-family lookup.
    sub = FindSubstitute(name);
  }
  if (sub) {
    const QString installed = CFontFace::FindInstalledFamily(QString::fromLatin1(sub->family));
    return {installed.isEmpty() ? QStringLiteral("DejaVu Sans") : installed, CString(sub->windowsFace), sub->symbol};
  }
  const QString installed = CFontFace::FindInstalledFamily(QString::fromLocal8Bit(requested.c_str()));
  if (!installed.isEmpty()) return {installed, CString(std::string_view(installed.toStdString())), false};
  // The recursion is one level deep, since "Symbol" is found in the table at once.
  if (charset == SYMBOL_CHARSET) return ResolveFace(CString("Symbol"), charset, pitchAndFamily);
  const BYTE family = pitchAndFamily & 0xF0;
  QString fallback = QStringLiteral("DejaVu Sans");
  if (family == FF_MODERN || (pitchAndFamily & 0x03) == FIXED_PITCH) fallback = QStringLiteral("DejaVu Sans Mono");
  else if (family == FF_ROMAN) fallback = QStringLiteral("DejaVu Serif");
  // Here the text face is the fallback's own name, not the unknown name that was asked for.
  return {fallback, CString(std::string_view(fallback.toStdString())), false};
}

bool IsDoubleBytePage(UINT codePage) {
  // Lead bytes lie above 0x7F, so the ASCII half needs no test; a single lead byte makes the page
  // double-byte.
  for (int b = 0x80; b < 0x100; ++b) {
    if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b))) return true;
  }
  return false;
}

// Device values may come from any LOGFONT a file held: keep them finite and
// in a range where the arithmetic stays exact.
constexpr double kMaxPpem = 16384;

// NaN, infinities, zero, negative and tiny scales become 1.0, and large ones stop at 1e6, so later
// products and quotients stay finite.
double SaneScale(double scale) { return std::isfinite(scale) && scale > 1e-6 ? std::min(scale, 1e6) : 1.0; }

}  // namespace

// ---------------------------------------------------------------------------

CRealizedFontData::CRealizedFontData(const LOGFONT& lf, const FontDevice& dev) : logFont(lf), device(dev) {
  // Only the device copy is repaired; logFont keeps the values the caller passed, and GetLogFont
  // answers those.
  if (device.dpiX <= 0) device.dpiX = 96;
  if (device.dpiY <= 0) device.dpiY = 96;
  device.scaleX = SaneScale(device.scaleX);
  device.scaleY = SaneScale(device.scaleY);

  const ResolvedFace resolved = ResolveFace(FaceNameOf(lf), lf.lfCharSet, lf.lfPitchAndFamily);
  // A weight of 0 or less means "don't care" and becomes FW_NORMAL; anything above 1000 is held at
  // 1000.
  const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
  face = CFontFace::Load(resolved.family, weight, lf.lfItalic != 0);
  textFace = resolved.textFace;
  if (face) {
    realFamily = CString(std::string_view(face->Family().toStdString()));
    // A name from the substitution table is reported even though another family was loaded. Any
    // other name gives way to the family actually loaded when the two differ.
    if (!FindSubstitute(textFace) && textFace.CompareNoCase(realFamily) != 0) textFace = realFamily;
  }

  // The symbol flag comes first because it overrides the request. DEFAULT_CHARSET follows the ANSI
  // code page, which is why the realization cache has that page in its key.
  if (resolved.symbol) charset = SYMBOL_CHARSET;
  else if (lf.lfCharSet == DEFAULT_CHARSET) charset = CodePageToCharset(GetACP());
  else charset = lf.lfCharSet;
  codePage = CharsetToCodePage(charset);
  doubleByte = IsDoubleBytePage(codePage);

  const FontFaceMetrics metrics = face ? face->Metrics() : FontFaceMetrics();
  // At least 1, because this is a divisor below and a face without metrics could give 0.
  const int cellUnits = std::max(1, metrics.winAscent + metrics.winDescent);
  const double height = static_cast<double>(lf.lfHeight);
  double cell = 0;
  if (height > 0) {
    // A positive lfHeight is the height of the whole cell, so the em is worked back from it: with
    // 2048 units per em and a cell of 2560 units, a height of 20 gives 16 ppem. The result may be
    // fractional.
    cell = std::clamp(std::round(height * device.scaleY), 1.0, kMaxPpem);
    ppem = std::max(1.0, cell * metrics.unitsPerEm / cellUnits);
  } else if (height < 0) {
    // A negative lfHeight is the em height itself: -13 at a scale of 1.25 is 16.25, rounded to 16.
    ppem = std::clamp(std::round(-height * device.scaleY), 1.0, kMaxPpem);
  } else {
    // A height of 0 takes 12 points at the device's resolution, which is 16 pixels at 96 dpi;
    // scaleY plays no part.
    ppem = std::round(12.0 * device.dpiY / 72.0);
  }
  // Without a face the size, charset and code page are already set, but the vertical metrics,
  // widths and byte tables below are not computed.
  if (!face) return;

  const double unitsToDevice = ppem / metrics.unitsPerEm;
  if (cell > 0) {
    // A cell height is met exactly, split in the face's proportion.
    ascent = Round(cell * metrics.winAscent / cellUnits);
    // Taken as the remainder, not rounded separately, so ascent and descent add up to the cell
    // exactly.
    descent = static_cast<int>(cell) - ascent;
  } else {
    // The small subtraction stops floating-point noise from costing a pixel: 15.0000000001 must
    // give 15, not 16.
    ascent = static_cast<int>(std::ceil(metrics.winAscent * unitsToDevice - 1e-9));
    descent = static_cast<int>(std::ceil(metrics.winDescent * unitsToDevice - 1e-9));
  }

  // Faces that state no average width are measured by their 'x' instead.
  const int naturalAverage =
      metrics.averageCharWidth > 0 ? metrics.averageCharWidth : face->DesignAdvance(face->GlyphForChar('x'));
  if (lf.lfWidth != 0 && naturalAverage > 0) {
    // The sign of lfWidth is ignored. If the natural average comes to 8 device pixels and 12 are
    // wanted, stretch becomes 1.5; a width of 0 leaves the face's own proportions.
    const double wanted = std::abs(static_cast<double>(lf.lfWidth)) * device.scaleX;
    stretch = std::clamp(wanted / (naturalAverage * unitsToDevice), 0.01, 100.0);
  }

  const int hheaHeight = metrics.hheaAscender - metrics.hheaDescender;
  // The line gap counts only as far as the Windows cell has not already used it up: a gap of 100
  // units, a cell of 2300 and an hhea height of 2250 leave 50. hheaDescender is negative below the
  // baseline, hence the subtraction above.
  externalLeading = std::max(0, Round((metrics.hheaLineGap - (cellUnits - hheaHeight)) * unitsToDevice));
  aveCharWidth = Round(naturalAverage * ScaleX());
  maxCharWidth = Round(metrics.advanceWidthMax * ScaleX());

  // Must follow the choice of code page and size, since both tables depend on them. Split reads
  // m_byteChar for single-byte pages instead of converting each byte again.
  for (int b = 0; b < 256; ++b) {
    m_byteChar[b] = CharForCode(static_cast<UINT>(b));
    m_byteAdvance[b] = DeviceAdvanceForChar(m_byteChar[b]);
  }
}

char32_t CRealizedFontData::CharForCode(UINT code) const {
  if (codePage == CP_SYMBOL) {
    // Control codes stand for themselves, and codes beyond one byte have no meaning in a symbol
    // font and give 0.
    if (code < 0x20 || code > 0xFF) return code <= 0xFF ? code : 0;
    // Faces with the symbol range take the private-use code; others show
    // the byte's own character.
    const char32_t privateUse = 0xF000 + code;
    // Byte 0x41 is tried as U+F041 first; glyph 0 means the face lacks it, and then 0x41 itself is
    // used.
    return face && face->GlyphForChar(privateUse) ? privateUse : code;
  }
  std::string bytes;
  // A two-byte code carries its lead byte in the high half, so 0x82A0 is converted as the bytes 82
  // A0.
  if (code > 0xFF) {
    if (code > 0xFFFF) return 0;
    bytes.push_back(static_cast<char>(code >> 8));
  }
  bytes.push_back(static_cast<char>(code & 0xFF));
  const std::u16string text = CodePageToUtf16(bytes, codePage);
  // Exactly one UTF-16 unit is accepted. No output gives 0, and more than one unit, a surrogate
  // pair included, gives '?'.
  return text.size() == 1 ? text[0] : (text.empty() ? 0 : U'?');
}

std::vector<CRealizedFontData::Char> CRealizedFontData::Split(std::string_view text) const {
  std::vector<Char> chars;
  chars.reserve(text.size());
  if (!doubleByte) {
    // The cast matters where char is signed: byte 0xE9 would otherwise be a negative index.
    for (char c : text) chars.push_back({m_byteChar[static_cast<BYTE>(c)], 1});
    return chars;
  }
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    // At least one byte is consumed each time, so the loop ends whatever the code page lookup
    // answers.
    const int length = std::max(1, CodePageCharLength(codePage, p, end));
    UINT code = static_cast<BYTE>(p[0]);
    if (length == 2) code = (code << 8) | static_cast<BYTE>(p[1]);
    chars.push_back({CharForCode(code), length});
    p += length;
  }
  return chars;
}

quint32 CRealizedFontData::GlyphFor(char32_t ch) const { return face ? face->GlyphForChar(ch) : 0; }

int CRealizedFontData::DeviceAdvance(quint32 glyph) const {
  // Each glyph's advance is rounded to whole device pixels by itself, so the width of a run is a
  // sum of integers.
  return face ? Round(face->DesignAdvance(glyph) * ScaleX()) : 0;
}

int CRealizedFontData::DeviceAdvanceForChar(char32_t ch) const { return DeviceAdvance(GlyphFor(ch)); }

QRawFont CRealizedFontData::SizedFont(double pixelSize) const {
  if (!face) return QRawFont();
  // Realizations are shared between fonts and threads, so the one remembered size is read and
  // replaced under the lock. The answer is a copy, made before the lock is released; asking
  // alternately for two sizes rebuilds the font every time.
  std::lock_guard<std::mutex> guard(m_sizedLock);
  if (!m_sized || m_sized->pixelSize() != pixelSize) {
    QRawFont raw = face->DesignFont();
    raw.setPixelSize(pixelSize);
    m_sized = raw;
  }
  return *m_sized;
}

// ---------------------------------------------------------------------------

FIXED DoubleToFixed(double value) {
  // 16.16 fixed point: 1.5 becomes 98304, stored as value 1 and fract 0x8000.
  double scaled = std::round(value * 65536.0);
  if (!std::isfinite(scaled)) scaled = 0;
  // The clamp comes before the cast, because converting an out-of-range double to an integer is
  // undefined.
  const auto raw = static_cast<int32_t>(std::clamp(scaled, -2147483648.0, 2147483647.0));
  FIXED f;
  f.fract = static_cast<WORD>(raw & 0xFFFF);
  // The shift rounds toward minus infinity and fract stays positive: -0.25 is stored as value -1
  // and fract 0xC000, which FixedToDouble adds back as -1 + 0.75.
  f.value = static_cast<SHORT>(raw >> 16);
  return f;
}

double FixedToDouble(FIXED value) { return value.value + value.fract / 65536.0; }

CRealizedFont::CRealizedFont() : CRealizedFont(LOGFONT{}) {}

namespace {

// A device context realizes its font again for every text call, and a
// realization resolves the face and maps all 256 byte codes; the data is
// immutable, so one realization per font, device and ANSI code page (which
// DEFAULT_CHARSET follows) serves them all.
std::shared_ptr<const CRealizedFontData> SharedRealization(const LOGFONT& logFont, const FontDevice& device) {
  // Guards the shared map only; the recent entries belong to one thread and are searched without
  // it.
  static std::mutex lock;
  // Never destroyed: the realizations hold Qt font engines, whose release at
  // exit would run after Qt's own per-thread data is gone.
  static auto& realized = *new std::unordered_map<std::string, std::shared_ptr<const CRealizedFontData>>;
  // Fonts a program uses are few; a full cache is simply started afresh.
  constexpr std::size_t kMostKept = 256;

  // Text is drawn and measured run after run in a few fonts at once (a
  // block is laid out in its layout font and drawn in its view font, run
  // after run): the fonts asked for lately are kept aside, each with its
  // whole key (never released, as the cache below).
  struct Recent {
    LOGFONT logFont{};
    FontDevice device;
    UINT codePage = 0;
    std::shared_ptr<const CRealizedFontData> data;
  };
  constexpr std::size_t kRecent = 8;
  thread_local auto& recent = *new std::array<Recent, kRecent>;
  // The slot to be overwritten next; the entry just before it, going round, is the newest.
  thread_local std::size_t oldest = 0;
  const UINT codePage = GetACP();
  // The newest first: most calls ask for the font the last one did.
  for (std::size_t age = 1; age <= kRecent; ++age) {
    // With oldest at 3, age 1 looks at slot 2 and age 8 at slot 3. Adding kRecent first keeps the
    // unsigned subtraction from wrapping.
    const Recent& entry = recent[(oldest + kRecent - age) % kRecent];
    // The data test skips slots not yet filled. The LOGFONT is compared byte for byte, so names
    // that differ only after their terminator count as different fonts and merely get separate
    // realizations.
    if (entry.data && entry.codePage == codePage && entry.device == device &&
        std::memcmp(&entry.logFont, &logFont, sizeof(LOGFONT)) == 0) {
      // A hit does not move the entry, so slots are replaced in the order they were filled, not by
      // last use.
      return entry.data;
    }
  }
  auto remember = [&](std::shared_ptr<const CRealizedFontData> data) {
    Recent& entry = recent[oldest];
    oldest = (oldest + 1) % kRecent;
    entry.logFont = logFont;
    entry.device = device;
    entry.codePage = codePage;
    entry.data = data;
    return data;
  };

  // The key is raw bytes with zeros among them, hence the explicit length.
  std::string key(reinterpret_cast<const char*>(&logFont), sizeof(LOGFONT));
  const auto append = [&key](const auto& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof(value));
  };
  // The fields are appended singly, which keeps any padding of FontDevice out of the key. A new
  // device field that affects realization has to be added here.
  append(device.dpiX);
  append(device.dpiY);
  append(device.scaleX);
  append(device.scaleY);
  append(device.printer);
  append(codePage);

  // Held while a missing font is built, so two threads asking for the same one end up sharing it.
  // The constructor must therefore not come back into this function.
  std::lock_guard<std::mutex> guard(lock);
  if (auto it = realized.find(key); it != realized.end()) return remember(it->second);
  auto data = std::make_shared<const CRealizedFontData>(logFont, device);
  // Clearing drops only the map's references; fonts and recent entries that hold a realization
  // keep it alive.
  if (realized.size() >= kMostKept) realized.clear();
  realized.emplace(std::move(key), data);
  return remember(data);
}

}  // namespace

// m_data is set even when no face could be loaded, so the accessors below use it unchecked and
// IsLoaded tests the face inside it.
CRealizedFont::CRealizedFont(const LOGFONT& logFont, const FontDevice& device)
    : m_data(SharedRealization(logFont, device)) {}

const LOGFONT& CRealizedFont::GetLogFont() const { return m_data->logFont; }
// Answers the repaired device, so a resolution passed as 0 reads as 96.
const FontDevice& CRealizedFont::GetDevice() const { return m_data->device; }
CString CRealizedFont::GetTextFace() const { return m_data->textFace; }
CString CRealizedFont::GetRealFamily() const { return m_data->realFamily; }
bool CRealizedFont::IsLoaded() const { return m_data->face != nullptr; }

namespace {

BYTE FamilyOf(const FontFaceMetrics& m, const CString& family) {
  if (m.fixedPitch) return FF_MODERN;
  switch (m.panose.bFamilyType) {
    case 2:
      // PANOSE family 2 is Latin text, where serif styles 11 to 13 are the sans-serif ones; other
      // styles count as roman.
      return m.panose.bSerifStyle >= 11 && m.panose.bSerifStyle <= 13 ? FF_SWISS : FF_ROMAN;
    case 3:
      return FF_SCRIPT;
    case 4:
    case 5:
      return FF_DECORATIVE;
    default:
      break;
  }
  // Faces without a usable PANOSE are judged by name. "Sans" must rule out the serif test, or a
  // name like "MS Sans Serif" would count as roman.
  if (family.Find("Mono") >= 0) return FF_MODERN;
  if (family.Find("Serif") >= 0 && family.Find("Sans") < 0) return FF_ROMAN;
  return FF_SWISS;
}

void MeasureText(const CRealizedFontData& d, TEXTMETRIC* tm) {
  std::memset(tm, 0, sizeof(*tm));
  const FontFaceMetrics m = d.face ? d.face->Metrics() : FontFaceMetrics();
  tm->tmHeight = d.LogicalY(d.ascent + d.descent);
  tm->tmAscent = d.LogicalY(d.ascent);
  // Derived from the two converted values, so that height equals ascent plus descent even after
  // rounding to logical units.
  tm->tmDescent = tm->tmHeight - tm->tmAscent;
  // What the cell has beyond the em: a cell of 20 at 16 ppem leaves 4 before conversion to logical
  // units.
  tm->tmInternalLeading = std::max(0, d.LogicalY(d.ascent + d.descent - std::round(d.ppem)));
  tm->tmExternalLeading = d.LogicalY(d.externalLeading);
  tm->tmAveCharWidth = d.LogicalX(d.aveCharWidth);
  tm->tmMaxCharWidth = d.LogicalX(d.maxCharWidth);
  const LONG requested = d.logFont.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(d.logFont.lfWeight, 1000);
  // A bold asked of a face without one is emboldened, so it reports the
  // weight asked for.
  tm->tmWeight = requested >= FW_SEMIBOLD && m.weightClass < FW_SEMIBOLD ? requested : m.weightClass;
  tm->tmDigitizedAspectX = d.device.dpiX;
  tm->tmDigitizedAspectY = d.device.dpiY;
  if (d.codePage == CP_SYMBOL) {
    tm->tmFirstChar = 0x20;
  } else {
    tm->tmFirstChar = static_cast<BYTE>(std::min(m.firstCharIndex, 0x20));
  }
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = tm->tmFirstChar;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = d.logFont.lfItalic ? 1 : 0;
  tm->tmUnderlined = d.logFont.lfUnderline ? 1 : 0;
  tm->tmStruckOut = d.logFont.lfStrikeOut ? 1 : 0;
  // TMPF_FIXED_PITCH is inverted by Windows convention: the bit is set for variable-pitch faces.
  tm->tmPitchAndFamily = static_cast<BYTE>((m.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                           FamilyOf(m, d.realFamily));
  tm->tmCharSet = d.charset;
}

}  // namespace

const TEXTMETRIC& CRealizedFontData::TextMetrics() const {
  // Measured on first use and then kept. MeasureText must not call TextMetrics itself, as a nested
  // call_once on the same flag would deadlock.
  std::call_once(m_metricsOnce, [this] { MeasureText(*this, &m_metrics); });
  return m_metrics;
}

void CRealizedFont::GetTextMetrics(TEXTMETRIC* tm) const {
  if (tm) *tm = m_data->TextMetrics();
}

UINT CRealizedFont::GetOutlineTextMetrics(UINT size, OUTLINETEXTMETRIC* otm) const {
  constexpr UINT kSize = sizeof(OUTLINETEXTMETRIC);
  // A null buffer or a size of 0 asks how much room is needed; a buffer that is too small gets 0
  // and stays untouched.
  if (!otm || size == 0) return kSize;
  if (size < kSize) return 0;
  const CRealizedFontData& d = *m_data;
  const FontFaceMetrics m = d.face ? d.face->Metrics() : FontFaceMetrics();
  const double sx = d.ScaleX(), sy = d.ScaleY();
  // These helpers take font design units through device pixels to logical units.
  auto x = [&](int v) { return d.LogicalX(v * sx); };
  auto y = [&](int v) { return d.LogicalY(v * sy); };
  // For unsigned fields: a negative value becomes 0 instead of wrapping to a huge number.
  auto uy = [&](int v) { return static_cast<UINT>(std::max(0, y(v))); };

  otm->otmSize = kSize;
  GetTextMetrics(&otm->otmTextMetrics);
  otm->otmFiller = 0;
  otm->otmPanoseNumber = m.panose;
  otm->otmfsSelection = static_cast<UINT>(m.fsSelection);
  otm->otmfsType = static_cast<UINT>(m.fsType);
  otm->otmsCharSlopeRise = m.caretSlopeRise;
  otm->otmsCharSlopeRun = m.caretSlopeRun;
  // Reported in tenths of a degree, so a slant of -12 degrees becomes -120.
  otm->otmItalicAngle = CRealizedFontData::Round(m.italicAngle * 10);
  otm->otmEMSquare = static_cast<UINT>(m.unitsPerEm);
  otm->otmAscent = y(m.typoAscender);
  otm->otmDescent = y(m.typoDescender);
  otm->otmLineGap = uy(m.typoLineGap);
  otm->otmsCapEmHeight = uy(m.capHeight);
  otm->otmsXHeight = uy(m.xHeight);
  // Font coordinates grow upward, so top takes yMax and is normally larger than bottom.
  otm->otmrcFontBox = RECT{x(m.xMin), y(m.yMax), x(m.xMax), y(m.yMin)};
  otm->otmMacAscent = y(m.hheaAscender);
  otm->otmMacDescent = y(m.hheaDescender);
  otm->otmMacLineGap = uy(m.hheaLineGap);
  otm->otmusMinimumPPEM = static_cast<UINT>(m.lowestRecPPEM);
  otm->otmptSubscriptSize = POINT{x(m.subscriptXSize), y(m.subscriptYSize)};
  otm->otmptSubscriptOffset = POINT{x(m.subscriptXOffset), y(m.subscriptYOffset)};
  otm->otmptSuperscriptSize = POINT{x(m.superscriptXSize), y(m.superscriptYSize)};
  otm->otmptSuperscriptOffset = POINT{x(m.superscriptXOffset), y(m.superscriptYOffset)};
  otm->otmsStrikeoutSize = uy(m.strikeoutSize);
  otm->otmsStrikeoutPosition = y(m.strikeoutPosition);
  otm->otmsUnderscoreSize = y(m.underlineThickness);
  otm->otmsUnderscorePosition = y(m.underlinePosition);
  if (d.face) {
    const bool substituted = FindSubstitute(d.textFace) != nullptr;
    const CString& style = d.face->NameStyle();
    otm->otmpFamilyName = substituted ? d.textFace : d.face->NameFamily();
    otm->otmpStyleName = style;
    otm->otmpFaceName = substituted ? (style.CompareNoCase("Regular") == 0 ? d.textFace : d.textFace + " " + style)
                                    : d.face->NameFull();
    otm->otmpFullName = otm->otmpFaceName;
  }
  return kSize;
}

std::vector<int> CRealizedFont::GetDeviceAdvances(std::string_view text, int deviceCharExtra) const {
  std::vector<int> advances;
  GetDeviceAdvances(text, deviceCharExtra, advances);
  return advances;
}

void CRealizedFont::GetDeviceAdvances(std::string_view text, int deviceCharExtra, std::vector<int>& advances) const {
  // One entry per byte, not per character. A two-byte character with advance 16 and an extra of 1
  // gives 17, 0, since its second byte keeps the zero set here.
  advances.assign(text.size(), 0);
  size_t at = 0;
  m_data->EachChar(text, [&](char32_t, int bytes, int advance) {
    advances[at] = advance + deviceCharExtra;
    at += static_cast<size_t>(bytes);
  });
}

CSize CRealizedFont::GetTextExtent(std::string_view text, int charExtra) const {
  SIZE size{};
  GetTextExtentExPoint(text, 0, nullptr, nullptr, &size, charExtra);
  return CSize(size);
}

BOOL CRealizedFont::GetTextExtentExPoint(std::string_view text, int maxExtent, int* fit, int* dx, SIZE* size,
                                         int charExtra) const {
  const CRealizedFontData& d = *m_data;
  long long device = 0;
  long long extra = 0;
  int fitted = 0;
  bool fitting = true;
  size_t at = 0;
  int logical = 0;
  d.EachChar(text, [&](char32_t, int bytes, int advance) {
    device += advance;
    extra += charExtra;
    // The running device total is converted afresh for each character, so conversion errors do not
    // pile up along the text. charExtra is already in logical units and is added afterwards; the
    // clamp keeps long runs within an int.
    logical = static_cast<int>(std::clamp<long long>(d.LogicalX(static_cast<double>(device)) + extra, INT32_MIN, INT32_MAX));
    // Counts bytes, and whole characters only. The first character past maxExtent ends the count
    // for good, even if a negative charExtra brings a later position back within it.
    if (fitting && logical <= maxExtent) fitted += bytes;
    else fitting = false;
    if (dx) {
      // Both bytes of a double-byte character get the position after the whole character.
      for (int i = 0; i < bytes; ++i) dx[at + static_cast<size_t>(i)] = logical;
    }
    at += static_cast<size_t>(bytes);
  });
  if (fit) *fit = fitted;
  if (size) {
    // Empty text has width 0 but still the full height of the font.
    size->cx = logical;
    size->cy = d.LogicalY(d.ascent + d.descent);
  }
  return TRUE;
}

BOOL CRealizedFont::GetCharWidth(UINT first, UINT last, int* widths) const {
  // The upper limit also lets the loop end, since code can then pass last without wrapping. The
  // caller provides room for last - first + 1 values.
  if (!widths || last < first || last > 0xFFFF) return FALSE;
  for (UINT code = first; code <= last; ++code) {
    widths[code - first] = m_data->LogicalX(m_data->DeviceAdvanceForChar(m_data->CharForCode(code)));
  }
  return TRUE;
}

BOOL CRealizedFont::GetCharABCWidths(UINT first, UINT last, ABC* widths) const {
  if (!widths || last < first || last > 0xFFFF) return FALSE;
  const CRealizedFontData& d = *m_data;
  for (UINT code = first; code <= last; ++code) {
    const quint32 glyph = d.GlyphFor(d.CharForCode(code));
    const int advance = d.LogicalX(d.DeviceAdvance(glyph));
    ABC& abc = widths[code - first];
    // Stands for glyphs without an outline, such as a space: no ink, and the whole advance in
    // abcC.
    abc = ABC{0, 0, advance};
    if (!d.face) continue;
    const QRectF bounds = d.face->DesignFont().pathForGlyph(glyph).boundingRect();
    if (bounds.isEmpty()) continue;
    // Rounding outward on both sides keeps the ink inside the box.
    const int left = d.LogicalX(std::floor(bounds.left() * d.ScaleX()));
    const int right = d.LogicalX(std::ceil(bounds.right() * d.ScaleX()));
    abc.abcA = left;
    abc.abcB = static_cast<UINT>(std::max(0, right - left));
    // The remainder, so A + B + C equals the advance: an advance of 10 with ink from 1 to 8 gives
    // 1, 7, 2. It is negative where the glyph overhangs its advance.
    abc.abcC = advance - left - static_cast<int>(abc.abcB);
  }
  return TRUE;
}

DWORD CRealizedFont::GetFontData(DWORD table, DWORD offset, void* buffer, DWORD size) const {
  if (!m_data->face) return static_cast<DWORD>(GDI_ERROR);
  // Table 0 means the whole font file; other values name a single table.
  const QByteArray data = table == 0 ? m_data->face->FileData() : m_data->face->Table(table);
  const auto total = static_cast<size_t>(data.size());
  // An offset equal to the length is accepted and yields 0 bytes; only one beyond it is an error.
  if (data.isEmpty() || offset > total) return static_cast<DWORD>(GDI_ERROR);
  const size_t remaining = total - offset;
  if (!buffer || size == 0) return static_cast<DWORD>(remaining);
  // A request past the end is cut to what remains, and the count answered says how much was
  // copied.
  const size_t count = std::min<size_t>(size, remaining);
  std::memcpy(buffer, data.constData() + offset, count);
  return static_cast<DWORD>(count);
}

std::u16string CRealizedFont::ToUnicode(std::string_view text) const {
  std::u16string out;
  out.reserve(text.size());
  for (const CRealizedFontData::Char& c : m_data->Split(text)) {
    if (c.ch > 0xFFFF) {
      // Characters beyond the basic plane become a surrogate pair: U+1F600 leaves 0xF600, giving
      // D83D and DE00. Private-use codes of symbol faces pass through unchanged below.
      const char32_t v = c.ch - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c.ch));
    }
  }
  return out;
}

void CRealizedFont::GetTextBox(std::string_view text, POINT corners[4], int charExtra) const {
  const CSize extent = GetTextExtent(text, charExtra);
  // lfEscapement is in tenths of a degree, so 900 is a quarter turn.
  const double angle = m_data->logFont.lfEscapement / 10.0 * std::numbers::pi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  // The corners run top left, top right, bottom right, bottom left of the unrotated box, with the
  // top left as the centre of rotation.
  const double xs[4] = {0, static_cast<double>(extent.cx), static_cast<double>(extent.cx), 0};
  const double ys[4] = {0, 0, static_cast<double>(extent.cy), static_cast<double>(extent.cy)};
  // At 900, a box of 100 by 20 sends its top right corner to (0, -100) and its bottom right one to
  // (20, -100), so the text runs up the screen.
  for (int i = 0; i < 4; ++i) {
    // Counter-clockwise on a y-down screen.
    corners[i].x = CRealizedFontData::Round(xs[i] * c + ys[i] * s);
    corners[i].y = CRealizedFontData::Round(-xs[i] * s + ys[i] * c);
  }
}

CString ResolveFontFamily(const char* faceName) {
  const ResolvedFace resolved = ResolveFace(CString(faceName), ANSI_CHARSET, DEFAULT_PITCH);
  return CString(std::string_view(resolved.family.toStdString()));
}
