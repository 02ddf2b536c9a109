// The test driver: toolkit events sent to the windows' widgets.
#include "platform/base/Clock.h"
#include "platform/ui/UiTestDriver.h"
// Before the toolkit's headers, whose keywords clash with names it uses.
#include "platform/ui/framework/ole/OleClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <map>

#include "platform/base/CodePage.h"
#include "platform/gdi/GdiRaster.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Timers.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WndWidget.h"

namespace {

// Plays the user for tests: calls become toolkit events for the widget behind a window handle, so
// input passes through the toolkit's own event handling. A driver puts its own clock in place of
// the program's, and Advance moves it from one timer to the next. Prompt answers, message box
// looks and drag steps wait in queues shared by the whole process, where the Next functions take
// them in the order they were added. Other methods read back what a window holds or shows.
constexpr UINT kAlt = 0x20;

// These outlive every driver, a driver held in a static among them (a fuzz
// target's, destroyed at exit after statics made later): they are never
// destroyed.
std::map<UiTestDriver::Prompt, std::deque<UiTestDriver::Answer>>& Answers() {
  static auto* answers = new std::map<UiTestDriver::Prompt, std::deque<UiTestDriver::Answer>>;
  return *answers;
}

std::deque<UiTestDriver::BoxLook>& BoxLooks() {
  static auto* looks = new std::deque<UiTestDriver::BoxLook>;
  return *looks;
}

std::deque<std::function<void()>>& DragSteps() {
  static auto* steps = new std::deque<std::function<void()>>;
  return *steps;
}

int& DriverCount() {
  static int count = 0;
  return count;
}

QWidget* WidgetOf(HWND window) {
  ui::WndRecord* r = ui::Find(window);
  return r ? r->widget : nullptr;
}

// Anything but Right and Middle counts as the left button.
Qt::MouseButton QtButton(UiTestDriver::Button button) {
  switch (button) {
    case UiTestDriver::Button::Right: return Qt::RightButton;
    case UiTestDriver::Button::Middle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
  }
}

Qt::KeyboardModifiers QtModifiers(UINT flags) {
  Qt::KeyboardModifiers m;
  if (flags & MK_SHIFT) m |= Qt::ShiftModifier;
  if (flags & MK_CONTROL) m |= Qt::ControlModifier;
  if (flags & kAlt) m |= Qt::AltModifier;
  return m;
}

Qt::MouseButtons HeldButtons(UINT flags) {
  Qt::MouseButtons b;
  if (flags & MK_LBUTTON) b |= Qt::LeftButton;
  if (flags & MK_RBUTTON) b |= Qt::RightButton;
  if (flags & MK_MBUTTON) b |= Qt::MiddleButton;
  return b;
}

// A client-area point in the coordinates of the widget, which covers the
// whole window.
QPointF WidgetPoint(HWND window, POINT point) {
  RECT frame{0, 0, 0, 0};
  POINT client{0, 0};
  GetWindowRect(window, &frame);
  ClientToScreen(window, &client);
  // Adds the offset of the client area inside the window. With the window's left edge at 100 and
  // its client area starting at 104, client x 10 becomes widget x 14.
  return QPointF(point.x + client.x - frame.left, point.y + client.y - frame.top);
}

// The event is sent, not posted, so the widget has handled it when this returns. The buttons held
// come from the held argument; keyFlags supplies just the modifiers. A handle without a widget is
// ignored.
void SendMouse(HWND window, QEvent::Type type, POINT point, Qt::MouseButton button, Qt::MouseButtons held,
               UINT keyFlags) {
  QWidget* w = WidgetOf(window);
  if (!w) return;
  const QPointF local = WidgetPoint(window, point);
  QMouseEvent event(type, local, w->mapToGlobal(local), button, held, QtModifiers(keyFlags));
  QApplication::sendEvent(w, &event);
}

// The character a key makes on the US layout, for keys that make one.
std::string KeyText(UINT vk, bool shift) {
  // Letter key codes are the capital letters' codes, and adding 32 gives the small letter: 65
  // becomes 97, 'a'.
  if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(shift ? vk : vk + 32));
  // A digit with Shift falls through to the empty string, so no shifted symbol is produced.
  if (vk >= '0' && vk <= '9' && !shift) return std::string(1, static_cast<char>(vk));
  switch (vk) {
    case VK_SPACE: return " ";
    case VK_RETURN: return "\r";
    case VK_BACK: return "\b";
    case VK_TAB: return "\t";
    case VK_ESCAPE: return "\x1b";
    default: return "";
  }
}

}  // namespace

