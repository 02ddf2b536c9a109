// Reading and writing the text-note window's place.
#include "app/controls/TextNotePlacement.h"

#include <algorithm>

#include "platform/shell/Registry.h"

namespace {

// Assembles the value byte by byte, so neither the machine's byte order nor the alignment of at
// matters. The casts to DWORD keep the shift by 24 out of signed arithmetic: 9C FF FF FF becomes
// 0xFFFFFF9C, which is -100.
LONG ReadLong(const BYTE* at) {
  const DWORD value = static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) |
                      (static_cast<DWORD>(at[2]) << 16) | (static_cast<DWORD>(at[3]) << 24);
  return static_cast<LONG>(value);
}

void WriteLong(BYTE* at, LONG value) {
  const auto bits = static_cast<DWORD>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(bits >> (8 * i));
}

}  // namespace

void CTextNotePlacement::ToBytes(BYTE (&bytes)[kSize]) const {
  // The order here is the stored layout, and FromBytes reads the same offsets. Seven fields of 4
  // bytes fill kSize exactly, so a new field changes the record's length and Load would turn old
  // records away.
  const LONG fields[] = {shown, docked, static_cast<LONG>(side), x, y, width, height};
  for (int i = 0; i < 7; ++i) WriteLong(bytes + 4 * i, fields[i]);
}

CTextNotePlacement CTextNotePlacement::FromBytes(const BYTE (&bytes)[kSize]) {
  CTextNotePlacement placement;
  placement.shown = ReadLong(bytes);
  placement.docked = ReadLong(bytes + 4);
  placement.side = static_cast<DWORD>(ReadLong(bytes + 8));
  placement.x = ReadLong(bytes + 12);
  placement.y = ReadLong(bytes + 16);
  // A stored width of 10 becomes 70 and one of 40000 becomes 32767. The corner is taken as it
  // stands; FloatingCorner fits it to the screen later.
  placement.width = std::clamp(ReadLong(bytes + 20), kMinWidth, kMaxExtent);
  placement.height = std::clamp(ReadLong(bytes + 24), kMinHeight, kMaxExtent);
  return placement;
}

CTextNotePlacement CTextNotePlacement::Load() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  BYTE bytes[kSize] = {};
  DWORD type = REG_NONE;
  DWORD size = kSize;
  // size goes in as the buffer's capacity and comes back as the stored length. A longer value
  // makes the call fail, but a shorter one succeeds, so the length is tested as well.
  const LONG result = RegQueryValueEx(key, kValue, nullptr, &type, bytes, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_BINARY || size != kSize) return {};
  return FromBytes(bytes);
}

bool CTextNotePlacement::Save() const {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                     nullptr) != ERROR_SUCCESS) {
    return false;
  }
  BYTE bytes[kSize];
  ToBytes(bytes);
  const LONG result = RegSetValueEx(key, kValue, 0, REG_BINARY, bytes, kSize);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

UINT CTextNotePlacement::DockBarId() const {
  if (side & CBRS_ALIGN_LEFT) return AFX_IDW_DOCKBAR_LEFT;
  if (side & CBRS_ALIGN_RIGHT) return AFX_IDW_DOCKBAR_RIGHT;
  if (side & CBRS_ALIGN_TOP) return AFX_IDW_DOCKBAR_TOP;
  return AFX_IDW_DOCKBAR_BOTTOM;
}

CPoint CTextNotePlacement::FloatingCorner(const RECT& screen, CSize windowSize) const {
  // Worked in 64 bits: the stored corner and size may be anything at all.
  auto fit = [](long long at, long long extent, long long low, long long high) {
    // The outer max lets the low edge win. On a screen from 0 to 1920, x = 1900 with width 200
    // gives 1720; with width 2000 the inner min gives -80, which is raised to 0.
    return static_cast<LONG>(std::max(low, std::min(at, high - extent)));
  };
  return CPoint(fit(x, windowSize.cx, screen.left, screen.right), fit(y, windowSize.cy, screen.top, screen.bottom));
}
