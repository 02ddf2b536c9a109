// Toolkit keys to virtual-key codes, and virtual keys to scan codes of the US layout.
#include <Qt>

#include "platform/ui/UiInternal.h"
#include "platform/ui/VirtualKeys.h"

namespace {

// Translates between toolkit keys, virtual-key codes and scan codes by searching two constant
// tables. Letters, digits, function keys and keypad digits form unbroken runs and are converted by
// range before the toolkit table is searched. Several keys share a code, so the first matching row
// wins and row order decides the reverse lookups. A result of 0 means no mapping. DeliverKey uses
// the scan code and IsExtendedKey to build the lParam of key messages.
struct KeyPair {
  int qt;
  UINT vk;
};

// Keys whose code is not their character; shifted characters map to the
// key that makes them. AltGr has no code: it only picks a key's third
// character, and is no Alt for menus and accelerators.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP}, {Qt::Key_Meta, VK_LWIN}, {Qt::Key_Menu, VK_APPS}, {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2}, {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7}, {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'}, {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

// Set-1 scan codes by virtual key.
struct ScanPair {
  UINT vk;
  UINT scan;
};
// Keypad digits repeat the scan codes of the navigation keys and must stay below them. Scan 0x47
// thus maps back to VK_HOME and not VK_NUMPAD7, and 0x35 to VK_OEM_2 and not VK_DIVIDE.
constexpr ScanPair kScans[] = {
    {VK_ESCAPE, 0x01}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07},
    {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {VK_OEM_MINUS, 0x0C}, {VK_OEM_PLUS, 0x0D},
    {VK_BACK, 0x0E}, {VK_TAB, 0x0F}, {'Q', 0x10}, {'W', 0x11}, {'E', 0x12}, {'R', 0x13}, {'T', 0x14},
    {'Y', 0x15}, {'U', 0x16}, {'I', 0x17}, {'O', 0x18}, {'P', 0x19}, {VK_OEM_4, 0x1A}, {VK_OEM_6, 0x1B},
    {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D}, {'A', 0x1E}, {'S', 0x1F}, {'D', 0x20}, {'F', 0x21}, {'G', 0x22},
    {'H', 0x23}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {VK_OEM_1, 0x27}, {VK_OEM_7, 0x28}, {VK_OEM_3, 0x29},
    {VK_SHIFT, 0x2A}, {VK_OEM_5, 0x2B}, {'Z', 0x2C}, {'X', 0x2D}, {'C', 0x2E}, {'V', 0x2F}, {'B', 0x30},
    {'N', 0x31}, {'M', 0x32}, {VK_OEM_COMMA, 0x33}, {VK_OEM_PERIOD, 0x34}, {VK_OEM_2, 0x35},
    {VK_RSHIFT, 0x36}, {VK_MULTIPLY, 0x37}, {VK_MENU, 0x38}, {VK_SPACE, 0x39}, {VK_CAPITAL, 0x3A},
    {VK_F1, 0x3B}, {VK_F2, 0x3C}, {VK_F3, 0x3D}, {VK_F4, 0x3E}, {VK_F5, 0x3F}, {VK_F6, 0x40}, {VK_F7, 0x41},
    {VK_F8, 0x42}, {VK_F9, 0x43}, {VK_F10, 0x44}, {VK_NUMLOCK, 0x45}, {VK_SCROLL, 0x46}, {VK_HOME, 0x47},
    {VK_UP, 0x48}, {VK_PRIOR, 0x49}, {VK_SUBTRACT, 0x4A}, {VK_LEFT, 0x4B}, {VK_CLEAR, 0x4C},
    {VK_RIGHT, 0x4D}, {VK_ADD, 0x4E}, {VK_END, 0x4F}, {VK_DOWN, 0x50}, {VK_NEXT, 0x51}, {VK_INSERT, 0x52},
    {VK_DELETE, 0x53}, {VK_OEM_102, 0x56}, {VK_F11, 0x57}, {VK_F12, 0x58}, {VK_NUMPAD7, 0x47},
    {VK_NUMPAD8, 0x48}, {VK_NUMPAD9, 0x49}, {VK_NUMPAD4, 0x4B}, {VK_NUMPAD5, 0x4C}, {VK_NUMPAD6, 0x4D},
    {VK_NUMPAD1, 0x4F}, {VK_NUMPAD2, 0x50}, {VK_NUMPAD3, 0x51}, {VK_NUMPAD0, 0x52}, {VK_DECIMAL, 0x53},
    {VK_DIVIDE, 0x35}, {VK_LWIN, 0x5B}, {VK_RWIN, 0x5C}, {VK_APPS, 0x5D},
};

}  // namespace

