// The text outline as the brainstorming dialog reads it back: items with
// their levels, the first map only, notes and links dropped.
#pragma once

#include <vector>

#include "platform/base/CString.h"

struct CBrainstormOutlineItem {
  CString text;
  // 0 for the first item (the root), 1 and up below it.
  int level = 0;
  // Index of the item this one becomes the last child of; -1 for the root.
  int parent = -1;
};

// The most a text outline may hold to be read at all.
constexpr long long kBrainstormOutlineLimit = 8 * 1024 * 1024;

// Splits the outline text (line feeds, a carriage return before one is
// dropped) into items and places each in the tree. newMap, note and link
// are the separator and the two labels (">>New Map", ">>Note: ",
// ">>Link: "). Reads nothing past the text; linear in its length.
std::vector<CBrainstormOutlineItem> ParseBrainstormOutline(const CString& text, const CString& newMap,
                                                           const CString& note, const CString& link);
