// The built-in libraries as far as the program has them yet: the Branches
// library read from its file, the masters found in it by name; the Codes
// and Special libraries are not there, and their lookups answer null.
#pragma once

#include <memory>
#include <string>

#include "mapstructure/BuiltInLibraries.h"

class CShapeLibrary;

class CBuiltInLibraries final : public IBuiltInLibraries {
 public:
  // The file name of the Branches library in the data folder.
  static constexpr const char* BranchesFileName = "Branches.pxl";

  // Reads from the program folder's "ZuduDaze" folder.
  CBuiltInLibraries();
  // Reads from dataFolder (a native path, with or without a trailing '/').
  explicit CBuiltInLibraries(std::string dataFolder);
  ~CBuiltInLibraries() override;
  CBuiltInLibraries(const CBuiltInLibraries&) = delete;
  CBuiltInLibraries& operator=(const CBuiltInLibraries&) = delete;

  // The first item of that exact name (case counts), in item order.
  CMapObject* FindBranchTemplate(const char* name) override;
  CShapeLibrary* GetBranchesLibrary() override { return m_pBranches.get(); }
  const CFontMap* GetBranchesLibraryFonts() override;
  CShapeLibrary* GetCodesLibrary() override { return nullptr; }
  const CFontMap* GetCodesLibraryFonts() override { return nullptr; }
  CMapObject* GetSymbolTemplate(int number) override { return nullptr; }
  // Reads the Branches file afresh. A file that cannot be opened or read,
  // or that holds no item, leaves no library, shows "Can't load library"
  // and the file's name with the warning icon, and answers 0.
  int LoadBuiltInLibraries() override;
  void FreeBuiltInLibraries() override;

 private:
  std::string m_Folder;
  std::unique_ptr<CShapeLibrary> m_pBranches;
};
