// Character and paragraph formats over ranges of a text block's text, the
// block cells, run lookup and tidying, and the fonts and colours runs use.
#include <algorithm>
#include <memory>

#include "core/CDrawing.h"
#include "core/CFontMap.h"
#include "core/CFontTable.h"
#include "core/CPageContext.h"
#include "core/CSortedIntMap.h"
#include "core/CUndoList.h"
#include "core/CellStates.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextBlockCellState.h"
#include "objects/shape/TextBlockUndo.h"

using namespace TextBlockCells;

namespace {

// The end of entry i; a null entry ends where the one before it does.
template <class Array>
int TextBlockFormattingEndOf(const Array& runs, int i) {
  // A null slot takes the end of the nearest entry before it, so it counts as covering no text of
  // its own.
  for (; i >= 0; --i)
    if (runs[i] != nullptr) return runs[i]->m_EndPosition;
  // Reached when i starts at -1 or every entry up to i is null: the text before the first run ends
  // at 0.
  return 0;
}


}  // namespace

// The result points into the run, so writing through it changes that paragraph. A code outside
// this list gives nullptr; SetParagraphFormat checks the range of its code first and then uses the
// pointer directly.
CCell* ParagraphCell(CParaRun& run, int code) {
  switch (code) {
    case TextPropHAlign: return &run.HAlign;
    case TextPropFirstInd: return &run.FirstInd;
    case TextPropLeftInd: return &run.LeftInd;
    case TextPropRightInd: return &run.RightInd;
    case TextPropHeightValue1: return &run.HeightValue1;
    case TextPropHeightValue2: return &run.HeightValue2;
    case TextPropHeightValue3: return &run.HeightValue3;
    default: return nullptr;
  }
}

// ---- Character formats ----

namespace {
// The rich-edit charset bit that travels with a face change.
constexpr UINT kFaceCharsetBit = 0x08000000;
}  // namespace

// Walks the range part by part: SplitCharRuns cuts the runs at the range's borders and hands back
// one run per pass, until it leaves cursor at -1. Each pass changes one cell of that run. With
// runs ending at 5, 10 and 20 and a range of 3 to 12, the passes cover 3-5, 5-10 and 10-12, and
// the text outside keeps its format.
void CTextBlock::SetCharFormat(const CTextFormatChange& change, int recordUndo, int redraw) {
  if (redraw) InvalidateOwner();
  // An end of -1 stands for the end of the text.
  const int end = change.end == -1 ? GetText().GetLength() : change.end;
  int cursor = 0;
  int partStart = change.start;
  do {
    CCharRun* run = SplitCharRuns(change.start, end, cursor, recordUndo);
    if (run == nullptr) break;
    CCell* cell = nullptr;
    double value = change.value;
    // The one attribute a mask naming several changes; the record names
    // only that one, so that its reverse takes the same attribute back.
    UINT applied = 0;
    // The order of these tests decides which attribute wins when the mask names several: face,
    // size, colour, the whole style, then single style bits. A caller that wants more than one
    // changed must call once for each, as ApplyCharFormatChanges does.
    if ((change.mask & CharFormatFace) != 0) {
      cell = &run->Font;
      // The face keeps its charset bit: an editor that follows the record
      // takes the charset with the face.
      applied = change.mask & (CharFormatFace | kFaceCharsetBit);
    } else if ((change.mask & CharFormatSize) != 0) {
      cell = &run->Size;
      applied = CharFormatSize;
    } else if ((change.mask & CharFormatColor) != 0) {
      cell = &run->Color;
      applied = CharFormatColor;
    } else if ((change.mask & CharFormatAllStyles) != 0) {
      cell = &run->Style;
      applied = CharFormatAllStyles;
    } else if ((change.mask & TextMaskStyleBits) != 0) {
      cell = &run->Style;
      applied = change.mask & TextMaskStyleBits;
      // Only the style bits named by the mask are cleared before the new ones are put in. If those
      // bits are 2, a style of 5 with value 2 becomes 7, and a style of 7 with value 0 becomes 5.
      // This is worked out per run, since each run may start from a different style.
      value = (run->Style.GetValue() & ~(change.mask & TextMaskStyleBits)) | change.value;
    } else {
      return;
    }
    // A guarded cell keeps its formula: it gets no new value and no undo record.
    if (TextBlockCells::IsGuarded(*cell)) {
      // A guarded size follows its formula now, so that the layout sees it.
      if (cell == &run->Size) {
        if (cell->HasNoCompiledFormula()) cell->CompileFormula(m_Owner);
        cell->ForceEvaluate();
      }
    } else {
      if (CUndoList* undo = recordUndo ? GetRecordingUndoList() : nullptr) {
        // A run that already has the value needs no record, as there is nothing to take back.
        if (cell->GetDouble() != value) {
          auto record = std::make_unique<CCharFormatUndoRecord>();
          // The old value has to be read before SetDouble below overwrites it.
          record->oldValue = static_cast<int>(cell->GetDouble());
          record->mask = applied;
          // Each part gets a record with its own borders, because the parts can hold different old
          // values and one record carries only one.
          record->start = partStart;
          record->end = run->m_EndPosition;
          record->context = change.context;
          undo->RecordAction(std::make_unique<CUndoAction>(UndoTextCharFormat, m_Owner, std::move(record)));
        }
      }
      ClearFormulaOf(cell, recordUndo ? 1 : 0);
      cell->SetDouble(value);
      if (redraw) {
        AnnounceCell(cell);
        // Layout and bounds are only marked as due here, so a range of many runs does not lay the
        // text out once per run.
        m_Pending |= TextPending::Relayout | TextPending::Bounds;
      }
    }
    // Moves on for guarded runs too; otherwise the next record would also claim the text of the
    // run that was passed over.
    partStart = run->m_EndPosition;
  } while (cursor != -1);
}

