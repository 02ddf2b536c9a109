// The process-wide built-in libraries: Branches (the masters topics and
// other map elements are made from, by name), Codes (the symbols, one item
// per entry of the symbol table) and Special (the marker of element type
// 22), read from the program folder's "ZuduDaze" at start; and the table
// between symbol numbers and Codes items.
#pragma once

#include <memory>
#include <string>

#include "mapstructure/BuiltInLibraries.h"
#include "objects/mapobject/ISymbolTable.h"

class CShapeLibrary;

// The symbol table: the symbol number (element type) of Codes item i is
// 50 + SymbolTableValues[i].
inline constexpr int SymbolTableSize = 46;
extern const int SymbolTableValues[SymbolTableSize];
// The index table covers element types 50 + SymbolIndexBase and the
// SymbolIndexSize after it.
inline constexpr int SymbolIndexBase = -14;
inline constexpr int SymbolIndexSize = 256;
// The Codes item index at entry (element type - 36), or -1.
int SymbolIndexEntry(int entry);

class CBuiltInLibraries final : public IBuiltInLibraries, public ISymbolTable {
 public:
  // The files in the data folder, in the order they load.
  static constexpr const char* BranchesFileName = "Branches.pxl";
  static constexpr const char* CodesFileName = "Codes.pxl";
  static constexpr const char* SpecialFileName = "Special.pxl";

  // Reads from the program folder's "ZuduDaze" folder.
  CBuiltInLibraries();
  // Reads from dataFolder (a native path, with or without a trailing '/').
  explicit CBuiltInLibraries(std::string dataFolder);
  ~CBuiltInLibraries() override;
  CBuiltInLibraries(const CBuiltInLibraries&) = delete;
  CBuiltInLibraries& operator=(const CBuiltInLibraries&) = delete;

  // The first Branches item of that exact name (case counts), in item order.
  CMapObject* FindBranchTemplate(const char* name) override;
  CShapeLibrary* GetBranchesLibrary() override { return m_pBranches.get(); }
  const CFontMap* GetBranchesLibraryFonts() override;
  CShapeLibrary* GetCodesLibrary() override { return m_pCodes.get(); }
  const CFontMap* GetCodesLibraryFonts() override;
  CShapeLibrary* GetSpecialLibrary() { return m_pSpecial.get(); }
  // The number of Codes items; 0 without the library.
  int GetCodesItemCount() const;
  // 22: the first Special item; 36 to 291: the Codes item of the index
  // table's entry when it is below the item count; null otherwise.
  CMapObject* GetSymbolTemplate(int number) override;
  // Branches, Codes and Special in this order. A file that cannot be opened
  // shows the file error and answers 0 at once; one that holds no item
  // shows "Can't load library" and its name and stays loaded, empty; one
  // that cannot be read whole shows the same and is discarded. 1 when all
  // three hold items. What was loaded stays until FreeBuiltInLibraries.
  int LoadBuiltInLibraries() override;
  // Deletes every library that exists; safe to call more than once.
  void FreeBuiltInLibraries() override;

  // ---- ISymbolTable ----
  int GetBaseCount() const override { return SymbolIndexBase; }
  int GetEntryCount() const override { return SymbolIndexSize; }
  int GetEntry(int index) const override { return SymbolIndexEntry(index); }
  const CFontMap* GetCodesFontTable() const override;

 private:
  // One file into slot; 0 ends the loading.
  int LoadOne(const char* fileName, std::unique_ptr<CShapeLibrary>& slot);

  std::string m_Folder;
  std::unique_ptr<CShapeLibrary> m_pBranches;
  std::unique_ptr<CShapeLibrary> m_pCodes;
  std::unique_ptr<CShapeLibrary> m_pSpecial;
};

// Through the installed libraries when they are the built-in loader; null
// or 0 otherwise.
CShapeLibrary* GetSpecialLibrary();
int GetCodesItemCount();
