// Classification of launch targets and the xdg-open launcher.
#include "platform/shell/Launcher.h"

#include "platform/shell/ProgramStarter.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cctype>
#include <cstdlib>
#include <iterator>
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

// The types a desktop opens in a viewer or an editor, never by running
// them. Names are exact: a type that only derives from one of these (a
// shell script is also text) is not a document.
bool IsDocumentType(const QMimeType& type) {
  static constexpr std::string_view kDocuments[] = {
      "application/pdf", "text/plain", "text/csv", "text/markdown", "text/rtf", "application/rtf", "text/html",
      "application/xhtml+xml", "application/xml", "text/xml", "application/msword", "application/vnd.ms-excel",
      "application/vnd.ms-powerpoint",
      // compiled HTML help, in which our own help comes
      "application/vnd.ms-htmlhelp",
  };
  static constexpr std::string_view kDocumentFamilies[] = {
      "image/",
      "application/vnd.openxmlformats-officedocument.",
      "application/vnd.oasis.opendocument.",
  };
  const std::string name = type.name().toStdString();
  for (std::string_view document : kDocuments)
    if (name == document) return true;
  for (std::string_view family : kDocumentFamilies)
    if (name.starts_with(family)) return true;
  return false;
}

// Contents that are a program whatever the file is called: an opener that
// goes by contents might run it.
bool IsProgramType(const QMimeType& type) {
  static constexpr const char* kPrograms[] = {
      "application/x-executable", "application/x-sharedlib", "application/x-ms-dos-executable",
      "application/x-msdownload", "application/vnd.microsoft.portable-executable", "application/x-desktop",
      "application/x-java-archive", "application/x-java-jnlp-file",
  };
  for (const char* program : kPrograms)
    if (type.inherits(QString::fromLatin1(program))) return true;
  return false;
}

bool IsOwnFile(const std::string& lower) {
  static constexpr std::string_view kOwn[] = {".pxd", ".pxt", ".pxw", ".pxl", ".pxx"};
  const size_t slash = lower.rfind('/');
  const size_t dot = lower.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string_view ext(lower.c_str() + dot);
  return std::find(std::begin(kOwn), std::end(kOwn), ext) != std::end(kOwn);
}

// resolved receives the path judged, which is what the opener must be given:
// handed the link instead, the desktop would go by the link's own name.
LaunchKind ClassifyFile(const std::string& path, std::string& resolved) {
  // What the path names in the end, so a link cannot lend a file its name.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return errno == ENOENT ? LaunchKind::Missing : LaunchKind::Program;
  resolved = real;
  std::free(real);
  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0) return LaunchKind::Missing;
  if (S_ISDIR(st.st_mode)) return LaunchKind::Safe;
  if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return LaunchKind::Program;
  const QMimeDatabase database;
  const QString file = QString::fromStdString(resolved);
  if (IsProgramType(database.mimeTypeForFile(file, QMimeDatabase::MatchContent))) return LaunchKind::Program;
  if (IsOwnFile(Lower(resolved))) return LaunchKind::Safe;
  return IsDocumentType(database.mimeTypeForFile(file, QMimeDatabase::MatchDefault)) ? LaunchKind::Safe
                                                                                      : LaunchKind::Program;
}

// Fields a mail link may prefill; anything else (an attachment, a header
// some composer honours) is for the user to allow.
bool HasOnlyPlainMailFields(const std::string& lower) {
  const size_t query = lower.find('?');
  if (query == std::string::npos) return true;
  size_t start = query + 1;
  while (start <= lower.size()) {
    size_t end = lower.find('&', start);
    if (end == std::string::npos) end = lower.size();
    const std::string field = lower.substr(start, end - start);
    const std::string key = field.substr(0, field.find('='));
    if (!field.empty() && key != "to" && key != "cc" && key != "bcc" && key != "subject" && key != "body")
      return false;
    start = end + 1;
  }
  return true;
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

bool ConfirmLaunch(const std::string& target) {
  LaunchConfirmation confirm;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    confirm = g_confirm;
  }
  return confirm && confirm(target);
}

