// Zooming: the zoom factor, its limits and snapping, the zoom commands and
// the zoom combo box.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include "app/controls/CChildFrame.h"
#include "app/controls/CComboEx.h"
#include "app/controls/CRulerBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/MeasureUnits.h"
#include "document/LoadText.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/CrtCompat.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/controls/CScrollBar.h"
#include "resources/resource.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace {

// The editor's state bit: hidden by a zoom, reopened by the next paint.
constexpr WORD kEditorHiddenByZoom = 4;

// The value m_Tool holds while this tool is active: OnViewZoomBox writes it and
// OnUpdateViewZoomBox compares against it.
constexpr int kToolZoomBox = 11;

// Units whose rulers are divided in eighths take 8-pixel zoom steps.
bool IsEighthBasedUnit(int unit) {
  return unit == UnitYards || unit == UnitFeetFractionalInches || unit == UnitInchesFractional || unit == UnitMiles;
}

// Callers divide by this or multiply with it, so a page without a drawing or scale cell counts as
// 1.0, which changes nothing.
double DrawingScaleOf(CPageContext* context) {
  CDrawing* drawing = context->GetDrawing();
  if (drawing == nullptr || drawing->GetScaleCell() == nullptr) return 1.0;
  return drawing->GetScaleCell()->GetValue();
}

CString PercentText(double zoom) {
  CString text;
  // Rounds half up to a whole percent: 0.125 gives 12.5 + 0.5 = 13, shown as "13%". The exact zoom
  // stays in m_dZoom; the text only displays it.
  text.Format("%d%%", static_cast<int>(std::floor(zoom * 100.0 + 0.5)));
  return text;
}

CString LowerCase(const CString& text) {
  CString lower = text;
  lower.MakeLower();
  return lower;
}

// May return null. Callers also test the window handle, since the control can exist as an object
// without a window.
CComboEx* ZoomComboOfApplication() {
  IPlexarApplication* application = GetPlexarApplication();
  return application != nullptr ? application->GetZoomCombo() : nullptr;
}

// Every entry of the zoom combo is a choice without item data, as the main
// frame fills it: the combo's separator rule then never moves a selection.
void InsertZoomEntry(CComboEx* combo, int index, const CString& text) { combo->InsertString(index, text); }

// Restores a flag of the view when the zoom command that cleared it ends.
class CFlagRestore {
 public:
  explicit CFlagRestore(BYTE& flag) : m_flag(flag) { m_flag = 0; }
  // Writes 1, not the value found on entry: outside a zoom command both view flags guarded this
  // way are expected to be set.
  ~CFlagRestore() { m_flag = 1; }
  CFlagRestore(const CFlagRestore&) = delete;
  CFlagRestore& operator=(const CFlagRestore&) = delete;

 private:
  BYTE& m_flag;
};

// A device length or position as whole pixels. A page or object of any
// finite size can come from a file or a setting; at the smallest zoom such
// sizes still lie far outside the integers, so they stop at a bound that
// keeps sums of two of them in range.
int ClampToPixels(double value) {
  constexpr double kBound = 1.0e9;
  // The negated test also sends a value that is not a number to the lower bound, where a plain
  // cast would be undefined. Two bounds add up to 2.0e9, still below the int maximum of
  // 2147483647.
  if (!(value > -kBound)) return -static_cast<int>(kBound);
  if (!(value < kBound)) return static_cast<int>(kBound);
  return static_cast<int>(value);
}

}  // namespace

// The largest zoom at which the page plus 200 units, in device pixels, stays within 32767 on both
// axes, and never more than 25. A page 2000 units wide at 1 pixel per unit gives 32767 / 2200 =
// 14.894, cut to 14.89.
double CPlexarView::ZoomLimit() {
  const double pixelsX = m_pPageContext->GetResolutionX();
  const double pixelsY = m_pPageContext->GetResolutionY();
  double limit = 25.0;
  const double byWidth = 32767.0 / ((GetPageWidth() + 200.0) * pixelsX);
  if (byWidth < 25.0) limit = byWidth;
  const double byHeight = 32767.0 / ((GetPageHeight() + 200.0) * pixelsY);
  if (byHeight < limit) limit = byHeight;
  // Rounded down, not to nearest, so the hundredth that is kept cannot exceed the pixel bound.
  limit = std::floor(limit * 100.0) / 100.0;
  // A huge page would otherwise bring the limit below the smallest zoom ClampZoom lets through,
  // leaving no zoom that meets both ends.
  if (!(limit > 0.01)) limit = 0.01;
  return limit;
}

