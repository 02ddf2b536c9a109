// Fuzz target: the document's framework-archive body read from arbitrary
// bytes, as a compound file's "Contents" stream or an embedded map holds
// it. A body that reads must write and read back, and settle after one
// pass into one that writes, reads and writes again unchanged.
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

// Reads the body and numbers the pages as the open does, so that the page
// positions the records hold name pages again.
bool Load(CPlexarDoc& document, std::vector<BYTE>& bytes) {
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  try {
    document.Serialize(ar);
  } catch (CException&) {
    return false;
  }
  document.PreparePages();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<BYTE> input(data, data + size);
  CPlexarDoc document;
  document.m_bAutoDelete = FALSE;
  if (!Load(document, input)) return 0;

  // What a body writes must read back. The first pass may still drop what
  // the read kept in a form the writer never produces (the target text of a
  // link whose kind has no slot); from then on the body is stable.
  std::vector<BYTE> first = Store(document);
  CPlexarDoc second;
  second.m_bAutoDelete = FALSE;
  if (!Load(second, first)) std::abort();
  std::vector<BYTE> written = Store(second);
  CPlexarDoc third;
  third.m_bAutoDelete = FALSE;
  if (!Load(third, written)) std::abort();
  if (Store(third) != written) std::abort();
  return 0;
}
