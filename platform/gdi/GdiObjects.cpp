// The handle table with generation counts, stock objects and system colours.
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif

#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiDc.h"

namespace {

// Buffers of surfaces that went away. Windows, their back buffers and
// off-screen bitmaps come and go in the same few sizes; a fresh buffer of
// a window's size costs every page of it faulted in again, which a kept one
// does not. Small buffers cost little to make and are not kept. While kept,
// a buffer is poisoned for the address sanitizer, so a stale pointer into
// a gone surface is still caught.
struct BufferPool {
  std::mutex mutex;
  std::vector<std::vector<std::uint32_t>> buffers;
  std::size_t pixels = 0;
};

constexpr std::size_t kPooledMinPixels = 64 * 1024;
constexpr std::size_t kPoolPixels = 16 * 1024 * 1024;
constexpr std::size_t kPoolBuffers = 8;

BufferPool& Pool() {
  // Never destroyed: surfaces held by other statics may go after it.
  static BufferPool* pool = new BufferPool;
  return *pool;
}

void Poison(std::vector<std::uint32_t>& buffer, bool poisoned) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  const std::size_t bytes = buffer.capacity() * sizeof(std::uint32_t);
  if (poisoned)
    __asan_poison_memory_region(buffer.data(), bytes);
  else
    __asan_unpoison_memory_region(buffer.data(), bytes);
#endif
#endif
  (void)buffer;
  (void)poisoned;
}

// An empty buffer with room for count pixels, or none to spare when no
// kept buffer fits without wasting more than half of it.
std::vector<std::uint32_t> TakeBuffer(std::size_t count) {
  std::vector<std::uint32_t> taken;
  if (count < kPooledMinPixels) return taken;
  BufferPool& pool = Pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  auto best = pool.buffers.end();
  for (auto it = pool.buffers.begin(); it != pool.buffers.end(); ++it) {
    const std::size_t capacity = it->capacity();
    if (capacity >= count && capacity / 2 <= count && (best == pool.buffers.end() || capacity < best->capacity()))
      best = it;
  }
  if (best == pool.buffers.end()) return taken;
  taken = std::move(*best);
  pool.buffers.erase(best);
  pool.pixels -= taken.capacity();
  Poison(taken, false);
  return taken;
}

void KeepBuffer(std::vector<std::uint32_t>&& buffer) {
  const std::size_t capacity = buffer.capacity();
  if (capacity < kPooledMinPixels || capacity > kPoolPixels) return;
  BufferPool& pool = Pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  // The oldest go first to make room.
  while (!pool.buffers.empty() && (pool.buffers.size() >= kPoolBuffers || pool.pixels + capacity > kPoolPixels)) {
    pool.pixels -= pool.buffers.front().capacity();
    Poison(pool.buffers.front(), false);
    pool.buffers.erase(pool.buffers.begin());
  }
  buffer.clear();
  Poison(buffer, true);
  pool.buffers.push_back(std::move(buffer));
  pool.pixels += capacity;
}

}  // namespace

GdiSurface::~GdiSurface() { KeepBuffer(std::move(pixels)); }

GdiSurface::GdiSurface(int w, int h, bool mono, std::uint32_t fill) : width(w), height(h), monochrome(mono) {
  if (GdiSurfaceSizeAllowed(w, h)) {
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    pixels = TakeBuffer(count);
    pixels.reserve(count);
    AppendPixels(pixels, count, fill);
  } else {
    width = height = 0;
  }
}

namespace {
constexpr std::size_t kPixelRun = 1024;
}  // namespace

void FillPixels(std::uint32_t* at, std::size_t count, std::uint32_t value) {
  const std::size_t first = std::min(count, kPixelRun);
  for (std::size_t i = 0; i < first; ++i) at[i] = value;
  for (std::size_t done = first; done < count;) {
    const std::size_t chunk = std::min(done, count - done);
    std::memcpy(at + done, at, chunk * sizeof *at);
    done += chunk;
  }
}

