// The masters description (resources/Branches.masters) read into a shape
// library: each master is built as real map objects on a scratch page, its
// formulas compiled and evaluated there, and kept as a library item.
#pragma once

#include <stdexcept>
#include <string>

class CShapeLibrary;

// A line of the description that cannot be read, with its place.
class MasterScriptError : public std::runtime_error {
 public:
  MasterScriptError(const std::string& file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}
};

// Reads the description text (named file in messages) into library: its
// font table and one item per master, in the order of the text. Throws
// MasterScriptError for a statement it cannot read or a formula that does
// not compile.
void BuildMasters(const std::string& text, const std::string& file, CShapeLibrary& library);
