// Fuzz target: native clipboard data as any program could offer it, read
// as a paste (the first byte's low bit: Paste in Place, which also reads
// the stored position) for a document. A read either succeeds with a
// carrier and a font table, or fails with an archive, file or memory
// exception, leaving nothing behind once the stream goes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "document/CPlexarDoc.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "view/interaction/NativePasteStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  // The first byte picks the reader: Paste, Paste in Place or Paste Item.
  const NativePasteTail tail = static_cast<NativePasteTail>(data[0] % 3);
  CPlexarDoc document;
  CMemFile file(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(data + 1)), static_cast<UINT>(size - 1));
  NativePasteStream stream;
  try {
    ReadNativePasteStream(&file, &document, tail, stream);
  } catch (const CException&) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (stream.carrier == nullptr || stream.fonts == nullptr) std::abort();
  if (stream.hasPosition && !(std::isfinite(stream.position.x) && std::isfinite(stream.position.y))) std::abort();
  return 0;
}
