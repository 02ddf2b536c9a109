// Changing a text block's text and keeping its runs in line with it: whole
// texts, range replacements and the run primitives undo calls back.
#include <algorithm>
#include <cstring>

#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CFormulaToken.h"
#include "core/CPageContext.h"
#include "core/CReferenceRegistry.h"
#include "core/CUndoList.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextBlockCellState.h"
#include "objects/shape/TextBlockUndo.h"

using namespace TextBlockCells;

namespace {

template <class Array>
int EndOf(const Array& runs, int i) {
  for (; i >= 0; --i)
    if (runs[i] != nullptr) return runs[i]->m_EndPosition;
  return 0;
}

template <class Array>
std::vector<int> EndsOf(const Array& runs) {
  std::vector<int> ends;
  for (int i = 0; i < runs.GetSize(); ++i) ends.push_back(EndOf(runs, i));
  return ends;
}

template <class Array>
void RestoreEnds(Array& runs, const std::vector<int>& ends) {
  for (int i = 0; i < runs.GetSize(); ++i)
    if (runs[i] != nullptr) runs[i]->m_EndPosition = ends[static_cast<std::size_t>(i)];
}

template <class Array>
void SetEnd(Array& runs, int i, int end) {
  if (i >= 0 && i < runs.GetSize() && runs[i] != nullptr) runs[i]->m_EndPosition = end;
}

std::vector<CCell*> CellsOf(CCharRun& run) { return {&run.Font, &run.Size, &run.Color, &run.Style}; }

std::vector<CCell*> CellsOf(CParaRun& run) {
  return {&run.LeftInd, &run.RightInd, &run.FirstInd, &run.HeightValue1, &run.HeightValue2, &run.HeightValue3,
          &run.HAlign};
}

// A formula that names a run's cell holds the cell itself. The run may be
// destroyed later (at once, or with the undo action that keeps it), so such
// a reader drops its compiled form now; its formula text stays and is
// compiled again with its object. Readers registered only to follow the
// runs as a whole (the text measures) hold no such cell and keep theirs.
bool HoldsCell(const CCell& reader, const std::vector<CCell*>& cells) {
  const CFormulaTokenArray* tokens = reader.GetCompiledFormula();
  if (tokens == nullptr) return false;
  for (int i = 0; i < tokens->GetSize(); ++i) {
    const CFormulaToken* token = tokens->GetAt(i);
    if (token != nullptr && (token->m_kind == TokenCellNumber || token->m_kind == TokenCellText) &&
        std::find(cells.begin(), cells.end(), token->m_cell) != cells.end())
      return true;
  }
  return false;
}

void DetachReaders(CReferenceRegistry* registry, const std::vector<CCell*>& cells) {
  if (registry == nullptr) return;
  std::vector<CCell*> readers;
  for (CCell* cell : cells) {
    const CReferenceNode* node = registry->FindNode(cell);
    if (node == nullptr) continue;
    for (const auto& entry : node->GetDependents()) readers.push_back(entry.first);
    for (const auto& entry : node->GetPassiveReaders()) readers.push_back(entry.first);
  }
  for (CCell* reader : readers)
    if (HoldsCell(*reader, cells)) reader->FreeCompiledFormula();
}

}  // namespace

// ---- Whole texts ----

void CTextBlock::SetText(const CString& text, const BYTE* charset, const CCharRun* format) {
  if (!TextBlockCells::IsGuarded(TheText)) {
    ClearFormulaOf(&TheText, 0);
    TheText.SetText(text);
  }
  // The runs must cover the text they format: later runs would end where
  // the old text did.
  const int length = GetText().GetLength();
  for (int i = m_Character.GetSize() - 1; i >= 1; --i) {
    if (CCharRun* run = m_Character[i]) {
      ReleaseCharRunCells(run);
      delete run;
    }
    m_Character.RemoveAt(i);
  }
  for (int i = m_Paragraf.GetSize() - 1; i >= 1; --i) {
    if (CParaRun* run = m_Paragraf[i]) {
      ReleaseParagraphRunCells(run);
      delete run;
    }
    m_Paragraf.RemoveAt(i);
  }
  if (CCharRun* run = GetCharRun(0)) {
    if (format != nullptr) *run = *format;
    run->m_EndPosition = length;
    CDrawing* drawing = GetDrawing();
    if (charset != nullptr && drawing != nullptr) {
      const CFontEntry& entry = drawing->GetFont(run->Font.GetValue());
      if (entry.m_Charset != *charset) {
        char face[sizeof(entry.m_FaceName) + 1] = {};
        std::memcpy(face, entry.m_FaceName, static_cast<std::size_t>(entry.GetFaceNameLength()));
        TextBlockCells::SetUnlessGuarded(run->Font, drawing->FindFont(face, *charset));
      }
    }
  }
  if (CParaRun* run = GetParagraphRun(0)) run->m_EndPosition = length;
}

