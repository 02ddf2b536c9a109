// The built-in shape libraries as the structure operations use them: the
// Branches library of topic masters, the Codes library of symbols and the
// Special library. The library layer above installs the implementation at
// start-up; without one every lookup answers null.
#pragma once

class CFontMap;
class CMapObject;
class CShapeLibrary;

class IBuiltInLibraries {
 public:
  virtual ~IBuiltInLibraries() = default;
  // The template object of the Branches item of that name (exact,
  // case-sensitive), or null.
  virtual CMapObject* FindBranchTemplate(const char* name) = 0;
  virtual CShapeLibrary* GetBranchesLibrary() = 0;
  // The font table the Branches masters' texts refer to.
  virtual const CFontMap* GetBranchesLibraryFonts() = 0;
  virtual CShapeLibrary* GetCodesLibrary() = 0;
  // The font table of the Codes library, merged into a document with the
  // symbols copied from it; null without the library.
  virtual const CFontMap* GetCodesLibraryFonts() = 0;
  // The template of map symbol number (22: the first item of the Special
  // library; 25 and above: an item of the Codes library), or null.
  virtual CMapObject* GetSymbolTemplate(int number) = 0;
  // 1 when all built-in libraries were read; otherwise the user was told
  // which file could not be loaded, and 0.
  virtual int LoadBuiltInLibraries() = 0;
  virtual void FreeBuiltInLibraries() = 0;
};

// Installs the implementation (null: none) and answers the one installed
// before, so that a test can put it back.
IBuiltInLibraries* SetBuiltInLibraries(IBuiltInLibraries* libraries);
IBuiltInLibraries* GetBuiltInLibraries();

// Through the installed implementation; null, or 0, without one.
CMapObject* FindBranchTemplate(const char* name);
CShapeLibrary* GetBranchesLibrary();
const CFontMap* GetBranchesLibraryFonts();
CShapeLibrary* GetCodesLibrary();
const CFontMap* GetCodesLibraryFonts();
CMapObject* GetSymbolTemplate(int number);
int LoadBuiltInLibraries();
void FreeBuiltInLibraries();
