// Binding the view to its document's pages: the page shown, its first
// layout, centring, the scroll extent and the state remembered per page.
#include "view/mapview/CPlexarView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <new>
#include <optional>

#include "app/controls/CChildFrame.h"
#include "app/controls/CRulerBar.h"
#include "app/controls/CTextNoteBar.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/PageUpdateFlag.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/ExtentRect.h"
#include "platform/base/Debug.h"
#include "platform/ui/controls/CScrollBar.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"

namespace {

// The drawing's scale; 1 for a context without a drawing.
double DrawingScaleOf(const CPageContext* context) {
  const CDrawing* drawing = context->GetDrawing();
  return drawing != nullptr ? drawing->GetScale() : 1.0;
}

// A pixel extent as an int: what lies past the int range is clamped, a
// value that is not a number counts as 0.
int ExtentPixels(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(value);
}

// The caption part the frame adds for a page, as the document title may
// still carry it from an older title.
CString PageSuffix(const CDrawing* drawing, int index) {
  const CMapPage* page = drawing->GetPage(index);
  CString name = page->GetName();
  if (name.IsEmpty()) {
    CString word;
    word.LoadString(IDS_PAGE);
    name.Format("%s-%d", static_cast<const char*>(word), index + 1);
  }
  return " - " + name;
}

bool EndsWith(const CString& text, const CString& tail) {
  const int length = text.GetLength();
  const int tailLength = tail.GetLength();
  return tailLength < length && text.Right(tailLength) == tail;
}

bool g_RootBoundsChecked = false;
long g_RootBoundsCheckedAnswers = 0;
long g_RootBoundsMismatchedAnswers = 0;

}  // namespace

// ---- Centring and the scroll extent ----

void CPlexarView::SetRootBoundsCheckedAgainstWalk(bool checked) { g_RootBoundsChecked = checked; }
long CPlexarView::RootBoundsCheckedAnswers() { return g_RootBoundsCheckedAnswers; }
long CPlexarView::RootBoundsMismatchedAnswers() { return g_RootBoundsMismatchedAnswers; }
void CPlexarView::ResetRootBoundsCheckCounts() {
  g_RootBoundsCheckedAnswers = 0;
  g_RootBoundsMismatchedAnswers = 0;
}

int CPlexarView::GetRootBounds(CDoublePoint& corner1, CDoublePoint& corner2) {
  if (m_pRootGroup == nullptr) return 0;
  if (m_nRootBoundsHolds == 0) return m_pRootGroup->GetBounds(corner1, corner2);
  if (m_pBoundsHeldFor != m_pRootGroup) {
    m_nHeldBoundsFound = m_pRootGroup->GetBounds(m_HeldCorner1, m_HeldCorner2);
    m_pBoundsHeldFor = m_pRootGroup;
  } else if (g_RootBoundsChecked) {
    ++g_RootBoundsCheckedAnswers;
    CDoublePoint walked1;
    CDoublePoint walked2;
    const int found = m_pRootGroup->GetBounds(walked1, walked2);
    const bool same = found == m_nHeldBoundsFound &&
                      (found == 0 || (walked1.x == m_HeldCorner1.x && walked1.y == m_HeldCorner1.y &&
                                      walked2.x == m_HeldCorner2.x && walked2.y == m_HeldCorner2.y));
    if (!same) ++g_RootBoundsMismatchedAnswers;
  }
  if (m_nHeldBoundsFound != 0) {
    corner1 = m_HeldCorner1;
    corner2 = m_HeldCorner2;
  }
  return m_nHeldBoundsFound;
}

