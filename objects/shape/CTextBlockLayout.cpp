// Laying a text block's text out into lines: pieces, line breaks, the size
// queries built on them, fonts for a run and the caret position.
#include "objects/shape/CTextBlock.h"

void CTextBlock::Layout(const CString& text, double boxWidth, COutputDevice* device, CDoublePoint* topLeft,
                        CDoublePoint* bottomRight, int wrap) {
  DeleteLines();
}

void CTextBlock::SplitIntoPieces(CTextLineArray& list, const CString& text, COutputDevice* device,
                                 LOGFONT* logFont) {}

void CTextBlock::BreakLines(CTextLineArray& list, const CString& text, double width, COutputDevice* device,
                            int wrap) {}

CDoublePoint* CTextBlock::GetLayoutSize(CDoublePoint* out, int wrap) {
  *out = CDoublePoint();
  return out;
}

double CTextBlock::GetTextHeightFor(const CString& text, double width) { return 0.0; }

double CTextBlock::GetTextWidthFor(const CString& text, double width, int wrap) { return 0.0; }

int CTextBlock::CharPositionAt(CDoublePoint point) { return 0; }

void CTextBlock::MakeLogFont(LOGFONT* logFont, const CCharRun& run) const {}

CFont* CTextBlock::SelectFontForCharset(COutputDevice* device, CFont* font, CFont* previous, LOGFONT* logFont) {
  return nullptr;
}

void CTextBlock::DeflateByMargins(RECT* rect, double dpi) const {}

int CTextBlock::GetHeightInPixels(double dpi) { return 0; }

int CTextBlock::GetWidthInPixels(double dpi) { return 0; }

double CTextBlock::MeasureTextWidth(const CString& text, double layoutWidth, bool breakLines) { return 0.0; }

double CTextBlock::MeasureTextHeight(const CString& text, double width) { return 0.0; }

void ZeroLogFont(LOGFONT* logFont) {}

double PixelsPerTenthMillimeter(double dpi) { return 0.0; }
