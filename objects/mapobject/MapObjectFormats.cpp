// Undoable line, fill and shadow formats, the text-format hand-overs to the
// text block, scaling plain sizes by the drawing scale and stepping font
// sizes.
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/IFormulaTextBlock.h"
#include "core/NumericHelpers.h"
#include "core/TextFormatChanges.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/mapobject/FormatUndo.h"

namespace {

using topic_formulas::IsGuarded;
using topic_formulas::IsPlain;
using topic_formulas::RecordingUndoList;
using topic_formulas::SetUnlessGuarded;

// The old value travels in the action's data word, zero-extended for the
// byte members.
void RecordOldValue(CMapObject* object, int code, int oldValue) {
  // Has to run before the member is overwritten, since the caller passes the present value as the
  // old one. With no list to record in, the setters carry on and just leave no action.
  if (CUndoList* list = RecordingUndoList(object)) list->RecordAction(std::make_unique<CUndoAction>(code, object, oldValue));
}

// Falls back to 1.0 when the context, the drawing or its scale cell is missing, so that scaling
// then leaves the sizes unchanged.
double DrawingScaleOf(CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  return scale != nullptr ? scale->GetValue() : 1.0;
}

// Call it after the new value is in the cell. The page context hears of the change first if there
// is one; the object marks the cell in either case.
void Announce(CMapObject* object, CCell& cell) {
  if (CPageContext* context = object->GetPageContext()) context->CellChanged(&cell, object);
  object->MarkCellChanged(&cell);
}
}  // namespace

// Types 18, 22 and everything from 25 up refuse formats, while 19 to 21, 23 and 24 accept them.
// The format setters ask this before they record, so a refused change leaves no undo action
// behind.
bool CMapObject::IsFormatProtected() const {
  const int type = GetElementType();
  return type == 18 || type == 22 || type >= 25;
}

// ---- Setters ----

void CMapObject::SetLineWeight(int weight) {
  if (IsFormatProtected()) return;
  RecordOldValue(this, UndoLineWeight, m_LineWeight);
  m_LineWeight = weight;
}

void CMapObject::SetLinePattern(int pattern) {
  if (IsFormatProtected()) return;
  RecordOldValue(this, UndoLinePattern, m_LinePattern);
  m_LinePattern = pattern;
}

void CMapObject::SetLineColor(BYTE colour) {
  if (IsFormatProtected()) return;
  RecordOldValue(this, UndoLineColor, m_LineColor);
  m_LineColor = colour;
}

void CMapObject::SetLineBegin(int type) {
  if (IsFormatProtected()) return;
  RecordOldValue(this, UndoLineBegin, m_LineBegin);
  m_LineBegin = type;
}

void CMapObject::SetLineEnd(int type) {
  if (IsFormatProtected()) return;
  RecordOldValue(this, UndoLineEnd, m_LineEnd);
  m_LineEnd = type;
}

void CMapObject::SetLineEndSize(int size) {
  if (IsFormatProtected()) return;
  RecordOldValue(this, UndoLineEndSize, m_LineEndSize);
  // Held to 0 through 4, the range IsFormatValueInRange accepts: -3 is stored as 0 and 9 as 4.
  m_LineEndSize = size <= 0 ? 0 : (size > 4 ? 4 : size);
}

void CMapObject::EnsureLineVisible() {
  if (IsFormatProtected()) return;
  // Only pattern 0 is replaced; a pattern already chosen stays. Going through SetLinePattern makes
  // the change undoable, but the repaint is left to the caller.
  if (m_LinePattern == 0) SetLinePattern(1);
}

void CMapObject::SetFillForegnd(BYTE colour) {
  if (IsFormatProtected()) return;
  // This colour is a cell, not a plain byte member, so its value is cut to a byte for the action's
  // data word.
  RecordOldValue(this, UndoFillForegnd, static_cast<BYTE>(FillForegnd.GetValue()));
  if (!IsGuarded(FillForegnd)) FillForegnd.SetValue(colour);
}

void CMapObject::SetFillPatColor(BYTE colour) {
  if (IsFormatProtected()) return;
  RecordOldValue(this, UndoFillPatColor, m_FillPatColor);
  m_FillPatColor = colour;
}

