// The widget behind a window: shows its surface and turns events into messages.
#include "platform/ui/WndWidget.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWindow>
#include <QWheelEvent>
#include <cctype>
#include <map>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/Paths.h"
#include "platform/ui/DropFiles.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/framework/ole/SystemDrag.h"

namespace {

const char* kHwndProperty = "tessivoHwnd";

std::map<std::string, ui::WidgetFactory>& Factories() {
  static std::map<std::string, ui::WidgetFactory> factories;
  return factories;
}

std::string WndWidgetUpper(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

UINT KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  UINT flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

}  // namespace

namespace ui {

HWND WidgetWindow(const QWidget* widget) {
  if (!widget) return nullptr;
  const QVariant v = widget->property(kHwndProperty);
  return v.isValid() ? reinterpret_cast<HWND>(v.value<qulonglong>()) : nullptr;
}

void DetachWidget(QWidget* widget) {
  if (widget) widget->setProperty(kHwndProperty, QVariant());
}

void RegisterWidgetFactory(const char* className, WidgetFactory factory) {
  if (className) Factories()[WndWidgetUpper(className)] = factory;
}

void KeepInFrontOfOwner(QWidget* widget, HWND owner) {
  const WndRecord* r = Find(owner);
  if (!widget || !widget->isWindow() || !r || !r->widget) return;
  QWidget* ownerWindow = r->widget->window();
  if (ownerWindow == widget) return;
  // The toolkit names the owner itself when it makes the window; this
  // keeps a window made before its owner had one in step. Nothing is made
  // here: toolkit windows made early cannot be moved into other windows.
  QWindow* handle = widget->windowHandle();
  QWindow* ownerHandle = ownerWindow->windowHandle();
  if (handle && ownerHandle && handle->transientParent() != ownerHandle) handle->setTransientParent(ownerHandle);
}

void MakeModalFor(QWidget* widget, HWND owner) {
  if (!widget || !widget->isWindow()) return;
  if (!widget->isVisible()) widget->setWindowModality(Qt::WindowModal);
  KeepInFrontOfOwner(widget, owner);
}

QWidget* CreateWidgetFor(WndRecord& record, QWidget* parent, Qt::WindowFlags flags) {
  QWidget* widget = nullptr;
  auto it = Factories().find(WndWidgetUpper(record.windowClass.name));
  if (it != Factories().end() && it->second) widget = it->second(record.hwnd, parent, flags);
  if (!widget) widget = new WndWidget(record.hwnd, parent, flags);
  widget->setAcceptDrops((record.exStyle & WS_EX_ACCEPTFILES) != 0);
  widget->setProperty(kHwndProperty, QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<quintptr>(record.hwnd))));
  return widget;
}

void TranslateMouseEvent(HWND window, QWidget* widget, QMouseEvent* event) {
  if (!window) return;
  UINT message = WM_MOUSEMOVE;
  const bool press = event->type() == QEvent::MouseButtonPress;
  const bool release = event->type() == QEvent::MouseButtonRelease;
  const bool dbl = event->type() == QEvent::MouseButtonDblClick;
  if (press || release || dbl) {
    switch (event->button()) {
      case Qt::LeftButton: message = press ? WM_LBUTTONDOWN : (release ? WM_LBUTTONUP : WM_LBUTTONDBLCLK); break;
      case Qt::RightButton: message = press ? WM_RBUTTONDOWN : (release ? WM_RBUTTONUP : WM_RBUTTONDBLCLK); break;
      case Qt::MiddleButton: message = press ? WM_MBUTTONDOWN : (release ? WM_MBUTTONUP : WM_MBUTTONDBLCLK); break;
      default: return;
    }
  }
  const QPoint at = event->position().toPoint();
  HWND physical = window;
  POINT local{at.x(), at.y()};
  bool outsideWindows = false;
  POINT outsideAt{0, 0};
  if (!widget->rect().contains(at)) {
    // The toolkit keeps sending to the pressed widget; find the window
    // really under the pointer for leave tracking.
    RECT frame;
    GetWindowRect(window, &frame);
    const POINT screen{local.x + frame.left, local.y + frame.top};
    if (HWND under = WindowFromPoint(screen)) {
      physical = under;
      GetWindowRect(under, &frame);
      local = POINT{screen.x - frame.left, screen.y - frame.top};
    } else {
      outsideWindows = true;
      outsideAt = screen;
    }
  }
  RouteMouse(physical, message, local, KeyFlags(event->buttons(), event->modifiers()));
  // Out of every window of ours, over another program or the desktop: the
  // toolkit's own leave waits for the button to come up, but a drag must
  // learn now that it left, with the pointer already where it went.
  if (outsideWindows) PointerOutsideWindows(outsideAt);
}

