// A copy of a shape that draws its outline twice, each copy inset from the
// box by its own control point.
#include "objects/shape/CShapeObject.h"

CShapeObject* CShapeObject::MakeDoubleOutline() { return nullptr; }
