// A session bus and a keyring of the tests' own, started once per process
// before the first call into libsecret (which keeps its connection to the
// session bus for the process's life): a private dbus-daemon on a socket in
// a temporary folder, with no activatable services, and
// gnome-keyring-daemon serving only its secrets component, unlocked with a
// throwaway password, its HOME and data folders temporary too. Both are
// stopped at exit by their process ids.
//
// TESSIVO_KEYRING_BUS_ONLY=1 in the environment starts the bus without the
// keyring: a process where no secret service runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

extern char** environ;

namespace private_keyring {

class Session {
 public:
  static Session& Instance() {
    static Session session;
    return session;
  }
  // Whether a Secret Service answers on the private bus.
  bool HasKeyring() const { return m_keyring; }
  // Why the keyring (or the bus) is missing, for the skip message.
  const std::string& WhyNot() const { return m_whyNot; }
  // The bus's address, for tools started beside the tests (secret-tool).
  const std::string& BusAddress() const { return m_address; }
  static bool BusOnly() {
    const char* value = std::getenv("TESSIVO_KEYRING_BUS_ONLY");
    return value != nullptr && std::string(value) == "1";
  }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    StopChild(m_keyringPid);
    StopChild(m_busPid);
    std::error_code ignored;
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
  }

 private:
  Session() {
    char folder[] = "/tmp/tessivo-keyring-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
      m_whyNot = "no temporary folder";
      return;
    }
    m_folder = folder;
    for (const char* sub : {"home", "data", "run", "services"}) std::filesystem::create_directories(m_folder + "/" + sub);
    chmod((m_folder + "/run").c_str(), 0700);
    const std::string socket = m_folder + "/bus";
    {
      std::ofstream config(m_folder + "/bus.conf");
      config << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:path="
             << socket << "</listen><servicedir>" << m_folder
             << "/services</servicedir><policy context=\"default\"><allow send_destination=\"*\"/>"
                "<allow receive_sender=\"*\"/>"
                "<allow own=\"*\"/></policy></busconfig>\n";
    }
    if (!child_process::HaveTool("dbus-daemon")) {
      m_whyNot = "dbus-daemon is not installed";
      return;
    }
    m_busPid = Spawn({"/usr/bin/dbus-daemon", "--config-file=" + m_folder + "/bus.conf", "--nofork"}, {}, nullptr);
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (m_busPid <= 0 || !std::filesystem::exists(socket)) {
      m_whyNot = "the private dbus-daemon did not start";
      return;
    }
    m_address = "unix:path=" + socket;
    // Before anything in this process reaches the session bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
    if (BusOnly()) {
      m_whyNot = "started without a keyring";
      return;
    }
    if (!std::filesystem::exists("/usr/bin/gnome-keyring-daemon")) {
      m_whyNot = "gnome-keyring-daemon is not installed";
      return;
    }
    const std::vector<std::string> environment = {
        "DBUS_SESSION_BUS_ADDRESS=" + m_address, "HOME=" + m_folder + "/home",
        "XDG_DATA_HOME=" + m_folder + "/data", "XDG_RUNTIME_DIR=" + m_folder + "/run",
        "XDG_CONFIG_HOME=" + m_folder + "/home", "PATH=/usr/bin:/bin"};
    m_keyringPid = Spawn({"/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                         environment, "throwaway-keyring-password");
    if (m_keyringPid <= 0) {
      m_whyNot = "gnome-keyring-daemon could not be started";
      return;
    }
    const std::string probe = "DBUS_SESSION_BUS_ADDRESS=" + m_address +
                              " dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                              "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null";
    for (int i = 0; i < 200 && !m_keyring; ++i) {
      if (waitpid(m_keyringPid, nullptr, WNOHANG) == m_keyringPid) {
        m_keyringPid = -1;
        m_whyNot = "gnome-keyring-daemon ended at once (refused by the sandbox?)";
        return;
      }
      m_keyring = child_process::Capture(probe).find("boolean true") != std::string::npos;
      if (!m_keyring) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!m_keyring) m_whyNot = "gnome-keyring-daemon did not take the secrets name on the bus";
  }

  // Starts argv with the environment given (this one's when empty), its
  // input the text given then closed (none when null), its output dropped.
  static pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                     const char* input) {
    int pipeEnds[2] = {-1, -1};
    if (input != nullptr && pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input != nullptr) {
      posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
      posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& arg : args) argp.push_back(arg.data());
    argp.push_back(nullptr);
    std::vector<std::string> envText = environment;
    std::vector<char*> envp;
    for (std::string& text : envText) envp.push_back(text.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), environment.empty() ? environ : envp.data()) != 0)
      pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (input != nullptr) {
      close(pipeEnds[0]);
      const std::string text = input;
      const ssize_t written = write(pipeEnds[1], text.data(), text.size());
      (void)written;  // the daemon reads what arrived; a short write only fails its unlock
      close(pipeEnds[1]);
    }
    return pid;
  }

  static void StopChild(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

  std::string m_folder;
  std::string m_address;
  std::string m_whyNot;
  pid_t m_busPid = -1;
  pid_t m_keyringPid = -1;
  bool m_keyring = false;
};

}  // namespace private_keyring