UiTestDriver::UiTestDriver() {
  // The answers are made before any driver, so that a driver kept until the
  // program exits still finds them when it goes.
  Answers();
  ++DriverCount();
  ui::EnsureUiApplication();
  // Kept so that the destructor can put it back: m_clock is a member and must not stay installed
  // after the driver is gone. Drivers that overlap have to end in the reverse order of their
  // making.
  m_previousClock = AfxSetClock(&m_clock);
}

UiTestDriver::~UiTestDriver() {
  AfxSetClock(m_previousClock);
  ole::HoldClipboardElsewhere(false);
  // The queues outlive the driver, so steps left unused would otherwise be played to the next one.
  // They are shared, so this also empties what another living driver has queued.
  Answers().clear();
  BoxLooks().clear();
  DragSteps().clear();
  --DriverCount();
}

// Replaces the clipboard's content with one object that holds the given forms, as pairs of MIME
// type and raw bytes.
void UiTestDriver::OfferForeignClipboard(const std::vector<std::pair<std::string, std::string>>& forms) {
  auto* data = new QMimeData;
  for (const auto& [mime, bytes] : forms)
    data->setData(QString::fromStdString(mime), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // The clipboard takes ownership of the data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

void UiTestDriver::HoldClipboard(bool held) { ole::HoldClipboardElsewhere(held); }

// A move names no button of its own; buttons held during it come from the MK_ button bits in
// keyFlags.
void UiTestDriver::MouseMove(HWND window, POINT point, UINT keyFlags) {
  SendMouse(window, QEvent::MouseMove, point, Qt::NoButton, HeldButtons(keyFlags), keyFlags | m_modifiers);
}

// The toolkit counts the pressed button among those held during its own press, so it is added even
// when keyFlags lacks it.
void UiTestDriver::MouseDown(HWND window, POINT point, Button button, UINT keyFlags) {
  SendMouse(window, QEvent::MouseButtonPress, point, QtButton(button), HeldButtons(keyFlags) | QtButton(button),
            keyFlags | m_modifiers);
}

// The released button is taken out of the held ones. With MK_LBUTTON and MK_RBUTTON given,
// releasing the right button reports the left as still down.
void UiTestDriver::MouseUp(HWND window, POINT point, Button button, UINT keyFlags) {
  SendMouse(window, QEvent::MouseButtonRelease, point, QtButton(button), HeldButtons(keyFlags) & ~QtButton(button),
            keyFlags | m_modifiers);
}

void UiTestDriver::Click(HWND window, POINT point, Button button, UINT keyFlags) {
  MouseDown(window, point, button, keyFlags);
  MouseUp(window, point, button, keyFlags);
}

// The order is press, release, double-click, release: the toolkit's double-click event stands in
// for the second press.
void UiTestDriver::DoubleClick(HWND window, POINT point, Button button, UINT keyFlags) {
  Click(window, point, button, keyFlags);
  SendMouse(window, QEvent::MouseButtonDblClick, point, QtButton(button), HeldButtons(keyFlags) | QtButton(button),
            keyFlags | m_modifiers);
  MouseUp(window, point, button, keyFlags);
}

void UiTestDriver::Wheel(HWND window, POINT point, int delta, UINT keyFlags) {
  QWidget* w = WidgetOf(window);
  if (!w) return;
  const QPointF local = WidgetPoint(window, point);
  // The delta goes in as the vertical angle, in eighths of a degree, so 120 is one notch of a
  // usual wheel. The pixel delta stays empty.
  QWheelEvent event(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), HeldButtons(keyFlags),
                    QtModifiers(keyFlags | m_modifiers), Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &event);
}

bool UiTestDriver::DropFiles(HWND window, POINT point, const std::vector<std::string>& nativePaths) {
  QWidget* w = WidgetOf(window);
  if (!w) return false;
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : nativePaths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
  data.setUrls(urls);
  const QPoint local = WidgetPoint(window, point).toPoint();
  QDragEnterEvent enter(local, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  // A widget that refuses the enter event gets no drop, as in a real drag.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(local), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &drop);
  // Lets messages posted by the drop handler run, so that the caller sees their effects on return.
  PumpMessages();
  return drop.isAccepted();
}

void UiTestDriver::MouseLeave(HWND window) {
  if (QWidget* w = WidgetOf(window)) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
  }
}

void UiTestDriver::SendKey(HWND window, UINT virtualKey, bool press, const std::string& text) {
  // A user's next key comes after the characters of the last one were
  // delivered: what those queued goes first.
  PumpMessages();
  // Looked up after the pump, because a message delivered there may have moved the focus. The
  // window passed in counts only when nothing has the focus.
  HWND target = GetFocus() ? GetFocus() : window;
  QWidget* w = WidgetOf(target);
  if (!w) return;
  Qt::KeyboardModifiers mods = QtModifiers(m_modifiers);
  // The toolkit tells keypad keys from their twins by this modifier; the range covers the keypad's
  // digits and operators.
  if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_DIVIDE) mods |= Qt::KeypadModifier;
  const std::u16string wide = CodePageToUtf16(text, CP_ACP);
  const QString qtext = QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
  // A release carries no text, so the character arrives once, with the press.
  QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, ui::VirtualKeyToQtKey(virtualKey), mods,
                  MapVirtualKey(virtualKey, MAPVK_VK_TO_VSC), virtualKey, 0, press ? qtext : QString());
  QApplication::sendEvent(w, &event);
}