CSize CPlexarView::ComputeScrollExtent(BOOL centre) {
  CPageContext* context = m_pPageContext;
  // Pixels per paper unit at the effective zoom.
  const double perUnitX = context->GetPixelsPerTenthMmX();
  const double perUnitY = context->GetPixelsPerTenthMmY();
  const double pageX = GetPageWidth() * perUnitX;
  const double pageY = GetPageHeight() * perUnitY;
  const int deviceWidth = ExtentPixels(pageX);
  const int deviceHeight = ExtentPixels(pageY);

  CDoublePoint offset = context->GetPageOrigin();
  if (centre) {
    const CRect client(context->m_ClientRect);
    offset.x = deviceWidth < client.Width() ? (client.Width() - deviceWidth) / 2 : 0;
    offset.y = deviceHeight < client.Height() ? (client.Height() - deviceHeight) / 2 : 0;
    context->SetPageOrigin(offset.x, offset.y);
  }
  double extentX = static_cast<double>(ExtentPixels(deviceWidth + 2.0 * offset.x));
  double extentY = static_cast<double>(ExtentPixels(deviceHeight + 2.0 * offset.y));

  // Objects beyond the page's edges widen the extent so that they can be
  // scrolled to; object coordinates are in drawing units, hence the scale.
  const double scale = DrawingScaleOf(context);
  CDoublePoint corner1;
  CDoublePoint corner2;
  if (m_pRootGroup != nullptr && std::isfinite(scale) && scale > 0.0 && GetRootBounds(corner1, corner2) != 0) {
    const CDoublePoint origin = context->GetPageOffset();
    const double right = (std::max(corner1.x, corner2.x) - origin.x) * perUnitX / scale;
    const double bottom = (std::max(corner1.y, corner2.y) - origin.y) * perUnitY / scale;
    const double left = (std::min(corner1.x, corner2.x) - origin.x) * perUnitX / scale;
    const double top = (std::min(corner1.y, corner2.y) - origin.y) * perUnitY / scale;
    if (pageX + offset.x < right) extentX += right - pageX - offset.x;
    if (pageY + offset.y < bottom) extentY += bottom - pageY - offset.y;
    if (left + offset.x < 0.0) extentX -= left + offset.x;
    if (top + offset.y < 0.0) extentY -= top + offset.y;
  }
  return CSize(ExtentPixels(extentX), ExtentPixels(extentY));
}

void CPlexarView::UpdateScrollExtent() {
  const CSize extent = ComputeScrollExtent(FALSE);
  if (extent.cx != m_sizeTotal.cx || extent.cy != m_sizeTotal.cy) ResetScrollExtent(1, extent.cx, extent.cy);
}

void CPlexarView::RefreshExtentAndRulers() {
  UpdateScrollExtent();
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
    for (CRulerBar* ruler : {frame->GetHorzRuler(), frame->GetVertRuler()}) {
      if (ruler != nullptr && ruler->GetSafeHwnd() != nullptr)
        ruler->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
  }
  InvalidateView();
}

// ---- Binding and switching ----

void CPlexarView::SetUpPage(int index) {
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) return;
  CPageContext* context = m_pPageContext;
  m_pMapOperations = dynamic_cast<CMapOperations*>(document->GetMapOperations());
  CDrawing* drawing = document->GetDrawing();
  context->SetDrawing(drawing);
  context->UpdateScale();

  if (CMapPage* page = drawing->GetPage(index)) {
    context->SetCurrentPage(page);
    m_nCurPage = index;
  }
  CMapPage* shown = context->GetCurrentPage();
  m_pRootGroup = shown != nullptr ? dynamic_cast<CGroupObject*>(shown->GetRootGroup()) : nullptr;
  if (m_pRootGroup != nullptr) m_pRootGroup->SetPageContext(context);

  // Nothing below changes the page: only the view's zoom and position.
  RootBoundsHold boundsHeld(*this);
  ComputeScrollExtent(TRUE);
  UpdatePageExtent();
  UpdateScrollExtent();

  // The start zoom is 100 %, or the largest zoom at which the page still
  // fits the device coordinates.
  double limit = 25.0;
  ClampZoom(&limit);
  const double start = std::min(limit, 1.0);
  m_dPrevZoom = start;
  if (ApplyZoomAndScale(EffectiveZoom(start), DrawingScaleOf(context))) {
    m_dZoom = start;
    RecentreAndSync(1);
    context->UpdateScale();
  }
  m_dZoom = start;
  OnViewWholeMap();
}

