// Scrolling by the frame's scroll bars, by code and by the mouse wheel, and
// the drag auto-scroll: the bars, the page context's scroll offset and the
// in-place editor move together.
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/controls/CChildFrame.h"
#include "app/controls/CRulerBar.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "document/DocumentServices.h"
#include "document/Workspace.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemParameters.h"
#include "platform/ui/controls/CScrollBar.h"
#include "platform/ui/bars/CControlBar.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Scroll-bar codes as ScrollByCode takes them, one byte per bar.
constexpr UINT kNoScrollCode = 0xFF;
// OnMouseWheel sends these two as WM_COMMAND when Ctrl is held and the pointer lies outside the
// view's window.
constexpr UINT kZoomInCommand = 32799;
constexpr UINT kZoomOutCommand = 32813;
// The drag mode of moving objects: its auto-scroll runs without capture.
constexpr int kDragMoveSelection = 34;
// Above this many moved objects the drag shows its rectangle only.
constexpr int kMaxOutlinedObjects = 12;

// The object's outline where the drag has taken it (with the selected
// points when given), in the caller's pen.
void DrawDragOutline(CMapObject* object, const CPodArray* points) {
  // CShapeObject is tried first because its feedback takes the selected points; for another kind
  // of object the points are ignored.
  if (object == nullptr) return;
  if (auto* shape = dynamic_cast<CShapeObject*>(object))
    shape->DrawDragFeedback(points);
  else
    object->DrawDragFeedback(5);
}
// The pointer within this many pixels of an edge scrolls a drag.
constexpr int kAutoScrollEdge = 10;
// The editor window is never moved beyond this many device pixels.
constexpr int kEditorCoordLimit = 30000;
// Scroll positions and range ends stay within this magnitude, so that a
// range's width still fits a 32-bit scroll bar however far away an object
// lies or however the drawing scale is set.
constexpr long long kScrollCoordLimit = 1000000000LL;

// The parameter is 64-bit so that callers can add a position and a delta first and narrow the sum
// once, without overflowing an int on the way.
int ClampScrollCoord(long long value) {
  return static_cast<int>(std::clamp(value, -kScrollCoordLimit, kScrollCoordLimit));
}

// Truncates towards zero into the scroll coordinate range; a value that is
// not a number counts as 0.
int TruncScrollCoord(double value) {
  // Clamping would let a NaN through, since comparisons with it are false, and casting a NaN to
  // int is undefined.
  if (std::isnan(value)) return 0;
  const double limit = static_cast<double>(kScrollCoordLimit);
  // The clamp has to come before the cast, because a double outside the int range has no defined
  // conversion. -12.7 gives -12.
  return static_cast<int>(std::trunc(std::clamp(value, -limit, limit)));
}

// a * b / c to the nearest integer, halves away from zero, in 64 bits.
long long MulDivRounded(long long a, long long b, long long c) {
  // Rounding works on the magnitude because integer division cuts towards zero. With a = -60, b =
  // 3 and c = 120 the product is -180; 180 + 60 is 240, 240 / 120 is 2, and the sign returns to
  // give -2. c must be positive.
  const long long product = a * b;
  const long long magnitude = (product < 0 ? -product : product) + c / 2;
  return product < 0 ? -(magnitude / c) : magnitude / c;
}

// The position a bar can reach: its maximum less a page minus one.
int BarLimit(const SCROLLINFO& info) {
  // With nMin 0, nMax 1000 and nPage 200 the limit is 1000 - 199 = 801. A page longer than the
  // range yields nMin, so the result never lies below the minimum and can serve as the upper bound
  // of a clamp.
  return std::max(info.nMin, info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0));
}

// Returns false for a missing bar or a failed query, and callers then leave that bar alone. The
// structure is cleared first because cbSize must be set before the call.
bool ReadBar(CScrollBar* bar, SCROLLINFO& info) {
  info = SCROLLINFO{};
  info.cbSize = sizeof(SCROLLINFO);
  return bar != nullptr && bar->GetScrollInfo(&info, SIF_ALL) != FALSE;
}

// RDW_UPDATENOW paints before the call returns, so a ruler keeps step with the scroll instead of
// waiting for the next paint message. A null or destroyed window is skipped.
void ScrollingRedrawNow(CWnd* window) {
  if (window != nullptr && ::IsWindow(window->GetSafeHwnd())) {
    window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}

bool EditorIsWindow(const CRichEditEx* editor) { return editor != nullptr && ::IsWindow(editor->GetSafeHwnd()); }

}  // namespace

// The setting is queried once and then served from the static variable until a caller passes
// forceFresh. The result is -1 for scrolling by pages, otherwise 1 to 100; a setting of 0 becomes
// 1, and a failed query counts as 3.
int GetWheelScrollLines(bool forceFresh) {
  static int lines = 0;
  static bool known = false;
  if (known && !forceFresh) return lines;
  UINT setting = 3;
  if (!SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &setting, 0)) setting = 3;
  // This test must precede the clamp: WHEEL_PAGESCROLL is the largest UINT and would otherwise
  // come out as 100 lines.
  if (setting == WHEEL_PAGESCROLL) {
    lines = -1;
  } else {
    lines = static_cast<int>(std::clamp<UINT>(setting, 1u, 100u));
  }
  known = true;
  return lines;
}