void CMapObject::SetShadowColor(BYTE colour) {
  if (IsFormatProtected()) return;
  RecordOldValue(this, UndoShadowColor, m_ShadowColor);
  m_ShadowColor = colour;
}

void CMapObject::SetShadowPatColor(BYTE colour) {
  if (IsFormatProtected()) return;
  RecordOldValue(this, UndoShadowPatColor, m_ShadowPatColor);
  m_ShadowPatColor = colour;
}

void CMapObject::SetFillPattern(int pattern) {
  if (IsFormatProtected()) return;
  RecordOldValue(this, UndoFillPattern, m_FillPattern);
  m_FillPattern = pattern;
}

void CMapObject::SetShadowPattern(int pattern) {
  if (IsFormatProtected()) return;
  RecordOldValue(this, UndoShadowPattern, m_ShadowPattern);
  m_ShadowPattern = pattern;
}

void CMapObject::EnsureFillVisible() {
  if (IsFormatProtected()) return;
  if (m_FillPattern == 0) SetFillPattern(1);
}

// ---- Apply operations ----

void CMapObject::ApplyLinePattern(int pattern) {
  if (IsFormatProtected()) return;
  // Marked once with the old pattern and again with the new one, so that both looks of the object
  // are covered.
  InvalidateArea();
  SetLinePattern(pattern);
  InvalidateArea();
}

// A line's weight, its ends and a shadow change the box the object covers,
// and a topic's sides are read from the boxes of its parts: the ends glued
// to the object, or to the topic it is part of, go to the new sides (where
// an open of the saved map puts them) with InvalidateConnectors.
void CMapObject::ApplyLineWeight(int weight) {
  if (IsFormatProtected()) return;
  // The old area must be marked while the members still describe it; after the new weight is in,
  // the object may cover a different box. The second InvalidateArea marks that one.
  InvalidateArea();
  SetLineWeight(weight);
  // Needs the new weight, so it follows the setter, and it precedes InvalidateConnectors because
  // the glued ends are placed by the resulting box.
  ComputeShadowRect();
  InvalidateConnectors();
  InvalidateArea();
  // The layout is only noted as pending here; it is not carried out within this call.
  if (m_pPageContext != nullptr) m_pPageContext->SetPendingLayout(this);
}

void CMapObject::ApplyLineColor(int colour) {
  if (IsFormatProtected()) return;
  // The cast keeps the low eight bits, so 256 would turn into 0. A colour does not change the box,
  // so one repaint is enough and no connectors or layout are involved.
  SetLineColor(static_cast<BYTE>(colour));
  InvalidateArea();
}

void CMapObject::ApplyLineBegin(int type) {
  if (IsFormatProtected()) return;
  InvalidateArea();
  SetLineBegin(type);
  ComputeShadowRect();
  InvalidateConnectors();
  InvalidateArea();
  if (m_pPageContext != nullptr) m_pPageContext->SetPendingLayout(this);
}

void CMapObject::ApplyLineEnd(int type) {
  if (IsFormatProtected()) return;
  InvalidateArea();
  SetLineEnd(type);
  ComputeShadowRect();
  InvalidateConnectors();
  InvalidateArea();
  if (m_pPageContext != nullptr) m_pPageContext->SetPendingLayout(this);
}

void CMapObject::ApplyLineEndSize(int size) {
  if (IsFormatProtected()) return;
  InvalidateArea();
  SetLineEndSize(size);
  ComputeShadowRect();
  InvalidateConnectors();
  InvalidateArea();
  if (m_pPageContext != nullptr) m_pPageContext->SetPendingLayout(this);
}

void CMapObject::ApplyShadow(int pattern) {
  if (IsFormatProtected()) return;
  InvalidateArea();
  // A shadow can widen the box, so this takes the same steps as a change of line weight rather
  // than the short path of the fill pattern.
  SetShadowPattern(pattern);
  ComputeShadowRect();
  InvalidateConnectors();
  if (m_pPageContext != nullptr) m_pPageContext->SetPendingLayout(this);
  InvalidateArea();
}

void CMapObject::ApplyShadowColor(int colour) {
  if (IsFormatProtected()) return;
  SetShadowColor(static_cast<BYTE>(colour));
  InvalidateArea();
}

void CMapObject::ApplyShadowPatColor(int colour) {
  if (IsFormatProtected()) return;
  SetShadowPatColor(static_cast<BYTE>(colour));
  InvalidateArea();
}

