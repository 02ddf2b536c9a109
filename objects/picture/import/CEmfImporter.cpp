// The enhanced-metafile importer: the record walk, the mapping of logical
// units to document units, and the figure and path state that becomes
// begin-figure and end-figure primitives.
#include "objects/picture/import/CEmfImporter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "core/GeometryHelpers.h"
#include "core/PatternBrushes.h"
#include "platform/gdi/PictureLimits.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CMeasuringDC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/FontTypes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// A reference device that reports no size: a 96 dpi screen.
constexpr double kFallbackDeviceUnitSize = 254.0 / 96.0;
// Largest point size taken from a font record, so that every size and font
// height derived from it stays an int.
constexpr double kMaxPointSize = 1e6;

constexpr DWORD kBrushSolid = 0;
constexpr DWORD kBrushNull = 1;
constexpr DWORD kBrushHatched = 2;

// Fixed sizes of the records, up to the last field read.
constexpr DWORD kCreatePenSize = 28;
constexpr DWORD kCreateBrushSize = 24;
// The face name starts at byte 40 and takes up to 32 UTF-16 units, so 40 + 64 = 104 bytes let
// SelectStored scan a full name without leaving the record.
constexpr DWORD kExtCreateFontSize = 104;
constexpr DWORD kCreateMonoBrushSize = 32;
constexpr DWORD kExtCreatePenSize = 44;
constexpr DWORD kBitBltSize = 100;
constexpr DWORD kStretchBltSize = 108;
constexpr DWORD kStretchDibitsSize = 80;
constexpr DWORD kExtTextOutSize = 76;

// Truncated towards zero and held in int's range.
int TruncToInt(double v) {
  // A NaN passes through clamp unchanged, and converting it to int is undefined, so it is caught
  // first.
  if (std::isnan(v)) return 0;
  // The clamp comes before the cast because a double outside int's range may not be converted. 1.9
  // gives 1, -1.9 gives -1 and 1e12 gives INT_MAX.
  return static_cast<int>(std::clamp(std::trunc(v), double{INT_MIN}, double{INT_MAX}));
}

// True when the span lies within a record of size bytes. Subtracting from size instead of adding
// to offset means no sum can wrap: offset 90 with length 20 in 100 bytes fails as 20 > 10. An
// empty span at the very end passes.
bool Inside(std::uint64_t offset, std::uint64_t length, DWORD size) { return offset <= size && length <= size - offset; }

// UTF-16 units (possibly unaligned in the record) to a zero-terminated
// string in the ANSI page, at most capacity − 1 bytes; the length written.
int ToAnsi(const BYTE* units, std::size_t count, char* out, int capacity) {
  // The copy gives the conversion aligned units, which a pointer into the record would not
  // guarantee.
  std::vector<WCHAR> wide(count);
  if (count != 0) std::memcpy(wide.data(), units, count * sizeof(WCHAR));
  int written = count == 0 ? 0
                           : WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(count), out, capacity - 1,
                                                 nullptr, nullptr);
  // The conversion returns 0 when it fails, for instance when the output does not fit, so a
  // failure ends as an empty string and the terminator below still lands inside the buffer.
  written = std::clamp(written, 0, capacity - 1);
  out[written] = '\0';
  return written;
}

// What the enumeration callback needs, passed through its LPARAM. The pointers are borrowed from
// the constructor's locals and from the importer itself, so a Walk is only good during that one
// EnumEnhMetaFile call.
struct Walk {
  CEmfImporter* importer;
  CDC* screen;
  CEmfImporter::ObjectTable* table;
  std::exception_ptr failure;
};

// An exception must not unwind through the walk, which keeps its own state;
// it is carried past it and thrown again.
int WalkRecord(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
  auto* walk = reinterpret_cast<Walk*>(data);
  try {
    return walk->importer->PlayRecord(walk->screen, *walk->table, record);
  } catch (...) {
    walk->failure = std::current_exception();
    // Zero stops the enumeration, so no later record is played once one has thrown.
    return 0;
  }
}

}  // namespace

// Only the low four bits hold the dash style; the bits above them carry end caps, joins and the
// pen type. A geometric dotted pen 0x10002 is masked to 2 and gives pattern 5. Styles without a
// case of their own, solid among them, draw as pattern 1, and pattern 0 is no line.
int PenStyleToLinePattern(DWORD penStyle) {
  switch (penStyle & 0xF) {
    case 1: return 2;  // PS_DASH
    case 2: return 5;  // PS_DOT
    case 3: return 3;  // PS_DASHDOT
    case 4: return 4;  // PS_DASHDOTDOT
    case 5: return 0;  // PS_NULL
    default: return 1;
  }
}

// The whole import happens in this constructor: it sets the starting attributes, then plays every
// record. The target size is multiplied by ten to match the header frame, which is in hundredths
// of a millimetre, so that their quotient is a plain fit ratio.
CEmfImporter::CEmfImporter(HENHMETAFILE metafile, double width, double height, double scale)
    : CVectorImporter(scale), m_Metafile(metafile), m_TargetWidth(width * 10), m_TargetHeight(height * 10) {
  m_Attributes.m_FillForeground = 0xFFFFFF;
  m_Attributes.m_FillBackground = 0;
  m_Attributes.m_LineColor = 0;
  m_Attributes.m_FillPattern = 0;
  m_Attributes.m_LineWeight = 1;
  m_Attributes.m_LinePattern = 1;

  // The walk reads the metafile's own checked copy, so the bits are only
  // asked whether they are there.
  if (GetEnhMetaFileBits(metafile, 0, nullptr) == 0) return;
  CMeasuringDC screen;
  // Without a screen context there is nothing to measure text with, so the importer ends up with
  // no primitives instead of failing.
  if (screen.GetDC() == nullptr) return;
  ENHMETAHEADER header{};
  // An unreadable header is reported by throwing the int 0, which a handler for std::exception
  // does not catch.
  if (GetEnhMetaFileHeader(metafile, sizeof header, &header) != sizeof header || header.iType != EMR_HEADER) throw 0;

  // No record is shorter than 8 bytes, and a slot is only filled by a
  // record, so a handle count beyond that many is never used.
  ObjectTable table(std::min<std::size_t>(header.nHandles, header.nBytes / 8));
  Walk walk{this, screen.GetDC(), &table, nullptr};
  // With no target context the callback's own HDC is of no use, which is why text is measured on
  // walk.screen. The return value is not needed: a walk stopped by an exception shows in
  // walk.failure.
  EnumEnhMetaFile(nullptr, metafile, WalkRecord, &walk, nullptr);
  if (walk.failure) std::rethrow_exception(walk.failure);
}

