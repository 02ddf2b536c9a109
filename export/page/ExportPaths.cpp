// The export's path functions over the one path policy of platform/base.
#include "export/page/ExportPaths.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/base/Paths.h"

namespace {

// Splits paths and builds export file names as plain text, and creates folders on disk. The
// splitting functions rest on FindLastOfAny with this one separator set, so Windows and POSIX
// paths are cut by the same rules. CreateDirectoryTree first makes a relative path absolute, then
// works on its native form. Page and picture names share one numbering rule, which keeps each pair
// matched.
const CString kSeparators("\\:/");

bool IsFolder(const std::string& native) {
  struct stat info {};
  // stat follows symbolic links, so a link to a folder counts as a folder.
  return stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int FindLastOfAny(const CString& characters, const CString& text) {
  for (int i = text.GetLength() - 1; i >= 0; --i)
    if (characters.Find(text[i]) >= 0) return i;
  return -1;
}

CString GetParentPath(const CString& path) {
  const int last = FindLastOfAny(kSeparators, path);
  if (last < 0) return CString();
  if (last == 0 && path[0] == '/') return CString("/");
  return path.Left(last);
}

CString GetPathRoot(const CString& path) {
  if (path.GetLength() >= 2 && path[1] == ':') return path.Left(2);
  if (path.Left(2) == "\\\\") {
    // The search starts at 2 to skip the leading backslashes: "\\srv\share\dir" is cut at the
    // backslash before "dir", and a path that ends sooner is returned whole.
    const int server = path.Find('\\', 2);
    if (server < 0) return path;
    const int share = path.Find('\\', server + 1);
    return share < 0 ? path : path.Left(share);
  }
  if (path.Left(1) == "/") return CString("/");
  return CString();
}

// Without a separator the index is -1, so Mid starts at 0 and gives the whole path.
CString GetPathFileName(const CString& path) { return path.Mid(FindLastOfAny(kSeparators, path) + 1); }

CString GetPathTitle(const CString& path) {
  const CString name = GetPathFileName(path);
  const int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

CString GetPathExtension(const CString& path) {
  // Searching for the dot and the separators together shows which comes last: in "a.b/c" it is the
  // slash, so there is no extension.
  const int last = FindLastOfAny(CString(".") + kSeparators, path);
  if (last < 0 || path[last] != '.') return CString();
  return path.Mid(last + 1);
}

bool PathHasColon(const CString& path) { return path.Find(':') >= 0; }

bool CreateDirectoryTree(const CString& path) {
  if (path.IsEmpty()) return false;
  // A relative path would be made wherever the process happens to run.
  if (GetPathRoot(path).IsEmpty() && !PathIsAbsolute(path)) {
    char current[4096];
    const DWORD length = GetCurrentDirectory(sizeof current, current);
    if (length == 0 || length >= sizeof current) return false;
    return CreateDirectoryTree(PathCombine(current, path));
  }
  const std::string native = PathToNative(static_cast<const char*>(path));
  if (native.empty() || native[0] != '/') return false;
  // Starting at 1 keeps the leading slash from yielding an empty part; "/a/b" is tried as "/a",
  // then "/a/b".
  for (std::size_t end = 1; end <= native.size(); ++end) {
    if (end != native.size() && native[end] != '/') continue;
    const std::string part = native.substr(0, end);
    if (IsFolder(part)) continue;
    // EEXIST is tolerated because the folder may have appeared since the check; if a plain file
    // holds the name, the final IsFolder still returns false.
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return IsFolder(native);
}

// A bare file name has an empty parent, for which the result is false.
bool CreateParentDirectory(const CString& path) { return CreateDirectoryTree(GetParentPath(path)); }

CString HtmlBaseOf(const CString& name) {
  const int start = FindLastOfAny(kSeparators, name) + 1;
  CString file = name.Mid(start);
  CString upper = file;
  upper.MakeUpper();
  // The search runs on an upper-case copy, but its index cuts the original, so letter case
  // survives: "out/Map.HTML" has start 4 and at 3, giving "out/Map".
  const int at = upper.Find(".HTM");
  if (at < 0) return name;
  return name.Left(start + at);
}

const char* HtmlPictureExtension(int pictureFormat) {
  if (pictureFormat == 1) return "jpg";
  if (pictureFormat == 2) return "png";
  return "gif";
}

CString HtmlPageName(const CString& base, int number) {
  CString name;
  // The first page carries no number, so a base "map" gives "map.html", then "map2.html".
  if (number <= 1)
    name.Format("%s.html", base.c_str());
  else
    name.Format("%s%d.html", base.c_str(), number);
  return name;
}

CString HtmlPictureName(const CString& base, int number, int pictureFormat) {
  CString name;
  if (number <= 1)
    name.Format("%s.%s", base.c_str(), HtmlPictureExtension(pictureFormat));
  else
    name.Format("%s%d.%s", base.c_str(), number, HtmlPictureExtension(pictureFormat));
  return name;
}

CString PercentEncodeFileName(const CString& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : name.Str()) {
    // Bytes above 127 may be negative as char, and the shift below would then index outside kHex.
    // A space (0x20) becomes "%20".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return CString(out);
}
