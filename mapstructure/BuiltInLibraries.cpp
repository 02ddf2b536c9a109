/*
 * Keeps one pointer to the installed library implementation and passes the free functions' calls
 * on to it. The pointer is tested on each call, so callers may run before anything is installed:
 * loading then answers 0 and freeing does nothing. Access is not synchronized.
 */
#include "mapstructure/BuiltInLibraries.h"

namespace {
IBuiltInLibraries* g_libraries = nullptr;
}  // namespace

IBuiltInLibraries* SetBuiltInLibraries(IBuiltInLibraries* libraries) {
  IBuiltInLibraries* previous = g_libraries;
  // The replaced object is not deleted or told to free its libraries; its lifetime stays with the
  // caller.
  g_libraries = libraries;
  return previous;
}

IBuiltInLibraries* GetBuiltInLibraries() { return g_libraries; }

CMapObject* FindBranchTemplate(const char* name) { return g_libraries ? g_libraries->FindBranchTemplate(name) : nullptr; }
CShapeLibrary* GetBranchesLibrary() { return g_libraries ? g_libraries->GetBranchesLibrary() : nullptr; }
const CFontMap* GetBranchesLibraryFonts() { return g_libraries ? g_libraries->GetBranchesLibraryFonts() : nullptr; }
CShapeLibrary* GetCodesLibrary() { return g_libraries ? g_libraries->GetCodesLibrary() : nullptr; }
const CFontMap* GetCodesLibraryFonts() { return g_libraries ? g_libraries->GetCodesLibraryFonts() : nullptr; }
CMapObject* GetSymbolTemplate(int number) { return g_libraries ? g_libraries->GetSymbolTemplate(number) : nullptr; }
int LoadBuiltInLibraries() { return g_libraries ? g_libraries->LoadBuiltInLibraries() : 0; }
void FreeBuiltInLibraries() {
  if (g_libraries) g_libraries->FreeBuiltInLibraries();
}
