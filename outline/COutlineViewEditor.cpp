// The outline view as the host of its in-place text editor: the scroll and
// refresh services the editor asks for, Undo and Redo of the edited text
// handed to the editor, the control's notifications, and the text-format
// commands routed to the format commands while the outline is active.
#include <algorithm>

#include "core/CHandleTable.h"
#include "core/CPageContext.h"
#include "core/TextFormatChanges.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "outline/COutlineFormatCommands.h"
#include "outline/COutlineTextEditor.h"
#include "outline/COutlineView.h"
#include "outline/grid/CGridCross.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/base/CRtfDocument.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// The tool bar's colour buttons, whose drop-downs offer 1199, 1250, 32992
// and 32993; they carry no command of their own.
constexpr UINT kOutlineViewTextColorButton = 1175;
constexpr UINT kOutlineViewTextBackgroundButton = 1249;

// Whether id is one of the text-format commands the format commands carry.
bool OutlineViewIsFormatCommand(UINT id) {
  switch (id) {
    case COutlineFormatCommands::kIncreaseFontSize:
    case COutlineFormatCommands::kDecreaseFontSize:
    case COutlineFormatCommands::kBold:
    case COutlineFormatCommands::kItalic:
    case COutlineFormatCommands::kUnderline:
    case COutlineFormatCommands::kAlignLeft:
    case COutlineFormatCommands::kAlignCenter:
    case COutlineFormatCommands::kAlignRight:
    case COutlineFormatCommands::kSelectTextColor:
    case COutlineFormatCommands::kSelectTextBackground:
    case COutlineFormatCommands::kTransparentBackground:
    case COutlineFormatCommands::kFormatText:
    case COutlineFormatCommands::kMoreTextColors:
    case COutlineFormatCommands::kMoreTextBackgroundColors: return true;
    default: return false;
  }
}

// One axis of ComputeScrollToShow: how far to scroll so that at (with the
// area's near and far edges when an area fits) comes into the extent.
int OutlineViewScrollOffset(int at, int extent, const RECT* area, bool horizontal) {
  const int nearEdge = area == nullptr ? 0 : (horizontal ? area->left : area->top);
  const int farEdge = area == nullptr ? 0 : (horizontal ? area->right : area->bottom);
  const bool fits = area != nullptr && farEdge - nearEdge < extent;
  if (at < 0) return fits ? nearEdge - 4 : at - extent / 2;
  if (at > extent) return fits ? farEdge - extent + 4 : at - extent;
  return 0;
}

}  // namespace

// ---- IOutlineEditorHost ----

CPlexarDoc* COutlineView::GetDocument() { return static_cast<const COutlineView*>(this)->GetDocument(); }

int COutlineView::GetViewHandle() {
  if (m_nViewHandle == 0) m_nViewHandle = ViewHandleTable().Register(static_cast<CView*>(this));
  return m_nViewHandle;
}

CPageContext* COutlineView::GetFormatPageContext() {
  // Format commands outside an edit batch on a page context; with the map
  // window closed the central theme's own context stands in.
  if (CPlexarDoc* document = GetDocument()) {
    if (IDocMapView* map = document->GetFirstMapView()) {
      if (CPageContext* context = map->GetPageContext()) return context;
    }
  }
  return m_pRootTopic != nullptr ? m_pRootTopic->GetPageContext() : nullptr;
}

bool COutlineView::ComputeScrollToShow(POINT* pt, const RECT* area) {
  CGridCrossWnd* host = GetGridWnd();
  if (pt == nullptr || host == nullptr || !::IsWindow(host->GetSafeHwnd())) return false;
  CRect client;
  host->CWnd::GetClientRect(&client);
  const int dx = OutlineViewScrollOffset(pt->x, client.Width(), area, true);
  const int dy = OutlineViewScrollOffset(pt->y, client.Height(), area, false);
  int minimum = 0;
  int horizontalMax = 0;
  int verticalMax = 0;
  host->GetScrollRange(SB_HORZ, &minimum, &horizontalMax);
  host->GetScrollRange(SB_VERT, &minimum, &verticalMax);
  pt->x = std::max(std::min(host->GetHorzPos() + dx, horizontalMax), 0);
  pt->y = std::max(std::min(host->GetVertPos() + dy, verticalMax), 0);
  return dx != 0 || dy != 0;
}

