// Rulers of the map child frame, painted off-screen from the view's figures,
// and the edge scroll bar that carries the view's vertical scroll bar.
#include "app/controls/CRulerBar.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/controls/CLayerBar.h"
#include "app/controls/MapFrameView.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/MeasureUnits.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/FontTypes.h"
#include "platform/shell/ResourceTypes.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "resources/resource.h"

// Draws rulers whose ticks line up with the neighbouring view, and hands the messages of an edge
// scroll bar to its owner. OnPaint finds the active view through FindView, has DrawTicks fill a
// memory bitmap and copies that to the window in one blit; OnCreate and OnSize fit the bitmap to
// the client area. TrackCursor draws its mark straight on the window with XOR, so m_markX and
// m_markY must match what is on screen. A press captures the mouse, and OnMouseMove asks the view
// for a guide once the pointer enters it.
BEGIN_MESSAGE_MAP(CRulerBar, CControlBar)
ON_MESSAGE(WM_SYSCOLORCHANGE, OnSysColorChangeMessage)
ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChanging)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace {

// Assumed width of a character in pixels; labels are fitted and boxed by it instead of being
// measured.
constexpr int kCharWidth = 5;
// Tick values are sums of steps, so one meant as zero can come out as a tiny remainder; below this
// size it prints as "0".
constexpr double kTinyValue = 1e-6;
constexpr double kExponentValue = 1e6;

// The negated height makes GDI match the character height, not the cell height. Escapement is in
// tenths of a degree, so 900 gives text that reads upwards. The caller owns the font.
CFont* MakeRulerFont(int height, int escapement, LPCTSTR face) {
  auto* font = new CFont;
  font->CreateFont(-height, 0, escapement, escapement, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_TT_PRECIS,
                   CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, face);
  return font;
}

}  // namespace

CRulerBar::CRulerBar() {
  m_cornerFont = MakeRulerFont(10, 0, "Times New Roman");
  m_horzLabelFont = MakeRulerFont(9, 0, "Arial");
  m_vertLabelFont = MakeRulerFont(9, 900, "Arial");
}

// The window goes first, while the fonts and the bitmap its handlers use still exist.
CRulerBar::~CRulerBar() {
  if (::IsWindow(m_hWnd)) DestroyWindow();
  delete m_cornerFont;
  delete m_horzLabelFont;
  delete m_vertLabelFont;
}

BOOL CRulerBar::Create(CWnd* parent, DWORD style, int kind) {
  if (parent == nullptr) return FALSE;
  // Stored before the cursor is chosen, because IsHorizontal reads it. The CBRS bits are kept here
  // and stripped from the style given to Windows, where the same bits have other meanings.
  m_dwStyle = style & CBRS_ALL;
  // For other kinds this mode is final: OnMouseMove recomputes mode and cursor only while the mode
  // is not kNeverGuides.
  if (kind != kGuideRuler) m_dragMode = kNeverGuides;
  m_cursorId = kind != kGuideRuler ? IDC_RULER_PLAIN : (IsHorizontal() ? IDC_RULER_HORZ_GUIDE : IDC_RULER_VERT_GUIDE);
  LPCTSTR className = AfxRegisterWndClass(0, AfxLoadCursor(m_cursorId),
                                          reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  if (!CWnd::Create(className, "", (style | WS_CLIPSIBLINGS) & ~CBRS_ALL, CRect(0, 0, 0, 0), parent, 0)) return FALSE;
  if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) m_pDockSite = frame;
  return TRUE;
}

// The base class decides the length; only the size across the bar is fixed here.
CSize CRulerBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  CSize size = CControlBar::CalcFixedLayout(stretch, horz);
  if (horz) {
    size.cy = kThickness;
  } else {
    size.cx = kThickness;
  }
  return size;
}

// For a zero width or height GDI would hand back a 1 by 1 monochrome bitmap, so an empty side
// becomes 10 pixels.
void CRulerBar::ReplaceBitmap(int width, int height) {
  CClientDC dc(this);
  m_bitmap.DeleteObject();
  m_bitmap.CreateCompatibleBitmap(&dc, width > 0 ? width : 10, height > 0 ? height : 10);
}