void TranslateWheelEvent(HWND window, QWheelEvent* event) {
  if (!window) return;
  const WndRecord* r = Find(window);
  if (!r) return;
  const QPoint local = event->position().toPoint() - QPoint(r->client.left, r->client.top);
  const QPoint angle = event->angleDelta();
  const bool horizontal = angle.y() == 0 && angle.x() != 0;
  // Eighths of a degree, as the toolkit counts them, are the platform's units too.
  DeliverMouse(window, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, POINT{local.x(), local.y()},
               KeyFlags(event->buttons(), event->modifiers()), horizontal ? angle.x() : angle.y());
}

namespace {

// What the user typed, in the text's code page. A character the code page
// cannot hold would come out as something else: it is refused, and the
// user hears so.
std::string TypedTextInCodePage(const QString& text) {
  bool unheld = false;
  std::string chars = Utf16ToCodePage(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())), CP_ACP,
      &unheld);
  if (unheld || chars.empty()) {
    chars.clear();
    MessageBeep(MB_OK);
  }
  return chars;
}

}  // namespace

void TranslateKeyEvent(HWND window, QKeyEvent* event) {
  const bool press = event->type() == QEvent::KeyPress;
  const Qt::KeyboardModifiers mods = event->modifiers();
  const int key = event->key();
  UINT vk = QtKeyToVirtualKey(key, (mods & Qt::KeypadModifier) != 0);
  // The toolkit names a character key without a code of ours by its
  // character (below the special keys); its character still counts.
  const bool characterKey = !event->text().isEmpty() || (key > 0 && key < Qt::Key_Escape);
  if (!vk && characterKey) vk = VK_PACKET;
  if (!window) {
    // The window the key went down in is gone (Escape closed a dialog):
    // the release still ends the key, or it would read as held from now on.
    if (!press && vk) NoteKeyReleased(vk);
    return;
  }
  if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt) {
    SetModifierState(mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier);
  }
  if (!vk) return;
  std::string chars;
  if (press && !event->text().isEmpty()) chars = TypedTextInCodePage(event->text());
  DeliverKey(window, press, vk, event->isAutoRepeat(), chars);
}

void TranslateInputMethodEvent(HWND window, QInputMethodEvent* event) {
  // Only the finished text counts: a dead key followed by its letter, or
  // what an input method composed, arrives here instead of as keys.
  if (!window || event->commitString().isEmpty()) return;
  const std::string chars = TypedTextInCodePage(event->commitString());
  if (!chars.empty()) DeliverComposedText(window, chars);
}

void TranslateLeave(HWND window) {
  if (window) PointerLeft(window);
}

}  // namespace ui

WndWidget::WndWidget(HWND window, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setProperty(kHwndProperty, QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<quintptr>(window))));
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Every window gets composed characters (dead keys, compose sequences,
  // input methods) as messages, as the platform's key translation gave
  // them to any window.
  setAttribute(Qt::WA_InputMethodEnabled);
}

void WndWidget::paintEvent(QPaintEvent*) {
  const HWND window = ui::WidgetWindow(this);
  ui::WndRecord* r = ui::Find(window);
  if (!r) return;
  QWidget* outer = ui::g_paintingWidget;
  ui::g_paintingWidget = this;
  // Something moved off a client area whose pixels were let go: it is all
  // painted again before any of it is shown.
  if (r->surfaceLost) ui::RestoreSurface(*r, false);
  if (!r->update.IsEmpty() || r->ncDirty) ui::PaintWindowNow(*r);
  ui::g_paintingWidget = outer;
  if (!(r = ui::Find(window))) return;
  QPainter painter(this);
  auto show = [&painter](const GdiSurface& surface, int x, int y) {
    if (surface.width == 0 || surface.height == 0) return;
    const QImage image(reinterpret_cast<const uchar*>(surface.pixels.data()), surface.width, surface.height,
                       surface.width * 4, QImage::Format_RGB32);
    painter.drawImage(x, y, image);
  };
  if (r->frame && r->HasNonClient()) show(*r->frame, 0, 0);
  if (!r->surface) {
    // Under children that cover it whole a client area not yet drawn on
    // stays without pixels of its own.
    if (ui::ClientCovered(*r)) return;
    ui::MakeSurface(*r);
  }
  if (r->surface->width == 0) return;
  show(*r->surface, r->client.left, r->client.top);
  painter.translate(r->client.left, r->client.top);
  RECT caret;
  if (ui::CaretRect(window, &caret)) {
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(caret.left, caret.top, caret.right - caret.left, caret.bottom - caret.top, Qt::white);
  }
}