CEmfImporter::~CEmfImporter() {
  m_TextTemplate.Release();
}

// ---- Figures and attributes ----

void CEmfImporter::AttributesIfNeeded(bool mark) {
  // The flag is cleared by the records that change pen, brush or colours, so a run of figures
  // drawn alike shares one attribute primitive. With mark false the flag stays clear and the next
  // figure emits the attributes again.
  if (m_AttributesEmitted != 0) return;
  EmitAttributes();
  if (mark) m_AttributesEmitted = 1;
}

// Neither this nor FigureEnd touches m_FigureState; the caller keeps it in step with the
// primitives it has begun and ended.
void CEmfImporter::FigureBegin() { CVectorImporter::BeginFigure(CBeginFigurePrimitive()); }

void CEmfImporter::FigureEnd(int closed) {
  CEndFigurePrimitive end;
  end.m_RotationAngle = 0.0;
  end.m_RotationCenter = CDoublePoint(0, 0);
  end.m_Closed = closed;
  CVectorImporter::EndFigure(end);
}

void CEmfImporter::CloseOpenFigure() {
  // Nonzero means a figure is still open: 1 after a begin-path record, 2 after a move, line or
  // arc. It is ended as not closed, and path mode is left too, so that the caller can emit a
  // complete figure of its own.
  if (m_FigureState != 0) FigureEnd(0);
  m_InPath = 0;
  m_FigureState = 0;
}

// Takes points already mapped to document units and leaves m_Current alone; callers that draw from
// the current point must move it themselves.
void CEmfImporter::Line(const CDoublePoint& from, const CDoublePoint& to) {
  CLinePrimitive line;
  line.m_P1 = from;
  line.m_P2 = to;
  AddLine(line);
}

// ---- Mapping ----

void CEmfImporter::SetFixedUnitSize(double unitSize) {
  // For map modes with a fixed unit the window and viewport extents play no part. A unit of 0.1
  // with an x fit of 2 gives an x scale of 0.2.
  m_UnitSize = unitSize;
  m_XScale = m_UnitSize * m_XFit;
  m_YScale = m_UnitSize * m_YFit;
}

void CEmfImporter::UpdateExtentScale() {
  // Window and viewport extents arrive in separate records. A zero window width would divide by
  // zero and a zero viewport width would collapse the scale, so the scales wait until both are
  // there.
  if (m_WindowCx == 0 || m_ViewportCx == 0) return;
  if (m_MapMode == 8) {  // MM_ANISOTROPIC
    // Without a window height the y scale has nothing to come from; the
    // scales stay as they were.
    if (m_WindowCy == 0) return;
    m_UnitSize = double(m_ViewportCx) * m_DeviceUnitSize / m_WindowCx;
    // The header scale is the size of one device unit, and the extent ratio says how many device
    // units a logical one covers. Viewport 500 over window 1000 with a header scale of 2 gives
    // 1.0.
    m_XScale = double(m_ViewportCx) * m_HeaderXScale / m_WindowCx;
    m_YScale = double(m_ViewportCy) * m_HeaderYScale / m_WindowCy;
  } else if (m_MapMode == 7) {  // MM_ISOTROPIC
    m_UnitSize = double(m_ViewportCx) * m_DeviceUnitSize / m_WindowCx;
    m_XScale = double(m_ViewportCx) * m_HeaderXScale / m_WindowCx;
    // Isotropic units are equally long on both axes, so the y scale uses the width ratio as well,
    // and the heights are not consulted.
    m_YScale = double(m_ViewportCx) * m_HeaderYScale / m_WindowCx;
  }
}

// ---- Objects ----

void CEmfImporter::SelectStock(DWORD index) {
  // Indexed by stock brush number, white, three greys, black and the null brush. In each colour
  // the three channels are equal, so the byte order of COLORREF does not matter.
  static const COLORREF kBrushColors[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000, 0xFFFFFF};
  if (index <= 5) {
    m_Attributes.m_FillForeground = kBrushColors[index];
    // The null brush becomes pattern 0, no fill; the other five are solid, pattern 1.
    m_Attributes.m_FillPattern = index == 5 ? 0 : 1;
    // m_PatternBrush marks a fill that came from a monochrome brush and must follow the text
    // colour. A stock brush has its own colour, so the mark is dropped.
    m_PatternBrush = 0;
    m_AttributesEmitted = 0;
  } else if (index <= 8) {
    m_Attributes.m_LineWeight = 1;
    // Stock pens 6, 7 and 8 are white, black and null; the null pen is expressed as line pattern
    // 0.
    m_Attributes.m_LinePattern = index == 8 ? 0 : 1;
    m_Attributes.m_LineColor = index == 6 ? 0xFFFFFF : 0;
    m_AttributesEmitted = 0;
  } else if (index == 10 || (index >= 11 && index <= 14) || index == 16) {
    // These are the stock fonts; 15 is left out because it is the default palette. The attribute
    // flag is not cleared, since a font changes only the text template.
    m_TextTemplate.m_Angle = 0.0;
    m_TextTemplate.m_Style = 0;
    m_TextTemplate.m_Size = 10;
    std::memset(m_TextTemplate.m_FaceName, 0, sizeof m_TextTemplate.m_FaceName);
    std::strcpy(m_TextTemplate.m_FaceName, index == 10 ? "Terminal" : "System");
  }
}

