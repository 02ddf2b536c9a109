// The small path functions of the web-page export and the Hyperlink
// dialog, and the names the export gives its pages and pictures.
//
// A separator is '\', ':' or '/': stored paths are Windows paths, the
// file system's are POSIX paths, and both reach these functions. Nothing
// here but CreateDirectoryTree touches the file system.
#pragma once

#include "platform/base/CString.h"

// The largest index at which any of characters occurs in text; -1 when none does.
int FindLastOfAny(const CString& characters, const CString& text);
// The path up to, not including, its last separator; empty without one.
// "/a" gives "/" so that the root stays a folder.
CString GetParentPath(const CString& path);
// "C:" of a drive path, "\\server\share" of a network path, "/" of an
// absolute POSIX path; empty for a relative path.
CString GetPathRoot(const CString& path);
// The file name without its extension.
CString GetPathTitle(const CString& path);
// The part after the last separator (the whole path without one).
CString GetPathFileName(const CString& path);
// The text after the last '.' when no separator follows it; else empty.
CString GetPathExtension(const CString& path);
bool PathHasColon(const CString& path);
// Makes the folder and every missing folder above it, one by one, without
// changing any current folder. True when the folder exists afterwards.
bool CreateDirectoryTree(const CString& path);
bool CreateParentDirectory(const CString& path);

// The part of a name an export's files are named after: name with its
// ".htm"/".html" extension (any letter case) and everything after it in the
// file-name part removed. The folder part is never cut.
CString HtmlBaseOf(const CString& name);
// The picture extension of a picture format: 1 "jpg", 2 "png", else "gif".
const char* HtmlPictureExtension(int pictureFormat);
// Page number (1-based) of an export of pageCount pages: the page file
// "<base>.html" or "<base><number>.html".
CString HtmlPageName(const CString& base, int number);
// The picture named like the page: "<base>.<ext>" or "<base><number>.<ext>".
CString HtmlPictureName(const CString& base, int number, int pictureFormat);
// A file name as it stands in an SRC or HREF value: bytes outside the
// unreserved characters and '/' as %XX.
CString PercentEncodeFileName(const CString& name);
