// The ".pal" palette file: 256 lines "red<TAB>green<TAB>blue", one per
// palette entry in index order, each line ending in CR LF on disk.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

constexpr int kPaletteFileEntries = 256;

// The file's text for the colours, CR LF line ends included.
std::string FormatPaletteFile(const COLORREF colors[kPaletteFileEntries]);

// Reads entries from text into colors until the first entry that is
// incomplete, not a number or a number beyond 32 bits; the entries from
// there on keep their colours. Any white space separates the numbers;
// a value above 255 keeps its low 8 bits. Answers the count of entries read.
int ParsePaletteFile(const std::string& text, COLORREF colors[kPaletteFileEntries]);