void CEmfImporter::SelectStored(const std::vector<BYTE>& record) {
  // The stored bytes are a copy of the whole record, header included, so the seeks below use
  // offsets from the record's start: type at 0, size at 4, handle at 8 and the first field at 12.
  EmfReader in(record.data(), record.size());
  const DWORD type = in.U32();
  in.U32();
  switch (type) {
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN: {
      DWORD style = 0;
      double width = 0;
      COLORREF color = 0;
      if (type == EMR_CREATEPEN) {
        in.Seek(12);
        style = in.U32();
        width = in.I32();
        in.I32();
        color = in.U32();
      } else {
        // The pen description follows four words that locate an optional bitmap, so its style is
        // at 28. The word skipped between width and colour is the brush style.
        in.Seek(28);
        style = in.U32();
        width = in.U32();
        in.U32();
        color = in.U32();
      }
      // One test after the last read covers all of them, and it comes before any attribute is
      // changed, so a short record leaves the current pen as it was.
      if (!in.ok()) return;
      // The width is scaled once, at selection, and later mapping changes do not alter it. Width 3
      // at 2.6458 units gives 7.9, truncated to 7.
      m_Attributes.m_LineWeight = TruncToInt(width * m_UnitSize);
      // Weight 0 would mean no line at all, yet a zero or very thin pen still draws, so it is
      // raised to 1.
      if (m_Attributes.m_LineWeight == 0) m_Attributes.m_LineWeight = 1;
      m_Attributes.m_LinePattern = PenStyleToLinePattern(style);
      m_Attributes.m_LineColor = color;
      m_AttributesEmitted = 0;
      break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
      in.Seek(12);
      const DWORD style = in.U32();
      const COLORREF color = in.U32();
      const DWORD hatch = in.U32();
      if (!in.ok()) return;
      if (style == kBrushSolid) {
        m_Attributes.m_FillForeground = color;
        m_Attributes.m_FillPattern = 1;
      } else if (style == kBrushNull) {
        m_Attributes.m_FillPattern = 0;
      } else if (style == kBrushHatched) {
        m_Attributes.m_FillForeground = m_TextTemplate.m_Color;
        m_Attributes.m_FillPattern = static_cast<std::int32_t>(hatch);
      } else {
        // Any other brush style keeps the current fill, and the attribute flag is not cleared
        // because nothing changed.
        return;
      }
      m_AttributesEmitted = 0;
      break;
    }
    case EMR_CREATEMONOBRUSH: {
      in.Seek(24);
      const DWORD offBits = in.U32();
      const DWORD cbBits = in.U32();
      const DWORD size = static_cast<DWORD>(record.size());
      // Eight rows of four bytes, inside both the bits and the record.
      if (!in.ok() || cbBits < 32 || !Inside(offBits, cbBits, size)) return;
      BYTE pattern[8];
      // Rows of a one-bit bitmap are padded to four bytes, so the eight pixels of a row are in its
      // first byte. In a monochrome brush a 0 bit takes the text colour, so inverting makes the
      // foreground bits 1: 0xFE becomes 0x01.
      for (int row = 0; row < 8; ++row) pattern[row] = static_cast<BYTE>(~record[offBits + 4 * row]);
      m_Attributes.m_FillPattern = MatchHatchPattern(pattern);
      if (m_Attributes.m_FillPattern != 0) m_PatternBrush = 1;
      // The foreground is the text colour in force now; EMR_SETTEXTCOLOR updates it later if that
      // colour changes.
      m_Attributes.m_FillForeground = m_TextTemplate.m_Color;
      m_AttributesEmitted = 0;
      break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
      in.Seek(12);
      const LONG height = in.I32();
      in.I32();
      const LONG escapement = in.I32();
      if (!in.ok() || record.size() < kExtCreateFontSize) return;
      // The record counts tenths of a degree and the template holds degrees of the opposite sign:
      // 900 becomes -90.
      m_TextTemplate.m_Angle = escapement * -0.1;
      // A flipped y axis gives a negative scale; the size is the magnitude.
      const double points = std::fabs(double(height) * m_YScale / 254 * 72);
      // Height times y scale is in tenths of a millimetre; dividing by 254 gives inches and
      // multiplying by 72 gives points. Height -16 at 2.6458 comes to 42.33, then 0.1667 inch,
      // then 12 points. Height 0 asks for a default, taken as 10.
      m_TextTemplate.m_Size = height == 0 ? 10 : RoundToInt(std::min(points, kMaxPointSize));
      // A name that fills the field has no terminator, so the scan also stops after LF_FACESIZE
      // units. The last byte it looks at is 41 + 2 × 31 = 103, just inside the size checked above.
      std::size_t units = 0;
      while (units < LF_FACESIZE && (record[40 + 2 * units] != 0 || record[41 + 2 * units] != 0)) ++units;
      ToAnsi(record.data() + 40, units, m_TextTemplate.m_FaceName, sizeof m_TextTemplate.m_FaceName);
      break;
    }
    default:
      break;
  }
}

// ---- Records ----