int CRulerBar::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  GetClientRect(&m_clientRect);
  ReplaceBitmap(m_clientRect.Width(), m_clientRect.Height());
  return 0;
}

void CRulerBar::OnSize(UINT, int cx, int cy) {
  const CRect client(0, 0, cx, cy);
  if (!::EqualRect(&client, &m_clientRect)) {
    m_clientRect = client;
    ReplaceBitmap(cx, cy);
  }
  // After a size message no mark counts as drawn: at -1 the erasing line of the next TrackCursor
  // falls outside the client area.
  m_markX = -1;
  m_markY = -1;
}

// Reports the background as erased, since OnPaint blits over the client area and erasing first
// would flicker.
BOOL CRulerBar::OnEraseBkgnd(CDC*) { return TRUE; }

// The system colours are fetched anew at each paint, so a repaint is enough to pick up the change.
LRESULT CRulerBar::OnSysColorChangeMessage(WPARAM, LPARAM) {
  Default();
  Invalidate(TRUE);
  return 0;
}

// The default handling may still adjust the WINDOWPOS, so it runs before the strips are worked out
// from it.
LRESULT CRulerBar::OnWindowPosChanging(WPARAM, LPARAM lParam) {
  const LRESULT result = Default();
  InvalidateCornerStrips(this, reinterpret_cast<const WINDOWPOS*>(lParam));
  return result;
}

// window receives the active view even when that is no map view and the result is null; OnPaint
// then draws the strip without ticks.
IMapFrameView* CRulerBar::FindView(CView** window) const {
  CFrameWnd* frame = AfxGetParentFrame(this);
  CView* view = frame != nullptr ? frame->GetActiveView() : nullptr;
  if (window != nullptr) *window = view;
  return dynamic_cast<IMapFrameView*>(view);
}

// ---- numbers and ticks ----

int CRulerBar::Subdivisions(int unit) {
  // DrawTicks chooses its tick lengths by testing for 8 and treats other counts as tenths, so a
  // third count would need a case there.
  switch (unit) {
    case UnitYards:
    case UnitFeetFractionalInches:
    case UnitInchesFractional:
    case UnitMiles:
      return 8;
    default:
      return 10;
  }
}

CString CRulerBar::FormatTickNumber(double value, int room) {
  if (std::fabs(value) < kTinyValue) return CString("0");
  CString text;
  // Large values keep the digits before the point and the exponent: 3000000 prints as
  // "3.000000e+06" and becomes "3E6".
  if (std::fabs(value) >= kExponentValue) {
    text.Format("%e", value);
    const int point = text.Find('.');
    const int plus = text.Find('+');
    CString mantissa = point >= 0 ? text.Left(point) : text;
    const int exponent = plus >= 0 ? std::atoi(static_cast<const char*>(text) + plus + 1) : 0;
    CString result;
    result.Format("%sE%d", static_cast<const char*>(mantissa), exponent);
    return result;
  }
  text.Format("%.5f", value);
  // Seven characters are kept, eight with a minus sign: 1234.5 prints as "1234.50000", is cut to
  // "1234.50" and loses its last zero below.
  text = text.Left(text[0] == '-' ? 8 : 7);
  // Zeros are stripped only after a point. 999999.999999 rounds to "1000000.00000" and is cut to
  // "1000000", whose zeros must stay.
  if (text.Find('.') >= 0) {
    int end = text.GetLength();
    while (end > 0 && text[end - 1] == '0') --end;
    if (end > 0 && text[end - 1] == '.') --end;
    text = text.Left(end);
  }
  // With 22 pixels of room "1234.5" needs 30, so the first 22 / 5 = 4 characters remain.
  if (text.GetLength() * kCharWidth > room) text = text.Left(room > 0 ? room / kCharWidth : 0);
  return text;
}

