// The widget application object the windows need.
#include <QApplication>

#include "platform/gdi/QtApp.h"
#include "platform/ui/UiInternal.h"

namespace {

void CreateWidgetApplication(int& argc, char** argv) {
  // The toolkit's quick move of a child widget copies its pixels and then,
  // until the next repaint, takes the widget and its parent as uncovered:
  // a frame whose children moved under a newer frame (a maximised frame
  // losing its state when another one is maximised) then paints over the
  // newer one. Each window here paints from a surface of its own, so a
  // move repainted in full costs only that copy.
  if (!qEnvironmentVariableIsSet("QT_NO_FAST_MOVE")) qputenv("QT_NO_FAST_MOVE", "1");
  new QApplication(argc, argv);
}

// Installed before main whenever the window layer is linked in, so that a
// font or picture used before the first window still makes the widget
// application that windows need later.
const bool g_factoryInstalled = (SetGuiApplicationFactory(&CreateWidgetApplication), true);

}  // namespace

namespace ui {

void EnsureUiApplication() {
  static bool done = false;
  if (done) return;
  done = true;
  NoteUiThread();
  InstallWindowDcProvider();
  SetGuiApplicationFactory(&CreateWidgetApplication);
  EnsureGuiApplication();
}

}  // namespace ui
