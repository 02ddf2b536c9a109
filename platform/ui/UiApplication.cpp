// The widget application object the windows need.
#include <QApplication>

#include "platform/gdi/QtApp.h"
#include "platform/ui/UiInternal.h"

namespace {

void CreateWidgetApplication(int& argc, char** argv) { new QApplication(argc, argv); }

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
