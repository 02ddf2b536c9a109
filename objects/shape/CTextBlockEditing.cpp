// Changing a text block's text and keeping its runs in line with it: whole
// texts, range replacements and the run primitives undo calls back.
#include "objects/shape/CTextBlock.h"

void CTextBlock::SetText(const CString& text, const BYTE* charset, const CCharRun* format) {}

int CTextBlock::ReplaceRange(const CTextRangeEdit* edit, BYTE recordUndo) { return 1; }

int CTextBlock::AdjustRunsForReplace(const CString& text, int start, int end) { return 1; }

int CTextBlock::InsertCharRun(std::unique_ptr<CCharRun> run, int index, int previousEnd, BYTE recordUndo) {
  return 1;
}

int CTextBlock::InsertParagraphRun(std::unique_ptr<CParaRun> run, int index, int previousEnd, BYTE recordUndo) {
  return 1;
}

int CTextBlock::RemoveCharRun(int index) { return 0; }

int CTextBlock::RemoveParagraphRun(int index) { return 0; }

int CTextBlock::SetCharRunEnd(int index, int end) { return 0; }

void CTextBlock::ReleaseCharRunCells(CCharRun* run) {}

void CTextBlock::ReleaseParagraphRunCells(CParaRun* run) {}
