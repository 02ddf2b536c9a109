// How dialogs tell what kind of control a window is (private to the layer).
#pragma once

#include "platform/ui/controls/ControlTypes.h"

namespace ui::ctl {
// What a control answers to WM_GETDLGCODE; for a control that does not
// answer, what its class name and style make it.
UINT DialogCode(HWND control, const MSG* msg = nullptr);
bool IsPushButton(HWND control);
bool IsRadioButton(HWND control);
// The class name the control was created with.
const char* ControlClassName(HWND control);
void SetControlClassName(HWND control, const char* className);
}  // namespace ui::ctl
