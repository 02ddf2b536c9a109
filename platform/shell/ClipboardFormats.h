// Clipboard formats registered by name, as programs name their own data on
// the clipboard and in drag-and-drop.
#pragma once

#include "platform/base/WinTypes.h"

// The standard formats that data on this platform can take.
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_ENHMETAFILE = 14;
// The locale of the CF_TEXT beside it: a global block whose first 16-bit
// word is the locale id.
constexpr UINT CF_LOCALE = 16;

// The first number handed to a registered format; lower numbers are the
// standard formats.
constexpr UINT CF_REGISTERED_FIRST = 0xC000;

// The same name, compared without regard to ASCII case, always gives the
// same number for the life of the process, from CF_REGISTERED_FIRST up; 0
// for a null or empty name or when the numbers run out. Safe from any
// thread.
UINT RegisterClipboardFormat(LPCSTR name);

// Copies the name of a registered format, cut to size - 1 bytes and
// terminated, and answers its length; 0 for a standard or unknown number
// or a buffer of no room.
int GetClipboardFormatName(UINT format, LPSTR name, int size);