// Cuts the runs at the range's borders exactly as SetCharFormat would, with the cuts recorded for
// undo, but changes no size. The caller gets each part's borders, its present size and whether
// that size is guarded.
std::vector<CTextBlock::SizedRunPart> CTextBlock::SplitCharRunsForSizes(int start, int end) {
  std::vector<SizedRunPart> parts;
  int cursor = 0;
  int partStart = start;
  do {
    const CCharRun* run = SplitCharRuns(start, end, cursor, true);
    if (run == nullptr) break;
    parts.push_back({partStart, run->m_EndPosition, run->Size.GetValue(), cell_states::IsGuarded(run->Size)});
    partStart = run->m_EndPosition;
  } while (cursor != -1);
  return parts;
}

// Returns the next run inside start to end, cutting it first where it sticks out on either side.
// Begin with cursor at 0 and pass it back unchanged: it holds the index to go on from, or -1 once
// the returned run reaches the end or no run was found. The run list must not be changed between
// calls, or the index points at another run.
CCharRun* CTextBlock::SplitCharRuns(int start, int end, int& cursor, bool recordUndo) {
  const int from = cursor < 1 ? 0 : cursor;
  cursor = -1;
  const int count = m_Character.GetSize();
  if (count == 0) return nullptr;
  // A first run ending at 0 is the format of a block without text. It is tested before the
  // empty-range check, so that a format can still be set where start and end are both 0.
  if (m_Character[0] != nullptr && m_Character[0]->m_EndPosition == 0) return m_Character[0];
  if (start >= end) return nullptr;
  // The end of the run before the starting index is this run's start, as runs store only their
  // ends.
  int previousEnd = from == 0 ? 0 : TextBlockFormattingEndOf(m_Character, std::min(from, count) - 1);
  for (int i = std::min(from, count); i < m_Character.GetSize(); ++i) {
    CCharRun* run = m_Character[i];
    if (run == nullptr) continue;
    if (run->m_EndPosition > start) {
      if (previousEnd < start) {
        // The run begins before the range: its copy takes the range's part.
        InsertCharRun(std::make_unique<CCharRun>(*run), i + 1, start, recordUndo ? 1 : 0);
        // The index steps on to the copy, so that the cursor set below counts the inserted run and
        // the next call does not return the same part again.
        run = m_Character[++i];
      }
      if (run->m_EndPosition < end)
        cursor = i + 1;
      else if (run->m_EndPosition > end)
        InsertCharRun(std::make_unique<CCharRun>(*run), i + 1, end, recordUndo ? 1 : 0);
      return run;
    }
    previousEnd = run->m_EndPosition;
  }
  return nullptr;
}

