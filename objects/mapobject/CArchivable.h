// Root of the objects that the document's archive stream stores: map
// objects and text blocks. Its two operations are the drawing operation and
// the archive-stream serialisation.
#pragma once

#include "platform/base/WinTypes.h"

class CArchiveStream;

class CArchivable {
 public:
  CArchivable() = default;
  virtual ~CArchivable() = default;
  // Draws the object when it is to be drawn in the area being repainted;
  // the map object's base body only answers that test.
  virtual BOOL IsVisibleInView() = 0;
  // Reads or writes the native record by the stream's direction; version is
  // the file's format version, which only reading consults.
  virtual void Serialize(CArchiveStream& ar, int version) = 0;
};
