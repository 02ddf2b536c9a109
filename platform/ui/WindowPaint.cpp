// Invalid regions, the paint cycle and the DCs that draw on a window's surface.
#include <QWidget>
#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiBackend.h"
#include "platform/gdi/GdiDc.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"

namespace {

// Collects each window's invalid area in its record's update region and turns it into WM_NCPAINT
// and WM_PAINT, either at once through UpdateWindow or one window at a time through
// PaintNextWindow. BeginPaint takes the region out of the record and makes it the clip of a new
// DC; EndPaint releases that DC. Drawing lands on a surface held by the record, which is dropped
// when children cover the whole client area and made again when needed. A lock on one window holds
// back painting of it and its descendants while their regions keep growing.
CRegionData ClientRegion(const ui::WndRecord& r) {
  return CRegionData::FromRect(0, 0, r.ClientWidth(), r.ClientHeight());
}

// Only the part inside the client area counts: with a 100 by 50 client, (80, 40, 120, 60) adds
// (80, 40, 100, 50). An area wholly outside changes nothing, not even the erase flag. A call with
// erase false leaves an erase already pending in place.
void AddUpdate(ui::WndRecord& r, const CRegionData& area, bool erase) {
  CRegionData clipped;
  clipped.Combine(area, ClientRegion(r), RGN_AND);
  if (clipped.IsEmpty()) return;
  r.update.Combine(r.update, clipped, RGN_OR);
  if (erase) r.erase = true;
  ui::NotePaintDue();
  ui::UpdateWidget(r);
}

void SubtractUpdate(ui::WndRecord& r, const CRegionData& area) {
  r.update.Combine(r.update, area, RGN_DIFF);
  if (r.update.IsEmpty()) r.erase = false;
}

// Points into the region object rather than copying it, so callers use the result at once. Null
// when the handle is not a region.
const CRegionData* RegionOf(HRGN region) {
  auto object = gdi::FindAs<GdiRegion>(region, OBJ_REGION);
  return object ? &object->region : nullptr;
}

HDC ProvideWindowDc(HWND window) {
  ui::WndRecord* r = ui::Find(window);
  return r ? ui::MakeWindowDc(*r, nullptr) : nullptr;
}

HWND g_locked = nullptr;

// Whether a window may want painting. An idle loop must not walk the window
// tree: only what can make a paint due sets this, and a walk that finds
// nothing to paint clears it.
bool g_paintMayBeDue = true;

// A lock whose window has been destroyed is dropped here, on the next query. Descendants of the
// locked window count as locked too.
bool Locked(HWND window) {
  if (!g_locked) return false;
  if (!IsWindow(g_locked)) {
    g_locked = nullptr;
    return false;
  }
  return window == g_locked || IsChild(g_locked, window);
}

bool Visible(HWND window) { return IsWindowVisible(window) != FALSE && !Locked(window); }

// Paints at most one window and unwinds at once: the handlers it runs may create or destroy
// windows, so the lists being walked must not be touched afterwards. A hidden or locked window is
// skipped with its whole subtree.
bool PaintFirstIn(const std::vector<HWND>& order) {
  // Bottom of the z-order first, and parents before their children, so
  // windows on top are painted last.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    ui::WndRecord* r = ui::Find(*it);
    if (!r || !Visible(*it)) continue;
    if (!r->update.IsEmpty() || r->ncDirty) {
      ui::PaintWindowNow(*r);
      return true;
    }
    if (PaintFirstIn(r->children)) return true;
  }
  return false;
}

}  // namespace

