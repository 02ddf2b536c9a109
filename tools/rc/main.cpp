// tessivo-rc: compiles the resource script into a C++ source file at build time.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/rc/RcError.h"
#include "tools/rc/ScriptParser.h"
#include "tools/rc/SourceEmitter.h"

namespace fs = std::filesystem;

namespace {

// Leaves an unchanged output file alone so that its timestamp does not force
// a rebuild; a changed one is replaced whole through a temporary file.
void WriteIfChanged(const fs::path& file, const std::string& content) {
  {
    // Binary mode compares the exact bytes, and the block closes the file before it is replaced.
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::ostringstream current;
      current << in.rdbuf();
      if (current.str() == content) return;
    }
  }
  // Lies beside the output, so the rename stays within one directory.
  const fs::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    // Forces buffered data out, so that a full disk shows up in the check below and not in the
    // destructor, which would swallow it.
    out.flush();
    if (!out) throw RcError(temporary.string(), 0, "cannot write file");
  }
  std::error_code ec;
  // Replaces an existing file. The stream was closed at the end of the block above.
  fs::rename(temporary, file, ec);
  if (ec) {
    fs::remove(temporary, ec);
    throw RcError(file.string(), 0, "cannot replace file");
  }
}

// The make-style rule that tells the build which files the output depends on.
std::string DependencyRule(const fs::path& output, const std::vector<std::string>& inputs) {
  const auto escaped = [](const std::string& path) {
    std::string out;
    for (const char c : path) {
      if (c == ' ' || c == '#' || c == '\\') out += '\\';
      if (c == '$') out += '$';
      out += c;
    }
    return out;
  };
  std::string rule = escaped(output.string()) + ":";
  // Each input goes on its own line, joined to the rule by a backslash before the line break.
  for (const std::string& input : inputs) rule += " \\\n  " + escaped(input);
  return rule + "\n";
}

// Returns 2 for a bad command line, apart from the 1 used for failed compilation.
int Usage() {
  std::cerr << "usage: tessivo-rc [-I dir]... [-d output.d] -o output.cpp script.rc\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> includeDirs;
  fs::path output;
  fs::path depfile;
  fs::path input;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-I" || arg == "-o" || arg == "-d") {
      if (i + 1 >= argc) return Usage();
      if (arg == "-I") {
        includeDirs.emplace_back(argv[++i]);
      } else if (arg == "-o") {
        output = argv[++i];
      } else {
        depfile = argv[++i];
      }
    } else if (arg.rfind("-I", 0) == 0) {
      // The joined form, as in -Iinclude; a bare -I was handled above with its separate value.
      includeDirs.emplace_back(arg.substr(2));
    } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
      // Only the first plain argument is the script; a second one ends in Usage().
      input = arg;
    } else {
      return Usage();
    }
  }
  if (input.empty() || output.empty()) return Usage();
  try {
    // Parsing and emitting finish before the output is touched, so an error in the script leaves
    // the previous file in place.
    const ResourceScript script = ParseScriptFile(input, includeDirs);
    WriteIfChanged(output, EmitResourceSource(script, input.filename().string()));
    if (!depfile.empty()) WriteIfChanged(depfile, DependencyRule(output, script.inputs));
  } catch (const RcError& e) {
    // RcError text already names the file, so only other exceptions get the tool's name in front.
    std::cerr << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "tessivo-rc: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
