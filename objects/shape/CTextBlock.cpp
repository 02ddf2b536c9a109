// The text block's data: construction, the run and piece lists, the cells
// formulas reach, and the pending changes through which changed cells
// reach layout and redraw.
#include "objects/shape/CTextBlock.h"

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/FormatRecords.h"
#include "objects/shape/KeptTextLayout.h"
#include "objects/shape/TextBlockCellState.h"
#include "platform/base/RichEditTypes.h"

using namespace TextBlockCells;

namespace {

// Builds and frees a text block's cells, runs and pieces, and turns changed cells into layout and
// redraw work. OnCellChanged recognises a cell by its address and adds bits to m_Pending;
// ApplyPendingChanges later carries them out in a fixed order, with the Keep and Refresh methods
// holding pins, origin and size in proportion. The getters and CollectCells lend out pointers to
// cells, and a pointer into a run lasts only as long as that run. Page, drawing and undo list are
// reached through m_Owner, so the lookups answer null for a block that has no owner.
constexpr int HandleCount = 8;

// New points are in use and off every guide; added in one step, as every
// shape makes a text block.
void AppendHandles(CShapePointArray& handles) { handles.SetSize(handles.GetSize() + HandleCount); }

}  // namespace

CTextBlock::CTextBlock() {
  TheText.SetText(CString());
  AppendHandles(m_Handles);
  TextBlockCells::SetUnlessGuarded(TextAngle, 0.0);

  // Without an owner there is no drawing to take defaults from, so the first character run gets
  // font 0 and size 10 here.
  auto run = new CCharRun;
  TextBlockCells::SetUnlessGuarded(run->Size, 10);
  TextBlockCells::SetUnlessGuarded(run->Font, 0);
  m_Character.Add(run);
  m_Paragraf.Add(new CParaRun);
}

CTextBlock::CTextBlock(CMapObject* owner, BOOL defaults) : m_Owner(owner) {
  TextBlockCells::SetUnlessGuarded(TextAngle, 0.0);
  AppendHandles(m_Handles);
  if (!TextBlockCells::IsGuarded(TheText)) TheText.SetText(CString());

  CDrawing* drawing = GetDrawing();
  if (defaults == 0 || drawing == nullptr) return;
  ResetTransform();
  auto run = new CCharRun(drawing->m_DefaultCharRun);
  // A default run may carry font -1. Only this copy is changed to 0; the drawing's default run
  // keeps its value.
  if (run->Font.GetValue() == -1) TextBlockCells::SetUnlessGuarded(run->Font, 0);
  m_Character.Add(run);
  m_Paragraf.Add(new CParaRun(drawing->m_DefaultParaRun));
  const CTextBlockCells& cells = drawing->m_DefaultTextBlock;
  VerticalAlign.CopyFrom(cells.VAlign);
  TopMargin.CopyFrom(cells.TopMargin);
  BottomMargin.CopyFrom(cells.BottomMargin);
  LeftMargin.CopyFrom(cells.LeftMargin);
  RightMargin.CopyFrom(cells.RightMargin);
  TextBkgnd.CopyFrom(cells.TextBkgnd);
  // Only recorded here: the origin is re-anchored when ApplyPendingChanges next runs for this
  // block.
  m_Pending |= TextPending::Reanchor;
}

CTextBlock::~CTextBlock() {
  m_Handles.RemoveAll();
  DeleteCharRuns();
  DeleteParagraphRuns();
  DeleteLines();
}

BOOL CTextBlock::IsVisibleInView() { return 0; }

// ---- Lists ----

void CTextBlock::DeleteCharRuns() {
  for (int i = 0; i < m_Character.GetSize(); ++i) delete m_Character[i];
  m_Character.RemoveAll();
}

void CTextBlock::DeleteParagraphRuns() {
  for (int i = 0; i < m_Paragraf.GetSize(); ++i) delete m_Paragraf[i];
  m_Paragraf.RemoveAll();
}

void CTextBlock::DeleteLines() {
  for (int i = 0; i < m_Lines.GetSize(); ++i) delete m_Lines[i];
  m_Lines.RemoveAll();
}

// ---- Owner and page ----

CPageContext* CTextBlock::GetPageContext() const { return m_Owner != nullptr ? m_Owner->GetPageContext() : nullptr; }

CDrawing* CTextBlock::GetDrawing() const {
  CPageContext* context = GetPageContext();
  return context != nullptr ? context->GetDrawing() : nullptr;
}

// Null stands for "record nothing", whether the drawing is out of reach or its undo list is not
// recording, so a caller needs just one test.
CUndoList* CTextBlock::GetRecordingUndoList() const {
  CDrawing* drawing = GetDrawing();
  if (drawing == nullptr || !drawing->GetUndoList()->IsRecording()) return nullptr;
  return drawing->GetUndoList();
}

