// The texts the frames answer tool-tip requests with: a command's tip from
// its prompt, and the copy into the request's buffer.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

struct NMHDR;

// The bytes of the first characters of text, at most maxChars of them in at
// most maxBytes bytes: a double-byte character that would not fit whole is
// left out.
int BytesOfChars(const CString& text, int maxChars, int maxBytes = 0x7FFFFFFF);
// A command's tip: the part of its prompt string after the line break;
// FALSE when the command has no prompt or the prompt no tip.
BOOL CommandToolTipText(UINT id, CString& text);
// Copies text into the request's buffer (ANSI or wide, by its code), cut
// by characters to maxChars less the terminator; a surrogate pair stays whole.
void FillToolTipText(NMHDR* header, const CString& text, int maxChars);
