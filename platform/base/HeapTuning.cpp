/*
 * Sets up the glibc heap at start-up and hands freed memory back to the system on request. glibc
 * reads its tunables only when a program starts, so the set-up changes the environment and
 * executes the program again with the same arguments; the second pass finds a marker variable,
 * restores the environment and carries on. It therefore has to run before any work that a restart
 * would lose or repeat. Trimming is split in two: one call raises a flag, and a later one, at a
 * moment its caller picks, clears it and trims.
 */
#include "platform/base/HeapTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#endif

namespace {

#if defined(__GLIBC__)
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSIVO_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TESSIVO_SANITIZER_HEAP 1
#endif
#endif

#if !defined(TESSIVO_SANITIZER_HEAP)
constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHugePages = "glibc.malloc.hugetlb";
// Set only across the restart: "-" when GLIBC_TUNABLES was unset, else "="
// and its value, so that the restarted process can give it back.
constexpr const char* kRestarted = "TESSIVO_HEAP_RESTARTED";

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void GiveTunablesBack(const std::string& saved) {
  // The first character separates unset from empty: "-" removes the variable, while "=" alone sets
  // it to an empty value.
  if (saved.empty() || saved[0] != '=')
    unsetenv(kTunables);
  else
    setenv(kTunables, saved.c_str() + 1, 1);
  unsetenv(kRestarted);
}

void StartAgainWithHugePageHeap() {
  if (const char* restarted = std::getenv(kRestarted)) {
    GiveTunablesBack(restarted);
    return;
  }
  const char* tunables = std::getenv(kTunables);
  const std::string before = tunables != nullptr ? tunables : "";
  // A huge-page setting already in the environment is left alone, whatever its value.
  if (before.find(kHugePages) != std::string::npos) return;
  // Under valgrind the heap is valgrind's own, and a restart would leave
  // the tool behind: the profile would hold nothing of the run.
  if (const char* preload = std::getenv("LD_PRELOAD"); preload != nullptr && std::strstr(preload, "vgpreload") != nullptr)
    return;
  if (ReadFile("/sys/kernel/mm/transparent_hugepage/enabled").find("[never]") != std::string::npos) return;

  const std::string line = ReadFile("/proc/self/cmdline");
  std::vector<std::string> words;
  for (std::size_t start = 0; start < line.size();) {
    const std::size_t end = line.find('\0', start);
    words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (words.empty()) return;
  std::vector<char*> argv;
  // These pointers lead into the strings in words, which must stay unchanged until execv.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const std::string saved = tunables != nullptr ? "=" + before : "-";
  const std::string setting = std::string(kHugePages) + "=1";
  // Existing tunables are kept and joined with a colon: "a=1" becomes
  // "a=1:glibc.malloc.hugetlb=1".
  setenv(kTunables, before.empty() ? setting.c_str() : (before + ":" + setting).c_str(), 1);
  setenv(kRestarted, saved.c_str(), 1);
  // The program's own path, not /proc/self/exe, so that the process keeps
  // its name.
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    path[length] = '\0';
    execv(path, argv.data());
  }
  // Reached only when readlink or execv failed, since a successful execv does not return.
  GiveTunablesBack(saved);
}
#endif
#endif

bool g_returnAsked = false;

}  // namespace

void TuneHeapForLargeDocuments() {
#if defined(__GLIBC__)
#if !defined(TESSIVO_SANITIZER_HEAP)
  StartAgainWithHugePageHeap();
#endif
  // Turns off the fast bins, so small freed chunks merge with free neighbours at once.
  mallopt(M_MXFAST, 0);
#endif
}

void ReturnFreedHeapSoon() { g_returnAsked = true; }

bool ReturnFreedHeapIfAsked() {
  if (!g_returnAsked) return false;
  g_returnAsked = false;
#if defined(__GLIBC__) && !defined(TESSIVO_SANITIZER_HEAP)
  malloc_trim(0);
#endif
  return true;
}
