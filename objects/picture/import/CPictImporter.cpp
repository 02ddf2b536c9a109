// The PICT reader's header, opcode walk and vector opcodes.
#include "objects/picture/import/CPictImporter.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/PatternBrushes.h"
#include "platform/base/CFile.h"
#include "platform/base/Exceptions.h"

namespace {

// Turns a PICT byte stream into figures, lines, arcs and text items on the base class's list.
// ReadFile loads the bytes and passes them to ReadBuffer, which fixes the scale and frame and then
// calls Interpret at each opcode; the returned length moves the walk forward. Drawing opcodes
// combine the current state (attribute template, pattern codes, pen position, last rectangle) with
// their own data, so opcodes must be taken in file order. Runs of connected lines share one open
// figure, which Interpret closes before an opcode that cannot continue it. Coordinates stay in
// picture units until they are multiplied by m_UnitFactor.
constexpr double kPictImporterPi = 3.1415926535;
constexpr std::size_t kHeaderBytes = 512;

// The table starts at number 2, so 3 gives index 1, "Geneva". Numbers 0, 1 and those above 16 get
// the placeholder name instead of an index outside the table.
const char* FontNameOfNumber(int number) {
  static const char* const kNames[] = {"NewYork", "Geneva",     "Monaco", "Venice",    "London",
                                       "Athens",  "SanFran",    "Toronto", "Cairo",    "LosAngeles",
                                       "Times",   "Helvetica", "Courier", "Symbol",   "Taliesin"};
  if (number >= 2 && number <= 16) return kNames[number - 2];
  return "UndefinedFont";
}

// Old-style QuickDraw colour values; false for any other value.
bool OldStyleColor(std::uint32_t value, COLORREF& color) {
  switch (value) {
    case 33: color = 0x000000; return true;
    case 205: color = 0x0000FF; return true;
    case 341: color = 0x00FF00; return true;
    case 409: color = 0xFF0000; return true;
    case 273: color = 0xFFFF00; return true;
    case 137: color = 0xFF00FF; return true;
    case 69: color = 0x00FFFF; return true;
    default: return false;
  }
}

// Opcodes start on even offsets, so an odd length gains a pad byte: 7 becomes 8, while 8 stays 8.
int Even(std::size_t length) { return static_cast<int>((length + 1) & ~std::size_t{1}); }

}  // namespace

CPictImporter::CPictImporter(double scale) : CVectorImporter(scale) {}

CPictImporter::~CPictImporter() = default;

// Reads past the end yield 0 instead of failing, here and in the wider readers, so a handler may
// read a field first and judge lengths separately.
unsigned CPictImporter::U8(std::size_t at) const { return at < m_Size ? m_Data[at] : 0u; }

unsigned CPictImporter::U16(std::size_t at) const {
  // Testing at against m_Size first keeps the subtraction from wrapping; at + 2 > m_Size could
  // overflow for a huge offset. Bytes are big-endian: 0x02 then 0xFF reads as 0x02FF.
  if (at >= m_Size || m_Size - at < 2) return 0;
  return (unsigned{m_Data[at]} << 8) | m_Data[at + 1];
}

std::uint32_t CPictImporter::U32(std::size_t at) const {
  // Each half is checked on its own, so a value cut after two bytes keeps its high half and has
  // zeros below.
  return (std::uint32_t{U16(at)} << 16) | U16(at + 2);
}

// Points are stored vertical coordinate first, which is why x comes from at + 2 and y from at.
CDoublePoint CPictImporter::PointAt(std::size_t at) const {
  return CDoublePoint(S16(at + 2) * m_UnitFactor, S16(at) * m_UnitFactor);
}

// Returns -1 if the file cannot be opened or read in full; otherwise the result is ReadBuffer's.
// An empty file is no error here: it arrives as size 0, for which ReadBuffer also accepts a null
// pointer. The vector outlives the call, as the walk reads straight from it.
int CPictImporter::ReadFile(const char* path) {
  std::vector<BYTE> bytes;
  try {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return -1;
    const DWORD length = file.GetLength();
    bytes.resize(length);
    if (length != 0 && file.Read(bytes.data(), length) != length) return -1;
  } catch (CFileException&) {
    return -1;
  }
  return ReadBuffer(bytes.data(), bytes.size());
}

