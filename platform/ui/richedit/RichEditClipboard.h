// The rich-edit control's clipboard (private to the layer): plain text and RTF under its registered name.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

namespace ui::richedit {

// Puts both forms on the clipboard; false when there is none.
bool PutClipboardText(const std::u16string& text, const std::string& rtf);
// The clipboard's form for a format (CF_TEXT, CF_UNICODETEXT or
// RtfClipboardFormat()); false when absent. Text comes back as UTF-8 for CF_UNICODETEXT.
bool GetClipboardForm(UINT format, std::string* bytes);
bool HasClipboardForm(UINT format);
// The clipboard number of the RTF format as EM_PASTESPECIAL takes it.
UINT RtfClipboardFormat();

}  // namespace ui::richedit