void AppendPixels(std::vector<std::uint32_t>& pixels, std::size_t count, std::uint32_t value) {
  if (count == 0) return;
  std::array<std::uint32_t, kPixelRun> run;
  const std::size_t runLength = std::min(count, run.size());
  FillPixels(run.data(), runLength, value);
  if (pixels.capacity() - pixels.size() < count) pixels.reserve(pixels.size() + count);
  for (std::size_t left = count; left > 0;) {
    const std::size_t chunk = std::min(left, runLength);
    pixels.insert(pixels.end(), run.data(), run.data() + chunk);
    left -= chunk;
  }
}

bool GdiSurfaceSizeAllowed(int width, int height) {
  return width >= 0 && height >= 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         static_cast<std::int64_t>(width) * height <= kMaxPicturePixels;
}

void* GdiBitmap::Bits() {
  if (!dibSection) return nullptr;
  if (dibShared) return surface->pixels.data();
  return dibBits.data();
}

void GdiBitmap::LoadFromDibBits() {
  if (!dibSection || dibShared) return;
  DibLayout layout;
  if (!ValidateDib(dibInfo.data(), dibInfo.size(), dibBits.size(), &layout)) return;
  DibToPixels(layout, dibBits.data(), dibBits.size(), surface->pixels.data(), surface->width);
}

void GdiBitmap::StoreToDibBits() {
  if (!dibSection || dibShared) return;
  DibLayout layout;
  if (!ValidateDib(dibInfo.data(), dibInfo.size(), dibBits.size(), &layout)) return;
  std::vector<BYTE> bits;
  if (PixelsToDib(surface->pixels.data(), surface->width, layout, bits) && bits.size() == dibBits.size()) {
    std::memcpy(dibBits.data(), bits.data(), bits.size());
  }
}