// Works in pixels: spacing is the distance between major ticks, step the amount by which their
// numbers grow. The mapping mode, background mode, pen and font of the DC are put back at the end.
void CRulerBar::DrawTicks(CDC* dc, IMapFrameView* view, const CRect& area) {
  view->UpdateGridSpacing();
  const int oldMapMode = dc->SetMapMode(MM_TEXT);
  const int oldBkMode = dc->SetBkMode(TRANSPARENT);
  CPageContext* context = view->GetPageContext();
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  // Without a drawing, or with a unit that IsMeasureUnit rejects, entry 0 of MeasureUnits is used.
  const int unit = drawing != nullptr && IsMeasureUnit(drawing->GetMeasureUnit()) ? drawing->GetMeasureUnit() : 0;
  const double zoom = context != nullptr ? context->GetZoom() : 1.0;
  const bool horizontal = IsHorizontal();
  const CDoublePoint centring = view->GetCentringOffset();
  const CDoublePoint scroll = view->GetScrollOffset();
  // Where the value 0 falls on the ruler; scrolling can move it outside the visible area.
  const int origin = horizontal ? static_cast<int>(centring.x + scroll.x) + area.left
                                : static_cast<int>(centring.y + scroll.y) + area.top;
  double step = view->RulerUnitsPerStep(MeasureUnits[unit].factor, zoom) * view->RulerStep();
  double spacing = horizontal ? view->GetHorzTickSpacing() : view->GetVertTickSpacing();
  // Numbers of five digits need about 25 pixels, so crowded major ticks are thinned out. Both
  // figures double together, which keeps the scale: 10000 per 40 pixels becomes 20000 per 80.
  if (step >= 10000.0 && spacing <= 40.0) {
    spacing *= 2.0;
    step *= 2.0;
  }
  const int near = horizontal ? area.left : area.top;
  const int far = horizontal ? area.right : area.bottom;
  // A spacing below a pixel would draw more ticks than the ruler has
  // pixels; a view with no metrics yet gives none.
  if (std::isfinite(spacing) && std::isfinite(step) && spacing >= 1.0) {
    const int thickness = horizontal ? area.Height() : area.Width();
    const int half = thickness / 2;
    const int quarter = thickness / 4;
    const int eighth = thickness / 8;
    const double d = near - origin;
    double k = std::trunc(d / spacing);
    // Starts at or before the near edge. With origin 30 pixels past it and a spacing of 50, d is
    // -30 and the quotient truncates to 0; k becomes -1, so first lies 20 pixels before the edge
    // with the value -step. For a positive d this may go back one step more than needed, and those
    // ticks are skipped below.
    if (k * spacing != d) k -= 1.0;
    const double first = origin + k * spacing;
    double value = k * step;
    const int n = Subdivisions(unit);
    CFont* oldFont = dc->SelectObject(horizontal ? m_horzLabelFont : m_vertLabelFont);
    CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    for (int m = 0; first + m * spacing / n < far; ++m) {
      // Computed from m each time and not summed up, so rounding errors do not grow along the
      // ruler.
      const double p = first + (spacing / n) * m;
      const bool major = m % n == 0;
      if (p >= near) {
        const int at = RoundToInt(p);
        // Ticks rise from the far side of the strip, and reach is where they end. At 18 pixels,
        // half, quarter and eighth are 9, 4 and 2, so a major tick is 18 long, the middle one 13,
        // the quarters of an eightfold step 11 and the others 9.
        int reach = thickness - half;  // the shortest tick
        if (major) {
          reach = 0;
        } else if (n == 8) {
          if (m % 4 == 0) {
            reach = thickness - half - quarter;
          } else if (m % 2 == 0) {
            reach = thickness - half - eighth;
          }
        } else if (m % 5 == 0) {
          reach = thickness - half - quarter;
        }
        if (horizontal) {
          dc->MoveTo(at, area.top + thickness);
          dc->LineTo(at, area.top + reach);
        } else {
          dc->MoveTo(area.left + thickness, at);
          dc->LineTo(area.left + reach, at);
        }
        if (major) {
          if (horizontal) {
            // The number runs to the right of its tick, so its room is what is left up to the
            // ruler's end.
            const CString text = FormatTickNumber(value, area.right - at - 1);
            CRect box(at + 2, 0, at + 2 + kCharWidth * (text.GetLength() + 1), 10);
            dc->DrawText(text, &box, DT_LEFT | DT_NOCLIP | DT_SINGLELINE);
          } else {
            // The turned number runs upwards from its tick, so its room is the stretch above it.
            const CString text = FormatTickNumber(value, at - area.top - 1);
            CRect box(area.left + 1, area.top, area.left + 10, at - 1);
            dc->DrawText(text, &box, DT_NOCLIP | DT_BOTTOM | DT_SINGLELINE);
          }
        }
      }
      // Stands outside the visibility test: major ticks before the near edge are not drawn but
      // must still advance the number, or the visible ones would be labelled too low.
      if (major) value += step;
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);
  }
  dc->SetBkMode(oldBkMode);
  dc->SetMapMode(oldMapMode);
}

