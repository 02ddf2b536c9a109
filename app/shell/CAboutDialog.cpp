/*
 * Runs the About box, with a picture roll, two page links and a white ground behind static
 * controls. OnInitDialog builds the roll over a control of the template, gives it its picture and
 * period, and then starts its timer. Each tick travels through g_animation to Step, which moves
 * the offset, and on to Paint, which draws straight to the window. Mouse messages reach the dialog
 * itself, which offers the point to its links in turn.
 */
#include "app/shell/CAboutDialog.h"

#include "app/shell/CPlexarApp.h"
#include "core/PathsAndLinks.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CDataExchange.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"

namespace {

// The timer procedure finds the roll through this; one About box at a time.
CAboutAnimationWnd* g_animation = nullptr;

}  // namespace

BEGIN_MESSAGE_MAP(CNoEraseStatic, CStatic)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CLinkStatic::ContainsPoint(CWnd* dialog, CPoint point) const {
  if (GetSafeHwnd() == nullptr) return FALSE;
  CRect rect;
  GetWindowRect(&rect);
  // GetWindowRect gives screen coordinates while the point is in the dialog's client coordinates,
  // so the rectangle is converted before the test.
  dialog->ScreenToClient(&rect);
  return rect.PtInRect(point);
}

void CLinkStatic::OnPointerMove(CWnd* dialog, CPoint point) {
  if (ContainsPoint(dialog, point)) ::SetCursor(AfxLoadCursor(IDC_LINK_HAND));
}

BOOL CLinkStatic::OnPointerPress(CWnd* dialog, CPoint point) {
  if (!ContainsPoint(dialog, point)) return FALSE;
  // The press counts as taken even when the application object is not a CPlexarApp and no page is
  // opened.
  if (auto* app = dynamic_cast<CPlexarApp*>(AfxGetApp())) app->OpenWebPage(m_addressId, FALSE);
  return TRUE;
}

// ---- the roll ----

CAboutAnimationWnd::CAboutAnimationWnd(CWnd* dialog, UINT controlId) {
  // A missing control leaves this object without a window, which OnInitDialog detects through
  // GetSafeHwnd.
  if (CWnd* control = dialog->GetDlgItem(controlId)) SubclassWindow(control->GetSafeHwnd());
}

CAboutAnimationWnd::~CAboutAnimationWnd() {
  // The timer stops first, while the window is still attached, because KillTimer needs its handle.
  Animate(FALSE);
  if (GetSafeHwnd() != nullptr) UnsubclassWindow();
  if (g_animation == this) g_animation = nullptr;
}

BOOL CAboutAnimationWnd::SetPicture(UINT period, UINT bitmapId) {
  m_period = period;
  m_offset = 0;
  m_elapsed = 0;
  // The bitmap is loaded once. A later call restarts the roll with the new period but keeps the
  // first picture.
  if (m_picture.GetSafeHandle() != nullptr) return TRUE;
  return m_picture.LoadBitmap(bitmapId);
}

void CAboutAnimationWnd::Animate(BOOL on) {
  if (m_timer != 0 && GetSafeHwnd() != nullptr) KillTimer(kTimer);
  m_timer = 0;
  if (!on || GetSafeHwnd() == nullptr) return;
  g_animation = this;
  m_timer = SetTimer(kTimer, m_period, &CAboutAnimationWnd::OnTick);
}

void CAboutAnimationWnd::OnTick(HWND, UINT, UINT_PTR, DWORD) {
  // The timer callback receives no object pointer, so the tick finds its roll through g_animation
  // and is dropped when that is null.
  if (g_animation != nullptr) g_animation->Step();
}

void CAboutAnimationWnd::Step() {
  // With a period of 20, ticks 1 to 250 only raise m_elapsed to 5000, and tick 251 moves the first
  // row. The wait is not repeated when the picture wraps.
  if (m_elapsed < kStillFor) {
    m_elapsed += static_cast<int>(m_period);
  } else {
    ++m_offset;
  }
  BITMAP bm{};
  m_picture.GetBitmap(&bm);
  CRect area;
  GetClientRect(&area);
  // At this point the whole picture has left at the top. With 300 picture rows and a window 100
  // high, offset 300 becomes -100, and the picture rises from the bottom edge.
  if (m_offset >= bm.bmHeight) m_offset = -area.Height();
  Paint();
}

void CAboutAnimationWnd::Paint() {
  if (GetSafeHwnd() == nullptr || m_picture.GetSafeHandle() == nullptr) return;
  BITMAP bm{};
  m_picture.GetBitmap(&bm);
  CRect area;
  GetClientRect(&area);
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  CDC memory;
  if (memory.CreateCompatibleDC(dc)) {
    CBitmap* old = memory.SelectObject(&m_picture);
    dc->BitBlt(0, 0, area.Width(), area.Height(), &memory, 0, m_offset, SRCCOPY);
    // Selecting the old bitmap back frees m_picture for the next tick's device context.
    memory.SelectObject(old);
  }
  // At offset 250 of 300 rows, 50 rows remain, so a window 100 high gets rows 50 to 99 filled.
  if (bm.bmHeight - m_offset < area.Height()) {
    const CRect band(0, bm.bmHeight - m_offset, area.Width(), area.Height());
    dc->FillSolidRect(&band, kGround);
  } else if (m_offset < 0) {
    const CRect band(0, 0, area.Width(), -m_offset);
    dc->FillSolidRect(&band, kGround);
  }
  ReleaseDC(dc);
}

// ---- the dialog ----

BEGIN_MESSAGE_MAP(CAboutDialog, CDialog)
ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColorStatic)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CAboutDialog::CAboutDialog() : CDialog(IDD_ABOUTBOX) {
  m_white.CreateSolidBrush(RGB(255, 255, 255));
  m_productLink.SetPage(IDS_PRODUCT_PAGE_ADDRESS);
  m_siteLink.SetPage(IDS_MAKER_SITE_ADDRESS);
}

CAboutDialog::~CAboutDialog() = default;

void CAboutDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_ABOUT_VERSION, m_version);
  DDX_Control(dx, IDC_ABOUT_LABEL, m_label);
  DDX_Control(dx, IDC_ABOUT_PRODUCT_LINK, m_productLink);
  DDX_Control(dx, IDC_ABOUT_SITE_LINK, m_siteLink);
}

BOOL CAboutDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_animation = std::make_unique<CAboutAnimationWnd>(this, IDC_ABOUT_ANIMATION);
  if (m_animation->GetSafeHwnd() == nullptr || !m_animation->SetPicture(20, IDB_ABOUT_ROLL)) {
    // The box works without its roll, keeping the template's version text.
    m_animation.reset();
    return FALSE;
  }
  m_animation->Animate(TRUE);
  m_version.SetWindowText("Version: " + GetProductVersion());
  return TRUE;
}

LRESULT CAboutDialog::OnCtlColorStatic(WPARAM, LPARAM) {
  // The control paints with the brush after this returns, so the brush is a member that lives as
  // long as the dialog.
  return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(m_white.GetSafeHandle()));
}

void CAboutDialog::OnMouseMove(UINT, CPoint point) {
  m_productLink.OnPointerMove(this, point);
  m_siteLink.OnPointerMove(this, point);
}

void CAboutDialog::OnLButtonDown(UINT, CPoint point) {
  // The second link is asked only when the first did not take the press, so one click opens at
  // most one page.
  if (!m_productLink.OnPointerPress(this, point)) m_siteLink.OnPointerPress(this, point);
  m_productLink.Invalidate();
  m_siteLink.Invalidate();
}