// Returns -1 only for a null pointer with a size, or for a size too large. A damaged or cut-off
// picture still returns 0 and keeps whatever was drawn before the walk stopped.
int CPictImporter::ReadBuffer(const BYTE* data, std::size_t size) {
  // Every length an opcode derives is held in an int.
  if ((data == nullptr && size != 0) || size > static_cast<std::size_t>(INT_MAX / 2)) return -1;

  m_FillPatternCode = m_BackPatternCode = m_PenPatternCode = 1;
  m_FigureOpen = 0;
  m_AttributeTemplate.m_FillForeground = 0;
  m_AttributeTemplate.m_LineColor = 0;
  m_AttributeTemplate.m_FillBackground = 0xFFFFFFFF;
  m_AttributeTemplate.m_FillPattern = 0;
  {
    // One picture unit per screen pixel.
    CPageContext context;
    m_UnitFactor = 1.0 / context.GetPixelsPerUnitX();
  }

  // Clears the borrowed pointer and size on every way out, including an exception thrown while a
  // text item is built, so the importer never keeps pointing into a buffer that the caller may
  // free.
  struct Walk {
    CPictImporter* self;
    ~Walk() {
      self->m_Data = nullptr;
      self->m_Size = 0;
    }
  } walk{this};
  m_Data = data;
  m_Size = size;

  // Too short to hold the frame: a picture with nothing in it.
  if (size < kHeaderBytes + 10) return 0;

  std::size_t position = kHeaderBytes + 12;
  if (U16(524) == 0x02FF) {
    position = 552;
    if (U16(528) == 0xFFFE) {
      // An extended header gives the resolution its units are drawn at; a
      // resolution of 0 says nothing and keeps the screen's.
      const unsigned resolution = U16(532);
      // The factor becomes tenths of a millimetre per dot, with 254 of them to the inch: a
      // resolution of 300 gives about 0.847. A resolution of 72 keeps the screen factor set above.
      if (resolution != 72 && resolution != 0) m_UnitFactor = 254.0 / resolution;
      position = 550;
    }
  }
  // The file stores top, left, bottom, right from offset 514 on, but the arguments go in as left,
  // right, top, bottom. This must follow the resolution check, because it uses the final factor.
  m_Frame = CDoubleRect(S16(516) * m_UnitFactor, S16(520) * m_UnitFactor, S16(514) * m_UnitFactor,
                        S16(518) * m_UnitFactor);

  // The first test is needed because a padded length can step one byte past the end, where size -
  // position would wrap to a huge value.
  while (position < size && size - position >= 2) {
    const int advance = Interpret(static_cast<WORD>(U16(position)), position);
    // 0 means the opcode's bytes are not all there, and a negative value is the end-of-picture
    // opcode; both simply end the walk. Other results are at least 2, so the loop always moves
    // forward.
    if (advance <= 0) break;
    position += static_cast<std::size_t>(advance);
  }
  // A picture cut short may leave its last run of lines open.
  EndOpenFigure();
  return 0;
}

// Attributes go out before the figure begins, and this is the only place where a run of lines
// emits them. A change of pen or colour therefore shows only because Interpret has ended the run
// before it.
void CPictImporter::StartLineFigure() {
  SetAttributes(m_AttributeTemplate);
  BeginFigure(m_BeginFigureTemplate);
  m_FigureOpen = 1;
}

// newFigure starts a figure without ending an open one; callers rely on Interpret having closed it
// already. The pen is left at the end point, which is where opcodes 0x21 and 0x23 go on from.
void CPictImporter::LineFigureTo(const CDoublePoint& from, const CDoublePoint& to, bool newFigure) {
  if (newFigure || m_FigureOpen == 0) StartLineFigure();
  EmitLine(from, to);
  m_PenX = to.x;
  m_PenY = to.y;
}

void CPictImporter::EmitLine(const CDoublePoint& from, const CDoublePoint& to) {
  m_LineTemplate.m_P1 = from;
  m_LineTemplate.m_P2 = to;
  AddLine(m_LineTemplate);
}

void CPictImporter::EndOpenFigure() {
  if (m_FigureOpen == 0) return;
  EndFigure(m_EndFigureTemplate);
  m_FigureOpen = 0;
}