void CTextBlock::AnnounceCell(CCell* cell) {
  // A page context is found only through the owner, so m_Owner cannot be null inside this branch.
  if (CPageContext* context = GetPageContext()) context->CellChanged(cell, m_Owner);
}

// With an owner, the guard check and the undo record are the owner's business. Without one there
// is no undo list to reach, so recordUndo is ignored, and a guarded or plain cell is left as it
// is.
void CTextBlock::ClearFormulaOf(CCell* cell, int recordUndo) {
  if (m_Owner != nullptr)
    m_Owner->ClearCellFormula(cell, recordUndo);
  else if (!TextBlockCells::IsGuarded(*cell) && !IsPlain(*cell))
    cell->ClearFormula();
}

void CTextBlock::InvalidateOwner() {
  if (m_Owner != nullptr) m_Owner->InvalidateArea();
}

void CTextBlock::RefreshOwnerBounds() {
  if (m_Owner != nullptr) m_Owner->ComputeShadowRect();
}

void CTextBlock::OnOwnerDimensionChanged(int twoDimensional) {}

// ---- Cells ----

CCell* CTextBlock::GetFormulaCell(TextBlockCell which) {
  switch (which) {
    case TextBlockCell::TextWidth: return &TextWidth;
    case TextBlockCell::TextHeight: return &TextHeight;
    case TextBlockCell::TheText: return &TheText;
    case TextBlockCell::TextOriginX: return &TextOriginX;
    case TextBlockCell::TextOriginY: return &TextOriginY;
    case TextBlockCell::TextAngle: return &TextAngle;
    case TextBlockCell::TextPinX: return &TextPinX;
    case TextBlockCell::TextPinY: return &TextPinY;
    case TextBlockCell::VerticalAlign: return &VerticalAlign;
    case TextBlockCell::TopMargin: return &TopMargin;
    case TextBlockCell::BottomMargin: return &BottomMargin;
    case TextBlockCell::LeftMargin: return &LeftMargin;
    case TextBlockCell::RightMargin: return &RightMargin;
    case TextBlockCell::TextBkgnd: return &TextBkgnd;
  }
  // Reached only for a value outside the cases above; callers have to expect null.
  return nullptr;
}

// Null for an index outside the list, an empty entry or an unknown cell code. The pointer dangles
// once the run is removed and destroyed, so fetch it again after any change to the run list.
CCell* CTextBlock::GetCharRunCell(int run, CharRunCell which) {
  if (run < 0 || run >= m_Character.GetSize() || m_Character[run] == nullptr) return nullptr;
  CCharRun* r = m_Character[run];
  switch (which) {
    case CharRunCell::Font: return &r->Font;
    case CharRunCell::Size: return &r->Size;
    case CharRunCell::Color: return &r->Color;
    case CharRunCell::Style: return &r->Style;
  }
  return nullptr;
}

CCell* CTextBlock::GetParaRunCell(int run, ParaRunCell which) {
  if (run < 0 || run >= m_Paragraf.GetSize() || m_Paragraf[run] == nullptr) return nullptr;
  CParaRun* r = m_Paragraf[run];
  switch (which) {
    case ParaRunCell::FirstInd: return &r->FirstInd;
    case ParaRunCell::LeftInd: return &r->LeftInd;
    case ParaRunCell::RightInd: return &r->RightInd;
    case ParaRunCell::HAlign: return &r->HAlign;
    case ParaRunCell::HeightValue1: return &r->HeightValue1;
    case ParaRunCell::HeightValue2: return &r->HeightValue2;
    case ParaRunCell::HeightValue3: return &r->HeightValue3;
  }
  return nullptr;
}

// Appends to what the caller's vector already holds, without clearing it, and returns the same
// vector so that calls can be chained.
std::vector<CCell*>& CTextBlock::CollectCells(std::vector<CCell*>& cells) {
  // The casts give the braced list one element type, which the loop needs because TheText is a
  // string cell and the others are number cells. The insert calls below need none, as the vector
  // fixes the type.
  for (CCell* cell : {static_cast<CCell*>(&TextWidth), static_cast<CCell*>(&TextHeight),
                      static_cast<CCell*>(&TextAngle), static_cast<CCell*>(&TextOriginX),
                      static_cast<CCell*>(&TextOriginY), static_cast<CCell*>(&TextPinX),
                      static_cast<CCell*>(&TextPinY), static_cast<CCell*>(&TheText)})
    cells.push_back(cell);
  for (int i = 0; i < m_Character.GetSize(); ++i) {
    CCharRun* run = m_Character[i];
    if (run == nullptr) continue;
    cells.insert(cells.end(), {&run->Font, &run->Size, &run->Color, &run->Style});
  }
  for (int i = 0; i < m_Paragraf.GetSize(); ++i) {
    CParaRun* run = m_Paragraf[i];
    if (run == nullptr) continue;
    cells.insert(cells.end(), {&run->LeftInd, &run->RightInd, &run->FirstInd, &run->HeightValue1,
                               &run->HeightValue2, &run->HeightValue3, &run->HAlign});
  }
  cells.insert(cells.end(), {&VerticalAlign, &TopMargin, &BottomMargin, &LeftMargin, &RightMargin, &TextBkgnd});
  return cells;
}