// Compares two formats and makes one SetCharFormat call for each attribute that differs, since
// that method changes one attribute per call. The range and context come from change; its mask and
// value are overwritten and keep those of the last call. True means that some attribute differed,
// even if the runs' cells were guarded and kept their values.
bool CTextBlock::ApplyCharFormatChanges(const CCharRun& current, const CCharRun& wanted, CTextFormatChange& change) {
  bool applied = false;
  auto apply = [&](UINT mask, int currentValue, int wantedValue) {
    if (currentValue == wantedValue) return;
    change.mask = mask;
    change.value = wantedValue;
    SetCharFormat(change, true, true);
    applied = true;
  };
  apply(CharFormatFace, current.Font.GetValue(), wanted.Font.GetValue());
  apply(CharFormatSize, current.Size.GetValue(), wanted.Size.GetValue());
  apply(CharFormatColor, current.Color.GetValue(), wanted.Color.GetValue());
  apply(CharFormatAllStyles, current.Style.GetValue(), wanted.Style.GetValue());
  return applied;
}

// ---- Paragraph formats and block cells ----

void CTextBlock::SetParagraphFormat(int code, const CParaFormatChange& change, int recordUndo, int redraw) {
  // The comparison relies on the paragraph codes lying between these two; each code let through
  // needs a case in ParagraphCell, whose result is used below without a null test.
  if (code < TextPropHAlign || code > TextPropHeightValue3) return;
  if (redraw) InvalidateOwner();
  const int end = change.end == -1 ? GetText().GetLength() : change.end;
  int last = 0;
  // Paragraph runs are never split here: a format goes to whole paragraphs, even when the range
  // begins in the middle of one.
  const int first = FindParagraphRange(change.start, end, &last);
  if (first == -1) return;
  // The first record begins at the range's start rather than the paragraph's; later ones begin
  // where the paragraph before them ends.
  int paragraphStart = change.start;
  for (int i = first; i <= last && i < m_Paragraf.GetSize(); ++i) {
    CParaRun* run = m_Paragraf[i];
    if (run == nullptr) continue;
    CCell* cell = ParagraphCell(*run, code);
    if (!TextBlockCells::IsGuarded(*cell)) {
      if (CUndoList* undo = recordUndo ? GetRecordingUndoList() : nullptr) {
        if (cell->GetDouble() != change.value) {
          auto record = std::make_unique<CParaFormatUndoRecord>();
          // Kept as a double, unlike the character record's int, because indents and height values
          // can have fractions.
          record->oldValue = cell->GetDouble();
          record->start = paragraphStart;
          record->end = run->m_EndPosition;
          record->context = change.context;
          undo->RecordAction(std::make_unique<CUndoAction>(code, m_Owner, std::move(record)));
        }
      }
      ClearFormulaOf(cell, recordUndo ? 1 : 0);
      cell->SetDouble(change.value);
      if (redraw) {
        AnnounceCell(cell);
        OnCellChanged(cell);
      }
    }
    // Runs for guarded paragraphs as well, so the next record starts at the right position.
    paragraphStart = run->m_EndPosition;
  }
}