// The bars are controls of the parent window, taken from m_pParentWnd when it is set and from the
// actual parent otherwise. The result is null without a parent, a control or a live window, so
// callers have to check it.
CScrollBar* CPlexarView::GetFrameScrollBar(int bar) const {
  CWnd* parent = m_pParentWnd != nullptr ? m_pParentWnd : GetParent();
  if (parent == nullptr) return nullptr;
  CScrollBar* control = parent->GetScrollBarCtrl(bar);
  return control != nullptr && ::IsWindow(control->GetSafeHwnd()) ? control : nullptr;
}

namespace {

// Where a bar's range must reach for the page with its margins and for the
// content: the minimum and maximum candidates, unscrolled device pixels.
struct CRangeCandidates {
  double minimum = 0.0;
  double maximum = 0.0;
};

// Example with offset 0, margin 50 and 96 pixels per unit at zoom 1: a page 10 units long reaches
// 960 + 100 = 1060. Content from -2 to 12 gives -192 + 50 = -142 and 1152 + 50 = 1202, so the
// range becomes -142 to 1202. Content inside the page leaves 0 to 1060, as does a null root.
CRangeCandidates RangeCandidates(CPageContext* context, CMapObject* root, double pageLength, bool horizontal) {
  const double resolution = horizontal ? context->GetResolutionX() : context->GetResolutionY();
  const double pixelsPerUnit = horizontal ? context->GetPixelsPerUnitX() : context->GetPixelsPerUnitY();
  const double margin = horizontal ? context->GetPageOrigin().x : context->GetPageOrigin().y;
  // The page offset in page units that the context's mapping adds to every
  // coordinate; 0 for a view's context.
  const double offset = horizontal ? context->GetPageOffset().x : context->GetPageOffset().y;
  const double extent = pageLength * context->GetZoom() * resolution + 2.0 * margin;
  CRangeCandidates candidates;
  candidates.maximum = extent;
  if (root == nullptr) return candidates;
  const CDoublePoint& low = *root->GetBoundsCorner1();
  const CDoublePoint& high = *root->GetBoundsCorner2();
  const double left = ((horizontal ? low.x : low.y) + offset) * pixelsPerUnit + margin;
  const double right = ((horizontal ? high.x : high.y) + offset) * pixelsPerUnit + margin;
  // The minimum never rises above 0, so the start of the page stays reachable when all content
  // lies further in.
  candidates.minimum = left > 0.0 ? 0.0 : left;
  candidates.maximum = right >= extent ? right : extent;
  return candidates;
}

}  // namespace

// Fits both ranges to the page and content as they are now, but stretches them where needed to
// keep the current position valid. The position itself is not changed, so the view does not jump
// when content shrinks or a widened range is taken back.
void CPlexarView::UpdateScrollBars() {
  CRect client;
  GetClientRect(&client);
  for (const int bar : {SB_HORZ, SB_VERT}) {
    const bool horizontal = bar == SB_HORZ;
    CScrollBar* control = GetFrameScrollBar(bar);
    SCROLLINFO info;
    if (!ReadBar(control, info)) continue;
    const CRangeCandidates candidates =
        RangeCandidates(m_pPageContext, m_pRootGroup, horizontal ? GetPageWidth() : GetPageHeight(), horizontal);
    const int minimumCandidate = TruncScrollCoord(candidates.minimum);
    // A position before the content stays reachable: with nPos -300 and a candidate of -142 the
    // minimum is -300.
    const int newMin = info.nPos >= minimumCandidate ? minimumCandidate : info.nPos;
    // The range never ends before the current position's page.
    const int k = std::max(static_cast<int>(info.nPage) - 1, 0);
    // With nPos 1500, nPage 200 and a candidate of 1202, 1202 - 199 is less than 1500, so the
    // maximum becomes 1500 + 199 = 1699. BarLimit of that range is 1500 again, exactly the current
    // position.
    const int newMax = candidates.maximum - k >= info.nPos ? TruncScrollCoord(candidates.maximum)
                                                           : ClampScrollCoord(static_cast<long long>(info.nPos) + k);
    // An unchanged range skips the rest, so the bar is not redrawn and the total, page and line
    // sizes keep their values.
    if (newMin == info.nMin && newMax == info.nMax) continue;
    // A page step is nine tenths of the client and a line step one tenth: 800 pixels give 720 and
    // 80. Paging therefore keeps a strip of the previous view visible.
    const int length = horizontal ? client.Width() : client.Height();
    (horizontal ? m_sizeTotal.cx : m_sizeTotal.cy) = newMax - newMin;
    (horizontal ? m_sizePage.cx : m_sizePage.cy) = length * 9 / 10;
    (horizontal ? m_sizeLine.cx : m_sizeLine.cy) = length / 10;
    // SIF_POS is left out, so the bar ignores the 0 given as position. nPage is the whole client
    // length, not the shorter page step.
    SCROLLINFO range{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, newMin, newMax, static_cast<UINT>(std::max(length, 0)), 0, 0};
    control->SetScrollInfo(&range, TRUE);
  }
}

