// Fuzz target: a shape library read from arbitrary bytes, as the native
// file body, as the framework archive's form and as a library file. A
// library that reads must write, and what it writes must read back and
// write again unchanged; a file that does not read keeps whole items only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/CArchiveStream.h"
#include "libraries/CShapeLibrary.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"

#include <unistd.h>

namespace {

using Bytes = std::vector<BYTE>;

Bytes FileBytes(CMemFile& file) {
  Bytes bytes(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

struct Native {
  static void Read(CShapeLibrary& library, Bytes& data) {
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    CArchiveStream ar(&file, CArchiveStream::load);
    SerializeLibrary(library, ar);
  }
  static Bytes Write(CShapeLibrary& library) {
    CMemFile file;
    CArchiveStream ar(&file, CArchiveStream::store);
    SerializeLibrary(library, ar);
    ar.Flush();
    return FileBytes(file);
  }
};

struct Framework {
  static void Read(CShapeLibrary& library, Bytes& data) {
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    CArchive ar(&file, CArchive::load);
    library.Serialize(ar);
  }
  static Bytes Write(CShapeLibrary& library) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    library.Serialize(ar);
    ar.Close();
    return FileBytes(file);
  }
};

// Every item the reader kept has its object, whether the read failed or not.
void CheckItems(const CShapeLibrary& library) {
  for (int i = 0; i < library.GetItemCount(); ++i) {
    if (library.GetItem(i)->GetObject() == nullptr) std::abort();
  }
}

template <class Form>
void RoundTrip(const std::uint8_t* data, std::size_t size) {
  Bytes input(data, data + size);
  CShapeLibrary first;
  try {
    Form::Read(first, input);
  } catch (CArchiveException&) {
    CheckItems(first);
    return;
  }
  CheckItems(first);
  Bytes written = Form::Write(first);
  for (int round = 0; round < 2; ++round) {
    CShapeLibrary next;
    Bytes copy = written;
    Form::Read(next, copy);
    Bytes again = Form::Write(next);
    if (round == 1 && again != written) std::abort();
    written = std::move(again);
  }
}

// The bytes as a file on disk, loaded as the library bar loads one.
void LoadAsFile(const std::uint8_t* data, std::size_t size) {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("tessivo-fuzz-library-" + std::to_string(getpid()) + ".pxl")).string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CShapeLibrary library;
  const int loaded = library.LoadFromFile(path.c_str());
  CheckItems(library);
  if (library.IsModified()) std::abort();
  if (loaded == 1 && size == 0 && library.GetItemCount() != 0) std::abort();
  std::filesystem::remove(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFF) return 0;
  RoundTrip<Native>(data, size);
  RoundTrip<Framework>(data, size);
  LoadAsFile(data, size);
  return 0;
}
