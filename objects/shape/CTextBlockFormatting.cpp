// Character and paragraph formats over ranges of a text block's text, the
// block cells, run lookup and tidying, and the fonts and colours runs use.
#include "objects/shape/CTextBlock.h"

void CTextBlock::SetCharFormat(const CTextFormatChange& change, bool recordUndo, bool redraw) {}

void CTextBlock::SetParagraphFormat(int code, const CParaFormatChange& change, bool recordUndo, bool redraw) {}

void CTextBlock::SetBlockProperty(int code, const CBlockPropertyChange& change) {}

bool CTextBlock::ApplyCharFormatChanges(const CCharRun& current, const CCharRun& wanted, CTextFormatChange& change) {
  return false;
}

CCharRun* CTextBlock::SplitCharRuns(int start, int end, int& cursor, bool recordUndo) { return nullptr; }

int CTextBlock::FindCharRunRange(int start, int end, int* last) const { return -1; }

int CTextBlock::FindParagraphRange(int start, int end, int* last) const { return -1; }

CCharRun* CTextBlock::GetCharRun(int index) const { return nullptr; }

CParaRun* CTextBlock::GetParagraphRun(int index) const { return nullptr; }

bool CTextBlock::MergeCharRuns() { return false; }

bool CTextBlock::MergeParagraphRuns() { return false; }

void CTextBlock::SetDefaultFormat() {}

void CTextBlock::SetAllRunColors(int colour) {}

void CTextBlock::SetAllParagraphAlignments(int alignment) {}

int CTextBlock::GetMinFontSize() const { return 0; }

void CTextBlock::CollectRunFonts(CFontMap& out, const CFontTable& source) const {}

void CTextBlock::AddFontsTo(CFontMap& target, const CFontMap& source) const {}

void CTextBlock::RemapFonts(const CSortedIntMap& map) {}

void CTextBlock::CollectRunColors(CDWordArray& colours) const {}
