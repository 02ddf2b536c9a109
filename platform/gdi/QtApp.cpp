// The shared GUI application guard.
#include "platform/gdi/QtApp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>

namespace {

// Deliberately never destroyed: tearing the application down during static
// destruction would race the font caches that still refer to it.
void CreateGuiApplication(int& argc, char** argv) { new QGuiApplication(argc, argv); }

GuiApplicationFactory g_factory = &CreateGuiApplication;

}  // namespace

void SetGuiApplicationFactory(GuiApplicationFactory factory) {
  g_factory = factory ? factory : &CreateGuiApplication;
}

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  // Qt keeps references to argc and argv for the application's lifetime.
  static int argc = 1;
  static char name[] = "tessivo";
  static char* argv[] = {name, nullptr};
  g_factory(argc, argv);
}
