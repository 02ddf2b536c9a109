// The posix_spawn-based starter of configured programs.
#include "platform/shell/ProgramStarter.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <thread>

extern char** environ;

namespace {

class PosixProgramStarter : public IProgramStarter {
 public:
  int Start(const std::string& program, const std::vector<std::string>& arguments) override {
    // A bare name would be looked up on the PATH: only a path names the
    // program the user chose.
    if (program.empty() || program[0] != '/') return ENOENT;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ); error != 0)
      return error;
    // A browser runs as long as the user keeps it: reap it aside.
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return 0;
  }
};

std::mutex g_programStarterMutex;
IProgramStarter* g_starter = nullptr;

}  // namespace

IProgramStarter& GetProgramStarter() {
  static PosixProgramStarter real;
  std::lock_guard<std::mutex> lock(g_programStarterMutex);
  return g_starter ? *g_starter : real;
}

void SetProgramStarter(IProgramStarter* starter) {
  std::lock_guard<std::mutex> lock(g_programStarterMutex);
  g_starter = starter;
}