// ---- Range replacement ----

int CTextBlock::ReplaceRange(const CTextRangeEdit* edit, BYTE recordUndo) {
  if (edit == nullptr) return 0;
  // A guarded text keeps its text; its runs stay with it.
  if (TextBlockCells::IsGuarded(TheText)) return 0;
  const CString old = GetText();
  const int length = old.GetLength();
  const int a = std::clamp(edit->start, 0, length);
  const int b = std::clamp(edit->end, a, length);
  // Undo's record knows the runs' ends; it fits when the runs it recorded
  // were put back first, as undo does.
  const bool exact = edit->restoresRunEnds && static_cast<int>(edit->charEnds.size()) == m_Character.GetSize() &&
                     static_cast<int>(edit->paraEnds.size()) == m_Paragraf.GetSize();
  if (exact) {
    Edit().endsBeforeAdjustChar = EndsOf(m_Character);
    Edit().endsBeforeAdjustPara = EndsOf(m_Paragraf);
    RestoreEnds(m_Character, edit->charEnds);
    RestoreEnds(m_Paragraf, edit->paraEnds);
  } else {
    AdjustRunsForReplace(edit->text, a, b);
  }
  if (HasFormulaText(TheText)) {
    ClearFormulaOf(&TheText, 1);
  } else if (CUndoList* undo = recordUndo != 0 ? GetRecordingUndoList() : nullptr) {
    auto record = std::make_unique<CTextRangeUndoRecord>();
    record->edit.text = old.Mid(a, b - a);
    record->edit.start = a;
    record->edit.end = a + edit->text.GetLength();
    record->edit.viewHandle = edit->viewHandle;
    record->edit.restoresRunEnds = true;
    record->edit.charEnds = Edit().endsBeforeAdjustChar;
    record->edit.paraEnds = Edit().endsBeforeAdjustPara;
    undo->RecordAction(std::make_unique<CUndoAction>(UndoTextReplace, m_Owner, std::move(record)));
  }
  TheText.SetText(old.Left(a) + edit->text + old.Mid(b));
  if (recordUndo != 0) AnnounceCell(&TheText);
  OnCellChanged(&TheText);
  return 1;
}

