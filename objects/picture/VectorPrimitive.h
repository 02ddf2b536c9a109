// The drawing primitives the picture importers describe a picture with: a
// flat list of lines, arcs, figures, texts, bitmaps and attributes in page
// units, which one converter turns into map objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/CDoublePoint.h"
#include "platform/base/WinTypes.h"

// Heap blocks (std::malloc) that travel between the readers, the primitives
// and the raster picture: whoever holds one frees it, once.
struct HeapBlockFree {
  void operator()(void* block) const { std::free(block); }
};
template <class T>
using HeapBlock = std::unique_ptr<T, HeapBlockFree>;

constexpr int kLinePrimitive = 0;
constexpr int kArcPrimitive = 1;
constexpr int kBeginFigurePrimitive = 2;
constexpr int kEndFigurePrimitive = 3;
constexpr int kTextPrimitive = 4;
constexpr int kBitmapPrimitive = 5;
constexpr int kAttributePrimitive = 6;
constexpr int kBezierPrimitive = 7;

// The base of every primitive: its kind code decides the record.
class CVectorPrimitive {
 public:
  explicit CVectorPrimitive(int kind) : m_Kind(kind) {}
  virtual ~CVectorPrimitive() = default;
  CVectorPrimitive(const CVectorPrimitive&) = delete;
  CVectorPrimitive& operator=(const CVectorPrimitive&) = delete;
  // Frees buffers the primitive owns as soon as they are no longer needed;
  // only the text kind owns one.
  virtual void Release() {}

  int m_Kind;
};

// Kind 0: a straight segment.
class CLinePrimitive : public CVectorPrimitive {
 public:
  CLinePrimitive() : CVectorPrimitive(kLinePrimitive) {}
  CDoublePoint m_P1;
  CDoublePoint m_P2;
};

// Kind 1: part of the ellipse inscribed in the box P1–P2, from the start to
// the end angle (radians from the positive x axis, x = cx + rx·cos a,
// y = cy + ry·sin a). A whole ellipse comes as two halves.
class CArcPrimitive : public CVectorPrimitive {
 public:
  CArcPrimitive() : CVectorPrimitive(kArcPrimitive) {}
  CDoublePoint m_P1;
  CDoublePoint m_P2;
  double m_StartAngle = 0.0;
  double m_EndAngle = 0.0;
};

// Kind 2: the next segment starts a new shape.
class CBeginFigurePrimitive : public CVectorPrimitive {
 public:
  CBeginFigurePrimitive() : CVectorPrimitive(kBeginFigurePrimitive) {}
};

// Kind 3: the figure ends; it is turned by the angle (radians) about the
// centre, and closed unless the flag says otherwise.
class CEndFigurePrimitive : public CVectorPrimitive {
 public:
  CEndFigurePrimitive() : CVectorPrimitive(kEndFigurePrimitive) {}
  double m_RotationAngle = 0.0;
  CDoublePoint m_RotationCenter;
  std::int32_t m_Closed = 1;
};

constexpr BYTE kTextBold = 1;
constexpr BYTE kTextItalic = 2;
constexpr BYTE kTextUnderline = 4;
constexpr BYTE kTextStrikeOut = 8;

// Kind 4: a line of text at an anchor point.
class CTextPrimitive : public CVectorPrimitive {
 public:
  CTextPrimitive() : CVectorPrimitive(kTextPrimitive) {}
  void Release() override { m_Text.reset(); }

  CDoublePoint m_Anchor;
  // Zero-terminated bytes; null once released.
  HeapBlock<char> m_Text;
  double m_Angle = 0.0;  // degrees
  BYTE m_Style = 0;      // kTextBold | kTextItalic | …
  std::int32_t m_Size = 12;  // points
  COLORREF m_Color = 0;
  char m_FaceName[256] = {};
  std::int32_t m_Alignment = -1;
  // Millimetres; 0 keeps the size in points.
  double m_WantedHeight = 0.0;
};

// Kind 5: pixel rows placed on a page rectangle. The primitive holds its two
// blocks until a raster picture takes them; their byte lengths travel with
// them so that the rows and the table can be checked against what is there.
class CBitmapPrimitive : public CVectorPrimitive {
 public:
  CBitmapPrimitive() : CVectorPrimitive(kBitmapPrimitive) {}

  // Corners of the covered rectangle.
  CDoublePoint m_P1;
  CDoublePoint m_P2;
  // Rows top-down, m_RowBytes apart.
  HeapBlock<std::uint8_t> m_Pixels;
  std::size_t m_PixelBytes = 0;
  // A colour table as the picture formats store it: a 32-bit seed, a 16-bit
  // flag word, a 16-bit entry count minus one, then eight-byte entries of a
  // 16-bit value and big-endian 16-bit red, green and blue.
  HeapBlock<std::uint8_t> m_ColorTable;
  std::size_t m_ColorTableBytes = 0;
  std::int32_t m_RowBytes = 0;
  std::int32_t m_Width = 0;
  std::int32_t m_Height = 0;
  std::int32_t m_BitsPerPixel = 0;
};

// Kind 6: the colours, fill and line of the figures that follow. A negative
// fill pattern −n is pattern n with the fill colours exchanged; line weight
// 0 draws no line and −1 the thinnest.
class CAttributePrimitive : public CVectorPrimitive {
 public:
  CAttributePrimitive() : CVectorPrimitive(kAttributePrimitive) {}
  COLORREF m_FillForeground = 0;
  COLORREF m_FillBackground = 0;
  COLORREF m_LineColor = 0;
  std::int32_t m_FillPattern = 0;
  std::int32_t m_LineWeight = 1;
  std::int32_t m_LinePattern = 1;
};

// Kind 7: a cubic Bezier from P0 to P3 with control points P1 and P2.
class CBezierPrimitive : public CVectorPrimitive {
 public:
  CBezierPrimitive() : CVectorPrimitive(kBezierPrimitive) {}
  CDoublePoint m_P0;
  CDoublePoint m_P1;
  CDoublePoint m_P2;
  CDoublePoint m_P3;
};
