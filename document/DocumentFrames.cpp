// The document and the windows that show it: closing with the save prompt,
// frame titles, group windows, page tabs and page switches, a frame for a
// document read elsewhere, and the page size an embedding container sets.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "document/Workspace.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkStrings.h"
#include "platform/ui/framework/ole/COleServerItem.h"

namespace {

// Matched as text against a frame's runtime class name; the save prompt and the window numbers
// count only frames of this kind.
constexpr const char* kMapFrame = "CChildFrame";

// Frames that show a map in another form; they close with the last map
// frame and never ask anything themselves.
BOOL IsAuxiliaryFrame(const CFrameWnd* frame) {
  for (const char* kind : {"CGridFrame", "CEditFrame", "COutlineFrame"}) {
    if (CPlexarDoc::IsFrameOfKind(frame, kind)) return TRUE;
  }
  return FALSE;
}

// The distinct frames of the views, in view order.
std::vector<CFrameWnd*> FramesOf(const std::vector<CView*>& views, BOOL (*wanted)(const CFrameWnd*),
                                 bool visibleOnly) {
  // The linear search keeps the order in which frames first appear and drops repeats, so a frame
  // split into two views yields one entry. With visibleOnly it is the view's window that is
  // tested, not the frame's.
  std::vector<CFrameWnd*> frames;
  for (CView* view : views) {
    if (visibleOnly && !::IsWindowVisible(view->GetSafeHwnd())) continue;
    CFrameWnd* frame = view->GetParentFrame();
    if (frame == nullptr || !wanted(frame)) continue;
    if (std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
  }
  return frames;
}

BOOL IsMapFrame(const CFrameWnd* frame) { return CPlexarDoc::IsFrameOfKind(frame, kMapFrame); }

}  // namespace

// The match is exact: a frame of a class derived from the named one answers FALSE, as do a null
// frame and a null name.
BOOL CPlexarDoc::IsFrameOfKind(const CFrameWnd* frame, const char* className) {
  if (frame == nullptr || className == nullptr) return FALSE;
  const CRuntimeClass* runtimeClass = frame->GetRuntimeClass();
  return runtimeClass != nullptr && std::strcmp(runtimeClass->m_lpszClassName, className) == 0;
}

// ---- Closing ----

BOOL CPlexarDoc::CanCloseFrame(CFrameWnd* frame) {
  if (IDocumentApplication* application = GetDocumentApplication()) {
    application->SetStatusPaneText(1, " ");
    application->SetStatusPaneText(2, " ");
  }
  if (!IsMapFrame(frame)) return TRUE;
  // Map windows are counted, not views: a frame split into two views is
  // still the last window on the map.
  if (FramesOf(m_viewList, IsMapFrame, false).size() < 2) return SaveModified();
  return TRUE;
}

BOOL CPlexarDoc::SaveModified() {
  UpdateAllItems(nullptr, 0, nullptr, DVASPECT_CONTENT);
  // FALSE leaves the auxiliary frames open, since the document stays. The answer is held in a
  // local because closing those frames may take the document away before the return.
  const BOOL answer = COleServerDoc::SaveModified();
  if (answer) CloseOutlineFrames();
  return answer;
}

void CPlexarDoc::PreCloseFrame(CFrameWnd* frame) {
  CommitTextEdit(frame);
  COleServerDoc::PreCloseFrame(frame);
}

void CPlexarDoc::CloseOutlineFrames() {
  // A frame that closes may close the document with it: take the handles
  // first and touch nothing of the document afterwards.
  std::vector<HWND> frames;
  for (CFrameWnd* frame : FramesOf(m_viewList, IsAuxiliaryFrame, false)) frames.push_back(frame->GetSafeHwnd());
  for (HWND frame : frames) {
    // SendMessage returns only after the frame has handled WM_CLOSE, so the IsWindow test for the
    // next handle already sees windows that went down with this one.
    if (::IsWindow(frame)) ::SendMessage(frame, WM_CLOSE, 0, 0);
  }
}

// ---- Titles ----

void CPlexarDoc::UpdateFrameCounts() {
  IDocumentApplication* application = GetDocumentApplication();
  // FALSE only while the application reports opening state 1; with no application the title is
  // added.
  const BOOL addTitle = application == nullptr || application->GetOpeningState() != 1;
  // The loop runs over a copy, so a title update that changes m_viewList cannot invalidate the
  // iteration.
  const std::vector<CView*> views = m_viewList;
  for (CView* view : views) {
    if (!::IsWindowVisible(view->GetSafeHwnd())) continue;
    if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(addTitle);
  }
  UpdateUndoMenuText();
}

// ---- More windows on the map ----

IDocMapView* CPlexarDoc::OpenGroupWindow(CMapObject* group, int pageIndex) {
  CMapPage* page = m_Drawing.GetPage(pageIndex);
  CDocTemplate* docTemplate = GetDocTemplate();
  if (page == nullptr || docTemplate == nullptr) return nullptr;

  // Visible map frames are renumbered from 0 in view order and the new frame takes the next
  // number: with two open they become 0 and 1, and the new one 2.
  int number = 0;
  for (CFrameWnd* frame : FramesOf(m_viewList, IsMapFrame, true)) frame->m_nWindow = number++;
  CFrameWnd* frame = docTemplate->CreateNewFrame(this, nullptr);
  if (frame == nullptr) return nullptr;
  frame->m_nWindow = number;
  auto* pane = dynamic_cast<CView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
  if (pane == nullptr) return nullptr;
  // The initial update comes before the page, the shown object and the tabs are set, so that these
  // settings have the last word over whatever the view sets up for itself.
  docTemplate->InitialUpdateFrame(frame, this, TRUE);
  IDocMapView* view = AsMapView(pane);
  if (view == nullptr) return nullptr;

  if (CPageContext* context = view->GetPageContext()) context->SetCurrentPage(page);
  view->SetShownObject(group);
  view->GoToPage(pageIndex);
  frame->SetActiveView(pane);
  if (ILayerBar* bar = GetLayerBar(view)) {
    // Removing from the last tab down keeps the remaining indices valid; going up, each removal
    // would shift the tabs still to be removed.
    for (int i = bar->GetTabCount() - 1; i >= 0; --i) bar->RemoveTab(i);
    for (int i = 0; i < m_Drawing.GetPageCount(); ++i) bar->AddTab(GetPageName(i), i, FALSE);
    bar->SelectTab(pageIndex);
  }
  SetTitle(GetTitle());
  return view;
}

void CPlexarDoc::RebindViewContexts(IDocMapView* closingView) {
  for (CView* each : m_viewList) {
    IDocMapView* view = AsMapView(each);
    if (view == nullptr || view == closingView) continue;
    // An object holds one page context, and it may be that of the view about to close. Each
    // remaining view hands its own context to the object it shows; if two views show the same
    // object, the later one in the list wins.
    if (CMapObject* shown = view->GetShownObject()) shown->SetPageContext(view->GetPageContext());
  }
}

// Built on first use and owned by the document, so callers get the same pointer each time and must
// not delete it.
CPageContext* CPlexarDoc::GetOwnPageContext() {
  if (m_pOwnPageContext == nullptr) {
    m_pOwnPageContext = std::make_unique<CPageContext>();
    m_pOwnPageContext->SetDrawing(&m_Drawing);
  }
  return m_pOwnPageContext.get();
}

// ---- Workspace windows ----

BOOL CPlexarDoc::RestoreWorkspaceWindows(const std::vector<CWorkspaceView>& records) {
  constexpr int kMapViewKind = 1;
  constexpr int kOutlineViewKind = 3;
  CView* wholePageView = nullptr;
  for (CView* each : m_viewList) {
    IDocMapView* view = AsMapView(each);
    CMapObject* shown = view != nullptr ? view->GetShownObject() : nullptr;
    // Object id 0 marks the view that shows a whole page. Without such a view no record is
    // applied, because map records reuse it and outlines are opened from it.
    if (shown != nullptr && shown->GetObjectId() == 0) {
      wholePageView = each;
      break;
    }
  }
  if (wholePageView == nullptr) return FALSE;
  IDocMapView* wholePage = AsMapView(wholePageView);

  IDocumentApplication* application = GetDocumentApplication();
  // The frame takes the saved placement and joins the stacking order.
  auto place = [application](CView* view, const CWorkspaceView& record) {
    CFrameWnd* frame = view->GetParentFrame();
    if (frame == nullptr) return;
    if (record.hasPlacement) frame->SetWindowPlacement(&record.placement);
    if (application != nullptr) application->AddRestoredFrame(frame, record.zOrder);
  };

  // The first whole-page record reuses the window already open and later ones open their own:
  // three such records lead to two calls of OpenGroupWindow.
  bool first = true;
  BOOL ok = TRUE;
  for (const CWorkspaceView& record : records) {
    if (application != nullptr && record.hasPlacement)
      application->SetNextFramePlacement(record.placement.rcNormalPosition, record.placement.flags);
    // GetPage answers null for a negative index as for one past the end.
    CMapPage* page = m_Drawing.GetPage(record.page);
    CMapObject* root = page != nullptr ? page->GetRootGroup() : nullptr;

    if (record.kind == kMapViewKind && record.objectId == 0) {
      // This ends the restore at once, leaving later records unapplied, whereas the other failures
      // below only clear ok and go on to the next record.
      if (root == nullptr || root->FindObjectById(0) == nullptr) return FALSE;
      IDocMapView* view = wholePage;
      CView* pane = wholePageView;
      if (!first) {
        view = OpenGroupWindow(root, record.page);
        pane = dynamic_cast<CView*>(view);
        if (pane == nullptr) {
          ok = FALSE;
          continue;
        }
      }
      first = false;
      view->GoToPage(record.page);
      if (ILayerBar* bar = GetLayerBar(view)) bar->SelectTab(record.page);
      if (CPageContext* context = view->GetPageContext()) context->SetInteractionMode(record.tool);
      place(pane, record);
      continue;
    }

    CMapObject* object = root != nullptr ? root->FindObjectById(record.objectId) : nullptr;
    if (object == nullptr) {
      ok = FALSE;
      continue;
    }
    // Records of other kinds are passed over without clearing ok, for instance a map view record
    // with a nonzero object id that was found.
    if (record.kind != kOutlineViewKind) continue;
    IDocOutlineView* outline = object->GetElementType() == 1 ? wholePage->OpenOutlineView(object) : nullptr;
    // The cast of a null pointer is null, so an object of another element type and an outline that
    // did not open both end in the test below.
    auto* outlinePane = dynamic_cast<CView*>(outline);
    if (outlinePane == nullptr) {
      ok = FALSE;
      continue;
    }
    place(outlinePane, record);
  }
  RedrawAllViews(FALSE, FALSE);
  return ok;
}

// ---- Pages in every window ----

BOOL CPlexarDoc::AddPageTabToViews(const CString& name, CMapPage* page) {
  BOOL added = FALSE;
  // Two views of one frame share its strip, which takes the tab once.
  std::vector<ILayerBar*> done;
  for (CView* each : m_viewList) {
    ILayerBar* bar = GetLayerBar(AsMapView(each));
    if (bar == nullptr || std::find(done.begin(), done.end(), bar) != done.end()) continue;
    done.push_back(bar);
    // The tab goes in at the page's index in the drawing, so the page has to be in the drawing
    // first. One strip that takes it is enough for TRUE.
    if (bar->AddTab(name, m_Drawing.IndexOfPage(page), FALSE)) added = TRUE;
  }
  return added;
}

BOOL CPlexarDoc::GoToPageByName(LPCTSTR name) {
  if (name == nullptr) return FALSE;
  // The comparison is case-sensitive, and of several pages with the same name the one with the
  // lowest index is taken.
  int index = -1;
  for (int i = 0; i < m_Drawing.GetPageCount(); ++i) {
    if (std::strcmp(m_Drawing.GetPage(i)->GetName(), name) == 0) {
      index = i;
      break;
    }
  }
  IDocMapView* view = index < 0 ? nullptr : GetActiveMapView();
  if (view == nullptr) return FALSE;
  view->GoToPage(index);
  if (ILayerBar* bar = GetLayerBar(view)) bar->SelectTab(index);
  view->InvalidateView();
  return TRUE;
}

// ---- A document read outside the framework ----

BOOL CPlexarDoc::ShowInNewFrame(LPCTSTR pathName, LPCTSTR pageName) {
  CWinApp* app = AfxGetApp();
  POSITION position = app != nullptr ? app->GetFirstDocTemplatePosition() : nullptr;
  CDocTemplate* docTemplate = position != nullptr ? app->GetNextDocTemplate(position) : nullptr;
  if (docTemplate == nullptr) return FALSE;

  // Until a frame shows it, the document stays its caller's: the template
  // lets go of it again, and no view that comes and goes may delete it.
  struct Adoption {
    CPlexarDoc* document;
    CDocTemplate* docTemplate;
    BOOL autoDelete;
    bool framed = false;
    // Runs on every way out, exceptions included, so a failed attempt restores the delete flag and
    // takes the document off the template again.
    ~Adoption() {
      document->m_bAutoDelete = autoDelete;
      if (!framed) docTemplate->RemoveDocument(document);
    }
  } adoption{this, docTemplate, m_bAutoDelete};
  docTemplate->AddDocument(this);
  // The adoption object copied the flag when it was built, so it has to stand before this line.
  m_bAutoDelete = FALSE;
  CFrameWnd* frame = docTemplate->CreateNewFrame(this, nullptr);
  if (frame == nullptr) {
    AfxFrameworkMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_ICONEXCLAMATION);
    return FALSE;
  }
  // From here the frame keeps the document open. The delete flag goes back now rather than at the
  // end of the scope, so the steps below run with the caller's setting.
  adoption.framed = true;
  m_bAutoDelete = adoption.autoDelete;

