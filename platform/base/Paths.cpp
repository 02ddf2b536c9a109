// Stored-path mapping to POSIX with case-insensitive lookup, and the helpers
// that take stored paths apart.
#include "platform/base/Paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/base/CodePage.h"

namespace {

// Guards the roots and the current folder below. It is not recursive, and Parse takes it for drive
// and UNC paths, so callers copy what they need and let go of it before they call Parse or
// PathToNative.
std::mutex g_rootsMutex;
// Indexed by the case-folded letter less 'a', so C and c share slot 2. The text is kept as given
// and tidied by NormalizedRoot at each use.
std::array<std::string, 26> g_driveRoots;  // empty means "/"
std::string g_uncRoot;                      // empty means "/"
std::string g_currentFolder;                // native; empty: the working directory

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool PathsEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

enum class Form { Relative, Rooted, Drive, Unc, Colon };

bool HasDrive(std::string_view p) { return p.size() >= 2 && IsAsciiLetter(p[0]) && p[1] == ':'; }

// The order of the tests matters: two leading separators must be seen before one, and a drive
// before a colon path. The colon has to stand at index 2 or later with no slash anywhere, so
// "Disk:Folder" is Colon, while "1:x" and "a/b:c" are Relative.
Form Classify(std::string_view p) {
  if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) return Form::Unc;
  if (!p.empty() && IsSeparator(p[0])) return Form::Rooted;
  if (HasDrive(p)) return Form::Drive;
  const std::size_t colon = p.find(':');
  if (colon != std::string_view::npos && colon > 1 && p.find_first_of("/\\") == std::string_view::npos)
    return Form::Colon;
  return Form::Relative;
}

// Drops trailing slashes but keeps a lone one, so "/maps//" gives "/maps" and "" gives "/".
std::string NormalizedRoot(std::string root) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root.empty() ? "/" : root;
}

// A path taken apart lexically: a native root ("" when relative) and the
// components under it, with "." and ".." already applied.
struct Parsed {
  std::string root;
  std::vector<std::string> parts;
  std::size_t floor = 0;  // ".." never removes parts[0 .. floor)

  bool IsRelative() const { return root.empty(); }

  // Applies one component to those already there. A ".." removes the last part if the floor
  // allows; with nothing to remove it is kept in a relative path and dropped under a root:
  // "a/../../b" becomes "../b", but "/a/../../b" becomes "/b".
  void Push(std::string_view part) {
    if (part.empty() || part == ".") return;
    if (part == "..") {
      if (parts.size() > floor && parts.back() != "..")
        parts.pop_back();
      else if (IsRelative())
        parts.emplace_back(part);
      return;
    }
    parts.emplace_back(part);
  }

  void PushAll(std::string_view rest, char separator) {
    std::size_t start = 0;
    while (start <= rest.size()) {
      std::size_t end = rest.find(separator, start);
      if (end == std::string_view::npos) end = rest.size();
      Push(rest.substr(start, end - start));
      start = end + 1;
    }
  }
};