void WndWidget::mousePressEvent(QMouseEvent* event) { ui::TranslateMouseEvent(ui::WidgetWindow(this), this, event); }
void WndWidget::mouseReleaseEvent(QMouseEvent* event) { ui::TranslateMouseEvent(ui::WidgetWindow(this), this, event); }
void WndWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  ui::TranslateMouseEvent(ui::WidgetWindow(this), this, event);
}
void WndWidget::mouseMoveEvent(QMouseEvent* event) { ui::TranslateMouseEvent(ui::WidgetWindow(this), this, event); }
void WndWidget::wheelEvent(QWheelEvent* event) { ui::TranslateWheelEvent(ui::WidgetWindow(this), event); }
void WndWidget::keyPressEvent(QKeyEvent* event) { ui::TranslateKeyEvent(ui::WidgetWindow(this), event); }
void WndWidget::keyReleaseEvent(QKeyEvent* event) { ui::TranslateKeyEvent(ui::WidgetWindow(this), event); }
void WndWidget::inputMethodEvent(QInputMethodEvent* event) {
  ui::TranslateInputMethodEvent(ui::WidgetWindow(this), event);
}
void WndWidget::leaveEvent(QEvent*) { ui::TranslateLeave(ui::WidgetWindow(this)); }

void WndWidget::resizeEvent(QResizeEvent*) {
  // Only sizes the user gave the window matter; ours are in the table already.
  const HWND window = ui::WidgetWindow(this);
  ui::WndRecord* r = ui::Find(window);
  if (!r || (r->Width() == width() && r->Height() == height())) return;
  SetWindowPos(window, nullptr, 0, 0, width(), height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WndWidget::moveEvent(QMoveEvent*) {
  const HWND window = ui::WidgetWindow(this);
  ui::WndRecord* r = ui::Find(window);
  // The client area's position, not the frame's the window manager adds.
  const QPoint client = geometry().topLeft();
  if (!r || !isWindow() || (r->rect.left == client.x() && r->rect.top == client.y())) return;
  SetWindowPos(window, nullptr, client.x(), client.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// The local files a drag carries, as the program's paths; other data is
// for the drop targets of the data-exchange layer.
std::vector<CString> DraggedLocalFiles(const QMimeData* data) {
  std::vector<CString> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(PathFromNative(url.toLocalFile().toStdString()));
  }
  return paths;
}

}  // namespace

// Entering is moving for the first time.
void WndWidget::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

// A window that takes dropped files takes them first; otherwise the drop
// target registered for the window (or an ancestor) is asked.
void WndWidget::dragMoveEvent(QDragMoveEvent* event) {
  const HWND window = ui::WidgetWindow(this);
  if (ui::DropFilesTarget(window) && !DraggedLocalFiles(event->mimeData()).empty())
    event->acceptProposedAction();
  else if (!ole::SystemDragOver(window, event))
    event->ignore();
}

void WndWidget::dragLeaveEvent(QDragLeaveEvent*) { ole::SystemDragLeave(ui::WidgetWindow(this)); }

void WndWidget::dropEvent(QDropEvent* event) {
  const HWND window = ui::WidgetWindow(this);
  const ui::WndRecord* r = ui::Find(window);
  if (r == nullptr) return event->ignore();
  const QPoint at = event->position().toPoint() - QPoint(r->client.left, r->client.top);
  const std::vector<CString> files = DraggedLocalFiles(event->mimeData());
  if (ui::DropFilesTarget(window) && !files.empty() && ui::DeliverDroppedFiles(window, POINT{at.x(), at.y()}, files))
    event->acceptProposedAction();
  else if (!ole::SystemDrop(window, event))
    event->ignore();
}

void WndWidget::closeEvent(QCloseEvent* event) {
  // The window decides: WM_CLOSE destroys it unless a handler says otherwise.
  event->ignore();
  if (HWND window = ui::WidgetWindow(this)) PostMessage(window, WM_CLOSE, 0, 0);
}

bool WndWidget::focusNextPrevChild(bool) { return false; }
