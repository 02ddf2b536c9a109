// The toolkit side of a window (private to the layer): the widget that
// shows a window's pixels and turns the toolkit's events into messages,
// and the factories that give window classes other widgets (controls).
#pragma once

#include <QWidget>

#include "platform/ui/UiTypes.h"

class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace ui {
struct WndRecord;

// Event translation shared by every widget that stands for a window.
void TranslateMouseEvent(HWND window, QWidget* widget, QMouseEvent* event);
void TranslateWheelEvent(HWND window, QWheelEvent* event);
void TranslateKeyEvent(HWND window, QKeyEvent* event);
void TranslateInputMethodEvent(HWND window, QInputMethodEvent* event);
void TranslateLeave(HWND window);

// A window class whose windows are made with another widget.
using WidgetFactory = QWidget* (*)(HWND window, QWidget* parent, Qt::WindowFlags flags);
void RegisterWidgetFactory(const char* className, WidgetFactory factory);
QWidget* CreateWidgetFor(WndRecord& record, QWidget* parent, Qt::WindowFlags flags);
// The window a widget stands for (null once the window is destroyed).
HWND WidgetWindow(const QWidget* widget);
void DetachWidget(QWidget* widget);

// Tells the window manager that a top-level widget belongs to the window
// owner: it stays in front of the owner's window and goes with it. A
// modal one is also marked modal for that window (set before it shows).
void KeepInFrontOfOwner(QWidget* widget, HWND owner);
void MakeModalFor(QWidget* widget, HWND owner);
}  // namespace ui

class WndWidget : public QWidget {
 public:
  WndWidget(HWND window, QWidget* parent, Qt::WindowFlags flags);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool focusNextPrevChild(bool next) override;
};
