// CImageImpl: a picture held as a packed DIB with an optional palette, the
// base of the format implementations behind CImageFile.
#pragma once

#include <cstddef>

#include "export/raster/CImagePalette.h"
#include "platform/base/CString.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/Dib.h"

class CDC;

class CImageImpl {
 public:
  // Flag bit: SetPixelRGB goes through the palette.
  static constexpr int kFlagPaletteColors = 1;
  static constexpr int kFlagsTrueColor = 2;
  static constexpr int kFlagsWithPalette = 3;

  CImageImpl() = default;
  virtual ~CImageImpl();
  CImageImpl(const CImageImpl&) = delete;
  CImageImpl& operator=(const CImageImpl&) = delete;

  virtual int IsInside(int x, int y) const;
  // An empty picture; flags < 0 choose 0 up to 8 bits, 2 above. Answers the
  // stride, 0 when no DIB could be made.
  virtual int Create(int width, int height, int bitCount, int flags);
  // y = 0 is the bottom row. -1 outside the picture or above 8 bits.
  virtual int GetPixelIndex(int x, int y) const;
  // 1, or 0 outside the picture.
  virtual int GetPixelRGB(int x, int y, BYTE* red, BYTE* green, BYTE* blue) const;
  virtual int SetPixelIndex(int x, int y, int index);
  virtual int SetPixelRGB(int x, int y, BYTE red, BYTE green, BYTE blue);
  virtual int Load(const char* fileName) { return 0; }
  virtual int Save(const char* fileName) { return 0; }

  // Adopts the palette object.
  int SetPaletteObject(CImagePalette* palette);
  // Missing green is taken from red, missing blue from green.
  int SetPaletteChannels(int count, const BYTE* red, const BYTE* green, const BYTE* blue);
  // count triples of red, green, blue.
  int SetPalette(int count, const BYTE* triples);
  // Takes the other's picture and palette, leaving it empty.
  void TakeOver(CImageImpl& other);

  // -1 for width or height: the picture's.
  int Draw(CDC* dc, int xDest, int yDest, int width = -1, int height = -1, int xSrc = 0, int ySrc = 0);
  // -1 for a destination size: the picture's; for a source size: the
  // picture's less the source origin. Transparent pixels are left alone.
  int StretchDraw(CDC* dc, int xDest, int yDest, int destWidth = -1, int destHeight = -1, int xSrc = 0,
                  int ySrc = 0, int srcWidth = -1, int srcHeight = -1);

  BYTE* GetBits() const { return m_bits; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetBitCount() const { return m_bitCount; }
  int GetFlags() const { return m_flags; }
  int GetStride() const { return static_cast<int>(m_stride); }
  const BITMAPINFOHEADER* GetDib() const { return reinterpret_cast<const BITMAPINFOHEADER*>(m_dib); }
  std::size_t GetDibSize() const { return m_dibBytes; }
  CImagePalette* GetPalette() const { return m_palette; }
  int GetTransparentIndex() const { return m_transparentIndex; }
  void SetTransparentIndex(int index) { m_transparentIndex = index; }
  int IsValid() const { return m_dib != nullptr; }

 protected:
  // Takes a movable block holding a packed DIB with a 40-byte header; false
  // (the block freed) when its rows do not fit in it.
  bool AdoptDib(HGLOBAL block);
  void FreePicture();
  // The DIB's colour table, for pictures of 8 bits or fewer.
  const RGBQUAD* ColorTable() const;
  int ColorTableCount() const;
  // Turns the table into palette indexes once a palette is attached.
  void UsePaletteIndexes();

  BYTE* m_bits = nullptr;
  int m_width = 0;
  int m_height = 0;
  int m_bitCount = 0;
  int m_flags = 0;
  std::size_t m_stride = 0;
  HGLOBAL m_hDib = nullptr;
  BYTE* m_dib = nullptr;
  std::size_t m_dibBytes = 0;
  int m_transparentIndex = -1;
  CImagePalette* m_palette = nullptr;
  // How 16-bit pixels hold their colours.
  DibChannel m_red{0};
  DibChannel m_green{0};
  DibChannel m_blue{0};
};

// A picture kept in a file.
class CFileImageImpl : public CImageImpl {
 public:
  explicit CFileImageImpl(const char* fileName) : m_fileName(fileName ? fileName : "") {}
  const CString& GetFileName() const { return m_fileName; }

 protected:
  // A non-empty name replaces the stored one.
  void TakeName(const char* fileName) {
    if (fileName && *fileName) m_fileName = fileName;
  }

  CString m_fileName;
};