bool COutlineView::ClampScroll(int* offsets) {
  CGridCrossWnd* host = GetGridWnd();
  if (offsets == nullptr || host == nullptr || !::IsWindow(host->GetSafeHwnd())) return false;
  const int horizontal = host->GetHorzPos();
  const int vertical = host->GetVertPos();
  int minimum = 0;
  int maximum = 0;
  host->GetScrollRange(SB_HORZ, &minimum, &maximum);
  offsets[0] = std::clamp(horizontal + offsets[0], minimum, std::max(minimum, maximum));
  host->GetScrollRange(SB_VERT, &minimum, &maximum);
  offsets[1] = std::clamp(vertical + offsets[1], minimum, std::max(minimum, maximum));
  return offsets[0] != horizontal || offsets[1] != vertical;
}

void COutlineView::ScrollTo(int x, int y, bool moveEditor) {
  CGridCrossWnd* host = GetGridWnd();
  if (host == nullptr || !::IsWindow(host->GetSafeHwnd())) return;
  const int horizontal = host->GetHorzPos();
  const int vertical = host->GetVertPos();
  // Absolute positions, clamped as offsets from where the bars are.
  int positions[2] = {x - horizontal, y - vertical};
  if (!ClampScroll(positions)) return;
  // The bars alone move the picture: the grid paints from their positions,
  // and its own scrolling would end the edit.
  if (positions[0] != horizontal) host->SetHorzPos(positions[0]);
  if (positions[1] != vertical) host->SetVertPos(positions[1]);
  const int dx = host->GetHorzPos() - horizontal;
  const int dy = host->GetVertPos() - vertical;
  CRichEditEx* control = m_pTextEditor->GetRichEdit();
  if (!moveEditor || !IsEditing() || control == nullptr || (control->m_wState & CRichEditEx::kHiddenByZoom) != 0)
    return;
  CRect rect;
  control->GetWindowRect(&rect);
  host->ScreenToClient(&rect);
  rect.OffsetRect(-dx, -dy);
  control->MoveWindow(&rect, FALSE);
  control->m_nBlockTop -= dy;
  control->m_nBlockBottom -= dy;
}

void COutlineView::RefreshEditor() {
  CGridCrossWnd* host = GetGridWnd();
  if (host != nullptr && ::IsWindow(host->GetSafeHwnd())) host->CWnd::Invalidate(FALSE);
  CWnd::Invalidate(FALSE);
  CRichEditEx* control = m_pTextEditor->GetRichEdit();
  if (IsEditing() && control != nullptr && (control->m_wState & CRichEditEx::kHiddenByZoom) == 0)
    control->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
}

void COutlineView::UpdateGridLayout() {
  if (CGridCross* grid = GetGrid()) grid->FitTextColumn();
}

// ---- Undo and Redo reaching the open editor ----

CMapObject* COutlineView::GetEditedObject() { return m_pTextEditor->GetEditedObject(); }

void COutlineView::EditorFreeze() { m_pTextEditor->OnUndoTextBegin(); }

void COutlineView::EditorReplaceRange(int start, int end, const CString& text) {
  m_pTextEditor->OnUndoTextReplace(text, start, end);
}

void COutlineView::EditorApplyCharFormat(int start, int end, UINT mask, int value) {
  CTextFormatChange change;
  change.value = value;
  change.mask = mask;
  change.start = start;
  change.end = end;
  m_pTextEditor->ApplyFormatChange(&change);
}

void COutlineView::EditorRestore(int start, int end, BOOL reformat) {
  m_pTextEditor->OnUndoTextEnd(m_pTextEditor->GetEditedObject(), start, end, reformat != FALSE);
}

void COutlineView::EditorRelayout() { m_pTextEditor->Relayout(); }

