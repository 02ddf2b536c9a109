// Fuzz target: a shape library read from arbitrary bytes, as the native
// file body and as the framework archive's form. A library that reads must
// write, and what it writes must read back and write again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/CArchiveStream.h"
#include "libraries/CShapeLibrary.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFF) return 0;
  RoundTrip<Native>(data, size);
  RoundTrip<Framework>(data, size);
  return 0;
}
