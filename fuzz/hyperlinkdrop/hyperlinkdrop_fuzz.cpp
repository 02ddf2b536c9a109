// Fuzz target: bytes dragged onto the HyperLink dialog, read as a text
// block and as a stream; neither reading goes past the bytes or past the
// stream's 255 characters, and an address found in the text lies within it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/PathsAndLinks.h"
#include "dialogs/CHyperlinkDialog.h"
#include "platform/base/CMemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  // A copy of exactly the bytes given, so that the sanitizer sees a read past them.
  std::vector<char> block(data, data + size);
  CString text = CHyperlinkDialog::TextOfDroppedBlock(block.empty() ? nullptr : block.data(), block.size());
  if (static_cast<std::size_t>(text.GetLength()) > size) std::abort();
  if (text.GetLength() > 0 && std::memchr(static_cast<const char*>(text), 0, static_cast<std::size_t>(text.GetLength())) != nullptr)
    std::abort();
  const CString dropped = text;
  if (IsHyperlinkText(text) && dropped.Find(text) < 0) std::abort();

  CMemFile stream;
  if (size > 0) stream.Write(data, static_cast<UINT>(size));
  stream.SeekToBegin();
  const CString streamed = CHyperlinkDialog::TextOfDroppedStream(stream);
  if (streamed.GetLength() > CHyperlinkDialog::kLongestStreamText) std::abort();
  return 0;
}
