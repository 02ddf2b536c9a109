// Hands links and files to the desktop's opener, asking first before anything that could run code.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
// The user was asked and said no, or there was no one to ask: the question
// was the answer, and callers report nothing more.
inline constexpr int kLaunchRefused = 1;

// Opens the target as ClassifyLaunchTarget judges it and returns a code above.
int LaunchTarget(const std::string& target);

// Starts program (a native absolute path, never looked up on the PATH) with
// arguments after its name, never through a shell, and only after the
// confirmation callback has been shown the whole command (the program and
// each argument quoted) and agreed; without a callback nothing starts.
// Returns 0 when it started, ECANCELED when it was not allowed, EINVAL for an
// empty program or an argument holding a control character, else the errno
// value that kept it from starting. The program starter of
// ProgramStarter.h starts it, so a test can record the start.
int LaunchProgram(const std::string& program, const std::vector<std::string>& arguments);
// The command LaunchProgram asks about: "program" "argument" ...
std::string DescribeCommand(const std::string& program, const std::vector<std::string>& arguments);

// Parameters as one text broken into arguments: blanks and tabs separate
// them, a double quote starts or ends a run in which blanks are kept, and
// the quotes themselves are dropped ("a b" c -> [a b], [c]). An unclosed
// quote runs to the end. No other character is special.
std::vector<std::string> SplitArguments(std::string_view parameters);

// An Internet address as a browser is given it: http, https, ftp and
// mailto addresses as they are, one starting with "www." as http; empty
// (refused) for any other scheme, a text starting with '-' or holding a
// control character.
std::string WebAddressForBrowser(std::string_view address);

// Opens target (a URL or a native absolute path) with arguments: an
// executable file starts with them through LaunchProgram; anything else
// (a document, a folder, an address) goes to LaunchTarget, which opens it
// without them. Returns a code as LaunchTarget does.
int LaunchTargetWithArguments(const std::string& target, const std::vector<std::string>& arguments);
