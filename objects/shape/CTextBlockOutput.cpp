// A text block's text with its character formats as HTML and as an RTF group.
#include "objects/shape/CTextBlock.h"

void CTextBlock::WriteHtml(FILE* file) {}

void CTextBlock::WriteRtf(FILE* file, int unused, const CDWordArray* colours) {}

void CTextBlock::AppendRtf(CString& out, int unused, const CDWordArray* colours) {}