int CEmfImporter::PlayRecord(CDC* screen, ObjectTable& table, const ENHMETARECORD* record) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(record);
  const DWORD type = record->iType;
  const DWORD size = record->nSize;
  // Offsets count from the start of the record, so the seek to 8 skips its type and size. Cases
  // that read fields test in.ok() before they change anything, and a record that is too short is
  // passed over.
  EmfReader in(bytes, size);
  in.Seek(8);

  switch (type) {
    case EMR_HEADER: {
      // The first rectangle, the bounds in device units, is read only to step over it; the frame
      // after it gives the picture's true size.
      in.Rect();
      const RECT frame = in.Rect();
      in.Seek(56);
      const WORD handles = in.U16();
      in.Seek(72);
      const LONG deviceCx = in.I32();
      in.I32();
      const LONG millimetresCx = in.I32();
      if (!in.ok()) break;
      // A reference device without a size would divide by zero.
      m_DeviceUnitSize = deviceCx > 0 && millimetresCx > 0 ? millimetresCx * 10.0 / deviceCx : kFallbackDeviceUnitSize;
      // m_UnitSize leaves out the fit to the target and scales pen widths; the x and y scales
      // include it. A device 1920 pixels and 508 mm wide gives 5080 / 1920 = 2.6458 tenths of a
      // millimetre per pixel.
      m_UnitSize = m_DeviceUnitSize;
      // Converted before subtracting, because the difference of two extreme LONG values would
      // overflow.
      const double frameWidth = double(frame.right) - frame.left;
      const double frameHeight = double(frame.bottom) - frame.top;
      // The fit stretches the frame to the wanted size: a target of 10000 over a frame of 5000
      // gives 2. Without a target or with an empty frame the picture keeps its own size.
      m_XFit = m_TargetWidth > 0 && frameWidth != 0 ? m_TargetWidth / frameWidth : 1.0;
      m_YFit = m_TargetHeight > 0 && frameHeight != 0 ? m_TargetHeight / frameHeight : 1.0;
      // The header scales are kept apart because UpdateExtentScale starts again from them each
      // time and the text background maps device bounds with them, whatever the map mode has
      // become.
      m_XScale = m_HeaderXScale = m_UnitSize * m_XFit;
      m_YScale = m_HeaderYScale = m_UnitSize * m_YFit;
      m_HandleCount = handles;
      break;
    }
    case EMR_SETWINDOWEXTEX:
    case EMR_SETVIEWPORTEXTEX: {
      const LONG cx = in.I32();
      const LONG cy = in.I32();
      if (!in.ok()) break;
      (type == EMR_SETWINDOWEXTEX ? m_WindowCx : m_ViewportCx) = cx;
      (type == EMR_SETWINDOWEXTEX ? m_WindowCy : m_ViewportCy) = cy;
      UpdateExtentScale();
      break;
    }
    case EMR_SETMAPMODE: {
      const DWORD mode = in.U32();
      if (!in.ok()) break;
      m_MapMode = static_cast<int>(mode);
      // Tenths of a millimetre per logical unit, indexed by map mode: 0.1 mm, 0.01 mm, 0.01 inch,
      // 0.001 inch and a twip, the last being 254 / 1440 = 0.1764. Modes 0 and 1 are placeholders.
      static const double kUnitSizes[] = {0, 0, 1.0, 0.1, 2.54, 0.254, 0.1763888888888889};
      // In text mode one unit is one device pixel. Modes 7 and 8 set nothing here, because their
      // scale comes from the extent records.
      if (mode == 1) SetFixedUnitSize(m_DeviceUnitSize);
      else if (mode >= 2 && mode <= 6) SetFixedUnitSize(kUnitSizes[mode]);
      break;
    }
    case EMR_SETTEXTCOLOR: {
      const COLORREF color = in.U32();
      if (!in.ok()) break;
      m_TextTemplate.m_Color = color;
      // A plain solid brush has a colour of its own and keeps it; hatches and monochrome brushes
      // are drawn in the text colour and follow the change.
      if (m_Attributes.m_FillPattern != 1 || m_PatternBrush != 0) {
        m_Attributes.m_FillForeground = color;
        m_AttributesEmitted = 0;
      }
      break;
    }
    case EMR_SETBKCOLOR: {
      const COLORREF color = in.U32();
      if (!in.ok()) break;
      m_Attributes.m_FillBackground = color;
      m_AttributesEmitted = 0;
      break;
    }
    case EMR_MOVETOEX: {
      const POINT p = in.Point();
      if (!in.ok()) break;
      // Inside a path a move only starts another outline of the same figure, so that all outlines
      // are filled together. Outside a path it ends the open figure and starts a new one.
      if (m_InPath == 0) {
        if (m_FigureState != 0) FigureEnd(0);
        FigureBegin();
        m_FigureState = 2;
      }
      AttributesIfNeeded(true);
      // The start is remembered because EMR_CLOSEFIGURE draws its line back to it.
      m_Current = m_FigureStart = Map(p.x, p.y);
      break;
    }
    case EMR_SETWORLDTRANSFORM: {
      const double m11 = in.F32();
      in.F32();
      in.F32();
      const double m22 = in.F32();
      // Only the scale is followed; a zero or non-finite one would make
      // every later ratio undefined.
      if (!in.ok() || !std::isfinite(m11) || !std::isfinite(m22) || m11 == 0 || m22 == 0) break;
      // Dividing by the previous scale makes a new transform replace the old one instead of adding
      // to it: scale 2 followed by 3 multiplies by 3 / 2, leaving 3 in all. The test above keeps
      // the stored divisors nonzero.
      m_UnitSize *= m11 / m_LastWorldScaleX;
      m_XScale *= m11 / m_LastWorldScaleX;
      m_YScale *= m22 / m_LastWorldScaleY;
      m_LastWorldScaleX = m11;
      m_LastWorldScaleY = m22;
      break;
    }
    case EMR_SELECTOBJECT: {
      const DWORD handle = in.U32();
      if (!in.ok()) break;
      // The top bit marks a stock object and the rest is its number. Otherwise the handle is a
      // slot of the table, and an empty slot, never filled or already deleted, selects nothing.
      if ((handle & ENHMETA_STOCK_OBJECT) != 0) SelectStock(handle & ~ENHMETA_STOCK_OBJECT);
      else if (handle < table.size() && !table[handle].empty()) SelectStored(table[handle]);
      break;
    }
    case EMR_CREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_CREATEMONOBRUSH:
    case EMR_EXTCREATEPEN: {
      const DWORD index = in.U32();
      const DWORD least = type == EMR_CREATEPEN              ? kCreatePenSize
                          : type == EMR_CREATEBRUSHINDIRECT  ? kCreateBrushSize
                          : type == EMR_EXTCREATEFONTINDIRECTW ? kExtCreateFontSize
                          : type == EMR_CREATEMONOBRUSH      ? kCreateMonoBrushSize
                                                             : kExtCreatePenSize;
      if (!in.ok() || size < least || index >= table.size()) break;
      // The record's memory is only valid during the callback, so the bytes are copied. The object
      // is decoded when selected, since the scale and text colour of that moment enter into it.
      table[index].assign(bytes, bytes + size);
      break;
    }
    case EMR_DELETEOBJECT: {
      const DWORD index = in.U32();
      // Swapping with an empty vector gives the memory back, which clear would not. The selected
      // pen or brush lives on in m_Attributes, so deleting its record does not disturb it.
      if (in.ok() && index < table.size()) std::vector<BYTE>().swap(table[index]);
      break;
    }
    case EMR_ELLIPSE: {
      const RECT box = in.Rect();
      if (!in.ok()) break;
      AttributesIfNeeded(false);
      if (m_InPath == 0) {
        if (m_FigureState != 0) FigureEnd(0);
        FigureBegin();
      }
      CArcPrimitive arc;
      arc.m_P1 = Map(box.left, box.top);
      arc.m_P2 = Map(box.right, box.bottom);
      arc.m_StartAngle = 0;
      arc.m_EndAngle = kPi;
      AddArc(arc);
      arc.m_StartAngle = kPi;
      arc.m_EndAngle = 2 * kPi;
      AddArc(arc);
      FigureEnd(1);
      break;
    }
    case EMR_RECTANGLE:
    case EMR_ROUNDRECT: {
      // A rounded rectangle begins with the same box. Its corner size is not read, so it is drawn
      // with square corners.
      const RECT box = in.Rect();
      if (!in.ok()) break;
      AttributesIfNeeded(false);
      if (m_InPath == 0) {
        if (m_FigureState != 0) FigureEnd(0);
        FigureBegin();
      }
      FigureBegin();
      const CDoublePoint lt = Map(box.left, box.top), rt = Map(box.right, box.top);
      const CDoublePoint rb = Map(box.right, box.bottom), lb = Map(box.left, box.bottom);
      Line(lt, rt);
      Line(rt, rb);
      Line(rb, lb);
      Line(lb, lt);
      FigureEnd(1);
      break;
    }
    case EMR_LINETO: {
      const POINT p = in.Point();
      if (!in.ok()) break;
      AttributesIfNeeded(true);
      // A line without a preceding move starts its figure here, from wherever the last record left
      // m_Current.
      if (m_FigureState == 0) FigureBegin();
      m_FigureState = 2;
      const CDoublePoint to = Map(p.x, p.y);
      Line(m_Current, to);
      m_Current = to;
      break;
    }
    case EMR_ARCTO:
      ArcTo(bytes, size);
      break;
    case EMR_BEGINPATH:
      // A path is a figure of its own, so one still open is ended first. m_InPath then keeps later
      // moves from splitting it.
      if (m_FigureState != 0) FigureEnd(0);
      FigureBegin();
      m_FigureState = 1;
      m_InPath = 1;
      break;
    case EMR_CLOSEFIGURE:
      // The closing side is drawn as a real line, so it is there even if the figure is later ended
      // as open. The current point returns to the start, as it does in GDI.
      Line(m_Current, m_FigureStart);
      m_Current = m_FigureStart;
      break;
    case EMR_FILLPATH:
      // Filling alone must show no outline, so the line pattern is switched off for this one
      // figure, which ends closed. Stroking alone switches off the fill and leaves the figure
      // open.
      EndPathWithout(&CAttributePrimitive::m_LinePattern, 1);
      break;
    case EMR_STROKEANDFILLPATH:
      FigureEnd(1);
      m_InPath = 0;
      m_FigureState = 0;
      break;
    case EMR_STROKEPATH:
      EndPathWithout(&CAttributePrimitive::m_FillPattern, 0);
      break;
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_STRETCHDIBITS:
      Blit(type, bytes, size);
      break;
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
      Text(screen, type, bytes, size);
      break;
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    // A run of lines from the current point is read as that many line-to
    // records, which is what it stands for; skipping it loses the outline of
    // every path drawn as line runs.
    case EMR_POLYLINETO16:
      Poly(type, bytes, size, true);
      break;
    // The same figures with wide points, as many programs write them once a
    // coordinate leaves 16 bits or always: read alike, so no outline is lost.
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
      // The wide and 16-bit record types are numbered in the same order, so a constant shift turns
      // one into the other: EMR_POLYGON, 3, becomes 86, EMR_POLYGON16. Poly then needs only the
      // 16-bit names.
      Poly(type + (EMR_POLYBEZIER16 - EMR_POLYBEZIER), bytes, size, false);
      break;
    case EMR_POLYPOLYGON16:
      PolyPolygon(bytes, size, true);
      break;
    case EMR_POLYPOLYGON:
      PolyPolygon(bytes, size, false);
      break;
    case EMR_EOF:
      if (m_FigureState != 0) FigureEnd(0);
      for (std::vector<BYTE>& slot : table) std::vector<BYTE>().swap(slot);
      break;
    default:
      break;
  }
  // Nonzero keeps the enumeration going, so an unknown or malformed record costs only itself.
  return 1;
}

