// Outline text split into the texts of several maps, and the character
// tests the text and outline importers share.
#pragma once

#include "platform/base/CArray.h"
#include "platform/base/CString.h"

// Normalises the line breaks of text to single carriage returns in place,
// then cuts it at marker lines: a line whose first non-blank characters are
// ">>" followed, after optional blanks, by separator starts a new map; the
// rest of that line and the break before it belong to no piece. Appends
// the non-empty pieces to items; true when one was added.
bool SplitTextAtMapMarkers(CString& text, CStringArray& items, const CString& separator);

// Space, tab, line feed, vertical tab, form feed, carriage return; no byte
// from 0x80 up.
bool IsSpaceChar(int c);
bool IsDigitChar(int c);
