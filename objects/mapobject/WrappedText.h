// Breaking a text into lines no wider than a cell, and drawing or
// measuring them one under the other: the note and link cells of the
// outline view.
#pragma once

#include "platform/base/CGeometry.h"
#include "platform/base/CString.h"

class COutputDevice;

// The line that starts at pos, broken after the last blank or plus sign
// that fits, or cut inside a word wider than maxWidth; a carriage return or
// line feed ends it and stays its last character (the line feed of a CR LF
// pair is skipped). Advances pos past the line, by at least one character,
// and leaves its size in size. A width below 1 counts as 1.
CString NextTextLine(const CString& text, int& pos, COutputDevice* device, unsigned maxWidth, CSize& size);

// Draws the lines of text from origin down (line ends drawn as blanks), or
// only measures them; answers (maxWidth, total height). A width below 1
// counts as 1.
CSize DrawWrappedText(const CString& text, COutputDevice* device, CPoint origin, int maxWidth, bool measureOnly);
