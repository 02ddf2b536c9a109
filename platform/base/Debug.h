// Assertions and debug output.
#pragma once

// Called with the place and text of a failed check. Tests install one that
// records or throws.
using AssertHandler = void (*)(const char* file, int line, const char* expression);

// Installs a handler and returns the previous one; nullptr restores the
// default, which reports on stderr and aborts in debug builds (NDEBUG not
// defined) but only reports in release builds.
AssertHandler AfxSetAssertHandler(AssertHandler handler);

// Passes a failed check to the installed handler.
void AfxAssertFailed(const char* file, int line, const char* expression);

// Writes the text to stderr, prefixed "tessivo: ", when the environment
// variable TESSIVO_DEBUG is set; otherwise does nothing.
void OutputDebugString(const char* text);

// Formats as CString::Format does and passes the result to OutputDebugString.
void AfxTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Checks stay in release builds, where the default handler only reports,
// so a broken invariant in the field leaves a trace instead of silence. The
// expression is therefore always evaluated and VERIFY is the same check.
#define ASSERT(expr)                                                  \
  do {                                                                \
    if (!(expr)) AfxAssertFailed(__FILE__, __LINE__, #expr);          \
  } while (0)
#define VERIFY(expr) ASSERT(expr)
#define ASSERT_VALID(p) ASSERT((p) != nullptr)
#define TRACE(...) AfxTrace(__VA_ARGS__)
