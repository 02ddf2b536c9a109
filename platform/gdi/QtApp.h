// Makes sure the toolkit's GUI application object exists before fonts or
// images are used.
#pragma once

// Creates the process's QGuiApplication on first call when no application
// object exists yet; with no display (neither DISPLAY nor WAYLAND_DISPLAY
// set) and no QT_QPA_PLATFORM chosen, it uses the offscreen platform. A
// program that wants a QApplication must create it before its first drawing
// or font call. The object created here lives until the process ends.
void EnsureGuiApplication();
