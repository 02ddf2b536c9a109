/*
 * Takes a command's tip out of its prompt string and writes tip texts into a notification's
 * buffer. ANSI requests are cut by BytesOfChars in the system code page, while other requests are
 * converted to UTF-16 before the cut.
 */
#include "app/controls/ToolTipText.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/ui/commctrl/CommCtrl.h"

int BytesOfChars(const CString& text, int maxChars, int maxBytes) {
  const UINT codePage = GetACP();
  const char* begin = text;
  const char* end = begin + text.GetLength();
  const char* p = begin;
  for (int taken = 0; p < end && taken < maxChars; ++taken) {
    const int length = CodePageCharLength(codePage, p, end);
    if (length <= 0 || p - begin + length > maxBytes) break;
    p += length;
  }
  return static_cast<int>(p - begin);
}

BOOL CommandToolTipText(UINT id, CString& text) {
  if (id == 0) return FALSE;
  CString prompt;
  if (!prompt.LoadString(id)) return FALSE;
  const int newline = prompt.Find('\n');
  if (newline < 0) return FALSE;
  // Only the first line break counts: "Open a map\nOpen" gives "Open". On the FALSE paths text
  // keeps its old value.
  text = prompt.Mid(newline + 1);
  return TRUE;
}

void FillToolTipText(NMHDR* header, const CString& text, int maxChars) {
  if (header->code == TTN_NEEDTEXTA) {
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    // One place is kept for the terminator. With maxChars 80, fifty double-byte characters are cut
    // to 39, or 78 bytes, as a fortieth would pass 79.
    const int taken = BytesOfChars(text, maxChars - 1, maxChars - 1);
    std::memcpy(info->szText, static_cast<const char*>(text), static_cast<std::size_t>(taken));
    info->szText[taken] = '\0';
    return;
  }
  auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
  const std::u16string wide =
      CodePageToUtf16(std::string_view(text, static_cast<std::size_t>(text.GetLength())), CP_ACP);
  std::size_t taken = std::min<std::size_t>(wide.size(), static_cast<std::size_t>(maxChars - 1));
  if (taken > 0 && taken < wide.size() && wide[taken - 1] >= 0xD800 && wide[taken - 1] <= 0xDBFF) --taken;
  for (std::size_t i = 0; i < taken; ++i) info->szText[i] = static_cast<WCHAR>(wide[i]);
  info->szText[taken] = 0;
}
