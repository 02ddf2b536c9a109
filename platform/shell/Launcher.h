// Hands links and files to the desktop's opener, asking first before anything that could run code.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Starts the desktop opener on one target. The target is always passed as a
// single argument, never through a shell.
class ILauncher {
 public:
  virtual ~ILauncher() = default;
  // True when the opener was started.
  virtual bool Launch(const std::string& target) = 0;
};

// The launcher in use; the one that runs xdg-open unless another is set.
ILauncher& GetLauncher();
// Replaces the launcher for the whole process; nullptr restores the real one.
void SetLauncher(ILauncher* launcher);

// Asked with the full resolved target before anything that may start a
// program; true lets it go ahead. Without a callback such targets are refused.
using LaunchConfirmation = std::function<bool(const std::string& target)>;
void SetLaunchConfirmation(LaunchConfirmation confirm);
// Asks the callback about target; false without one.
bool ConfirmLaunch(const std::string& target);

enum class LaunchKind {
  Safe,     // a web or mail address, or an existing document or folder
  Program,  // may run code or do more than open: needs confirmation
  Missing,  // a file that does not exist
  Invalid,  // empty or not usable as one argument
};

// How a target (a URL or a native absolute path) would be treated. A file
// is judged by what it really is (a link by the file it names) and by its
// type as the desktop decides it, from its name and then its contents: it
// opens without asking only when that type is a document's (picture, PDF,
// plain text, office document, web page, one of our own files) and its
// contents are not a program's. A mailto: address is safe only with no
// fields but to, cc, bcc, subject and body.
LaunchKind ClassifyLaunchTarget(std::string_view target);

// Result codes in the shell's convention: above 32 means started.
inline constexpr int kLaunchStarted = 33;
inline constexpr int kLaunchFileNotFound = 2;
inline constexpr int kLaunchAccessDenied = 5;
inline constexpr int kLaunchFailed = 0;

// Opens the target as ClassifyLaunchTarget judges it and returns a code above.
int LaunchTarget(const std::string& target);