  SetModifiedFlag(FALSE);
  PreparePages();
  SetPathName(pathName, TRUE);
  OnDocumentLoaded(TRUE);
  if (IDocumentApplication* application = GetDocumentApplication()) application->RegisterOpenDocument(this);
  docTemplate->InitialUpdateFrame(frame, this, TRUE);
  // Comes last because it needs an active map view. Its result is ignored: a null or unknown name
  // leaves the page as it is.
  GoToPageByName(pageName);
  return TRUE;
}

// ---- Embedding ----

void CPlexarDoc::OnSetItemRects(LPCRECT position, LPCRECT clip) {
  COleServerDoc::OnSetItemRects(position, clip);
  auto* item = dynamic_cast<IItemExtent*>(GetEmbeddedItem());
  if (item == nullptr || position == nullptr) return;
  CRect rect(*position);
  if (rect.IsRectEmpty()) return;
  rect.OffsetRect(-rect.left, -rect.top);
  CSize size(rect.Width(), rect.Height());
  CDC screen;
  // The screen context is only borrowed: Detach takes it back out of the CDC before the destructor
  // could delete it, and ReleaseDC returns it.
  screen.Attach(::GetDC(nullptr));
  // Device pixels become hundredths of a millimetre: at 96 dpi, 96 pixels give 2540.
  screen.LPtoHIMETRIC(&size);
  ::ReleaseDC(nullptr, screen.Detach());
  item->SetExtentRect(CRect(0, 0, size.cx, size.cy));
}

void CPlexarDoc::SetPageSizeFromItem(COleServerItem* item) {
  if (IsFixedPage()) return;
  auto* extent = dynamic_cast<IItemExtent*>(item);
  if (extent == nullptr) return;
  m_pSizingItem = item;
  const CRect rect = extent->GetExtentRect();
  // HIMETRIC to tenths of a millimetre, whole units as the page keeps them.
  m_Drawing.PageWidth = static_cast<double>((static_cast<long long>(rect.right) - rect.left) / 10);
  // The subtraction is widened so that extreme edges cannot overflow, and the integer division
  // drops the remainder: a height of 29705 gives 2970, that is 297 mm.
  m_Drawing.PageHeight = static_cast<double>((static_cast<long long>(rect.bottom) - rect.top) / 10);
  CView* first = m_viewList.empty() ? nullptr : m_viewList.front();
  if (IDocMapView* view = AsMapView(first)) view->SetUpPage(0);
  if (first != nullptr) first->Invalidate(TRUE);
}
