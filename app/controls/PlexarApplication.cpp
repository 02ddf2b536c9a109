/*
 * Keeps the registered application in one file-local pointer that the setter swaps without taking
 * ownership, and looks up a library file by plain name through a list of folders, where the first
 * match wins.
 */
#include "app/controls/PlexarApplication.h"

#include <sys/stat.h>

#include <string>

#include "platform/base/Paths.h"

namespace {
IPlexarApplication* g_application = nullptr;
}

IPlexarApplication* SetPlexarApplication(IPlexarApplication* application) {
  IPlexarApplication* previous = g_application;
  g_application = application;
  return previous;
}

IPlexarApplication* GetPlexarApplication() { return g_application; }

bool FindLibraryFileInFolders(const CString& name, const std::vector<CString>& folders, CString& path) {
  // A name never leads out of the folders searched: its folder parts go.
  const CString plain = PathFileName(name.c_str());
  if (plain.IsEmpty() || plain == "." || plain == "..") return false;
  for (const CString& folder : folders) {
    if (folder.IsEmpty()) continue;
    const std::string native = PathToNative(plain.c_str(), folder.c_str());
    struct stat status {};
    // A folder of that name does not end the search, and path is written only on a match.
    if (stat(native.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    path = PathFromNative(native);
    return true;
  }
  return false;
}