void CPlexarView::GoToPage(int index) {
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) return;
  CDrawing* drawing = document->GetDrawing();
  CMapPage* page = drawing->GetPage(index);
  if (page == nullptr) return;
  CPageContext* context = m_pPageContext;

  // What is kept is the state of the page actually shown: after pages were
  // removed or reordered the index may name another page already, and a
  // page that left the document keeps nothing.
  CMapPage* shown = context->GetCurrentPage();
  if (shown != nullptr && shown != page && drawing->IndexOfPage(shown) >= 0) SavePageViewState(shown);

  m_nCurPage = index;
  ClearSelection(-1);
  context->SetCurrentPage(page);
  m_pRootGroup = dynamic_cast<CGroupObject*>(page->GetRootGroup());
  if (m_pRootGroup != nullptr) {
    if (page->IsPrepared())
      m_pRootGroup->SetPageContext(context);
    else
      LayOutPage(page, TRUE);
  }

  // Only the page suffix a caption may have left in the title is cut; a
  // file name holding " - " stays whole.
  const CString title = document->GetTitle();
  CString cut = title;
  for (int i = 0; i < drawing->GetPageCount(); ++i) {
    const CString suffix = PageSuffix(drawing, i);
    if (EndsWith(title, suffix)) {
      cut = title.Left(title.GetLength() - suffix.GetLength());
      break;
    }
  }
  document->SetTitle(cut);

  {
    // The page is laid out: fitting the view to it changes only the view.
    RootBoundsHold boundsHeld(*this);
    if (m_nZoomMode == 9) OnViewWholeMap();
    RestorePageViewState();
  }

  if (CTextNoteBar* noteBar = GetShownTextNoteBar()) {
    if (GetFirstSelectedTopic() != nullptr)
      UpdateTextNoteBar(0);
    else
      noteBar->ClearNote();
  }
  RefreshPageViews();
}

BOOL CPlexarView::LayOutPage(CMapPage* page, BOOL waitCursor) {
  auto* root = dynamic_cast<CGroupObject*>(page->GetRootGroup());
  if (root == nullptr) return TRUE;
  CPageContext* context = m_pPageContext;
  std::optional<CWaitCursor> wait;
  if (waitCursor) wait.emplace();
  // Formulas measure text against the current context while the page is
  // laid out; whatever was current before comes back on every exit.
  struct RestoreCurrent {
    CPageContext* previous;
    ~RestoreCurrent() { CPageContext::SetCurrent(previous); }
  } restore{CPageContext::GetCurrent()};
  CPageContext::SetCurrent(context);

  // Boxes show as they were saved: a box the user sized keeps its size
  // (refitting it to its text on one line reflowed wrapped texts), and a
  // text that follows its text takes its size from its formulas. The
  // update flag is off while the objects attach, and on again however the
  // binding ends.
  {
    struct UpdatesHeld {
      UpdatesHeld() { SetPageUpdateFlag(0); }
      ~UpdatesHeld() { SetPageUpdateFlag(1); }
      UpdatesHeld(const UpdatesHeld&) = delete;
      UpdatesHeld& operator=(const UpdatesHeld&) = delete;
    } held;
    root->BindPage(context);
  }
  page->SetPrepared(true);
  root->UpdateChildrenGeometry();
  root->ComputeShadowRect();
  root->UpdateHandleState();
  FitPageRootExtent(*root);
  for (int i = 0; i < root->GetMemberCount(); ++i) root->GetMember(i)->GlueToGuides();

  // A topic tree that cannot be rebuilt leaves the page drawable as it is;
  // the failure is reported, and a page is laid out only once.
  BOOL finished = TRUE;
  try {
    root->RestoreParentFromGlue();
    root->RefitWholeGluedEnds(context);
  } catch (const std::exception& e) {
    TRACE("Laying out page %d failed: %s\n", page->GetPageId(), e.what());
    finished = FALSE;
  } catch (...) {
    TRACE("Laying out page %d failed\n", page->GetPageId());
    finished = FALSE;
  }
  page->ComputeFitScale();
  return finished;
}

