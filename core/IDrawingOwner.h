// The document that embeds a drawing, as the drawing reaches it.
#pragma once

class CMapOperations;

class IDrawingOwner {
 public:
  virtual ~IDrawingOwner() = default;
  // The document's controller of map structure commands.
  virtual CMapOperations* GetMapOperations() = 0;
};