// Modifiers are recorded before the event is sent, so the press of Shift itself already carries
// Shift. They stay set for later key and mouse events until KeyUp clears them.
void UiTestDriver::KeyDown(HWND window, UINT virtualKey) {
  if (virtualKey == VK_SHIFT) m_modifiers |= MK_SHIFT;
  if (virtualKey == VK_CONTROL) m_modifiers |= MK_CONTROL;
  if (virtualKey == VK_MENU) m_modifiers |= kAlt;
  std::string text;
  // With Alt (and without Control) the key's character comes as WM_SYSCHAR.
  if (!(m_modifiers & MK_CONTROL)) text = KeyText(virtualKey, m_modifiers & MK_SHIFT);
  if ((m_modifiers & MK_CONTROL) && virtualKey >= 'A' && virtualKey <= 'Z') {
    // Control with a letter makes a control character: for C, 67 - 65 + 1 = 3.
    text = std::string(1, static_cast<char>(virtualKey - 'A' + 1));
  }
  SendKey(window, virtualKey, true, text);
}

void UiTestDriver::KeyUp(HWND window, UINT virtualKey) {
  // Sent before the modifier is cleared, so the release of a modifier key still carries it.
  SendKey(window, virtualKey, false, "");
  if (virtualKey == VK_SHIFT) m_modifiers &= ~MK_SHIFT;
  if (virtualKey == VK_CONTROL) m_modifiers &= ~MK_CONTROL;
  if (virtualKey == VK_MENU) m_modifiers &= ~kAlt;
}

void UiTestDriver::KeyUpAfterItsWindowCloses(UINT virtualKey, const std::function<void()>& close) {
  // Taken before close runs, since closing may move the focus. The pointer turns null if the
  // widget is deleted, and then no release is sent.
  QPointer<QWidget> widget = WidgetOf(GetFocus());
  close();
  if (widget.isNull()) return;
  QKeyEvent event(QEvent::KeyRelease, ui::VirtualKeyToQtKey(virtualKey), QtModifiers(m_modifiers),
                  MapVirtualKey(virtualKey, MAPVK_VK_TO_VSC), virtualKey, 0, QString());
  // Goes straight to the old widget without pumping or looking up the focus again, unlike SendKey.
  QApplication::sendEvent(widget, &event);
}

