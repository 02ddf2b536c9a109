#include "platform/base/HeapTuning.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace {
constexpr const char kTunables[] = "GLIBC_TUNABLES";
constexpr const char kHugePages[] = "glibc.malloc.hugetlb";
// Set in the second start only: that the start was made, and the user's
// own tunables, if any, to give back.
constexpr const char kRestarted[] = "TESSIVO_HEAP_RESTARTED";
constexpr const char kUserTunables[] = "TESSIVO_HEAP_USER_TUNABLES";
}  // namespace

void TuneHeapForLargeDocuments() {
#if defined(__GLIBC__)
  mallopt(M_MXFAST, 0);
#endif
}

std::string TunablesWithHeapOnHugePages(const char* current) {
  // Transparent huge pages on request ("1"), not the reserved pool ("2"),
  // which most systems do not have.
  const std::string setting = std::string(kHugePages) + "=1";
  if (current == nullptr || *current == '\0') return setting;
  // The settings are name=value pairs joined by colons.
  const std::string tunables(current);
  for (std::size_t at = 0; at <= tunables.size();) {
    std::size_t end = tunables.find(':', at);
    if (end == std::string::npos) end = tunables.size();
    const std::string pair = tunables.substr(at, end - at);
    if (pair.compare(0, sizeof kHugePages - 1, kHugePages) == 0 &&
        (pair.size() == sizeof kHugePages - 1 || pair[sizeof kHugePages - 1] == '='))
      return "";
    at = end + 1;
  }
  return tunables + ":" + setting;
}

void StartWithHeapOnHugePages(char** argv) {
#if defined(__GLIBC__)
  if (std::getenv(kRestarted) != nullptr) {
    // The C library read the setting as this start began; what we added
    // goes again.
    if (const char* user = std::getenv(kUserTunables))
      setenv(kTunables, user, 1);
    else
      unsetenv(kTunables);
    unsetenv(kUserTunables);
    unsetenv(kRestarted);
    return;
  }
  if (argv == nullptr || argv[0] == nullptr) return;
  const char* user = std::getenv(kTunables);
  const std::string tunables = TunablesWithHeapOnHugePages(user);
  if (tunables.empty()) return;
  const std::string before = user != nullptr ? user : "";
  if (user != nullptr && setenv(kUserTunables, before.c_str(), 1) != 0) return;
  if (setenv(kRestarted, "1", 1) != 0 || setenv(kTunables, tunables.c_str(), 1) != 0) {
    unsetenv(kRestarted);
    unsetenv(kUserTunables);
    return;
  }
  // The same program file, whatever the name it was started by.
  execv("/proc/self/exe", argv);
  // Not started again: this start goes on as it was.
  if (user != nullptr)
    setenv(kTunables, before.c_str(), 1);
  else
    unsetenv(kTunables);
  unsetenv(kUserTunables);
  unsetenv(kRestarted);
#else
  (void)argv;
#endif
}
