// Accelerator tables: creation from entries or resources, and translating
// key messages into commands.
#pragma once

#include <cstddef>

#include "platform/shell/ResourceTypes.h"
#include "platform/ui/UiTypes.h"

// Copies the entries; null for a null or empty table.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// With a null buffer, returns the number of entries; otherwise copies up
// to count of them and returns how many it copied.
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count);
// The resource table of that id, through the loader.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
using AcceleratorResourceLoader = bool (*)(UINT id, const ACCEL** entries, std::size_t* count);
void SetAcceleratorResourceLoader(AcceleratorResourceLoader loader);

// A key-down (virtual-key entries, modifiers matched exactly) or character
// message (character entries, Alt matched) that an entry matches becomes
// WM_COMMAND to window with the entry's command, 1 in the high word.
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg);
