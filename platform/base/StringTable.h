// The hook through which CString::LoadString reaches the string table that
// the program (or a test) compiled in. The base layer knows no resources of
// its own; the shell layer registers the generated table at start-up.
#pragma once

#include "platform/base/WinTypes.h"

// Returns the text of a string-table id, or nullptr when the id has none.
using StringTableLookup = const char* (*)(UINT id);

// Installs the lookup used from now on; nullptr removes it. Returns the
// previous one so that a test can restore it.
StringTableLookup AfxSetStringTableLookup(StringTableLookup lookup);

// The text of an id through the installed lookup, or nullptr.
const char* AfxFindString(UINT id);
