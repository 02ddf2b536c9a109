// Undo and Redo reaching the outline's open editor: its control is frozen,
// the text replaced, the formats and the selection put back, and a topic
// without an open editor is opened in its row.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CParaRun.h"
#include "core/FormatRecords.h"
#include "core/TextFormatChanges.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"
#include "outline/COutlineView.h"
#include "outline/IOutlineTextEditing.h"
#include "outline/grid/CGridCross.h"
#include "platform/base/CRtfDocument.h"
#include "platform/base/RtfStream.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// Carries Undo and Redo steps into the rich edit control of the open row: OnUndoTextBegin freezes
// it, the replace and format methods change it, and OnUndoTextEnd thaws it and sets the selection.
// Positions arrive as bytes of the topic's text block and are mapped to control characters through
// a copy of the shown text, which must be read again after a change. The steps in between restore
// the former m_bNotifySuppressed instead of clearing it. Without an open edit, OnUndoTextEnd opens
// the topic's row.
CTextBlock* OutlineUndoBlockOf(CMapObject* object) {
  return object != nullptr ? dynamic_cast<CTextBlock*>(object->GetTextBlock(0)) : nullptr;
}

// What the control shows, to cross between the block's byte positions and
// the control's characters.
CRtfDocument OutlineUndoShownText(CRichEditCtrl& control) {
  std::string bytes;
  EDITSTREAM stream{};
  // The callback captures nothing, so the cookie carries the address of the string it appends to.
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&bytes);
  stream.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* taken) -> DWORD {
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    *taken = count;
    // Zero reports no error, so the control goes on sending the rest of its text.
    return 0;
  };
  control.StreamOut(SF_RTF, stream);
  CRtfDocument document;
  RtfStreamIn(bytes, SF_RTF, document);
  return document;
}

// Drops each '\r', so a line break stored as "\r\n" goes in as "\n" alone: "a\r\nb" shrinks from 4
// bytes to 3.
CString OutlineUndoWithoutReturns(const CString& text) {
  std::string bytes(text.Str());
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
  return CString(bytes.c_str());
}

}  // namespace

void COutlineView::OnUndoTextBegin() {
  CRichEditEx* control = IsEditing() ? m_pTextEditor->GetRichEdit() : nullptr;
  if (control == nullptr) return;
  // Stays set until OnUndoTextEnd. LockWindowUpdate holds one window at a time, so a begin that
  // found an open editor needs its matching end to let the screen paint again.
  control->m_bNotifySuppressed = 1;
  ::LockWindowUpdate(control->GetSafeHwnd());
  control->HideSelection(TRUE);
}

void COutlineView::OnUndoTextReplace(const CString& text, int start, int end) {
  CRichEditEx* control = IsEditing() ? m_pTextEditor->GetRichEdit() : nullptr;
  CTextBlock* block = IsEditing() ? OutlineUndoBlockOf(m_pTextEditor->GetEditedObject()) : nullptr;
  if (control == nullptr || block == nullptr) return;
  const CRtfDocument shown = OutlineUndoShownText(*control);
  // Restoring the saved value keeps a replace quiet between begin and end, while a lone one turns
  // notifications back on.
  const int previous = control->m_bNotifySuppressed;
  control->m_bNotifySuppressed = 1;
  control->SetSel(shown.CharPosition(std::max(start, 0)), shown.CharPosition(std::max(end, 0)));
  // The text comes in the code page of the run that holds it now.
  CHARFORMAT format{};
  const int index = block->FindCharRunRange(start, start, nullptr);
  m_pTextEditor->CharRunToCharFormat(&format, index >= 0 ? block->GetCharRun(index) : nullptr, 0);
  // An empty mask means the run supplied no format, so the selection's own is used; the control
  // needs cbSize filled in before it is asked.
  if (format.dwMask == 0) {
    format.cbSize = sizeof format;
    control->GetSelectionCharFormat(format);
  }
  control->ReplaceSelByCharset(OutlineUndoWithoutReturns(text), format);
  control->m_bNotifySuppressed = previous;
}

