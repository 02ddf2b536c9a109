// Fuzz target: a native document file read from arbitrary bytes, its body,
// its chunk stream and then its pages prepared, as the open reads a flat
// file. A document that reads must write, and what it writes must read back
// and write again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/CArchiveStream.h"
#include "document/CPlexarDoc.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"

namespace {

// Reads the whole file into the document as the open does, pages numbered
// after the read; false when the body was refused.
bool Read(CPlexarDoc& document, std::vector<BYTE>& data) {
  {
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    CArchiveStream ar(&file, CArchiveStream::load);
    ar.SetDocument(&document);
    if (!document.SerializeBody(ar)) return false;
    document.SerializeChunks(ar);
  }
  document.PreparePages();
  return true;
}

std::vector<BYTE> Write(CPlexarDoc& document) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  ar.SetDocument(&document);
  if (!document.SerializeBody(ar)) std::abort();
  document.SerializeChunks(ar);
  ar.Flush();
  std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFF) return 0;
  std::vector<BYTE> input(data, data + size);
  CPlexarDoc first;
  first.m_bAutoDelete = FALSE;
  try {
    if (!Read(first, input)) return 0;
  } catch (CArchiveException&) {
    return 0;
  }

  std::vector<BYTE> written = Write(first);
  for (int round = 0; round < 2; ++round) {
    CPlexarDoc next;
    next.m_bAutoDelete = FALSE;
    std::vector<BYTE> copy = written;
    if (!Read(next, copy)) std::abort();
    std::vector<BYTE> again = Write(next);
    if (round == 1 && again != written) std::abort();
    written = std::move(again);
  }
  return 0;
}