void CEmfImporter::ArcTo(const BYTE* record, DWORD size) {
  EmfReader in(record, size);
  in.Seek(8);
  const RECT box = in.Rect();
  // The two points need not lie on the ellipse; each only gives the direction of a ray from the
  // centre.
  const POINT start = in.Point();
  const POINT end = in.Point();
  if (!in.ok()) return;
  AttributesIfNeeded(true);
  if (m_FigureState == 0) {
    FigureBegin();
    m_FigureState = 2;
  }
  const double cx = (double(box.left) + box.right) / 2;
  const double cy = (double(box.top) + box.bottom) / 2;
  const auto angle = [&](const POINT& p) {
    const double dx = p.x - cx, dy = p.y - cy;
    if (dx == 0) return dy > 0 ? kPi / 2 : -kPi / 2;
    // Scaling first gives the angle as seen in document units, where the axes may be stretched
    // differently. Offsets 10 and 10 with scales 1 and 2 give atan2(20, 10) = 1.107, not 0.785.
    return std::atan2(dy * m_YScale, dx * m_XScale);
  };
  const double startAngle = angle(start), endAngle = angle(end);
  const CDoublePoint c = Map(cx, cy);
  const CDoublePoint topLeft = Map(box.left, box.top);
  const double rx = c.x - topLeft.x, ry = c.y - topLeft.y;
  const CDoublePoint from(c.x + rx * std::cos(startAngle), c.y + ry * std::sin(startAngle));
  // The record joins the current point to the arc's start with a line; the tolerance avoids a
  // segment of practically no length when they already meet.
  if (std::fabs(from.x - m_Current.x) >= 0.00001 || std::fabs(from.y - m_Current.y) >= 0.00001) Line(m_Current, from);
  CArcPrimitive arc;
  arc.m_P1 = topLeft;
  arc.m_P2 = Map(box.right, box.bottom);
  arc.m_StartAngle = startAngle;
  arc.m_EndAngle = endAngle;
  AddArc(arc);
  // The next line or arc continues from the arc's end, which has to be computed because the
  // record's end point is only a direction.
  m_Current = CDoublePoint(c.x + rx * std::cos(endAngle), c.y + ry * std::sin(endAngle));
}