// Applies one kind of change per call, the first of style, size, colour and face found in mask:
// with bold and size both set, only the style changes. A mask with none of them leaves the control
// untouched.
void COutlineView::EditorApplyCharFormat(int start, int end, UINT mask, int value) {
  CRichEditEx* control = IsEditing() ? m_pTextEditor->GetRichEdit() : nullptr;
  CPlexarDoc* document = GetDocument();
  if (control == nullptr || document == nullptr) return;
  CDrawing& drawing = document->m_Drawing;
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  constexpr DWORD kStyleBits = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  if ((mask & (kStyleBits | CharFormatAllStyles)) != 0) {
    // dwMask names the styles to change and dwEffects their new state, so a style in the mask
    // whose effect is not set is switched off.
    format.dwMask = (mask & CharFormatAllStyles) != 0 ? kStyleBits : mask & kStyleBits;
    format.dwEffects = TextStyleToCharEffects(value);
  } else if ((mask & CharFormatSize) != 0) {
    format.dwMask = CFM_SIZE;
    format.yHeight = m_pTextEditor->PointsToTwips(std::max(value, 1));
  } else if ((mask & CharFormatColor) != 0) {
    format.dwMask = CFM_COLOR;
    // The clamp comes before the cast: 300 becomes 255 and -1 becomes 0, where the cast alone
    // would give 44 and 255.
    format.crTextColor = drawing.GetPaletteColor(static_cast<BYTE>(std::clamp(value, 0, 255)));
  } else if ((mask & CharFormatFace) != 0) {
    format.dwMask = CFM_FACE | CFM_CHARSET;
    const CFontEntry& font = drawing.GetFont(value);
    // Copies at most one byte less than the field holds; the zeroed format supplies the
    // terminator.
    std::memcpy(format.szFaceName, font.m_FaceName,
                std::min<std::size_t>(static_cast<std::size_t>(font.GetFaceNameLength()), sizeof format.szFaceName - 1));
    format.bCharSet = font.m_Charset;
  } else {
    return;
  }
  const CRtfDocument shown = OutlineUndoShownText(*control);
  const int previous = control->m_bNotifySuppressed;
  control->m_bNotifySuppressed = 1;
  // A negative end reaches to the end of the text.
  control->SetSel(shown.CharPosition(std::max(start, 0)), end < 0 ? -1 : shown.CharPosition(end));
  control->SetSelectionCharFormat(format);
  control->m_bNotifySuppressed = previous;
}

// Sets the block's character formats again on each run that touches start to end. A run stores
// just its end, so it begins where the one before stopped: ends 4, 9 and 12 with the range 5 to 9
// touch only the run from 4 to 9. That run is formatted whole, from 4.
void COutlineView::ReformatEditorRuns(int start, int end) {
  CRichEditEx* control = m_pTextEditor->GetRichEdit();
  CTextBlock* block = OutlineUndoBlockOf(m_pTextEditor->GetEditedObject());
  if (control == nullptr || block == nullptr || start >= end) return;
  // The runs count bytes, the control characters.
  const CRtfDocument shown = OutlineUndoShownText(*control);
  int previous = 0;
  for (int i = 0; i < block->m_Character.GetSize(); ++i) {
    CCharRun* run = block->GetCharRun(i);
    if (run == nullptr) continue;
    const int runStart = previous;
    previous = run->m_EndPosition;
    if (run->m_EndPosition <= start || runStart >= end) continue;
    CHARFORMAT format{};
    m_pTextEditor->CharRunToCharFormat(&format, run, 0);
    control->SetSel(shown.CharPosition(runStart), shown.CharPosition(run->m_EndPosition));
    control->SetSelectionCharFormat(format);
  }
}

