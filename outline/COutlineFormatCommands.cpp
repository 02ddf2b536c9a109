// The outline's text-format command handlers over its editor and view.
#include "outline/COutlineFormatCommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/controls/CChooseColorDialog.h"
#include "app/controls/CColorGrid.h"
#include "app/controls/CComboEx.h"
#include "app/controls/CFontCombo.h"
#include "app/controls/PlexarApplication.h"
#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CellStates.h"
#include "core/FormatRecords.h"
#include "core/MeasureUnits.h"
#include "core/TextFormatChanges.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"
#include "outline/COutlineTextEditor.h"
#include "outline/IOutlineEditorHost.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossSelection.h"
#include "outline/grid/CGridCrossWnd.h"
#include "platform/base/CrtCompat.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// Turns command ids, box notifications and update requests into calls on the outline's text
// editor. Size, face and text colour share one path: the value is checked, stored in the drawing's
// default run unless that cell is guarded, and put in a CHARFORMAT masked to that attribute. Value
// and CHARFORMAT then go together to ApplyCharAttribute. Background, styles, alignment and size
// steps go straight to the editor, which holds the open edit or finds the selected topics. The two
// colour dialogs only pick an index and then call the same setters as the palette commands.
constexpr int kFormatCommandsPaletteSize = 256;
constexpr int kFormatCommandsPointsUnit = 13;
// A point is 1/72 inch, so 254 tenths of a millimetre / 72 = 3.52777...
constexpr double kFormatCommandsTenthMmPerPoint = 3.5277777777777777;
// The largest size a run takes from the box, as the map view's box: past it
// the control shows no larger text.
constexpr int kFormatCommandsLargestSize = 1638;
constexpr UINT kFormatCommandsKillFocus = 4;  // CBN_KILLFOCUS
constexpr UINT kFormatCommandsSelEndOk = 9;   // CBN_SELENDOK

// A guarded default cell keeps its value; the formatting of the text itself goes on regardless.
template <class Cell, class Value>
void FormatCommandsSetDefault(Cell& cell, Value value) {
  if (!cell_states::IsGuarded(cell)) cell.SetValue(value);
}

// A rich edit control needs cbSize set and reads only the fields named in the mask, so the zeroed
// rest changes nothing.
CHARFORMAT FormatCommandsEmptyFormat(DWORD mask) {
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  format.dwMask = mask;
  return format;
}

}  // namespace

int COutlineFormatCommands::ParseFontSize(const CString& text) {
  const char* start = text;
  char* end = nullptr;
  double number = CrtStrtod(start, &end);
  if (end == start) return 0;
  CString unitName(end);
  if (!unitName.IsEmpty()) {
    // The unit number is one-based, hence the table index unit - 1. Text that matches no unit
    // leaves the number as points. With a factor of 100, "1" becomes 100 / 3.5278 = 28.35 points
    // and is returned as 28.
    const int unit = FindMeasureUnit(unitName);
    if (unit > 0 && unit != kFormatCommandsPointsUnit)
      number = number * MeasureUnits[unit - 1].factor / kFormatCommandsTenthMmPerPoint;
  }
  const double limit = kFormatCommandsLargestSize + 1.0;
  // Adding a half before truncating rounds positive sizes: 10.5 gives 11, 12.4 gives 12. The clamp
  // has to come before the cast, because converting a double outside the range of int is
  // undefined.
  return static_cast<int>(std::trunc(std::clamp(number + 0.5, -limit, limit)));
}

