// The multimedia-timer callbacks that scroll a map view while an OLE drag
// hovers near its edge. The library bar runs timers of its own.
#include "app/shell/CPlexarApp.h"
#include "document/DragScrollTarget.h"
#include "platform/ui/Timers.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/FrameworkLiveness.h"
#include "view/interaction/MapViewDragScroll.h"

namespace {

CPlexarApp* Application() { return dynamic_cast<CPlexarApp*>(AfxGetApp()); }

// The map view the drag hovers over, while it still exists.
IDragScrollTarget* DragTargetView() {
  CPlexarApp* app = Application();
  CMapDragState* drag = app != nullptr ? app->GetMapDragState() : nullptr;
  if (drag == nullptr || drag->hoverView == nullptr || !AfxIsWindowObjectAlive(drag->hoverView)) return nullptr;
  if (auto* target = dynamic_cast<IDragScrollTarget*>(drag->hoverView)) return target;
  return MapViewDragScrollTarget(drag->hoverView);
}

// The timers run on the user-interface thread, so the target cannot go
// while it is stepped. A timer whose target is gone stops rather than tick
// on for nothing.
void Step(UINT timerId, IDragScrollTarget* target, bool periodic, int delayFlag) {
  if (target == nullptr) {
    timeKillEvent(timerId);
    return;
  }
  if (periodic) {
    target->OnDragScrollTick();
  } else {
    target->OnDragScrollDelay(delayFlag);
  }
}

}  // namespace

void OnViewDragScrollTick(UINT timerId, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  Step(timerId, DragTargetView(), true, 0);
}

void OnViewDragScrollDelay(UINT timerId, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  Step(timerId, DragTargetView(), false, 1);
}
