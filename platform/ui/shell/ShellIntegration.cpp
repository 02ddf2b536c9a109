// Writing the desktop entry and MIME types for the program's document kinds.
#include "platform/ui/shell/ShellIntegration.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/base/CodePage.h"
#include "platform/shell/Registry.h"
#include "platform/ui/shell/ProcessSpawner.h"

namespace {

// Builds a desktop entry and a MIME package from a ShellIntegration and installs them in the
// user's data folder. IsUsable vets the input first, and DesktopEntry and MimePackage rely on that
// when they insert ids, extensions and MIME types unescaped. InstallShellIntegration writes both
// texts and refreshes the desktop's caches, while ShellIntegrationIsCurrent builds the same texts
// and compares them with the files on disk. The link and URL functions at the end stand apart from
// that path.
bool HasControlCharacters(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// The id becomes a file name, so it may hold no slash, and a leading dot is refused because it
// would make a hidden file.
bool IsValidId(std::string_view id) {
  if (id.empty() || id.size() > 128 || id.front() == '.') return false;
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

bool IsValidExtension(std::string_view extension) {
  // The dot and at least one character are required, so MimePackage can cut off the dot and still
  // have a suffix.
  if (extension.size() < 2 || extension.size() > 32 || extension.front() != '.') return false;
  for (unsigned char c : extension.substr(1))
    if (!std::isalnum(c)) return false;
  return true;
}

bool IsMimeTokenChar(unsigned char c) { return std::islower(c) || std::isdigit(c) || c == '.' || c == '+' || c == '-'; }

// Allows exactly one slash with text on both sides: a second slash is no token character and fails
// the loop. Capitals fail as well, so callers must pass lower case.
bool IsValidMimeType(std::string_view type) {
  size_t slash = type.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == type.size() || type.size() > 255) return false;
  for (size_t i = 0; i < type.size(); ++i)
    if (i != slash && !IsMimeTokenChar(static_cast<unsigned char>(type[i]))) return false;
  return true;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A desktop entry's string value: the escapes of the Desktop Entry format.
std::string DesktopString(std::string_view text) {
  // Only the backslash needs an escape here; control characters such as a line break would end the
  // value early and have to be dealt with before the call.
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

// Serves element text and attributes in double quotes; an apostrophe stays as it is, so it does
// not suit single-quoted attributes.
std::string XmlText(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A key that cannot be read and an empty value look the same to the caller: both give an empty
// string.
std::string ReadDefaultValue(const std::string& key) {
  char buffer[1024] = {};
  LONG size = sizeof(buffer);
  if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), buffer, &size) != ERROR_SUCCESS) return {};
  return std::string(buffer);
}

// Creates each prefix in turn, so "/a/b" makes "/a" and then "/a/b". Starting at 1 keeps the
// leading slash from producing an empty path.
bool MakeFolders(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  // EEXIST is also reported when a plain file has the name, so the end result is checked to be a
  // folder.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes a new file beside the target and renames it over the target, so a
// reader never sees half a file.
bool WriteFileReplacing(const std::string& folder, const std::string& name, const std::string& content) {
  if (!MakeFolders(folder)) return false;
  std::string target = folder + "/" + name;
  // The temporary file sits in the target's own folder because rename cannot cross file systems.
  std::string temp = folder + "/." + name + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  // mkstemp creates the file for its owner only; this opens it for reading by others.
  bool ok = fchmod(fd, 0644) == 0;
  size_t written = 0;
  while (ok && written < content.size()) {
    // write may take only part of the data, so the loop goes on from the count reached.
    ssize_t n = write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else written += static_cast<size_t>(n);
  }
  // Contents are flushed before the rename, so the final name does not come to stand for data
  // still unwritten after a crash.
  ok = ok && fsync(fd) == 0;
  // close stands first in the expression so that it runs even after an earlier failure.
  ok = (close(fd) == 0) && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

// The text must depend on the integration alone, since ShellIntegrationIsCurrent compares it byte
// for byte. Any change of wording or order here makes installed files count as outdated.
std::string DesktopEntry(const ShellIntegration& integration) {
  std::string entry = "[Desktop Entry]\nType=Application\n";
  entry += "Name=" + DesktopString(integration.applicationName) + "\n";
  // One file per start, as the command line takes one; each further start
  // hands its file to the running instance.
  entry += "Exec=" + DesktopExecArgument(integration.executable) + " %f\n";
  if (!integration.iconName.empty()) entry += "Icon=" + DesktopString(integration.iconName) + "\n";
  entry += "Terminal=false\nCategories=Office;\n";
  if (!integration.fileTypes.empty()) {
    entry += "MimeType=";
    // Each type ends in a semicolon, the last one included, as the format's lists do.
    for (const ShellFileType& type : integration.fileTypes) entry += type.mimeType + ";";
    entry += "\n";
  }
  return entry;
}

std::string MimePackage(const ShellIntegration& integration) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const ShellFileType& type : integration.fileTypes) {
    std::string suffix = type.extension.substr(1);
    xml += "  <mime-type type=\"" + type.mimeType + "\">\n";
    if (!type.description.empty()) xml += "    <comment>" + XmlText(type.description) + "</comment>\n";
    if (!type.iconName.empty()) xml += "    <icon name=\"" + XmlText(type.iconName) + "\"/>\n";
    // Both spellings, for readers that match globs with case.
    xml += "    <glob pattern=\"*." + XmlText(Lower(suffix)) + "\"/>\n";
    // A suffix of digits alone reads the same in both cases and gets a single glob.
    if (Upper(suffix) != Lower(suffix)) xml += "    <glob pattern=\"*." + XmlText(Upper(suffix)) + "\"/>\n";
    xml += "  </mime-type>\n";
  }
  xml += "</mime-info>\n";
  return xml;
}

// One bad file type makes the whole integration unusable, so callers write either all types or
// nothing.
bool IsUsable(const ShellIntegration& integration) {
  if (!IsValidId(integration.applicationId)) return false;
  if (integration.executable.empty() || integration.executable.front() != '/') return false;
  if (HasControlCharacters(integration.executable) || HasControlCharacters(integration.applicationName) ||
      HasControlCharacters(integration.iconName))
    return false;
  for (const ShellFileType& type : integration.fileTypes) {
    if (!IsValidExtension(type.extension) || !IsValidMimeType(type.mimeType)) return false;
    if (HasControlCharacters(type.description) || HasControlCharacters(type.iconName)) return false;
  }
  return true;
}

// The exit status is ignored: a missing or failing tool does not undo the files already written.
void RefreshCache(const char* program, const std::string& folder) {
  IProcessSpawner& spawner = GetProcessSpawner();
  if (spawner.IsAvailable(program)) spawner.Run({program, folder});
}

}  // namespace

std::vector<ShellFileType> ReadRegisteredFileTypes(const std::vector<std::string>& extensions) {
  std::vector<ShellFileType> types;
  for (const std::string& extension : extensions) {
    if (!IsValidExtension(extension)) continue;
    // Two lookups are chained: the extension's default value names the class, and the class's
    // default value is the description. An empty description is kept.
    std::string fileClass = ReadDefaultValue(extension);
    if (fileClass.empty()) continue;
    ShellFileType type;
    type.extension = extension;
    type.description = CodePageToUtf8(ReadDefaultValue(fileClass), CP_ACP);
    type.mimeType = "application/x-";
    for (char c : fileClass) {
      auto lower = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
      // Any other character, dots and blanks included, becomes a hyphen, so "My App.Doc" gives
      // "application/x-my-app-doc".
      type.mimeType += (std::isalnum(lower) || lower == '+' || lower == '-') ? static_cast<char>(lower) : '-';
    }
    // A long class name can push the type past 255 characters; such an extension is left out.
    if (IsValidMimeType(type.mimeType)) types.push_back(std::move(type));
  }
  return types;
}

std::string XdgDataHome() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return data;
  const char* home = std::getenv("HOME");
  std::string base = (home && home[0] == '/') ? home : "";
  // Without an absolute HOME the user database supplies the folder.
  if (base.empty()) {
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) base = user->pw_dir;
  }
  return base.empty() ? std::string() : base + "/.local/share";
}

