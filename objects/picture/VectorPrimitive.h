// The drawing primitives the picture importers describe a picture with; the
// raster picture is made from the bitmap kind.
#pragma once

#include <cstddef>
#include <cstdint>

struct CDoublePoint;

// The base of every primitive: its kind code decides the record.
class CVectorPrimitive {
 public:
  explicit CVectorPrimitive(int kind) : m_Kind(kind) {}
  virtual ~CVectorPrimitive() = default;
  CVectorPrimitive(const CVectorPrimitive&) = delete;
  CVectorPrimitive& operator=(const CVectorPrimitive&) = delete;
  // Frees buffers the primitive owns; most kinds own none.
  virtual void Release() {}

  int m_Kind;
};

constexpr int kBitmapPrimitive = 5;

// Kind 5: pixel rows placed on a page rectangle. The two blocks are heap
// blocks (std::malloc) handed over to whoever builds a picture from them;
// the primitive never frees them. Their byte lengths travel with them so
// that the rows and the table can be checked against what is really there.
class CBitmapPrimitive : public CVectorPrimitive {
 public:
  CBitmapPrimitive() : CVectorPrimitive(kBitmapPrimitive) {}

  // Corners of the covered rectangle in page units.
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
  // Rows top-down, m_RowBytes apart (16 and 32 bits: width pixels apart).
  std::uint8_t* m_Pixels = nullptr;
  std::size_t m_PixelBytes = 0;
  // A colour table as the picture formats store it: a 32-bit seed, a 16-bit
  // flag word, a 16-bit entry count minus one, then eight-byte entries of a
  // 16-bit value and big-endian 16-bit red, green and blue.
  std::uint8_t* m_ColorTable = nullptr;
  std::size_t m_ColorTableBytes = 0;
  std::int32_t m_RowBytes = 0;
  std::int32_t m_Width = 0;
  std::int32_t m_Height = 0;
  std::int32_t m_BitsPerPixel = 0;
};
