// Shared string helpers for stored paths, hyperlinks, text escaping, help topics and the library bar's selection.
#include "core/PathsAndLinks.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/AppInfo.h"
#include "platform/base/CRtfWriter.h"
#include "platform/base/CodePage.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"

namespace {

// Both pointers are borrowed: this code keeps them without owning or deleting them, so whoever
// sets one must keep the object alive until it sets another or nullptr. Every use here tests for
// null first, so the functions below also work, with a "nothing" answer, before either has been
// set.
IDocumentOpener* g_documentOpener = nullptr;
const ILibrarySelection* g_librarySelection = nullptr;

// Deeper trees than this are not searched: a stored link never points that far down.
constexpr int kMaxTreeDepth = 16;

// Index of the last byte of `path` in `separators` that starts a character
// (a trail byte of a double-byte character is never a separator); -1 if none.
int LastSeparator(const char* path, const char* separators) {
  // A null path counts as one without separators, which lets the path part helpers accept null and
  // answer "".
  if (path == nullptr) return -1;
  int last = -1;
  for (int i = 0; path[i] != '\0'; ++i) {
    auto byte = static_cast<unsigned char>(path[i]);
    if (std::strchr(separators, path[i]) != nullptr) last = i;
    // A lead byte takes its trail byte along. The test for the terminator keeps a lead byte at the
    // very end from carrying the index past the end of the string.
    if (IsDBCSLeadByte(byte) && path[i + 1] != '\0') ++i;
  }
  return last;
}

// Marks the bytes that start a character, so separators can be told from trail bytes.
std::vector<bool> CharacterStarts(const std::string& text) {
  std::vector<bool> starts(text.size(), false);
  for (size_t i = 0; i < text.size(); ++i) {
    starts[i] = true;
    if (IsDBCSLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ++i;
  }
  return starts;
}

bool IsLinkBreak(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// A text shorter than the prefix fails at its terminator, which differs from the prefix character
// there, so nothing is read beyond its end.
bool HasPrefixNoCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix)
    if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix)))
      return false;
  return true;
}

// Tries the folder itself before any subfolder, so a match higher on a branch wins over a deeper
// one. The name changes only on success, so every failed branch hands the bare name on to the
// next. The set is shared by the whole search.
bool FindInTree(CString& name, const CString& folder, int depth, std::set<std::pair<dev_t, ino_t>>& seen) {
  if (FileExistsIn(name, folder)) {
    name = PathCombine(folder, name);
    return true;
  }
  // The depth starts at 0, so a folder at depth 16 is still checked for the name itself, but its
  // subfolders are not entered.
  if (depth >= kMaxTreeDepth) return false;
  std::string native = PathToNative(folder.Str());
  struct stat st {};
  // Device and inode identify a folder whatever path led to it. One that is already in the set
  // ends this branch, so no folder's subfolders are walked twice.
  if (stat(native.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) return false;

  // The names are gathered and the directory closed before the search descends, so a deep tree
  // does not hold one open directory per level.
  std::vector<std::string> subfolders;
  if (DIR* dir = opendir(native.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string entryName = entry->d_name;
      if (entryName == "." || entryName == "..") continue;
      struct stat sub {};
      // lstat describes a symbolic link itself rather than its target, so a link to a folder fails
      // the directory test and is not followed.
      if (lstat((native + "/" + entryName).c_str(), &sub) == 0 && S_ISDIR(sub.st_mode))
        subfolders.push_back(std::move(entryName));
    }
    closedir(dir);
  }
  // Directory order is arbitrary here; sorting keeps which match wins the same from run to run.
  std::sort(subfolders.begin(), subfolders.end());
  for (const std::string& sub : subfolders) {
    CString subFolder = PathCombine(folder, PathFromNative(sub));
    if (FindInTree(name, subFolder, depth + 1, seen)) return true;
  }
  return false;
}

struct HelpTopic {
  int id;
  const char* topic;
};

constexpr HelpTopic kHelpTopics[] = {
    {2, "::/HelpHtml/Settings.html#Default"},
    {3, "::/HelpHtml/Settings.html#FilePaths"},
    {4, "::/HelpHtml/Settings.html#Internet"},
    {5, "::/HelpHtml/Settings.html#Miscellaneous"},
    {8, "::/HelpHtml/Files.html#EPS"},
    {10, "::/HelpHtml/ObjPropertiesVisual.html#FillShadowDialog"},
    {11, "::/HelpHtml/DocProperties.html#PrGeneral"},
    {12, "::/HelpHtml/DocProperties.html#PrPage"},
    {13, "::/HelpHtml/DocProperties.html#PrSettings"},
    {14, "::/HelpHtml/DocProperties.html#PrPrinting"},
    {16, "::/HelpHtml/Internet.html#HTML"},
    {17, "::/HelpHtml/Files.html#PictureDialog"},
    {19, "::/HelpHtml/Internet.html#LinksDialog"},
    {25, "::/HelpHtml/ObjPropertiesVisual.html#LinePropDialog"},
    {27, "::/HelpHtml/Outline.html#OutlineDialog"},
    {32, "::/HelpHtml/Drawing.html#GridDialog"},
    {35, "::/HelpHtml/TextProperties.html#TextPropDialog"},
    {36, "::/HelpHtml/TextProperties.html#Paragraph"},
    {37, "::/HelpHtml/TextProperties.html#TextBlock"},
};

// Keep these in lower case: IsHyperlinkText searches a lowered copy of its text for them exactly
// as written. Their order matters there too, since the first prefix with an acceptable match wins,
// even if another address stands earlier in the text.
constexpr const char* kHyperlinkPrefixes[] = {"http://", "https://", "www.",      "mailto:", "ftp://",
                                              "news:",   "file://",  "gopher://", "telnet:", "wais:"};

}  // namespace

