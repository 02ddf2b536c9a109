// The window table, window classes and the thread's window state.
#include "platform/ui/WindowTable.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "platform/base/CGeometry.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/WindowApi.h"

namespace ui {
namespace {

struct Table {
  std::unordered_map<std::uintptr_t, std::unique_ptr<WndRecord>> records;
  // Handles are never reused, so a stale one cannot name a newer window.
  // They start well clear of the HWND_* placeholders and fit in 32 bits.
  std::uintptr_t next = 0x10000;
  std::vector<HWND> topLevels;
};

Table& TheTable() {
  static Table table;
  return table;
}

std::string Upper(const char* text) {
  std::string s(text ? text : "");
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A deque keeps names in place, so pointers to them stay valid.
std::deque<WndClass>& Classes() {
  static std::deque<WndClass> classes;
  return classes;
}

WndClass& MutableDefaultClass() {
  static WndClass standard{"AfxWnd", CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                           reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_WINDOW + 1)), nullptr};
  return standard;
}

WndClass* FindMutableClass(const char* name) {
  if (!name || !*name) return &MutableDefaultClass();
  const std::string key = Upper(name);
  if (key == Upper(MutableDefaultClass().name.c_str())) return &MutableDefaultClass();
  for (WndClass& c : Classes()) {
    if (Upper(c.name.c_str()) == key) return &c;
  }
  return nullptr;
}

}  // namespace

WndRecord* Find(HWND window) {
  if (!window) return nullptr;
  auto& records = TheTable().records;
  auto it = records.find(reinterpret_cast<std::uintptr_t>(window));
  return it == records.end() ? nullptr : it->second.get();
}

WndRecord& Insert(std::unique_ptr<WndRecord> record) {
  Table& t = TheTable();
  const std::uintptr_t value = t.next++;
  record->hwnd = reinterpret_cast<HWND>(value);
  return *(t.records[value] = std::move(record));
}

void Remove(HWND window) {
  Table& t = TheTable();
  const auto found = t.records.find(reinterpret_cast<std::uintptr_t>(window));
  if (found == t.records.end()) return;
  if (found->second->shape != nullptr) DeleteObject(found->second->shape);
  t.records.erase(found);
}

std::vector<HWND>& TopLevels() { return TheTable().topLevels; }

std::vector<HWND>& Siblings(const WndRecord& record) {
  if (WndRecord* parent = Find(record.parent)) return parent->children;
  return TopLevels();
}

ThreadState& State() {
  static ThreadState state;
  return state;
}

const WndClass* FindClass(const char* name) { return FindMutableClass(name); }

const WndClass& DefaultClass() { return MutableDefaultClass(); }


POINT WindowScreenOrigin(const WndRecord& record) {
  POINT p{record.rect.left, record.rect.top};
  for (const WndRecord* parent = Find(record.parent); parent; parent = Find(parent->parent)) {
    p.x += parent->rect.left + parent->client.left;
    p.y += parent->rect.top + parent->client.top;
  }
  return p;
}

POINT ScreenOrigin(const WndRecord& record) {
  POINT p = WindowScreenOrigin(record);
  p.x += record.client.left;
  p.y += record.client.top;
  return p;
}

RECT WidgetGeometry(const WndRecord& record) {
  RECT g = record.rect;
  if (const WndRecord* parent = Find(record.parent)) OffsetRect(&g, parent->client.left, parent->client.top);
  return g;
}

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFu;

// Lays surface out again at w by h in its own buffer, keeping the pixels
// both sizes share. A window laying itself out, or being dragged larger,
// is resized many times in a row; a new buffer each time would cost an
// allocation and its pages faulted in afresh, so the buffer grows with room
// to spare and is kept when the window shrinks (unless it shrinks to a
// small part of it).
void ResizeInPlace(GdiSurface& surface, int w, int h) {
  std::vector<std::uint32_t>& pixels = surface.pixels;
  const std::size_t oldWidth = static_cast<std::size_t>(surface.width);
  const std::size_t width = static_cast<std::size_t>(w);
  const std::size_t height = static_cast<std::size_t>(h);
  const std::size_t kept = std::min<std::size_t>(h, surface.height);
  const std::size_t keptWidth = std::min(width, oldWidth);
  const std::size_t need = width * height;
  if (need > pixels.capacity()) pixels.reserve(std::max(need, pixels.capacity() + pixels.capacity() / 2));
  if (width > oldWidth) {
    // Rows move to higher offsets: the last one first, so none is
    // overwritten before it has moved.
    if (kept * width > pixels.size()) AppendPixels(pixels, kept * width - pixels.size(), kWhite);
    for (std::size_t y = kept; y-- > 0;) {
      std::uint32_t* row = pixels.data() + y * width;
      const std::uint32_t* from = pixels.data() + y * oldWidth;
      if (y > 0) std::copy_backward(from, from + keptWidth, row + keptWidth);
      FillPixels(row + keptWidth, width - keptWidth, kWhite);
    }
  } else if (width < oldWidth) {
    for (std::size_t y = 1; y < kept; ++y) {
      std::copy_n(pixels.data() + y * oldWidth, keptWidth, pixels.data() + y * width);
    }
  }
  pixels.resize(kept * width);
  AppendPixels(pixels, need - kept * width, kWhite);
  surface.width = w;
  surface.height = h;
}