// Sets the ranges from page and content without regard to the current position, unlike
// UpdateScrollBars. ResetScrollExtent calls it just before moving both bars to 0.
void CPlexarView::ApplyScrollRanges() {
  CWnd* parent = m_pParentWnd != nullptr ? m_pParentWnd : GetParent();
  // The in-place frame's class belongs to the embedding code; it is known
  // by name so that the view needs nothing of that code.
  const CRuntimeClass* inPlaceFrame = CRuntimeClass::FromName("CInPlaceFrame");
  // In an in-place frame only the flag is set and the bars stay as they are.
  if (parent != nullptr && inPlaceFrame != nullptr && parent->IsKindOf(inPlaceFrame)) {
    m_bInPlaceFrame = 1;
    return;
  }
  CRect client;
  GetClientRect(&client);
  for (const int bar : {SB_HORZ, SB_VERT}) {
    const bool horizontal = bar == SB_HORZ;
    CScrollBar* control = GetFrameScrollBar(bar);
    if (control == nullptr) continue;
    // Without a root group the range falls back to 0 up to the stored total, which
    // ResetScrollExtent has filled from its arguments.
    int minimum = 0;
    int maximum = horizontal ? m_sizeTotal.cx : m_sizeTotal.cy;
    if (m_pRootGroup != nullptr) {
      const CRangeCandidates candidates =
          RangeCandidates(m_pPageContext, m_pRootGroup, horizontal ? GetPageWidth() : GetPageHeight(), horizontal);
      minimum = TruncScrollCoord(candidates.minimum);
      maximum = TruncScrollCoord(candidates.maximum);
    }
    const int length = horizontal ? client.Width() : client.Height();
    SCROLLINFO range{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, minimum, maximum, static_cast<UINT>(std::max(length, 0)), 0, 0};
    control->SetScrollInfo(&range, TRUE);
  }
}

// Starts scrolling afresh with a new mapping mode and extent. Before the window exists only the
// stored values and the context's origin are set; there is no client area to measure and no bar to
// reach.
void CPlexarView::ResetScrollExtent(int mappingMode, int extentX, int extentY) {
  const int previousMode = m_nMapMode;
  m_nMapMode = mappingMode;
  m_sizeTotal = CSize(extentX, extentY);
  const bool hasWindow = ::IsWindow(GetSafeHwnd()) != FALSE;
  if (hasWindow) {
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(1, 1);
    m_sizePage = CSize(client.Width() * 9 / 10, client.Height() * 9 / 10);
    m_sizeLine = CSize(client.Width() / 10, client.Height() / 10);
    ApplyScrollRanges();
    // The positions follow the ranges because a bar holds its position within its range. 0 need
    // not be the minimum, which is negative when content lies left of or above the page; it is the
    // position that matches the zero origin set below.
    for (const int bar : {SB_HORZ, SB_VERT}) {
      if (CScrollBar* control = GetFrameScrollBar(bar)) control->SetScrollPos(0, TRUE);
    }
  }
  m_pPageContext->SetWindowOrigin(0.0, 0.0);
  m_ptLastOrigin = CDoublePoint(0.0, 0.0);
  if (hasWindow && previousMode != mappingMode) Invalidate(TRUE);
}

// Takes a distance in delta and replaces it with the absolute target positions when it returns 1.
// It returns 0 and leaves delta untouched when either bar cannot be read or neither position would
// change. Only ranges are changed here; the callers set the positions and the offset.
int CPlexarView::ResolveScrollTarget(CPoint& delta) {
  CScrollBar* controls[2] = {GetFrameScrollBar(SB_HORZ), GetFrameScrollBar(SB_VERT)};
  SCROLLINFO bars[2];
  if (!ReadBar(controls[0], bars[0]) || !ReadBar(controls[1], bars[1])) return 0;
  const long long deltas[2] = {delta.x, delta.y};
  int positions[2];
  for (int i = 0; i < 2; ++i) {
    positions[i] = ClampScrollCoord(bars[i].nPos + deltas[i]);
    // With growing switched off, as AutoScrollBy does, the target stops at the ends of the range
    // and the widening below finds nothing to do.
    if (!m_bGrowScrollRange) positions[i] = std::clamp(positions[i], bars[i].nMin, BarLimit(bars[i]));
  }
  if (positions[0] == bars[0].nPos && positions[1] == bars[1].nPos) return 0;
  // A move beyond a bar's range widens the range by the distance beyond it.
  long long totals[2] = {m_sizeTotal.cx, m_sizeTotal.cy};
  bool widened = false;
  // With range 0 to 1000 and page 200 the limit is 801. A target of 901 is 100 beyond it, so the
  // maximum becomes 1100 and the new limit 901, just enough to hold the target.
  for (int i = 0; i < 2; ++i) {
    const int limit = BarLimit(bars[i]);
    if (positions[i] < bars[i].nMin) {
      totals[i] += bars[i].nMin - positions[i];
      bars[i].nMin = positions[i];
      widened = true;
    } else if (positions[i] > limit) {
      totals[i] += positions[i] - limit;
      bars[i].nMax = ClampScrollCoord(static_cast<long long>(bars[i].nMax) + (positions[i] - limit));
      widened = true;
    }
  }
  if (widened) {
    m_nMapMode = 1;
    m_sizeTotal = CSize(ClampScrollCoord(totals[0]), ClampScrollCoord(totals[1]));
    if (::IsWindow(GetSafeHwnd())) {
      CRect client;
      GetClientRect(&client);
      // The lengths are taken before the client rectangle is deflated: the bars get the full
      // client as their page, the step sizes the slightly smaller one.
      const int lengths[2] = {client.Width(), client.Height()};
      client.DeflateRect(1, 1);
      m_sizePage = CSize(client.Width() * 9 / 10, client.Height() * 9 / 10);
      m_sizeLine = CSize(client.Width() / 10, client.Height() / 10);
      for (int i = 0; i < 2; ++i) {
        SCROLLINFO range{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, bars[i].nMin, bars[i].nMax,
                         static_cast<UINT>(std::max(lengths[i], 0)), 0, 0};
        // The range has to be in place before the caller sets the position, which the bar would
        // otherwise cut back to the old range. No redraw is asked for because SetScrollPos redraws
        // the bar.
        controls[i]->SetScrollInfo(&range, FALSE);
      }
    }
  }
  delta = CPoint(positions[0], positions[1]);
  return 1;
}