// ---- Pending changes ----

int CTextBlock::OnCellChanged(const CCell* cell) {
  using namespace TextPending;
  UINT bits = 0;
  if (cell == &TextWidth) {
    // A pin proportional to the width must be recalculated first, because the Offset step reads
    // its value. With a factor of 0.5, a width going from 40 to 60 moves the pin from 20 to 30 and
    // the offset from -20 to -30.
    RefreshPinX();
    bits = Relayout | Offset | InvalidateBefore | Handles | Bounds;
  } else if (cell == &TextHeight) {
    RefreshPinY();
    bits = Relayout | Offset | InvalidateBefore | Handles | Bounds;
  } else if (cell == &TextOriginX || cell == &TextOriginY || cell == &TextAngle) {
    // Moving or turning the box changes neither its width nor its text, so the lines stay as they
    // are and no Relayout is asked for.
    bits = InvalidateBefore | Placement | Bounds;
  } else if (cell == &TextPinX || cell == &TextPinY) {
    bits = Offset | InvalidateBefore | Bounds;
  } else if (cell == &VerticalAlign || cell == &TopMargin || cell == &BottomMargin || cell == &LeftMargin ||
             cell == &RightMargin || cell == &TextBkgnd) {
    bits = Relayout | Bounds;
  } else if (cell == &TheText) {
    // A text computed by a formula changes without an edit that would adjust the run ends, so the
    // runs are fitted here, before the layout reads them.
    if (!IsPlain(TheText)) FitRunsToText();
    bits = Text | Relayout | InvalidateBefore | Bounds;
  } else {
    // Both loops stop at the first match, since bits is then no longer 0.
    for (int i = 0; i < m_Character.GetSize() && bits == 0; ++i) {
      const CCharRun* run = m_Character[i];
      if (run != nullptr && (cell == &run->Font || cell == &run->Size || cell == &run->Style || cell == &run->Color))
        bits = Relayout | Bounds;
    }
    for (int i = 0; i < m_Paragraf.GetSize() && bits == 0; ++i) {
      const CParaRun* run = m_Paragraf[i];
      if (run != nullptr &&
          (cell == &run->LeftInd || cell == &run->RightInd || cell == &run->FirstInd || cell == &run->HAlign))
        bits = Relayout | Bounds;
    }
  }
  if (bits == 0) return 0;
  // Bits accumulate, so several cells changed before the next pass share a single layout.
  m_Pending |= bits;
  return 1;
}

int CTextBlock::ApplyPendingChanges(OwnerBounds ownerBounds) {
  using namespace TextPending;
  // The bits are taken once: re-anchoring recalculates the page, which may
  // run this pass again for the same block.
  const UINT bits = m_Pending;
  // Has to come before the steps that move or resize anything, while the owner's area still covers
  // what is on screen.
  if ((bits & InvalidateBefore) != 0 && m_Owner != nullptr) m_Owner->InvalidateAreaBeforeUpdates();
  if ((bits & Reanchor) != 0) ReanchorOrigin();
  // The offset is the negated pin: a pin at (20, 5) gives (-20, -5). Subtracting from 0.0 yields a
  // positive zero for a pin at 0, where a unary minus would give -0.0.
  if ((bits & Offset) != 0) m_Offset = CDoublePoint(0.0 - TextPinX.GetValue(), 0.0 - TextPinY.GetValue());
  if ((bits & Handles) != 0) UpdateHandlePoints();
  if ((bits & SizeProportional) != 0) KeepSizeProportional();
  if ((bits & OriginProportional) != 0) KeepOriginProportional();
  // Comes after the steps that can change the box and before Bounds, as it renews m_TextMin and
  // m_TextMax.
  if ((bits & Relayout) != 0) this->Layout(GetText(), TextWidth.GetValue(), nullptr, &m_TextMin, &m_TextMax, 1);
  if ((bits & Bounds) != 0) {
    if (ownerBounds == OwnerBounds::RefreshHere) RefreshOwnerBounds();
    // The owner's bounds moved with its text (a wrapped text reaching past
    // a box of fixed size moves no cell of the owner): the page's bounds,
    // which the file keeps, are gathered again at the end of the batch.
    if (CPageContext* context = GetPageContext()) {
      context->SetPendingLayout(m_Owner);
      context->SetPendingViewUpdate(1);
    }
    // Repaints the area as it is after the bounds were refreshed; InvalidateBefore took care of
    // the old one.
    if (ownerBounds == OwnerBounds::RefreshHere) InvalidateOwner();
  }
  m_Pending = 0;
  return 0;
}

