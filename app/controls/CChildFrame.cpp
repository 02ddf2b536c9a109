// The map child frame: its bars, its caption, its menu switch and the tool
// tips of the main frame's library and symbols bars.
#include "app/controls/CChildFrame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/controls/MapFrameView.h"
#include "app/controls/PlexarApplication.h"
#include "app/controls/ToolTipText.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "platform/base/CodePage.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/CMDIFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/ole/COleDocument.h"
#include "platform/ui/menus/MenuApi.h"
#include "resources/resource.h"

// Runs the window of one map view: it settles the window's size and state, builds the bars around
// the view, writes the caption and switches the main frame's menu. PreCreateWindow and Create both
// ask NormalPendingPlacement, so the saved rectangle of a reopened workspace and the missing
// maximise style go together. The scroll bars sit in the page-tab and edge bars, and their
// messages to the frame are passed on to the active view. The rulers are created with the other
// bars and afterwards shown or hidden together through m_rulersShown.
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFFFFFFu, OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFFu, OnToolTipText)
ON_MESSAGE(WM_HSCROLL, OnScrollMessage)
ON_MESSAGE(WM_VSCROLL, OnScrollMessage)
ON_COMMAND(ID_VIEW_RULERS, OnViewRulers)
ON_UPDATE_COMMAND_UI(ID_VIEW_RULERS, OnUpdateViewRulers)
END_MESSAGE_MAP()

namespace {

// The placement flags that ask for a minimised or maximised window.
constexpr UINT kPlacementNotNormal = 0x0001 | 0x0002;

// Walks the text character by character in the ANSI code page, so a double-byte character counts
// once. A length of zero or less ends the walk, since the pointer would no longer move and the
// loop would not end.
int CharCount(const CString& text) {
  const UINT codePage = GetACP();
  const char* p = text;
  const char* end = p + text.GetLength();
  int count = 0;
  while (p < end) {
    const int length = CodePageCharLength(codePage, p, end);
    if (length <= 0) break;
    p += length;
    ++count;
  }
  return count;
}

// The pending placement of a workspace being reopened, when it asks for a
// normal window.
const CApplicationFlags* NormalPendingPlacement() {
  // The result points into the application's own flags and is not a copy. It is null without an
  // application, outside the loading of a workspace, and when either bit of kPlacementNotNormal is
  // set.
  IPlexarApplication* application = GetPlexarApplication();
  if (application == nullptr) return nullptr;
  const CApplicationFlags& flags = application->GetApplicationFlags();
  if (flags.workspaceLoading == 0 || (flags.pendingPlacementFlags & kPlacementNotNormal) != 0) return nullptr;
  return &flags;
}

}  // namespace

CChildFrame::CChildFrame() {
  if (IPlexarApplication* application = GetPlexarApplication()) application->AddFrame(this);
}

CChildFrame::~CChildFrame() {
  if (IPlexarApplication* application = GetPlexarApplication()) application->RemoveFrame(this);
}

CString CChildFrame::ShortenCaption(const CString& text) {
  // A text of 23 characters stays whole; one of 24 becomes 20 characters and three dots, so a
  // shortened text is again 23 long. BytesOfChars turns the character count into the byte count
  // that Left needs.
  if (CharCount(text) <= kMaxCaptionChars) return text;
  return text.Left(BytesOfChars(text, kShortCaptionChars)) + "...";
}

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
  // The style is set from scratch, so the one the caller passed is replaced.
  cs.style = WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  m_dwFrameStyle |= FWS_ADDTOTITLE;
  // Maximised is the default, and only a pending normal placement leaves the bit out. Create reads
  // the style back afterwards to decide how to show the frame.
  if (NormalPendingPlacement() == nullptr) cs.style |= WS_MAXIMIZE;
  return CMDIChildWnd::PreCreateWindow(cs);
}

BOOL CChildFrame::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                         CCreateContext* context) {
  RECT place = rect;
  if (const CApplicationFlags* pending = NormalPendingPlacement()) place = pending->pendingPlacement;
  if (!CMDIChildWnd::Create(className, windowName, style, place, parent, context)) return FALSE;
  CMDIFrameWnd* frame = GetMDIFrame();
  // The window exists by now, so a missing main frame is no failure; only the showing and
  // activating are left out.
  if (frame == nullptr) return TRUE;
  BringWindowToTop();
  if (GetStyle() & WS_MAXIMIZE) {
    frame->MDIMaximize(this);
  } else if (GetStyle() & WS_MINIMIZE) {
    ShowWindow(SW_SHOWMINIMIZED);
  } else {
    ShowWindow(SW_SHOWNORMAL);
  }
  frame->MDIActivate(this);
  return TRUE;
}