namespace {

// Moves the in-place editor window against a scroll so that it stays over
// its text, and shifts the text block's device top and bottom with it.
void FollowScroll(CRichEditEx* editor, CWnd* view, int changeX, int changeY) {
  // A growing scroll position moves the content left or up, so the change is subtracted: an edge
  // at 300 goes to 250 when the position grows by 50.
  if (!EditorIsWindow(editor) || (changeX == 0 && changeY == 0)) return;
  CRect rect;
  editor->GetWindowRect(&rect);
  // GetWindowRect answers in screen coordinates, while the target rectangle is worked out in the
  // view's client coordinates.
  view->ScreenToClient(&rect);
  const auto moved = [](long long value, int change) {
    return static_cast<int>(std::clamp<long long>(value - change, -kEditorCoordLimit, kEditorCoordLimit));
  };
  const CRect target(moved(rect.left, changeX), moved(rect.top, changeY), moved(rect.right, changeX),
                     moved(rect.bottom, changeY));
  editor->MoveWindow(&target, TRUE);
  editor->m_nBlockTop = moved(editor->m_nBlockTop, changeY);
  editor->m_nBlockBottom = moved(editor->m_nBlockBottom, changeY);
}

}  // namespace

// dx and dy are distances, not positions. A missing or disabled bar has its distance set to 0, yet
// ResolveScrollTarget still needs to read both bars. The result is 1 once a target was found, even
// if a bar then did not take it.
int CPlexarView::SetScrollPosition(int dx, int dy) {
  CScrollBar* controls[2] = {GetFrameScrollBar(SB_HORZ), GetFrameScrollBar(SB_VERT)};
  for (CScrollBar*& control : controls) {
    if (control != nullptr && !control->IsWindowEnabled()) control = nullptr;
  }
  if (controls[0] == nullptr) dx = 0;
  if (controls[1] == nullptr) dy = 0;
  const int before[2] = {controls[0] ? controls[0]->GetScrollPos() : 0, controls[1] ? controls[1]->GetScrollPos() : 0};
  CPoint target(dx, dy);
  if (!ResolveScrollTarget(target)) return 0;
  const int wanted[2] = {target.x, target.y};
  int changes[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    if (controls[i] == nullptr || wanted[i] == before[i]) continue;
    controls[i]->SetScrollPos(wanted[i], TRUE);
    // The bar's own position is what the offset mirrors.
    changes[i] = controls[i]->GetScrollPos() - before[i];
    if (changes[i] == 0) continue;
    // The offset is the negated position: going from 100 to 180 changes the origin from -100 to
    // -180. m_ptLastOrigin receives the value from before the move; ScrollByWheel and AutoScrollBy
    // bring it up to date afterwards.
    CDoublePoint origin = m_pPageContext->GetWindowOrigin();
    (i == 0 ? m_ptLastOrigin.x : m_ptLastOrigin.y) = i == 0 ? origin.x : origin.y;
    (i == 0 ? origin.x : origin.y) -= changes[i];
    m_pPageContext->SetWindowOrigin(origin.x, origin.y);
  }
  // Only actual changes are passed on, so an axis whose bar did not move leaves the editor where
  // it is.
  if (m_pEditedShape != nullptr) FollowScroll(m_pTextEditor, this, changes[0], changes[1]);
  return 1;
}

