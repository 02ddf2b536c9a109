// Fuzz target: the RTF reader over arbitrary bytes, in both scopes; what it
// read, written and read again, must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/base/CRtfReader.h"
#include "platform/base/CRtfWriter.h"
#include "platform/base/RtfStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CRtfDocument doc;
  CRtfReader reader(1252);
  reader.Read(bytes, doc, RtfScope::Selection);
  if (!reader.Read(bytes, doc, RtfScope::WholeDocument)) return 0;
  const CString rtf = CRtfWriter(1252).Write(doc);
  CRtfDocument again;
  if (!reader.Read(rtf.View(), again, RtfScope::WholeDocument) || !(again == doc)) std::abort();
  RtfStreamOut(doc.Range(1, doc.GetTextLength() - 1), SF_TEXT | SF_UNICODE);
  doc.BytePosition(doc.GetTextLength() / 2);
  return 0;
}
