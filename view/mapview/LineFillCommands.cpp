// The map view's Line, Fill and Shadow, Snap, Color Palette and Document
// Properties commands: what the view hands their dialogs and what it does
// with the answer.
#include <memory>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/PatternBrushes.h"
#include "app/controls/CColorGrid.h"
#include "dialogs/CColorPaletteDialog.h"
#include "dialogs/CFillShadowDialog.h"
#include "dialogs/CLinePropDialog.h"
#include "dialogs/CSnapDialog.h"
#include "dialogs/DialogCreation.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/FormatUndo.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kPaletteSize = 256;

// The line values in the dialog's order and their action codes.
constexpr int kLineCodes[6] = {UndoLinePattern, UndoLineWeight, UndoLineColor,
                               UndoLineBegin,   UndoLineEnd,    UndoLineEndSize};

// The fill dialog's order: fill colour, fill pattern colour, fill pattern,
// shadow colour, shadow pattern colour, shadow pattern.
enum FillValue { FillColor, FillPatternColor, FillPattern, ShadowColor, ShadowPatternColor, ShadowPattern };
constexpr int kFillCodes[6] = {UndoFillForegnd, UndoFillPatColor,   UndoFillPattern,
                               UndoShadowColor, UndoShadowPatColor, UndoShadowPattern};
// The order in which the fill values are applied.
constexpr FillValue kFillApplyOrder[6] = {ShadowPattern, ShadowColor, ShadowPatternColor,
                                          FillPattern,   FillColor,   FillPatternColor};

void LineFillCommandsShowOutOfMemory() { AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK | MB_ICONEXCLAMATION); }

// The first shape among a group's members from the last to the first,
// looking into nested groups the same way.
CMapObject* LastShapeMember(CMapObject* group) {
  for (int i = group->GetMemberCount() - 1; i >= 0; --i) {
    CMapObject* member = group->GetMember(i);
    if (member == nullptr) continue;
    if (dynamic_cast<CShapeObject*>(member) != nullptr) return member;
    if (CMapObject* nested = LastShapeMember(member)) return nested;
  }
  return nullptr;
}

// The object an entry's format changes go to: its focus member when one
// was picked inside a group, else the object.
CMapObject* FormatTarget(const CSelectionEntry& entry) {
  return entry.m_pFocus != nullptr ? entry.m_pFocus : entry.m_pObject;
}

// Performs one line or fill change through the document, which has the
// object's setter record the old value in the open step.
void ApplyFormatValue(CPlexarDoc& document, int code, CMapObject* object, int value) {
  CUndoAction action(code, object, value);
  document.ApplyUndoAction(&action, FALSE);
}

}  // namespace

CMapObject* CPlexarView::GetFormatCarrier(CMapObject* object) {
  if (object == nullptr || !object->IsBranchTopic()) return object;
  CMapObject* shape = LastShapeMember(object);
  return shape != nullptr ? shape : object;
}

void CPlexarView::OnFormatLine() { EditLineProperties(0); }
void CPlexarView::OnLineMoreStyles() { EditLineProperties(1); }
void CPlexarView::OnLineMoreWidth() { EditLineProperties(2); }
void CPlexarView::OnLineMoreArrows() { EditLineProperties(4); }
void CPlexarView::OnFormatFillShadow() { EditFillProperties(0); }
void CPlexarView::OnFillMorePattern() { EditFillProperties(1); }
void CPlexarView::OnFillMoreStyles() { EditFillProperties(2); }