void CMapObject::ApplyFillPatColor(int colour) {
  if (IsFormatProtected()) return;
  SetFillPatColor(static_cast<BYTE>(colour));
  InvalidateArea();
}

void CMapObject::ApplyFillPattern(int pattern) {
  if (IsFormatProtected()) return;
  SetFillPattern(pattern);
  InvalidateArea();
}

void CMapObject::ApplyFillColor(int colour) {
  // A guarded colour is turned away before ClearCellFormula, so its formula survives and no undo
  // action is recorded for a change that would not happen.
  if (IsFormatProtected() || IsGuarded(FillForegnd)) return;
  ClearCellFormula(&FillForegnd, 1);
  SetFillForegnd(static_cast<BYTE>(colour));
  // Comes after the setter, so that whatever follows this cell reads the new colour.
  if (m_pPageContext != nullptr) m_pPageContext->CellChanged(&FillForegnd, this);
  InvalidateArea();
}

// Checks a value against the range of its format code. Codes without a case of their own get the
// byte range 0 to 255, so a true result does not show that the code is a format code.
bool IsFormatValueInRange(int code, int value) {
  // Two separate ranges: 38 and 50 pass, 45 does not.
  auto pattern = [](int v) { return (v >= 0 && v <= 38) || (v >= 50 && v <= 54); };
  switch (code) {
    case UndoLinePattern: return value >= 0 && value <= 16;
    case UndoLineWeight: return value >= 0 && value <= 500;
    case UndoLineBegin:
    case UndoLineEnd: return value >= 0 && value <= 60;
    case UndoLineEndSize: return value >= 0 && value <= 4;
    case UndoShadowPattern:
    case UndoFillPattern: return pattern(value);
    default: return value >= 0 && value <= 255;
  }
}

// Works through the Apply functions, so repainting, glued ends and layout follow as for a fresh
// change. Their setters also record the value being replaced if the undo list is recording at the
// time. True means the code was recognised, even if the object is protected and kept its format.
bool ApplyFormatUndoAction(CUndoAction& action) {
  CMapObject* object = action.GetTarget();
  if (object == nullptr) return false;
  const int value = action.GetValue();
  switch (action.GetCode()) {
    case UndoLinePattern: object->ApplyLinePattern(value); return true;
    case UndoLineWeight: object->ApplyLineWeight(value); return true;
    case UndoLineColor: object->ApplyLineColor(value); return true;
    case UndoLineBegin: object->ApplyLineBegin(value); return true;
    case UndoLineEnd: object->ApplyLineEnd(value); return true;
    case UndoLineEndSize: object->ApplyLineEndSize(value); return true;
    case UndoShadowPattern: object->ApplyShadow(value); return true;
    case UndoShadowColor: object->ApplyShadowColor(value); return true;
    case UndoShadowPatColor: object->ApplyShadowPatColor(value); return true;
    case UndoFillPatColor: object->ApplyFillPatColor(value); return true;
    case UndoFillPattern: object->ApplyFillPattern(value); return true;
    case UndoFillForegnd: object->ApplyFillColor(value); return true;
    default: return false;
  }
}

// ---- Text formats ----

void CMapObject::ApplyCharFormat(const CTextFormatChange& change) {
  if (IsFormatProtected()) return;
  // Character formats are handed to the object's text block 0, so no old value is recorded here;
  // an object without that block ignores the call.
  if (IFormulaTextBlock* block = GetTextBlock(0)) block->SetCharFormat(change, 1, 1);
}

void CMapObject::ApplyParagraphFormat(int code, const CParaFormatChange& change) {
  if (IsFormatProtected()) return;
  if (IFormulaTextBlock* block = GetTextBlock(0)) block->SetParagraphFormat(code, change, 1, 1);
}

void CMapObject::ApplyTextBlockProperty(int id, double value) {
  if (IsFormatProtected()) return;
  IFormulaTextBlock* block = GetTextBlock(0);
  if (block == nullptr) return;
  // Only the value is filled in; the other members of the change keep what its constructor gave
  // them.
  CBlockPropertyChange change;
  change.value = value;
  block->SetBlockProperty(id, change);
}