int CTextBlock::AdjustRunsForReplace(const CString& text, int a, int b) {
  const int n = text.GetLength();
  const int d = n - (b - a);
  Edit().endsBeforeAdjustChar = EndsOf(m_Character);
  Edit().endsBeforeAdjustPara = EndsOf(m_Paragraf);

  // A paragraph whose line feed the range covers goes; the one after it
  // takes over its characters.
  int last = 0;
  int first = FindParagraphRange(a, b, &last);
  if (first != -1) {
    if (b < EndOf(m_Paragraf, last) || last == m_Paragraf.GetSize() - 1) --last;
    for (int i = last; i >= first; --i) RemoveParagraphRun(i);
    Edit().endsBeforeAdjustPara = EndsOf(m_Paragraf);
    if (first < m_Paragraf.GetSize()) {
      SetEnd(m_Paragraf, first, a + n + std::max(0, EndOf(m_Paragraf, first) - b));
      for (int i = first + 1; i < m_Paragraf.GetSize(); ++i)
        if (m_Paragraf[i] != nullptr) m_Paragraf[i]->m_EndPosition += d;
    }
  }

  // Without character runs the drawing's default format stands for the
  // text; there is nothing to adjust.
  if (m_Character.GetSize() == 0) return 1;
  if (m_Character.GetSize() == 1) {
    Edit().endsBeforeAdjustChar = EndsOf(m_Character);
    if (m_Character[0] != nullptr) m_Character[0]->m_EndPosition += d;
    return 1;
  }
  first = FindCharRunRange(a, b, &last);
  if (b < EndOf(m_Character, last)) --last;
  for (int i = last; i >= first + 1; --i) RemoveCharRun(i);
  const bool startsRun = (a == 0 && first == 0) || (first >= 1 && a == EndOf(m_Character, first - 1));
  if (startsRun && EndOf(m_Character, first) <= b && m_Character.GetSize() > 1 && n == 0) {
    // A run whose characters all go disappears.
    RemoveCharRun(first);
    --first;
  } else if (a == b && startsRun && first > 0) {
    // An insertion at the start of a run joins the run before it.
    --first;
  }
  Edit().endsBeforeAdjustChar = EndsOf(m_Character);
  if (first >= 0) SetEnd(m_Character, first, a + n + std::max(0, EndOf(m_Character, first) - b));
  for (int i = first + 1; i < m_Character.GetSize(); ++i)
    if (m_Character[i] != nullptr) m_Character[i]->m_EndPosition += d;
  return 1;
}

// ---- Run primitives ----

int CTextBlock::InsertCharRun(std::unique_ptr<CCharRun> run, int index, int previousEnd, BYTE recordUndo) {
  if (run == nullptr) return 0;
  index = std::clamp(index, 0, m_Character.GetSize());
  if (CUndoList* undo = recordUndo != 0 ? GetRecordingUndoList() : nullptr)
    undo->RecordAction(std::make_unique<CUndoAction>(UndoTextInsertCharRun, m_Owner, index));
  const bool hadRuns = m_Character.GetSize() > 0;
  CCharRun* inserted = run.release();
  m_Character.InsertAt(index, inserted);
  if (index > 0) SetEnd(m_Character, index - 1, previousEnd);
  CPageContext* context = GetPageContext();
  if (hadRuns && context != nullptr) {
    // Formulas that measure the text read the first run's style: they must
    // react to the new run too.
    CCharRun* firstBefore = index == 0 ? m_Character[1] : m_Character[0];
    if (firstBefore != nullptr)
      context->CopyDependents(m_Owner, {&inserted->Size, &inserted->Font, &inserted->Style}, &firstBefore->Style);
  }
  return 1;
}

int CTextBlock::InsertParagraphRun(std::unique_ptr<CParaRun> run, int index, int previousEnd, BYTE recordUndo) {
  if (run == nullptr) return 0;
  index = std::clamp(index, 0, m_Paragraf.GetSize());
  if (CUndoList* undo = recordUndo != 0 ? GetRecordingUndoList() : nullptr)
    undo->RecordAction(std::make_unique<CUndoAction>(UndoTextInsertParaRun, m_Owner, index));
  const bool hadRuns = m_Paragraf.GetSize() > 0;
  CParaRun* inserted = run.release();
  m_Paragraf.InsertAt(index, inserted);
  if (index > 0) SetEnd(m_Paragraf, index - 1, previousEnd);
  CPageContext* context = GetPageContext();
  if (hadRuns && context != nullptr) {
    // Formulas that measure the text read every paragraph's indents and
    // spacings, as compiling them again (an open) registers them: each cell
    // of the new paragraph gets the readers of the same cell of another.
    CParaRun* other = index == 0 ? m_Paragraf[1] : m_Paragraf[0];
    if (other != nullptr) {
      const std::vector<CCell*> cells = CellsOf(*inserted);
      const std::vector<CCell*> sources = CellsOf(*other);
      for (std::size_t i = 0; i < cells.size(); ++i) context->CopyDependents(m_Owner, {cells[i]}, sources[i]);
    }
  }
  return 1;
}