// Moves the zoom into 0.01 up to ZoomLimit. The answer is FALSE only when clamping lands on the
// zoom already set, so there is nothing left to change; a zoom within the range answers TRUE even
// if it equals the current one, and SetZoom tests for that itself.
BOOL CPlexarView::ClampZoom(double* zoom) {
  const double limit = ZoomLimit();
  if (*zoom > limit) {
    *zoom = limit;
    return limit != m_dZoom;
  }
  if (*zoom < 0.01) {
    *zoom = 0.01;
    return m_dZoom != 0.01;
  }
  return TRUE;
}

// Adjusts a zoom so that one ruler step covers a multiple of 8 or 10 pixels. At zoom 1.5 with a
// step of 96 pixels and base 10, the step becomes 100 and the zoom 1.5 * 100 / 96 = 1.5625.
// Exactly 1.0 is left alone, as is every zoom while m_bSnapZoom is clear.
double CPlexarView::EffectiveZoom(double zoom) {
  if (zoom == 1.0 || !m_bSnapZoom) return zoom;
  CDrawing* drawing = m_pPageContext->GetDrawing();
  // The unit indexes MeasureUnits below, so a value that is no measure unit has to leave here.
  if (drawing == nullptr || !IsMeasureUnit(drawing->GetMeasureUnit())) return zoom;
  const int unit = drawing->GetMeasureUnit();
  const double unitLength = MeasureUnits[unit].factor;
  double step = unitLength * m_pPageContext->GetResolutionX() * zoom;
  step *= RulerUnitsPerStep(unitLength, zoom);
  step = step * RulerStep() / DrawingScaleOf(m_pPageContext);
  // A scale that steps to 0 leaves no ruler step to snap to.
  if (!(step > 0.0) || !std::isfinite(step)) return zoom;
  const double base = IsEighthBasedUnit(unit) ? 8.0 : 10.0;
  double snapped = std::floor(step / base + 0.5) * base;
  // Tiny steps (points, degrees, radians far out) would round to 0 and
  // with them the zoom.
  if (snapped < base) snapped = base;
  const double result = zoom * snapped / step;
  // Snapping must not carry a zoom across 100%: 1.02 with a step of 44 pixels would snap to 40 and
  // give 0.927, so 1.0 is returned instead.
  if ((zoom > 1.0 && result < 1.0) || (zoom < 1.0 && result > 1.0)) return 1.0;
  return result;
}

// Finds the neighbouring zoom in a fixed ladder, also from a zoom between two rungs: from 1.1,
// zooming in meets 1 first and gives 1.25, zooming out meets 1.25 first and gives 1. The result is
// not clamped; the 32 and 0.005 at the ends rely on ClampZoom.
double CPlexarView::GetZoomStep(int zoomIn) {
  static const double kInFrom[] = {16, 8, 4, 2, 1.5, 1.25, 1, 0.75, 0.5, 0.25, 0.125, 0.06, 0.03, 0.02, 0.01};
  static const double kInTo[] = {32, 16, 8, 4, 2, 1.5, 1.25, 1, 0.75, 0.5, 0.25, 0.125, 0.06, 0.03, 0.02};
  static const double kOutFrom[] = {0.01, 0.02, 0.03, 0.06, 0.125, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 4, 8, 16};
  static const double kOutTo[] = {0.005, 0.01, 0.02, 0.03, 0.06, 0.125, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 4, 8};
  // The zoom as requested, not the snapped one in the page context, so that snapping does not
  // shift the place on the ladder.
  const double zoom = m_dZoom;
  if (zoomIn) {
    for (size_t i = 0; i < std::size(kInFrom); ++i)
      if (zoom >= kInFrom[i]) return kInTo[i];
    return 0.01;
  }
  for (size_t i = 0; i < std::size(kOutFrom); ++i)
    if (zoom <= kOutFrom[i]) return kOutTo[i];
  return 16.0;
}

