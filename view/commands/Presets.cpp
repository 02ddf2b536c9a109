// The line and fill tool bar's presets: line widths, styles and arrowheads,
// fill patterns, line, fill and shadow colours, and Page Breaks. Each preset
// becomes the drawing's default for what is drawn next and, with a
// selection, one undo step of actions the document applies to every target.
#include <cstddef>

#include "app/controls/CChooseColorDialog.h"
#include "app/controls/CColorGrid.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/ui/CCmdUI.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kPaletteSize = 256;
constexpr int kGroupKind = 1;

enum class PresetKind { LineWidth, LineStyle, Arrow, FillPattern };

// One popup item: its command, what it sets and the values it sets. A
// width of -1 removes the line, as the style "N" does.
struct Preset {
  UINT id;
  PresetKind kind;
  int first;
  int second;
};

constexpr Preset kPresets[] = {
    {32938, PresetKind::LineWidth, -1, 0},  {32932, PresetKind::LineWidth, 1, 0},
    {32934, PresetKind::LineWidth, 4, 0},   {32935, PresetKind::LineWidth, 8, 0},
    {32933, PresetKind::LineWidth, 12, 0},  {32936, PresetKind::LineWidth, 16, 0},
    {32970, PresetKind::LineWidth, 20, 0},  {33157, PresetKind::LineWidth, 24, 0},
    {32982, PresetKind::LineWidth, 28, 0},
    // The third to fifth styles are not in pattern order.
    {32931, PresetKind::LineStyle, 0, 0},   {32939, PresetKind::LineStyle, 1, 0},
    {32940, PresetKind::LineStyle, 2, 0},   {32941, PresetKind::LineStyle, 5, 0},
    {32942, PresetKind::LineStyle, 3, 0},   {32943, PresetKind::LineStyle, 4, 0},
    {32966, PresetKind::LineStyle, 0, 0},
    {32945, PresetKind::Arrow, 0, 0},       {32946, PresetKind::Arrow, 4, 0},
    {32947, PresetKind::Arrow, 0, 4},       {32948, PresetKind::Arrow, 4, 4},
    {32949, PresetKind::Arrow, 3, 0},       {32950, PresetKind::Arrow, 0, 3},
    {32951, PresetKind::Arrow, 3, 3},       {32952, PresetKind::Arrow, 20, 0},
    {32953, PresetKind::Arrow, 0, 20},      {32954, PresetKind::Arrow, 20, 20},
    {33031, PresetKind::Arrow, 12, 0},      {33032, PresetKind::Arrow, 0, 12},
    {33033, PresetKind::Arrow, 12, 12},
    {32956, PresetKind::FillPattern, 0, 0}, {32957, PresetKind::FillPattern, 1, 0},
    {32958, PresetKind::FillPattern, 2, 0}, {32959, PresetKind::FillPattern, 3, 0},
    {32960, PresetKind::FillPattern, 4, 0}, {32961, PresetKind::FillPattern, 5, 0},
    {32962, PresetKind::FillPattern, 6, 0}, {32963, PresetKind::FillPattern, 7, 0},
    {32971, PresetKind::FillPattern, 0, 0},
};

const Preset* FindPreset(UINT id) {
  for (const Preset& preset : kPresets)
    if (preset.id == id) return &preset;
  return nullptr;
}

// A fill that shows its second colour through a pattern.
bool IsPatternFill(int pattern) { return pattern >= 2 && pattern <= 49; }

// Between a solid fill and a pattern fill the two colours change places, so
// that the colour the user sees stays.
bool SwapsFillColours(int from, int to) {
  return (to == 1 && IsPatternFill(from)) || (IsPatternFill(to) && from == 1);
}

CMapObject* PresetTarget(const CSelectionEntry& entry) {
  return entry.m_pFocus != nullptr ? entry.m_pFocus : entry.m_pObject;
}

// The document applies the change, so that the object's setter records its
// reverse in the open step.
void ApplyValue(CPlexarDoc& document, int code, CMapObject* object, int value) {
  CUndoAction action(code, object, value);
  document.ApplyUndoAction(&action, FALSE);
}

// The palette index the colour popups send in the command's high word; -1
// when the command carries none the palette has.
int CommandPaletteIndex() {
  const MSG* message = CWnd::GetCurrentMessage();
  if (message == nullptr) return -1;
  const int index = HIWORD(message->wParam);
  return index < kPaletteSize ? index : -1;
}

