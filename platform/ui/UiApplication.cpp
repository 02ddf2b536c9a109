// The widget application object the windows need.
#include <QApplication>
#include <cstdlib>

#include "platform/ui/UiInternal.h"

namespace ui {

void EnsureUiApplication() {
  static bool done = false;
  if (done) return;
  done = true;
  NoteUiThread();
  InstallWindowDcProvider();
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  // Qt keeps references to argc and argv for the application's lifetime.
  static int argc = 1;
  static char name[] = "tessivo";
  static char* argv[] = {name, nullptr};
  // Never destroyed, like the drawing layer's application object: tearing
  // it down during static destruction would race caches that refer to it.
  new QApplication(argc, argv);
}

}  // namespace ui
