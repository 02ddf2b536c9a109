// System metrics over the toolkit's screen.
#include "platform/ui/SystemMetrics.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <atomic>

#include "platform/gdi/GdiBackend.h"
#include "platform/ui/UiInternal.h"

namespace {

// Answers metric queries from the primary screen's geometry and a table of fixed sizes, and sounds
// the beep. Most sizes are given in pixels at 96 DPI and rescaled on each query, so no result is
// cached: 19 becomes 24 at 120 DPI, as 23.75 rounds to nearest. The beep counter rises before the
// application check, so it counts requests, not sounds.
int Scaled(int pixelsAt96) { return MulDiv(pixelsAt96, ScreenDpi(), 96); }

// Without a GUI application or a primary screen the answer is 1024 by 768.
QSize ScreenSize() {
  const QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->size() : QSize(1024, 768);
}

QRect VirtualScreen() {
  const QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    // Negative when a monitor lies left of the primary one.
    case SM_XVIRTUALSCREEN: return VirtualScreen().x();
    case SM_YVIRTUALSCREEN: return VirtualScreen().y();
    case SM_CXVIRTUALSCREEN: return VirtualScreen().width();
    case SM_CYVIRTUALSCREEN: return VirtualScreen().height();
    case SM_CXSCREEN: case SM_CXFULLSCREEN: return ScreenSize().width();
    case SM_CYSCREEN: return ScreenSize().height();
    // The screen less one caption height: 768 at 96 DPI gives 749.
    case SM_CYFULLSCREEN: return ScreenSize().height() - Scaled(19);
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return Scaled(17);
    case SM_CYCAPTION: case SM_CYMENU: return Scaled(19);
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return Scaled(3);
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return Scaled(32);
    case SM_CXSMICON: case SM_CYSMICON: return Scaled(16);
    // The extra pixel is added after scaling, so 192 DPI gives 31, not 32.
    case SM_CYSMCAPTION: return Scaled(15) + 1;
    case SM_CXSMSIZE: case SM_CYSMSIZE: return Scaled(15);
    case SM_CXMIN: return Scaled(112);
    case SM_CYMIN: return Scaled(27);
    case SM_CXSIZE: case SM_CYSIZE: return Scaled(18);
    case SM_CXFRAME: case SM_CYFRAME: return Scaled(4);
    case SM_CXEDGE: case SM_CYEDGE: return Scaled(2);
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: case SM_CXDRAG: case SM_CYDRAG: return Scaled(4);
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return Scaled(13);
    case SM_CMOUSEBUTTONS: return 3;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    default: return 0;
  }
}

UINT GetDoubleClickTime() { return 500; }

namespace {
// Atomic because MessageBeep may run off the UI thread.
std::atomic<int> g_beeps{0};
}  // namespace

int ui::BeepCount() { return g_beeps.load(); }

BOOL MessageBeep(UINT) {
  ++g_beeps;
  QCoreApplication* app = QCoreApplication::instance();
  // The cast also yields null for a missing or non-widget application; the call then succeeds
  // silently.
  if (!qobject_cast<QApplication*>(app)) return TRUE;
  if (ui::IsUiThread()) {
    QApplication::beep();
  } else {
    // The toolkit may only be touched from its own thread: the beep waits for the loop there.
    QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
    ui::RequestWake();
  }
  return TRUE;
}