// Emits the attributes for one drawing mode: 0 outlines, 1 uses the pen pattern, 2 the back
// pattern with the colours exchanged, 4 the fill pattern. Mode 3 emits nothing and returns false.
// saved is filled in whatever the mode, and the caller must pass it to RestoreMode with the same
// polygon flag, or the pattern and the zeroed line weight would leak into later figures.
bool CPictImporter::ApplyMode(int mode, bool polygon, SavedMode& saved) {
  CAttributePrimitive& a = m_AttributeTemplate;
  saved = SavedMode{a.m_FillPattern, a.m_LineWeight};
  switch (mode) {
    case 0:
      a.m_FillPattern = 0;
      SetAttributes(a);
      return true;
    case 1:
      a.m_FillPattern = m_PenPatternCode;
      if (polygon) a.m_LineWeight = 0;
      SetAttributes(a);
      return true;
    case 2:
      // The exchange lasts only for the SetAttributes call. The second swap puts the template's
      // colours back, which matters because RestoreMode restores the pattern and weight but not
      // the colours.
      std::swap(a.m_FillForeground, a.m_FillBackground);
      a.m_FillPattern = m_BackPatternCode;
      if (polygon) a.m_LineWeight = 0;
      SetAttributes(a);
      std::swap(a.m_FillForeground, a.m_FillBackground);
      return true;
    case 4:
      a.m_FillPattern = m_FillPatternCode;
      if (polygon) a.m_LineWeight = 0;
      SetAttributes(a);
      return true;
    default:
      return false;
  }
}

// Restores the template only and emits nothing. The attributes last emitted stay in force until
// the next SetAttributes call, which the same-shape arcs depend on.
void CPictImporter::RestoreMode(const SavedMode& saved, bool polygon) {
  m_AttributeTemplate.m_FillPattern = saved.fillPattern;
  if (polygon) m_AttributeTemplate.m_LineWeight = saved.lineWeight;
}

// Keeps the rectangle in raw picture units for later same-shape opcodes. Rectangles, ovals and
// arcs share it, so an oval 0x50 followed by 0x38 outlines a rectangle with the oval's bounds.
void CPictImporter::ReadLastRect(std::size_t at) {
  m_LastRectTop = static_cast<std::int16_t>(S16(at));
  m_LastRectLeft = static_cast<std::int16_t>(S16(at + 2));
  m_LastRectBottom = static_cast<std::int16_t>(S16(at + 4));
  m_LastRectRight = static_cast<std::int16_t>(S16(at + 6));
}

// The caller must already have checked that count bytes at textAt lie in the buffer, since the
// copy itself is unchecked. length is the opcode's whole unpadded size; it is returned rounded up
// to even, so callers can return this result directly as their advance.
int CPictImporter::TextItem(std::size_t textAt, int count, const CDoublePoint& anchor, int length) {
  HeapBlock<char> text(static_cast<char*>(std::malloc(static_cast<std::size_t>(count) + 1)));
  if (!text) AfxThrowMemoryException();
  if (count > 0) std::memcpy(text.get(), m_Data + textAt, static_cast<std::size_t>(count));
  text.get()[count] = '\0';
  m_TextTemplate.m_Text = std::move(text);
  m_TextTemplate.m_Anchor = anchor;
  m_TextTemplate.m_Color = m_AttributeTemplate.m_FillForeground;
  AddText(m_TextTemplate);
  // A buffer the list could not take is not carried to the next item.
  m_TextTemplate.m_Text.reset();
  return Even(static_cast<std::size_t>(length));
}