// The press and release carry no modifiers, text or native key codes, and m_modifiers stays as it
// was.
void UiTestDriver::TapAltGr(HWND window) {
  PumpMessages();
  HWND target = GetFocus() ? GetFocus() : window;
  QWidget* w = WidgetOf(target);
  if (!w) return;
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent event(type, Qt::Key_AltGr, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
  }
}

void UiTestDriver::PressKey(HWND window, UINT virtualKey) {
  KeyDown(window, virtualKey);
  KeyUp(window, virtualKey);
}

// Each byte is one ANSI character, sent as a press and a release. A null text types nothing.
void UiTestDriver::TypeText(HWND window, const char* text) {
  for (const char* p = text; p && *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    UINT vk = 0;
    // Key codes use the capitals: 'a' is 97, so 97 - 32 = 65. 'a' and 'A' therefore share a key
    // and differ in their text alone; Shift is not pressed for the capital.
    if (c >= 'a' && c <= 'z') vk = c - 32;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) vk = c;
    if (c == ' ') vk = VK_SPACE;
    // Characters without a key of their own travel with the space bar's code.
    const UINT key = vk ? vk : VK_SPACE;
    SendKey(window, key, true, std::string(1, static_cast<char>(c)));
    SendKey(window, key, false, "");
  }
}

// The keys are posted, so the whole burst waits in the toolkit's queue before the first one is
// handled. TypeText, by contrast, pumps messages ahead of every key it sends.
void UiTestDriver::TypeBurst(HWND window, const std::string& utf8) {
  HWND target = GetFocus() ? GetFocus() : window;
  QWidget* w = WidgetOf(target);
  if (!w) return;
  // The display's keys go to the top-level window, which hands them on to
  // whatever has the focus when they come.
  QWidget* top = w->window();
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // Goes through UTF-16 units, so a character outside the basic plane is sent as two keys.
  for (const QChar c : text) {
    // The toolkit's codes for Latin letters and digits equal their capital character codes: 'a'
    // gives 0x41, Key_A.
    int key = c.toUpper().unicode();
    if (c == u'\r') key = Qt::Key_Return;
    const QString typed(c);
    // The queue owns posted events and deletes them, so they must come from the heap.
    QCoreApplication::postEvent(top, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, typed));
    QCoreApplication::postEvent(top, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, typed));
  }
}

void UiTestDriver::TypeComposed(HWND window, const std::string& utf8) {
  HWND target = GetFocus() ? GetFocus() : window;
  QWidget* w = WidgetOf(target);
  if (!w) return;
  // The toolkit composes only for a widget that says it takes composed
  // text; for any other the dead key is lost and the letter comes alone.
  QInputMethodQueryEvent query(Qt::ImEnabled);
  QCoreApplication::sendEvent(w, &query);
  if (!query.value(Qt::ImEnabled).toBool()) return;
  // Posted, so the text reaches the widget when the toolkit next processes its events, not before
  // this returns.
  auto* event = new QInputMethodEvent();
  event->setCommitString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  QCoreApplication::postEvent(w, event);
}

int UiTestDriver::Beeps() { return ui::BeepCount(); }

int UiTestDriver::Pump() { return PumpMessages(); }

