// Classification of launch targets and the xdg-open launcher.
#include "platform/shell/Launcher.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cctype>
#include <mutex>
#include <thread>
#include <utility>

extern char** environ;

namespace {

class XdgOpenLauncher : public ILauncher {
 public:
  bool Launch(const std::string& target) override {
    std::string program = "xdg-open";
    std::array<char*, 3> argv{program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Some desktops keep the opener running as long as the opened program; reap it aside so the caller never waits.
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return true;
  }
};

std::mutex g_mutex;
ILauncher* g_launcher = nullptr;
LaunchConfirmation g_confirm;

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The scheme of a URL ("http"), or empty for a path.
std::string SchemeOf(const std::string& lower) {
  size_t colon = lower.find(':');
  if (colon == std::string::npos || colon < 2) return {};
  for (size_t i = 0; i < colon; ++i) {
    char c = lower[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  }
  return lower.substr(0, colon);
}

bool HasRunnableExtension(const std::string& lower) {
  static constexpr std::array<std::string_view, 20> kRunnable{
      ".sh", ".bash", ".csh", ".zsh", ".desktop", ".exe", ".bat", ".cmd", ".com", ".py",
      ".pl", ".rb", ".jar", ".appimage", ".run", ".bin", ".ps1", ".vbs", ".js", ".msi"};
  size_t slash = lower.rfind('/');
  size_t dot = lower.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string_view ext(lower.c_str() + dot);
  return std::find(kRunnable.begin(), kRunnable.end(), ext) != kRunnable.end();
}

}  // namespace

ILauncher& GetLauncher() {
  static XdgOpenLauncher real;
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_launcher ? *g_launcher : real;
}

void SetLauncher(ILauncher* launcher) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_launcher = launcher;
}

void SetLaunchConfirmation(LaunchConfirmation confirm) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_confirm = std::move(confirm);
}

LaunchKind ClassifyLaunchTarget(std::string_view target) {
  // A leading '-' would read as an option of the opener; control characters have no place in a link.
  if (target.empty() || target.front() == '-') return LaunchKind::Invalid;
  for (char c : target)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return LaunchKind::Invalid;
  std::string lower = Lower(target);
  std::string scheme = SchemeOf(lower);
  if (!scheme.empty()) {
    if (scheme == "http" || scheme == "https" || scheme == "ftp")
      return StartsWith(lower, scheme + "://") ? LaunchKind::Safe : LaunchKind::Invalid;
    if (scheme == "mailto") return LaunchKind::Safe;
    return LaunchKind::Program;
  }
  if (target.front() != '/') return LaunchKind::Invalid;
  struct stat st {};
  if (stat(std::string(target).c_str(), &st) != 0) return LaunchKind::Missing;
  if (S_ISDIR(st.st_mode)) return LaunchKind::Safe;
  if (!S_ISREG(st.st_mode)) return LaunchKind::Program;
  if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 || HasRunnableExtension(lower))
    return LaunchKind::Program;
  return LaunchKind::Safe;
}

int LaunchTarget(const std::string& target) {
  switch (ClassifyLaunchTarget(target)) {
    case LaunchKind::Invalid:
      return kLaunchFailed;
    case LaunchKind::Missing:
      return kLaunchFileNotFound;
    case LaunchKind::Program: {
      LaunchConfirmation confirm;
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        confirm = g_confirm;
      }
      if (!confirm || !confirm(target)) return kLaunchAccessDenied;
      break;
    }
    case LaunchKind::Safe:
      break;
  }
  return GetLauncher().Launch(target) ? kLaunchStarted : kLaunchFailed;
}