namespace gdi {

// How many DCs have left the table so far, and the last DC each thread
// found (plain data, so reaching it costs no initialisation check).
std::atomic<std::uint64_t> g_dcRemovals{0};
std::atomic<DcGoneHook> g_dcGoneHook{nullptr};
constinit thread_local LastDcFound t_lastDc;

namespace {

// A handle packs slot index + 1 (24 bits), the object type (8 bits) and the
// slot's generation (upper 32 bits), so it is never null and a reused slot
// gives new handles.
constexpr std::uint64_t kIndexBits = 24;
constexpr std::uint64_t kMaxSlots = (std::uint64_t{1} << kIndexBits) - 1;

struct Slot {
  std::uint32_t generation = 1;
  DWORD type = 0;
  std::shared_ptr<GdiObject> object;
  std::shared_ptr<GdiDc> dc;
  CGdiObject* owner = nullptr;
};

// The table is reached by every creation, selection and deletion of a
// drawing object, nearly always from the UI thread alone and for a few
// dozen instructions at a time: a lock that takes one exchange when it is
// free costs a fraction of a mutex's, and one found taken yields to its
// holder rather than spin.
class TableLock {
 public:
  void lock() {
    while (m_held.exchange(true, std::memory_order_acquire)) {
      while (m_held.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() { m_held.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> m_held{false};
};

struct Table {
  TableLock mutex;
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::array<HGDIOBJ, STOCK_LAST + 2> stock{};
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: handles may be released during exit
  return *table;
}

std::uint64_t Pack(std::uint32_t index, DWORD type, std::uint32_t generation) {
  return (static_cast<std::uint64_t>(generation) << 32) | (static_cast<std::uint64_t>(type & 0xFF) << kIndexBits) |
         (index + 1);
}

Slot* Lookup(Table& table, HGDIOBJ handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  if (value == 0) return nullptr;
  const std::uint64_t v = value;
  const std::uint64_t index1 = v & kMaxSlots;
  if (index1 == 0 || index1 > table.slots.size()) return nullptr;
  Slot& slot = table.slots[index1 - 1];
  if (slot.type == 0 || slot.generation != static_cast<std::uint32_t>(v >> 32) ||
      ((v >> kIndexBits) & 0xFF) != (slot.type & 0xFF)) {
    return nullptr;
  }
  return &slot;
}

HGDIOBJ InsertSlot(DWORD type, std::shared_ptr<GdiObject> object, std::shared_ptr<GdiDc> dc) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  std::uint32_t index;
  if (!table.freeSlots.empty()) {
    index = table.freeSlots.back();
    table.freeSlots.pop_back();
  } else {
    if (table.slots.size() >= kMaxSlots) return nullptr;
    index = static_cast<std::uint32_t>(table.slots.size());
    table.slots.emplace_back();
  }
  Slot& slot = table.slots[index];
  slot.type = type;
  slot.object = std::move(object);
  slot.dc = std::move(dc);
  slot.owner = nullptr;
  return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(Pack(index, type, slot.generation)));
}

std::shared_ptr<GdiObject> MakeStock(int index) {
  auto brush = [](UINT style, COLORREF color) {
    auto b = std::make_shared<GdiBrush>();
    b->style = style;
    b->color = color;
    return b;
  };
  auto pen = [](DWORD style, COLORREF color) {
    auto p = std::make_shared<GdiPen>();
    p->style = style;
    p->color = color;
    return p;
  };
  auto font = [](const char* face, LONG height, BYTE pitch) {
    auto f = std::make_shared<GdiFont>();
    f->logFont.lfHeight = height;
    f->logFont.lfWeight = 400;
    f->logFont.lfCharSet = 0;
    f->logFont.lfPitchAndFamily = pitch;
    std::strncpy(f->logFont.lfFaceName, face, LF_FACESIZE - 1);
    return f;
  };
  switch (index) {
    case WHITE_BRUSH: return brush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return brush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return brush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return brush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return brush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return brush(BS_NULL, 0);
    case DC_BRUSH: return brush(BS_SOLID, RGB(255, 255, 255));
    case WHITE_PEN: return pen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return pen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return pen(PS_NULL, 0);
    case DC_PEN: return pen(PS_SOLID, RGB(0, 0, 0));
    case OEM_FIXED_FONT: return font("Terminal", 12, 1 /* FIXED_PITCH */ | 0x30);
    case ANSI_FIXED_FONT: return font("Courier", 13, 1 | 0x30);
    case ANSI_VAR_FONT: return font("MS Sans Serif", 13, 2 | 0x20);
    case SYSTEM_FONT: return font("System", 16, 2 | 0x20);
    case DEVICE_DEFAULT_FONT: return font("System", 16, 2 | 0x20);
    case SYSTEM_FIXED_FONT: return font("Fixedsys", 15, 1 | 0x30);
    case DEFAULT_GUI_FONT: return font("MS Shell Dlg", -11, 2 | 0x20);
    case kDefaultBitmapStock: {
      auto b = std::make_shared<GdiBitmap>();
      b->bitsPixel = 1;
      b->surface = std::make_shared<GdiSurface>(1, 1, true, 0);
      return b;
    }
    case DEFAULT_PALETTE: {
      auto p = std::make_shared<GdiPaletteObject>();
      const auto& colors = SystemPaletteColors();
      p->palette = CPaletteData(std::vector<PALETTEENTRY>(colors.begin(), colors.end()));
      return p;
    }
    default: return nullptr;
  }
}

// The classic Windows colour scheme, fixed so that drawings and tests do
// not depend on the desktop.
constexpr std::array<COLORREF, 31> kSysColors = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(180, 180, 180), RGB(0, 0, 255),     RGB(16, 132, 208),  RGB(181, 181, 181), RGB(0, 0, 128),
    RGB(192, 192, 192)};

}  // namespace

HGDIOBJ Insert(std::shared_ptr<GdiObject> object) {
  if (!object) return nullptr;
  const DWORD type = object->type;
  return InsertSlot(type, std::move(object), nullptr);
}

HDC InsertDc(std::shared_ptr<GdiDc> dc) {
  if (!dc) return nullptr;
  const DWORD type = dc->IsMemory() ? OBJ_MEMDC : OBJ_DC;
  return static_cast<HDC>(InsertSlot(type, nullptr, std::move(dc)));
}

std::shared_ptr<GdiObject> Find(HGDIOBJ handle, DWORD type) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  Slot* slot = Lookup(table, handle);
  if (!slot || !slot->object) return nullptr;
  if (type != 0 && slot->type != type) return nullptr;
  return slot->object;
}

std::shared_ptr<GdiDc> FindDc(HDC handle) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  Slot* slot = Lookup(table, handle);
  return slot ? slot->dc : nullptr;
}