// The colour dialog over the drawing's palette with index preselected; the
// chosen index, or -1 when it was not closed with OK.
int ChooseColour(CPlexarView& view, int preselected) {
  CChooseColorDialog dialog(&view);
  CColorGrid* grid = dialog.GetGrid();
  const CDrawing& drawing = view.GetDocument()->m_Drawing;
  for (int i = 0; i < kPaletteSize; ++i) grid->m_Colors[i] = drawing.GetPaletteColor(static_cast<BYTE>(i));
  grid->SetSelection(preselected);
  if (dialog.DoModal() != IDOK) return -1;
  const int chosen = grid->GetHotIndex();
  return chosen >= 0 && chosen < kPaletteSize ? chosen : -1;
}

enum class PresetClose { Redraw, Layout };

// With a selection: one undo step, inside a batch edit where the change
// needs it, with the change made to every entry's target; Layout also lets
// the page apply its pending updates and sizes the scroll bars, since line
// ends and shadows change the objects' bounds. A change of bounds moves
// the line ends glued to a topic's sides, which only a batch works out
// again for what reads them, so every Layout preset runs in one. Without a
// selection only the defaults the caller set change.
template <class Change>
void ChangePresetTargets(CPlexarView& view, PresetClose close, bool batch, Change change) {
  CSelectionList& selection = view.m_selection;
  if (selection.GetSize() == 0) return;
  CPlexarDoc* document = view.GetDocument();
  CPageContext* context = view.m_pPageContext;
  document->BeginUndoStep();
  if (batch) context->BeginBatchEdit(nullptr);
  for (int i = 0; i < selection.GetSize(); ++i)
    if (CMapObject* target = PresetTarget(*selection.GetAt(i))) change(*document, target);
  if (batch) context->EndBatchEdit();
  document->EndUndoStep();
  if (close == PresetClose::Layout) {
    if (CMapPage* page = context->GetCurrentPage()) page->ApplyPendingUpdates();
    document->UpdateAllScrollBars();
  }
  document->RedrawAllViews(FALSE, FALSE);
}

}  // namespace

void CPlexarView::OnPresetCommand(UINT id) {
  const Preset* preset = FindPreset(id);
  if (preset == nullptr) return;
  switch (preset->kind) {
    case PresetKind::LineWidth:
      if (preset->first < 0)
        ApplyLineStylePreset(0);
      else
        ApplyLineWidthPreset(preset->first);
      break;
    case PresetKind::LineStyle: ApplyLineStylePreset(preset->first); break;
    case PresetKind::Arrow: ApplyArrowPreset(preset->first, preset->second); break;
    case PresetKind::FillPattern: ApplyFillPatternPreset(preset->first); break;
  }
}

void CPlexarView::ApplyLineWidthPreset(int weight) {
  CLineFormat& defaults = GetDocument()->m_Drawing.m_DefaultLine;
  defaults.LineWeight = weight;
  if (defaults.LinePattern == 0) defaults.LinePattern = 1;
  ChangePresetTargets(*this, PresetClose::Layout, true, [weight](CPlexarDoc& document, CMapObject* target) {
    target->EnsureLineVisible();
    ApplyValue(document, UndoLineWeight, target, weight);
  });
}

void CPlexarView::ApplyLineStylePreset(int pattern) {
  GetDocument()->m_Drawing.m_DefaultLine.LinePattern = pattern;
  ChangePresetTargets(*this, PresetClose::Redraw, false, [pattern](CPlexarDoc& document, CMapObject* target) {
    ApplyValue(document, UndoLinePattern, target, pattern);
  });
}

void CPlexarView::ApplyArrowPreset(int begin, int end) {
  CLineFormat& defaults = GetDocument()->m_Drawing.m_DefaultLine;
  defaults.LineBegin = begin;
  defaults.LineEnd = end;
  ChangePresetTargets(*this, PresetClose::Layout, true, [begin, end](CPlexarDoc& document, CMapObject* target) {
    ApplyValue(document, UndoLineBegin, target, begin);
    ApplyValue(document, UndoLineEnd, target, end);
  });
}

void CPlexarView::ApplyFillPatternPreset(int pattern) {
  CFillFormat& defaults = GetDocument()->m_Drawing.m_DefaultFill;
  if (SwapsFillColours(defaults.m_FillPattern, pattern)) {
    const BYTE first = defaults.FillForegnd.GetValue();
    defaults.FillForegnd.SetDefaultValue(defaults.m_FillPatColor);
    defaults.m_FillPatColor = first;
  }
  defaults.m_FillPattern = pattern;
  ChangePresetTargets(*this, PresetClose::Redraw, true, [pattern](CPlexarDoc& document, CMapObject* target) {
    if (target->GetType() != kGroupKind && SwapsFillColours(target->m_FillPattern, pattern)) {
      const int first = target->FillForegnd.GetValue();
      const int second = target->m_FillPatColor;
      ApplyValue(document, UndoFillPatColor, target, first);
      ApplyValue(document, UndoFillForegnd, target, second);
    }
    ApplyValue(document, UndoFillPattern, target, pattern);
  });
}

