// Helpers the dialogs, message boxes and menus share (private to the layer).
#pragma once

#include <QString>

#include "platform/base/CString.h"

namespace ui {
// True when no one can answer a prompt (the offscreen and minimal
// platforms): prompts then take their default answer instead of waiting.
bool PromptsUnattended();
QString ToQt(const char* ansiText);
CString FromQt(const QString& text);
}  // namespace ui
