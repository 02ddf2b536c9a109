// The real Branches masters for tests: the built-in libraries' stand-in
// over the library file the build makes, installed while a BranchMasters
// lives, so that FindBranchTemplate and AddTopic clone real topics.
#pragma once

#include <memory>

#include "libraries/CBuiltInLibraries.h"
#include "libraries/CShapeLibrary.h"
#include "mapstructure/BuiltInLibraries.h"
#include "objects/mapobject/CMapObject.h"
#include "tests/support/TreePaths.h"

namespace branch_masters {

// Read once per test program; the masters are never changed by cloning.
inline CBuiltInLibraries& SharedLibraries() {
  static CBuiltInLibraries* libraries = [] {
    auto* made = new CBuiltInLibraries(treepaths::BranchesFolder());
    made->LoadBuiltInLibraries();
    return made;
  }();
  return *libraries;
}

// Installs the stand-in for its lifetime and puts back what was installed.
class BranchMasters {
 public:
  BranchMasters() : m_previous(SetBuiltInLibraries(&SharedLibraries())) {}
  ~BranchMasters() { SetBuiltInLibraries(m_previous); }
  BranchMasters(const BranchMasters&) = delete;
  BranchMasters& operator=(const BranchMasters&) = delete;

  // Whether the library file was there and read.
  bool Loaded() const { return SharedLibraries().GetBranchesLibrary() != nullptr; }

 private:
  IBuiltInLibraries* m_previous;
};

// A clone of the named master that the caller owns; null when there is no
// such master. Put it on a page as AddTopic does before reading its cells.
inline std::unique_ptr<CMapObject> CloneMaster(const char* name) {
  CMapObject* master = SharedLibraries().FindBranchTemplate(name);
  return std::unique_ptr<CMapObject>(master != nullptr ? master->Clone() : nullptr);
}

}  // namespace branch_masters