// Returns the bytes to step over, counted from the opcode itself and padded to even; 0 if the data
// is cut short, and -1 at the end of the picture. Handlers compare left, which includes the two
// opcode bytes, with the size they need before they change any state.
int CPictImporter::Interpret(WORD opcode, std::size_t position) {
  if (m_FigureOpen != 0 && opcode != 0x21 && opcode != 0x23 && opcode != 0xA1) EndOpenFigure();
  if (position >= m_Size) return 0;
  const std::size_t left = m_Size - position;
  const std::size_t data = position + 2;
  // Steps over an opcode whose whole length is known; 0 when the bytes are
  // not all there.
  auto skip = [&](std::size_t length) { return length <= left ? Even(length) : 0; };
  // The length of an opcode whose size field (of fieldBytes at the start of
  // its data) counts the bytes after it, or itself when countsItself.
  auto sized = [&](int fieldBytes, bool countsItself) -> std::size_t {
    // SIZE_MAX is larger than any left, so skip, or a caller's own comparison, treats a missing
    // size field as cut-off data. With a two-byte field holding 10, the length is 12 if the field
    // counts itself and 14 if not.
    if (left < 2 + static_cast<std::size_t>(fieldBytes)) return SIZE_MAX;
    const std::size_t field = fieldBytes == 4 ? U32(data) : U16(data);
    return countsItself ? 2 + field : 2 + static_cast<std::size_t>(fieldBytes) + field;
  };

  switch (opcode) {
    case 0x00: case 0x1C: case 0x1E: case 0x3D: case 0x3E: case 0x3F:
    case 0x48: case 0x49: case 0x4A: case 0x4B: case 0x4C: case 0x4D: case 0x4E: case 0x4F:
    case 0x5D: case 0x5E: case 0x5F:
    case 0x78: case 0x79: case 0x7A: case 0x7B: case 0x7C: case 0x7D: case 0x7E: case 0x7F:
    case 0x88: case 0x89: case 0x8A: case 0x8B: case 0x8C: case 0x8D: case 0x8E: case 0x8F:
    case 0x17: case 0x18: case 0x19:
      return 2;
    case 0x01:
    case 0x75: case 0x76: case 0x77:
    case 0x85: case 0x86: case 0x87:
      return skip(sized(2, true));
    case 0x02: case 0x09: case 0x0A: {
      // Two opcode bytes and eight pattern bytes; the matcher gets a bare pointer, so the bounds
      // have to be settled here.
      if (left < 10) return 0;
      const int code = MatchHatchPattern(m_Data + data);
      (opcode == 0x02 ? m_BackPatternCode : opcode == 0x09 ? m_PenPatternCode : m_FillPatternCode) = code;
      return 10;
    }
    case 0x03: {
      if (left < 4) return 0;
      // A number supplies a name only while the face is still empty, so it does not replace a name
      // set by opcode 0x2C.
      if (m_TextTemplate.m_FaceName[0] == '\0') {
        std::strcpy(m_TextTemplate.m_FaceName, FontNameOfNumber(static_cast<int>(U16(data))));
      }
      return 4;
    }
    case 0x04: {
      if (left < 3) return 0;
      const unsigned s = U8(data);
      // The low three bits stay in place and the upper five move up by one, leaving bit 3 clear:
      // 0x09 becomes 0x11. The top bit moves out of the byte and is dropped by the cast.
      m_TextTemplate.m_Style = static_cast<BYTE>((s & 7) | ((s & 0xF8) * 2));
      return 4;
    }
    case 0x05: case 0x08: case 0x15: case 0x16: case 0x02FF:
      return skip(4);
    case 0x06: case 0x0B: case 0x6D: case 0x6E: case 0x6F: case 0x0200:
      return skip(6);
    case 0x07: {
      if (left < 6) return 0;
      const double height = U16(data) * m_UnitFactor;
      // A pen thinner than half a document unit would round to 0, so it is raised to 1. A height
      // of exactly 0 stays 0.
      int weight = RoundToInt(height);
      if (height != 0.0 && weight == 0) weight = 1;
      m_AttributeTemplate.m_LineWeight = weight;
      return 6;
    }
    case 0x0C: {
      if (left < 6) return 0;
      m_Offset.x -= S16(data) * m_UnitFactor;
      m_Offset.y -= S16(data + 2) * m_UnitFactor;
      return 6;
    }
    case 0x0D: {
      if (left < 4) return 0;
      // The divisor equals 254 / 72, so with a stated resolution the result is size * 72 /
      // resolution, cut toward zero: 51 at 300 gives 12.
      m_TextTemplate.m_Size = static_cast<std::int32_t>(S16(data) * m_UnitFactor / 3.5277777777777777);
      return 4;
    }
    case 0x0E: case 0x0F: {
      if (left < 6) return 0;
      COLORREF color = 0;
      // Values outside the old-style set (whiteColor among them) keep the colour.
      if (OldStyleColor(U32(data), color)) {
        if (opcode == 0x0E) {
          m_AttributeTemplate.m_FillForeground = color;
          m_AttributeTemplate.m_LineColor = color;
        } else {
          m_AttributeTemplate.m_FillBackground = color;
        }
      }
      return 6;
    }
    case 0x10: case 0x35: case 0x36: case 0x37:
    case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: case 0x45: case 0x46: case 0x47:
    case 0x55: case 0x56: case 0x57:
      return skip(10);
    case 0x11:
      return skip(3);
    case 0x12: case 0x13: case 0x14: {
      if (left < 4) return 0;
      // Type 2 has a fixed length of 18 bytes. For other types the length is computed from the row
      // bytes, with their top bit masked off as a flag, and the difference between the bounds'
      // bottom and top.
      if (U16(data) == 2) return skip(18);
      if (left < 22) return 0;
      const std::size_t rowBytes = U16(data + 10) & 0x7FFF;
      const std::size_t rows = static_cast<std::size_t>(std::abs(S16(data + 16) - S16(data + 12)));
      return skip(2 + rowBytes * rows + 76);
    }
    case 0x1A: case 0x1B: {
      if (left < 8) return 0;
      // Each component is 16 bits wide and only its high byte is used: 0xFFFF, 0x8000, 0x0000
      // becomes RGB(255, 128, 0).
      const COLORREF color = RGB(static_cast<BYTE>(U8(data)), static_cast<BYTE>(U8(data + 2)), static_cast<BYTE>(U8(data + 4)));
      if (opcode == 0x1A) {
        m_AttributeTemplate.m_FillForeground = color;
        m_AttributeTemplate.m_LineColor = color;
      } else {
        m_AttributeTemplate.m_FillBackground = color;
      }
      return 8;
    }
    case 0x1D: case 0x1F:
      return skip(8);
    case 0x20: {
      if (left < 10) return 0;
      // Inside a text block, opened by comment 150 and closed by comment 151, this line is stepped
      // over without being drawn and without moving the pen.
      if (m_InTextBlock == 0) {
        const CDoublePoint from = PointAt(data);
        const CDoublePoint to = PointAt(data + 4);
        LineFigureTo(from, to, true);
      }
      return 10;
    }
    case 0x21: {
      if (left < 6) return 0;
      LineFigureTo(CDoublePoint(m_PenX, m_PenY), PointAt(data), false);
      return 6;
    }
    case 0x22: {
      if (left < 8) return 0;
      if (m_InTextBlock == 0) {
        const CDoublePoint from = PointAt(data);
        // The offsets are signed bytes, horizontal first, unlike the vertical-first point before
        // them: 0xFE moves two units left.
        const CDoublePoint to(from.x + static_cast<std::int8_t>(U8(data + 4)) * m_UnitFactor,
                              from.y + static_cast<std::int8_t>(U8(data + 5)) * m_UnitFactor);
        LineFigureTo(from, to, true);
      }
      return 8;
    }
    case 0x23: {
      if (left < 4) return 0;
      const CDoublePoint to(m_PenX + static_cast<std::int8_t>(U8(data)) * m_UnitFactor,
                            m_PenY + static_cast<std::int8_t>(U8(data + 1)) * m_UnitFactor);
      LineFigureTo(CDoublePoint(m_PenX, m_PenY), to, false);
      return 4;
    }
    case 0x24: case 0x25: case 0x26: case 0x27: case 0x2E: case 0x2F:
      return skip(sized(2, false));
    case 0x28: {
      if (left < 7) return 0;
      // Seven bytes are fixed: the opcode, a four-byte point and the count. The second check adds
      // the characters, so TextItem's copy stays inside the buffer. A count of 4 makes 11 bytes,
      // padded to 12.
      const int count = static_cast<int>(U8(data + 4));
      if (left < static_cast<std::size_t>(count) + 7) return 0;
      const CDoublePoint at = PointAt(data);
      m_PenX = at.x;
      m_PenY = at.y;
      return TextItem(data + 5, count, at, count + 7);
    }
    case 0x29: case 0x2A: {
      // The move is an unsigned byte, so it only goes right for 0x29 or down for 0x2A. It starts
      // at the previous anchor and not at the end of the previous text, because TextItem does not
      // advance the pen.
      if (left < 4) return 0;
      const int count = static_cast<int>(U8(data + 1));
      if (left < static_cast<std::size_t>(count) + 4) return 0;
      (opcode == 0x29 ? m_PenX : m_PenY) += U8(data) * m_UnitFactor;
      return TextItem(data + 2, count, CDoublePoint(m_PenX, m_PenY), count + 4);
    }
    case 0x2B: {
      if (left < 5) return 0;
      const int count = static_cast<int>(U8(data + 2));
      if (left < static_cast<std::size_t>(count) + 5) return 0;
      m_PenX += U8(data) * m_UnitFactor;
      m_PenY += U8(data + 1) * m_UnitFactor;
      return TextItem(data + 3, count, CDoublePoint(m_PenX, m_PenY), count + 5);
    }
    case 0x2C: {
      const std::size_t length = sized(2, false);
      if (length > left) return 0;
      // This cannot go below 0: sized gives at least 4 when the size field is present, and
      // SIZE_MAX has just been turned away. The three bytes before the name are a two-byte number
      // and the name's length, so a field of 8 leaves room for 5 characters.
      const std::size_t field = length - 4;
      if (field >= 3) {
        // The name is cut to what the record holds and to the face field.
        std::size_t nameLength = std::min<std::size_t>(U8(data + 4), field - 3);
        nameLength = std::min(nameLength, sizeof m_TextTemplate.m_FaceName - 1);
        std::memcpy(m_TextTemplate.m_FaceName, m_Data + data + 5, nameLength);
        m_TextTemplate.m_FaceName[nameLength] = '\0';
      }
      m_PenX = 0.0;
      m_PenY = 0.0;
      return Even(length);
    }
    case 0x2D:
      return skip(12);
    case 0x65: case 0x66: case 0x67:
      return skip(14);
    case 0x90: case 0x91: case 0x98: case 0x99: case 0x9A: case 0x9B:
      return BitmapOpcode(opcode, position);
    case 0x92: case 0x93: case 0x94: case 0x95: case 0x96: case 0x97:
    case 0x9C: case 0x9D: case 0x9E: case 0x9F:
    case 0xA2: case 0xA3: case 0xA4: case 0xA5: case 0xA6: case 0xA7:
    case 0xA8: case 0xA9: case 0xAA: case 0xAB: case 0xAC: case 0xAD: case 0xAE: case 0xAF:
      return skip(sized(2, false));
    case 0xA0: {
      if (left < 4) return 0;
      if (U16(data) == 151) m_InTextBlock = 0;
      return 4;
    }
    case 0xA1: {
      const std::size_t length = left < 6 ? SIZE_MAX : 6 + std::size_t{U16(data + 2)};
      if (length > left) return 0;
      if (U16(data) == 150) m_InTextBlock = 1;
      return Even(length);
    }
    case 0xFF:
      return -1;
    case 0x8200:
      return skip(sized(4, false));
    default:
      break;
  }
  // The switch has already taken codes such as 0x35 to 0x37, so these handlers see only the five
  // modes of each shape, 0 to 4. That is why they can ignore ApplyMode's result once they have
  // returned early for mode 3.
  if (opcode >= 0x30 && opcode <= 0x3C) return RectangleOpcode(opcode, position, left);
  if (opcode >= 0x50 && opcode <= 0x5C) return OvalOpcode(opcode, position, left);
  if (opcode >= 0x60 && opcode <= 0x6C) return ArcOpcode(opcode, position, left);
  if (opcode >= 0x70 && opcode <= 0x74) return PolygonOpcode(opcode, position, left);
  if (opcode >= 0x80 && opcode <= 0x84) return RegionOpcode(opcode, position, left);
  // Opcodes not listed, the reserved ones from 0xB0 on among them.
  return 2;
}

