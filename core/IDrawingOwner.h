// The document that embeds a drawing, as the drawing reaches it.
#pragma once

#include "platform/base/CString.h"

class IMapOperations;

class IDrawingOwner {
 public:
  virtual ~IDrawingOwner() = default;
  // The document's controller of map structure commands.
  virtual IMapOperations* GetMapOperations() = 0;
  // The name shown for the document: the file name of a saved one.
  virtual CString GetTitle() const = 0;
  // The full path; empty while the document was never saved.
  virtual CString GetPathName() const = 0;
};
