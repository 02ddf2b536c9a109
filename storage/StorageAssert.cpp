// Reports of failed internal checks of the storage library, exception boxes and trace output.
#include "storage/StorageAssert.h"

#include "platform/base/Debug.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Formats failed checks and passes them on through two process-wide pointers, an optional hook and
// a message box. A report goes to the debug output first, then to the hook if one is set, and
// otherwise to the box, whose answer decides between abort, ignore and debugger.
StorageAssertHook g_hook = nullptr;

int NoBox(const char*, const char*, std::uint32_t) { return STORAGE_IDNO; }

StorageMessageBox g_box = NoBox;

}  // namespace

StorageAssertHook SetAssertHook(StorageAssertHook hook) {
  StorageAssertHook old = g_hook;
  g_hook = hook;
  return old;
}

StorageMessageBox SetStorageMessageBox(StorageMessageBox box) {
  StorageMessageBox old = g_box;
  // Null restores the default, so g_box can be called without a check.
  g_box = box ? box : NoBox;
  return old;
}

bool AssertFailed(const char* fileName, int line, const char* message) {
  char text[512];
  std::snprintf(text, sizeof text, "%s: File %s, Line %d\n:%s\n", "OSL", fileName ? fileName : "",
                line, message ? message : "");
  OutputDebugString(text);
  if (g_hook) {
    g_hook(text);
    return false;
  }
  // Only the presence of the variable counts; setting it to 0 suppresses the box too.
  if (std::getenv("DISABLE_SAL_DBGBOX")) return false;
  char question[1024];
  std::snprintf(question, sizeof question, "%s\n( Yes=Abort / No=Ignore / Cancel=Debugger )", text);
  switch (g_box(question, "Assertion Failed!", ASSERT_BOX_STYLE)) {
    case STORAGE_IDYES:
      // Ends the process without running exit handlers or static destructors.
      std::_Exit(-1);
    case STORAGE_IDCANCEL:
      return true;
    default:
      return false;
  }
}

void DebugBreakHere() {
  std::raise(SIGTRAP);
}

int ShowExceptionBox(const char* context, const char* text) {
  return g_box(text ? text : "", "Exception!", EXCEPTION_BOX_STYLE);
}

void TracePrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}