void CRulerBar::OnPaint() {
  CPaintDC paint(this);
  CView* window = nullptr;
  IMapFrameView* view = FindView(&window);
  // CPaintDC has already validated the window, so leaving here does not bring WM_PAINT straight
  // back.
  if (window == nullptr) return;
  // Takes the mark off before the blit. If it were painted over while still remembered, the next
  // XOR at its place would draw it instead of removing it.
  TrackCursor(POINT{-1, -1});
  CRect client;
  GetClientRect(&client);
  CDC memory;
  if (!memory.CreateCompatibleDC(&paint)) return;
  CBitmap* oldBitmap = memory.SelectObject(&m_bitmap);
  memory.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const bool horizontal = IsHorizontal();
  if (horizontal) {
    memory.Draw3dRect(client.left, client.top, client.Width(), 2, shadow, light);
  } else {
    memory.Draw3dRect(client.left, client.bottom - 2, client.Width(), 2, shadow, light);
  }
  CRect area;
  // The view's client area in ruler coordinates, so that the ticks begin where the view begins.
  window->GetClientRect(&area);
  window->ClientToScreen(&area);
  ScreenToClient(&area);
  if (horizontal) {
    area.top = 0;
    area.bottom = kThickness;
  } else {
    area.left = 0;
    area.right = kThickness;
  }
  memory.FillSolidRect(&area, kAreaColour);
  if (horizontal) {
    CPageContext* context = view != nullptr ? view->GetPageContext() : nullptr;
    CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
    const int unit = drawing != nullptr && IsMeasureUnit(drawing->GetMeasureUnit()) ? drawing->GetMeasureUnit() : 0;
    CFont* oldFont = memory.SelectObject(m_cornerFont);
    const int oldMode = memory.SetBkMode(TRANSPARENT);
    // The unit's abbreviation goes into the first 18 pixels of the horizontal ruler.
    CRect corner(client.left, client.top, kThickness, client.bottom);
    memory.DrawText(MeasureUnits[unit].abbreviation, -1, &corner, DT_CENTER);
    memory.SetBkMode(oldMode);
    memory.SelectObject(oldFont);
  }
  if (view != nullptr) DrawTicks(&memory, view, area);
  memory.Draw3dRect(&area, RGB(0, 0, 0), RGB(255, 255, 255));
  paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // A bitmap still selected in a DC cannot be deleted, which ReplaceBitmap needs to do later.
  memory.SelectObject(oldBitmap);
}

// ---- the mouse ----

