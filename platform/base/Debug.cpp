// The assertion hook and the debug-output channel.
#include "platform/base/Debug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/base/CString.h"

namespace {

void DefaultAssertHandler(const char* file, int line, const char* expression) {
  std::fprintf(stderr, "tessivo: %s:%d: assertion failed: %s\n", file ? file : "?", line,
               expression ? expression : "?");
#ifndef NDEBUG
  std::abort();
#endif
}

// Constant-initialised, so a check that fails in another file's static constructor already finds a
// handler. AfxSetAssertHandler replaces nullptr with the default, which is why AfxAssertFailed can
// call the loaded pointer without testing it.
std::atomic<AssertHandler> g_assertHandler{&DefaultAssertHandler};

bool DebugOutputEnabled() { return std::getenv("TESSIVO_DEBUG") != nullptr; }

}  // namespace

AssertHandler AfxSetAssertHandler(AssertHandler handler) {
  return g_assertHandler.exchange(handler ? handler : &DefaultAssertHandler);
}

void AfxAssertFailed(const char* file, int line, const char* expression) {
  g_assertHandler.load()(file, line, expression);
}

void OutputDebugString(const char* text) {
  if (!text || !DebugOutputEnabled()) return;
  std::fprintf(stderr, "tessivo: %s", text);
}

void AfxTrace(const char* format, ...) {
  // Tested before formatting, so a trace costs one environment lookup while output is off.
  // OutputDebugString repeats the test for its direct callers.
  if (!format || !DebugOutputEnabled()) return;
  CString text;
  va_list args;
  va_start(args, format);
  text.FormatV(format, args);
  va_end(args);
  OutputDebugString(text);
}
