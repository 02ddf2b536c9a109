// Drags across the border of this process through the toolkit's drag and
// drop.
#include "platform/ui/framework/ole/SystemDrag.h"

#include <memory>

#include "platform/ui/CWnd.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/COleDropSource.h"
#include "platform/ui/framework/ole/COleDropTarget.h"
#include "platform/ui/framework/ole/OleClipboard.h"

// The toolkit's headers come after the OLE types, whose members' names its
// keywords would take.
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

namespace ole {

namespace {

// The program's own effects (16 and up) travel through the toolkit as a
// copy (16, 64) or a move (32, 128).
constexpr DROPEFFECT kOwnCopy = 16;
constexpr DROPEFFECT kOwnMove = 32;
constexpr DROPEFFECT kOwnCopyLink = 64;
constexpr DROPEFFECT kOwnMoveLink = 128;

// One drag over this process's targets: the target it is over and the
// data read for it.
struct Session {
  HWND window = nullptr;
  COleDropTarget* target = nullptr;
  const QMimeData* mime = nullptr;
  COleDataObject data;
  DROPEFFECT last = DROPEFFECT_NONE;
};
std::unique_ptr<Session> g_session;

// While this process runs a drag through the toolkit: its drop source, and
// what one of its own targets carried out.
COleDropSource* g_dropSource = nullptr;
bool g_droppedHere = false;
DROPEFFECT g_doneHere = DROPEFFECT_NONE;

COleDropTarget* TargetOf(HWND window, HWND* holder) {
  for (HWND at = window; at != nullptr; at = GetParent(at)) {
    if (COleDropTarget* target = COleDropTarget::FromHandle(at)) {
      *holder = at;
      return target;
    }
  }
  *holder = nullptr;
  return nullptr;
}

DWORD KeyStateOf(const QDropEvent& event) {
  DWORD state = 0;
  const Qt::MouseButtons buttons = event.buttons();
  if (buttons & Qt::LeftButton) state |= MK_LBUTTON;
  if (buttons & Qt::RightButton) state |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) state |= MK_MBUTTON;
  const Qt::KeyboardModifiers keys = event.modifiers();
  if (keys & Qt::ShiftModifier) state |= MK_SHIFT;
  if (keys & Qt::ControlModifier) state |= MK_CONTROL;
  if (keys & Qt::AltModifier) state |= MK_ALT;
  return state;
}

DROPEFFECT EffectsOf(Qt::DropActions actions) {
  DROPEFFECT effects = DROPEFFECT_NONE;
  if (actions & Qt::CopyAction) effects |= DROPEFFECT_COPY;
  if (actions & Qt::MoveAction) effects |= DROPEFFECT_MOVE;
  if (actions & Qt::LinkAction) effects |= DROPEFFECT_LINK;
  return effects;
}

Qt::DropActions ActionsOf(DWORD effects) {
  Qt::DropActions actions;
  if (effects & (DROPEFFECT_COPY | kOwnCopy | kOwnCopyLink)) actions |= Qt::CopyAction;
  if (effects & (DROPEFFECT_MOVE | kOwnMove | kOwnMoveLink)) actions |= Qt::MoveAction;
  if (effects & DROPEFFECT_LINK) actions |= Qt::LinkAction;
  return actions;
}

// The action that stands for an effect, among those the drag allows.
Qt::DropAction ActionOf(DROPEFFECT effect, Qt::DropActions possible) {
  Qt::DropAction wanted = Qt::IgnoreAction;
  if (effect & (DROPEFFECT_MOVE | kOwnMove | kOwnMoveLink))
    wanted = Qt::MoveAction;
  else if (effect & (DROPEFFECT_COPY | kOwnCopy | kOwnCopyLink))
    wanted = Qt::CopyAction;
  else if (effect & DROPEFFECT_LINK)
    wanted = Qt::LinkAction;
  if (wanted == Qt::IgnoreAction || (possible & wanted)) return wanted;
  for (Qt::DropAction other : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
    if (possible & other) return other;
  return Qt::IgnoreAction;
}

CPoint ClientPointOf(HWND window, const QDropEvent& event) {
  const ui::WndRecord* record = ui::Find(window);
  const QPoint at = event.position().toPoint();
  POINT point{at.x(), at.y()};
  if (record != nullptr) {
    point.x -= record->client.left;
    point.y -= record->client.top;
  }
  return CPoint(point.x, point.y);
}

void EndSession() {
  if (g_session == nullptr) return;
  std::unique_ptr<Session> session = std::move(g_session);
  if (session->target != nullptr && COleDropTarget::FromHandle(session->window) == session->target)
    session->target->OnDragLeave(CWnd::FromHandle(session->window));
}

// The point in the target window's client coordinates.
CPoint TargetPoint(HWND from, HWND to, CPoint point) {
  POINT screen{point.x, point.y};
  ClientToScreen(from, &screen);
  ScreenToClient(to, &screen);
  return CPoint(screen.x, screen.y);
}

}  // namespace

bool SystemDragOver(HWND window, QDropEvent* event) {
  HWND holder = nullptr;
  COleDropTarget* target = TargetOf(window, &holder);
  const DWORD keyState = KeyStateOf(*event);
  // Back over this process's windows, the drag's own source may end it
  // (a selection dragged back over the view it came from goes on as the
  // view's own drag).
  if (g_dropSource != nullptr && g_dropSource->QueryContinueDrag(FALSE, keyState) == DRAGDROP_S_CANCEL) {
    EndSession();
    QDrag::cancel();
    return false;
  }
  if (target == nullptr) {
    EndSession();
    return false;
  }
  const CPoint point = TargetPoint(window, holder, ClientPointOf(window, *event));
  if (g_session == nullptr || g_session->target != target || g_session->window != holder ||
      g_session->mime != event->mimeData()) {
    EndSession();
    COleDataSource* reader = ReadDraggedData(event->mimeData());
    if (reader == nullptr) return false;
    g_session = std::make_unique<Session>();
    g_session->window = holder;
    g_session->target = target;
    g_session->mime = event->mimeData();
    g_session->data.Attach(reader, TRUE);
    reader->InternalRelease();
    g_session->last = target->OnDragEnter(CWnd::FromHandle(holder), &g_session->data, keyState, point);
  } else {
    g_session->last = target->OnDragScroll(CWnd::FromHandle(holder), keyState, point);
    if (g_session->last == DROPEFFECT_NONE)
      g_session->last = target->OnDragOver(CWnd::FromHandle(holder), &g_session->data, keyState, point);
  }
  const Qt::DropAction action = ActionOf(g_session->last, event->possibleActions());
  if (action == Qt::IgnoreAction) {
    // A target may answer only from the first move on (another program's
    // data waits for it); an entry the toolkit saw refused would get no
    // moves at all.
    if (event->type() == QEvent::DragEnter)
      event->accept();
    else
      event->ignore();
    return true;
  }
  event->setDropAction(action);
  event->accept();
  return true;
}

void SystemDragLeave(HWND) { EndSession(); }

bool SystemDrop(HWND window, QDropEvent* event) {
  if (!SystemDragOver(window, event) || g_session == nullptr) return false;
  std::unique_ptr<Session> session = std::move(g_session);
  if (session->last == DROPEFFECT_NONE) {
    session->target->OnDragLeave(CWnd::FromHandle(session->window));
    event->ignore();
    return true;
  }
  CWnd* dropWindow = CWnd::FromHandle(session->window);
  const CPoint point = TargetPoint(window, session->window, ClientPointOf(window, *event));
  const DROPEFFECT allowed = EffectsOf(event->possibleActions());
  DROPEFFECT done = session->target->OnDropEx(dropWindow, &session->data, session->last, allowed, point);
  if (done == static_cast<DROPEFFECT>(-1))
    done = session->target->OnDrop(dropWindow, &session->data, session->last, point) ? session->last : DROPEFFECT_NONE;
  if (g_dropSource != nullptr) {
    g_droppedHere = true;
    g_doneHere = done;
  }
  const Qt::DropAction action = ActionOf(done, event->possibleActions());
  if (action == Qt::IgnoreAction) {
    event->ignore();
  } else {
    event->setDropAction(action);
    event->accept();
  }
  return true;
}

bool HasDropTarget(HWND window) { return COleDropTarget::FromHandle(window) != nullptr; }

bool CanRunSystemDrag() {
  if (UiTestDriver::IsDriving()) return false;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

DWORD RunSystemDrag(COleDataSource* source, COleDropSource* dropSource, DWORD okEffects) {
  if (source == nullptr || !CanRunSystemDrag()) return DROPEFFECT_NONE;
  // The toolkit wants an object of the dragging side: the window that
  // holds the pointer, else any window of this process.
  QObject* owner = nullptr;
  if (const ui::WndRecord* record = ui::Find(GetCapture())) owner = record->widget;
  if (owner == nullptr) owner = QGuiApplication::focusObject();
  if (owner == nullptr) owner = QCoreApplication::instance();
  auto* drag = new QDrag(owner);
  drag->setMimeData(DragMimeData(source));
  // Another program takes a copy unless the user asks for more: a move
  // would delete what the user only showed to the other program.
  const Qt::DropActions actions = ActionsOf(okEffects);
  if (!actions) {
    drag->deleteLater();
    return DROPEFFECT_NONE;
  }
  const Qt::DropAction preferred = (actions & Qt::CopyAction) ? Qt::CopyAction : Qt::MoveAction;
  COleDropSource* previousSource = g_dropSource;
  g_dropSource = dropSource;
  g_droppedHere = false;
  g_doneHere = DROPEFFECT_NONE;
  const Qt::DropAction result = drag->exec(actions, preferred);
  g_dropSource = previousSource;
  if (g_droppedHere) return g_doneHere;
  switch (result) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction: return DROPEFFECT_MOVE;
    case Qt::LinkAction: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
  }
}

}  // namespace ole