// Keeps two zooms: m_dZoom is the clamped request that the combo and the modes show, and the page
// context gets the snapped one that drawing uses. Returns 0 when nothing changed, and callers then
// usually skip repositioning.
int CPlexarView::SetZoom(double zoom) {
  if (!ClampZoom(&zoom)) return 0;
  // Both are stored before the new zoom is set: OnViewLastZoom returns to them, and
  // ComputeZoomPosition needs the old context zoom to find where a point was on the screen.
  m_dPrevZoom = m_dZoom;
  m_dPrevContextZoom = m_pPageContext->GetZoom();
  const double effective = EffectiveZoom(zoom);
  // Both must match, since the same request gives another effective zoom when m_bSnapZoom or the
  // ruler step has changed.
  if (m_dZoom == zoom && m_pPageContext->GetZoom() == effective) return 0;
  if (m_pEditedShape != nullptr && m_pTextEditor != nullptr && m_pTextEditor->GetSafeHwnd() != nullptr) {
    // Changed text is committed while the old zoom still holds, before the editor window is
    // hidden.
    if (m_pTextEditor->GetModify()) {
      CommitTextEdit();
      // The text may have resized its box: bounds kept before are stale.
      m_pBoundsHeldFor = nullptr;
    }
    m_pTextEditor->m_wState |= kEditorHiddenByZoom;
    m_pTextEditor->ShowWindow(SW_HIDE);
  }
  m_dZoom = zoom;
  m_pPageContext->SetZoom(effective);
  m_pPageContext->UpdateScale();
  return 1;
}

BOOL CPlexarView::ApplyZoomAndScale(double zoom, double drawingScale) {
  const double scale = DrawingScaleOf(m_pPageContext);
  // SetZoom stands on the left of the || so that it runs in every case; the other way round, a
  // changed scale would skip the zoom.
  const BOOL changed = SetZoom(zoom) || drawingScale != scale;
  // ComputeZoomPosition divides by this to rebuild the mapping from before the change.
  m_dPrevDrawingScale = scale;
  // The drawing keeps no scale lock: the scale always follows.
  CDrawing* drawing = m_pPageContext->GetDrawing();
  if (drawing != nullptr && drawing->GetScaleCell() != nullptr && drawingScale != scale)
    drawing->GetScaleCell()->SetDouble(drawingScale);
  // Needed again after SetZoom's own call, because the scale cell is written only after that, and
  // SetZoom may have returned early without one.
  m_pPageContext->UpdateScale();
  return changed;
}

// Fills position with the page origin (0 and 1) and the scroll position (2 and 3) for the new
// zoom. Mode 0 brings the point to the middle of the window; mode 1 leaves it where it was on the
// screen, provided it was visible. Without a point, GetZoomCentre supplies one.
void CPlexarView::ComputeZoomPosition(const CDoublePoint* point, int mode, INT_PTR position[4]) {
  CRect client;
  GetClientRect(&client);
  const CDoublePoint centre = point != nullptr ? *point : GetZoomCentre();
  const CDoublePoint pageOrigin = m_pPageContext->GetPageOrigin();
  const CDoublePoint scrollOrigin = m_pPageContext->GetWindowOrigin();
  const CDoublePoint unitOffset = m_pPageContext->GetPageOffset();
  double keepX = 0.0;
  double keepY = 0.0;
  if (mode == 1) {
    // Where the point was on the screen under the mapping before the zoom.
    const double before = m_dPrevContextZoom / m_dPrevDrawingScale;
    const double x =
        (centre.x + unitOffset.x) * before * m_pPageContext->GetResolutionX() + pageOrigin.x + scrollOrigin.x;
    const double y =
        (centre.y + unitOffset.y) * before * m_pPageContext->GetResolutionY() + pageOrigin.y + scrollOrigin.y;
    if (x >= client.left && x < client.right && y >= client.top && y < client.bottom) {
      // The distance from the point to the window's middle, added back below. In a window 800 wide
      // with the point at 300 this is 100; if the point now lies at 1000, the scroll position is
      // 1000 - 400 + 100 = 700, which shows it at 300 again.
      keepX = (client.left + client.right) / 2 - x;
      keepY = (client.top + client.bottom) / 2 - y;
    }
  }
  // Called before m_sizePageDev is read, so that the centring uses the page size at the new zoom.
  UpdatePageExtent();
  const int width = client.Width();
  const int height = client.Height();
  const int pageWidth = ClampToPixels(m_sizePageDev.x);
  const int pageHeight = ClampToPixels(m_sizePageDev.y);
  // A page smaller than the window is centred: 600 pixels in 800 leave an offset of 100. The
  // comparison uses the unclamped size, the subtraction the clamped one, so that the integers
  // cannot overflow.
  const int offsetX = width < m_sizePageDev.x ? 0 : (width - pageWidth) / 2;
  const int offsetY = height < m_sizePageDev.y ? 0 : (height - pageHeight) / 2;
  const double deviceX = offsetX + (centre.x + unitOffset.x) * m_pPageContext->GetPixelsPerUnitX();
  const double deviceY = offsetY + (centre.y + unitOffset.y) * m_pPageContext->GetPixelsPerUnitY();
  position[0] = offsetX;
  position[1] = offsetY;
  position[2] = ClampToPixels(std::trunc(deviceX + 0.5 - width / 2 + keepX));
  position[3] = ClampToPixels(std::trunc(deviceY + 0.5 - height / 2 + keepY));
}