// Codes from 0x38 on carry no data and reuse the last rectangle: 0x39 is mode 1 with a length of
// 2, and 0x31 is the same mode with its own eight bytes. Afterwards the pen sits at the top left
// corner, where a following relative line or text item starts.
int CPictImporter::RectangleOpcode(WORD opcode, std::size_t position, std::size_t left) {
  const bool same = opcode >= 0x38;
  const int mode = opcode - (same ? 0x38 : 0x30);
  const std::size_t length = same ? 2 : 10;
  if (left < length) return 0;
  SavedMode saved{};
  if (mode == 3) return static_cast<int>(length);
  if (!same) ReadLastRect(position + 2);
  ApplyMode(mode, false, saved);
  const double l = m_LastRectLeft * m_UnitFactor, t = m_LastRectTop * m_UnitFactor;
  const double r = m_LastRectRight * m_UnitFactor, b = m_LastRectBottom * m_UnitFactor;
  BeginFigure(m_BeginFigureTemplate);
  EmitLine(CDoublePoint(l, t), CDoublePoint(r, t));
  EmitLine(CDoublePoint(r, t), CDoublePoint(r, b));
  EmitLine(CDoublePoint(r, b), CDoublePoint(l, b));
  EmitLine(CDoublePoint(l, b), CDoublePoint(l, t));
  EndFigure(m_EndFigureTemplate);
  m_PenX = l;
  m_PenY = t;
  RestoreMode(saved, false);
  return static_cast<int>(length);
}