namespace ui {

// Subtracts child rectangles from the client area until nothing is left: children (0, 0, 50, 100)
// and (50, 0, 100, 100) together cover a 100 by 100 client. An empty client area never counts as
// covered.
bool ClientCovered(const WndRecord& record) {
  if (record.ClientWidth() == 0 || record.ClientHeight() == 0) return false;
  CRegionData uncovered = ClientRegion(record);
  for (HWND child : record.children) {
    const WndRecord* c = Find(child);
    // A shaped or transparent child lets its parent show through.
    if (!c || !(c->style & WS_VISIBLE) || !c->widget || c->shape || (c->exStyle & WS_EX_TRANSPARENT)) continue;
    uncovered.Combine(uncovered, CRegionData::FromRect(c->rect), RGN_DIFF);
    if (uncovered.IsEmpty()) return true;
  }
  return false;
}

void LetGoOfCoveredSurface(WndRecord& record) {
  // A use count above one means something else still holds the surface, so it must stay.
  if (!record.surface || record.surface.use_count() != 1 || !ClientCovered(record)) return;
  record.surface.reset();
  record.surfaceLost = true;
}

// A new surface has none of the old pixels, hence the invalidation of the whole client area with
// erase.
void RestoreSurface(WndRecord& record, bool repaintEvenIfCovered) {
  if (!record.surfaceLost || (!repaintEvenIfCovered && ClientCovered(record))) return;
  MakeSurface(record);
  record.surfaceLost = false;
  AddUpdate(record, ClientRegion(record), true);
}

// A null clip means the whole client area. While children still cover the window, RestoreSurface
// does nothing and MakeSurface supplies the surface; surfaceLost is left set, so the full repaint
// still follows a later restore.
HDC MakeWindowDc(WndRecord& record, const CRegionData* clip) {
  RestoreSurface(record, false);
  ResizeSurface(record);
  MakeSurface(record);
  auto backend = MakeRasterBackend(record.surface);
  backend->dpiX = backend->dpiY = ScreenDpi();
  auto dc = std::make_shared<GdiDc>(std::move(backend));
  dc->s.clip = clip ? *clip : ClientRegion(record);
  UpdateWidget(record);
  return gdi::InsertDc(std::move(dc));
}

QWidget* g_paintingWidget = nullptr;

void UpdateWidget(WndRecord& record) {
  // The widget being painted shows the surface as it stands once its paint
  // handler returns; asking again would only paint it twice.
  if (record.widget && record.widget != g_paintingWidget) record.widget->update();
}

void PaintWindowNow(WndRecord& record) {
  const HWND window = record.hwnd;
  if (Locked(window)) return;
  if (record.ncDirty) {
    // Cleared before sending, so that a handler which dirties the frame again is not overruled.
    record.ncDirty = false;
    ::SendMessage(window, WM_NCPAINT, 1, 0);
    // The handler may have destroyed the window, so the record is looked up again by handle
    // instead of using the reference.
    WndRecord* r = Find(window);
    if (!r || r->update.IsEmpty()) return;
  }
  ::SendMessage(window, WM_PAINT, 0, 0);
  // A handler that never began painting would be asked again and again.
  if (WndRecord* r = Find(window)) {
    r->update = CRegionData();
    r->erase = false;
  }
}

void InstallWindowDcProvider() { SetWindowDcProvider(&ProvideWindowDc); }

void NotePaintDue() {
  g_paintMayBeDue = true;
  RequestWake();
}

bool PaintMayBeDue() { return g_paintMayBeDue; }

// The flag falls only after a walk that painted nothing. Hidden and locked windows keep their
// regions through such a walk, so whatever makes them paintable again must raise the flag;
// unlocking does so by invalidating.
bool PaintNextWindow() {
  if (!g_paintMayBeDue) return false;
  if (PaintFirstIn(TopLevels())) return true;
  g_paintMayBeDue = false;
  return false;
}

}  // namespace ui

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return FALSE;
  AddUpdate(*r, rect ? CRegionData::FromRect(*rect) : ClientRegion(*r), erase != FALSE);
  return TRUE;
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return FALSE;
  if (!region) return InvalidateRect(window, nullptr, erase);
  const CRegionData* data = RegionOf(region);
  if (!data) return FALSE;
  AddUpdate(*r, *data, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return FALSE;
  SubtractUpdate(*r, rect ? CRegionData::FromRect(*rect) : ClientRegion(*r));
  return TRUE;
}

BOOL ValidateRgn(HWND window, HRGN region) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return FALSE;
  if (!region) return ValidateRect(window, nullptr);
  const CRegionData* data = RegionOf(region);
  if (!data) return FALSE;
  SubtractUpdate(*r, *data);
  return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return FALSE;
  RECT box{0, 0, 0, 0};
  r->update.GetRgnBox(&box);
  // The box is taken before the erase message, so the answer does not depend on what the handler
  // does.
  if (rect) *rect = box;
  if (erase && r->erase && !r->update.IsEmpty()) {
    HDC dc = ui::MakeWindowDc(*r, &r->update);
    r->erase = false;
    // A zero answer means the background was not erased, so the erase becomes pending again,
    // provided the window survived the message.
    if (!::SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) && ui::Find(window)) {
      ui::Find(window)->erase = true;
    }
    ReleaseDC(window, dc);
  }
  return IsRectEmpty(&box) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND window, HRGN region, BOOL erase) {
  ui::WndRecord* r = ui::Find(window);
  auto object = gdi::FindAs<GdiRegion>(region, OBJ_REGION);
  if (!r || !object) return ERROR;
  object->region = r->update;
  GetUpdateRect(window, nullptr, erase);
  return object->region.Kind();
}