void CPlexarView::ApplyFillColorPreset(int index) {
  if (index < 0 || index >= kPaletteSize) return;
  CFillFormat& defaults = GetDocument()->m_Drawing.m_DefaultFill;
  if (IsPatternFill(defaults.m_FillPattern))
    defaults.m_FillPatColor = static_cast<BYTE>(index);
  else
    defaults.FillForegnd.SetDefaultValue(static_cast<BYTE>(index));
  if (defaults.m_FillPattern == 0) defaults.m_FillPattern = 1;
  ChangePresetTargets(*this, PresetClose::Redraw, true, [index](CPlexarDoc& document, CMapObject* target) {
    ApplyValue(document, IsPatternFill(target->m_FillPattern) ? UndoFillPatColor : UndoFillForegnd, target, index);
    target->EnsureFillVisible();
  });
}

void CPlexarView::ApplyLineColorPreset(int index, bool showFirst) {
  if (index < 0 || index >= kPaletteSize) return;
  CPlexarDoc* document = GetDocument();
  document->BeginUndoStep();
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CMapObject* target = PresetTarget(*m_selection.GetAt(i));
    if (target == nullptr) continue;
    if (showFirst) target->EnsureLineVisible();
    ApplyValue(*document, UndoLineColor, target, index);
    if (!showFirst) target->EnsureLineVisible();
  }
  document->EndUndoStep();
  CLineFormat& defaults = document->m_Drawing.m_DefaultLine;
  defaults.LineColor = static_cast<BYTE>(index);
  if (defaults.LinePattern == 0) defaults.LinePattern = 1;
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::ApplyShadowColorPreset(int index) {
  if (index < 0 || index >= kPaletteSize) return;
  CFillFormat& defaults = GetDocument()->m_Drawing.m_DefaultFill;
  defaults.m_ShadowColor = static_cast<BYTE>(index);
  if (defaults.m_ShadowPattern == 0) defaults.m_ShadowPattern = 1;
  ChangePresetTargets(*this, PresetClose::Layout, true, [index](CPlexarDoc& document, CMapObject* target) {
    ApplyValue(document, UndoShadowColor, target, index);
    if (target->m_ShadowPattern == 0) ApplyValue(document, UndoShadowPattern, target, 1);
  });
}

void CPlexarView::OnNoShadow() {
  GetDocument()->m_Drawing.m_DefaultFill.m_ShadowPattern = 0;
  ChangePresetTargets(*this, PresetClose::Layout, true, [](CPlexarDoc& document, CMapObject* target) {
    ApplyValue(document, UndoShadowPattern, target, 0);
  });
}

void CPlexarView::OnSelectLineColor() { ApplyLineColorPreset(CommandPaletteIndex(), true); }
void CPlexarView::OnSelectFillColor() { ApplyFillColorPreset(CommandPaletteIndex()); }
void CPlexarView::OnSelectShadowColor() { ApplyShadowColorPreset(CommandPaletteIndex()); }

void CPlexarView::OnMoreLineColors() {
  int shown = GetDocument()->m_Drawing.m_DefaultLine.LineColor;
  if (CSelectionEntry* first = m_selection.GetEntry(0))
    if (CMapObject* target = PresetTarget(*first)) shown = target->GetLineFormat().LineColor;
  const int chosen = ChooseColour(*this, shown);
  if (chosen >= 0) ApplyLineColorPreset(chosen, false);
}

void CPlexarView::OnMoreFillColors() {
  const CFillFormat& defaults = GetDocument()->m_Drawing.m_DefaultFill;
  int shown = IsPatternFill(defaults.m_FillPattern) ? defaults.m_FillPatColor : defaults.FillForegnd.GetValue();
  if (CSelectionEntry* first = m_selection.GetEntry(0)) {
    if (CMapObject* target = PresetTarget(*first))
      shown = IsPatternFill(target->m_FillPattern) ? target->m_FillPatColor : target->FillForegnd.GetValue();
  }
  const int chosen = ChooseColour(*this, shown);
  if (chosen >= 0) ApplyFillColorPreset(chosen);
}

void CPlexarView::OnPageBreaks() {
  CPlexarDoc* document = GetDocument();
  document->m_PageBreaksShown = !document->m_PageBreaksShown;
  document->RedrawAllViews(FALSE, FALSE);
  document->SetModifiedFlag(TRUE);
}

void CPlexarView::OnUpdatePageBreaks(CCmdUI* cmdUI) { cmdUI->SetCheck(GetDocument()->m_PageBreaksShown ? 1 : 0); }
