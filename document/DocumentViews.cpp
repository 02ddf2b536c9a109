// The document's walks over its views: redraws after edits and settings,
// the selections after a model change, the batch edit around Undo and Redo,
// and the closing of views whose subject left the model.
#include <algorithm>
#include <exception>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CPodArray.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/group/MemberSearch.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"

namespace {

// The outermost group above the object: the page's root for anything
// placed on a page.
CMapObject* OutermostGroup(CMapObject* object) {
  while (object != nullptr && object->GetOwningGroup() != nullptr) object = object->GetOwningGroup();
  return object;
}

// The object's ancestor just below the page's root, or the object itself
// when it is top-level or on no page.
CMapObject* TopLevelObject(CMapObject* object) {
  while (object->GetOwningGroup() != nullptr && object->GetOwningGroup()->GetOwningGroup() != nullptr)
    object = object->GetOwningGroup();
  return object;
}

}  // namespace

IDocMapView* CPlexarDoc::AsMapView(CView* view) { return dynamic_cast<IDocMapView*>(view); }

IDocOutlineView* CPlexarDoc::AsOutlineView(CView* view) { return dynamic_cast<IDocOutlineView*>(view); }

IDocMapView* CPlexarDoc::GetFirstMapView() const {
  for (CView* view : m_viewList) {
    if (IDocMapView* map = AsMapView(view)) return map;
  }
  return nullptr;
}

// ---- Redraws ----

void CPlexarDoc::RedrawAllViews(BOOL refit, BOOL renumber) {
  if (renumber && m_Drawing.IsAutoNumbering() && m_pMapOperations != nullptr) m_pMapOperations->UpdateAutoNumbering(0);
  for (CView* each : m_viewList) {
    if (IDocMapView* view = AsMapView(each)) {
      if (view->GetShownObject() == nullptr) continue;
      view->InvalidateView();
      if (refit) {
        view->RefitOutput();
        view->RepaintDirtyRect();
      }
    } else if (IDocOutlineView* outline = AsOutlineView(each)) {
      outline->RefreshOutline(renumber);
    }
  }
}

void CPlexarDoc::RecalcSelectionBounds() {
  for (CView* each : m_viewList) {
    if (IDocMapView* view = AsMapView(each)) view->RecalcSelectionBounds();
  }
}

void CPlexarDoc::RefreshSelectedPoints(CMapObject* object) {
  for (CView* each : m_viewList) {
    if (IDocMapView* view = AsMapView(each)) view->ValidatePointSelection(object);
  }
}

void CPlexarDoc::RefreshViewsAfterProperties(BOOL zoom) {
  for (CView* each : m_viewList) {
    IDocMapView* view = AsMapView(each);
    if (view != nullptr && view->GetShownObject() != nullptr) {
      if (zoom)
        view->UpdateZoomLimits();
      else
        view->PrepareAllPages();
    } else {
      each->Invalidate();
    }
  }
}

void CPlexarDoc::RepaintPageViews(CMapObject* root, CDoubleRect dirty) {
  if (root == nullptr) return;
  for (CView* each : m_viewList) {
    if (IDocOutlineView* outline = AsOutlineView(each)) {
      CMapObject* shown = outline->GetCurrentObject();
      if (shown != nullptr && root->IsOrContains(shown)) outline->RefreshOutline(FALSE);
      continue;
    }
    IDocMapView* view = AsMapView(each);
    if (view == nullptr) continue;
    // Compared by address rather than by object id: ids are counted per
    // page, so an id could name an object of another page.
    CMapObject* shown = view->GetShownObject();
    if (shown == nullptr || !shown->IsOrContains(root)) continue;
    CPageContext* context = view->GetPageContext();
    if (context == nullptr) continue;
    context->SetOutputTargets(dirty);
    view->RepaintDirtyRect();
  }
}

void CPlexarDoc::ReplaceOutlineTarget(CMapObject* oldObject, CMapObject* newObject) {
  for (CView* each : m_viewList) {
    IDocOutlineView* outline = AsOutlineView(each);
    if (outline != nullptr && outline->GetCurrentObject() == oldObject) {
      outline->SetCurrentObject(newObject);
      return;
    }
  }
}

void CPlexarDoc::UpdateAllScrollBars() {
  const bool refit = m_PageBreaksShown && m_Drawing.PrintSize != 0;
  for (CView* each : m_viewList) {
    IDocMapView* view = AsMapView(each);
    if (view == nullptr || view->GetShownObject() == nullptr) continue;
    view->UpdateScrollBars();
    if (refit) view->SetRefitPending();
  }
}

void CPlexarDoc::UpdateViewSelections(CMapObject* object) {
  RefreshSelectedPoints(object);
  RecalcSelectionBounds();
}

// ---- Selections after a model change ----

void CPlexarDoc::DeselectInViews(int code) {
  for (CView* each : m_viewList) {
    if (IDocMapView* view = AsMapView(each)) {
      view->ClearSelection(code);
      view->InvalidateView();
    }
  }
}

