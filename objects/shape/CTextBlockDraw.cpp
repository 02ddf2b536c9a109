// Putting a text block's laid-out text on an output device: as part of a
// page, and unrotated at a pixel origin.
#include "objects/shape/CTextBlock.h"

int CTextBlock::Draw(int useRunColours, COLORREF colour) { return 0; }

int CTextBlock::DrawInRect(COutputDevice* device, const POINT* origin, const CDrawing* drawing) { return 0; }

void CTextBlock::DrawFrame(int style) {}