void CRulerBar::TrackCursor(POINT screenPoint) {
  if (!::IsWindow(m_hWnd)) return;
  POINT point = screenPoint;
  ScreenToClient(&point);
  CClientDC dc(this);
  CPen pen(PS_SOLID, 0, kMarkColour);
  CPen* oldPen = dc.SelectObject(&pen);
  const int oldRop = dc.SetROP2(R2_XORPEN);
  CRect client;
  GetClientRect(&client);
  if (IsHorizontal()) {
    // Also right when the old and new place are equal: the line is drawn twice, off and on again.
    for (int x : {m_markX, static_cast<int>(point.x)}) {
      dc.MoveTo(x, client.top + 1);
      dc.LineTo(x, client.bottom - 1);
    }
  } else {
    for (int y : {m_markY, static_cast<int>(point.y)}) {
      dc.MoveTo(client.left + 1, y);
      dc.LineTo(client.right - 1, y);
    }
  }
  m_markX = point.x;
  m_markY = point.y;
  dc.SetROP2(oldRop);
  dc.SelectObject(oldPen);
}

// Sets the cursor at once, because Windows sends no WM_SETCURSOR during a capture; the stored id
// lets OnSetCursor show the same one afterwards.
void CRulerBar::SetRulerCursor(UINT id) {
  m_cursorId = id;
  if (HCURSOR cursor = AfxLoadCursor(id)) ::SetCursor(cursor);
}

BOOL CRulerBar::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  if (window == this && hitTest == HTCLIENT) {
    if (HCURSOR cursor = AfxLoadCursor(m_cursorId)) {
      ::SetCursor(cursor);
      return TRUE;
    }
  }
  return static_cast<BOOL>(Default());
}

// The capture keeps moves coming after the pointer has left the ruler; without it OnMouseMove
// would not see the pointer enter the view.
void CRulerBar::OnLButtonDown(UINT, CPoint) { SetCapture(); }

// OnMouseMove may have given up the capture already, and another window may hold it by now.
void CRulerBar::OnLButtonUp(UINT, CPoint) {
  if (GetCapture() == this) ::ReleaseCapture();
}

void CRulerBar::OnMouseMove(UINT flags, CPoint point) {
  CView* window = nullptr;
  IMapFrameView* view = FindView(&window);
  // The high bit of the key state means that the key is down.
  const bool spaceHeld = (::GetKeyState(VK_SPACE) & 0x8000) != 0;
  const int tool = view != nullptr ? view->GetCurrentTool() : 0;
  // Worked out on each move, since the tool, the space bar and the guide setting can change in
  // between.
  if (m_dragMode != kNeverGuides) {
    CPageContext* context = view != nullptr ? view->GetPageContext() : nullptr;
    CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
    const bool guides = drawing != nullptr && drawing->m_ShowGuides != 0;
    m_dragMode = guides && tool != kScrollHandTool && !spaceHeld ? kGuide : kNoGuide;
    SetRulerCursor(m_dragMode == kGuide ? (IsHorizontal() ? IDC_RULER_HORZ_GUIDE : IDC_RULER_VERT_GUIDE)
                                        : IDC_RULER_PLAIN);
  }
  if (GetCapture() != this || view == nullptr || window == nullptr) return;
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(point)) return;
  POINT inView = point;
  ClientToScreen(&inView);
  window->ScreenToClient(&inView);
  CRect viewClient;
  window->GetClientRect(&viewClient);
  if (!viewClient.PtInRect(inView)) return;
  // An open text edit is ended and painted before the container group is read and a guide made.
  if (view->HasTextEditor()) {
    view->EndTextEdit(TRUE, TRUE);
    view->RefreshPageViews();
    window->UpdateWindow();
  }
  ::ReleaseCapture();
  // The capture is gone by now, so a press leads to at most one guide: later moves stop at the
  // capture test, even when a check below refuses.
  CMapObject* group = view->GetContainerGroup();
  // Guides go only into the page's root group.
  if (group == nullptr || group->GetObjectId() != 0) return;
  if (tool == kScrollHandTool || spaceHeld) return;
  view->SetKeyFlags(flags);
  view->CreateGuideFromRuler(inView.x, inView.y, IsHorizontal());
}

// ---- the edge scroll bar ----

