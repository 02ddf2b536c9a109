// Reads a resource script, with its #include'd id headers, into a ResourceScript.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/rc/ResourceScript.h"

// Both throw RcError naming the file and line of the first problem. Quoted
// includes are looked up beside the including file, then in includeDirs.
ResourceScript ParseScriptFile(const std::filesystem::path& file,
                               const std::vector<std::filesystem::path>& includeDirs);
// name labels messages; includes are looked up in includeDirs only.
ResourceScript ParseScriptText(std::string text, const std::string& name,
                               const std::vector<std::filesystem::path>& includeDirs);
