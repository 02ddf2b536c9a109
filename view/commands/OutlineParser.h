// The topics of an outline text, read apart from any map object so that the
// rules of indentation, numbering and note and link lines can be checked and
// fuzzed on their own. Both readers walk the text once without recursion: an
// outline thousands of levels deep costs no stack.
#pragma once

#include <vector>

#include "platform/base/CString.h"

// One topic of an outline. Entries come in text order, so a parent always
// precedes its children; entry 0 is the central theme.
struct COutlineEntry {
  // Line breaks inside the text and the note are "\n".
  CString m_Text;
  CString m_Note;
  // The hyperlink target as written; empty for none.
  CString m_Link;
  // The index of the parent entry; -1 for the central theme.
  int m_Parent = -1;
  // 0 for the central theme, 1 for the topics hanging from it, and so on.
  int m_Level = 0;
};

// The beginnings of the lines that carry a topic's note and its hyperlink
// (">>" + "Note:" + " " and ">>" + "Link:" + " " in the program's texts).
struct COutlineMarkers {
  CString m_Note;
  CString m_Link;
};

// Lines are separated by "\r". A "\r" followed by blanks or tabs starts a
// new topic whose indentation is their number; a "\r" followed by anything
// else continues the topic above. Any indentation deeper than the ones
// before is exactly one level deeper; a shallower one returns to the level
// whose indentation it reaches. A topic whose text is only a note or link
// line gives them to the topic before it (none before it: dropped). Empty
// when the text holds no topic.
std::vector<COutlineEntry> ParseIndentedOutline(const CString& text, const COutlineMarkers& markers);

// Lines that start with a number (digits and dots, a dot only before a
// digit) are topics, the first the central theme; a topic's level is the
// number of digit groups of its number, but at most one more than that of
// the number before it and one below the topic before it. Note and link
// lines attach to the topic before them, other lines continue its text or
// note. False, with entries empty, when the text does not start with a
// number.
bool ParseNumberedOutline(const CString& text, const COutlineMarkers& markers, std::vector<COutlineEntry>& entries);