void CEmfImporter::EndPathWithout(std::int32_t CAttributePrimitive::*off, int closed) {
  // The member pointer picks the attribute to suppress. It is zeroed just long enough to be
  // emitted for this path and then restored, and the flag is cleared at the end because the
  // attributes last emitted are no longer the current ones.
  const std::int32_t kept = m_Attributes.*off;
  m_Attributes.*off = 0;
  EmitAttributes();
  FigureEnd(closed);
  m_Attributes.*off = kept;
  m_InPath = 0;
  m_FigureState = 0;
  m_AttributesEmitted = 0;
}

void CEmfImporter::Poly(DWORD type, const BYTE* record, DWORD size, bool small) {
  EmfReader in(record, size);
  in.Seek(24);
  const DWORD count = in.U32();
  // The count comes from the file, so it is checked against the record before the vector is
  // allocated. A point is two 16-bit or two 32-bit numbers.
  if (!in.ok() || !in.Fits(in.pos(), count, small ? 4 : 8)) return;
  std::vector<POINT> points(count);
  for (POINT& p : points) p = small ? in.Point16() : in.Point();

  // The type is a 16-bit code even for wide records, as PlayRecord has translated it; small alone
  // tells how points are stored.
  if (type == EMR_POLYLINETO16) {
    if (points.empty()) return;
    AttributesIfNeeded(true);
    if (m_FigureState == 0) FigureBegin();
    m_FigureState = 2;
    for (const POINT& p : points) {
      const CDoublePoint to = Map(p.x, p.y);
      Line(m_Current, to);
      m_Current = to;
    }
    return;
  }
  if (type == EMR_POLYBEZIERTO16) {
    AttributesIfNeeded(true);
    // Each curve takes three points, two controls and an end, and starts where the last one ended.
    // Seven points make two curves and the seventh is ignored.
    for (std::size_t i = 0; i + 3 <= points.size(); i += 3) {
      CBezierPrimitive bezier;
      bezier.m_P0 = m_Current;
      bezier.m_P1 = Map(points[i].x, points[i].y);
      bezier.m_P2 = Map(points[i + 1].x, points[i + 1].y);
      bezier.m_P3 = Map(points[i + 2].x, points[i + 2].y);
      AddBezier(bezier);
      m_Current = bezier.m_P3;
    }
    return;
  }
  const bool polygon = type == EMR_POLYGON16;
  // Polygons and polylines do not use the current point, so they never join a figure already open.
  CloseOpenFigure();
  AttributesIfNeeded(true);
  FigureBegin();
  for (std::size_t i = 1; i < points.size(); ++i)
    Line(Map(points[i - 1].x, points[i - 1].y), Map(points[i].x, points[i].y));
  if (polygon && !points.empty()) {
    const POINT& first = points.front();
    const POINT& last = points.back();
    // A polygon's last side is implied in the record; it is added unless the points already return
    // to the first one.
    if (first.x != last.x || first.y != last.y) Line(Map(last.x, last.y), Map(first.x, first.y));
  }
  FigureEnd(polygon ? 1 : 0);
}

void CEmfImporter::PolyPolygon(const BYTE* record, DWORD size, bool small) {
  EmfReader in(record, size);
  in.Seek(24);
  const DWORD polygons = in.U32();
  const DWORD total = in.U32();
  if (!in.ok() || !in.Fits(in.pos(), polygons, 4)) return;
  std::vector<DWORD> counts(polygons);
  // The sum is 64 bits wide, so many large counts cannot wrap round to a small total and pass the
  // check below.
  std::uint64_t sum = 0;
  for (DWORD& count : counts) sum += (count = in.U32());
  // Every polygon's points lie in the record's point array.
  if (sum > total || !in.Fits(in.pos(), total, small ? 4 : 8)) return;
  CloseOpenFigure();
  AttributesIfNeeded(true);
  // All polygons share one figure, so that they are filled as one shape and an inner one can act
  // as a hole.
  FigureBegin();
  for (const DWORD count : counts) {
    // Starts afresh for each polygon, and the first point is only stored, so no line runs from one
    // polygon to the next.
    CDoublePoint previous;
    for (DWORD i = 0; i < count; ++i) {
      const POINT p = small ? in.Point16() : in.Point();
      const CDoublePoint point = Map(p.x, p.y);
      if (i != 0) Line(previous, point);
      previous = point;
    }
  }
  FigureEnd(1);
}