Parsed Parse(std::string_view stored) {
  std::string p(stored);
  Parsed parsed;
  const Form form = Classify(p);
  if (form == Form::Colon) {
    parsed.root = "/";
    std::size_t start = p.find(':') + 1;
    while (start < p.size()) {
      std::size_t end = p.find(':', start);
      if (end == std::string::npos) end = p.size();
      // An empty piece climbs one folder: "Disk:A::B" pushes A, removes it and pushes B, giving
      // "/B". A single colon at the end adds nothing, because the loop stops there.
      parsed.Push(end == start ? std::string_view("..") : std::string_view(p).substr(start, end - start));
      start = end + 1;
    }
    return parsed;
  }
  for (char& c : p)
    if (c == '\\') c = '/';
  std::string_view rest = p;
  switch (form) {
    case Form::Unc: {
      {
        std::lock_guard lock(g_rootsMutex);
        parsed.root = NormalizedRoot(g_uncRoot);
      }
      rest.remove_prefix(2);
      // Server and share become the first parts, and the floor set after them keeps ".." from
      // leaving the share: "\\srv\pub\..\x" gives srv, pub, x.
      for (int i = 0; i < 2 && !rest.empty(); ++i) {
        const std::size_t end = std::min(rest.find('/'), rest.size());
        parsed.Push(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
      }
      parsed.floor = parsed.parts.size();
      break;
    }
    case Form::Drive: {
      const int index = FoldCase(p[0]) - 'a';
      std::lock_guard lock(g_rootsMutex);
      parsed.root = NormalizedRoot(g_driveRoots[static_cast<std::size_t>(index)]);
      // What follows the colon is split alike with or without a leading separator, so "C:\a" and
      // "C:a" give the same parts.
      rest.remove_prefix(2);
      break;
    }
    case Form::Rooted:
      parsed.root = "/";
      break;
    default:
      break;
  }
  parsed.PushAll(rest, '/');
  return parsed;
}

void AppendComponent(std::string& path, std::string_view name) {
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
}

// The entry of `dir` that `name` denotes: the exact name if it exists, else
// the smallest case-insensitive match; empty when there is none.
std::string FindEntry(const std::string& dir, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  // symlink_status does not follow links, so a link with a missing target still counts as an
  // existing name. A hit here also spares the folder scan below.
  if (fs::exists(fs::symlink_status(fs::path(dir) / name, error))) return name;
  std::string best;
  // A folder that cannot be read ends the loop through error, leaving best as found so far.
  // Comparing entries makes the choice independent of the order in which the directory lists them.
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    std::string entry = it->path().filename().string();
    if (PathsEqualNoCase(entry, name) && (best.empty() || entry < best)) best = std::move(entry);
  }
  return best;
}

// Builds the path from left to right, each lookup running in the folder found so far. After the
// first missing name no more lookups are made, since nothing can exist below it; lastAsWritten
// also exempts the last component.
std::string Resolve(const Parsed& parsed, bool lastAsWritten = false) {
  std::string out = parsed.root;
  bool looking = true;
  for (std::size_t i = 0; i < parsed.parts.size(); ++i) {
    const std::string& part = parsed.parts[i];
    if (lastAsWritten && i + 1 == parsed.parts.size()) looking = false;
    if (looking && part != "..") {
      std::string found = FindEntry(out.empty() ? "." : out, part);
      if (found.empty()) {
        looking = false;
      } else {
        AppendComponent(out, found);
        continue;
      }
    }
    AppendComponent(out, part);
  }
  return out.empty() ? "." : out;
}

// Stored paths are ANSI text: in a double-byte code page the trail byte of
// a character can be 0x5C or a letter, and is neither a separator nor a
// letter to fold.
bool IsLeadByteAt(std::string_view p, std::size_t i) {
  // A last byte without a partner is not taken as a lead byte, so a true answer also promises that
  // p[i + 1] can be read.
  return i + 1 < p.size() && IsDBCSLeadByte(static_cast<BYTE>(p[i]));
}

// Scans from the front because a trail byte can be told from a separator only by knowing its lead
// byte. A drive prefix moves the start to 2, so "C:a.b" gives 2 and "dir\a.b" gives 4.
std::size_t FileNameStart(std::string_view p) {
  std::size_t start = HasDrive(p) ? 2 : 0;
  for (std::size_t i = start; i < p.size(); ++i) {
    if (IsLeadByteAt(p, i))
      ++i;
    else if (IsSeparator(p[i]))
      start = i + 1;
  }
  return start;
}

bool EndsWithSeparator(std::string_view p) {
  bool separator = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Each step overwrites the answer, so only the last character counts; a final double-byte
    // character leaves it false even if its trail byte is 0x5C.
    separator = !IsLeadByteAt(p, i) && IsSeparator(p[i]);
    if (IsLeadByteAt(p, i)) ++i;
  }
  return separator;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string PathBytesToUtf8(std::string_view stored) {
  return IsAscii(stored) ? std::string(stored) : CodePageToUtf8(stored, CP_ACP);
}

std::string_view ViewOf(const char* path) { return path ? std::string_view(path) : std::string_view(); }

}  // namespace

std::string PathToNative(std::string_view path) { return PathToNative(path, {}); }