// Both directions search the same table; a type other than the three handled gives 0.
UINT MapVirtualKey(UINT code, UINT mapType) {
  switch (mapType) {
    case MAPVK_VK_TO_VSC:
      for (const ScanPair& p : kScans) {
        if (p.vk == code) return p.scan;
      }
      return 0;
    case MAPVK_VSC_TO_VK:
      for (const ScanPair& p : kScans) {
        if (p.scan == code) return p.vk;
      }
      return 0;
    case MAPVK_VK_TO_CHAR:
      // These virtual keys equal their character, so the code is returned as it is. Letters come
      // back as capitals whatever the state of Shift.
      if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || code == VK_SPACE) return code;
      return 0;
    default: return 0;
  }
}

// Tells apart keys that share a scan code: VK_LEFT and VK_NUMPAD4 are both 0x4B, and only the
// first is extended. DeliverKey puts the answer in bit 24 of lParam.
bool IsExtendedKey(UINT virtualKey) {
  switch (virtualKey) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT:
    case VK_DOWN: case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK: case VK_RCONTROL:
    case VK_RMENU: case VK_LWIN: case VK_RWIN: case VK_APPS: case VK_SNAPSHOT:
      return true;
    default: return false;
  }
}

namespace ui {

// The keypad is handled first because the toolkit uses one code for both places: Key_Plus is
// VK_ADD on the keypad and VK_OEM_PLUS elsewhere. Keypad keys not listed there, such as Enter and
// the arrows, go on to the general mapping.
UINT QtKeyToVirtualKey(int qtKey, bool keypad) {
  if (keypad) {
    // Counts up from the first keypad digit: Key_7 is 7 past Key_0, which gives VK_NUMPAD7.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + static_cast<UINT>(qtKey - Qt::Key_0);
    switch (qtKey) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      // In some layouts the keypad's decimal key types a comma, so both count as the decimal key.
      case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;
    }
  }
  // Toolkit letters and digits have their ASCII values, as virtual keys do, so a cast is enough.
  // This relies on the toolkit reporting letters as capitals.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
    return static_cast<UINT>(qtKey);
  }
  // Key_F5 is 4 past Key_F1 and gives VK_F1 + 4, which is VK_F5.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(qtKey - Qt::Key_F1);
  for (const KeyPair& p : kKeys) {
    if (p.qt == qtKey) return p.vk;
  }
  return 0;
}

// Not an exact inverse of QtKeyToVirtualKey, because the keypad flag is lost: VK_NUMPAD7 gives
// Key_7, which without the flag maps to '7'. VK_DECIMAL gives the period even where the key typed
// a comma.
int VirtualKeyToQtKey(UINT virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
    return static_cast<int>(virtualKey);
  }
  if (virtualKey >= VK_F1 && virtualKey <= VK_F24) return Qt::Key_F1 + static_cast<int>(virtualKey - VK_F1);
  if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) return Qt::Key_0 + static_cast<int>(virtualKey - VK_NUMPAD0);
  switch (virtualKey) {
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_DECIMAL: return Qt::Key_Period;
    case VK_DIVIDE: return Qt::Key_Slash;
    default: break;
  }
  // The first entry for a code is its unshifted key.
  for (const KeyPair& p : kKeys) {
    // VK_RETURN gives Key_Return because that row stands before Key_Enter, and VK_TAB gives
    // Key_Tab before Key_Backtab. Digits were answered above, so '1' never comes back as
    // Key_Exclam.
    if (p.vk == virtualKey) return p.qt;
  }
  return 0;
}

}  // namespace ui
