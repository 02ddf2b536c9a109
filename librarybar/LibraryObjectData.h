// The one reading of clipboard and drag data ("Plexar Drawing" or "Plexar
// Library Object") into what becomes a new library item, for Paste Item and
// for drops on the library bar (its icon, when the data brings none, is
// export/page's object icon). Any program can offer these formats, so the
// data is read as hostile: every count and length is checked against the
// bytes there, and a failure yields nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/CFontMap.h"
#include "platform/base/CString.h"
#include "platform/gdi/GdiTypes.h"

class CMapObject;

struct CPasteItemData {
  // A copy of the pasted group's only child, or of the whole group.
  std::unique_ptr<CMapObject> object;
  // Whether the object is a copy of the whole group.
  bool wholeGroup = false;
  std::unique_ptr<CFontMap> fonts;
  // The library item record that followed the drawing, when there was one.
  bool hasRecord = false;
  CString name;
  CString secondText;
  // The record's icon as a packed DIB; empty for none.
  std::vector<BYTE> iconDib;
};

enum class PasteItemRead {
  // Damaged, truncated or empty data: nothing is pasted.
  Nothing,
  // The data holds an embedded object, which a library cannot keep.
  EmbeddedObject,
  Read,
};

// Reads the block; data is filled only when the answer is Read.
PasteItemRead ReadPasteItemData(const void* bytes, std::size_t size, CPasteItemData& data);