void CTextBlock::SetBlockProperty(int code, const CBlockPropertyChange& change) {
  CCell* cell = nullptr;
  switch (code) {
    case TextPropVerticalAlign: cell = &VerticalAlign; break;
    case TextPropTopMargin: cell = &TopMargin; break;
    case TextPropBottomMargin: cell = &BottomMargin; break;
    case TextPropLeftMargin: cell = &LeftMargin; break;
    case TextPropRightMargin: cell = &RightMargin; break;
    case TextPropBackground: cell = &TextBkgnd; break;
    default: return;
  }
  InvalidateOwner();
  // A guarded cell ends the call here, after the repaint request but before any record or change.
  if (TextBlockCells::IsGuarded(*cell)) return;
  // These cells belong to the whole block, so the record needs only the old value and the context,
  // with no text range.
  if (CUndoList* undo = GetRecordingUndoList(); undo != nullptr && cell->GetDouble() != change.value) {
    auto record = std::make_unique<CBlockPropertyUndoRecord>();
    record->oldValue = cell->GetDouble();
    record->context = change.context;
    undo->RecordAction(std::make_unique<CUndoAction>(code, m_Owner, std::move(record)));
  }
  ClearFormulaOf(cell, 1);
  cell->SetDouble(change.value);
  AnnounceCell(cell);
  OnCellChanged(cell);
}

// ---- Finding runs ----

int CTextBlock::FindCharRunRange(int start, int end, int* last) const {
  // Finds the runs a range touches without cutting them. The first is the one whose end lies
  // beyond start, the last is the first from there on that reaches end. With ends 5, 10 and 20,
  // the range 3 to 10 gives 0 and 1, and the empty range 5 to 5 gives 1 for both. A reversed range
  // or an empty list gives -1 and leaves last untouched.
  if (end < start) return -1;
  const int count = m_Character.GetSize();
  if (count == 0) return -1;
  // A single run covers everything, so its end is not looked at.
  if (count == 1) {
    if (last != nullptr) *last = 0;
    return 0;
  }
  // A start at or past the end of the text falls to the last run.
  int first = count - 1;
  for (int i = 0; i < count; ++i) {
    if (TextBlockFormattingEndOf(m_Character, i) > start) {
      first = i;
      break;
    }
  }
  if (last != nullptr) {
    *last = count - 1;
    for (int i = first; i < count; ++i) {
      if (TextBlockFormattingEndOf(m_Character, i) >= end) {
        *last = i;
        break;
      }
    }
  }
  return first;
}

int CTextBlock::FindParagraphRange(int start, int end, int* last) const {
  // Picks the first paragraph as FindCharRunRange picks its run, but ends differently: see the
  // loop below.
  if (end < start) return -1;
  const int count = m_Paragraf.GetSize();
  if (count == 0) return -1;
  if (count == 1) {
    if (last != nullptr) *last = 0;
    return 0;
  }
  int first = count - 1;
  for (int i = 0; i < count; ++i) {
    if (TextBlockFormattingEndOf(m_Paragraf, i) > start) {
      first = i;
      break;
    }
  }
  if (last != nullptr) {
    // A following paragraph joins only if it ends within the range. With ends 5, 10 and 20, the
    // range 3 to 12 gives 0 and 1, as the third ends at 20. The first paragraph is included
    // wherever it ends.
    int i = first;
    while (i + 1 < count && TextBlockFormattingEndOf(m_Paragraf, i + 1) <= end) ++i;
    *last = i;
  }
  return first;
}

// An index outside the list falls back to the first run; nullptr comes back for an empty list or a
// null entry, so callers test the result.
CCharRun* CTextBlock::GetCharRun(int index) const {
  if (m_Character.GetSize() == 0) return nullptr;
  if (index < 0 || index >= m_Character.GetSize()) index = 0;
  return m_Character[index];
}