void CEmfImporter::Blit(DWORD type, const BYTE* record, DWORD size) {
  EmfReader in(record, size);
  LONG xDest = 0, yDest = 0, cxDest = 0, cyDest = 0;
  DWORD offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
  if (type == EMR_STRETCHDIBITS) {
    if (size < kStretchDibitsSize) return;
    in.Seek(24);
    xDest = in.I32();
    yDest = in.I32();
    in.Seek(48);
    offBmi = in.U32();
    cbBmi = in.U32();
    offBits = in.U32();
    cbBits = in.U32();
    in.Seek(72);
    cxDest = in.I32();
    cyDest = in.I32();
  } else {
    if (size < (type == EMR_STRETCHBLT ? kStretchBltSize : kBitBltSize)) return;
    in.Seek(24);
    xDest = in.I32();
    yDest = in.I32();
    cxDest = in.I32();
    cyDest = in.I32();
    in.Seek(84);
    offBmi = in.U32();
    cbBmi = in.U32();
    offBits = in.U32();
    cbBits = in.U32();
  }
  if (!in.ok()) return;

  CBitmapPrimitive bitmap;
  bitmap.m_P1 = Map(xDest, yDest);
  // The far corner is measured from the near one truncated to whole units: x 10.7 with width 100
  // and scale 2 gives 210, not 210.7.
  bitmap.m_P2 = CDoublePoint(std::trunc(bitmap.m_P1.x) + cxDest * m_XScale,
                             std::trunc(bitmap.m_P1.y) + cyDest * m_YScale);

  if (offBmi != 0 && offBits != 0) {
    DibLayout layout;
    if (!Inside(offBmi, cbBmi, size) || !Inside(offBits, cbBits, size) ||
        !ValidateDib(record + offBmi, cbBmi, cbBits, &layout) || !IsPictureSizeAllowed(layout.width, layout.height))
      return;
    const std::size_t rows = static_cast<std::size_t>(layout.height);
    const BYTE* bits = record + offBits;
    const bool runLength = layout.compression == BI_RLE8 || layout.compression == BI_RLE4;
    if (runLength) {
      // A compressed picture becomes its decoded rows, one byte per pixel;
      // the stream has already been checked to be able to fill them.
      std::vector<BYTE> decoded;
      if (!RleToIndexes(layout, bits, cbBits, decoded)) return;
      // The open figure is ended only once the rows have decoded, so a picture that is skipped
      // leaves the drawing state untouched. The uncompressed branch keeps the same order.
      CloseOpenFigure();
      bitmap.m_Pixels.reset(static_cast<std::uint8_t*>(std::malloc(decoded.size())));
      if (bitmap.m_Pixels == nullptr) throw std::bad_alloc();
      std::memcpy(bitmap.m_Pixels.get(), decoded.data(), decoded.size());
      bitmap.m_PixelBytes = decoded.size();
      bitmap.m_RowBytes = static_cast<std::int32_t>(decoded.size() / rows);
      bitmap.m_BitsPerPixel = 8;
    } else {
      // The row length comes from the byte count, not the width, so it includes the padding: 48
      // bytes over 3 rows give 16, where five 24-bit pixels need only 15.
      const std::size_t rowBytes = layout.topDown ? cbBits / rows
                                                  : static_cast<std::size_t>(RoundToInt(double(cbBits) / double(rows)));
      // Rounding may claim more than the bits hold.
      if (rowBytes == 0 || rowBytes > cbBits / rows || rowBytes > INT_MAX) return;
      CloseOpenFigure();
      const std::size_t pixelBytes = rowBytes * rows;
      bitmap.m_Pixels.reset(static_cast<std::uint8_t*>(std::malloc(pixelBytes)));
      if (bitmap.m_Pixels == nullptr) throw std::bad_alloc();
      // The primitive wants its rows top-down. A bottom-up bitmap is copied in reverse, its last
      // stored row first.
      if (layout.topDown) {
        std::memcpy(bitmap.m_Pixels.get(), bits, pixelBytes);
      } else {
        for (std::size_t row = 0; row < rows; ++row)
          std::memcpy(bitmap.m_Pixels.get() + row * rowBytes, bits + (rows - 1 - row) * rowBytes, rowBytes);
      }
      bitmap.m_PixelBytes = pixelBytes;
      bitmap.m_RowBytes = static_cast<std::int32_t>(rowBytes);
      bitmap.m_BitsPerPixel = layout.bitCount;
    }
    bitmap.m_Width = layout.width;
    bitmap.m_Height = layout.height;
    if (layout.bitCount < 16) {
      // A colour count of 0 stands for the full table: 4 bits per pixel give 1 << 4 = 16 entries,
      // and so 8 + 8 × 16 = 136 bytes.
      const std::size_t entries = layout.colorCount > 0 ? static_cast<std::size_t>(layout.colorCount)
                                                        : std::size_t{1} << layout.bitCount;
      const std::size_t tableBytes = 8 + 8 * entries;
      // Zeroed memory already supplies the seed and the flag word, so of the table's head only the
      // entry count is written.
      bitmap.m_ColorTable.reset(static_cast<std::uint8_t*>(std::calloc(tableBytes, 1)));
      if (bitmap.m_ColorTable == nullptr) throw std::bad_alloc();
      std::uint8_t* table = bitmap.m_ColorTable.get();
      const auto put = [](std::uint8_t* at, unsigned value) {
        const WORD word = static_cast<WORD>(value);
        std::memcpy(at, &word, sizeof word);
      };
      put(table + 6, static_cast<unsigned>(entries - 1));
      for (std::size_t i = 0; i < entries; ++i) {
        // Entries the bitmap does not supply become black, so every index the table promises has a
        // colour.
        const RGBQUAD colour = i < layout.colors.size() ? layout.colors[i] : RGBQUAD{0, 0, 0, 0};
        std::uint8_t* entry = table + 8 + 8 * i;
        put(entry, static_cast<unsigned>(i));
        // Multiplying by 257 repeats the byte, 0x80 becoming 0x8080, which spreads 0–255 over the
        // full 16 bits. As both bytes are equal, the table's big-endian order needs no swap.
        put(entry + 2, colour.rgbRed * 257u);
        put(entry + 4, colour.rgbGreen * 257u);
        put(entry + 6, colour.rgbBlue * 257u);
      }
      bitmap.m_ColorTableBytes = tableBytes;
    }
    AddBitmap(bitmap);
    return;
  }

  // A blit without a bitmap fills its rectangle with the brush.
  CloseOpenFigure();
  // A separate set of attributes makes the rectangle solid and without an outline while
  // m_Attributes stays as selected. The flag is cleared afterwards so that the next figure emits
  // the selected ones again.
  CAttributePrimitive fill;
  fill.m_FillForeground = m_Attributes.m_FillForeground;
  fill.m_FillBackground = m_Attributes.m_FillBackground;
  fill.m_LineColor = m_Attributes.m_LineColor;
  fill.m_FillPattern = 1;
  fill.m_LineWeight = m_Attributes.m_LineWeight;
  fill.m_LinePattern = 0;
  SetAttributes(fill);
  m_AttributesEmitted = 0;
  const CDoublePoint& p1 = bitmap.m_P1;
  const CDoublePoint& p2 = bitmap.m_P2;
  FigureBegin();
  Line(p1, CDoublePoint(p2.x, p1.y));
  Line(CDoublePoint(p2.x, p1.y), p2);
  Line(p2, CDoublePoint(p1.x, p2.y));
  Line(CDoublePoint(p1.x, p2.y), p1);
  FigureEnd(1);
}

