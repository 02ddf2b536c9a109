// The picture-file message hook.
#include "export/raster/RasterMessage.h"

#include "platform/base/Debug.h"

namespace {
// Holds one process-wide callback that shows picture-file messages; while none is set they go to
// the debug trace, and null strings become empty.
RasterMessageBox g_box = nullptr;
}  // namespace

RasterMessageBox SetRasterMessageBox(RasterMessageBox box) {
  RasterMessageBox old = g_box;
  g_box = box;
  return old;
}

void ShowRasterMessage(const char* text, const char* title, UINT style) {
  if (g_box) {
    g_box(text ? text : "", title ? title : "", style);
    return;
  }
  TRACE("%s: %s\n", title ? title : "", text ? text : "");
}