// Escapes in two layers: first for the quoted argument, then for the entry's string value. A
// dollar sign turns into \$ and ends as \\$, a single backslash ends as four, and a percent sign
// is doubled.
std::string DesktopExecArgument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    // A field code would be expanded by the desktop.
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return DesktopString(quoted);
}

bool InstallShellIntegration(const ShellIntegration& integration) {
  if (!IsUsable(integration)) return false;
  std::string data = XdgDataHome();
  if (data.empty()) return false;
  std::string applications = data + "/applications";
  std::string mime = data + "/mime";
  // Both files are attempted even if the first fails, and each cache is refreshed only after its
  // own file was written, since the tools read these folders.
  bool desktopWritten = WriteFileReplacing(applications, integration.applicationId + ".desktop", DesktopEntry(integration));
  bool mimeWritten = WriteFileReplacing(mime + "/packages", integration.applicationId + ".xml", MimePackage(integration));
  if (mimeWritten) RefreshCache("update-mime-database", mime);
  if (desktopWritten) RefreshCache("update-desktop-database", applications);
  return desktopWritten && mimeWritten;
}

namespace {

// Compares the whole file in binary; one that cannot be opened counts as different.
bool FileHolds(const std::string& path, const std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str() == content;
}

}  // namespace

// Looks at the two files only, so a cache that was not refreshed goes unnoticed.
bool ShellIntegrationIsCurrent(const ShellIntegration& integration) {
  if (!IsUsable(integration)) return false;
  const std::string data = XdgDataHome();
  if (data.empty()) return false;
  return FileHolds(data + "/applications/" + integration.applicationId + ".desktop", DesktopEntry(integration)) &&
         FileHolds(data + "/mime/packages/" + integration.applicationId + ".xml", MimePackage(integration));
}

std::string DesktopLinkEntry(const std::string& name, const std::string& url) {
  std::string shown = name;
  // A line break in the name would start a new key in the entry, so control characters are blanked
  // before escaping.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  std::string entry = "[Desktop Entry]\nType=Link\nName=" + DesktopString(shown) + "\n";
  return entry + "URL=" + DesktopString(url) + "\n";
}

std::string FileUrlOfNativePath(const std::string& nativePath) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (char c : nativePath) {
    // The unsigned value keeps the shift and the table index from going negative for bytes of 0x80
    // and above.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 15];
    }
  }
  return url;
}
