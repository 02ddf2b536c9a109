// The few picture-file messages the user sees, passed to the message box the
// application installs; without one they go to the debug output only.
#pragma once

#include "platform/base/WinTypes.h"

constexpr UINT kRasterMessageError = 0x10;  // MB_OK | MB_ICONERROR

using RasterMessageBox = int (*)(const char* text, const char* title, UINT style);

// Installs the box and answers the previous one; nullptr removes it.
RasterMessageBox SetRasterMessageBox(RasterMessageBox box);
void ShowRasterMessage(const char* text, const char* title = "", UINT style = kRasterMessageError);
