// Running the independent programs that interop tests check our files with.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace externaltools {

// Whether every program of a space-separated list is on the PATH.
inline bool Have(const std::string& programs) {
  std::string command;
  std::size_t start = 0;
  while (start < programs.size()) {
    std::size_t end = programs.find(' ', start);
    if (end == std::string::npos) end = programs.size();
    if (end > start) {
      if (!command.empty()) command += " && ";
      command += "command -v " + programs.substr(start, end - start) + " >/dev/null 2>&1";
    }
    start = end + 1;
  }
  return !command.empty() && std::system(command.c_str()) == 0;
}

// The EPS and PDF checkers: Ghostscript runs and renders EPS and PDF files,
// qpdf checks a PDF's structure, poppler's tools read and render PDF files.
inline bool HaveGhostscript() { return Have("gs"); }
inline bool HaveQpdf() { return Have("qpdf"); }
inline bool HavePoppler() { return Have("pdfinfo pdftotext pdftoppm pdffonts"); }
// The web-page and picture checkers: HTML Tidy and xmllint read exported
// pages, pngcheck checks a PNG file's chunks, ImageMagick reads pictures.
inline bool HaveTidy() { return Have("tidy"); }
inline bool HaveXmllint() { return Have("xmllint"); }
inline bool HavePngcheck() { return Have("pngcheck"); }
inline bool HaveIdentify() { return Have("identify"); }

// Runs a shell command line the test built from its own fixed text and
// paths, and returns its standard output; status gets pclose's result.
inline std::string Run(const std::string& command, int* status = nullptr) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    const int rc = pclose(pipe);
    if (status != nullptr) *status = rc;
  } else if (status != nullptr) {
    *status = -1;
  }
  return output;
}

// A path in single quotes for a command line; quotes inside are escaped.
inline std::string Quote(const std::string& path) {
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The interpreter that can import module, or empty: the system Python has
// the Debian packages the setup script installs.
inline std::string PythonWith(const std::string& module) {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    const std::string probe = std::string(python) + " -c 'import " + module + "' >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return python;
  }
  return {};
}

}  // namespace externaltools
