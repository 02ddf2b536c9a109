// Placing the two control points of a relationship's curve so that it
// bows away from the topics it joins.
#include "objects/shape/CShapeObject.h"

void CShapeObject::UpdateRelationshipPath() {}
