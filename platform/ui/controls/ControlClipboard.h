// The text the controls cut, copy and paste; kept in the process until the layer has a system clipboard.
#pragma once

#include <string>

namespace ControlClipboard {
void SetText(const std::string& text);
std::string Text();
}  // namespace ControlClipboard