// Only the last run's end is compared with the text length. With ends 4 and 9, a new length of 12
// leaves one run ending at 12, while a new text of length 9 keeps both runs and their boundary at
// 4. An empty run list stays empty.
void CTextBlock::FitRunsToText() {
  const int length = GetText().GetLength();
  const int charCount = m_Character.GetSize();
  if (charCount > 0 && (m_Character[charCount - 1] == nullptr || m_Character[charCount - 1]->m_EndPosition != length)) {
    // Runs backwards because each removal shifts the runs behind it; run 0 stays and gives the
    // whole text its format.
    for (int i = charCount - 1; i >= 1; --i) RemoveCharRun(i);
    SetCharRunEnd(0, length);
  }
  const int paraCount = m_Paragraf.GetSize();
  if (paraCount > 0 && (m_Paragraf[paraCount - 1] == nullptr || m_Paragraf[paraCount - 1]->m_EndPosition != length)) {
    for (int i = paraCount - 1; i >= 1; --i) RemoveParagraphRun(i);
    if (m_Paragraf[0] != nullptr) m_Paragraf[0]->m_EndPosition = length;
  }
}

void CTextBlock::RefreshPinX() {
  // A pin with a fixed value or another kind of formula does not follow the width through this
  // path.
  if (!IsProportional(TextPinX)) return;
  // Evaluated before it is announced, so that whoever reacts to the announcement reads the new
  // value.
  TextPinX.ForceEvaluate();
  AnnounceCell(&TextPinX);
}

void CTextBlock::RefreshPinY() {
  if (!IsProportional(TextPinY)) return;
  TextPinY.ForceEvaluate();
  AnnounceCell(&TextPinY);
}

// Expresses the cell's present value as a fraction of size, so that it follows later changes of
// that size. A cell with a formula text of its own is left alone.
void CTextBlock::KeepProportional(CCell* cell, CCell* size) {
  if (cell == nullptr || size == nullptr || HasFormulaText(*cell)) return;
  const double base = size->GetDouble();
  const double value = cell->GetDouble();
  // For a size of 1.0 or less, zero and negative included, no quotient is formed, which also rules
  // out a division by zero. A value of exactly 0.5 becomes half the size; any other value loses
  // its formula.
  if (base <= 1.0) {
    if (value == 0.5)
      cell->SetScaledReference(size, 0.5);
    else
      cell->ClearFormula();
    return;
  }
  if (IsProportional(*cell)) {
    // Already bound to a size, so only the factor changes: a value of 30 with a size of 120 gives
    // 0.25.
    cell->SetScaleFactor(value / base);
    return;
  }
  if (m_Owner != nullptr) m_Owner->NotifyCellChanged(cell);
  cell->SetScaledReference(size, value / base);
}

void CTextBlock::KeepOriginProportional() {
  if (m_Owner == nullptr) return;
  KeepProportional(&TextOriginX, &m_Owner->m_Cells.Width);
  KeepProportional(&TextOriginY, &m_Owner->m_Cells.Height);
}

void CTextBlock::KeepSizeProportional() {
  if (m_Owner == nullptr) return;
  // Each text box dimension is paired with the same dimension of the owner, the size it is to be a
  // fraction of.
  const std::pair<CCell*, CCell*> pairs[] = {{&TextWidth, &m_Owner->m_Cells.Width},
                                             {&TextHeight, &m_Owner->m_Cells.Height}};
  for (const auto& [cell, size] : pairs) {
    if (IsProportional(*cell)) {
      // Any size but zero is divided by here, even one below 1.0, unlike in KeepProportional. With
      // a size of zero there is no factor, so the formula goes.
      if (size->GetDouble() != 0.0)
        cell->SetScaleFactor(cell->GetDouble() / size->GetDouble());
      else
        cell->ClearFormula();
    } else if (!HasFormulaText(*cell)) {
      // A cell that is not yet proportional is bound through the owner; one with its own formula
      // text is skipped.
      m_Owner->SetCellProportional(cell, size);
    }
  }
}

void CTextBlock::UpdateHandlePoints() {
  m_Handles.SetFrame(TextWidth.GetValue(), TextHeight.GetValue());
}

// Does the work of the Handles and Offset steps at once, leaving m_Pending alone and asking for no
// layout or redraw. It only reads the cells, so their values must be current beforehand.
void CTextBlock::RefreshDerived() {
  UpdateHandlePoints();
  m_Offset = CDoublePoint(0.0 - TextPinX.GetValue(), 0.0 - TextPinY.GetValue());
}