void CPlexarView::ZoomAboutPoint(const CDoublePoint* point, int mode) {
  INT_PTR position[4];
  ComputeZoomPosition(point, mode, position);
  RestoreViewPosition(position);
}

// Takes the four numbers in the layout ComputeZoomPosition fills. The order counts: page origin,
// then scroll extent, then the scroll itself, which has to work against the new extent.
int CPlexarView::RestoreViewPosition(const INT_PTR* position) {
  if (position == nullptr) return 0;
  UpdatePageExtent();
  m_pPageContext->SetPageOrigin(static_cast<double>(position[0]), static_cast<double>(position[1]));
  // Zeroed so that UpdateScrollExtent does not find the total left by the former zoom.
  m_sizeTotal = CSize(0, 0);
  UpdateScrollExtent();
  ScrollTo(static_cast<int>(position[2]), static_cast<int>(position[3]), m_pTextEditor);
  return 1;
}

void CPlexarView::RecentreAndSync(int force) {
  ZoomAboutPoint(nullptr, 1);
  SyncZoomMode(force);
}

// Brings the mode, combo, rulers and view in line with m_dZoom. Modes 7, 8 and 9 (page width,
// whole page, whole map) survive a call without force; with force, the percentage alone decides,
// and one not listed becomes mode 10.
void CPlexarView::SyncZoomMode(int force) {
  m_rcTargetFrame.SetRectEmpty();
  m_rcPrevTargetFrame.SetRectEmpty();
  if (force || (m_nZoomMode != 7 && m_nZoomMode != 8 && m_nZoomMode != 9)) {
    // Compared as a rounded percentage, so 0.754 counts as 75 and gives mode 5.
    switch (static_cast<int>(std::floor(m_dZoom * 100.0 + 0.5))) {
      case 50: m_nZoomMode = 6; break;
      case 75: m_nZoomMode = 5; break;
      case 100: m_nZoomMode = 0; break;
      case 125: m_nZoomMode = 1; break;
      case 150: m_nZoomMode = 2; break;
      case 200: m_nZoomMode = 3; break;
      case 400: m_nZoomMode = 4; break;
      default:
        if (force) m_nZoomMode = 10;
        break;
    }
  }
  UpdateZoomCombo();
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
    for (CRulerBar* ruler : {frame->GetHorzRuler(), frame->GetVertRuler()})
      if (ruler != nullptr && ruler->GetSafeHwnd() != nullptr)
        ruler->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  InvalidateView();
}

void CPlexarView::UpdateZoomCombo() {
  CComboEx* combo = ZoomComboOfApplication();
  if (combo == nullptr || combo->GetSafeHwnd() == nullptr) return;
  combo->SelectText(PercentText(m_dZoom), TRUE);
}

