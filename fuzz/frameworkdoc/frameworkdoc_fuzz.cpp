// Fuzz target: the document's framework-archive body read from arbitrary
// bytes, as a compound file's "Contents" stream or an embedded map holds
// it. A body that reads must write, read and write again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/CPlexarDoc.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"

namespace {

std::vector<BYTE> Store(CPlexarDoc& document) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  document.Serialize(ar);
  ar.Close();
  std::vector<BYTE> bytes(file.GetLength());
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

bool Load(CPlexarDoc& document, std::vector<BYTE>& bytes) {
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  try {
    document.Serialize(ar);
    return true;
  } catch (CException&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<BYTE> input(data, data + size);
  CPlexarDoc document;
  document.m_bAutoDelete = FALSE;
  if (!Load(document, input)) return 0;

  std::vector<BYTE> written = Store(document);
  CPlexarDoc again;
  again.m_bAutoDelete = FALSE;
  if (!Load(again, written)) std::abort();
  if (Store(again) != written) std::abort();
  return 0;
}