// Takes absolute positions, as CalcScrollToShow produces them, and turns them into the distances
// ResolveScrollTarget expects. Unlike SetScrollPosition it also moves disabled bars and stores the
// new origin in m_ptLastOrigin. followEditor is only tested for null.
void CPlexarView::ScrollTo(int x, int y, const void* followEditor) {
  CScrollBar* controls[2] = {GetFrameScrollBar(SB_HORZ), GetFrameScrollBar(SB_VERT)};
  if (controls[0] == nullptr || controls[1] == nullptr) return;
  const int before[2] = {controls[0]->GetScrollPos(), controls[1]->GetScrollPos()};
  CPoint target(ClampScrollCoord(static_cast<long long>(x) - before[0]),
                ClampScrollCoord(static_cast<long long>(y) - before[1]));
  if (!ResolveScrollTarget(target)) return;
  const int wanted[2] = {target.x, target.y};
  int changes[2] = {0, 0};
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  for (int i = 0; i < 2; ++i) {
    if (wanted[i] == before[i]) continue;
    controls[i]->SetScrollPos(wanted[i], TRUE);
    changes[i] = controls[i]->GetScrollPos() - before[i];
    if (changes[i] == 0) continue;
    CDoublePoint origin = m_pPageContext->GetWindowOrigin();
    (i == 0 ? origin.x : origin.y) -= changes[i];
    m_pPageContext->SetWindowOrigin(origin.x, origin.y);
    (i == 0 ? m_ptLastOrigin.x : m_ptLastOrigin.y) = i == 0 ? origin.x : origin.y;
    if (frame != nullptr) ScrollingRedrawNow(i == 0 ? frame->GetHorzRuler() : frame->GetVertRuler());
  }
  if (followEditor != nullptr && m_pEditedShape != nullptr && m_pTextEditor != nullptr &&
      (m_pTextEditor->m_wState & 4) == 0) {
    FollowScroll(m_pTextEditor, this, changes[0], changes[1]);
  }
}

// The low byte of codes is for the horizontal bar and the high byte for the vertical one. Each
// code becomes a distance, and SetScrollPosition moves both axes together. trackPos serves
// whichever axis carries SB_THUMBTRACK.
int CPlexarView::ScrollByCode(UINT codes, int trackPos) {
  const bool editing = m_pEditedShape != nullptr && EditorIsWindow(m_pTextEditor);
  // The editor stays hidden through the following codes, until a call with SB_ENDSCROLL shows it
  // again.
  if (editing) m_pTextEditor->ShowWindow(SW_HIDE);
  long long deltas[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const UINT code = (codes >> (8 * i)) & 0xFF;
    SCROLLINFO info;
    if (code == kNoScrollCode || !ReadBar(GetFrameScrollBar(i == 0 ? SB_HORZ : SB_VERT), info)) continue;
    const long long position = info.nPos;
    const int limit = BarLimit(info);
    const long long line = i == 0 ? m_sizeLine.cx : m_sizeLine.cy;
    const long long page = i == 0 ? m_sizePage.cx : m_sizePage.cy;
    long long next = position;
    switch (code) {
      case SB_LINEUP:
      case SB_PAGEUP:
        next = position - (code == SB_LINEUP ? line : page);
        // A step that would cross the minimum first stops on it. From position 30 with a line of
        // 80 the result is 0, not -50; the next step starts at the minimum, goes to -80 and widens
        // the range if growing is allowed.
        if (next < info.nMin && position > info.nMin) next = info.nMin;
        break;
      case SB_LINEDOWN:
      case SB_PAGEDOWN:
        next = position + (code == SB_LINEDOWN ? line : page);
        // The same stop at the far end: with limit 801, a line of 80 from 780 ends at 801, and the
        // next one goes on to 881.
        if (next > limit && position < limit) next = limit;
        break;
      case SB_THUMBTRACK: next = trackPos; break;
      case SB_TOP: next = info.nMin; break;
      case SB_BOTTOM: next = info.nMax; break;
      default: break;
    }
    deltas[i] = next - position;
  }
  const int moved = SetScrollPosition(ClampScrollCoord(deltas[0]), ClampScrollCoord(deltas[1]));
  // SB_ENDSCROLL falls into the default case above and moves nothing by itself. It closes the
  // scroll: the editor returns, and the range that single steps may have widened is fitted to the
  // content again.
  if ((codes & 0xFF) == SB_ENDSCROLL || ((codes >> 8) & 0xFF) == SB_ENDSCROLL) {
    if (editing) {
      m_pTextEditor->ShowWindow(SW_SHOW);
      CHARRANGE selection{};
      m_pTextEditor->GetSel(selection);
      m_pTextEditor->SetSel(selection);
    }
    UpdateScrollBars();
  } else {
    if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
      ScrollingRedrawNow(frame->GetHorzRuler());
      ScrollingRedrawNow(frame->GetVertRuler());
    }
    UpdateFromBackBuffer(0, nullptr);
  }
  return moved;
}

void CPlexarView::OnHScroll(UINT code, UINT position, CScrollBar* scrollBar) {
  if (scrollBar != nullptr) {
    LRESULT result = 0;
    // The control may handle its own notification first. Only an unclaimed message from the
    // frame's horizontal bar goes on to ScrollByCode.
    if (scrollBar->OnChildNotify(WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)),
                                 reinterpret_cast<LPARAM>(scrollBar->GetSafeHwnd()), &result)) {
      return;
    }
  }
  CScrollBar* own = GetFrameScrollBar(SB_HORZ);
  if (own == nullptr || scrollBar == nullptr || scrollBar->GetSafeHwnd() != own->GetSafeHwnd()) return;
  int track = static_cast<int>(position);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
  // The message carries only 16 bits of position, so a thumb at 70000 would arrive as 4464. The
  // bar's own tracking position has all 32 bits.
  if (code == SB_THUMBTRACK && own->GetScrollInfo(&info, SIF_TRACKPOS)) track = info.nTrackPos;
  ScrollByCode(MAKEWORD(static_cast<BYTE>(code), static_cast<BYTE>(kNoScrollCode)), track);
}