CParaRun* CTextBlock::GetParagraphRun(int index) const {
  if (m_Paragraf.GetSize() == 0) return nullptr;
  if (index < 0 || index >= m_Paragraf.GetSize()) index = 0;
  return m_Paragraf[index];
}

// ---- Tidying after a read ----

namespace {

// Shared by character and paragraph runs. The result tells whether any entry was removed.
template <class Array>
bool MergeRuns(Array& runs) {
  bool removed = false;
  // The loop below looks for null at i - 1 only, so a null last entry has to go first.
  if (runs.GetSize() > 0 && runs[runs.GetSize() - 1] == nullptr) {
    runs.RemoveAt(runs.GetSize() - 1);
    removed = true;
  }
  // Going from the back, a removal shifts only entries that were already visited, and none is
  // skipped.
  for (int i = runs.GetSize() - 1; i >= 1; --i) {
    if (i >= runs.GetSize()) continue;
    if (runs[i - 1] == nullptr) {
      runs.RemoveAt(i - 1);
      removed = true;
    } else if (runs[i] != nullptr && runs[i]->IsSameFormat(*runs[i - 1])) {
      delete runs[i];
      runs.RemoveAt(i);
      removed = true;
    }
  }
  // Every leading run that ends at 0 covers no text while others follow;
  // dropping only the first would leave the next for the following save,
  // and a document would change each time it is written.
  while (runs.GetSize() > 1 && runs[0] != nullptr && runs[0]->m_EndPosition == 0) {
    // The array holds plain pointers, so the run is deleted before its slot goes.
    delete runs[0];
    runs.RemoveAt(0);
    removed = true;
  }
  return removed;
}

}  // namespace

bool CTextBlock::MergeCharRuns() { return MergeRuns(m_Character); }

bool CTextBlock::MergeParagraphRuns() { return MergeRuns(m_Paragraf); }

// ---- Whole-text formats ----

void CTextBlock::SetDefaultFormat() {
  // Only the first character run and the first paragraph are reset, and the font index is left as
  // it is. Guarded cells keep their formulas, and no undo record is made here.
  if (CCharRun* run = GetCharRun(0)) {
    TextBlockCells::SetUnlessGuarded(run->Size, 10);
    TextBlockCells::SetUnlessGuarded(run->Style, 0);
    TextBlockCells::SetUnlessGuarded(run->Color, 0);
  }
  if (CParaRun* run = GetParagraphRun(0)) {
    TextBlockCells::SetUnlessGuarded(run->LeftInd, 0.0);
    TextBlockCells::SetUnlessGuarded(run->RightInd, 0.0);
    TextBlockCells::SetUnlessGuarded(run->FirstInd, 0.0);
    TextBlockCells::SetUnlessGuarded(run->HAlign, TextAlignCenter);
  }
  TextBlockCells::SetUnlessGuarded(VerticalAlign, 1);
  for (CCell* cell : {&TopMargin, &BottomMargin, &LeftMargin, &RightMargin}) TextBlockCells::SetUnlessGuarded(*cell, 0.0);
  // Zero means no background; CollectRunColors reads other values as a palette index plus one.
  TextBlockCells::SetUnlessGuarded(TextBkgnd, 0);
}

// Covers all runs whatever range they span, without splitting, recording undo or asking for a
// repaint.
void CTextBlock::SetAllRunColors(int colour) {
  for (int i = 0; i < m_Character.GetSize(); ++i)
    if (CCharRun* run = m_Character[i]) TextBlockCells::SetUnlessGuarded(run->Color, colour);
}

void CTextBlock::SetAllParagraphAlignments(int alignment) {
  for (int i = 0; i < m_Paragraf.GetSize(); ++i)
    if (CParaRun* run = m_Paragraf[i]) TextBlockCells::SetUnlessGuarded(run->HAlign, alignment);
}