// Without an open edit, only topic matters: its row is opened and the positions are not used. With
// one, topic is not consulted and the open control is finished off.
void COutlineView::OnUndoTextEnd(CMapObject* topic, int start, int end, BOOL reformat) {
  CGridCross* grid = GetGrid();
  if (grid == nullptr) return;
  if (!IsEditing()) {
    if (CFrameWnd* frame = GetParentFrame()) {
      frame->SetActiveView(this);
      frame->ActivateFrame();
    }
    const int row = grid->FindObjectRow(topic);
    // A number below the fixed row count is no topic row, so nothing is opened.
    if (row < grid->GetFixedRowCount()) return;
    grid->SetCurrentCell(row, kTopicsColumn, false, true, false, false);
    grid->BeginEdit(row, kTopicsColumn, 0);
    return;
  }
  CRichEditEx* control = m_pTextEditor->GetRichEdit();
  if (control == nullptr) return;
  int from = start;
  // With reformat, a negative end asks for a caret: start 3 and end -8 reformat 3 to 8 and leave
  // the caret at 8.
  if (reformat && end < 0) {
    end = -end;
    from = end;
  }
  // Comes before notifications and painting return, because ReformatEditorRuns moves the selection
  // run by run and suppresses nothing itself.
  if (reformat) ReformatEditorRuns(start, end);
  control->m_bNotifySuppressed = 0;
  ::LockWindowUpdate(nullptr);
  control->SetModify(FALSE);
  const CRtfDocument shown = OutlineUndoShownText(*control);
  control->SetSel(shown.CharPosition(std::max(from, 0)), shown.CharPosition(std::max(end, 0)));
  control->HideSelection(FALSE);
}

void COutlineView::EditorRestore(int start, int end, BOOL reformat) {
  OnUndoTextEnd(IsEditing() ? m_pTextEditor->GetEditedObject() : nullptr, start, end, reformat);
}

// Sets the selection itself, because OnUndoTextEnd returns without one when it had to open the
// row. The IsEditing test covers a row that did not open.
void COutlineView::BeginTextEdit(CMapObject* object, int start, int end) {
  OnUndoTextEnd(object, start, end, FALSE);
  if (!IsEditing()) return;
  CRichEditEx* control = m_pTextEditor->GetRichEdit();
  if (control == nullptr) return;
  const CRtfDocument shown = OutlineUndoShownText(*control);
  control->SetSel(shown.CharPosition(std::max(start, 0)), shown.CharPosition(std::max(end, 0)));
}

void COutlineView::EditorRelayout() {
  CRichEditEx* control = IsEditing() ? m_pTextEditor->GetRichEdit() : nullptr;
  CTextBlock* block = IsEditing() ? OutlineUndoBlockOf(m_pTextEditor->GetEditedObject()) : nullptr;
  if (control == nullptr || block == nullptr) return;
  // The paragraph values the step changed come back from the block's runs.
  const CRtfDocument shown = OutlineUndoShownText(*control);
  const int previousQuiet = control->m_bNotifySuppressed;
  control->m_bNotifySuppressed = 1;
  int previous = 0;
  for (int i = 0; i < block->m_Paragraf.GetSize(); ++i) {
    CParaRun* run = block->GetParagraphRun(i);
    if (run == nullptr) continue;
    PARAFORMAT format{};
    m_pTextEditor->ParaRunToParaFormat(&format, run);
    // Each paragraph run begins where the last one ended: ends 6 and 15 select 0 to 6, then 6 to
    // 15.
    control->SetSel(shown.CharPosition(previous), shown.CharPosition(run->m_EndPosition));
    control->SetParaFormat(format);
    previous = run->m_EndPosition;
  }
  control->m_bNotifySuppressed = previousQuiet;
  // The fit comes last, once the paragraph formats are in place.
  m_pTextEditor->FitToText();
}

// ---- The control's notifications ----

int COutlineView::OnEditorReturn(NMHDR* header, LRESULT* result) {
  // Like the handlers below, returns the text editor's own answer, or 0 when there is no text
  // editor.
  return m_pTextEditor != nullptr ? m_pTextEditor->OnReturn(header, result) : 0;
}

int COutlineView::OnEditorSelChange(NMHDR* header, LRESULT* result) {
  return m_pTextEditor != nullptr ? m_pTextEditor->OnSelChange(header, result) : 0;
}

int COutlineView::OnEditorChange() { return m_pTextEditor != nullptr ? m_pTextEditor->OnChange() : 0; }

int COutlineView::OnEditorRequestResize(NMHDR* header, LRESULT* result) {
  return m_pTextEditor != nullptr ? m_pTextEditor->OnRequestResize(header, result) : 0;
}

int COutlineView::OnEditorProtected(NMHDR* header, LRESULT* result) {
  return m_pTextEditor != nullptr ? m_pTextEditor->OnProtected(header, result) : 0;
}