// Works as OnHScroll does for the other bar, with the code placed in the high byte and the low
// byte set to no scroll.
void CPlexarView::OnVScroll(UINT code, UINT position, CScrollBar* scrollBar) {
  if (scrollBar != nullptr) {
    LRESULT result = 0;
    if (scrollBar->OnChildNotify(WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)),
                                 reinterpret_cast<LPARAM>(scrollBar->GetSafeHwnd()), &result)) {
      return;
    }
  }
  CScrollBar* own = GetFrameScrollBar(SB_VERT);
  if (own == nullptr || scrollBar == nullptr || scrollBar->GetSafeHwnd() != own->GetSafeHwnd()) return;
  int track = static_cast<int>(position);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
  if (code == SB_THUMBTRACK && own->GetScrollInfo(&info, SIF_TRACKPOS)) track = info.nTrackPos;
  ScrollByCode(MAKEWORD(static_cast<BYTE>(kNoScrollCode), static_cast<BYTE>(code)), track);
}

// Takes point in client pixels and overwrites it with an absolute scroll position for that point.
// The result is 1 if a scroll is needed; on 0 point holds the current position, not the original
// point.
int CPlexarView::CalcScrollToShow(CPoint& point, const CRect* rect) {
  CRect client;
  GetClientRect(&client);
  const auto axis = [](long long at, long long length, const CRect* around, long long low, long long high) {
    // A rectangle is brought in whole only if it is shorter than the window. With length 800, a
    // point at 1000 and a rectangle from 950 to 1050, the distance is 1050 - 800 + 4 = 254, which
    // leaves its end 4 pixels inside. Without a rectangle the distance is 1000 - 400 = 600, which
    // centres the point.
    const bool fits = around != nullptr && high - low < length;
    if (at < 0) return fits ? low - 4 : at - length / 2;
    if (at > length) return fits ? high - length + 4 : at - length / 2;
    return 0LL;
  };
  const long long dx = axis(point.x, client.Width(), rect, rect ? rect->left : 0, rect ? rect->right : 0);
  const long long dy = axis(point.y, client.Height(), rect, rect ? rect->top : 0, rect ? rect->bottom : 0);
  // The scroll offsets are the negated positions: these make the deltas
  // absolute positions.
  const CDoublePoint origin = m_pPageContext->GetWindowOrigin();
  // With a distance of 254 and an origin of -100 the position is 354.
  point = CPoint(TruncScrollCoord(static_cast<double>(dx) - origin.x), TruncScrollCoord(static_cast<double>(dy) - origin.y));
  return dx != 0 || dy != 0 ? 1 : 0;
}

// After the library bar has had its chance, a plain wheel scrolls and a wheel with Ctrl zooms. The
// message counts as handled even when ScrollByWheel could not move anything.
BOOL CPlexarView::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
  // Over a visible library bar the wheel is the bar's.
  if (IDocumentApplication* application = GetDocumentApplication()) {
    IWorkspaceLibraryBar* library = application->GetLibraryBar();
    CControlBar* bar = library != nullptr ? library->GetControlBar() : nullptr;
    if (bar != nullptr && ::IsWindow(bar->GetSafeHwnd()) && bar->IsWindowVisible()) {
      CRect area;
      bar->GetWindowRect(&area);
      if (area.PtInRect(screenPoint)) {
        return static_cast<BOOL>(bar->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(delta)),
                                                  MAKELPARAM(static_cast<WORD>(screenPoint.x), static_cast<WORD>(screenPoint.y))));
      }
    }
  }
  if ((flags & MK_CONTROL) == 0) {
    ScrollByWheel(flags, delta);
    return TRUE;
  }
  CRect window;
  GetWindowRect(&window);
  if (window.PtInRect(screenPoint)) {
    CPoint client = screenPoint;
    ScreenToClient(&client);
    CDoublePoint page(client.x, client.y);
    // The page point under the pointer must be found before SetZoom changes the mapping;
    // ZoomAboutPoint then works from that same point.
    m_pPageContext->DeviceToPagePoint(page);
    // The flag is 0 only during this zoom step and is set back to 1 whether or not SetZoom
    // succeeds.
    m_bSnapZoom = 0;
    if (SetZoom(GetZoomStep(delta > 0 ? 1 : 0))) {
      ZoomAboutPoint(&page, 1);
      SyncZoomMode(1);
    }
    m_bSnapZoom = 1;
  } else {
    SendMessage(WM_COMMAND, delta < 0 ? kZoomOutCommand : kZoomInCommand);
  }
  return TRUE;
}

