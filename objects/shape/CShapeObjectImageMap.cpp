// The HTML image-map areas of a shape: one polygon per visible section and
// one for its text.
#include "objects/shape/CShapeObject.h"

int CShapeObject::WriteImageMapArea(CString& text, const CString& baseName, void* application,
                                    const CHtmlExportOptions& options, const CDoublePoint& origin,
                                    const CDoublePoint& scale) {
  return 0;
}
