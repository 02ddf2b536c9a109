// CBmpImageImpl: pictures in .bmp files.
#pragma once

#include "export/raster/CImageImpl.h"

class CBmpImageImpl : public CFileImageImpl {
 public:
  explicit CBmpImageImpl(const char* fileName) : CFileImageImpl(fileName) {}

  // 1, or 0 when the file cannot be read or holds a compressed picture.
  int Load(const char* fileName) override;
  int Save(const char* fileName) override;
};
