// The reading side of the map's native clipboard data ("Plexar Drawing" and
// "Plexar Library Object"): a header word, a carrier group holding the
// copied objects, their font table and, after them, either where they were
// copied from (for Paste in Place) or a library item's record (for Paste
// Item).
#pragma once

#include <memory>
#include <vector>

#include "core/CFontMap.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/CGeometry.h"
#include "platform/base/CString.h"

class CDocument;
class CFile;

struct NativePasteStream {
  // Bit 1 (value 1): the copied objects hold an embedded object; bit 2
  // (value 2): a stored position may follow the font table.
  int header = 0;
  // Owns the copied objects until a paste hands them to the page.
  std::unique_ptr<CGroupObject> carrier;
  std::unique_ptr<CFontMap> fonts;
  bool hasPosition = false;
  // The centre of the copied objects at drawing scale 1.
  CDoublePoint position;
  // The library item record that followed the fonts, when there was one.
  bool hasRecord = false;
  CString name;
  CString secondText;
  // The record's icon as a packed DIB; empty for none.
  std::vector<BYTE> iconDib;
};

// What follows the font table that a reader wants.
enum class NativePasteTail {
  // Nothing: Paste.
  None,
  // The stored position, when the header announces one and no library
  // record stands in its place: Paste in Place.
  Position,
  // The library item record, when there is one: Paste Item.
  LibraryRecord,
};

// Reads the stream through an archive attached to document (which may be
// null). Every count and length is checked against the data: archive,
// file and memory exceptions pass on, and an icon that is no packed DIB is
// the archive exception; stream then holds whatever was read, which its
// owner frees.
void ReadNativePasteStream(CFile* file, CDocument* document, NativePasteTail tail, NativePasteStream& stream);
