// tessivo-masters: builds a built-in library file from its description at
// build time; the library is titled after the description's file name.
//   tessivo-masters DESCRIPTION OUTPUT [COUNT FIRST LAST]
// With COUNT, the library must hold that many items, the first named FIRST
// and the last LAST, as a reader that finds items by place expects.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/CArchiveStream.h"
#include "libraries/CShapeLibrary.h"
#include "platform/base/CMemFile.h"
#include "tools/masters/MasterScript.h"

namespace fs = std::filesystem;

namespace {

std::string LibraryBytes(CShapeLibrary& library) {
  CMemFile file;
  {
    CArchiveStream ar(&file, CArchiveStream::store);
    SerializeLibrary(library, ar);
    ar.Flush();
  }
  const auto length = static_cast<std::size_t>(file.GetLength());
  std::string bytes(length, '\0');
  file.SeekToBegin();
  if (length > 0) file.Read(bytes.data(), static_cast<UINT>(length));
  return bytes;
}

// An unchanged file keeps its time stamp, so that nothing that depends on
// it is redone; a changed one is replaced whole.
bool WriteIfChanged(const fs::path& file, const std::string& content) {
  {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::ostringstream current;
      current << in.rdbuf();
      if (current.str() == content) return true;
    }
  }
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    out.flush();
    if (!out) return false;
  }
  fs::rename(temporary, file, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

bool HasItems(const CShapeLibrary& library, int count, const char* first, const char* last) {
  const int items = library.GetItemCount();
  return items == count && items > 0 && library.GetItem(0)->m_Name == first &&
         library.GetItem(items - 1)->m_Name == last;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 6) {
    std::cerr << "usage: tessivo-masters DESCRIPTION OUTPUT [COUNT FIRST LAST]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot read\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    CShapeLibrary library;
    library.m_Title = fs::path(argv[1]).stem().string().c_str();
    BuildMasters(text.str(), argv[1], library);
    if (argc == 6 && !HasItems(library, std::atoi(argv[3]), argv[4], argv[5])) {
      std::cerr << argv[1] << ": the library must hold " << argv[3] << " items from " << argv[4] << " to " << argv[5]
                << "\n";
      return 1;
    }
    if (!WriteIfChanged(argv[2], LibraryBytes(library))) {
      std::cerr << argv[2] << ": cannot write\n";
      return 1;
    }
  } catch (const MasterScriptError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
