// Where the tests and benchmarks find the source tree's fixtures and the
// build tree's programs and data.
//
// The folders are compiled into one small generated source (TreePaths.cpp in
// the build tree) instead of into every file that uses them: a file whose
// command line or text named the folder the tree was cloned into would miss
// the compiler cache in every other clone.
#pragma once

#include <string>

namespace treepaths {

// Filled in by the build.
const char* SourceFolder();   // the top of the source tree
const char* ProgramFolder();  // the program's folder in the build tree
const char* Program();        // the built program, tessivo
const char* RcTool();         // the built resource compiler, tessivo-rc
const char* MastersTool();    // the built masters compiler, tessivo-masters

// The fixtures the tests read.
inline std::string TestData() { return std::string(SourceFolder()) + "/tests/fixtures"; }
// The resource scripts and descriptions the program is built from.
inline std::string ResourceFolder() { return std::string(SourceFolder()) + "/resources"; }
inline std::string MastersDescription() { return ResourceFolder() + "/Branches.masters"; }
// The built-in Branches library the build makes in the program folder.
inline std::string BranchesFolder() { return std::string(ProgramFolder()) + "/ZuduDaze"; }
inline std::string MastersBuilt() { return BranchesFolder() + "/Branches.pxl"; }

}  // namespace treepaths
