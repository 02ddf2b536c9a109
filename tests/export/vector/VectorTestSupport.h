// Helpers of the vector writer tests: a scratch folder, file contents, and a
// check of a PDF's cross-reference table against its bytes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "export/vector/CExportFileDevice.h"
#include "export/vector/ExportRecords.h"

namespace vectortest {

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/tessivo_vectorXXXXXX";
    m_path = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Path points at the given coordinates.
inline std::vector<CExportPathPoint> Points(std::initializer_list<std::pair<double, double>> list) {
  std::vector<CExportPathPoint> points;
  for (auto [x, y] : list) {
    CExportPathPoint p;
    p.x = x;
    p.y = y;
    points.push_back(p);
  }
  return points;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

// The text with CR LF read as LF, for comparing with expected text.
inline std::string Lf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// What the body writes to an open device, line ends as LF.
inline std::string Capture(CExportFileDevice& device, const ScratchFolder& folder, const std::function<void()>& body) {
  device.SetFileName(folder.File("capture.out").c_str());
  if (device.OpenFile() != 1) return "<open failed>";
  body();
  device.CloseFile();
  return Lf(ReadFile(folder.File("capture.out")));
}

// Empty when every in-use entry of the cross-reference table points at
// "n 0 obj" of its own number, else what is wrong.
inline std::string CheckCrossReference(const std::string& pdf) {
  const std::size_t start = pdf.rfind("startxref");
  if (start == std::string::npos) return "no startxref";
  const std::size_t xref = std::stoul(pdf.substr(start + 10));
  if (pdf.compare(xref, 4, "xref") != 0) return "startxref does not point at xref";
  std::istringstream in(pdf.substr(xref + 4));
  int first = 0, count = 0;
  in >> first >> count;
  if (first != 0 || count <= 0) return "bad xref section";
  for (int i = 0; i < count; ++i) {
    std::string offset, generation, kind;
    in >> offset >> generation >> kind;
    if (offset.size() != 10 || generation.size() != 5) return "bad entry " + std::to_string(i);
    if (kind == "f") continue;
    const std::size_t at = std::stoul(offset);
    const std::string expected = std::to_string(i) + " 0 obj";
    if (pdf.compare(at, expected.size(), expected) != 0) return "object " + std::to_string(i) + " not at its offset";
  }
  if (pdf.size() < 5 || pdf.compare(pdf.size() - 5, 5, "%%EOF") != 0) return "no %%EOF at the end";
  return {};
}

}  // namespace vectortest