BOOL UpdateWindow(HWND window) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return FALSE;
  if ((!r->update.IsEmpty() || r->ncDirty) && Visible(window)) ui::PaintWindowNow(*r);
  return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return FALSE;
  // A region takes precedence over the rectangle; a handle that is not a region leaves the whole
  // client area.
  CRegionData area = ClientRegion(*r);
  if (region) {
    if (const CRegionData* data = RegionOf(region)) area = *data;
  } else if (rect) {
    area = CRegionData::FromRect(*rect);
  }
  if (flags & RDW_INVALIDATE) AddUpdate(*r, area, (flags & RDW_ERASE) != 0);
  if (flags & RDW_VALIDATE) SubtractUpdate(*r, area);
  if (flags & RDW_NOERASE) r->erase = false;
  if ((flags & RDW_INVALIDATE) && (flags & RDW_FRAME)) ui::InvalidateNonClient(window);
  if (flags & RDW_ALLCHILDREN) {
    // A copy, because RDW_ERASENOW sends messages to the children and their handlers may change
    // the list.
    const std::vector<HWND> children = r->children;
    for (HWND child : children) {
      // Children are redrawn whole. RDW_UPDATENOW is held back so that the entire tree is
      // invalidated before any window paints.
      RedrawWindow(child, nullptr, nullptr, flags & ~RDW_UPDATENOW);
    }
  }
  if (flags & RDW_ERASENOW) GetUpdateRect(window, nullptr, TRUE);
  if (flags & RDW_UPDATENOW) {
    UpdateWindow(window);
    if (flags & RDW_ALLCHILDREN) {
      EnumChildWindows(
          window, [](HWND child, LPARAM) -> BOOL { return UpdateWindow(child); }, 0);
    }
  }
  return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  ui::WndRecord* r = ui::Find(window);
  if (!r || !paint) return nullptr;
  *paint = PAINTSTRUCT{};
  const CRegionData update = r->update;
  const bool erase = r->erase;
  // Emptied before any drawing, so the local copy alone describes this paint cycle.
  r->update = CRegionData();
  r->erase = false;
  HideCaret(window);
  HDC dc = ui::MakeWindowDc(*r, &update);
  paint->hdc = dc;
  update.GetRgnBox(&paint->rcPaint);
  if (erase) paint->fErase = ::SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  // Released before LetGoOfCoveredSurface, which keeps any surface that still has another holder.
  ReleaseDC(window, paint->hdc);
  if (ui::WndRecord* r = ui::Find(window)) {
    ShowCaret(window);
    ui::UpdateWidget(*r);
    ui::LetGoOfCoveredSurface(*r);
  }
  return TRUE;
}

HDC GetWindowDC(HWND window) {
  ui::WndRecord* r = ui::Find(window);
  return r ? ui::MakeFrameDc(*r) : nullptr;
}

HDC GetDCEx(HWND window, HRGN, DWORD flags) {
  // Every context here may draw on a locked window: the lock only holds
  // back painting.
  return (flags & DCX_WINDOW) != 0 ? GetWindowDC(window) : GetDC(window);
}

BOOL LockWindowUpdate(HWND window) {
  if (!window) {
    HWND was = g_locked;
    g_locked = nullptr;
    // The lock is cleared first; this then invalidates the whole tree, and painting waits for
    // UpdateWindow or the message loop.
    if (was) RedrawWindow(was, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
  }
  // A second lock is refused while the locked window exists, even for the same window.
  if (!IsWindow(window) || (g_locked && IsWindow(g_locked))) return FALSE;
  g_locked = window;
  return TRUE;
}

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* rect, const RECT* clip) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return FALSE;
  RECT area{0, 0, r->ClientWidth(), r->ClientHeight()};
  if (rect) IntersectRect(&area, &area, rect);
  if (clip) IntersectRect(&area, &area, clip);
  HDC dc = ui::MakeWindowDc(*r, nullptr);
  // The source is the part whose destination stays inside the area. With a 100 by 100 area and dy
  // of -10 it is (0, 10, 100, 100), copied to (0, 0, 100, 90), which leaves (0, 90, 100, 100) to
  // repaint. A scroll beyond the area's size leaves no source, and all of it is repainted.
  RECT source = area;
  OffsetRect(&source, -dx, -dy);
  IntersectRect(&source, &source, &area);
  BitBlt(dc, source.left + dx, source.top + dy, source.right - source.left, source.bottom - source.top, dc,
         source.left, source.top, SRCCOPY);
  ReleaseDC(window, dc);
  // What the move uncovered needs painting; so does the update region, moved with the pixels.
  CRegionData uncovered = CRegionData::FromRect(area);
  RECT moved = source;
  OffsetRect(&moved, dx, dy);
  uncovered.Combine(uncovered, CRegionData::FromRect(moved), RGN_DIFF);
  r->update.Offset(dx, dy);
  AddUpdate(*r, uncovered, true);
  return TRUE;
}