// Stops at each due tick on the way, so that handlers see the time their timer was due. With a 30
// ms periodic timer set at 0, advancing by 100 stops at 30, 60 and 90 and ends at 100.
void UiTestDriver::Advance(std::uint64_t milliseconds) {
  const std::uint64_t end = m_clock.Milliseconds() + milliseconds;
  // Messages already waiting run at the old time first; timers they set count from there.
  Pump();
  for (;;) {
    std::uint64_t due = 0;
    // Asked anew in each round, since a handler may have set or killed timers. The loop relies on
    // Pump firing what is due, which moves or removes that due tick.
    if (!NextTimerDue(&due) || due > end) break;
    // A timer already late leaves the clock alone; the unsigned difference would wrap.
    if (due > m_clock.Milliseconds()) m_clock.Advance(due - m_clock.Milliseconds());
    Pump();
  }
  // Covers the rest after the last timer. The test is needed because a handler may itself have
  // moved the clock past the end.
  if (end > m_clock.Milliseconds()) m_clock.Advance(end - m_clock.Milliseconds());
  Pump();
}

CString UiTestDriver::WindowText(HWND window) const {
  ui::WndRecord* r = ui::Find(window);
  return r ? r->text : CString();
}

HWND UiTestDriver::WindowShownAt(POINT screen) {
  for (HWND top : ui::TopLevels()) {
    const ui::WndRecord* r = ui::Find(top);
    // Passes over hidden windows and those whose rectangle misses the point; the first top-level
    // window left decides the answer.
    if (!r || !r->widget || !(r->style & WS_VISIBLE) || !PtInRect(&r->rect, screen)) continue;
    const POINT origin = ui::WindowScreenOrigin(*r);
    const QWidget* shown = r->widget->childAt(QPoint(screen.x - origin.x, screen.y - origin.y));
    // Controls may hold widgets of the toolkit's own: their window is the nearest that is ours.
    while (shown && !ui::WidgetWindow(shown)) shown = shown->parentWidget();
    // Without a child at the point, the top-level window itself is the one shown there.
    return ui::WidgetWindow(shown ? shown : r->widget);
  }
  return nullptr;
}

COLORREF UiTestDriver::Pixel(HWND window, int x, int y) {
  // A surface let go under children is painted again, whether or not the
  // window is shown, so that it reads as it would had it been kept.
  std::shared_ptr<GdiSurface> held;  // not let go again by the paint that restores it
  if (ui::WndRecord* lost = ui::Find(window); lost && lost->surfaceLost) {
    ui::RestoreSurface(*lost, true);
    held = lost->surface;
    ui::PaintWindowNow(*lost);
  }
  Pump();
  // Looked up again because the pump may have destroyed the window.
  ui::WndRecord* r = ui::Find(window);
  if (r) ui::MakeSurface(*r);
  // An unknown window, a missing surface or a point outside it gives CLR_INVALID; the upper bounds
  // are exclusive.
  if (!r || !r->surface || x < 0 || y < 0 || x >= r->surface->width || y >= r->surface->height) return CLR_INVALID;
  return gdi::ToColorRef(r->surface->Row(y)[x]);
}

// Reads the pixels from the screen's copy of the top-level window, where Pixel reads the window's
// own surface. The result runs row by row from the top left, and is empty for a window that is not
// visible.
std::vector<COLORREF> UiTestDriver::ShownPixels(HWND window) {
  Pump();
  ui::WndRecord* r = ui::Find(window);
  if (!r || !r->widget || !r->widget->isVisible()) return {};
  QWidget* top = r->widget->window();
  // The grab below takes positions relative to the top-level window, so the client area's corner
  // is translated to it.
  const QPoint origin = r->widget->mapTo(top, QPoint(r->client.left, r->client.top));
  QScreen* screen = top->screen();
  if (screen == nullptr) return {};
  const QImage image = screen->grabWindow(top->winId(), origin.x(), origin.y(), r->ClientWidth(), r->ClientHeight())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  std::vector<COLORREF> pixels;
  // Sized from the grabbed image, whose pixel count can differ from the client area's on a scaled
  // screen.
  pixels.reserve(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) pixels.push_back(RGB(qRed(row[x]), qGreen(row[x]), qBlue(row[x])));
  }
  return pixels;
}

void UiTestDriver::AnswerNext(Prompt prompt, Answer answer) { Answers()[prompt].push_back(std::move(answer)); }