namespace {

std::string MapToNative(std::string_view storedPath, std::string_view storedBaseDir, bool lastAsWritten) {
  // Empty stays empty here; Resolve would turn a path without parts into ".".
  if (storedPath.empty()) return {};
  // Convert before taking the path apart: a trail byte of a double-byte
  // page can be 0x5C, which is not a separator there.
  const std::string path = PathBytesToUtf8(storedPath);
  std::string baseDir = PathBytesToUtf8(storedBaseDir);
  if (baseDir.empty()) {
    std::lock_guard lock(g_rootsMutex);
    baseDir = g_currentFolder;
  }
  // Absolute paths ignore the base. Without a base or a current folder the path stays relative,
  // for the system to take from the working directory.
  if (Classify(path) != Form::Relative || baseDir.empty()) return Resolve(Parse(path), lastAsWritten);
  Parsed parsed = Parse(baseDir);
  Parsed relative = Parse(path);
  // Replays the parts on the base so that a leading ".." climbs from it, within the base's floor:
  // "..\a" on "/maps/x" gives "/maps/a".
  for (const std::string& part : relative.parts) parsed.Push(part);
  return Resolve(parsed, lastAsWritten);
}

}  // namespace

std::string PathToNative(std::string_view storedPath, std::string_view storedBaseDir) {
  return MapToNative(storedPath, storedBaseDir, false);
}

std::string PathToNativeAsNamed(std::string_view path) { return MapToNative(path, {}, true); }

CString PathFromNative(std::string_view nativePath) {
  if (IsAscii(nativePath)) return CString(nativePath);
  return CString(Utf8ToCodePage(nativePath, CP_ACP));
}

CString PathToStored(const CString& path) {
  const std::string_view text = path.View();
  if (text.empty() || text[0] != '/' || (text.size() > 1 && text[1] == '/')) return path;
  int drive = -1;
  std::size_t taken = 0;
  {
    std::lock_guard lock(g_rootsMutex);
    for (int k = 0; k < 26; ++k) {
      const int index = (k + 2) % 26;  // C to Z, then A and B
      const std::string root = NormalizedRoot(g_driveRoots[static_cast<std::size_t>(index)]);
      std::size_t length = 0;
      if (root == "/") {
        length = 0;
      } else if (text.substr(0, root.size()) == root && (text.size() == root.size() || text[root.size()] == '/')) {
        length = root.size();
      } else {
        continue;
      }
      // Only a longer root replaces an earlier hit, so the search order settles ties. With D on
      // "/maps" and the other drives on "/", "/maps/a.pxd" takes C with 0, then D with 5, and
      // becomes "D:\a.pxd"; "/maps2/a" stays on C.
      if (drive < 0 || length > taken) {
        drive = index;
        taken = length;
      }
    }
  }
  if (drive < 0) return path;
  std::string stored{static_cast<char>('A' + drive), ':'};
  std::string rest(text.substr(taken));
  // A path equal to the drive's root leaves nothing over, yet the drive must still be followed by
  // a separator: "/maps" becomes "D:\", not "D:".
  if (rest.empty() || rest[0] != '/') rest.insert(rest.begin(), '/');
  for (char& c : rest)
    if (c == '/') c = '\\';
  return CString(stored + rest);
}

CString PathFromStored(const CString& path) {
  const std::string_view text = path.View();
  const bool drive = text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':';
  // Only backslashes make a UNC path here, unlike in Classify: "//srv/x" is taken for a POSIX path
  // and returned.
  const bool unc = text.size() >= 2 && text[0] == '\\' && text[1] == '\\';
  if (!drive && !unc) return path;
  CString native = PathFromNative(PathToNative(text));
  // A folder keeps the separator it was stored with.
  const char last = text.back();
  if ((last == '\\' || last == '/') && !native.IsEmpty() && native[native.GetLength() - 1] != '/') native += "/";
  return native;
}

void SetDriveRoot(char drive, std::string root) {
  if (!IsAsciiLetter(drive)) return;
  std::lock_guard lock(g_rootsMutex);
  g_driveRoots[static_cast<std::size_t>(FoldCase(drive) - 'a')] = std::move(root);
}

void SetUncRoot(std::string root) {
  std::lock_guard lock(g_rootsMutex);
  g_uncRoot = std::move(root);
}

CString PathFileName(const char* path) {
  const std::string_view p = ViewOf(path);
  return CString(p.substr(FileNameStart(p)));
}

CString PathFileTitle(const char* path) {
  const std::string_view name = ViewOf(path).substr(FileNameStart(ViewOf(path)));
  return CString(name.substr(0, name.rfind('.')));
}