void CPlexarView::ZoomByClick() {
  const CDoubleRect& rect = m_pPageContext->GetDragRect();
  // No drag took place, so this is a plain click: one step in, or out with Alt held, with the
  // clicked point brought to the middle. Snapping is off so that the zoom lands exactly on the
  // ladder's value.
  if (rect.right - rect.left == 0.0 && rect.bottom - rect.top == 0.0) {
    m_bSnapZoom = 0;
    const double zoom = GetZoomStep(IsAltKeyDown() ? 0 : 1);
    if (SetZoom(zoom)) {
      ZoomAboutPoint(&m_ptDragCur, 0);
      SyncZoomMode(1);
    }
    m_bSnapZoom = 1;
    return;
  }
  ZoomToRect(rect, IsAltKeyDown() ? 0 : 1);
}

// With fit, the rectangle fills the window; without it, the zoom goes out, and further the larger
// the rectangle is. A rectangle without width or height does nothing.
void CPlexarView::ZoomToRect(const CDoubleRect& rect, int fit) {
  const double rectWidth = std::fabs(rect.right - rect.left);
  const double rectHeight = std::fabs(rect.bottom - rect.top);
  if (rectWidth == 0.0 || rectHeight == 0.0) return;
  CRect client;
  GetClientRect(&client);
  const CDoubleRect page = m_pPageContext->DeviceToPageRect(client);
  const double clientWidth = std::fabs(page.right - page.left);
  const double clientHeight = std::fabs(page.bottom - page.top);
  double factor;
  if (fit) {
    // The larger ratio wins so that the whole rectangle stays visible: 100 x 100 in a view of 400
    // x 300 units gives 0.333, so the zoom triples.
    factor = std::max(rectWidth / clientWidth, rectHeight / clientHeight);
  } else {
    // The same rectangle zooming out leaves 300 and 200 units, so the factor is max(400 / 300, 300
    // / 200) = 1.5. The floor of 1 keeps the divisor positive when the rectangle is as large as
    // the view or larger.
    const double dx = clientWidth - rectWidth > 1.0 ? std::trunc(clientWidth - rectWidth) : 1.0;
    const double dy = clientHeight - rectHeight > 1.0 ? std::trunc(clientHeight - rectHeight) : 1.0;
    factor = std::max(clientWidth / dx, clientHeight / dy);
  }
  // Starts from the context's zoom, not m_dZoom, because the view's size in page units was
  // measured under that one.
  if (!SetZoom(m_pPageContext->GetZoom() / factor)) return;
  const CDoublePoint centre((rect.left + rect.right) / 2.0, (rect.top + rect.bottom) / 2.0);
  ZoomAboutPoint(&centre, 0);
  SyncZoomMode(1);
}

void CPlexarView::RefitAfterScaleChange() {
  const double zoom = std::min(1.0, ZoomLimit());
  m_dPrevContextZoom = m_pPageContext->GetZoom();
  // Read before the zoom changes, so that the final ZoomAboutPoint can bring the same page point
  // back to the middle.
  const CDoublePoint centre = GetZoomCentre();
  if (ApplyZoomAndScale(zoom, DrawingScaleOf(m_pPageContext))) {
    m_dZoom = zoom;
    RecentreAndSync(1);
    m_pPageContext->UpdateScale();
  }
  RefreshExtentAndRulers();
  ZoomAboutPoint(&centre, 0);
  SyncZoomMode(1);
}

// ---- the commands ----

namespace {

// Fixed zooms, steps and Last Zoom: no ruler snapping and no widened
// scroll range while the view repositions itself.
void RunFixedZoom(CPlexarView* view, double zoom, bool snap) {
  CFlagRestore grow(view->m_bGrowScrollRange);
  CFlagRestore snapZoom(view->m_bSnapZoom);
  // Undoes the clearing above for a zoom that is to be snapped; the guard's destructor leaves the
  // flag at 1 either way.
  if (snap) view->m_bSnapZoom = 1;
  if (view->SetZoom(zoom)) view->RecentreAndSync(1);
}

}  // namespace

