// Device-independent bitmaps: header layouts, validation, conversion to and
// from 32-bit pixels, packed DIBs and .bmp file bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/PictureLimits.h"

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

// 'BM' as stored in bfType.
constexpr WORD kBitmapFileType = 0x4D42;

// On disk 14 bytes; in memory the struct has padding, so it is read and
// written field by field with the functions below, never copied whole.
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
constexpr std::size_t kBitmapFileHeaderSize = 14;

struct BITMAPINFOHEADER {
  DWORD biSize;  // 40
  LONG biWidth;
  LONG biHeight;  // negative for rows stored top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// The OS/2 form: 12 bytes, three-byte colour table entries.
struct BITMAPCOREHEADER {
  DWORD bcSize;  // 12
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

// Later header versions, read as far as their masks.
constexpr DWORD kBitmapV4HeaderSize = 108;
constexpr DWORD kBitmapV5HeaderSize = 124;

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};

// The classic shape for code that passes a header with its colour table;
// the table really runs on past bmiColors[0]. Keep the bytes in a buffer of
// their true length and check them with ValidateDibHeader before reading.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};


// What a checked header says, with its colour table copied out, so that it
// holds no pointer into the caller's bytes.
struct DibLayout {
  DWORD headerSize = 0;  // 12, 40, 108 or 124
  int width = 0;
  int height = 0;  // always positive
  bool topDown = false;
  int bitCount = 0;
  DWORD compression = BI_RGB;
  UINT usage = DIB_RGB_COLORS;
  LONG xPelsPerMeter = 0;
  LONG yPelsPerMeter = 0;
  // Channel masks for 16 and 32 bits (the 5-5-5 and 8-8-8 defaults for BI_RGB).
  DWORD redMask = 0;
  DWORD greenMask = 0;
  DWORD blueMask = 0;
  int colorCount = 0;              // colour table entries
  std::size_t colorTableBytes = 0;
  std::size_t infoBytes = 0;       // header, masks and colour table: where the bits begin in a packed DIB
  std::size_t stride = 0;          // bytes per row, padded to 32 bits
  std::size_t imageBytes = 0;      // stride * height, or the compressed size for RLE
  std::vector<RGBQUAD> colors;     // the table for DIB_RGB_COLORS
  std::vector<WORD> paletteIndexes;  // the table for DIB_PAL_COLORS
};

// One colour channel held under a mask of a 16- or 32-bit pixel. A channel
// narrower than 8 bits widens by repeating its bits (5 bits v give
// v << 3 | v >> 2), so that 0 stays 0 and a full channel reads 255, as other
// programs decode them; wider ones scale with rounding. Write narrows to the
// nearest step, which gives back every value Read answers.
class DibChannel {
 public:
  explicit DibChannel(DWORD mask);
  std::uint32_t Read(DWORD pixel) const;
  DWORD Write(std::uint32_t value) const;

 private:
  int m_shift = 0;
  int m_bits = 0;
  DWORD m_max = 0;
};

// Checks a header and what follows it (masks, colour table) against
// infoBytes and fills the layout. Width and height must be non-zero within
// the limits above, planes 1, bit count 1, 4, 8, 16, 24 or 32, the
// compression one allowed for the bit count (RLE only bottom-up), the colour
// count at most 2^bits. For RLE a zero biSizeImage is taken as unknown.
bool ValidateDibHeader(const void* info, std::size_t infoBytes, UINT usage, DibLayout* out);
// The same, and the pixel bits must hold imageBytes. For RLE the bits must
// hold a non-zero biSizeImage; a zero one is taken as all of bitsBytes; and
// the stream must be able to fill the picture (RleStreamCanFill).
bool ValidateDib(const void* info, std::size_t infoBytes, std::size_t bitsBytes, DibLayout* out,
                 UINT usage = DIB_RGB_COLORS);

// A run-length stream paints at most 255 pixels with one two-byte run; the
// end-of-line and delta codes leave pixels unpainted more cheaply, so a
// stream may claim a few times what its runs can paint, and no more: a tiny
// stream that claims a huge picture is refused before anything is allocated.
constexpr std::uint64_t kMaxRlePixelsPerByte = 512;
bool RleStreamCanFill(std::int64_t width, std::int64_t height, std::size_t streamBytes);

// Decodes a run-length stream to one byte per pixel value, rows top-down,
// each padded to 32 bits; pixels the stream leaves are 0. False when the
// layout is not run-length or its stream cannot fill the picture.
bool RleToIndexes(const DibLayout& layout, const void* bits, std::size_t bitsBytes, std::vector<BYTE>& rows);

// Converts the bits to 0xFFRRGGBB pixels, rows top-down in the output
// whatever the DIB's order; out holds height rows of outStridePixels (at
// least width). DIB_PAL_COLORS tables index into palette. An index with no
// colour gives black; a malformed RLE stream stops cleanly and leaves the
// rest black. False when the arguments do not fit the layout.
bool DibToPixels(const DibLayout& layout, const void* bits, std::size_t bitsBytes, std::uint32_t* out,
                 int outStridePixels, const PALETTEENTRY* palette = nullptr, std::size_t paletteCount = 0);

// Converts pixels (0x??RRGGBB, rows top-down, strideP pixels apart) to DIB
// bits in the layout's format: the nearest table colour at 8 bits or fewer,
// the layout's masks at 16 and 32 bits. RLE and DIB_PAL_COLORS are not
// written. bits is resized to imageBytes.
bool PixelsToDib(const std::uint32_t* pixels, int strideP, const DibLayout& layout, std::vector<BYTE>& bits);
// The BI_RGB form: 16 bits are 5-5-5.
bool PixelsToDib(const std::uint32_t* pixels, int width, int height, int strideP, int bitCount, bool topDown,
                 const RGBQUAD* colorTable, int colorCount, std::vector<BYTE>& bits);

// A layout for new BI_RGB (or BI_BITFIELDS 5-6-5 / 8-8-8 at 16 / 32 bits)
// bits with the given colour table; nullopt outside the limits.
std::optional<DibLayout> MakeDibLayout(int width, int height, int bitCount, bool topDown, DWORD compression,
                                       const RGBQUAD* colorTable, int colorCount);
// A 40-byte header, masks and colour table for the layout.
std::vector<BYTE> DibInfoBytes(const DibLayout& layout);

// A packed DIB is a header, its masks and colour table and its bits in one
// block. The view points into the block it was parsed from.
struct PackedDibView {
  DibLayout layout;
  const BYTE* bits = nullptr;
  std::size_t bitsBytes = 0;
};
// Header, table and bits of a valid packed DIB; 0 when it is not valid.
std::size_t PackedDibSize(const void* packed, std::size_t bytes);
std::optional<PackedDibView> ParsePackedDib(const void* packed, std::size_t bytes);

bool ReadBitmapFileHeader(const BYTE* data, std::size_t size, BITMAPFILEHEADER* out);
void WriteBitmapFileHeader(const BITMAPFILEHEADER& header, BYTE out[kBitmapFileHeaderSize]);

// The packed DIB in a .bmp file's bytes (the header kept as stored, the bits
// moved to follow the colour table); nullopt when the file is not valid.
std::optional<std::vector<BYTE>> ReadBmpFile(const BYTE* data, std::size_t size);
// The bytes of a .bmp file for a packed DIB; empty when it is not valid.
std::vector<BYTE> WriteBmpFile(const void* packed, std::size_t bytes);