GdiDc* LiveDcFromTable(HDC handle) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  Slot* slot = Lookup(table, handle);
  if (!slot || !slot->dc) return nullptr;
  // Read under the lock that removals take, so the count belongs to the
  // table this lookup saw.
  t_lastDc = {handle, slot->dc.get(), g_dcRemovals.load(std::memory_order_relaxed)};
  return t_lastDc.dc;
}

namespace {

enum class Removable { Any, ObjectsOnly };

bool RemoveSlot(HGDIOBJ handle, Removable removable) {
  Table& table = TheTable();
  std::shared_ptr<GdiObject> object;
  std::shared_ptr<GdiDc> dc;
  {
    std::lock_guard lock(table.mutex);
    Slot* slot = Lookup(table, handle);
    if (!slot || (removable == Removable::ObjectsOnly && !slot->object)) return false;
    if (slot->object && slot->object->stock) return true;
    object = std::move(slot->object);
    dc = std::move(slot->dc);
    if (dc) g_dcRemovals.fetch_add(1, std::memory_order_release);
    slot->owner = nullptr;
    slot->type = 0;
    ++slot->generation;
    if (slot->generation == 0) slot->generation = 1;
    table.freeSlots.push_back(static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(handle) & kMaxSlots) - 1));
  }
  // The objects go outside the lock: a DC releasing its selections may
  // reach the table again.
  const bool wasDc = dc != nullptr;
  dc.reset();
  object.reset();
  if (wasDc) {
    if (DcGoneHook hook = g_dcGoneHook.load(std::memory_order_acquire)) hook(static_cast<HDC>(handle));
  }
  return true;
}

}  // namespace

bool Remove(HGDIOBJ handle) { return RemoveSlot(handle, Removable::Any); }

bool RemoveObject(HGDIOBJ handle) { return RemoveSlot(handle, Removable::ObjectsOnly); }

void SetDcGoneHook(DcGoneHook hook) { g_dcGoneHook.store(hook, std::memory_order_release); }

void SetOwner(HGDIOBJ handle, CGdiObject* owner) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  if (Slot* slot = Lookup(table, handle); slot && slot->object) slot->owner = owner;
}

void ClearOwner(HGDIOBJ handle, const CGdiObject* owner) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  if (Slot* slot = Lookup(table, handle); slot && slot->owner == owner) slot->owner = nullptr;
}

DWORD TypeOf(HGDIOBJ handle, CGdiObject** owner) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  Slot* slot = Lookup(table, handle);
  *owner = slot ? slot->owner : nullptr;
  return slot ? slot->type : 0;
}

DWORD TypeOf(HGDIOBJ handle) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  Slot* slot = Lookup(table, handle);
  return slot ? slot->type : 0;
}

HGDIOBJ Stock(int index) {
  if (index < 0 || index > kDefaultBitmapStock) return nullptr;
  Table& table = TheTable();
  {
    std::lock_guard lock(table.mutex);
    if (table.stock[index]) return table.stock[index];
  }
  auto object = MakeStock(index);
  if (!object) return nullptr;
  object->stock = true;
  HGDIOBJ handle = Insert(object);
  std::lock_guard lock(table.mutex);
  if (table.stock[index]) {
    // Another thread made it first; this copy is dropped unseen.
    Slot* slot = Lookup(table, handle);
    if (slot) {
      slot->type = 0;
      slot->object.reset();
      ++slot->generation;
      table.freeSlots.push_back(static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(handle) & kMaxSlots) - 1));
    }
    return table.stock[index];
  }
  table.stock[index] = handle;
  return handle;
}

void FlushDibSections() {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  for (Slot& slot : table.slots) {
    if (slot.type != OBJ_BITMAP || !slot.object) continue;
    auto& bitmap = static_cast<GdiBitmap&>(*slot.object);
    if (bitmap.dibSection && bitmap.selectedInto) bitmap.StoreToDibBits();
  }
}

int CountLiveDcs() {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  int count = 0;
  for (const Slot& slot : table.slots)
    if (slot.dc) ++count;
  return count;
}

int CountLiveObjects() {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  int count = 0;
  for (const Slot& slot : table.slots)
    if (slot.object && !slot.object->stock) ++count;
  return count;
}

COLORREF SysColor(int index) {
  if (index < 0 || index >= static_cast<int>(kSysColors.size())) return 0;
  return kSysColors[index];
}

}  // namespace gdi
