// Helpers the dialogs, message boxes and menus share (private to the layer).
#pragma once

#include <QString>

#include "platform/base/CString.h"
#include "platform/ui/UiTypes.h"

namespace ui {
// True when no one can answer a prompt (the offscreen and minimal
// platforms): prompts then take their default answer instead of waiting.
bool PromptsUnattended();
QString ToQt(const char* ansiText);
CString FromQt(const QString& text);
// Where a modal window of the size goes: centred on its owner's top-level
// window (on the screen without a visible one), moved inside the screen's
// work area so that its caption can be reached. The top-left corner.
POINT CentredOnOwner(HWND owner, SIZE size);
// Moves a made but not yet shown window there and marks it as the owner's
// modal window.
void PlaceModal(HWND window, HWND owner);
}  // namespace ui
