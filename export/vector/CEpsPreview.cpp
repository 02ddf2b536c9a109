// The EPS preview block.
#include "export/vector/CEpsPreview.h"

#include "export/vector/CExportFileDevice.h"

// Dumps the bitmap as hexadecimal comment lines; null bits leave just the begin and end lines.
// Print formats, so %%%% yields %%, while Write takes its text literally.
int CEpsPreview::Write(CExportFileDevice& out) const {
  out.Print("%%%%BeginPreview: %d %d %d %d\n", width, height, depth, lines);
  for (int line = 0; bits != nullptr && line < lines; ++line) {
    out.Write("%");
    const unsigned char* row = bits + static_cast<long>(line) * bytesPerLine;
    for (int i = 0; i < bytesPerLine; ++i) out.Print(" %02X", row[i]);
    out.Write("\n");
  }
  out.Write("%%EndPreview\n");
  return 0;
}
