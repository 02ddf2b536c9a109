// Desktop integration in place of the shell's file-type registration: a .desktop entry and shared-mime-info types.
#pragma once

#include <string>
#include <vector>

// One document kind the program opens. Texts are UTF-8.
struct ShellFileType {
  std::string extension;    // ".PXD"; matched without regard to case
  std::string mimeType;     // "application/x-…"
  std::string description;  // the type's comment
  std::string iconName;     // an icon theme name; may be empty
};

struct ShellIntegration {
  std::string applicationId;    // names the files: "<id>.desktop", "<id>.xml"
  std::string applicationName;  // the menu entry's name
  std::string executable;       // absolute path of the program
  std::string iconName;         // may be empty
  std::vector<ShellFileType> fileTypes;
};

// The file-type rows the program keeps under HKEY_CLASSES_ROOT: for each
// extension, its class, the class's description (converted from the ANSI
// code page) and the MIME type formed from the class name
// ("App.Document" -> "application/x-app-document"). Extensions without a
// class are left out.
std::vector<ShellFileType> ReadRegisteredFileTypes(const std::vector<std::string>& extensions);

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; empty
// when there is no home folder.
std::string XdgDataHome();

// The executable as one argument of a desktop entry's Exec key, quoted and
// escaped so that the desktop passes it on unchanged.
std::string DesktopExecArgument(const std::string& path);

// Writes "<data>/applications/<id>.desktop" and "<data>/mime/packages/<id>.xml"
// (each replacing the old file in one step), then refreshes the desktop's
// caches with update-mime-database and update-desktop-database where they
// are installed. Nothing is written anywhere else, and nothing at all when
// an entry is unusable (a relative executable, control characters, a bad
// extension or MIME type). Returns true when both files were written.
bool InstallShellIntegration(const ShellIntegration& integration);

// Whether the user's data folder already holds both files exactly as
// InstallShellIntegration would write them now; false when either is
// missing or differs (another program path, other types). Reads only.
bool ShellIntegrationIsCurrent(const ShellIntegration& integration);

// A desktop-entry link file (Type=Link) that opens url, named name in a
// file manager: the desktop's own shortcut. Its values are escaped as the
// other entries are; control characters in name become blanks.
std::string DesktopLinkEntry(const std::string& name, const std::string& url);
// The file URL of an absolute native path, percent-encoded.
std::string FileUrlOfNativePath(const std::string& nativePath);
