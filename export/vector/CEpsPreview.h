// CEpsPreview: the preview bitmap an EPS header may carry.
#pragma once

class CExportFileDevice;

struct CEpsPreview {
  int width = 0;
  int height = 0;
  int depth = 0;
  int lines = 0;
  const unsigned char* bits = nullptr;  // lines x bytesPerLine bytes
  int bytesPerLine = 0;

  // The %%BeginPreview block, one comment line of hexadecimal bytes per
  // line of the bitmap. Answers 0.
  int Write(CExportFileDevice& out) const;
};