void CPlexarView::OnViewActualSize() { RunFixedZoom(this, 1.0, false); }
void CPlexarView::OnViewZoom100() { RunFixedZoom(this, 1.0, false); }
void CPlexarView::OnViewZoom125() { RunFixedZoom(this, 1.25, false); }
void CPlexarView::OnViewZoom150() { RunFixedZoom(this, 1.5, false); }
void CPlexarView::OnViewZoom200() { RunFixedZoom(this, 2.0, false); }
void CPlexarView::OnViewZoom400() { RunFixedZoom(this, 4.0, false); }
void CPlexarView::OnViewZoom75() { RunFixedZoom(this, 0.75, false); }
void CPlexarView::OnViewZoom50() { RunFixedZoom(this, 0.5, false); }
void CPlexarView::OnViewZoomCustom() {}
void CPlexarView::OnViewZoomIn() { RunFixedZoom(this, GetZoomStep(1), false); }
void CPlexarView::OnViewZoomOut() { RunFixedZoom(this, GetZoomStep(0), false); }

// SetZoom records the zoom being left as the previous one, so repeating the command goes back and
// forth: from 2.0 to 1.0, then to 2.0 again.
void CPlexarView::OnViewLastZoom() {
  // A zoom that was snapped before returns snapped again.
  RunFixedZoom(this, m_dPrevZoom, m_dPrevContextZoom != m_dPrevZoom);
}

void CPlexarView::OnViewPageWidth() {
  {
    CFlagRestore grow(m_bGrowScrollRange);
    CFlagRestore snapZoom(m_bSnapZoom);
    CRect client;
    GetClientRect(&client);
    // The extra unit keeps the page slightly narrower than the window: 799 units at 1 pixel each
    // in 800 pixels give exactly 1.0.
    const double zoom = client.Width() / (m_pPageContext->GetResolutionX() * (GetPageWidth() + 1.0));
    if (SetZoom(zoom)) {
      RecentreAndSync(0);
      // Set after the unforced sync, which could otherwise replace a mode below 7 but would leave
      // the 7 of an earlier call alone.
      m_nZoomMode = 7;
    }
    int vertical = 0;
    if (CScrollBar* bar = GetParentFrame() != nullptr ? GetParentFrame()->GetScrollBarCtrl(SB_VERT) : nullptr)
      vertical = bar->GetScrollPos();
    // The zoom may have made the page shorter in pixels, so the old scroll position is held to the
    // page: 1000 pixels in a window of 600 allow 0 to 401.
    int most = RoundToInt(GetPageHeight() * m_pPageContext->GetZoom() * m_pPageContext->GetResolutionY()) + 1;
    if (client.Height() < most) most -= client.Height();
    if (vertical > most) vertical = most;
    if (vertical < 0) vertical = 0;
    ScrollTo(0, vertical, m_pTextEditor);
  }
  InvalidateView();
}

void CPlexarView::OnViewWholePage() {
  {
    CFlagRestore grow(m_bGrowScrollRange);
    CFlagRestore snapZoom(m_bSnapZoom);
    CRect client;
    GetClientRect(&client);
    client.NormalizeRect();
    const double clientWidth = client.Width();
    const double clientHeight = client.Height();
    const double width = GetPageWidth();
    const double height = GetPageHeight();
    const CDoublePoint origin = m_pPageContext->GetPageOrigin();
    double zoom;
    // The tighter side decides: a page of 8 x 11 in a window of 800 x 600 compares 11 with 8 * 600
    // / 800 = 6, so the height sets the zoom.
    if (height >= width * clientHeight / clientWidth) {
      m_pPageContext->SetPageOrigin(origin.x, 0.0);
      zoom = clientHeight / (m_pPageContext->GetResolutionY() * (height + 1.0));
    } else {
      m_pPageContext->SetPageOrigin(0.0, origin.y);
      zoom = clientWidth / (m_pPageContext->GetResolutionX() * (width + 1.0));
    }
    if (SetZoom(zoom)) {
      // Set before the sync, which leaves modes 7 to 9 alone when not forced.
      m_nZoomMode = 8;
      RecentreAndSync(0);
    }
    ScrollTo(0, 0, m_pTextEditor);
  }
  InvalidateView();
}

