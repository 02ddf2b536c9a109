// Cursor handles: standard shapes and resource pictures, applied to the
// widget under the pointer.
#include "platform/ui/Cursors.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <map>

#include "platform/shell/Resources.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/WindowTable.h"

namespace {

// One table row for either kind of cursor: a nonzero standardId marks a standard shape, and zero
// means that the picture in image counts.
struct CursorEntry {
  UINT standardId = 0;
  CursorImage image;
};

// Handles are small tagged numbers into this table; cursors are shared and
// live as long as the process.
std::map<std::uintptr_t, CursorEntry>& Table() {
  static std::map<std::uintptr_t, CursorEntry> table;
  return table;
}
// Resource ids fit in 16 bits, so the two ranges cannot meet: standard id 32512 (0x7F00) becomes
// handle 0x47F00, and even id 0xFFFF would give 0x4FFFF, below the first resource handle.
constexpr std::uintptr_t kStandardBase = 0x40000;
constexpr std::uintptr_t kResourceBase = 0x50000;
// The program's compiled-in cursors, unless a test installs its own.
bool LoadCompiledCursor(UINT id, CursorImage* image) {
  const ResourceImage* resource = AfxFindResourceCursor(id);
  if (resource == nullptr || !AfxResourceImagePixels(*resource, &image->pixels)) return false;
  image->width = resource->width;
  image->height = resource->height;
  image->hotX = resource->hotX;
  image->hotY = resource->hotY;
  return true;
}
CursorResourceLoader g_cursorsLoader = &LoadCompiledCursor;
int g_waitCount = 0;

// Handles are looked up as numbers and never dereferenced, so a null or unknown one simply gives
// null. The pointer stays good while other cursors are added, because std::map does not move its
// entries.
const CursorEntry* Entry(HCURSOR cursor) {
  auto it = Table().find(reinterpret_cast<std::uintptr_t>(cursor));
  return it == Table().end() ? nullptr : &it->second;
}

Qt::CursorShape Shape(UINT id) {
  switch (id) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    // The plain arrow, 32512, has no case of its own and ends up here.
    default: return Qt::ArrowCursor;
  }
}

QCursor ToQCursor(HCURSOR cursor) {
  const CursorEntry* e = Entry(cursor);
  // An unknown handle shows the arrow instead of failing. ApplyCursor deals with null before
  // calling, since there null means no visible pointer.
  if (!e) return QCursor(Qt::ArrowCursor);
  if (e->standardId) return QCursor(Shape(e->standardId));
  // QImage only wraps the entry's pixels, with rows of width * 4 bytes, so 32 pixels take 128.
  // LoadCursor's size check guarantees that the buffer is large enough for this.
  QImage image(reinterpret_cast<const uchar*>(e->image.pixels.data()), e->image.width, e->image.height,
               e->image.width * 4, QImage::Format_ARGB32);
  return QCursor(QPixmap::fromImage(image.copy()), e->image.hotX, e->image.hotY);
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  // The name must be a number packed into a pointer, as MAKEINTRESOURCE makes it; text names and
  // id 0 are refused.
  if (!name || !IS_INTRESOURCE(name)) return nullptr;
  const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
  if (!instance) {
    const bool known = id == 32512 || (id >= 32513 && id <= 32516) || (id >= 32642 && id <= 32646) ||
                       (id >= 32648 && id <= 32651);
    if (!known) return nullptr;
    const std::uintptr_t key = kStandardBase + id;
    // Loading the same shape again rewrites the same row, so each standard id keeps one handle.
    Table()[key].standardId = id;
    return reinterpret_cast<HCURSOR>(key);
  }
  const std::uintptr_t key = kResourceBase + id;
  // A picture is loaded once and then shared, so a loader installed later does not change it.
  // Failures are not stored, and the next call asks the loader again.
  if (Table().count(key)) return reinterpret_cast<HCURSOR>(key);
  CursorImage image;
  if (!g_cursorsLoader || !g_cursorsLoader(id, &image)) return nullptr;
  // A picture whose pixels do not match its size is refused.
  if (image.width <= 0 || image.height <= 0 || image.width > 256 || image.height > 256 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    return nullptr;
  }
  Table()[key].image = std::move(image);
  return reinterpret_cast<HCURSOR>(key);
}

HCURSOR AfxLoadCursor(UINT id) {
  // Any instance but null names the program's own resources.
  static int programModule = 0;
  // Only the address matters: LoadCursor tests the instance for null and uses it for nothing else.
  return LoadCursor(static_cast<HINSTANCE>(&programModule), MAKEINTRESOURCE(id));
}

BOOL DestroyCursor(HCURSOR cursor) { return Entry(cursor) ? TRUE : FALSE; }

HCURSOR SetCursor(HCURSOR cursor) {
  ui::ThreadState& s = ui::State();
  HCURSOR old = s.cursor;
  // The choice is stored even while the wait cursor covers it, and appears once the last wait has
  // ended.
  s.cursor = cursor;
  ui::ApplyCursor();
  return old;
}

HCURSOR GetCursor() { return ui::State().cursor; }

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = ui::State().cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  ui::State().cursorPos = POINT{x, y};
  return TRUE;
}

UINT GetStandardCursorId(HCURSOR cursor) {
  const CursorEntry* e = Entry(cursor);
  return e ? e->standardId : 0;
}

CursorResourceLoader SetCursorResourceLoader(CursorResourceLoader loader) {
  const CursorResourceLoader previous = g_cursorsLoader;
  g_cursorsLoader = loader;
  return previous;
}

bool GetCursorImage(HCURSOR cursor, CursorImage* image) {
  const CursorEntry* e = Entry(cursor);
  // On failure the caller's image is left untouched.
  if (!e || e->standardId || !image) return false;
  *image = e->image;
  return true;
}

void AfxBeginWaitCursor() {
  ++g_waitCount;
  ui::ApplyCursor();
}

void AfxEndWaitCursor() {
  // An End too many is ignored. Were the count to reach -1, the next Begin would only bring it
  // back to 0 and no wait cursor would show.
  if (g_waitCount > 0) --g_waitCount;
  ui::ApplyCursor();
}

// Puts the cursor on the widget again without changing the count.
void AfxRestoreWaitCursor() { ui::ApplyCursor(); }

int AfxGetWaitCursorCount() { return g_waitCount; }

namespace ui {

void ApplyCursor() {
  ThreadState& s = State();
  // A window that has captured the mouse comes first, then cursorWindow, then the hovered window.
  // Without a widget there, nothing is drawn, but the stored state remains for the next call.
  HWND window = s.capture ? s.capture : (s.cursorWindow ? s.cursorWindow : s.hover);
  WndRecord* r = Find(window);
  if (!r || !r->widget) return;
  const HCURSOR shown = g_waitCount > 0 ? LoadCursor(nullptr, IDC_WAIT) : s.cursor;
  if (!shown) {
    r->widget->setCursor(Qt::BlankCursor);
  } else {
    r->widget->setCursor(ToQCursor(shown));
  }
}

}  // namespace ui