void CChildFrame::ActivateFrame(int cmdShow) { CMDIChildWnd::ActivateFrame(cmdShow); }

BOOL CChildFrame::OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) {
  if (!CMDIChildWnd::OnCreateClient(cs, context)) return FALSE;
  // Both rulers are created even while hidden, so that OnViewRulers has windows to show later.
  const DWORD rulerStyle = WS_CHILD | CBRS_HIDE_INPLACE | (m_rulersShown ? WS_VISIBLE : 0);
  if (!m_horzRuler.Create(this, rulerStyle | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, CRulerBar::kGuideRuler)) return FALSE;
  if (!m_vertRuler.Create(this, rulerStyle | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT, CRulerBar::kGuideRuler)) return FALSE;
  if (!m_layerBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_HIDE_INPLACE,
                         kLayerBarId)) {
    return FALSE;
  }
  // SetBarStyle takes only bits of CBRS_ALL, hence the mask over the style read back.
  m_layerBar.SetBarStyle((m_layerBar.GetBarStyle() | CBRS_TOOLTIPS) & CBRS_ALL);
  m_layerBar.SetCommandId(ID_SET_ACTIVE_PAGE);
  CString page;
  page.LoadString(IDS_PAGE);
  // The tab text has the form OnUpdateFrameTitle gives a page without a name, here for the first
  // page.
  m_layerBar.AddTab(page + "-1", 0, TRUE);
  return m_edgeBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT | CBRS_HIDE_INPLACE,
                          kEdgeBarId);
}

CScrollBar* CChildFrame::GetScrollBarCtrl(int bar) const {
  // The getters are virtual and not const, so the const is cast away to let a derived class supply
  // its own scroll bars.
  auto* self = const_cast<CChildFrame*>(this);
  if (bar == SB_HORZ) return self->GetHorzScrollBar();
  if (bar == SB_VERT) return self->GetVertScrollBar();
  return nullptr;
}

CScrollBar* CChildFrame::GetHorzScrollBar() { return m_layerBar.GetScrollBar(); }
CScrollBar* CChildFrame::GetVertScrollBar() { return m_edgeBar.GetScrollBar(); }
CLayerBar* CChildFrame::GetLayerBar() { return &m_layerBar; }
CRulerBar* CChildFrame::GetHorzRuler() { return &m_horzRuler; }
CRulerBar* CChildFrame::GetVertRuler() { return &m_vertRuler; }

// ---- the caption ----

void CChildFrame::OnUpdateFrameTitle(BOOL addToTitle) {
  // The main frame's title is refreshed first, even when the child's own caption is then left
  // alone.
  if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(addToTitle);
  IPlexarApplication* application = GetPlexarApplication();
  const bool loadingTemplate = application != nullptr && application->GetApplicationFlags().templateOpening == 1;
  CDocument* document = GetActiveDocument();
  if (!(m_dwFrameStyle & FWS_ADDTOTITLE) || loadingTemplate || !addToTitle || document == nullptr) return;

  CString text = document->GetTitle();
  // Only the last dot counts: "plan.v2.map" becomes "plan.v2". The title is shortened before the
  // page and the window number are added, so the shortening cannot cut those off.
  const int point = text.ReverseFind('.');
  if (point >= 0) text = text.Left(point);
  text = ShortenCaption(text);

  auto* view = dynamic_cast<IMapFrameView*>(GetActiveView());
  CPageContext* context = view != nullptr ? view->GetPageContext() : nullptr;
  CMapPage* page = context != nullptr ? context->GetCurrentPage() : nullptr;
  if (page != nullptr) {
    CString suffix;
    const CString name = page->GetName();
    if (!name.IsEmpty()) {
      suffix.Format(" - %s", static_cast<const char*>(name));
    } else {
      CDrawing* drawing = context->GetDrawing();
      // Pages count from 0 in the drawing and from 1 in the caption, so index 2 gives "-3".
      // Without a drawing the page is shown as the first.
      const int index = drawing != nullptr ? drawing->IndexOfPage(page) : 0;
      CString word;
      word.LoadString(IDS_PAGE);
      suffix.Format(" - %s-%d", static_cast<const char*>(word), index + 1);
    }
    text += suffix;
  }
  // The framework keeps m_nWindow above 0 only while the document has several windows; an ending
  // such as ":2" then tells them apart.
  if (m_nWindow > 0) {
    CString numbered;
    numbered.Format("%s:%d", static_cast<const char*>(text), m_nWindow);
    text = numbered;
  }
  SetWindowText(text);
}

