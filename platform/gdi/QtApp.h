// Makes sure the toolkit's GUI application object exists before fonts or
// images are used.
#pragma once

// Creates the process's application object on first call when none exists
// yet; with no display (neither DISPLAY nor WAYLAND_DISPLAY set) and no
// QT_QPA_PLATFORM chosen, it uses the offscreen platform. The object created
// here lives until the process ends.
void EnsureGuiApplication();

// What EnsureGuiApplication creates: a QGuiApplication unless a layer that
// needs more (the window layer needs a QApplication) installs its factory.
// argc and argv stay valid for the process's lifetime.
using GuiApplicationFactory = void (*)(int& argc, char** argv);
void SetGuiApplicationFactory(GuiApplicationFactory factory);
