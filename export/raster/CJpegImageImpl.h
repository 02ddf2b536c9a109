// CJpegImageImpl: pictures in JPEG files, through libjpeg.
#pragma once

#include "export/raster/CImageImpl.h"

class CJpegImageImpl : public CFileImageImpl {
 public:
  explicit CJpegImageImpl(const char* fileName) : CFileImageImpl(fileName) {}

  // Grey files load as 8 bits with a grey palette, colour files as 24 bits.
  // 0 on any error, which is not shown.
  int Load(const char* fileName) override;
  // Writes an RGB JPEG at the quality, baseline; 0 on any error.
  int Save(const char* fileName) override;
  // Loads from bytes in memory, as Load does from a file.
  int LoadFromMemory(const BYTE* data, std::size_t size);

  int GetQuality() const { return m_quality; }
  void SetQuality(int quality) { m_quality = quality; }

 private:
  int m_quality = 30;
};