int CTextBlock::RemoveCharRun(int index) {
  if (index < 0 || index >= m_Character.GetSize()) return 0;
  int previousEnd = 0;
  std::unique_ptr<CCharRun> run = TakeCharRun(index, &previousEnd);
  if (run == nullptr) return 1;
  if (CUndoList* undo = GetRecordingUndoList()) {
    auto record = std::make_unique<CCharRunUndoRecord>();
    record->run = std::move(run);
    record->index = index;
    record->previousEnd = previousEnd;
    undo->RecordAction(std::make_unique<CUndoAction>(UndoTextRemoveCharRun, m_Owner, std::move(record)));
  }
  return 1;
}

std::unique_ptr<CCharRun> CTextBlock::TakeCharRun(int index, int* previousEnd) {
  if (previousEnd != nullptr) *previousEnd = 0;
  if (index < 0 || index >= m_Character.GetSize()) return nullptr;
  CCharRun* run = m_Character[index];
  if (index >= 1 && m_Character[index - 1] != nullptr) {
    if (previousEnd != nullptr) *previousEnd = m_Character[index - 1]->m_EndPosition;
    if (run != nullptr) m_Character[index - 1]->m_EndPosition = run->m_EndPosition;
  }
  m_Character.RemoveAt(index);
  ReleaseCharRunCells(run);
  return std::unique_ptr<CCharRun>(run);
}

int CTextBlock::RemoveParagraphRun(int index) {
  if (index < 0 || index >= m_Paragraf.GetSize()) return 0;
  int previousEnd = 0;
  std::unique_ptr<CParaRun> run = TakeParagraphRun(index, &previousEnd);
  if (run == nullptr) return 1;
  if (CUndoList* undo = GetRecordingUndoList()) {
    auto record = std::make_unique<CParaRunUndoRecord>();
    record->run = std::move(run);
    record->index = index;
    record->previousEnd = previousEnd;
    undo->RecordAction(std::make_unique<CUndoAction>(UndoTextRemoveParaRun, m_Owner, std::move(record)));
  }
  return 1;
}

std::unique_ptr<CParaRun> CTextBlock::TakeParagraphRun(int index, int* previousEnd) {
  if (previousEnd != nullptr) *previousEnd = 0;
  if (index < 0 || index >= m_Paragraf.GetSize()) return nullptr;
  CParaRun* run = m_Paragraf[index];
  if (previousEnd != nullptr && index >= 1) *previousEnd = EndOf(m_Paragraf, index - 1);
  m_Paragraf.RemoveAt(index);
  ReleaseParagraphRunCells(run);
  return std::unique_ptr<CParaRun>(run);
}

int CTextBlock::SetCharRunEnd(int index, int end) {
  if (index < 0 || index >= m_Character.GetSize() || m_Character[index] == nullptr) return 0;
  CCharRun* run = m_Character[index];
  if (CUndoList* undo = GetRecordingUndoList(); undo != nullptr && end != run->m_EndPosition) {
    auto record = std::make_unique<CRunEndUndoRecord>();
    record->index = index;
    record->end = run->m_EndPosition;
    undo->RecordAction(std::make_unique<CUndoAction>(UndoTextCharRunEnd, m_Owner, std::move(record)));
  }
  run->m_EndPosition = end;
  return 1;
}

void CTextBlock::ReleaseCharRunCells(CCharRun* run) {
  if (run == nullptr) return;
  const std::vector<CCell*> cells = CellsOf(*run);
  if (m_Owner != nullptr) m_Owner->NotifyCellsChanged(cells);
  if (CPageContext* context = GetPageContext()) {
    DetachReaders(context->LiveRegistryOf(m_Owner), cells);
    context->UnregisterCells(cells, m_Owner, false);
  }
}

void CTextBlock::ReleaseParagraphRunCells(CParaRun* run) {
  if (run == nullptr) return;
  const std::vector<CCell*> cells = CellsOf(*run);
  if (m_Owner != nullptr) m_Owner->NotifyCellsChanged(cells);
  if (CPageContext* context = GetPageContext()) {
    DetachReaders(context->LiveRegistryOf(m_Owner), cells);
    context->UnregisterCells(cells, m_Owner, false);
  }
}