// Draws the ellipse as two half arcs within one figure, 0 to pi and pi to 2 pi, both bounded by
// the same rectangle. Unlike a rectangle, it leaves the pen where it was.
int CPictImporter::OvalOpcode(WORD opcode, std::size_t position, std::size_t left) {
  const bool same = opcode >= 0x58;
  const int mode = opcode - (same ? 0x58 : 0x50);
  const std::size_t length = same ? 2 : 10;
  if (left < length) return 0;
  SavedMode saved{};
  if (mode == 3) return static_cast<int>(length);
  if (!same) ReadLastRect(position + 2);
  ApplyMode(mode, false, saved);
  m_ArcTemplate.m_P1 = CDoublePoint(m_LastRectLeft * m_UnitFactor, m_LastRectTop * m_UnitFactor);
  m_ArcTemplate.m_P2 = CDoublePoint(m_LastRectRight * m_UnitFactor, m_LastRectBottom * m_UnitFactor);
  BeginFigure(m_BeginFigureTemplate);
  m_ArcTemplate.m_StartAngle = 0.0;
  m_ArcTemplate.m_EndAngle = kPictImporterPi;
  AddArc(m_ArcTemplate);
  m_ArcTemplate.m_StartAngle = kPictImporterPi;
  m_ArcTemplate.m_EndAngle = 2 * kPictImporterPi;
  AddArc(m_ArcTemplate);
  EndFigure(m_EndFigureTemplate);
  RestoreMode(saved, false);
  return static_cast<int>(length);
}