BOOL CPlexarView::ScrollByWheel(UINT flags, short delta) {
  CScrollBar* vertical = GetFrameScrollBar(SB_VERT);
  CScrollBar* horizontal = GetFrameScrollBar(SB_HORZ);
  const bool canVertical = (vertical != nullptr && vertical->IsWindowEnabled()) || (GetStyle() & WS_VSCROLL) != 0;
  const bool canHorizontal = (horizontal != nullptr && horizontal->IsWindowEnabled()) || (GetStyle() & WS_HSCROLL) != 0;
  if (!canVertical && !canHorizontal) return FALSE;
  const bool shift = (flags & MK_SHIFT) != 0;
  // Shift asks for the horizontal axis and falls back to the vertical; without Shift it is the
  // other way round. Since at least one axis can scroll here, the chosen one always can.
  const bool alongX = shift ? canHorizontal : !canVertical;
  const long long line = alongX ? m_sizeLine.cx : m_sizeLine.cy;
  const long long page = alongX ? m_sizePage.cx : m_sizePage.cy;
  const int lines = GetWheelScrollLines(false);
  // Multiplied first so that the fine steps of a smooth wheel add up.
  long long amount = MulDivRounded(-static_cast<long long>(delta), lines, WHEEL_DELTA);
  if (lines == -1 || amount == -1) {
    // A page per notch, whatever the notch's size; an amount of one line
    // up counts as the page-scrolling answer too.
    amount = delta > 0 ? -page : page;
  } else {
    // The amount turns from lines into pixels. A delta of -120 with 3 lines per notch gives 3, and
    // a line of 80 makes that 240 pixels down.
    amount *= line;
    if (amount > page) amount = page;
  }
  const int step = ClampScrollCoord(amount);
  const int moved = SetScrollPosition(alongX ? step : 0, alongX ? 0 : step);
  if (moved) UpdateWindow();
  if (m_pEditedShape != nullptr && EditorIsWindow(m_pTextEditor)) {
    m_pTextEditor->ShowWindow(SW_SHOW);
    CHARRANGE selection{};
    m_pTextEditor->GetSel(selection);
    m_pTextEditor->SetSel(selection);
  }
  // SetScrollPosition left the origin from before the move here, so the current one is stored.
  m_ptLastOrigin = m_pPageContext->GetWindowOrigin();
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
    ScrollingRedrawNow(frame->GetHorzRuler());
    ScrollingRedrawNow(frame->GetVertRuler());
  }
  UpdateScrollBars();
  Invalidate(TRUE);
  return moved ? TRUE : FALSE;
}

void CPlexarView::OnMButtonDown(UINT flags, CPoint point) {
  if (m_pEditedShape != nullptr && EditorIsWindow(m_pTextEditor)) m_pTextEditor->ShowWindow(SW_HIDE);
  // Any key or button besides the middle one hands the message to the default handling;
  // auto-scroll starts only on a plain middle click.
  if ((flags & MK_CONTROL) != 0 || (flags & ~static_cast<UINT>(MK_MBUTTON)) != 0) {
    Default();
    return;
  }
  StartAutoScroll(point);
}

void CPlexarView::OnPrepareDC(CDC* dc, CPrintInfo*) {
  if (dc != nullptr) dc->SetMapMode(m_nMapMode);
}

bool CPlexarView::HasScrollBarCtrl() { return GetFrameScrollBar(SB_HORZ) != nullptr; }

// Scrolls within the existing range only. The flag must return to 1 on every path, because the
// other scroll methods rely on the range growing under them.
void CPlexarView::AutoScrollBy(int dx, int dy) {
  m_bGrowScrollRange = 0;
  if (SetScrollPosition(dx, dy)) {
    m_ptLastOrigin = m_pPageContext->GetWindowOrigin();
    if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
      ScrollingRedrawNow(frame->GetHorzRuler());
      ScrollingRedrawNow(frame->GetVertRuler());
    }
    Invalidate(TRUE);
  }
  m_bGrowScrollRange = 1;
}

