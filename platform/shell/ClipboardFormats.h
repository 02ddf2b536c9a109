// Clipboard formats registered by name, as programs name their own data on
// the clipboard and in drag-and-drop.
#pragma once

#include "platform/base/WinTypes.h"

// The first number handed to a registered format; lower numbers are the
// standard formats.
constexpr UINT CF_REGISTERED_FIRST = 0xC000;

// The same name, compared without regard to ASCII case, always gives the
// same number for the life of the process, from CF_REGISTERED_FIRST up; 0
// for a null or empty name or when the numbers run out. Safe from any
// thread.
UINT RegisterClipboardFormat(LPCSTR name);
