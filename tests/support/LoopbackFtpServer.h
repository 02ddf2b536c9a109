// An FTP server on 127.0.0.1 for the tests: tests/support/loopback_ftpd.py
// with a temporary home and one user, started by the test and ended by its
// process id. It also ends by itself when its input closes or its time is up.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TreePaths.h"

// Runs a Python FTP script as a child process that lives as long as the Server object. The
// constructor makes a temporary home, finds an interpreter and calls Start, which spawns the
// script with a pipe on its input and another on its output and reads the port number from the
// latter. A positive m_port marks success; otherwise tests can read the reason from Why. Stop
// closes the input pipe and ends the child, and the destructor calls it before deleting the home.
extern char** environ;

namespace loopbackftp {

// The Python interpreter that has pyftpdlib, or empty when none has it.
inline std::string Interpreter() {
  // The fixed path is tried before whatever python3 the PATH gives; the exit status of the import
  // decides.
  for (const char* candidate : {"/usr/bin/python3", "python3"}) {
    const std::string probe = std::string(candidate) + " -c 'import pyftpdlib' >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return candidate;
  }
  return std::string();
}

class Server {
 public:
  struct Options {
    std::string user = "tester";
    std::string password = "secret-pw";
    // Relative to the home: "docs" becomes m_home + "/docs", which the constructor creates before
    // the script starts.
    std::string readOnlyFolder;  // a folder of the home made read-only
    std::string certificate;     // a PEM file: the server offers explicit TLS
    int limitSeconds = 300;
    int bytesPerSecond = 0;  // a limit on data transfers (plain FTP only), 0 for none
  };

  Server() : Server(Options()) {}
  explicit Server(const Options& options) : m_options(options) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tessivo-ftp-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      m_why = "no temporary folder";
      return;
    }
    m_home = pattern;
    if (!options.readOnlyFolder.empty()) std::filesystem::create_directories(m_home + "/" + options.readOnlyFolder);
    const std::string python = Interpreter();
    if (python.empty()) {
      m_why = "no Python with pyftpdlib (scripts/setup.sh installs python3-pyftpdlib)";
      return;
    }
    Start(python);
  }
  ~Server() {
    Stop();
    if (!m_home.empty()) {
      std::error_code ignored;
      // Deleting entries needs write permission on the folder that holds them, so the owner's
      // rights come back before remove_all. The error_code overloads keep file system errors from
      // throwing out of the destructor.
      std::filesystem::permissions(m_home, std::filesystem::perms::owner_all, ignored);
      if (!m_options.readOnlyFolder.empty())
        std::filesystem::permissions(m_home + "/" + m_options.readOnlyFolder, std::filesystem::perms::owner_all,
                                     ignored);
      std::filesystem::remove_all(m_home, ignored);
    }
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool Running() const { return m_port > 0; }
  // Why the server could not start, for the skip message.
  const std::string& Why() const { return m_why; }
  int Port() const { return m_port; }
  const std::string& Home() const { return m_home; }
  const std::string& User() const { return m_options.user; }
  const std::string& Password() const { return m_options.password; }

  void Stop() {
    // Closing the pipe gives the script end-of-file on its input, a first signal to end before
    // SIGTERM.
    if (m_input >= 0) close(m_input);
    m_input = -1;
    // Makes a second call harmless, such as the destructor's after a test has called Stop itself.
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // Up to 100 waits of 50 ms, about 5 seconds, before SIGKILL. A waitpid that returns the pid
    // has also reaped the child, so the id must not be signalled again.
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
  void Start(const std::string& python) {
    // Index 0 is the read end and 1 the write end. Close-on-exec keeps the child from inheriting
    // the write end of its own input, which would stop it from ever seeing end-of-file there; the
    // copies that adddup2 makes on the standard descriptors stay open.
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
      close(toChild[0]);
      close(toChild[1]);
      return;
    }
    const std::string script = std::string(treepaths::SourceFolder()) + "/tests/support/loopback_ftpd.py";
    std::vector<std::string> args = {python,      script, "--home", m_home, "--user", m_options.user,
                                     "--password", m_options.password, "--limit",
                                     std::to_string(m_options.limitSeconds)};
    if (!m_options.readOnlyFolder.empty()) {
      args.push_back("--read-only");
      args.push_back(m_options.readOnlyFolder);
    }
    if (m_options.bytesPerSecond > 0) {
      args.push_back("--rate");
      args.push_back(std::to_string(m_options.bytesPerSecond));
    }
    if (!m_options.certificate.empty()) {
      args.push_back("--certificate");
      args.push_back(m_options.certificate);
    }
    // The pointers lead into the strings of args, so args must stay unchanged until the spawn call
    // returns. The list has to end with a null pointer.
    std::vector<char*> argp;
    for (std::string& arg : args) argp.push_back(arg.data());
    argp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    // The variant that searches the PATH is needed because the interpreter may be plain "python3".
    const int spawned = posix_spawnp(&m_pid, argp[0], &actions, nullptr, argp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends; if it kept fromChild[1], the read below would not see
    // end-of-file when the script dies early.
    close(toChild[0]);
    close(fromChild[1]);
    m_input = toChild[1];
    if (spawned != 0) {
      m_pid = -1;
      close(fromChild[0]);
      m_why = "the server script could not be started";
      return;
    }
    // The first line is the port; a server that says nothing in time failed.
    std::string line;
    // Waits up to 20 seconds in steps of at most 200 ms, so the deadline is checked again even
    // while the script is silent.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd waiting = {fromChild[0], POLLIN, 0};
      if (poll(&waiting, 1, 200) <= 0) continue;
      char buffer[64];
      const ssize_t got = read(fromChild[0], buffer, sizeof buffer);
      // Zero means that the script closed its output, usually by exiting, so more waiting is
      // pointless.
      if (got <= 0) break;
      line.append(buffer, static_cast<size_t>(got));
    }
    close(fromChild[0]);
    // atoi stops at the newline: "40123\n" gives 40123, while an empty line or a message that
    // doesn't start with a number gives 0 and counts as failure.
    m_port = std::atoi(line.c_str());
    if (m_port <= 0) {
      m_port = 0;
      m_why = "the server script printed no port";
      Stop();
    }
  }

  Options m_options;
  std::string m_home;
  std::string m_why;
  // -1 while there is no child to signal or reap.
  pid_t m_pid = -1;
  // The write end of the script's input, held open while the server should run.
  int m_input = -1;
  int m_port = 0;
};

}  // namespace loopbackftp
