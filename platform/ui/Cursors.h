// Mouse cursors: the standard shapes, cursors of the program's resources,
// and the wait cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/UiTypes.h"

// A standard cursor with a null instance and an IDC_* name; a resource
// cursor otherwise, through the loader. Null when there is no such cursor.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// The program's own cursor resource id, as the application's LoadCursor
// finds it; null when there is none.
HCURSOR AfxLoadCursor(UINT id);
// Shared cursors stay; destroying one succeeds and changes nothing.
BOOL DestroyCursor(HCURSOR cursor);
// Sets the pointer's shape over the window under it; returns the previous.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
// The IDC_* number of a standard cursor; 0 for resource cursors and stale
// handles.
UINT GetStandardCursorId(HCURSOR cursor);

// A cursor picture: 32-bit pixels (0xAARRGGBB) top-down, and the hot spot.
struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<std::uint32_t> pixels;
};
// The resource layer's cursors: fills image for id and returns true.
// Cursors already loaded stay as they are. Answers the loader it replaces.
using CursorResourceLoader = bool (*)(UINT id, CursorImage* image);
CursorResourceLoader SetCursorResourceLoader(CursorResourceLoader loader);
// The picture of a resource cursor (false for standard ones).
bool GetCursorImage(HCURSOR cursor, CursorImage* image);

// Nested: the wait cursor shows until the last End.
void AfxBeginWaitCursor();
void AfxEndWaitCursor();
void AfxRestoreWaitCursor();
// Begins not yet ended.
int AfxGetWaitCursorCount();