namespace {

// As ClassifyLaunchTarget; resolved receives what is to be opened: the
// address itself, or the file a path names in the end.
LaunchKind ClassifyResolved(std::string_view target, std::string& resolved) {
  resolved = std::string(target);
  // A leading '-' would read as an option of the opener; control characters have no place in a link.
  if (target.empty() || target.front() == '-') return LaunchKind::Invalid;
  for (char c : target)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return LaunchKind::Invalid;
  std::string lower = Lower(target);
  std::string scheme = SchemeOf(lower);
  if (!scheme.empty()) {
    if (scheme == "http" || scheme == "https" || scheme == "ftp")
      return StartsWith(lower, scheme + "://") ? LaunchKind::Safe : LaunchKind::Invalid;
    if (scheme == "mailto") return HasOnlyPlainMailFields(lower) ? LaunchKind::Safe : LaunchKind::Program;
    return LaunchKind::Program;
  }
  if (target.front() != '/') return LaunchKind::Invalid;
  return ClassifyFile(std::string(target), resolved);
}

}  // namespace

LaunchKind ClassifyLaunchTarget(std::string_view target) {
  std::string resolved;
  return ClassifyResolved(target, resolved);
}

int LaunchTarget(const std::string& target) {
  std::string resolved;
  switch (ClassifyResolved(target, resolved)) {
    case LaunchKind::Invalid:
      return kLaunchFailed;
    case LaunchKind::Missing:
      return kLaunchFileNotFound;
    case LaunchKind::Program:
      if (!ConfirmLaunch(resolved)) return kLaunchRefused;
      break;
    case LaunchKind::Safe:
      break;
  }
  return GetLauncher().Launch(resolved) ? kLaunchStarted : kLaunchFailed;
}

namespace {

// A regular file (a link by the file it names) that may be run.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

std::string DescribeCommand(const std::string& program, const std::vector<std::string>& arguments) {
  std::string command = "\"" + program + "\"";
  for (const std::string& argument : arguments) command += " \"" + argument + "\"";
  return command;
}

int LaunchProgram(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty() || HasControlCharacter(program)) return EINVAL;
  for (const std::string& argument : arguments)
    if (HasControlCharacter(argument)) return EINVAL;
  if (!ConfirmLaunch(DescribeCommand(program, arguments))) return ECANCELED;
  return GetProgramStarter().Start(program, arguments);
}

std::vector<std::string> SplitArguments(std::string_view parameters) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  for (char c : parameters) {
    if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inArgument) arguments.push_back(std::move(current));
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

std::string WebAddressForBrowser(std::string_view address) {
  if (address.empty() || address.front() == '-' || HasControlCharacter(address)) return {};
  std::string text(address);
  const std::string lower = Lower(text);
  if (StartsWith(lower, "www.")) return "http://" + text;
  const std::string scheme = SchemeOf(lower);
  if (scheme == "http" || scheme == "https" || scheme == "ftp")
    return StartsWith(lower, scheme + "://") ? text : std::string();
  return scheme == "mailto" ? text : std::string();
}

int LaunchTargetWithArguments(const std::string& target, const std::vector<std::string>& arguments) {
  // A program starts under the name the user was shown and agreed to, link
  // or not: a program may act on the name it is started by.
  const LaunchKind kind = ClassifyLaunchTarget(target);
  if (kind != LaunchKind::Program || target.front() != '/' || !IsExecutableFile(target)) return LaunchTarget(target);
  switch (LaunchProgram(target, arguments)) {
    case 0: return kLaunchStarted;
    case ECANCELED: return kLaunchRefused;
    case EACCES: return kLaunchAccessDenied;
    case ENOENT: return kLaunchFileNotFound;
    default: return kLaunchFailed;
  }
}
