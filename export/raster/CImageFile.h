// CImageFile: a BMP, JPEG or GIF picture whose format implementation is
// chosen by a format code or by the file name's extension.
#pragma once

#include "export/raster/CImageImpl.h"
#include "platform/base/CObject.h"
#include "platform/base/CString.h"

class CBitmap;
class CDC;

class CImageFile : public CObject {
  DECLARE_DYNCREATE(CImageFile)
 public:
  static constexpr int kFormatNone = -1;
  static constexpr int kFormatBmp = 0;
  static constexpr int kFormatJpeg = 1;
  static constexpr int kFormatGif = 2;
  static constexpr int kFormatXpm = 3;
  static constexpr int kFormatPng = 4;

  CImageFile() = default;
  CImageFile(const char* fileName, int format);
  ~CImageFile() override;
  CImageFile(const CImageFile&) = delete;
  CImageFile& operator=(const CImageFile&) = delete;

  // The code of the text after the last dot, compared without regard to
  // case; -1 for no dot, a trailing dot or an extension not listed.
  static int FormatFromFileName(const char* fileName);

  // Loads the file (format -1: by its extension); the caller tests IsValid.
  void Open(const char* fileName, int format = kFormatNone);
  // Saves in the format (-1: by the name's extension), handing the picture
  // to a new implementation when the format changes. 1, or 0.
  int Save(const char* fileName, int format = kFormatNone);
  // A new device-dependent bitmap of the picture, or null.
  CBitmap* CreateBitmap();

  virtual int GetStride() const;
  virtual int GetWidth() const;
  virtual int GetHeight() const;
  virtual int GetBitCount() const;
  virtual int GetFlags() const;
  virtual int IsInside(int x, int y) const;
  // Without an implementation a BMP one with no name is made first.
  virtual int Create(int width, int height, int bitCount, int flags);
  // Replaces the implementation: 1, or 0 (leaving none) for a format
  // without one.
  virtual int CreateImpl(const char* fileName, int format);
  virtual int Draw(CDC* dc, int xDest, int yDest, int width = -1, int height = -1, int xSrc = 0, int ySrc = 0);
  virtual int StretchDraw(CDC* dc, int xDest, int yDest, int destWidth = -1, int destHeight = -1, int xSrc = 0,
                          int ySrc = 0, int srcWidth = -1, int srcHeight = -1);
  virtual int GetPixelIndex(int x, int y) const;
  virtual int GetPixelRGB(int x, int y, BYTE* red, BYTE* green, BYTE* blue) const;
  virtual int SetPixelIndex(int x, int y, int index);
  virtual int SetPixelRGB(int x, int y, BYTE red, BYTE green, BYTE blue);
  virtual int SetPaletteChannels(int count, const BYTE* red, const BYTE* green, const BYTE* blue);
  virtual int SetPalette(int count, const BYTE* triples);
  virtual int SetPaletteObject(CImagePalette* palette);
  virtual CImagePalette* GetPalette() const;
  virtual int IsValid() const;
  virtual CImageImpl* GetImpl() const { return m_impl; }
  virtual BYTE* GetBits() const;

  int GetFormat() const { return m_format; }
  const CString& GetFileName() const { return m_fileName; }

 private:
  static CImageImpl* MakeImpl(const char* fileName, int format);

  int m_format = kFormatNone;
  CString m_fileName;
  CImageImpl* m_impl = nullptr;
};