// One step of the auto-scroll: the pointer's distance to the edges picks the codes, ScrollByCode
// moves and repaints the view, and the feedback for the current drag mode is drawn over the
// result.
void CPlexarView::AutoScrollStep() {
  if (::GetCapture() == nullptr && m_pPageContext->GetDragMode() != kDragMoveSelection) {
    StopAutoScrollTimer();
    Invalidate(TRUE);
    RefreshPageViews();
    return;
  }
  const CDoubleRect dirty = m_pPageContext->GetDrawnArea();
  CRect client;
  GetClientRect(&client);
  const auto code = [](int at, int length) {
    // In a client 800 wide, 5 scrolls back, 795 scrolls on, and 10 to 790 does nothing. A pointer
    // outside the client counts as past that edge. The line codes have the same values for both
    // directions, so one function serves both axes.
    if (at < kAutoScrollEdge) return static_cast<UINT>(SB_LINEUP);
    if (at > length - kAutoScrollEdge) return static_cast<UINT>(SB_LINEDOWN);
    return kNoScrollCode;
  };
  const UINT codeX = code(m_nAutoScrollX, client.Width());
  const UINT codeY = code(m_nAutoScrollY, client.Height());
  if (codeX == kNoScrollCode && codeY == kNoScrollCode) return;
  // The scroll repaints through the dirty rectangle; the drag's own area
  // comes back afterwards on every path.
  if (!ScrollByCode(MAKEWORD(static_cast<BYTE>(codeX), static_cast<BYTE>(codeY)), 0)) {
    m_pPageContext->SetOutputTargets(dirty);
    return;
  }

  // The scroll repainted the view from the model, which took the drag's
  // feedback with it: draw it again.
  CDC* dc = GetDC();
  if (dc == nullptr) {
    m_pPageContext->SetOutputTargets(dirty);
    return;
  }
  OnPrepareDC(dc);
  auto* device = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
  // Object outlines are drawn through the output device, so it is pointed at the DC that carries
  // the pen, drawing mode and clip set below.
  if (device != nullptr) device->SetDC(dc);
  CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* oldPen = dc->SelectObject(&pen);
  // Under XOR a second drawing of the same lines removes them, so feedback can be taken away
  // without repainting what lies beneath.
  const int oldRop = dc->SetROP2(R2_XORPEN);
  CRgn clip;
  clip.CreateRectRgnIndirect(m_rcAutoScroll.IsRectEmpty() ? &client : &m_rcAutoScroll);
  dc->SelectClipRgn(&clip);
  // Both drag points are kept in page coordinates and converted after the scroll, so the start
  // lands where the scrolled drawing now shows it.
  const POINT start = m_pPageContext->PageToDevicePoint(m_ptDragStart);
  const POINT current = m_pPageContext->PageToDevicePoint(m_ptDragCur);
  const auto frameLines = [&] {
    // LineTo leaves out its end pixel, so each corner of the frame is drawn once and does not
    // cancel itself under XOR.
    dc->MoveTo(start.x, start.y);
    dc->LineTo(current.x, start.y);
    dc->LineTo(current.x, current.y);
    dc->LineTo(start.x, current.y);
    dc->LineTo(start.x, start.y);
  };
  CRect band(start, current);
  // A drag to the left or upwards gives a rectangle with its sides swapped.
  band.NormalizeRect();
  const auto movedOutlines = [&] {
    if (m_nDragCount > kMaxOutlinedObjects) {
      DrawRubberBand();
    } else {
      for (int i = 0; i < m_connectorSnapshots.GetSize(); ++i) {
        const auto* snapshot = static_cast<const CConnectorSnapshot*>(m_connectorSnapshots[i]);
        // The snapshot names its object by handle, so the object is looked up anew and skipped if
        // the lookup gives null.
        CMapObject* object = snapshot != nullptr ? CMapObject::FromHandle(snapshot->object) : nullptr;
        if (object != nullptr && object->IsHidden(3) == 0) DrawDragOutline(object, nullptr);
      }
    }
    m_rcTargetFrame.SetRectEmpty();
  };
  const auto pointMoveObject = [&](int i) {
    // A point move stores an index into the selection, not the object; without an entry there it
    // yields null, which DrawDragOutline ignores.
    const CSelectionEntry* entry = m_selection.GetEntry(m_pointMoves[i].entry);
    return entry != nullptr ? entry->m_pObject : nullptr;
  };
  switch (m_pPageContext->GetDragMode()) {
    case 43:
      // Mode 43 draws the plain frame of modes 3 and 4 unless GetSingleSelectionKind answers 1, in
      // which case nothing is drawn.
      if (GetSingleSelectionKind(1) == 1) break;
      [[fallthrough]];
    case 3:
    case 4: frameLines(); break;
    case 6: {
      // The empty brush keeps the inside untouched; a filled shape would also be combined with the
      // drawing under XOR.
      CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
      dc->Ellipse(band);
      dc->SelectObject(oldBrush);
      break;
    }
    case 31: {
      CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
      dc->Rectangle(&band);
      dc->SelectObject(oldBrush);
      movedOutlines();
      break;
    }
    case kDragMoveSelection: movedOutlines(); break;
    case 20:
    case 22:
      for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
        // Each moved point gets a line from its stored place to the pointer, followed by the
        // outline of the object it belongs to.
        const POINT from = m_pPageContext->PageToDevicePoint(CDoublePoint(m_pointMoves[i].x, m_pointMoves[i].y));
        dc->MoveTo(from.x, from.y);
        dc->LineTo(current.x, current.y);
        DrawDragOutline(pointMoveObject(i), nullptr);
      }
      break;
    case 23:
      for (int i = 0; i < m_selection.GetSize(); ++i) {
        const CSelectionEntry* entry = m_selection[i];
        // Entries without selected points take no part in this drag and get no outline.
        if (entry->m_points.GetSize() > 0) DrawDragOutline(entry->m_pObject, &entry->m_points);
      }
      break;
    case 24:
    case 25:
      for (int i = 0; i < m_pointMoves.GetSize(); ++i) DrawDragOutline(pointMoveObject(i), nullptr);
      break;
    case 26:
    case 27:
    case 30:
    case 37: DrawDragOutline(m_pDragObjectB, nullptr); break;
    default: break;
  }
  dc->SetROP2(oldRop);
  // The old pen goes back first because a GDI pen must not be destroyed while it is selected in a
  // DC, and the local pen ends with this function.
  dc->SelectObject(oldPen);
  dc->SelectClipRgn(nullptr);
  ReleaseDC(dc);
  // The released DC must not stay with the output device, which outlives this call.
  if (device != nullptr) device->SetDC(nullptr);
  m_pPageContext->SetOutputTargets(dirty);
}
