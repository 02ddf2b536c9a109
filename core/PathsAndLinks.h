// Shared string helpers for stored paths, hyperlinks, text escaping, help topics and the library bar's selection.
#pragma once

#include <optional>

#include "platform/base/CString.h"

// Path parts. Stored paths use '\'; on this system '/' also separates folders.

// The text before the last separator; "" when there is none ("C:\" -> "C:").
CString GetDirectoryPart(const char* path);
// The text after the last '\', '/' or ':'; "" for a bare name, which callers
// treat as a name still to be found.
CString GetFileNamePart(const char* path);
// GetFileNamePart without its last extension: "C:\x\a.b.txt" -> "a.b".
CString GetFileTitlePart(const char* path);
// Copies GetFileNamePart into buffer (at most size - 1 bytes and a
// terminator) and returns 0; with no buffer returns the length plus one.
int FileNameToBuffer(const char* path, char* buffer, int size);

// Files. Both make `folder` the process's current directory and leave it
// there; a folder that cannot be entered finds nothing.

// Whether `name` exists in `folder`; false for an empty name.
bool FileExistsIn(const char* name, const char* folder);
// Looks for `name` in `folder` and then, depth first, in its subfolders
// (symbolic links to folders are not followed, and the depth is bounded).
// On success `name` becomes the found file's full path.
bool FindFileInTree(CString& name, const char* folder);
// The full path of an existing file that `reference` names, looked for from
// `folder` up towards the root; "" when none fits.
CString ResolveRelativePath(const char* folder, const char* reference);
// Moves `path` from under oldBase to the same place under newBase.
bool RebasePath(CString& path, const char* oldBase, const char* newBase);
// "Disk:Folder:File" <-> "Disk:\Folder\File", in place; false when the path
// lacks the colon (or ":\") the conversion needs.
bool ConvertPathSeparators(CString& path, bool toBackslashes);

// Opens documents of the program's own kinds; stands in for the application.
class IDocumentOpener {
 public:
  virtual ~IDocumentOpener() = default;
  // pageName: the page to show first; null or empty for the first page.
  virtual bool OpenFileByType(const CString& path, const char* pageName, int flags) = 0;
};
// The opener OpenDocumentLink uses; nullptr (the default) opens nothing.
void SetDocumentOpener(IDocumentOpener* opener);

// Opens a linked document of our own kinds; 1 when it was opened, else 0.
int OpenDocumentLink(const char* folder, const char* path, const char* pageName);
// Hands a link to the desktop: web and mail addresses go as they are, any
// other link resolves as a file near `folder`. Returns a code above 32 when
// started. Parameters reach only a program that the file is, as its
// arguments, once the user agreed; a document opens without them.
int ShellOpen(const char* folder, const char* path, const char* parameters);
// When `text` holds an Internet address, replaces text by it and returns true.
bool IsHyperlinkText(CString& text);

// Text.
void EscapeAmpersands(CString& text);
int CountLeadingBlanks(const CString& text, int position);
CString HtmlEscape(const CString& text);
CString RtfEscapeChar(unsigned char byte);
CString RtfEscapeText(const CString& text);
// The HTML font size (1..7) nearest a size in points.
int HtmlFontSize(double points);
// The text between the first '{' and the first '}' after it.
CString GetBracedText(const CString& text);

// Application.
CString HelpTopicForContext(int id);
CString GetProductVersion();

// What the library bar reports of its selected item's template shape.
struct LibraryTemplateInfo {
  bool twoDimensional = false;
  unsigned protection = 0;
  // |Width| and |Height| of the template shape.
  double width = 0.0;
  double height = 0.0;
};
class ILibrarySelection {
 public:
  virtual ~ILibrarySelection() = default;
  // The selected item's template shape when the bar is visible, has a
  // current library and a selected item with a template; otherwise none.
  virtual std::optional<LibraryTemplateInfo> SelectedTemplate() const = 0;
};
// The library bar in use; nullptr (the default) means there is none.
void SetLibrarySelection(const ILibrarySelection* selection);

// 2 for a two-dimensional template shape, 1 for another, 0 without one.
int GetSelectedLibraryItemKind();
bool IsSelectedLibraryItemFlagged();
// The selected item's template shape as the library bar reports it; none
// without a bar or a selected item.
std::optional<LibraryTemplateInfo> GetSelectedLibraryTemplate();
