// The one-dimensional line shape: a shape whose size, angle and pin follow
// its two ends by formula.
#include "objects/shape/CShapeObject.h"

#include "objects/shape/CTextBlock.h"

CShapeObject::CShapeObject(CMapObject* parent, CDoublePoint begin, CDoublePoint end) {
  m_TextBlock = new CTextBlock(this, TRUE);
  InitDblClickAction();
}
