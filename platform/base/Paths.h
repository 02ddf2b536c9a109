// Paths as documents store them (Windows drive, UNC, relative and colon
// forms) and their mapping to POSIX paths at the file-system boundary.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/CString.h"

// The POSIX path through which a stored or native path is opened.
//
// The stored path is text in the process ANSI code page; the result is the
// UTF-8 file-system name. Backslashes become '/'. A POSIX absolute path (also a rooted "\dir\f")
// stays under "/". "X:\rest" maps under the drive root of X, and so does the
// drive-relative "X:rest" because there is no per-drive current directory.
// "\\server\share\rest" maps to <UNC root>/server/share/rest. A colon path
// "Disk:Folder:File" (no slashes, first part longer than one letter) drops
// the disk name and maps to "/Folder/File"; an empty part between two colons
// means the parent folder, as it did in that form.
//
// "." and ".." are resolved lexically first; ".." never climbs above a drive
// root, a UNC share or "/". The existing prefix of the result is then looked
// up component by component, matching names case-insensitively (ASCII only):
// an exact match wins, otherwise the byte-wise smallest of the matching
// names. The first component that does not exist and everything after it are
// kept as written, so a file about to be created maps to where it will be.
//
// A relative path resolves against the current folder set with
// SetCurrentDirectory; before one is set, against the process's working
// directory, and it then stays relative.
std::string PathToNative(std::string_view path);

// As above, but a relative path resolves against baseDir, which may itself
// be a stored or native path. An empty baseDir means the current folder.
std::string PathToNative(std::string_view path, std::string_view baseDir);

// As PathToNative, but the last component is kept as written, never matched
// to an existing name of other case: the name of a file about to be written,
// which must not land in another file that differs only in case.
std::string PathToNativeAsNamed(std::string_view path);

// A file-system (UTF-8) path as the program keeps it: text in the process
// ANSI code page. Characters that page cannot hold become '?', so such a
// path cannot be opened again.
CString PathFromNative(std::string_view nativePath);

// The form stored files (templates, workspaces) keep a path in: a Windows
// path. An absolute POSIX path goes under the drive whose root holds most
// of it, C: first among equals (every drive maps to "/" by default, so
// "/maps/a.pxd" becomes "C:\maps\a.pxd"), with '\' separators. Any other
// path (already a Windows one, relative, empty) is returned unchanged.
CString PathToStored(const CString& path);
// A path read from a stored file in the program's own form: a drive or UNC
// path becomes the file-system path it opens; a POSIX or relative path is
// returned unchanged, so files written either way read alike.
CString PathFromStored(const CString& path);

// The POSIX folder under which drive letter `drive` (either case) maps. By
// default every drive maps to "/", so "C:\Maps\a.pxd" opens "/Maps/a.pxd".
// An empty root restores that default; a character that is not a letter is
// ignored.
void SetDriveRoot(char drive, std::string root);

// The POSIX folder under which UNC paths map; "/" by default, so
// "\\srv\pub\a.pxd" opens "/srv/pub/a.pxd". An empty root restores "/".
void SetUncRoot(std::string root);

// Helpers on stored paths. Both '\' and '/' separate; a drive prefix "X:" is
// not part of a file name. None of them touches the file system.

// "dir\a.b" -> "a.b"; "dir\" -> "".
CString PathFileName(const char* path);
// The file name without its extension: "dir\a.b" -> "a".
CString PathFileTitle(const char* path);
// From the last dot of the file name on: "dir\a.b" -> ".b"; "x.d\a" -> "".
CString PathExtension(const char* path);
// Everything up to and including the last separator: "dir\a.b" -> "dir\";
// "C:a.b" -> "C:"; "a.b" -> "".
CString PathDirectory(const char* path);
// `name` when it is absolute or `dir` is empty; otherwise dir and name
// joined by the separator dir already uses ('\' when dir has a backslash or
// is a drive path, '/' otherwise), adding one only when dir lacks it.
CString PathCombine(const char* dir, const char* name);
// True for a path PathToNative maps without a base: a drive, UNC, rooted or
// colon path.
bool PathIsAbsolute(const char* path);
// Equal when '\' and '/' are taken as the same and ASCII case is ignored.
bool PathEqualNoCase(const char* a, const char* b);

// The program's current folder, which relative names resolve against. It
// lives in the process only: setting it never changes the process's
// working directory, which other code of the process may rely on.
//
// Copies the folder (a stored path, no trailing separator except for a
// root) and its terminating zero into buffer and answers its length
// without the zero. When size is too small, nothing is copied and the
// answer is the size needed, zero included. Until a folder is set, the
// process's working directory is the current folder.
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);
// Makes an existing folder current; a relative one is taken from the
// current folder. FALSE, changing nothing, for a path that names no
// folder.
BOOL SetCurrentDirectory(LPCSTR path);
// Forgets the folder set, so that relative names resolve against the
// process's working directory again and stay relative.
void ResetCurrentDirectoryForTesting();

// Whether two stored paths name one file: the same device and inode when
// both exist, otherwise the same absolute path once "." and "..", letter
// case of existing names and the symbolic links among them are resolved.
bool PathsNameSameFile(const char* a, const char* b);
