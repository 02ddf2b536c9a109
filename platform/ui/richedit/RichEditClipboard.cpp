// The rich-edit control's clipboard over the one the documents use, so that
// text copied here pastes as CF_TEXT anywhere and back.
#include "platform/ui/richedit/RichEditClipboard.h"

#include <cstring>

#include "platform/base/CodePage.h"
#include "platform/base/GlobalMemory.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/richedit/RichEditMessages.h"

namespace ui::richedit {

namespace {

// A block holding the bytes and a terminator of size terminator.
HGLOBAL TerminatedBlock(const void* bytes, std::size_t size, std::size_t terminator) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + terminator);
  if (block == nullptr) return nullptr;
  if (size != 0) {
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
  }
  return block;
}

}  // namespace

// The clipboard's own registration, so that the control and the documents
// that offer rich text agree on its number.
UINT RtfClipboardFormat() { return RegisterClipboardFormat(CF_RTF); }

bool PutClipboardText(const std::u16string& text, const std::string& rtf) {
  COleDataObject probe;
  if (!probe.AttachClipboard()) return false;
  probe.Release();
  auto* source = new COleDataSource;
  // CF_TEXT is derived from the UTF-16 text by the clipboard.
  HGLOBAL wide = TerminatedBlock(text.data(), text.size() * sizeof(char16_t), sizeof(char16_t));
  HGLOBAL rich = TerminatedBlock(rtf.data(), rtf.size(), 1);
  if (wide != nullptr) source->CacheGlobalData(static_cast<CLIPFORMAT>(CF_UNICODETEXT), wide);
  if (rich != nullptr) source->CacheGlobalData(static_cast<CLIPFORMAT>(RtfClipboardFormat()), rich);
  const bool put = wide != nullptr && rich != nullptr;
  if (put) source->SetClipboard();
  source->InternalRelease();
  return put;
}

bool GetClipboardForm(UINT format, std::string* bytes) {
  if (format != CF_TEXT && format != CF_UNICODETEXT && format != RtfClipboardFormat()) return false;
  COleDataObject data;
  if (!data.AttachClipboard()) return false;
  HGLOBAL block = data.GetGlobalData(static_cast<CLIPFORMAT>(format));
  if (block == nullptr) return false;
  const std::size_t size = GlobalSize(block);
  const auto* raw = static_cast<const char*>(GlobalLock(block));
  std::string read;
  if (format == CF_UNICODETEXT) {
    // Up to the terminator or the end of the block.
    std::u16string wide(size / sizeof(char16_t), u'\0');
    if (raw != nullptr && !wide.empty()) std::memcpy(wide.data(), raw, wide.size() * sizeof(char16_t));
    const std::size_t end = wide.find(u'\0');
    if (end != std::u16string::npos) wide.resize(end);
    read = Utf16ToCodePage(wide, CP_UTF8);
  } else if (raw != nullptr) {
    read.assign(raw, strnlen(raw, size));
  }
  if (raw != nullptr) GlobalUnlock(block);
  GlobalFree(block);
  if (raw == nullptr) return false;
  *bytes = std::move(read);
  return true;
}

bool HasClipboardForm(UINT format) {
  if (format != CF_TEXT && format != CF_UNICODETEXT && format != RtfClipboardFormat()) return false;
  return IsClipboardFormatAvailable(format) != FALSE;
}

}  // namespace ui::richedit
