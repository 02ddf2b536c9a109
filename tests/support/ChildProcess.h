// Programs a test starts beside itself: tools of the machine, child
// processes with an environment of their own, and an X server on a display
// nobody uses.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace child_process {

inline bool HaveTool(const char* name) {
  const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The output of a shell command line (for the independent tools only).
inline std::string Capture(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
    pclose(pipe);
  }
  return output;
}

// A child process with the environment given over this one's; its
// standard error goes to errorFile when one is named.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
        const std::string& errorFile = "") {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      const size_t equals = text.find('=');
      if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment) merged[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : merged) envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : envText) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& arg : args) argp.push_back(arg.data());
    argp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&m_pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return m_pid > 0; }
  // Whether it has not ended yet.
  bool Running() {
    if (m_pid <= 0) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
    m_pid = -1;
    return false;
  }
  // The exit code, or -1 when it did not end in time (it is then killed)
  // or ended by a signal.
  int Wait(std::chrono::seconds limit) {
    if (m_pid <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      const pid_t done = waitpid(m_pid, &status, WNOHANG);
      if (done == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop();
    return -1;
  }
  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
};

// An Xvfb on the first display from firstDisplay that nobody uses and whose
// server answers: on a loaded machine Xvfb can take many seconds to accept
// its first client, and a display whose number another server holds
// (perhaps only in the abstract socket namespace) makes it exit at once, so
// the next number is tried. The server is kept from resetting when its last
// client leaves: the probe that finds it ready is such a client, and a
// program connecting while the server resets is refused. Name() is empty
// when none could be started.
class XServer {
 public:
  XServer(int firstDisplay, const std::string& screen) {
    for (int display = firstDisplay; display < 200 && m_name.empty(); ++display) {
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)) ||
          std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
        continue;
      const std::string candidate = ":" + std::to_string(display);
      m_server = std::make_unique<Child>(
          std::vector<std::string>{"/usr/bin/Xvfb", candidate, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
          std::map<std::string, std::string>{});
      if (!m_server->Started()) return;
      const std::string probe = "DISPLAY=" + candidate + " xwininfo -root >/dev/null 2>&1";
      for (int i = 0; i < 1200 && m_server->Running(); ++i) {
        if (std::system(probe.c_str()) == 0) {
          m_name = candidate;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
  }
  const std::string& Name() const { return m_name; }
  void Stop() {
    if (m_server != nullptr) m_server->Stop();
  }

 private:
  std::unique_ptr<Child> m_server;
  std::string m_name;
};

}  // namespace child_process