BOOL COutlineFormatCommands::OnCommand(UINT id, WPARAM wParam) {
  switch (id) {
    case kIncreaseFontSize: OnIncreaseFontSize(); return TRUE;
    case kDecreaseFontSize: OnDecreaseFontSize(); return TRUE;
    case kBold: OnBold(); return TRUE;
    case kItalic: OnItalic(); return TRUE;
    case kUnderline: OnUnderline(); return TRUE;
    case kAlignLeft: OnAlignLeft(); return TRUE;
    case kAlignCenter: OnAlignCenter(); return TRUE;
    case kAlignRight: OnAlignRight(); return TRUE;
    // The high word can hold up to 65535, so both colour setters check the range themselves.
    case kSelectTextColor: SetTextColor(HIWORD(wParam)); return TRUE;
    case kSelectTextBackground: SetTextBackground(HIWORD(wParam)); return TRUE;
    case kTransparentBackground: OnTransparentBackground(); return TRUE;
    case kMoreTextColors: OnMoreTextColors(); return TRUE;
    case kMoreTextBackgroundColors: OnMoreTextBackgroundColors(); return TRUE;
    case kFormatText: OnFormatText(); return TRUE;
    default: return FALSE;
  }
}

BOOL COutlineFormatCommands::OnBoxNotify(UINT id, UINT code) {
  if (id != kFontNameBox && id != kFontSizeBox) return FALSE;
  if (code == kFormatCommandsKillFocus) {
    if (id == kFontSizeBox) {
      OnFontSizeChange();
    } else {
      OnFontNameChange();
    }
    return TRUE;
  }
  if (code == kFormatCommandsSelEndOk) {
    if (id == kFontSizeBox) {
      OnFontSizeSelected();
    } else {
      OnFontNameSelected();
    }
    return TRUE;
  }
  // Other notifications of the two boxes also end here and are reported as not handled.
  return FALSE;
}

BOOL COutlineFormatCommands::OnUpdate(CCmdUI* ui) {
  switch (ui->m_nID) {
    case kBold: OnUpdateBold(ui); return TRUE;
    case kItalic: OnUpdateItalic(ui); return TRUE;
    case kUnderline: OnUpdateUnderline(ui); return TRUE;
    case kFormatText: OnUpdateFormatText(ui); return TRUE;
    default: return FALSE;
  }
}

// ---- font size and face ----

void COutlineFormatCommands::OnIncreaseFontSize() {
  m_pEditor->StepFontSize(true);
  // Repaints what is pending at once, so repeated steps show as they are made.
  if (CGridCrossWnd* window = m_pView->GetGridWindow()) window->UpdateWindow();
}

void COutlineFormatCommands::OnDecreaseFontSize() {
  m_pEditor->StepFontSize(false);
  if (CGridCrossWnd* window = m_pView->GetGridWindow()) window->UpdateWindow();
}

void COutlineFormatCommands::OnFontSizeChange() {
  IPlexarApplication* application = GetPlexarApplication();
  CComboEx* box = application != nullptr ? application->GetFontSizeCombo() : nullptr;
  CPlexarDoc* document = m_pView->GetDocument();
  if (box == nullptr || !::IsWindow(box->GetSafeHwnd()) || document == nullptr) return;
  CString text;
  box->GetCurText(text);
  const int size = ParseFontSize(text);
  // A rejected size returns before the default run or any text is touched. During an edit m_cf is
  // refilled from the selection, with the returned mask telling which attributes hold for all of
  // it.
  if (size <= 0) {
    AfxMessageBox(size == 0 ? IDS_TEXT_SIZE_NOT_VALID : IDS_TEXT_SIZE_NOT_POSITIVE, MB_OK | MB_ICONINFORMATION);
    if (m_pEditor->IsEditing()) {
      CHARFORMAT present = FormatCommandsEmptyFormat(0);
      present.dwMask = m_pEditor->GetRichEdit()->GetSelectionCharFormat(present);
      m_pEditor->m_cf = present;
    }
    return;
  }
  CString shown;
  // The box is rewritten with the whole number that is applied, so "12.4" then reads "12".
  shown.Format("%d", size);
  box->SelectText(shown, TRUE);
  FormatCommandsSetDefault(document->m_Drawing.m_DefaultCharRun.Size, size);
  CHARFORMAT caret = FormatCommandsEmptyFormat(CFM_SIZE);
  // yHeight is in twips, twenty to a point (12 points are 240), while the value passed beside it
  // stays in points.
  caret.yHeight = m_pEditor->PointsToTwipsClamped(size);
  m_pEditor->ApplyCharAttribute(size, CharFormatSize, caret);
}