void CChildFrame::SetPreviewTitle() {
  CDocument* document = GetActiveDocument();
  if (document == nullptr) return;
  // The extension stays here, unlike in OnUpdateFrameTitle, which writes its own caption over this
  // one when it next runs.
  SetWindowText(ShortenCaption(document->GetTitle()));
}

// ---- the menu ----

void CChildFrame::OnUpdateFrameMenu(BOOL activate, CWnd* activateWnd, HMENU alternate) {
  CMDIFrameWnd* frame = GetMDIFrame();
  if (frame == nullptr) return;
  CDocument* document = GetActiveDocument();
  // The document's own menu is considered only when the caller names none and the window being
  // activated is unspecified or another map frame. If the document has none either, the shared
  // menu is used.
  if (alternate == nullptr && activate && document != nullptr &&
      (activateWnd == nullptr || dynamic_cast<CChildFrame*>(activateWnd) != nullptr)) {
    if (auto* ole = dynamic_cast<COleDocument*>(document)) alternate = ole->GetDefaultMenu();
  }
  HMENU menu = alternate != nullptr ? alternate : m_hMenuShared;
  // Activation installs the chosen menu. Deactivation with no window to follow passes null, which
  // brings back the main frame's default menu. Anything else sets the present menu again, as when
  // one child gives way to another that will install its own.
  if (menu != nullptr && activate) {
    frame->OnUpdateFrameMenu(menu);
    if (auto* plexar = dynamic_cast<CPlexarDoc*>(document)) plexar->UpdateUndoMenuText();
  } else if (menu != nullptr && !activate && activateWnd == nullptr) {
    frame->OnUpdateFrameMenu(nullptr);
  } else {
    frame->OnUpdateFrameMenu(::GetMenu(frame->GetSafeHwnd()));
  }
}

// ---- scrolling ----

LRESULT CChildFrame::OnScrollMessage(WPARAM wParam, LPARAM lParam) {
  // The scroll bars in the bars are the view's.
  if (CView* view = GetActiveView()) return view->SendMessage(GetCurrentMessage()->message, wParam, lParam);
  // Without an active view the scroll message is dropped.
  return 0;
}

// ---- rulers ----

void CChildFrame::OnViewRulers() {
  // One flag drives both rulers, so they appear and vanish together; the last argument lets the
  // framework delay the change.
  m_rulersShown = !m_rulersShown;
  ShowControlBar(&m_horzRuler, m_rulersShown, TRUE);
  ShowControlBar(&m_vertRuler, m_rulersShown, TRUE);
}

void CChildFrame::OnUpdateViewRulers(CCmdUI* cmdUI) { cmdUI->SetCheck(m_rulersShown ? 1 : 0); }

// ---- tool tips ----

BOOL CChildFrame::OnToolTipText(UINT, NMHDR* header, LRESULT* result) {
  if (header == nullptr) return FALSE;
  const UINT_PTR id = header->idFrom;
  IPlexarApplication* application = GetPlexarApplication();
  CString text;
  // The order of the tests matters, because library ids also lie above kSymbolToolBase. Id 100003
  // is first tried as library item 3; if the application does not know it as one, it is looked up
  // as symbol 10003. Ids below 90000 are taken as commands.
  if (id >= kLibraryToolBase && application != nullptr &&
      application->IsLibraryToolTipItem(static_cast<int>(id - kLibraryToolBase))) {
    if (!application->GetLibraryItemToolTip(static_cast<int>(id - kLibraryToolBase), text)) return FALSE;
  } else if (id >= kSymbolToolBase) {
    if (application == nullptr || !application->GetSymbolToolTip(static_cast<int>(id - kSymbolToolBase), text)) {
      return FALSE;
    }
  } else if (!CommandToolTipText(static_cast<UINT>(id), text)) {
    return FALSE;
  }
  FillToolTipText(header, text, kToolTipChars);
  *result = 0;
  ::SetWindowPos(header->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE);
  // TRUE ends the routing here, while the FALSE returns above let the notification go on to other
  // handlers.
  return TRUE;
}