BEGIN_MESSAGE_MAP(CFrameScrollBar, CControlBar)
ON_MESSAGE(WM_SYSCOLORCHANGE, OnSysColorChangeMessage)
ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChanging)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_VSCROLL, OnScrollMessage)
ON_MESSAGE(WM_HSCROLL, OnScrollMessage)
END_MESSAGE_MAP()

BOOL CFrameScrollBar::Create(CWnd* parent, DWORD style, UINT id) {
  if (parent == nullptr) return FALSE;
  // Must be stored before CWnd::Create, because OnCreate runs inside that call and takes the
  // scroll bar's direction from these bits.
  m_dwStyle = style & CBRS_ALL;
  LPCTSTR className = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  if (!CWnd::Create(className, "", (style | WS_CLIPSIBLINGS) & ~CBRS_ALL, CRect(0, 0, 0, 0), parent, id)) return FALSE;
  if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) m_pDockSite = frame;
  return TRUE;
}

CSize CFrameScrollBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  CSize size = CControlBar::CalcFixedLayout(stretch, horz);
  const int thickness = ::GetSystemMetrics(SM_CYHSCROLL);
  if (horz) {
    size.cy = thickness;
  } else {
    size.cx = thickness;
  }
  return size;
}

int CFrameScrollBar::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  GetClientRect(&m_clientRect);
  {
    CClientDC dc(this);
    m_bitmap.CreateCompatibleBitmap(&dc, m_clientRect.Width() > 0 ? m_clientRect.Width() : 10,
                                    m_clientRect.Height() > 0 ? m_clientRect.Height() : 10);
  }
  DWORD barStyle = 0;
  // A bar on the right edge may be known by its left border, one at the bottom by its top border,
  // so either bit will do. With none of them the window is still created, but holds no scroll bar.
  if (m_dwStyle & (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)) {
    barStyle = WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_RIGHTALIGN;
  } else if (m_dwStyle & (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)) {
    barStyle = WS_CHILD | WS_VISIBLE | SBS_HORZ | SBS_BOTTOMALIGN;
  } else {
    return 0;
  }
  if (!m_scrollBar.Create(barStyle, m_clientRect, this, kScrollBarId)) return -1;
  // An empty range at position 0, until real figures are set through GetScrollBar().
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  m_scrollBar.SetScrollInfo(&info, FALSE);
  return 0;
}

void CFrameScrollBar::OnSize(UINT, int cx, int cy) {
  const CRect client(0, 0, cx, cy);
  if (::EqualRect(&client, &m_clientRect)) return;
  m_clientRect = client;
  CClientDC dc(this);
  m_bitmap.DeleteObject();
  m_bitmap.CreateCompatibleBitmap(&dc, cx > 0 ? cx : 10, cy > 0 ? cy : 10);
  // There is no scroll bar to move when OnCreate found none of the edge bits.
  if (m_scrollBar.GetSafeHwnd() != nullptr) m_scrollBar.MoveWindow(&client);
}

// Validating is needed although nothing is drawn: Windows repeats WM_PAINT as long as the window
// has an invalid region.
void CFrameScrollBar::OnPaint() {
  // The scroll bar covers the whole bar.
  ValidateRect(nullptr);
}

BOOL CFrameScrollBar::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CFrameScrollBar::OnSysColorChangeMessage(WPARAM, LPARAM) {
  Default();
  Invalidate(TRUE);
  return 0;
}

LRESULT CFrameScrollBar::OnWindowPosChanging(WPARAM, LPARAM lParam) {
  const LRESULT result = Default();
  InvalidateCornerStrips(this, reinterpret_cast<const WINDOWPOS*>(lParam));
  return result;
}

// Serves both scroll messages, so the id comes from the current message. The parameters pass
// unchanged, and lParam still names the scroll bar control for the receiver.
LRESULT CFrameScrollBar::OnScrollMessage(WPARAM wParam, LPARAM lParam) {
  const MSG* current = GetCurrentMessage();
  if (CWnd* target = GetOwner()) target->SendMessage(current->message, wParam, lParam);
  return 0;
}