int CPictImporter::ArcOpcode(WORD opcode, std::size_t position, std::size_t left) {
  const bool same = opcode >= 0x68;
  const std::size_t length = same ? 6 : 14;
  if (left < length) return 0;
  // The same-shape arcs draw with the attributes last emitted, whatever
  // their mode; of the plain ones only invert draws nothing.
  SavedMode saved{m_AttributeTemplate.m_FillPattern, m_AttributeTemplate.m_LineWeight};
  std::size_t angles = position + 2;
  if (!same) {
    if (opcode - 0x60 == 3) return static_cast<int>(length);
    ReadLastRect(position + 2);
    angles += 8;
    ApplyMode(opcode - 0x60, false, saved);
  }
  // Angles are whole degrees with 0 at the top, and subtracting 90 moves zero to the right-hand
  // side. A start of 0 with a sweep of 90 runs from -pi/2 to 0; a negative sweep puts the end
  // before the start.
  const double start = (S16(angles) - 90) * kPictImporterPi / 180;
  m_ArcTemplate.m_P1 = CDoublePoint(m_LastRectLeft * m_UnitFactor, m_LastRectTop * m_UnitFactor);
  m_ArcTemplate.m_P2 = CDoublePoint(m_LastRectRight * m_UnitFactor, m_LastRectBottom * m_UnitFactor);
  m_ArcTemplate.m_StartAngle = start;
  m_ArcTemplate.m_EndAngle = start + S16(angles + 2) * kPictImporterPi / 180;
  BeginFigure(m_BeginFigureTemplate);
  AddArc(m_ArcTemplate);
  EndFigure(m_EndFigureTemplate);
  RestoreMode(saved, false);
  return static_cast<int>(length);
}

int CPictImporter::PolygonOpcode(WORD opcode, std::size_t position, std::size_t left) {
  if (left < 4) return 0;
  const std::size_t polySize = U16(position + 2);
  const std::size_t length = polySize + 2;
  if (length > left) return 0;
  const int mode = opcode - 0x70;
  // The size counts its own two bytes, an eight-byte box and four bytes per point, so 22 means 3
  // points. The signed cast lets a size too small for the box come out negative, and such a
  // polygon is stepped over.
  const int n = (static_cast<int>(polySize) - 10) / 4;
  if (mode == 3 || n < 0) return Even(length);
  SavedMode saved{};
  ApplyMode(mode, true, saved);
  BeginFigure(m_BeginFigureTemplate);
  const std::size_t points = position + 14;
  // n points give n - 1 lines, and i + 1 < n also copes with n of 0 or 1, which leaves the figure
  // without lines.
  for (int i = 0; i + 1 < n; ++i) {
    EmitLine(PointAt(points + 4 * static_cast<std::size_t>(i)), PointAt(points + 4 * static_cast<std::size_t>(i + 1)));
  }
  EndFigure(m_EndFigureTemplate);
  RestoreMode(saved, true);
  return Even(length);
}

