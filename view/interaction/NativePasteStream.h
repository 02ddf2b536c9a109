// The reading side of the map's native clipboard data ("Plexar Drawing" and
// "Plexar Library Object"): a header word, a carrier group holding the
// copied objects, their font table and, for Paste in Place, where they
// were copied from.
#pragma once

#include <memory>

#include "core/CFontMap.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/CGeometry.h"

class CDocument;
class CFile;

struct NativePasteStream {
  // Owns the copied objects until a paste hands them to the page.
  std::unique_ptr<CGroupObject> carrier;
  std::unique_ptr<CFontMap> fonts;
  bool hasPosition = false;
  // The centre of the copied objects at drawing scale 1.
  CDoublePoint position;
};

// Reads the whole stream (withPosition: also the stored position).
// Archive, file and memory exceptions pass on; stream then holds whatever
// was read, which its owner frees.
void ReadNativePasteStream(CFile* file, CDocument* document, bool withPosition, NativePasteStream& stream);
