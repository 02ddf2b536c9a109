// Reports of failed internal checks of the storage library, exception boxes and trace output.
#pragma once

#include <cstdint>

// Receives the formatted report in place of the dialog.
using StorageAssertHook = void (*)(const char* text);

// Shows a question box and answers the button chosen. The storage library has
// no user interface of its own: the application installs the real box; until
// then the box answers No, which the callers take as "ignore".
using StorageMessageBox = int (*)(const char* text, const char* title, std::uint32_t style);

constexpr int STORAGE_IDCANCEL = 2;
constexpr int STORAGE_IDYES = 6;
constexpr int STORAGE_IDNO = 7;

// Box styles: Yes/No/Cancel with the second button as default, task-modal,
// and the exclamation icon (assertions) or the stop icon in the foreground
// (exceptions).
constexpr std::uint32_t ASSERT_BOX_STYLE = 0x2133;
constexpr std::uint32_t EXCEPTION_BOX_STYLE = 0x12113;

StorageAssertHook SetAssertHook(StorageAssertHook hook);
StorageMessageBox SetStorageMessageBox(StorageMessageBox box);

// True when the caller should break into the debugger.
bool AssertFailed(const char* fileName, int line, const char* message);
void DebugBreakHere();
int ShowExceptionBox(const char* context, const char* text);
void TracePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