int CPictImporter::RegionOpcode(WORD opcode, std::size_t position, std::size_t left) {
  if (left < 4) return 0;
  const std::size_t rgnSize = U16(position + 2);
  const std::size_t length = rgnSize + 2;
  if (length > left) return 0;
  const int mode = opcode - 0x80;
  // A region shorter than its bounding box describes nothing.
  if (mode == 3 || rgnSize < 10) return Even(length);
  const std::size_t region = position + 2;
  std::vector<RegionPoint> outline;
  // A size of exactly 10 holds only the bounding box, so there are no scan lines to trace. The box
  // also stands in when tracing finds no points, which keeps outline non-empty for the back and
  // front calls below.
  if (rgnSize > 10) outline = TraceRegionOutline(region);
  if (outline.empty()) {
    const int top = S16(region + 2), l = S16(region + 4), bottom = S16(region + 6), r = S16(region + 8);
    outline = {{l, top}, {r, top}, {r, bottom}, {l, bottom}};
  }
  SavedMode saved{};
  ApplyMode(mode, false, saved);
  BeginFigure(m_BeginFigureTemplate);
  auto page = [&](const RegionPoint& p) { return CDoublePoint(p.x * m_UnitFactor, p.y * m_UnitFactor); };
  for (std::size_t i = 0; i + 1 < outline.size(); ++i) EmitLine(page(outline[i]), page(outline[i + 1]));
  // The points do not repeat the first one at the end, so this line closes the outline.
  EmitLine(page(outline.back()), page(outline.front()));
  EndFigure(m_EndFigureTemplate);
  RestoreMode(saved, false);
  return Even(length);
}

// Follows the scan lines' x pairs down and then back up, linking each line to the previous one
// through lastX. For pairs 0,10 at y 0 and again at y 20, the first line gives (0,0), (10,0); on
// the second the far end matches 10, giving (10,20), (0,20) and reversing the direction; the walk
// then returns to y 0 and stops.
std::vector<CPictImporter::RegionPoint> CPictImporter::TraceRegionOutline(std::size_t position) const {
  std::vector<RegionPoint> points;
  if (position >= m_Size || m_Size - position < 10) return points;
  const std::size_t end = position + std::min<std::size_t>(U16(position), m_Size - position);

  // The scan lines first, each kept only when its end mark lies inside the
  // region, so that tracing never reads past it.
  struct ScanLine {
    int y;
    std::size_t pairs;  // offset of the first x
    std::size_t count;  // x values before the mark
  };
  std::vector<ScanLine> lines;
  std::size_t at = position + 10;
  while (at + 2 <= end) {
    const unsigned y = U16(at);
    if (y == 0x7FFF) break;
    std::size_t x = at + 2;
    while (x + 2 <= end && U16(x) != 0x7FFF) x += 2;
    // A line whose end mark is missing is dropped, and whatever follows it is not read.
    if (x + 2 > end) break;
    lines.push_back(ScanLine{static_cast<std::int16_t>(y), at + 2, (x - at - 2) / 2});
    at = x + 2;
  }
  if (lines.empty()) return points;

  const int firstY = lines[0].y;
  int lastX = lines[0].count > 0 ? S16(lines[0].pairs) : 0;
  int s = 1;
  bool down = true;
  std::size_t i = 0;
  // Down and back up visits each line at most twice.
  for (std::size_t steps = 0; steps <= 2 * lines.size(); ++steps) {
    const ScanLine& line = lines[i];
    for (std::size_t k = 0; k + 1 < line.count; k += 2) {
      int near = S16(line.pairs + 2 * k), far = S16(line.pairs + 2 * k + 2);
      // s is the direction of travel along x, 1 to the right and -1 to the left, so near is always
      // the end met first.
      if (s < 0) std::swap(near, far);
      // An end matches if it equals lastX or lies one unit further in the direction of travel:
      // with lastX 10 and s 1, both 10 and 11 match. If neither end matches, the next pair on the
      // line is tried.
      if (near != lastX && near - lastX != s) {
        if (far != lastX && far - lastX != s) continue;
        // For a span of one unit or less only its second end is recorded, so narrow steps do not
        // add an extra corner.
        if (std::abs(far - near) > 1) points.push_back({far, line.y});
        points.push_back({near, line.y});
        lastX = near;
        s = -s;
      } else {
        if (std::abs(far - near) > 1) points.push_back({near, line.y});
        points.push_back({far, line.y});
        lastX = far;
      }
      break;
    }
    if (down && i + 1 < lines.size()) {
      ++i;
    } else {
      down = false;
      if (i == 0) break;
      --i;
    }
    // Reaching the first line's y again means the outline has come full circle; going on would
    // record that line twice.
    if (lines[i].y == firstY) break;
  }
  return points;
}
