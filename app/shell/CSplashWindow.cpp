/*
 * Shows a single splash picture during start-up and takes it away again. Showing does nothing
 * until the splash has been enabled, and one file-level pointer tells the static calls whether a
 * splash exists. The timer and a key or mouse press both end in HideSplashScreen, where destroying
 * the window also deletes the object and its destructor clears the pointer.
 */
#include "app/shell/CSplashWindow.h"

#include "platform/gdi/CDC.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"

namespace {

BOOL g_splashEnabled = FALSE;
CSplashWindow* g_splash = nullptr;

// Releases, mouse moves and double-click messages do not count. The NC messages cover presses on
// title bars and borders.
bool IsPress(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN: return true;
    default: return false;
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CSplashWindow, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

void CSplashWindow::EnableSplashScreen(BOOL enable) { g_splashEnabled = enable; }

CSplashWindow* CSplashWindow::GetShown() { return g_splash; }

void CSplashWindow::ShowSplashScreen(CWnd* parent) {
  if (!g_splashEnabled || g_splash != nullptr) return;
  g_splash = new CSplashWindow;
  if (!g_splash->Create(parent)) {
    delete g_splash;
    return;
  }
  // Paints at once, since a paint message would otherwise wait until start-up gets round to
  // handling messages.
  g_splash->UpdateWindow();
}

// The message's target window is not looked at, so a press meant for another window also closes
// the splash and goes no further.
BOOL CSplashWindow::PreTranslateAppMessage(MSG* msg) {
  if (g_splash == nullptr || msg == nullptr || !IsPress(msg->message)) return FALSE;
  g_splash->HideSplashScreen();
  return TRUE;
}

CSplashWindow::~CSplashWindow() {
  if (g_splash == this) g_splash = nullptr;
}

BOOL CSplashWindow::Create(CWnd* parent) {
  // Loaded first because the picture's size becomes the window's size; OnCreate then moves the
  // window from 0,0.
  if (!m_bitmap.LoadBitmap(IDB_SPLASH)) return FALSE;
  BITMAP bm{};
  m_bitmap.GetBitmap(&bm);
  LPCSTR windowClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
  return CreateEx(0, windowClass, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, bm.bmWidth, bm.bmHeight,
                  parent != nullptr ? parent->GetSafeHwnd() : nullptr, nullptr);
}

int CSplashWindow::OnCreate(LPCREATESTRUCT createStruct) {
  if (CWnd::OnCreate(createStruct) == -1) return -1;
  // Centred over the owner while it is visible, else on the screen.
  CRect area(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  CWnd* owner = GetOwner();
  if (owner != nullptr && owner->IsWindowVisible()) owner->GetWindowRect(&area);
  CRect own;
  GetWindowRect(&own);
  // On a 1920 by 1080 area, a 400 by 300 picture lands at 760, 390.
  SetWindowPos(nullptr, area.left + (area.Width() - own.Width()) / 2, area.top + (area.Height() - own.Height()) / 2, 0,
               0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetTimer(kCloseTimer, kCloseDelay);
  return 0;
}

void CSplashWindow::OnPaint() {
  CPaintDC dc(this);
  CDC memory;
  if (!memory.CreateCompatibleDC(&dc)) return;
  BITMAP bm{};
  m_bitmap.GetBitmap(&bm);
  CBitmap* old = memory.SelectObject(&m_bitmap);
  dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
  // The bitmap must leave the memory context before that is destroyed, as the next paint selects
  // it again.
  memory.SelectObject(old);
}

void CSplashWindow::OnTimer(UINT_PTR) { HideSplashScreen(); }

void CSplashWindow::HideSplashScreen() {
  KillTimer(kCloseTimer);
  DestroyWindow();
  // The object is already deleted here, so no member may be used after DestroyWindow. The main
  // window repaints what the splash covered.
  if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
}

// Requires the object to come from new, as ShowSplashScreen makes it.
void CSplashWindow::PostNcDestroy() { delete this; }
