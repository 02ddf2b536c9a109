// The menu table: handles with a generation count so that a destroyed
// menu's handle is never taken for a newer one.
#include "platform/ui/menus/MenuTable.h"

#include <cstdint>

#include "platform/ui/menus/CMenu.h"

namespace ui::menu {
namespace {

struct Slot {
  std::unique_ptr<Menu> menu;
  std::uint32_t generation = 1;
};

constexpr std::uint32_t kIndexBits = 20;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
// Nested popups deeper than this are not searched (and cannot loop).
constexpr int kMaxDepth = 32;

// The table lasts to the end of the process: the application object, made
// before it, destroys its templates' menus when it is destroyed after it.
std::vector<Slot>& Slots() {
  static auto* slots = new std::vector<Slot>;
  return *slots;
}

std::vector<std::uint32_t>& FreeSlots() {
  static auto* free = new std::vector<std::uint32_t>;
  return *free;
}

HMENU MakeHandle(std::uint32_t index, std::uint32_t generation) {
  const std::uint64_t value = (static_cast<std::uint64_t>(generation) << kIndexBits) | (index + 1);
  return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(value));
}

bool LocateCommand(HMENU handle, UINT id, int depth, Menu** holder, size_t* index, HMENU* holderHandle) {
  Menu* menu = Find(handle);
  if (!menu || depth > kMaxDepth) return false;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const Item& item = menu->items[i];
    if (item.popup) {
      if (LocateCommand(item.popup, id, depth + 1, holder, index, holderHandle)) return true;
    } else if (item.id == id) {
      *holder = menu;
      *index = i;
      if (holderHandle) *holderHandle = handle;
      return true;
    }
  }
  return false;
}

}  // namespace

Menu* Find(HMENU menu) {
  const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(menu));
  const std::uint32_t low = static_cast<std::uint32_t>(value & kIndexMask);
  if (low == 0 || (value >> (kIndexBits + 32)) != 0) return nullptr;
  const std::uint32_t index = low - 1;
  if (index >= Slots().size()) return nullptr;
  Slot& slot = Slots()[index];
  if (!slot.menu || slot.generation != static_cast<std::uint32_t>(value >> kIndexBits)) return nullptr;
  return slot.menu.get();
}

HMENU Create(bool popup) {
  std::uint32_t index = 0;
  if (!FreeSlots().empty()) {
    index = FreeSlots().back();
    FreeSlots().pop_back();
  } else {
    if (Slots().size() >= kIndexMask) return nullptr;
    index = static_cast<std::uint32_t>(Slots().size());
    Slots().emplace_back();
  }
  Slot& slot = Slots()[index];
  slot.menu = std::make_unique<Menu>();
  slot.menu->popup = popup;
  return MakeHandle(index, slot.generation);
}

void Destroy(HMENU handle) {
  Menu* menu = Find(handle);
  if (!menu) return;
  const auto index = static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(handle) & kIndexMask) - 1);
  std::unique_ptr<Menu> owned = std::move(Slots()[index].menu);
  // A slot whose generations ran out is never used again.
  if (++Slots()[index].generation != 0) FreeSlots().push_back(index);
  if (owned->permanent) owned->permanent->m_hMenu = nullptr;
  if (owned->temporary) owned->temporary->m_hMenu = nullptr;
  for (Item& item : owned->items) {
    if (item.popup) Destroy(item.popup);
  }
}

bool Locate(HMENU handle, UINT item, UINT flags, Menu** holder, size_t* index, HMENU* holderHandle) {
  Menu* menu = Find(handle);
  if (!menu) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= menu->items.size()) return false;
    *holder = menu;
    *index = item;
    if (holderHandle) *holderHandle = handle;
    return true;
  }
  return LocateCommand(handle, item, 0, holder, index, holderHandle);
}

}  // namespace ui::menu
