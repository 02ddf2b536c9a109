// Drop targets, registered per window.
#include "platform/ui/framework/ole/COleDropTarget.h"

#include <QWidget>

#include <map>

#include "platform/ui/CWnd.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/framework/CView.h"

// Keeps one process-wide map from window handle to drop target: Register fills it, Revoke takes
// entries out and FromHandle reads it. The map holds plain pointers and owns no target, so the
// destructor has to take its own entry out. The drag handlers keep no state between calls; they
// forward to the window when it is a CView and refuse otherwise.
IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

namespace {

std::map<HWND, COleDropTarget*>& Targets() {
  static std::map<HWND, COleDropTarget*> targets;
  return targets;
}

}  // namespace

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* window) {
  if (window == nullptr || window->GetSafeHwnd() == nullptr || m_hWnd != nullptr) return FALSE;
  // emplace leaves an existing entry alone. The members are set only after it succeeds, so a
  // refused target keeps a null m_hWnd and its own Revoke does nothing to the window's real
  // target.
  if (!Targets().emplace(window->GetSafeHwnd(), this).second) return FALSE;
  m_pWnd = window;
  m_hWnd = window->GetSafeHwnd();
  // Other programs' drags reach the window through its widget.
  if (ui::WndRecord* record = ui::Find(m_hWnd); record != nullptr && record->widget != nullptr)
    record->widget->setAcceptDrops(true);
  return TRUE;
}

void COleDropTarget::Revoke() {
  if (m_hWnd == nullptr) return;
  auto it = Targets().find(m_hWnd);
  if (it != Targets().end() && it->second == this) Targets().erase(it);
  // A window with WS_EX_ACCEPTFILES goes on accepting drops, since files dropped on it need the
  // same widget switch.
  if (ui::WndRecord* record = ui::Find(m_hWnd); record != nullptr && record->widget != nullptr)
    record->widget->setAcceptDrops((record->exStyle & WS_EX_ACCEPTFILES) != 0);
  m_hWnd = nullptr;
  m_pWnd = nullptr;
}

COleDropTarget* COleDropTarget::FromHandle(HWND window) {
  // An entry stays until Revoke, even when its window is destroyed first, so a dead handle is
  // turned away before the lookup.
  if (window == nullptr || !IsWindow(window)) return nullptr;
  auto it = Targets().find(window);
  return it != Targets().end() ? it->second : nullptr;
}

namespace {

CView* ViewOf(CWnd* window) { return dynamic_cast<CView*>(window); }

}  // namespace

DROPEFFECT COleDropTarget::OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) {
  CView* view = ViewOf(window);
  return view != nullptr ? view->OnDragEnter(data, keyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) {
  CView* view = ViewOf(window);
  return view != nullptr ? view->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
}

void COleDropTarget::OnDragLeave(CWnd* window) {
  if (CView* view = ViewOf(window)) view->OnDragLeave();
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) {
  return static_cast<DROPEFFECT>(-1);
}

BOOL COleDropTarget::OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropEffect, CPoint point) {
  CView* view = ViewOf(window);
  return view != nullptr ? view->OnDrop(data, dropEffect, point) : FALSE;
}

DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint) { return DROPEFFECT_NONE; }