// The flag is needed because 0 could not serve as a starting minimum: sizes 12, 8 and 10 must give
// 8. Without any run the result is 0.
int CTextBlock::GetMinFontSize() const {
  bool any = false;
  int smallest = 0;
  for (int i = 0; i < m_Character.GetSize(); ++i) {
    const CCharRun* run = m_Character[i];
    if (run == nullptr) continue;
    if (!any || run->Size.GetValue() < smallest) smallest = run->Size.GetValue();
    any = true;
  }
  return smallest;
}

// ---- Fonts and colours ----

void CTextBlock::CollectRunFonts(CFontMap& out, const CFontTable& source) const {
  for (int i = 0; i < m_Character.GetSize(); ++i) {
    const CCharRun* run = m_Character[i];
    if (run == nullptr) continue;
    const int index = run->Font.GetValue();
    // The index must exist in the table and fit 16 bits, as the cast would otherwise turn 65536
    // into id 0.
    if (index >= 0 && index < source.GetCount() && index <= 0xFFFF)
      out.Insert(static_cast<WORD>(index), *source.GetAt(index));
  }
}

void CTextBlock::AddFontsTo(CFontMap& target, const CFontMap& source) const {
  for (int i = 0; i < m_Character.GetSize(); ++i) {
    const CCharRun* run = m_Character[i];
    if (run == nullptr) continue;
    const int index = run->Font.GetValue();
    // Ids are 16-bit: an index outside them names no entry and has no id.
    if (index < 0 || index > 0xFFFF) continue;
    // An id the source map lacks is still entered, with the default font, so that each usable run
    // index has an entry in the target.
    if (const CFontMapEntry* entry = source.FindById(static_cast<WORD>(index)))
      target.Insert(entry->m_Id, entry->m_Font);
    else
      target.Insert(static_cast<WORD>(index), CFontEntry::Default());
  }
}

// Each run is looked up once with its old index, so a map that swaps 1 and 2 works without one
// change feeding the other. An index the map does not hold stays as it is.
void CTextBlock::RemapFonts(const CSortedIntMap& map) {
  for (int i = 0; i < m_Character.GetSize(); ++i) {
    CCharRun* run = m_Character[i];
    int mapped = 0;
    if (run != nullptr && !TextBlockCells::IsGuarded(run->Font) && map.Lookup(run->Font.GetValue(), mapped))
      run->Font.SetValue(mapped);
  }
}

// Replaces font indexes outside 0 to fontCount - 1 and returns how many were replaced. With a
// count of 3, the indexes 0, 3 and -1 give 2, as 3 is already one too far. Guarded cells are
// neither changed nor counted.
int CTextBlock::ClampRunFonts(int fontCount, int fallback) {
  int clamped = 0;
  for (int i = 0; i < m_Character.GetSize(); ++i) {
    CCharRun* run = m_Character[i];
    if (run == nullptr || TextBlockCells::IsGuarded(run->Font)) continue;
    const int index = run->Font.GetValue();
    if (index >= 0 && index < fontCount) continue;
    run->Font.SetValue(fallback);
    ++clamped;
  }
  return clamped;
}

void CTextBlock::CollectRunColors(CDWordArray& colours) const {
  const CDrawing* drawing = GetDrawing();
  if (drawing == nullptr) return;
  auto add = [&colours](COLORREF colour) {
    // Compares real colours, not palette indexes, so two indexes with the same colour add one
    // entry. Colours the caller already put in the array count too.
    for (int i = 0; i < colours.GetSize(); ++i)
      if (colours[i] == colour) return;
    colours.Add(colour);
  };
  for (int i = 0; i < m_Character.GetSize(); ++i)
    if (const CCharRun* run = m_Character[i]) add(drawing->GetPaletteColor(run->Color.GetValue()));
  // The background is stored as index plus one, so 1 means palette entry 0 and 0 adds nothing.
  if (TextBkgnd.GetValue() != 0) add(drawing->GetPaletteColor(static_cast<BYTE>(TextBkgnd.GetValue() - 1)));
}
