// The built-in libraries the build makes, loaded and installed for a scope:
// the masters by name, the symbols by number and the symbol table, as the
// program has them after its start.
#pragma once

#include "libraries/CBuiltInLibraries.h"
#include "mapstructure/BuiltInLibraries.h"
#include "objects/mapobject/ISymbolTable.h"
#include "tests/support/TreePaths.h"

class InstalledBuiltInLibraries {
 public:
  InstalledBuiltInLibraries() : m_libraries(treepaths::BranchesFolder()) {
    m_loaded = m_libraries.LoadBuiltInLibraries() != 0;
    m_previous = SetBuiltInLibraries(&m_libraries);
    m_previousTable = GetSymbolTable();
    SetSymbolTable(&m_libraries);
  }
  ~InstalledBuiltInLibraries() {
    SetSymbolTable(m_previousTable);
    SetBuiltInLibraries(m_previous);
  }
  InstalledBuiltInLibraries(const InstalledBuiltInLibraries&) = delete;
  InstalledBuiltInLibraries& operator=(const InstalledBuiltInLibraries&) = delete;

  bool Loaded() const { return m_loaded; }
  CBuiltInLibraries& Libraries() { return m_libraries; }

 private:
  CBuiltInLibraries m_libraries;
  bool m_loaded = false;
  IBuiltInLibraries* m_previous = nullptr;
  ISymbolTable* m_previousTable = nullptr;
};