CString PathExtension(const char* path) {
  const std::string_view name = ViewOf(path).substr(FileNameStart(ViewOf(path)));
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? CString() : CString(name.substr(dot));
}

CString PathDirectory(const char* path) {
  const std::string_view p = ViewOf(path);
  return CString(p.substr(0, FileNameStart(p)));
}

CString PathCombine(const char* dir, const char* name) {
  const std::string_view d = ViewOf(dir);
  const std::string_view n = ViewOf(name);
  if (d.empty() || PathIsAbsolute(name)) return CString(n);
  std::string joined(d);
  if (!EndsWithSeparator(d)) {
    const bool backslash = HasDrive(d) || d.find('\\') != std::string_view::npos;
    joined += backslash ? '\\' : '/';
  }
  joined += n;
  return CString(std::string_view(joined));
}

bool PathIsAbsolute(const char* path) { return Classify(ViewOf(path)) != Form::Relative; }

bool PathEqualNoCase(const char* a, const char* b) {
  const std::string_view x = ViewOf(a);
  const std::string_view y = ViewOf(b);
  // Equal lengths are also what makes the reads of x[i + 1] and y[i + 1] valid when just one side
  // has a lead byte.
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (IsLeadByteAt(x, i) || IsLeadByteAt(y, i)) {
      // A double-byte character compares exactly, both of its bytes.
      if (x[i] != y[i] || x[i + 1] != y[i + 1]) return false;
      ++i;
      continue;
    }
    const char cx = IsSeparator(x[i]) ? '/' : FoldCase(x[i]);
    const char cy = IsSeparator(y[i]) ? '/' : FoldCase(y[i]);
    if (cx != cy) return false;
  }
  return true;
}

DWORD GetCurrentDirectory(DWORD size, LPSTR buffer) {
  std::string native;
  {
    std::lock_guard lock(g_rootsMutex);
    native = g_currentFolder;
  }
  if (native.empty()) {
    std::error_code error;
    native = std::filesystem::current_path(error).string();
    if (error) return 0;
  }
  const CString folder = PathFromNative(native);
  const auto length = static_cast<DWORD>(folder.GetLength());
  // length leaves out the zero, so a size equal to it is still too small: "/maps" needs 6, and a
  // size of 5 returns 6.
  if (buffer == nullptr || size <= length) return length + 1;
  std::memcpy(buffer, folder.c_str(), length + 1);
  return length;
}

BOOL SetCurrentDirectory(LPCSTR path) {
  if (path == nullptr || *path == '\0') return FALSE;
  // Resolves against the folder still in force, and takes the mutex itself, so the lock below is
  // held just for the assignment.
  const std::string native = PathToNative(path);
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(native, error);
  if (error || !std::filesystem::is_directory(absolute, error)) return FALSE;
  std::string folder = absolute.lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::lock_guard lock(g_rootsMutex);
  g_currentFolder = std::move(folder);
  return TRUE;
}

void ResetCurrentDirectoryForTesting() {
  std::lock_guard lock(g_rootsMutex);
  g_currentFolder.clear();
}

bool PathsNameSameFile(const char* a, const char* b) {
  if (a == nullptr || b == nullptr || *a == '\0' || *b == '\0') return false;
  if (std::strcmp(a, b) == 0) return true;
  const std::string first = PathToNative(a);
  const std::string second = PathToNative(b);
  struct stat firstInfo;
  struct stat secondInfo;
  // stat follows links, so a link and its target, or two hard links, count as one file. If either
  // call fails, the paths themselves are compared.
  if (::stat(first.c_str(), &firstInfo) == 0 && ::stat(second.c_str(), &secondInfo) == 0)
    return firstInfo.st_dev == secondInfo.st_dev && firstInfo.st_ino == secondInfo.st_ino;
  std::error_code error;
  // Resolves links in the part that exists and treats the rest lexically, so two spellings of a
  // file yet to be created can still match.
  const std::filesystem::path x = std::filesystem::weakly_canonical(std::filesystem::absolute(first, error), error);
  if (error) return false;
  const std::filesystem::path y = std::filesystem::weakly_canonical(std::filesystem::absolute(second, error), error);
  return !error && x == y;
}