std::shared_ptr<GdiSurface> Resized(const std::shared_ptr<GdiSurface>& old, int w, int h) {
  if (old && old->width == w && old->height == h) return old;
  // A DC still open on the surface goes on drawing on the pixels it has;
  // only a surface nothing else holds is resized where it stands.
  const bool allowed = GdiSurfaceSizeAllowed(w, h);
  const std::size_t need = allowed ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) : 0;
  if (old && old.use_count() == 1 && !old->monochrome && allowed && need >= old->pixels.capacity() / 4) {
    ResizeInPlace(*old, w, h);
    return old;
  }
  auto surface = std::make_shared<GdiSurface>(w, h, false, kWhite);
  if (old) {
    const int cw = std::min(surface->width, old->width);
    const int ch = std::min(surface->height, old->height);
    for (int y = 0; y < ch; ++y) std::copy_n(old->Row(y), cw, surface->Row(y));
  }
  return surface;
}
}  // namespace

int FrameSurfaceHeight(const WndRecord& record) {
  // Of the frame surface only the non-client area is ever shown, the
  // client area's own pixels lying over the rest: a frame whose
  // non-client area is a strip along its top (a menu bar, nothing at the
  // sides or below) needs no more than the strip.
  const bool stripAbove =
      record.client.left == 0 && record.client.right == record.Width() && record.client.bottom == record.Height();
  return std::max(0, stripAbove ? static_cast<int>(record.client.top) : record.Height());
}

void ResizeSurface(WndRecord& record) {
  if (record.surface) record.surface = Resized(record.surface, record.ClientWidth(), record.ClientHeight());
  if (record.HasNonClient() || record.frame) {
    record.frame = Resized(record.frame, std::max(0, record.Width()), FrameSurfaceHeight(record));
  }
}

void MakeSurface(WndRecord& record) {
  if (!record.surface) record.surface = Resized(nullptr, record.ClientWidth(), record.ClientHeight());
}

}  // namespace ui

BOOL RegisterClass(const WNDCLASS* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName) return FALSE;
  if (ui::FindClass(windowClass->lpszClassName)) return FALSE;  // already registered
  ui::Classes().push_back(ui::WndClass{windowClass->lpszClassName, windowClass->style, windowClass->hCursor,
                                       windowClass->hbrBackground, windowClass->hIcon,
                                       windowClass->lpfnWndProc});
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* windowClass) {
  if (!windowClass || !className || !*className) return FALSE;
  const ui::WndClass* c = ui::FindClass(className);
  if (!c) return FALSE;
  *windowClass = WNDCLASS{c->style, c->proc, 0, 0, nullptr, c->icon, c->cursor, c->background, nullptr,
                          className};
  return TRUE;
}

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  for (const ui::WndClass& c : ui::Classes()) {
    if (c.name.rfind("Afx:", 0) == 0 && c.style == classStyle && c.cursor == cursor &&
        c.background == background && c.icon == icon) {
      return c.name.c_str();
    }
  }
  const std::string name = "Afx:" + std::to_string(ui::Classes().size()) + ":" + std::to_string(classStyle);
  WNDCLASS wc{classStyle, nullptr, 0, 0, nullptr, icon, cursor, background, nullptr, name.c_str()};
  RegisterClass(&wc);
  return ui::Classes().back().name.c_str();
}

LONG_PTR GetClassLongPtr(HWND window, int index) {
  const ui::WndRecord* r = ui::Find(window);
  if (!r || index != GCLP_HCURSOR) return 0;
  return reinterpret_cast<LONG_PTR>(r->windowClass.cursor);
}

LONG_PTR SetClassLongPtr(HWND window, int index, LONG_PTR value) {
  const ui::WndRecord* r = ui::Find(window);
  if (!r || index != GCLP_HCURSOR) return 0;
  const LONG_PTR previous = reinterpret_cast<LONG_PTR>(r->windowClass.cursor);
  const std::string name = r->windowClass.name;
  const auto cursor = reinterpret_cast<HCURSOR>(value);
  // Windows keep a copy of their class; the registered class and every
  // copy of it change together, so that all its windows share the value.
  if (ui::WndClass* registered = ui::FindMutableClass(name.c_str())) registered->cursor = cursor;
  const std::string key = ui::Upper(name.c_str());
  for (auto& [handle, record] : ui::TheTable().records) {
    if (record && ui::Upper(record->windowClass.name.c_str()) == key) record->windowClass.cursor = cursor;
  }
  return previous;
}
