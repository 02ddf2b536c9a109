// Locale charsets and plain clipboard text with its locale.
#include "core/ClipboardText.h"

#include <cstdlib>
#include <cstring>

#include "core/IClipboard.h"
#include "platform/base/CodePage.h"

namespace {

IClipboard* g_clipboard = nullptr;

// The clipboard opened for one exchange and closed whatever happens.
class OpenClipboard {
 public:
  OpenClipboard(IClipboard* clipboard, HWND owner) : m_clipboard(clipboard) {
    m_open = clipboard != nullptr && clipboard->Open(owner);
  }
  ~OpenClipboard() {
    if (m_open) m_clipboard->Close();
  }
  OpenClipboard(const OpenClipboard&) = delete;
  OpenClipboard& operator=(const OpenClipboard&) = delete;
  bool IsOpen() const { return m_open; }

 private:
  IClipboard* m_clipboard;
  bool m_open;
};

UINT LocaleAnsiCodePage(LCID locale) {
  const CString page = GetLocaleString(locale, LOCALE_IDEFAULTANSICODEPAGE);
  if (page.IsEmpty()) return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(page, &end, 10);
  return end != nullptr && *end == '\0' && value > 0 && value <= 0xFFFF ? static_cast<UINT>(value) : 0;
}

}  // namespace

IClipboard* GetModelClipboard() { return g_clipboard; }

IClipboard* SetModelClipboard(IClipboard* clipboard) {
  IClipboard* previous = g_clipboard;
  g_clipboard = clipboard;
  return previous;
}

bool GetLocaleCharset(LCID locale, BYTE& charset) {
  const UINT codePage = LocaleAnsiCodePage(locale);
  if (codePage == 0) return false;
  CHARSETINFO info{};
  if (!TranslateCharsetInfo(codePage, &info, TCI_SRCCODEPAGE)) return false;
  charset = static_cast<BYTE>(info.ciCharset);
  return true;
}

bool GetCharsetLocale(BYTE charset, LCID& locale) {
  CHARSETINFO info{};
  if (!TranslateCharsetInfo(charset, &info, TCI_SRCCHARSET)) return false;
  // The locales the layer knows are the installed ones; they are visited in
  // ascending order, as the system's enumeration lists them. The pseudo
  // locales for the user's and the system's default are not real ones.
  for (LCID candidate = 0x0401; candidate < 0x8000; ++candidate) {
    if (candidate == LOCALE_SYSTEM_DEFAULT) continue;
    if (LocaleAnsiCodePage(candidate) == info.ciACP) {
      locale = candidate;
      return true;
    }
  }
  return false;
}

bool CopyTextToClipboard(HWND owner, const CString& text, const BYTE* charset) {
  IClipboard* clipboard = GetModelClipboard();
  if (clipboard == nullptr) return false;
  // Everything is prepared before the clipboard is emptied, so a failure
  // leaves the old content in place.
  const SIZE_T bytes = static_cast<SIZE_T>(text.GetLength()) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes);
  if (block == nullptr) return false;
  char* data = static_cast<char*>(GlobalLock(block));
  if (data == nullptr) {
    GlobalFree(block);
    return false;
  }
  std::memcpy(data, static_cast<const char*>(text), bytes);
  GlobalUnlock(block);
  LCID locale = 0;
  const bool withLocale = charset != nullptr && GetCharsetLocale(*charset, locale);

  OpenClipboard open(clipboard, owner);
  if (!open.IsOpen() || !clipboard->Empty() || !clipboard->SetTextBlock(block)) {
    GlobalFree(block);
    return false;
  }
  if (withLocale) clipboard->SetLocale(locale);
  return true;
}

bool GetTextFromClipboard(HWND owner, CString* text, BYTE* charset) {
  IClipboard* clipboard = GetModelClipboard();
  if (owner == nullptr || text == nullptr || clipboard == nullptr) return false;
  OpenClipboard open(clipboard, owner);
  if (!open.IsOpen() || !clipboard->HasText()) return false;
  if (!clipboard->GetText(*text)) return false;
  if (charset != nullptr) {
    LCID locale = 0;
    if (!clipboard->GetLocale(locale) || !GetLocaleCharset(locale, *charset))
      GetLocaleCharset(GetUserDefaultLCID(), *charset);
  }
  return true;
}
