// vsftpd on 127.0.0.1 for the tests of FTP over TLS: explicit TLS (AUTH TLS,
// PROT P) that the server insists on for the login and for every data
// connection, a certificate made for the test that no authority vouches for,
// and anonymous access with writes to a temporary home. It runs as the user
// who starts it, in a process group of its own that the fixture ends by its id.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Runs a private vsftpd from a temporary folder holding its configuration, certificate, key,
// captured output and served home. The constructor checks for the needed programs, makes the
// certificate and tries up to three ports. For each, Start writes the configuration, spawns the
// server and polls until it either exits or accepts a connection. m_port stays 0 until a
// connection succeeds, which drives the retries and Running. Stop ends the whole process group,
// and the destructor then removes the folder.
extern char** environ;

namespace loopbackvsftpd {

inline std::string Program() {
  // Full paths are returned because posix_spawn in Start doesn't search the PATH.
  for (const char* candidate : {"/usr/sbin/vsftpd", "/usr/local/sbin/vsftpd"})
    if (access(candidate, X_OK) == 0) return candidate;
  return std::string();
}

class Server {
 public:
  Server() {
    const std::string program = Program();
    if (program.empty()) {
      m_why = "vsftpd is not installed (apt-get install vsftpd)";
      return;
    }
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) {
      m_why = "no openssl to make the server's certificate";
      return;
    }
    char pattern[] = "/tmp/tessivo-vsftpd-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      m_why = "no temporary folder";
      return;
    }
    m_folder = pattern;
    // The home is a subfolder, so the key, configuration and output file lie outside the tree
    // served to clients.
    m_home = m_folder + "/home";
    std::filesystem::create_directories(m_home);
    std::filesystem::create_directories(m_folder + "/empty");
    // -nodes leaves the key without a passphrase and -subj supplies the name, so neither openssl
    // nor the server stops to ask for input.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + m_folder + "/key.pem -out " +
                             m_folder + "/cert.pem -days 1 -subj /CN=test.invalid >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      m_why = "openssl could not make a certificate";
      return;
    }
    // A free port can be taken between the probe and the server's bind.
    for (int attempt = 0; attempt < 3 && m_port == 0; ++attempt) Start(program, FreePort());
    // Start may already have left a more exact reason; this one covers a wait that simply ran out.
    if (m_port == 0 && m_why.empty()) m_why = "vsftpd did not start listening";
  }
  ~Server() {
    Stop();
    if (!m_folder.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(m_folder, ignored);
    }
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool Running() const { return m_port > 0; }
  const std::string& Why() const { return m_why; }
  int Port() const { return m_port; }
  // The anonymous user's home as the server names it: the login folder.
  const std::string& Home() const { return m_home; }

  void Stop() {
    // This guard must come before the negated ids below: with m_pid at -1, kill(-m_pid) would
    // address process 1.
    if (m_pid <= 0) return;
    // The group holds the listener and the session processes it forked.
    kill(-m_pid, SIGTERM);
    // waitpid gives 0 while the listener still runs, so this waits at most 100 times 20 ms, about
    // 2 seconds, and ends early once it is reaped.
    for (int i = 0; i < 100 && waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Sent even when the listener has gone, since session processes in the group may outlast it.
    kill(-m_pid, SIGKILL);
    waitpid(m_pid, nullptr, WNOHANG);
    m_pid = -1;
  }

 private:
  static int FreePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0 here, which asks the kernel to pick an unused port; getsockname then
    // reads back which one it chose. Closing the socket releases the port for the server to bind.
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
  }

  // Tests for a listener by really connecting, then hangs up without speaking FTP.
  static bool Accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return ok;
  }

  void Start(const std::string& program, int port) {
    const std::string config = m_folder + "/vsftpd.conf";
    {
      // The inner block closes the stream, and so flushes the file, before the server is spawned
      // to read it.
      std::ofstream out(config);
      // background=NO keeps the listener in the process that was spawned, so m_pid stays the right
      // one to wait for and signal. run_as_launching_user lets it run without root.
      // require_ssl_reuse=NO accepts data connections that don't resume the TLS session of the
      // control connection.
      out << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port << "\n"
          << "background=NO\nrun_as_launching_user=YES\nseccomp_sandbox=NO\n"
          << "secure_chroot_dir=" << m_folder << "/empty\n"
          << "anonymous_enable=YES\nno_anon_password=YES\nlocal_enable=NO\nanon_root=" << m_home << "\n"
          << "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
          << "anon_other_write_enable=YES\nanon_world_readable_only=NO\nanon_umask=022\n"
          << "port_enable=YES\nconnect_from_port_20=NO\npasv_enable=YES\npasv_address=127.0.0.1\n"
          << "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\n"
          << "require_ssl_reuse=NO\nssl_request_cert=NO\nssl_ciphers=HIGH\n"
          << "rsa_cert_file=" << m_folder << "/cert.pem\nrsa_private_key_file=" << m_folder << "/key.pem\n"
          << "xferlog_enable=NO\nidle_session_timeout=60\ndata_connection_timeout=30\n";
    }
    // Keeps what the server prints, so that an early exit can be explained through Why.
    const std::string output = m_folder + "/vsftpd.out";
    std::vector<std::string> args = {program, config};
    std::vector<char*> argp;
    for (std::string& arg : args) argp.push_back(arg.data());
    argp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order added: standard output must already point to the file when it
    // is copied to standard error.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 means a new group whose id is the child's own pid, which is what makes kill(-m_pid)
    // in Stop reach its forked sessions without touching the test process.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
      m_why = "vsftpd could not be started";
      return;
    }
    m_pid = pid;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      // Looked at before Accepts, because another program that took the port would accept the
      // connection too. This call also reaps the child, so m_pid is cleared and Stop has nothing
      // left to do.
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;  // it gave up, most likely on a port taken meanwhile
        std::ifstream in(output);
        // Takes the first line of the output as the reason. m_port is still 0 on return, so the
        // constructor tries another port if attempts remain.
        std::getline(in, m_why);
        m_why = "vsftpd ended at once: " + m_why;
        return;
      }
      if (Accepts(port)) {
        m_port = port;
        // Drops the reason left by an earlier failed attempt.
        m_why.clear();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Ten seconds passed without a connection; the process must end here, as the next attempt
    // would overwrite m_pid.
    Stop();
  }

  std::string m_folder;
  std::string m_home;
  std::string m_why;
  pid_t m_pid = -1;
  int m_port = 0;
};

}  // namespace loopbackvsftpd