void CEmfImporter::Text(CDC* screen, DWORD type, const BYTE* record, DWORD size) {
  if (size < kExtTextOutSize) return;
  EmfReader in(record, size);
  in.Seek(8);
  const RECT bounds = in.Rect();
  in.Seek(36);
  const POINT reference = in.Point();
  const DWORD chars = in.U32();
  const DWORD offString = in.U32();
  const DWORD options = in.U32();
  if (!in.ok()) return;
  const bool wide = type == EMR_EXTTEXTOUTW;
  // The length is computed in 64 bits, as doubling a large character count would wrap in 32.
  if (chars != 0 && !Inside(offString, std::uint64_t{chars} * (wide ? 2 : 1), size)) return;

  if (!wide) {
    m_TextTemplate.m_Text.reset(static_cast<char*>(std::malloc(std::size_t{chars} + 1)));
    if (m_TextTemplate.m_Text == nullptr) throw std::bad_alloc();
    if (chars != 0) std::memcpy(m_TextTemplate.m_Text.get(), record + offString, chars);
    m_TextTemplate.m_Text.get()[chars] = '\0';
  } else if (chars == 0) {
    // A null text, unlike an empty string, sends the record on to the opaque background branch
    // below. The byte form allocates even for no characters, so it does not get there.
    m_TextTemplate.m_Text.reset();
  } else {
    // Two bytes for each unit leave room for double-byte ANSI pages, and one more holds the
    // terminator: 10 characters get 21 bytes.
    const std::size_t capacity = std::size_t{chars} * 2 + 1;
    m_TextTemplate.m_Text.reset(static_cast<char*>(std::malloc(capacity)));
    if (m_TextTemplate.m_Text == nullptr) throw std::bad_alloc();
    ToAnsi(record + offString, chars, m_TextTemplate.m_Text.get(), static_cast<int>(std::min<std::size_t>(capacity, INT_MAX)));
  }
  CloseOpenFigure();

  if (m_TextTemplate.m_Text != nullptr) {
    // In text mode the metrics come back in pixels, which the dpi below converts.
    screen->SetMapMode(MM_TEXT);
    int dpi = screen->GetDeviceCaps(LOGPIXELSY);
    if (dpi <= 0) dpi = 96;
    CFont font;
    const BYTE style = m_TextTemplate.m_Style;
    TEXTMETRIC metrics{};
    // The font is made only to measure its ascent; 12 points at 96 dpi ask for a height of 16
    // pixels. If it cannot be made, the metrics stay zero and the anchor keeps the reference
    // height.
    if (font.CreateFont(TruncToInt(double(m_TextTemplate.m_Size) * dpi / 72), 0, 0, 0,
                        (style & kTextBold) != 0 ? FW_BOLD : FW_NORMAL, (style & kTextItalic) != 0,
                        (style & kTextUnderline) != 0, (style & kTextStrikeOut) != 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                        m_TextTemplate.m_FaceName)) {
      CFont* previous = screen->SelectObject(&font);
      screen->GetTextMetrics(&metrics);
      // The old font goes back before the new one is destroyed, because GDI does not delete a font
      // that is still selected.
      if (previous != nullptr) screen->SelectObject(previous);
    }
    m_TextTemplate.m_Anchor =
        CDoublePoint(reference.x * m_XScale, reference.y * m_YScale + metrics.tmAscent * 254.0 / dpi);
    AddText(m_TextTemplate);
    return;
  }
  if (bounds.right - double(bounds.left) > 0 && bounds.bottom - double(bounds.top) > 0 && (options & ETO_OPAQUE) != 0) {
    CAttributePrimitive background;
    background.m_FillForeground = m_Attributes.m_FillBackground;
    background.m_FillBackground = m_Attributes.m_FillBackground;
    background.m_LineColor = 0;
    background.m_FillPattern = 1;
    background.m_LineWeight = 1;
    background.m_LinePattern = 0;
    SetAttributes(background);
    // The bounds are in device units, so they take the header scales and not those of the current
    // map mode. They include their last pixel, hence the 1 added below: 0 to 99 covers 100 pixels.
    const CDoublePoint lt(bounds.left * m_HeaderXScale, bounds.top * m_HeaderYScale);
    const CDoublePoint rb((bounds.right + 1.0) * m_HeaderXScale, (bounds.bottom + 1.0) * m_HeaderYScale);
    FigureBegin();
    Line(lt, CDoublePoint(rb.x, lt.y));
    Line(CDoublePoint(rb.x, lt.y), rb);
    Line(rb, CDoublePoint(lt.x, rb.y));
    Line(CDoublePoint(lt.x, rb.y), lt);
    FigureEnd(1);
    // If the selected attributes had been emitted, the background has just displaced them and they
    // are sent again. If not, the next figure sends them anyway.
    if (m_AttributesEmitted != 0) EmitAttributes();
  }
}