void CPlexarDoc::RemoveFromSelections(CMapObject* object) {
  for (CView* each : m_viewList) {
    if (IDocMapView* view = AsMapView(each)) view->RemoveFromSelection(object, 1);
  }
}

void CPlexarDoc::ReplaceObjectInViews(CMapObject* oldObject, CMapObject* newObject) {
  for (CView* each : m_viewList) {
    if (IDocMapView* view = AsMapView(each)) view->ReplaceInSelection(oldObject, newObject);
  }
}

void CPlexarDoc::ShowChangedObject(CMapObject* object, const CPodArray* points) {
  if (object == nullptr) return;
  for (CView* each : m_viewList) {
    if (IDocMapView* view = AsMapView(each)) {
      CMapObject* container = view->GetShownObject();
      if (container == nullptr) continue;
      if (view->FindInSelection(object) == -1 && ContainsObject(container, object)) view->AddToSelection(object, 1, 1);
      if (points != nullptr && object->GetOwningGroup() == container) {
        for (int i = 0; i < points->GetSize(); ++i) {
          const CSelectedPoint& point = points->GetAt(i);
          view->SelectPoint(point.Section, point.Row, point.Index, object, 0);
        }
      }
    } else if (IDocOutlineView* outline = AsOutlineView(each)) {
      outline->AppendRefreshItem(TopLevelObject(object));
    }
  }
}

// ---- The batch edit of an Undo or Redo step ----

void CPlexarDoc::BeginUndoBatch() {
  m_pUndoBatchContext = nullptr;
  m_UndoBatchPages.clear();
  for (CView* each : m_viewList) {
    IDocMapView* view = AsMapView(each);
    if (view == nullptr || view->GetShownObject() == nullptr) continue;
    if (CPageContext* context = view->GetPageContext()) {
      context->SetReplaying(true);
      context->BeginBatchEdit(nullptr);
      m_pUndoBatchContext = context;
      // Kept so that the batch can be closed on the pages themselves when a
      // change closes the view, and its context with it, before the end.
      for (int i = 0; i < m_Drawing.GetPageCount(); ++i) {
        CMapPage* page = m_Drawing.GetPage(i);
        if (page->GetBatchDepth() > 0) m_UndoBatchPages.push_back(page);
      }
    }
    return;
  }
}

CMapPage* CPlexarDoc::EnterUndoActionPage(CMapObject* object) {
  CPageContext* context = m_pUndoBatchContext;
  if (context == nullptr || !CPageContext::IsLive(context)) return nullptr;
  CMapPage* previous = context->GetCurrentPage();
  const int index = object != nullptr ? GetPageIndexOfObject(object) : -1;
  CMapPage* page = index >= 0 ? m_Drawing.GetPage(index) : nullptr;
  if (page == nullptr || page == previous) return nullptr;
  if (std::find(m_UndoOtherPages.begin(), m_UndoOtherPages.end(), page) == m_UndoOtherPages.end()) {
    page->BeginBatch();
    m_UndoOtherPages.push_back(page);
  }
  context->SetCurrentPage(page);
  return previous;
}

void CPlexarDoc::LeaveUndoActionPage(CMapPage* previous) {
  CPageContext* context = m_pUndoBatchContext;
  if (previous == nullptr || context == nullptr || !CPageContext::IsLive(context)) return;
  // An action that chose the current page itself (its page gone, another
  // shown) keeps its choice, and a page the action took out is not made
  // current again.
  CMapPage* current = context->GetCurrentPage();
  if (std::find(m_UndoOtherPages.begin(), m_UndoOtherPages.end(), current) == m_UndoOtherPages.end()) return;
  for (int i = 0; i < m_Drawing.GetPageCount(); ++i) {
    if (m_Drawing.GetPage(i) == previous) {
      context->SetCurrentPage(previous);
      return;
    }
  }
}

