// Shapes drawn with the drawing tools and text boxes made for text.
#include "view/mapview/CPlexarView.h"

CShapeObject* CPlexarView::CreateRectangle(double, double, double, double) { return nullptr; }

CShapeObject* CPlexarView::CreateEllipse(double, double, double, double) { return nullptr; }

CShapeObject* CPlexarView::CreateTextFrame(double, double, double, double) { return nullptr; }

CShapeObject* CPlexarView::CreateRectangleFromDrag() { return nullptr; }

CShapeObject* CPlexarView::CreateEllipseFromDrag() { return nullptr; }

CShapeObject* CPlexarView::CreateTextFrameFromDrag() { return nullptr; }

CShapeObject* CPlexarView::CreateTextBoxForText(const CDoublePoint&, const CString&, const CHARFORMAT&, int,
                                                const CTextBlockCells*) {
  return nullptr;
}

CShapeObject* CPlexarView::CreatePastedTextBox(const CDoublePoint&, const CString&, const CHARFORMAT&, int) {
  return nullptr;
}