void COutlineFormatCommands::OnFontNameChange() {
  IPlexarApplication* application = GetPlexarApplication();
  CFontCombo* box = application != nullptr ? application->GetFontNameCombo() : nullptr;
  CPlexarDoc* document = m_pView->GetDocument();
  if (box == nullptr || !::IsWindow(box->GetSafeHwnd()) || document == nullptr) return;
  CString face;
  BYTE charset = 0;
  if (box->GetCurFont(face, charset) == 0) return;
  CDrawing& drawing = document->m_Drawing;
  // A negative result of the lookup becomes entry 0, so a negative index is never stored as the
  // default.
  const int index = std::max(drawing.FindFont(face, charset), 0);
  FormatCommandsSetDefault(drawing.m_DefaultCharRun.Font, index);
  CHARFORMAT caret = FormatCommandsEmptyFormat(CFM_FACE | CFM_CHARSET);
  // Copies at most one byte less than the field holds; the zeroed structure supplies the
  // terminator for a name that is cut off.
  std::strncpy(caret.szFaceName, face, sizeof caret.szFaceName - 1);
  caret.bCharSet = charset;
  m_pEditor->ApplyCharAttribute(index, CharFormatFace | 0x08000000, caret);
}

void COutlineFormatCommands::OnFontSizeSelected() {
  // The box loses the focus and so applies its value.
  if (m_pEditor->IsEditing()) {
    m_pEditor->GetRichEdit()->SetFocus();
  } else if (CGridCrossWnd* window = m_pView->GetGridWindow()) {
    // The qualified call runs CWnd's own SetFocus, whatever the grid window class declares under
    // that name.
    window->CWnd::SetFocus();
  }
}

// Moving the focus is the same for both boxes; the id in the kill-focus notification that follows
// decides which value is applied.
void COutlineFormatCommands::OnFontNameSelected() { OnFontSizeSelected(); }

// ---- styles ----

void COutlineFormatCommands::OnBold() { m_pEditor->ToggleStyle(1, 1); }
// 1, 2 and 4 are the rich edit bits of bold, italic and underline. The update handlers must ask
// with the same pair as the toggles, or a button would show another style's state.
void COutlineFormatCommands::OnItalic() { m_pEditor->ToggleStyle(2, 2); }
void COutlineFormatCommands::OnUnderline() { m_pEditor->ToggleStyle(4, 4); }

void COutlineFormatCommands::OnUpdateBold(CCmdUI* ui) {
  m_pEditor->UpdateStyleCheck(ui, 1, 1);
  // The font boxes have no case in OnUpdate, so their refresh rides on the update of Bold.
  m_pEditor->UpdateFontBoxes();
}
void COutlineFormatCommands::OnUpdateItalic(CCmdUI* ui) { m_pEditor->UpdateStyleCheck(ui, 2, 2); }
void COutlineFormatCommands::OnUpdateUnderline(CCmdUI* ui) { m_pEditor->UpdateStyleCheck(ui, 4, 4); }

// ---- colours ----

void COutlineFormatCommands::SetTextColor(int index) {
  CPlexarDoc* document = m_pView->GetDocument();
  if (document == nullptr) return;
  // Checked before the casts to BYTE below, which would otherwise wrap 257 to 1.
  if (index < 0 || index >= kFormatCommandsPaletteSize) index = 0;
  CDrawing& drawing = document->m_Drawing;
  FormatCommandsSetDefault(drawing.m_DefaultCharRun.Color, static_cast<BYTE>(index));
  CHARFORMAT caret = FormatCommandsEmptyFormat(CFM_COLOR);
  caret.crTextColor = drawing.GetPaletteColor(static_cast<BYTE>(index));
  m_pEditor->ApplyCharAttribute(index, CharFormatColor, caret);
}

void COutlineFormatCommands::SetTextBackground(int index) {
  if (index < 0 || index >= kFormatCommandsPaletteSize) index = 15;
  // Stored backgrounds are one above the palette index because 0 means none: index 15 is passed as
  // 16.
  m_pEditor->SetTextBackgroundValue(index + 1, false);
}

