// The outline window's frame.
#include "outline/COutlineFrame.h"

#include "app/controls/CChildFrame.h"
#include "app/controls/PlexarApplication.h"
#include "app/controls/ToolTipText.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "outline/COutlineView.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/framework/CMDIFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"

// Hosts an outline in an MDI child window. Creation picks the rectangle and show state, the
// framework's title and menu updates rebuild the caption and undo texts from the active document,
// and both the ANSI and the wide tool tip requests end in one handler that looks text up by tool
// id. The application object is fetched anew at each use and may be null; then registration,
// workspace placement and the library and symbol tips are skipped, while everything else still
// works.
IMPLEMENT_DYNCREATE(COutlineFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(COutlineFrame, CMDIChildWnd)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFFFFFFu, OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFFu, OnToolTipText)
END_MESSAGE_MAP()

namespace {
// The placement flags that ask for a minimised or maximised window.
constexpr UINT kOutlineFramePlacementNotNormal = 0x0001 | 0x0002;
}  // namespace

COutlineFrame::COutlineFrame() {
  if (IPlexarApplication* application = GetPlexarApplication()) application->AddFrame(this);
}

COutlineFrame::~COutlineFrame() {
  if (IPlexarApplication* application = GetPlexarApplication()) application->RemoveFrame(this);
}

BOOL COutlineFrame::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                           CMDIFrameWnd* parent, CCreateContext* context) {
  // Without a parent the main window serves, if it is an MDI frame. Its layout is recalculated
  // first so that the child is placed in an up-to-date client area.
  if (parent == nullptr) parent = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (parent != nullptr) parent->RecalcLayout();
  RECT place = rect;
  IPlexarApplication* application = GetPlexarApplication();
  if (application != nullptr) {
    const CApplicationFlags& flags = application->GetApplicationFlags();
    // Flags of 4 give 4 & 3 = 0 and take the saved rectangle; flags of 2 keep the caller's.
    if (flags.workspaceLoading != 0 && (flags.pendingPlacementFlags & kOutlineFramePlacementNotNormal) == 0)
      place = flags.pendingPlacement;
  }
  if (!CMDIChildWnd::Create(className, windowName, style, place, parent, context)) return FALSE;
  CMDIFrameWnd* frame = GetMDIFrame();
  // A window created hidden is neither shown nor activated here.
  if (frame == nullptr || (style & WS_VISIBLE) == 0) return TRUE;
  BringWindowToTop();
  if (style & WS_MINIMIZE)
    ShowWindow(SW_SHOWMINIMIZED);
  else if (style & WS_MAXIMIZE)
    frame->MDIMaximize(this);
  else
    ShowWindow(SW_SHOWNORMAL);
  frame->MDIActivate(this);
  return TRUE;
}

CString COutlineFrame::MakeTitle(const CString& documentTitle, const CString& pageTitle) {
  CString text = documentTitle;
  // Only the part from the last dot goes: "Plan.v2.dat" gives "Plan.v2". A title without a dot
  // stays whole.
  const int point = text.ReverseFind('.');
  if (point >= 0) text = text.Left(point);
  text = CChildFrame::ShortenCaption(text);
  return text + " - " + pageTitle + " - " + LoadText(IDS_OUTLINE_TITLE);
}

void COutlineFrame::OnUpdateFrameTitle(BOOL addToTitle) {
  // The main frame's title is refreshed even when this window's own caption is left alone below.
  if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(addToTitle);
  CDocument* document = GetActiveDocument();
  if (!addToTitle || document == nullptr) return;
  auto* view = dynamic_cast<COutlineView*>(GetActiveView());
  const CString page = view != nullptr ? view->GetPageTitle() : CString();
  const CString text = MakeTitle(document->GetTitle(), page);
  CString shown;
  GetWindowText(shown);
  // Setting the text only on a change spares the caption needless repaints.
  if (shown != text) SetWindowText(text);
}

void COutlineFrame::OnUpdateFrameMenu(BOOL activate, CWnd* activateWnd, HMENU alternate) {
  CDocument* document = GetActiveDocument();
  CMDIChildWnd::OnUpdateFrameMenu(activate, activateWnd, alternate);
  // The undo texts are written after the base class has dealt with the menu, and only when this
  // frame is the one gaining activation.
  if (document != nullptr && activateWnd == this) {
    if (auto* plexar = dynamic_cast<CPlexarDoc*>(document)) plexar->UpdateUndoMenuText();
  }
}

BOOL COutlineFrame::OnToolTipText(UINT, NMHDR* header, LRESULT* result) {
  if (header == nullptr) return FALSE;
  const UINT_PTR id = header->idFrom;
  IPlexarApplication* application = GetPlexarApplication();
  CString text;
  // Id 100007 asks for library item 7 and 90012 for symbol 12. A high id that is no library item
  // falls through to the symbol lookup, and FALSE leaves the request unanswered.
  if (id > 99999 && application != nullptr &&
      application->IsLibraryToolTipItem(static_cast<int>(id - kLibraryToolBase))) {
    if (!application->GetLibraryItemToolTip(static_cast<int>(id - kLibraryToolBase), text)) return FALSE;
  } else if (id < kSymbolToolBase) {
    if (!CommandToolTipText(static_cast<UINT>(id), text)) return FALSE;
  } else if (application == nullptr || !application->GetSymbolToolTip(static_cast<int>(id - kSymbolToolBase), text)) {
    return FALSE;
  }
  // The limit matches the 80-character text buffer inside the tool tip structure.
  FillToolTipText(header, text, kToolTipChars);
  if (result != nullptr) *result = 0;
  return TRUE;
}
