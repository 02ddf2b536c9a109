// The record of one shape-library item that travels beside the item's
// object in clipboard and drag data: its name, its prompt and its icon. Any
// program can offer that data, so reading treats it as hostile.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/gdi/GdiTypes.h"

class CArchive;

// A shape-library item copied or dragged with its object.
struct CServedLibraryItem {
  CString name;
  CString secondText;
  // The icon's colour bitmap as a packed device-independent bitmap; empty
  // when the item has no icon.
  std::vector<BYTE> iconDib;
};

// The largest icon block a record may carry: an item icon is 29 by 29
// pixels, so anything near this is not one.
inline constexpr DWORD LibraryItemIconCap = 64 * 1024;

// The name and the prompt in the archive's string form, the icon's size as
// 32 bits (0 for none) and its bytes. Archive exceptions pass on.
void WriteLibraryItemRecord(CArchive& ar, const CServedLibraryItem& item);
// The same back. An icon block above LibraryItemIconCap, or one that is not
// a packed DIB whose header and bits fit the block, is refused before any
// of it is kept: the archive's damage exception, with item's icon empty.
// Other archive exceptions pass on.
void ReadLibraryItemRecord(CArchive& ar, CServedLibraryItem& item);