void COutlineView::BeginTextEdit(CMapObject* object, int start, int end) {
  // Another topic's open text is closed first: the editor follows one text.
  if (IsEditing()) {
    if (GetEditedObject() == object) return;
    GetGrid()->EndEdit();
  }
  // The outline comes to the front before its row opens.
  if (CFrameWnd* frame = GetParentFrame()) {
    frame->SetActiveView(this);
    frame->ActivateFrame();
  }
  // Without an open edit the editor opens the topic's row.
  m_pTextEditor->OnUndoTextEnd(object, start, end, false);
  CRichEditEx* control = m_pTextEditor->GetRichEdit();
  if (!IsEditing() || control == nullptr) return;
  const CRtfDocument shown = m_pTextEditor->EditorDocument();
  control->SetSel(shown.CharPosition(std::max(start, 0)), end < 0 ? shown.GetTextLength() : shown.CharPosition(end));
}

// ---- The control's notifications ----

// The control takes Enter and Escape before any window above it sees them
// and reports both as a return: the grid's edit ends as Enter ends it (the
// text is written back already, so Escape keeps it alike).
int COutlineView::OnEditorReturn(NMHDR*, LRESULT* result) {
  if (result != nullptr) *result = 0;
  m_pTextEditor->OnReturn();
  if (IsEditing()) m_pTextEditor->OnKey(VK_RETURN);
  return 1;
}

int COutlineView::OnEditorSelChange(NMHDR* header, LRESULT* result) {
  if (result != nullptr) *result = 0;
  m_pTextEditor->OnSelChange(reinterpret_cast<SELCHANGE*>(header));
  return 1;
}

int COutlineView::OnEditorChange() {
  m_pTextEditor->OnChange();
  return 1;
}

int COutlineView::OnEditorRequestResize(NMHDR*, LRESULT* result) {
  if (result != nullptr) *result = 0;
  m_pTextEditor->OnRequestResize();
  return 1;
}

int COutlineView::OnEditorProtected(NMHDR* header, LRESULT* result) {
  LRESULT ignored = 0;
  m_pTextEditor->OnProtected(reinterpret_cast<ENPROTECTED*>(header), result != nullptr ? result : &ignored);
  return 1;
}

// ---- The text-format commands ----

BOOL COutlineView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (m_pFormatCommands != nullptr && GetGrid() != nullptr) {
    // The colour drop-downs and the font boxes stay usable over the outline.
    if (code == CN_UPDATE_COMMAND_UI && (id == kOutlineViewTextColorButton || id == kOutlineViewTextBackgroundButton ||
                                         id == COutlineFormatCommands::kFontNameBox ||
                                         id == COutlineFormatCommands::kFontSizeBox)) {
      static_cast<CCmdUI*>(extra)->Enable(TRUE);
      return TRUE;
    }
    if (code == CN_UPDATE_COMMAND_UI && OutlineViewIsFormatCommand(id)) {
      auto* ui = static_cast<CCmdUI*>(extra);
      if (!m_pFormatCommands->OnUpdate(ui)) ui->Enable(TRUE);
      return TRUE;
    }
    if (code == CN_COMMAND && OutlineViewIsFormatCommand(id)) {
      if (handlerInfo != nullptr) {
        handlerInfo->pTarget = this;
        return TRUE;
      }
      // The colour commands carry the palette index in the high word.
      const MSG* message = GetCurrentMessage();
      const WPARAM wParam = message != nullptr && message->message == WM_COMMAND && LOWORD(message->wParam) == id
                                ? message->wParam
                                : MAKEWPARAM(id, 0);
      return m_pFormatCommands->OnCommand(id, wParam);
    }
    if ((id == COutlineFormatCommands::kFontNameBox || id == COutlineFormatCommands::kFontSizeBox) &&
        code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI && HIWORD(static_cast<UINT>(code)) == 0) {
      if (handlerInfo != nullptr) {
        handlerInfo->pTarget = this;
        return TRUE;
      }
      if (m_pFormatCommands->OnBoxNotify(id, static_cast<UINT>(code))) return TRUE;
    }
  }
  return CView::OnCmdMsg(id, code, extra, handlerInfo);
}