void CPlexarDoc::FlushPendingRecalc() {
  CPageContext* context = m_pUndoBatchContext;
  std::vector<CMapPage*> pages;
  pages.swap(m_UndoBatchPages);
  std::vector<CMapPage*> others;
  others.swap(m_UndoOtherPages);
  m_pUndoBatchContext = nullptr;
  // The pages not shown recalculate first, each as the current page, so
  // that what their drain lays out and gathers stays on them.
  std::exception_ptr failure;
  for (CMapPage* page : others) {
    if (!CMapPage::IsLive(page) || page->GetBatchDepth() == 0) continue;
    const bool live = context != nullptr && CPageContext::IsLive(context);
    CMapPage* shown = live ? context->GetCurrentPage() : nullptr;
    if (live) context->SetCurrentPage(page);
    try {
      page->EndBatch();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    if (live) context->SetCurrentPage(shown);
  }
  if (context == nullptr) {
    // A flush without a begin ends the batch of the first map view's page.
    for (CView* each : m_viewList) {
      IDocMapView* view = AsMapView(each);
      if (view == nullptr || view->GetShownObject() == nullptr) continue;
      context = view->GetPageContext();
      break;
    }
  }
  if (CPageContext::IsLive(context)) {
    // The flag must not outlive the step, even when recalculation throws.
    struct ReplayEnd {
      CPageContext* context;
      ~ReplayEnd() { context->SetReplaying(false); }
    } end{context};
    context->EndBatchEdit();
  } else {
    for (CMapPage* page : pages) {
      if (CMapPage::IsLive(page) && page->GetBatchDepth() > 0) page->EndBatch();
    }
  }
  for (int i = 0; i < m_Drawing.GetPageCount(); ++i) m_Drawing.GetPage(i)->ApplyPendingUpdates();
  if (failure) std::rethrow_exception(failure);
}

// ---- Views whose subject left the model ----

void CPlexarDoc::CloseViewsOfObject(CMapObject* object) {
  if (object == nullptr) return;
  for (CView* each : m_viewList) {
    if (IDocMapView* view = AsMapView(each)) {
      if (view->GetShownObject() == object) m_CloseList.push_back(each);
    } else if (IDocOutlineView* outline = AsOutlineView(each)) {
      if (outline->GetCurrentObject() == object) m_CloseList.push_back(each);
    }
  }
  // Views opened on anything inside the object lose their subject too.
  for (int i = 0; i < object->GetMemberCount(); ++i) CloseViewsOfObject(object->GetMember(i));
}

void CPlexarDoc::CloseCollectedViews() {
  // Closing a frame can destroy other collected views and, with the last
  // view, this document: take the frames' handles first and touch nothing
  // of the document afterwards.
  std::vector<HWND> frames;
  for (CView* view : m_CloseList) {
    if (std::find(m_viewList.begin(), m_viewList.end(), view) == m_viewList.end()) continue;
    HWND frame = ::GetParent(view->GetSafeHwnd());
    if (frame != nullptr && std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
  }
  m_CloseList.clear();
  for (HWND frame : frames) {
    if (::IsWindow(frame)) ::SendMessage(frame, WM_CLOSE, 0, 0);
  }
}

BOOL CPlexarDoc::IsActiveView(CView* view) const {
  if (view == nullptr || std::find(m_viewList.begin(), m_viewList.end(), view) == m_viewList.end()) return FALSE;
  auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  CFrameWnd* frame = main != nullptr ? main->GetActiveFrame() : nullptr;
  return frame != nullptr && frame->GetActiveView() == view;
}

IDocMapView* CPlexarDoc::GetActiveMapView() const {
  auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  CFrameWnd* frame = main != nullptr ? main->GetActiveFrame() : nullptr;
  CView* view = frame != nullptr ? frame->GetActiveView() : nullptr;
  return IsActiveView(view) ? AsMapView(view) : nullptr;
}

IDocOutlineView* CPlexarDoc::GetActiveOutlineView() const {
  auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  CFrameWnd* frame = main != nullptr ? main->GetActiveFrame() : nullptr;
  CView* view = frame != nullptr ? frame->GetActiveView() : nullptr;
  return IsActiveView(view) ? AsOutlineView(view) : nullptr;
}

CPageContext* CPlexarDoc::GetActivePageContext() const {
  IDocMapView* view = GetActiveMapView();
  return view != nullptr ? view->GetPageContext() : nullptr;
}

CMapObject* CPlexarDoc::FindCentralTheme() const {
  for (int page = 0; page < m_Drawing.GetPageCount(); ++page) {
    CMapObject* root = m_Drawing.GetPage(page)->GetRootGroup();
    if (root == nullptr) continue;
    for (int i = root->GetMemberCount() - 1; i >= 0; --i) {
      CMapObject* member = root->GetMember(i);
      if (member->GetElementType() == 1) return member;
    }
  }
  return nullptr;
}

void CPlexarDoc::ReplaceSelectedObject(CMapObject* oldObject, CMapObject* newObject) {
  for (CView* each : m_viewList) {
    IDocMapView* view = AsMapView(each);
    if (view != nullptr && view->GetShownObject() != nullptr) view->ReplaceSelectionEntry(oldObject, newObject);
  }
}

int CPlexarDoc::GetPageIndexOfObject(CMapObject* object) const {
  CMapObject* outermost = OutermostGroup(object);
  if (outermost == nullptr) return -1;
  for (int i = 0; i < m_Drawing.GetPageCount(); ++i) {
    if (m_Drawing.GetPage(i)->GetRootGroup() == outermost) return i;
  }
  return -1;
}

void CPlexarDoc::ForgetPageInViews(CMapPage* page) {
  for (CView* each : m_viewList) {
    if (IDocMapView* view = AsMapView(each)) view->ForgetPage(page);
  }
}

void CPlexarDoc::PlacePictureFile(const CString& path, int format) {
  IDocMapView* view = GetFirstMapView();
  CPageContext* context = view != nullptr ? view->GetPageContext() : nullptr;
  if (context == nullptr) return;
  CDoublePoint centre;
  context->GetPageCentre(&centre);
  view->InsertPictureFile(path, format, &centre);
}
