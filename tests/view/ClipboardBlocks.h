// Clipboard data for the paste and drop tests: blocks of bytes, the
// program's own formats, and the bytes a copy of the selection leaves.
#pragma once

#include <cstring>
#include <string>

#include "document/CPlexarDoc.h"
#include "platform/base/GlobalMemory.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "view/mapview/CPlexarView.h"

namespace clipboard_blocks {

inline HGLOBAL Block(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!bytes.empty()) {
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

inline CLIPFORMAT DrawingFormat() { return static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat()); }
inline CLIPFORMAT LibraryFormat() {
  return static_cast<CLIPFORMAT>(RegisterClipboardFormat("Plexar Library Object"));
}

// The drawing-format bytes Copy puts on the clipboard for the view's
// selection; the selection is cleared after.
inline std::string CopiedDrawingBytes(CPlexarView* view) {
  view->OnEditCopy();
  COleDataObject data;
  data.AttachClipboard();
  HGLOBAL block = data.GetGlobalData(DrawingFormat());
  std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  view->ClearSelection(-1);
  return bytes;
}

}  // namespace clipboard_blocks