void CPlexarView::OnViewWholeMap() {
  if (m_pRootGroup == nullptr) {
    OnViewZoom100();
    return;
  }
  // The zoom and the scroll extent it sets read the same bounds, and
  // neither changes the page: on a large map each reading walks every object.
  RootBoundsHold boundsHeld(*this);
  CDoublePoint corner1;
  CDoublePoint corner2;
  GetRootBounds(corner1, corner2);
  double x1 = std::min(corner1.x, corner2.x);
  double x2 = std::max(corner1.x, corner2.x);
  double y1 = std::min(corner1.y, corner2.y);
  double y2 = std::max(corner1.y, corner2.y);
  // Bounds of 2 units or less on either axis, or that are not numbers, give no useful factor and
  // fall back to 100%.
  if (!(x2 - x1 > 2.0 && y2 - y1 > 2.0)) {
    OnViewZoom100();
    return;
  }
  const double margin = 2.0 * DrawingScaleOf(m_pPageContext);
  x1 -= margin;
  x2 += margin;
  y1 -= margin;
  y2 += margin;
  {
    CFlagRestore grow(m_bGrowScrollRange);
    CFlagRestore snapZoom(m_bSnapZoom);
    m_nZoomMode = 9;
    CRect client;
    GetClientRect(&client);
    const CDoubleRect page = m_pPageContext->DeviceToPageRect(client);
    const double factor = std::max((x2 - x1) / std::fabs(page.right - page.left),
                                   (y2 - y1) / std::fabs(page.bottom - page.top));
    const double quotient = m_pPageContext->GetZoom() / factor;
    // The map is shrunk to fit but never enlarged beyond 100%: 800 x 300 in a view of 400 x 300
    // units at zoom 1 gives factor 2 and zoom 0.5. The result is ignored because the map must be
    // centred even when the zoom stays.
    SetZoom(quotient >= 1.0 ? 1.0 : quotient);
    const CDoublePoint centre((x1 + x2) / 2.0, (y1 + y2) / 2.0);
    ZoomAboutPoint(&centre, 0);
    SyncZoomMode(0);
  }
  InvalidateView();
}

void CPlexarView::OnViewZoomBox() {
  BeginToolChange();
  m_nSavedTool = m_pPageContext->m_Tool;
  m_pPageContext->m_Tool = kToolZoomBox;
  EndToolChange();
}

// These handlers read the mode numbers that SyncZoomMode and the fit commands assign; mode 10
// checks none of them.
void CPlexarView::OnUpdateViewZoom100(CCmdUI* cmdUI) { cmdUI->SetCheck(m_nZoomMode == 0); }
void CPlexarView::OnUpdateViewZoom125(CCmdUI* cmdUI) { cmdUI->SetCheck(m_nZoomMode == 1); }
void CPlexarView::OnUpdateViewZoom150(CCmdUI* cmdUI) { cmdUI->SetCheck(m_nZoomMode == 2); }
void CPlexarView::OnUpdateViewZoom200(CCmdUI* cmdUI) { cmdUI->SetCheck(m_nZoomMode == 3); }
void CPlexarView::OnUpdateViewZoom400(CCmdUI* cmdUI) { cmdUI->SetCheck(m_nZoomMode == 4); }
void CPlexarView::OnUpdateViewZoom75(CCmdUI* cmdUI) { cmdUI->SetCheck(m_nZoomMode == 5); }
void CPlexarView::OnUpdateViewZoom50(CCmdUI* cmdUI) { cmdUI->SetCheck(m_nZoomMode == 6); }
void CPlexarView::OnUpdateViewPageWidth(CCmdUI* cmdUI) { cmdUI->SetCheck(m_nZoomMode == 7); }
void CPlexarView::OnUpdateViewWholePage(CCmdUI* cmdUI) { cmdUI->SetCheck(m_nZoomMode == 8); }
void CPlexarView::OnUpdateViewWholeMap(CCmdUI* cmdUI) { cmdUI->SetCheck(m_nZoomMode == 9); }

void CPlexarView::OnUpdateViewZoomIn(CCmdUI* cmdUI) {
  double zoom = GetZoomStep(1);
  // Disabled only at the end of the range: with both zoom and limit at 14.89, the step to 16 is
  // clamped back to 14.89 and ClampZoom answers FALSE.
  cmdUI->Enable(ClampZoom(&zoom));
}