void COutlineFormatCommands::OnTransparentBackground() { m_pEditor->SetTextBackgroundValue(0, true); }

int COutlineFormatCommands::ChoosePaletteIndex(int preselected) {
  CPlexarDoc* document = m_pView->GetDocument();
  if (document == nullptr) return -1;
  CChooseColorDialog dialog(m_pView->GetGridWindow());
  CColorGrid* grid = dialog.GetGrid();
  // Grid cells and palette entries share their numbering, so the chosen cell is already the
  // palette index.
  for (int i = 0; i < kFormatCommandsPaletteSize; ++i)
    grid->m_Colors[i] = document->m_Drawing.GetPaletteColor(static_cast<BYTE>(i));
  grid->SetSelection(preselected);
  return dialog.DoModal() == IDOK ? grid->GetHotIndex() : -1;
}

void COutlineFormatCommands::OnMoreTextColors() {
  CPlexarDoc* document = m_pView->GetDocument();
  if (document == nullptr) return;
  int preselected = -1;
  // During an edit nothing is preselected. Otherwise the first selected topic's first run gives
  // the colour, or the default run when no topic is selected; a topic without a text block or run
  // leaves -1.
  if (!m_pEditor->IsEditing()) {
    std::vector<CMapObject*> topics;
    m_pEditor->GetSelectedTopics(topics);
    if (topics.empty()) {
      preselected = document->m_Drawing.m_DefaultCharRun.Color.GetValue();
    } else if (auto* block = dynamic_cast<CTextBlock*>(topics.front()->GetTextBlock(0))) {
      if (const CCharRun* run = block->GetCharRun(0)) preselected = run->Color.GetValue();
    }
  }
  const int chosen = ChoosePaletteIndex(preselected);
  if (chosen >= 0) SetTextColor(chosen);
}

void COutlineFormatCommands::OnMoreTextBackgroundColors() {
  CPlexarDoc* document = m_pView->GetDocument();
  if (document == nullptr) return;
  // No background shows as white, ready to be chosen.
  auto indexOf = [](int background) { return background == 0 ? 15 : background - 1; };
  int preselected = -1;
  if (!m_pEditor->IsEditing()) {
    std::vector<CMapObject*> topics;
    m_pEditor->GetSelectedTopics(topics);
    if (topics.empty()) {
      preselected = indexOf(document->m_Drawing.m_DefaultTextBlock.TextBkgnd.GetValue());
    } else if (auto* block = dynamic_cast<CTextBlock*>(topics.front()->GetTextBlock(0))) {
      preselected = indexOf(block->TextBkgnd.GetValue());
    }
  }
  const int chosen = ChoosePaletteIndex(preselected);
  // SetTextBackground adds back the one that indexOf took off: a stored 16 preselects 15 and OK
  // stores 16 again. From no background, accepting the preselected 15 turns 0 into 16.
  if (chosen >= 0) SetTextBackground(chosen);
}

// ---- alignment ----

void COutlineFormatCommands::OnAlignLeft() { m_pEditor->SetAlignment(RichEditAlignToTextAlign(1)); }
// Rich edit numbers its alignments 1 left, 2 right, 3 centre, so centre and right are not in menu
// order.
void COutlineFormatCommands::OnAlignCenter() { m_pEditor->SetAlignment(RichEditAlignToTextAlign(3)); }
void COutlineFormatCommands::OnAlignRight() { m_pEditor->SetAlignment(RichEditAlignToTextAlign(2)); }

// ---- Format Text ----

void COutlineFormatCommands::OnUpdateFormatText(CCmdUI* ui) {
  CGridCross* grid = m_pView->GetGrid();
  std::vector<int> rows;
  if (grid != nullptr) grid->GetSelection()->GetSelectedRows(rows, true);
  // The empty test must come first, as front() on an empty vector is undefined. Without a grid the
  // list stays empty, and a list that starts with row 0 enables the command only during an edit.
  ui->Enable(m_pEditor->IsEditing() || (!rows.empty() && rows.front() > 0));
}
