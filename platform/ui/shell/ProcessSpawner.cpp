// The posix_spawnp-based process spawner.
#include "platform/ui/shell/ProcessSpawner.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string_view>

// Looks up and runs helper programs as child processes, with one replaceable spawner for the whole
// process. GetProcessSpawner returns the spawner set last, or the built-in PosixSpawner when none
// is set.
extern char** environ;

namespace {

class PosixSpawner : public IProcessSpawner {
 public:
  bool IsAvailable(const std::string& program) override {
    if (program.empty()) return false;
    // A name with a slash is a path and is not searched for on the PATH.
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
      size_t end = dirs.find(':');
      std::string candidate(end == std::string_view::npos ? dirs : dirs.substr(0, end));
      // An empty PATH entry stands for the current folder.
      if (candidate.empty()) candidate.push_back('.');
      candidate.push_back('/');
      candidate.append(program);
      struct stat st {};
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
        return true;
      if (end == std::string_view::npos) break;
      dirs.remove_prefix(end + 1);
    }
    return false;
  }

  int Run(const std::vector<std::string>& argv) override {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    // The argument array must end in a null pointer; the others point into argv, which outlives
    // the call.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait, so it is repeated; otherwise the child would stay unreaped.
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

std::mutex g_mutex;
IProcessSpawner* g_spawner = nullptr;

}  // namespace

IProcessSpawner& GetProcessSpawner() {
  static PosixSpawner real;
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_spawner ? *g_spawner : real;
}

// The spawner is not owned and must outlive its use; the lock guards the pointer, not calls made
// through it.
void SetProcessSpawner(IProcessSpawner* spawner) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_spawner = spawner;
}
