// Finding a help topic's page and handing it to the browser.
#include "platform/ui/shell/HelpViewer.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"

namespace {

// Resolves a help topic to an HTML page on disk and launches it as a file URL. OpenHelpTopic
// splits the topic into page and anchor, has RelativePage normalise the page, and tries it in two
// folders derived from the help file's path. The first existing page is percent-encoded and
// launched; with no page, the help file itself goes to LaunchTarget.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Folds only the text and only ASCII letters, so the suffix must be given in lower case.
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char a = text[text.size() - suffix.size() + i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != suffix[i]) return false;
  }
  return true;
}

// The topic's page as a relative path with '/' separators; false when the
// topic could leave the help folder or holds control characters.
bool RelativePage(std::string_view page, std::string& relative) {
  relative.clear();
  size_t start = 0;
  // The bound includes the end so that an empty last part is visited too. Empty and "." parts are
  // dropped: "/a//./b.html" becomes "a/b.html".
  while (start <= page.size()) {
    size_t end = page.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = page.size();
    std::string_view part = page.substr(start, end - start);
    if (part == "..") return false;
    for (unsigned char c : part)
      if (c < 0x20 || c == 0x7f || c == ':') return false;
    if (!part.empty() && part != ".") {
      if (!relative.empty()) relative += '/';
      relative += part;
    }
    start = end + 1;
  }
  return true;
}

// Works on bytes, so each byte of a multi-byte character gets its own escape; a blank, 0x20,
// becomes %20. Characters in keep pass as they are.
std::string PercentEncode(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~' || keep.find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

int OpenHelpTopic(const char* helpFile, const char* topic) {
  if (!helpFile || !helpFile[0]) return kLaunchFileNotFound;
  std::string_view rest = topic ? topic : "";
  if (rest.substr(0, 2) == "::") rest.remove_prefix(2);
  std::string_view anchor;
  // The anchor is cut off first, so the path rules of RelativePage do not apply to it.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    anchor = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  std::string relative;
  if (!RelativePage(rest, relative)) return kLaunchFailed;
  if (relative.empty()) relative = "index.html";
  for (unsigned char c : anchor)
    if (c < 0x20 || c == 0x7f) return kLaunchFailed;

  std::error_code error;
  std::string file = std::filesystem::absolute(PathToNative(helpFile), error).string();
  if (error) return kLaunchFileNotFound;
  size_t slash = file.rfind('/');
  std::string folder = file.substr(0, slash);
  std::string title = file.substr(slash == std::string::npos ? 0 : slash + 1);
  // "Help.chm" gives the title "Help"; a name whose only dot comes first stays whole.
  if (size_t dot = title.rfind('.'); dot != std::string::npos && dot > 0) title.erase(dot);

  // Order matters: a page directly beside the help file wins over one in the folder named after
  // its title.
  std::vector<std::string> candidates{PathToNative(relative, folder)};
  if (!title.empty()) candidates.push_back(PathToNative(title + "/" + relative, folder));
  for (const std::string& page : candidates) {
    if (!IsRegularFile(page) || !(EndsWithNoCase(page, ".html") || EndsWithNoCase(page, ".htm"))) continue;
    std::string url = "file://" + PercentEncode(page, "/");
    if (!anchor.empty()) url += "#" + PercentEncode(anchor, "");
    // The first page found decides the result; a failed launch does not move on to the next
    // candidate.
    return GetLauncher().Launch(url) ? kLaunchStarted : kLaunchFailed;
  }
  if (!IsRegularFile(file)) return kLaunchFileNotFound;
  return LaunchTarget(file);
}