// Steps each character run from its own size, so text of mixed sizes is not levelled to one.
// Format protection is not tested here but in ApplyCharFormat, which every step goes through.
void CMapObject::StepFontSize(int larger) {
  IFormulaTextBlock* block = GetTextBlock(0);
  if (block == nullptr) return;
  int start = 0;
  // The run count is asked for on each turn, since ApplyCharFormat hands the block changes while
  // the loop is still walking its runs.
  for (int run = 0; run < block->GetCharRunCount(); ++run) {
    const int end = block->GetCharRunEnd(run);
    CCell* size = block->GetCharRunCell(run, CharRunCell::Size);
    if (size != nullptr) {
      // The fraction is dropped before stepping, so a size of 10.5 steps from 10.
      const int present = static_cast<int>(size->GetDouble());
      const int stepped = larger != 0 ? NextFontSize(present) : PrevFontSize(present);
      // A run is passed over when the step leads to the same size or when its size cell is
      // guarded.
      if (stepped != present && !IsGuarded(*size)) {
        CTextFormatChange change;
        change.mask = CharFormatSize;
        change.value = stepped;
        change.start = start;
        change.end = end;
        ApplyCharFormat(change);
      }
    }
    // Stands outside the tests so that a skipped run still moves the start on: runs ending at 5
    // and 12 cover 0 to 5 and 5 to 12, even if the first has no size cell.
    start = end;
  }
}

// ---- Drawing scale ----

void CMapObject::ApplyDrawingScale() {
  // Multiplies plain sizes by the drawing scale and, for an object that is not 2D, stretches the
  // distance between its ends. Each call multiplies the present values again, so a second call
  // scales twice.
  const double scale = DrawingScaleOf(m_pPageContext);
  // Set before the first cell changes and not cleared at the end, unlike the glue bits.
  m_StateFlags |= PendingUpdate::EndsFixed;
  for (CDoubleCell* size : {&m_Cells.Width, &m_Cells.Height}) {
    // A cell that is not plain keeps its content and is not announced.
    if (!IsPlain(*size)) continue;
    SetUnlessGuarded(*size, size->GetValue() * scale);
    Announce(this, *size);
  }
  if (m_Is2D == 0) {
    // Holds references, so the loop may copy a Span and still write to the object's own cells.
    struct Span {
      CDoubleCell& begin;
      CDoubleCell& end;
    };
    for (Span span : {Span{LineEnds().BeginX, LineEnds().EndX}, Span{LineEnds().BeginY, LineEnds().EndY}}) {
      const double d = (span.begin.GetValue() - span.end.GetValue()) * scale;
      // Ends that share a coordinate have no distance to scale on that axis, as with Y on a level
      // line.
      if (d == 0.0) continue;
      const bool plainBegin = IsPlain(span.begin);
      const bool plainEnd = IsPlain(span.end);
      if (plainBegin && plainEnd) {
        // The change is split between both ends, so the middle stays put. With begin 2, end 6 and
        // scale 2, d is -8 and e is -4; the end goes to 8 and the begin to 0, still centred on 4.
        const double e = d - span.begin.GetValue() + span.end.GetValue();
        SetUnlessGuarded(span.end, span.end.GetValue() - e / 2.0);
        SetUnlessGuarded(span.begin, span.begin.GetValue() + e / 2.0);
        // Both ends are written before either is announced, so nobody is told of a line with only
        // one end moved. This is why Announce is not used here.
        if (m_pPageContext != nullptr) {
          m_pPageContext->CellChanged(&span.end, this);
          m_pPageContext->CellChanged(&span.begin, this);
        }
        MarkCellChanged(&span.end);
        MarkCellChanged(&span.begin);
      } else if (plainEnd) {
        // Only the end may move, so the begin is the anchor: begin 2, end 6 and scale 2 put the
        // end at 10.
        SetUnlessGuarded(span.end, span.begin.GetValue() - d);
        Announce(this, span.end);
      } else if (plainBegin) {
        // The mirror case, with the end as anchor: the same numbers put the begin at -2. If
        // neither end is plain, both stay where they are.
        SetUnlessGuarded(span.begin, span.end.GetValue() + d);
        Announce(this, span.begin);
      }
    }
  }
  // The scaled ends stay where they were put: no glue decision is due for
  // them. Bit 8 has no update of its own; the geometry bit stays, since the
  // size has changed.
  m_StateFlags &= ~((1u << 8) | PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
}
