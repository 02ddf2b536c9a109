// CGifImageImpl: pictures in GIF files, read and written by the GIF codec.
#pragma once

#include "export/raster/CImageImpl.h"

class CGifImageImpl : public CFileImageImpl {
 public:
  explicit CGifImageImpl(const char* fileName) : CFileImageImpl(fileName) {}

  // The file's last image as an 8-bit picture with its palette and
  // transparent index. 0 only when the file cannot be opened or is not a
  // GIF; a damaged file keeps what was decoded.
  int Load(const char* fileName) override;
  // Writes a GIF87a file; pictures of more than 8 bits are refused. 0 on any
  // failure, which is shown in a message box.
  int Save(const char* fileName) override;
};
