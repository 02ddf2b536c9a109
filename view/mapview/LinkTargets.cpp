// Reading and opening the targets of links to programs and files.
#include "view/mapview/LinkTargets.h"

#include <cerrno>

#include "core/PathsAndLinks.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"

// Sorts a link's text into absolute or relative, splits or resolves it to match, and launches the
// result. OpenProgramLink drives the other functions: an absolute target goes through
// SplitProgramTarget, a relative one through ResolveLinkTarget, and the launch code that comes
// back is turned into 0 or an errno value.
bool IsAbsoluteLinkTarget(const CString& target) {
  const std::string& text = target.Str();
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == ':') return true;
    if (text[i] == '\\' && text[i + 1] == '\\') return true;
  }
  const size_t start = !text.empty() && text[0] == '"' ? 1 : 0;
  return start < text.size() && PathIsAbsolute(text.c_str() + start);
}

void SplitProgramTarget(const CString& target, CString& file, CString& parameters) {
  const std::string& text = target.Str();
  parameters.Empty();
  if (!text.empty() && text[0] == '"') {
    const size_t close = text.find('"', 1);
    if (close == std::string::npos) {
      file = target;
      return;
    }
    file = CString(text.substr(1, close - 1).c_str());
    // For "a b" /x the closing quote is at 4, so the parameters start at 6 with /x; the character
    // at 5 is dropped without a look at it.
    if (close + 2 < text.size()) parameters = CString(text.substr(close + 2).c_str());
    return;
  }
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) {
    file = target;
    return;
  }
  file = CString(text.substr(0, blank).c_str());
  parameters = CString(text.substr(blank + 1).c_str());
}

CString ResolveLinkTarget(const CString& folder, const CString& target) {
  if (folder.IsEmpty() || IsAbsoluteLinkTarget(target)) return target;
  return folder + "\\" + target;
}

int OpenProgramLink(const CString& folder, const CString& target) {
  CString file;
  CString parameters;
  const bool absolute = IsAbsoluteLinkTarget(target);
  if (absolute) {
    SplitProgramTarget(target, file, parameters);
  } else {
    // Never split, so a blank in a relative file name stays part of the name.
    file = ResolveLinkTarget(folder, target);
  }
  // An empty folder with an empty target ends here, before a launch is tried.
  if (file.IsEmpty()) return ENOENT;
  int code = LaunchTargetWithArguments(PathToNative(file.Str()), SplitArguments(parameters.Str()));
  // A refusal is the user's answer: nothing is asked a second time.
  if (code <= 32 && code != kLaunchRefused) code = ShellOpen(folder, absolute ? file : target, parameters);
  if (code > 32) return 0;
  if (code == kLaunchRefused) return ECANCELED;
  if (code == kLaunchAccessDenied) return EACCES;
  if (code == kLaunchFileNotFound) return ENOENT;
  return EINVAL;
}
