// Accelerator tables and their translation into commands.
#include "platform/base/Clock.h"
#include "platform/ui/Accelerators.h"

#include <cstdint>
#include <map>
#include <vector>

#include "platform/shell/Resources.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"

namespace {

// Keeps accelerator tables in a map and turns matching key messages into WM_COMMAND. A handle is a
// map key cast to HACCEL, not an address, so a destroyed one is simply not found. Tables loaded
// from resources pass through the replaceable loader and then the same creation call as tables
// built from entries, so each handle has its own copy.
struct TableStore {
  std::map<std::uintptr_t, std::vector<ACCEL>> tables;
  std::uintptr_t next = 0x60000;  // never reused, so stale handles fail
};
// Kept to the end of the process: the application object, made before it,
// frees its templates' tables when it is destroyed after it.
TableStore& Store() {
  static TableStore* store = new TableStore;
  return *store;
}
// The program's compiled-in tables, unless a test installs its own.
AcceleratorResourceLoader g_loader = &AfxLoadAcceleratorResource;

const std::vector<ACCEL>* Find(HACCEL table) {
  auto it = Store().tables.find(reinterpret_cast<std::uintptr_t>(table));
  return it == Store().tables.end() ? nullptr : &it->second;
}

// The 0x8000 bit says the key is down; the low bit, the toggle state, is ignored.
bool Held(UINT vk) { return (GetKeyState(static_cast<int>(vk)) & 0x8000) != 0; }

}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  TableStore& s = Store();
  const std::uintptr_t key = s.next++;
  s.tables[key].assign(entries, entries + count);
  return reinterpret_cast<HACCEL>(key);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  return Store().tables.erase(reinterpret_cast<std::uintptr_t>(table)) ? TRUE : FALSE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count) {
  const std::vector<ACCEL>* t = Find(table);
  if (!t) return 0;
  if (!entries) return static_cast<int>(t->size());
  int copied = 0;
  // A negative count copies nothing and returns 0.
  for (; copied < count && copied < static_cast<int>(t->size()); ++copied) entries[copied] = (*t)[copied];
  return copied;
}

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
  // Only integer ids are accepted; a name given as a string yields null.
  if (!name || !IS_INTRESOURCE(name) || !g_loader) return nullptr;
  const ACCEL* entries = nullptr;
  std::size_t count = 0;
  if (!g_loader(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)), &entries, &count)) return nullptr;
  // The upper bound also keeps the cast of count to int from overflowing.
  if (!entries || count == 0 || count > 0x10000) return nullptr;
  return CreateAcceleratorTable(entries, static_cast<int>(count));
}

void SetAcceleratorResourceLoader(AcceleratorResourceLoader loader) { g_loader = loader; }

int TranslateAccelerator(HWND window, HACCEL table, MSG* msg) {
  const std::vector<ACCEL>* t = Find(table);
  if (!t || !msg || !IsWindow(window)) return 0;
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !character) return 0;
  const bool shift = Held(VK_SHIFT);
  const bool control = Held(VK_CONTROL);
  const bool alt = Held(VK_MENU);
  for (const ACCEL& a : *t) {
    bool match;
    if (a.fVirt & FVIRTKEY) {
      // Modifiers must match in both directions: an entry for Ctrl+S does not fire on
      // Ctrl+Shift+S, because shift is true while FSHIFT is clear.
      match = keyDown && a.key == msg->wParam && ((a.fVirt & FSHIFT) != 0) == shift &&
              ((a.fVirt & FCONTROL) != 0) == control && ((a.fVirt & FALT) != 0) == alt;
    } else {
      // Shift and Control are not compared, since they have already shaped the character code.
      match = character && a.key == msg->wParam && ((a.fVirt & FALT) != 0) == alt;
    }
    if (!match) continue;
    // The handler runs inside this call and may destroy the table, so neither a nor t may be used
    // afterwards. Command 0x8001 is sent as wParam 0x00018001.
    SendMessage(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}
