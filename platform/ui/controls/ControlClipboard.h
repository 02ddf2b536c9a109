// The text the controls cut, copy and paste: CF_TEXT on the clipboard the
// documents and the rich-edit control use.
#pragma once

#include <string>

namespace ControlClipboard {
// Puts the text (bytes of the system code page) on the clipboard; nothing
// when it cannot be opened.
void SetText(const std::string& text);
// The clipboard's CF_TEXT up to its terminator; empty when there is none or
// the clipboard cannot be opened.
std::string Text();
}  // namespace ControlClipboard