void CPlexarView::OnUpdateViewZoomOut(CCmdUI* cmdUI) {
  double zoom = GetZoomStep(0);
  cmdUI->Enable(ClampZoom(&zoom));
}

void CPlexarView::OnUpdateViewLastZoom(CCmdUI* cmdUI) { cmdUI->Enable(m_dPrevZoom != m_pPageContext->GetZoom()); }

void CPlexarView::OnUpdateViewZoomBox(CCmdUI* cmdUI) {
  cmdUI->SetCheck(m_pPageContext->m_Tool == kToolZoomBox);
}

// ---- the zoom combo box ----

void CPlexarView::OnZoomComboDropDown() {
  CComboEx* combo = ZoomComboOfApplication();
  if (combo == nullptr || combo->GetSafeHwnd() == nullptr) return;
  CString edit;
  // The typed text is kept aside and put back afterwards, as the entries under it are replaced.
  combo->GetWindowText(edit);
  // Deleted from the highest index down, so that the entries still to go keep their places.
  for (int index = 10; index >= 7; --index) combo->DeleteString(static_cast<UINT>(index));
  const UINT words[] = {IDS_ZOOM_LAST, IDS_PAGE, IDS_ZOOM_WIDTH, IDS_ZOOM_MAP};
  // Puts the words back at 7 to 10, which a former choice may have turned into percentages.
  // OnZoomComboKillFocus relies on this order for its entry numbers.
  for (int index = 7; index <= 10; ++index) InsertZoomEntry(combo, index, LoadText(words[index - 7]));
  combo->SetWindowText(edit);
  combo->SetEditSel(0, -1);
}

// Taking the focus from the combo is what leads to OnZoomComboKillFocus, where the chosen entry is
// applied.
void CPlexarView::OnZoomComboCloseUp() { SetFocus(); }

// Applies the combo's text: first as one of the four words, in any case, otherwise as a
// percentage.
void CPlexarView::OnZoomComboKillFocus() {
  CComboEx* combo = ZoomComboOfApplication();
  if (combo == nullptr || combo->GetSafeHwnd() == nullptr) return;
  CString text;
  combo->GetCurText(text);
  const CString word = LowerCase(text);
  CFlagRestore grow(m_bGrowScrollRange);
  int entry = -1;
  if (word == LowerCase(LoadText(IDS_ZOOM_WIDTH))) {
    OnViewPageWidth();
    entry = 9;
  } else if (word == LowerCase(LoadText(IDS_PAGE))) {
    OnViewWholePage();
    entry = 8;
  } else if (word == LowerCase(LoadText(IDS_ZOOM_LAST))) {
    OnViewLastZoom();
    entry = 7;
  } else if (word == LowerCase(LoadText(IDS_ZOOM_MAP))) {
    OnViewWholeMap();
    entry = 10;
  }
  if (entry >= 0) {
    // The word gives way to the percentage it produced, so the selected entry shows the actual
    // zoom until the next drop-down restores the words.
    combo->DeleteString(static_cast<UINT>(entry));
    InsertZoomEntry(combo, entry, PercentText(m_dZoom));
    combo->SetCurSel(entry);
    return;
  }
  const char* start = static_cast<const char*>(text);
  char* end = nullptr;
  // Parsing stops at the first character that is no part of a number, so "150%" gives 1.5. Text
  // without a number gives 0, which sets no zoom and lets UpdateZoomCombo restore the current one.
  double value = CrtStrtod(start, &end) / 100.0;
  // A decimal comma is no decimal point here: "1,5" is not a number.
  if (end != nullptr && end != start && end[0] == ',' && std::isdigit(static_cast<unsigned char>(end[1])))
    value = 0.0;
  // These round zooms are taken exactly; another value, such as 110%, is snapped to the ruler.
  if (value == 0.5 || value == 0.75 || value == 1.0 || value == 1.25 || value == 1.5 || value == 2.0 ||
      value == 4.0 || value == 8.0 || value == 16.0 || value == 32.0)
    m_bSnapZoom = 0;
  if (value != 0.0 && SetZoom(value))
    RecentreAndSync(1);
  else
    UpdateZoomCombo();
  m_bSnapZoom = 1;
}