void CPlexarView::RelayoutAllPages() {
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) return;
  CDrawing* drawing = document->GetDrawing();
  CPageContext* context = m_pPageContext;
  const int remembered = m_nCurPage;
  for (int i = 0; i < drawing->GetPageCount(); ++i) {
    CMapPage* page = drawing->GetPage(i);
    m_nCurPage = i;
    context->SetCurrentPage(page);
    m_pRootGroup = dynamic_cast<CGroupObject*>(page->GetRootGroup());
    if (m_pRootGroup == nullptr) continue;
    if (page->IsPrepared())
      m_pRootGroup->SetPageContext(context);
    else
      LayOutPage(page, FALSE);
    CMapObjectArray objects;
    for (int member = 0; member < m_pRootGroup->GetMemberCount(); ++member) objects.Add(m_pRootGroup->GetMember(member));
    CentreObjectsOnPage(objects);
    CMapObject* theme = nullptr;
    for (int member = m_pRootGroup->GetMemberCount() - 1; member >= 0 && theme == nullptr; --member) {
      if (m_pRootGroup->GetMember(member)->GetElementType() == 1) theme = m_pRootGroup->GetMember(member);
    }
    if (theme != nullptr) {
      ScrollIntoView(theme);
      SavePageViewState(page);
    }
  }
  CMapPage* page = drawing->GetPage(remembered);
  m_nCurPage = page != nullptr ? remembered : 0;
  if (page == nullptr) page = drawing->GetPage(0);
  context->SetCurrentPage(page);
  m_pRootGroup = page != nullptr ? dynamic_cast<CGroupObject*>(page->GetRootGroup()) : nullptr;
  if (m_pRootGroup != nullptr) m_pRootGroup->SetPageContext(context);
  InvalidateView();
}

// ---- The state remembered per page ----

CPageViewState* CPlexarView::FindPageState(CMapPage* page) {
  if (page == nullptr || page->GetPageId() == -1) return nullptr;
  for (int i = 0; i < m_pageStates.GetSize(); ++i) {
    if (m_pageStates[i]->pageId == page->GetPageId()) return m_pageStates[i];
  }
  return nullptr;
}

void CPlexarView::SavePageViewState(CMapPage* page) {
  // A page without an id cannot be told apart from another one.
  if (page == nullptr || page->GetPageId() == -1) return;
  CPageViewState* state = FindPageState(page);
  if (state == nullptr) {
    state = new (std::nothrow) CPageViewState;
    if (state == nullptr) return;
    state->pageId = page->GetPageId();
    try {
      m_pageStates.Add(state);
    } catch (...) {
      delete state;
      return;
    }
  }
  CPageContext* context = m_pPageContext;
  state->contextZoom = context->GetZoom();
  state->prevZoom = m_dPrevZoom;
  state->zoom = m_dZoom;
  state->prevContextZoom = m_dPrevContextZoom;
  state->drawingScale = DrawingScaleOf(context);
  state->pageOffsetX = context->GetPageOrigin().x;
  state->pageOffsetY = context->GetPageOrigin().y;
  CWnd* parent = GetParent();
  CScrollBar* vertical = parent != nullptr ? parent->GetScrollBarCtrl(SB_VERT) : nullptr;
  CScrollBar* horizontal = parent != nullptr ? parent->GetScrollBarCtrl(SB_HORZ) : nullptr;
  state->vertPos = vertical != nullptr && vertical->IsWindowEnabled() ? vertical->GetScrollPos() : 0;
  state->horzPos = horizontal != nullptr && horizontal->IsWindowEnabled() ? horizontal->GetScrollPos() : 0;
}

void CPlexarView::RestorePageViewState() {
  CPageContext* context = m_pPageContext;
  const CPageViewState* state = FindPageState(context->GetCurrentPage());
  if (state == nullptr) {
    UpdateScrollExtent();
    return;
  }
  // A state kept at another drawing scale would show the page at another
  // size: only its scroll position comes back.
  if (state->contextZoom != 0.0 && state->drawingScale == DrawingScaleOf(context)) {
    context->SetZoom(state->contextZoom);
    m_dPrevZoom = state->prevZoom;
    m_dZoom = state->zoom;
    m_dPrevContextZoom = state->prevContextZoom;
    context->SetPageOrigin(state->pageOffsetX, state->pageOffsetY);
    context->UpdateScale();
    UpdateZoomCombo();
  }
  UpdateScrollExtent();
  m_bGrowScrollRange = 0;
  ScrollTo(state->horzPos, state->vertPos, nullptr);
  m_bGrowScrollRange = 1;
}

void CPlexarView::ForgetPage(CMapPage* page) {
  if (page == nullptr) return;
  for (int i = m_pageStates.GetSize() - 1; i >= 0; --i) {
    if (m_pageStates[i]->pageId == page->GetPageId()) {
      delete m_pageStates[i];
      m_pageStates.RemoveAt(i);
    }
  }
}

// ---- Commands ----

void CPlexarView::OnViewPreviousPage() {}

void CPlexarView::OnViewNextPage() {}

void CPlexarView::OnUpdateViewPageSwitch(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }
