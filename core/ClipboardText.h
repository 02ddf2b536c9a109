// Charsets of locales, and plain text on the clipboard together with the
// locale that says which charset it is in.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Locale.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

// The charset of the locale's default ANSI code page; false when the locale
// or the page is unknown.
bool GetLocaleCharset(LCID locale, BYTE& charset);
// The first known locale whose default ANSI code page is the charset's.
bool GetCharsetLocale(BYTE charset, LCID& locale);

// Replaces the clipboard's content by the text and, when a charset is given
// and a locale has it, that locale. The clipboard is left as it was when
// the content cannot be prepared or the clipboard cannot be opened.
bool CopyTextToClipboard(HWND owner, const CString& text, const BYTE* charset);
// The clipboard's plain text and, when charset is given, its charset: from
// the clipboard's locale data, else from the user's default locale.
bool GetTextFromClipboard(HWND owner, CString* text, BYTE* charset);