CString GetDirectoryPart(const char* path) {
  int last = LastSeparator(path, "\\/");
  return last < 0 ? CString() : CString(path, last);
}

CString GetFileNamePart(const char* path) {
  int last = LastSeparator(path, "\\/:");
  return last < 0 ? CString() : CString(path + last + 1);
}

// Only the name part is searched for the dot, so a dot in a folder name is never taken for an
// extension. A name without a dot comes back whole.
CString GetFileTitlePart(const char* path) {
  CString name = GetFileNamePart(path);
  int dot = LastSeparator(name, ".");
  return dot < 0 ? name : name.Left(dot);
}

int FileNameToBuffer(const char* path, char* buffer, int size) {
  CString name = GetFileNamePart(path);
  if (buffer == nullptr) return name.GetLength() + 1;
  // There is no room even for the terminator, so the buffer stays untouched.
  if (size <= 0) return 0;
  int count = std::min(name.GetLength(), size - 1);
  // Never cut a double-byte character in half.
  std::vector<bool> starts = CharacterStarts(name.Str());
  // If the first byte left out is a trail byte, its lead byte would be the last one copied, so
  // that one goes too. A size of 5 normally copies 4 bytes, but only 3 when bytes 3 and 4 form one
  // character.
  if (count < name.GetLength() && count > 0 && !starts[count]) --count;
  std::memcpy(buffer, name.c_str(), count);
  buffer[count] = '\0';
  return 0;
}

