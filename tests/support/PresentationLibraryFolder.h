// A private program folder for the presentation import's tests: it holds
// the built presentation shape library where the import looks for it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "exchange/presentation/PptShapeLibrary.h"
#include "platform/base/AppInfo.h"
#include "platform/shell/Resources.h"
#include "tests/support/TreePaths.h"

// Makes /tmp/<prefix>-XXXXXX with ZuduDaze/PptObjs.pxl, makes it the module
// folder with the program's resources and loads the library; false when any
// of it fails. folder names what was made, for the close.
inline bool OpenPresentationLibraryFolder(const char* prefix, std::string& folder) {
  namespace fs = std::filesystem;
  std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return false;
  folder = pattern;
  std::error_code error;
  fs::create_directories(folder + "/ZuduDaze", error);
  fs::copy_file(std::string(treepaths::ProgramFolder()) + "/ZuduDaze/PptObjs.pxl", folder + "/ZuduDaze/PptObjs.pxl",
                error);
  if (error) return false;
  AfxSetResourceTables(&TessivoResourceTables());
  AfxSetModuleFolderForTesting(folder.c_str());
  return LoadPresentationShapeLibrary();
}

// Frees the library, puts the module folder and resources back and removes
// the folder.
inline void ClosePresentationLibraryFolder(const std::string& folder) {
  FreePresentationShapeLibrary();
  AfxSetModuleFolderForTesting(nullptr);
  AfxSetResourceTables(nullptr);
  std::error_code error;
  if (!folder.empty()) std::filesystem::remove_all(folder, error);
}
