// Fuzz target: a template file read from arbitrary bytes as the program
// opens one: the document body, then the template block with its path
// option, folder and library names. A read that fails must end with an
// archive exception, never a crash, hang or huge allocation.
//
// Input: the file's bytes; the corpus holds document bodies followed by
// template blocks, so that the block itself is reached.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CArchiveStream.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentStorage.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFF) return 0;
  std::vector<BYTE> input(data, data + size);
  CPlexarDoc document;
  document.m_bAutoDelete = FALSE;
  CMemFile file(input.data(), static_cast<UINT>(input.size()));
  try {
    CArchiveStream ar(&file, CArchiveStream::load);
    ar.SetDocument(&document);
    SerializeTemplateInfo(nullptr, ar, document);
  } catch (CArchiveException&) {
  }
  return 0;
}
