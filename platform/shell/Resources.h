// The program's compiled-in resources and the framework's ways of loading them.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

struct ResourceString {
  UINT id;
  const char* text;  // bytes in the process ANSI code page
};

// Tables as tessivo-rc writes them: each sorted by ascending id, no id twice.
struct ResourceTables {
  const ResourceString* strings;
  size_t stringCount;
};

// The program's own tables, defined by the source generated from the resource
// script (library tessivo_resources).
const ResourceTables& TessivoResourceTables();

// Makes tables the source of every resource from now on and routes
// CString::LoadString to its string table; nullptr removes both. The tables
// must outlive their use.
void AfxSetResourceTables(const ResourceTables* tables);

// The text of a string-table id, or nullptr when the id has none.
const char* AfxFindResourceString(UINT id);

// Copies the text of id into buffer, cut to bufferMax - 1 bytes and always
// terminated. Returns the bytes copied; 0 with "" written for an unknown id;
// 0 without writing when there is no room even for the terminator.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
