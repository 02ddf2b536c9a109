// The controls' clipboard text.
#include "platform/ui/controls/ControlClipboard.h"

#include <cstring>

#include "platform/base/GlobalMemory.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"

// Attaching a temporary data object serves as a probe: when it fails, the function returns before
// allocating, and the clipboard keeps its content.
void ControlClipboard::SetText(const std::string& text) {
  if (!COleDataObject().AttachClipboard()) return;
  // The extra byte stays zero from GMEM_ZEROINIT and becomes the terminator, so "abc" takes four
  // bytes and an empty text one.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
  if (block == nullptr) return;
  if (!text.empty()) {
    std::memcpy(GlobalLock(block), text.data(), text.size());
    GlobalUnlock(block);
  }
  auto* source = new COleDataSource;
  source->CacheGlobalData(static_cast<CLIPFORMAT>(CF_TEXT), block);
  source->SetClipboard();
  // Gives up the creator's reference, which must come after SetClipboard has used the source.
  source->InternalRelease();
}

std::string ControlClipboard::Text() {
  COleDataObject data;
  if (!data.AttachClipboard()) return std::string();
  HGLOBAL block = data.GetGlobalData(static_cast<CLIPFORMAT>(CF_TEXT));
  if (block == nullptr) return std::string();
  std::string text;
  if (const auto* bytes = static_cast<const char*>(GlobalLock(block))) {
    // The block's size bounds the scan, so text without a terminator is not read past its end.
    text.assign(bytes, strnlen(bytes, GlobalSize(block)));
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return text;
}