bool FileExistsIn(const char* name, const char* folder) {
  if (name == nullptr || *name == '\0') return false;
  struct stat st {};
  // Without a folder, the name is taken as a path of its own.
  if (folder == nullptr || *folder == '\0') return stat(PathToNative(name).c_str(), &st) == 0;
  // The name is looked up against the folder itself: nothing in the program
  // changes the process's working directory.
  if (stat(PathToNative(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return stat(PathToNative(name, folder).c_str(), &st) == 0;
}

bool FindFileInTree(CString& name, const char* folder) {
  if (name.IsEmpty()) return false;
  std::set<std::pair<dev_t, ino_t>> seen;
  return FindInTree(name, CString(folder), 0, seen);
}

// Builds every tail of the reference that begins at a separator, shortest first, then tries them
// all in the folder before moving to its parent. For "C:\x\a.txt" looked for from "C:\docs", the
// first tries are "C:\docs\a.txt" and "C:\docs\x\a.txt", and "C:" follows. So the nearest folder
// wins, and within it the shortest tail.
CString ResolveRelativePath(const char* folder, const char* reference) {
  std::string ref = reference == nullptr ? "" : reference;
  std::vector<bool> starts = CharacterStarts(ref);
  std::vector<std::string> candidates;
  // Walking backwards yields the shortest tail first and means that colons to the right are
  // already backslashes when a longer tail is copied: "Maps:Sub:a.txt" gives "\a.txt", then
  // "\Sub\a.txt".
  for (int i = static_cast<int>(ref.size()) - 1; i >= 0; --i) {
    if (!starts[i]) continue;
    int tailStart = i;
    // A colon followed by a backslash is a drive's and stays; any other one separates folders.
    if (ref[i] == ':' && (i + 1 >= static_cast<int>(ref.size()) || ref[i + 1] != '\\')) {
      ref[i] = '\\';
      // The insertion makes the reference one byte longer, so the flags in starts no longer match
      // what follows. That does no harm, because only index 0 is left to visit.
      if (i == 1) {
        // "C:name" keeps its drive: it reads "C:\name".
        ref = ref.substr(0, 1) + ":" + ref.substr(1);
        tailStart = 2;
      }
    }
    if (ref[tailStart] == '\\' || ref[tailStart] == '/') candidates.push_back(ref.substr(tailStart));
  }
  // The whole reference is the last and longest candidate. It needs a leading backslash because
  // candidates are appended directly to a folder.
  if (!ref.empty() && ref[0] != '\\' && ref[0] != '/') candidates.push_back("\\" + ref);

  // Each round cuts the folder at its last separator, and a folder with none left becomes "",
  // which ends the loop.
  for (CString dir = folder; !dir.IsEmpty(); dir = GetDirectoryPart(dir)) {
    for (const std::string& candidate : candidates) {
      CString combined = dir + CString(candidate);
      if (FileExistsIn(GetFileNamePart(combined), GetDirectoryPart(combined))) return combined;
    }
  }
  return {};
}

// Finds how far the path follows the old base, then replaces that part by its counterpart under
// the new one. With bases "C:\a\b" and "C:\a\c", "C:\a\b\x.txt" becomes "C:\a\c\x.txt". The
// comparison is exact, case included. False means that the path was left alone.
bool RebasePath(CString& path, const char* oldBase, const char* newBase) {
  // The added backslash lets the base's last folder match only as a whole name, so "C:\ab\x" does
  // not count as lying under "C:\a".
  std::string oldB = std::string(oldBase == nullptr ? "" : oldBase) + '\\';
  std::string newB = std::string(newBase == nullptr ? "" : newBase) + '\\';
  const std::string& p = path.Str();
  if (p.empty() || oldB == newB) return false;

  size_t common = 0;
  while (common < p.size() && common < oldB.size() && p[common] == oldB[common]) ++common;
  // The last backslash within the common part is where the path leaves the old base. Without one,
  // nothing is shared and there is nothing to move.
  size_t split = std::string::npos;
  for (size_t i = 0; i < common; ++i)
    if (p[i] == '\\') split = i;
  if (split == std::string::npos) return false;

  // Folders that end both bases alike are peeled off. From "C:\a\b" to "D:\q\b", both cuts move
  // back to index 4, so "C:\a\x.txt", which lies beside b, becomes "D:\q\x.txt".
  size_t newCut = newB.size() - 1;
  size_t oldCut = oldB.size() - 1;
  for (size_t i = newB.size(), j = oldB.size(); i > 0 && j > 0 && newB[i - 1] == oldB[j - 1]; --i, --j) {
    if (newB[i - 1] == '\\') {
      newCut = i - 1;
      oldCut = j - 1;
    }
  }
  std::string result = newB.substr(0, newCut);
  // Puts back peeled folders that the path does pass through. From "C:\a\b" to "D:\b" the cuts are
  // 4 in the old base and 2 in the new, and "C:\a\b\x.txt" splits at 6, so "D:" gains "\b" and
  // then "\x.txt".
  if (oldCut < split) result += oldB.substr(oldCut, split - oldCut);
  result += p.substr(split);
  // p refers to the string inside path, so path may be assigned only once the result is complete.
  path = CString(result);
  return true;
}

bool ConvertPathSeparators(CString& path, bool toBackslashes) {
  if (path.IsEmpty()) return false;
  if (toBackslashes) {
    int colon = path.Find(':');
    if (colon < 0) return false;
    CString rest = path.Mid(colon + 1);
    rest.Replace(':', '\\');
    path = path.Left(colon + 1) + "\\" + rest;
    return true;
  }
  int mark = path.Find(":\\");
  if (mark < 0) return false;
  CString rest = path.Mid(mark + 2);
  rest.Replace('\\', ':');
  path = path.Left(mark + 1) + rest;
  return true;
}

void SetDocumentOpener(IDocumentOpener* opener) { g_documentOpener = opener; }

// The path is tried as it stands first, then near the folder. A bare name has an empty name part,
// which FileExistsIn rejects, so it goes straight to the second lookup.
int OpenDocumentLink(const char* folder, const char* path, const char* pageName) {
  CString target = path;
  if (!FileExistsIn(GetFileNamePart(target), GetDirectoryPart(target))) target = ResolveRelativePath(folder, path);
  if (target.IsEmpty() || g_documentOpener == nullptr) return 0;
  return g_documentOpener->OpenFileByType(target, pageName, 1) ? 1 : 0;
}

int ShellOpen(const char* folder, const char* path, const char* parameters) {
  CString link = path;
  if (HasPrefixNoCase(link, "www.")) return LaunchTarget("http://" + link.Str());
  for (const char* prefix : kHyperlinkPrefixes)
    if (HasPrefixNoCase(link, prefix)) return LaunchTarget(link.Str());
  CString target = ResolveRelativePath(folder, path);
  if (target.IsEmpty()) return kLaunchFileNotFound;
  return LaunchTargetWithArguments(PathToNative(target.Str()), SplitArguments(parameters != nullptr ? parameters : ""));
}

bool IsHyperlinkText(CString& text) {
  if (text.IsEmpty()) return false;
  // The search runs on a lowered copy, while the address is cut from the original at the same
  // positions and so keeps its case.
  CString lower = text;
  lower.MakeLower();
  const std::string& s = lower.Str();
  for (const char* prefix : kHyperlinkPrefixes) {
    size_t prefixLength = std::strlen(prefix);
    for (size_t at = s.find(prefix); at != std::string::npos; at = s.find(prefix, at + 1)) {
      // An address must start the text or follow a blank; a prefix in the middle of a word is
      // passed over.
      if (at != 0 && !IsLinkBreak(s[at - 1])) continue;
      size_t end = at;
      while (end < s.size() && !IsLinkBreak(s[end])) ++end;
      // A bare prefix followed by a blank is skipped, but one that ends the text is accepted. In
      // "read news:abc now" the match runs from 5 to 13, which is longer than the 5 bytes of
      // "news:", so text becomes "news:abc".
      if (end - at > prefixLength || end == s.size()) {
        text = text.Mid(static_cast<int>(at), static_cast<int>(end - at));
        return true;
      }
    }
  }
  return false;
}

void EscapeAmpersands(CString& text) { text.Replace("&", "&&"); }

// Answers -1 for a position outside the text. Blanks count only when something follows them: from
// position 2, "ab  c" gives 2, but "ab  " gives 0.
int CountLeadingBlanks(const CString& text, int position) {
  if (position < 0 || position >= text.GetLength()) return -1;
  int count = 0;
  for (int i = position; i < text.GetLength(); ++i) {
    char c = text[i];
    if (c != ' ' && c != '\t') return count;
    ++count;
  }
  return 0;
}

CString HtmlEscape(const CString& text) {
  std::string out;
  for (char c : text.Str()) {
    switch (c) {
      // An ampersand left alone would start an entity: "&lt;" typed in a
      // topic would show as "<".
      case '&': out += "&amp;"; break;
      case '\n': out += "<BR>"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // HTML folds ordinary white space into one space, so a tab needs non-breaking spaces to keep
      // its width.
      case '\t': out += "&nbsp;&nbsp;&nbsp;&nbsp;"; break;
      default: out += c; break;
    }
  }
  return CString(out);
}

CString RtfEscapeChar(unsigned char byte) { return RtfEscapeByte(byte); }

CString RtfEscapeText(const CString& text) {
  CString out;
  for (char c : text.Str()) out += RtfEscapeChar(static_cast<unsigned char>(c));
  return out;
}

int HtmlFontSize(double points) {
  // Each limit is the first size in points that belongs to the next step: 12 passes 7, 9 and 11
  // and stops below 13, giving 4, while exactly 13 gives 5. From 30 up, the loop runs out at 7.
  static constexpr double kLimits[] = {7, 9, 11, 13, 17, 30};
  int size = 1;
  for (double limit : kLimits) {
    if (points < limit) return size;
    ++size;
  }
  return size;
}

// Braces do not nest: "{x{y}" gives "x{y". An empty pair gives "", the same answer as a missing
// brace.
CString GetBracedText(const CString& text) {
  int open = text.Find('{');
  if (open < 0) return {};
  int close = text.Find('}', open + 1);
  if (close < 0) return {};
  return text.Mid(open + 1, close - open - 1);
}

CString HelpTopicForContext(int id) {
  for (const HelpTopic& entry : kHelpTopics)
    if (entry.id == id) return entry.topic;
  // An id without an entry yields an empty topic.
  return {};
}

CString GetProductVersion() { return AfxGetVersionString("ProductVersion"); }

void SetLibrarySelection(const ILibrarySelection* selection) { g_librarySelection = selection; }

// The selection is asked afresh on each call and nothing is cached, so the answer follows the
// bar's current state. No bar and no template both give 0.
int GetSelectedLibraryItemKind() {
  if (g_librarySelection == nullptr) return 0;
  std::optional<LibraryTemplateInfo> info = g_librarySelection->SelectedTemplate();
  if (!info) return 0;
  return info->twoDimensional ? 2 : 1;
}

std::optional<LibraryTemplateInfo> GetSelectedLibraryTemplate() {
  if (g_librarySelection == nullptr) return std::nullopt;
  return g_librarySelection->SelectedTemplate();
}

bool IsSelectedLibraryItemFlagged() {
  if (g_librarySelection == nullptr) return false;
  std::optional<LibraryTemplateInfo> info = g_librarySelection->SelectedTemplate();
  // Without a template the answer is false; otherwise only bit 0x80 of protection counts, whatever
  // the other bits hold.
  return info && (info->protection & 0x80) != 0;
}