bool UiTestDriver::NextScriptedAnswer(Prompt prompt, Answer* answer) {
  // Looking up a prompt that was not scripted creates an empty queue, which then reads as no
  // answer.
  auto& queue = Answers()[prompt];
  if (queue.empty()) return false;
  if (answer) *answer = std::move(queue.front());
  queue.pop_front();
  return true;
}

// For a child window this describes the top-level window that holds it. An unknown handle gives a
// default ShownWindow.
UiTestDriver::ShownWindow UiTestDriver::ShownAs(HWND window) {
  const ui::WndRecord* r = ui::Find(window);
  return r && r->widget ? ui::ShownAsWidget(r->widget->window()) : ShownWindow{};
}

void UiTestDriver::ShowNextMessageBox(BoxLook look) { BoxLooks().push_back(std::move(look)); }

bool UiTestDriver::NextMessageBoxLook(BoxLook* look) {
  auto& queue = BoxLooks();
  if (queue.empty()) return false;
  if (look) *look = std::move(queue.front());
  queue.pop_front();
  return true;
}

// Nothing runs here: the step waits until NextDragStep hands it out.
void UiTestDriver::DuringDrag(std::function<void()> step) { DragSteps().push_back(std::move(step)); }

// Queues one move per point with the left button held. The steps capture this driver, so they must
// not run after it is gone; the destructor clears the queue.
void UiTestDriver::DragThrough(HWND window, const std::vector<POINT>& path, UINT keyFlags) {
  for (const POINT& point : path)
    DuringDrag([this, window, point, keyFlags] { MouseMove(window, point, MK_LBUTTON | keyFlags); });
}

void UiTestDriver::DragKey(HWND window, UINT virtualKey, bool down) {
  DuringDrag([this, window, virtualKey, down] {
    if (down)
      KeyDown(window, virtualKey);
    else
      KeyUp(window, virtualKey);
  });
}

void UiTestDriver::DragWait(std::uint64_t milliseconds) {
  // Timers that fall due in this time fire while the drag is still running.
  DuringDrag([this, milliseconds] { Advance(milliseconds); });
}

void UiTestDriver::DragRelease(HWND window, POINT point, UINT keyFlags) {
  DuringDrag([this, window, point, keyFlags] { MouseUp(window, point, Button::Left, keyFlags); });
}

bool UiTestDriver::NextDragStep(std::function<void()>* step) {
  auto& steps = DragSteps();
  if (steps.empty()) return false;
  if (step) *step = std::move(steps.front());
  // The step leaves the queue before the caller runs it, so it may queue further steps itself.
  steps.pop_front();
  return true;
}

bool UiTestDriver::IsDriving() { return DriverCount() > 0; }

namespace ui {

UiTestDriver::ShownWindow ShownAsWidget(QWidget* widget) {
  UiTestDriver::ShownWindow shown;
  // A null widget or a child gives the default description.
  if (!widget || !widget->isWindow()) return shown;
  const QRect frame = widget->frameGeometry();
  // A RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
  // itself: left 10 and width 100 give 110 here, not 109.
  shown.frame = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
  shown.managerFramed = !(widget->windowFlags() & Qt::FramelessWindowHint);
  shown.maximizeButton = shown.managerFramed && (widget->windowFlags() & Qt::WindowMaximizeButtonHint);
  const QWindow* handle = widget->windowHandle();
  // The toolkit makes the native window's handle late, so before that the modal and transient
  // fields keep their defaults.
  if (!handle) return shown;
  shown.modal = handle->modality() != Qt::NonModal;
  // The window manager hears of the transient parent of these kinds only.
  const Qt::WindowType type = handle->type();
  const bool transientKind = type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool || type == Qt::Popup;
  if (const QWindow* parent = transientKind ? handle->transientParent() : nullptr) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      // The parent is known by its toolkit window handle; finding the widget with the same handle
      // leads back to our window.
      if (top->windowHandle() == parent) {
        shown.transientFor = WidgetWindow(top);
        break;
      }
    }
  }
  return shown;
}

}  // namespace ui