void CPlexarView::EditLineProperties(int openList) {
  std::unique_ptr<CLinePropDialog> dialog = CreateDialogOnHeap<CLinePropDialog>();
  if (!dialog) {
    LineFillCommandsShowOutOfMemory();
    return;
  }
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;

  CLineFormat shown = drawing.m_DefaultLine;
  if (CSelectionEntry* first = m_selection.GetEntry(0)) {
    if (CMapObject* source = GetFormatCarrier(FormatTarget(*first))) shown = source->GetLineFormat();
  }
  CLinePropDialog& d = *dialog;
  d.m_LineStyle = shown.LinePattern;
  d.m_LineWidth = shown.LineWeight;
  d.m_LineColor = shown.LineColor;
  d.m_BeginArrow = shown.LineBegin;
  d.m_EndArrow = shown.LineEnd;
  d.m_ArrowSize = shown.LineEndSize;
  d.m_pPalette = drawing.GetPalette();
  d.m_ColorCount = kPaletteSize;
  d.m_InitialFocus = openList;

  if (d.DoModal() == IDOK) {
    // Values and change flags in the order the changes are recorded.
    const int values[6] = {d.m_LineStyle, d.m_LineWidth, d.m_LineColor, d.m_BeginArrow, d.m_EndArrow, d.m_ArrowSize};
    const int changed[6] = {d.m_StyleChanged,      d.m_WidthChanged,    d.m_ColorChanged,
                            d.m_BeginArrowChanged, d.m_EndArrowChanged, d.m_ArrowSizeChanged};
    document->BeginUndoStep();
    // A wider line or an arrow widens a topic's box, and the ends glued to
    // its sides move with it: in a batch, as Fill & Shadow and the presets
    // apply theirs, so that what reads those ends (a relationship's width,
    // pin and angle) is worked out again before the step closes.
    m_pPageContext->BeginBatchEdit(nullptr);
    for (int e = 0; e < m_selection.GetSize(); ++e) {
      CMapObject* target = FormatTarget(*m_selection.GetAt(e));
      for (int i = 0; i < 6; ++i)
        if (changed[i] != 0) ApplyFormatValue(*document, kLineCodes[i], target, values[i]);
    }
    m_pPageContext->EndBatchEdit();
    CLineFormat& defaults = drawing.m_DefaultLine;
    for (int i = 0; i < 6; ++i) {
      const int value = values[i];
      if (changed[i] == 0 || !IsFormatValueInRange(kLineCodes[i], value)) continue;
      switch (kLineCodes[i]) {
        case UndoLinePattern: defaults.LinePattern = value; break;
        case UndoLineWeight: defaults.LineWeight = value; break;
        case UndoLineColor: defaults.LineColor = static_cast<BYTE>(value); break;
        case UndoLineBegin: defaults.LineBegin = value; break;
        case UndoLineEnd: defaults.LineEnd = value; break;
        default: defaults.LineEndSize = value; break;
      }
    }
    document->EndUndoStep();
  }
  dialog.reset();

  // A Cancel lays the page out again too: a dialog may have changed what
  // the layout depends on while it ran.
  if (CMapPage* page = m_pPageContext->GetCurrentPage()) {
    page->SetPendingLayout(page->GetRootGroup());
    page->ApplyPendingUpdates();
  }
  document->UpdateAllScrollBars();
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::EditFillProperties(int openList) {
  std::unique_ptr<CFillShadowDialog> dialog = CreateDialogOnHeap<CFillShadowDialog>();
  if (!dialog) {
    LineFillCommandsShowOutOfMemory();
    return;
  }
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;

  int values[6] = {drawing.m_DefaultFill.FillForegnd.GetValue(), drawing.m_DefaultFill.m_FillPatColor,
                   drawing.m_DefaultFill.m_FillPattern,          drawing.m_DefaultFill.m_ShadowColor,
                   drawing.m_DefaultFill.m_ShadowPatColor,       drawing.m_DefaultFill.m_ShadowPattern};
  if (CSelectionEntry* first = m_selection.GetEntry(0)) {
    if (CMapObject* source = GetFormatCarrier(first->m_pObject)) {
      const int shown[6] = {source->FillForegnd.GetValue(), source->m_FillPatColor,   source->m_FillPattern,
                            source->m_ShadowColor,          source->m_ShadowPatColor, source->m_ShadowPattern};
      for (int i = 0; i < 6; ++i) values[i] = shown[i];
    }
  }
  CFillShadowDialog& d = *dialog;
  d.m_FillFore = values[FillColor];
  d.m_FillBack = values[FillPatternColor];
  d.m_FillPattern = values[FillPattern];
  d.m_ShadowFore = values[ShadowColor];
  d.m_ShadowBack = values[ShadowPatternColor];
  d.m_ShadowPattern = values[ShadowPattern];
  d.m_pPalette = drawing.GetPalette();
  d.m_ColorCount = kPaletteSize;
  d.m_pPatterns = reinterpret_cast<const BYTE*>(GetFillPatternRows(FirstPatternCode));
  d.m_PatternCount = static_cast<BYTE>(PatternCount);
  d.m_InitialFocus = openList;

  if (d.DoModal() == IDOK) {
    const int chosen[6] = {d.m_FillFore, d.m_FillBack, d.m_FillPattern, d.m_ShadowFore, d.m_ShadowBack, d.m_ShadowPattern};
    const int changed[6] = {d.m_FillForeChanged,   d.m_FillBackChanged,   d.m_FillPatternChanged,
                            d.m_ShadowForeChanged, d.m_ShadowBackChanged, d.m_ShadowPatternChanged};
    document->RecalcSelectionBounds();
    document->BeginUndoStep();
    m_pPageContext->BeginBatchEdit(nullptr);
    for (int e = 0; e < m_selection.GetSize(); ++e) {
      CMapObject* target = FormatTarget(*m_selection.GetAt(e));
      for (FillValue which : kFillApplyOrder)
        if (changed[which] != 0) ApplyFormatValue(*document, kFillCodes[which], target, chosen[which]);
    }
    CFillFormat& defaults = drawing.m_DefaultFill;
    for (FillValue which : kFillApplyOrder) {
      const int value = chosen[which];
      if (changed[which] == 0 || !IsFormatValueInRange(kFillCodes[which], value)) continue;
      switch (which) {
        case FillColor: defaults.FillForegnd.SetDefaultValue(static_cast<BYTE>(value)); break;
        case FillPatternColor: defaults.m_FillPatColor = static_cast<BYTE>(value); break;
        case FillPattern: defaults.m_FillPattern = value; break;
        case ShadowColor: defaults.m_ShadowColor = static_cast<BYTE>(value); break;
        case ShadowPatternColor: defaults.m_ShadowPatColor = static_cast<BYTE>(value); break;
        case ShadowPattern: defaults.m_ShadowPattern = value; break;
      }
    }
    m_pPageContext->EndBatchEdit();
    document->EndUndoStep();
  }
  dialog.reset();
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OnSnapGlue() {
  std::unique_ptr<CSnapDialog> dialog = CreateDialogOnHeap<CSnapDialog>();
  if (!dialog) {
    LineFillCommandsShowOutOfMemory();
    return;
  }
  for (int i = 0; i < 8; ++i) dialog->m_Snap[i] = m_snapOptions[i];
  // Inside an opened group there are no guides to snap to.
  if (m_pRootGroup != nullptr && m_pRootGroup->GetObjectId() != 0) dialog->m_bGuidesEnabled = 0;
  if (dialog->DoModal() == IDOK)
    for (int i = 0; i < 8; ++i) m_snapOptions[i] = dialog->m_Snap[i];
  dialog.reset();
  GetDocument()->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OnColorPalette() {
  std::unique_ptr<CColorPaletteDialog> dialog = CreateDialogOnHeap<CColorPaletteDialog>();
  if (!dialog) {
    LineFillCommandsShowOutOfMemory();
    return;
  }
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  for (int i = 0; i < kPaletteSize; ++i) dialog->m_pGrid->m_Colors[i] = drawing.GetPaletteColor(static_cast<BYTE>(i));
  dialog->m_HasColors = 1;
  if (dialog->DoModal() == IDOK) {
    for (int i = 0; i < kPaletteSize; ++i) drawing.SetPaletteColor(static_cast<BYTE>(i), dialog->m_pGrid->m_Colors[i]);
    // Not undoable, but the palette is saved with the document: closing
    // must still ask to save it.
    document->SetModifiedFlag(TRUE);
  }
  dialog.reset();
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OnUpdateColorPalette(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }

void CPlexarView::OnDocumentProperties() {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, FALSE);
  CPlexarDoc* document = GetDocument();
  document->EditProperties(GetPageWidth(), GetPageHeight());
  document->RedrawAllViews(FALSE, FALSE);
}
