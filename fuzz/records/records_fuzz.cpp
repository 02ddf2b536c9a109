// Fuzz target: a map object's common record, a text block's record, the
// drawing's settings record or a group's record (whose children may be of
// every kind) read from arbitrary bytes in any format version, then written
// in the current layout; that record must read back and write again
// unchanged.
//
// Input: byte 0 picks the record (low two bits: 0 object, 1 text block,
// 2 drawing, 3 group), with bit 2 the framework archive for all but the
// drawing and with bit 3 the drawing's palette form; byte 1 the format
// version (1 + byte % 37); the rest is the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CDrawing.h"
#include "core/CFontMap.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "tests/support/MapObjectKinds.h"

namespace {

enum class Record { Object, TextBlock, Drawing, Group };

// One fresh record holder of each kind.
struct Holder {
  mapobject_kinds::TestBox object;
  CTextBlock textBlock;
  CGroupObject group;
  CDrawing drawing;
  CFontMap fonts;
  int paletteForm = 0;

  void Serialize(Record record, CArchiveStream& ar, int version) {
    switch (record) {
      case Record::Object: object.Serialize(ar, version); break;
      case Record::TextBlock: textBlock.Serialize(ar, version); break;
      case Record::Drawing: drawing.Serialize(ar, version, &fonts, paletteForm); break;
      case Record::Group: group.Serialize(ar, version); break;
    }
  }
};

std::vector<BYTE> Write(Holder& holder, Record record) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  holder.Serialize(record, ar, 37);
  ar.Flush();
  std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 0xFFFFFF) return 0;
  constexpr Record records[] = {Record::Object, Record::TextBlock, Record::Drawing, Record::Group};
  const Record record = records[data[0] & 3];
  const bool framework = (data[0] & 4) != 0 && record != Record::Drawing;
  const int version = 1 + data[1] % 37;
  std::vector<BYTE> input(data + 2, data + size);

  Holder first;
  first.paletteForm = (data[0] & 8) != 0 ? 1 : 0;
  try {
    CMemFile file(input.data(), static_cast<UINT>(input.size()));
    if (framework) {
      CArchive ar(&file, CArchive::load, 64);
      if (record == Record::Object) {
        first.object.Serialize(ar, version);
      } else if (record == Record::Group) {
        // A group that cannot be read answers 0; there is nothing to write.
        if (!first.group.Serialize(ar, version)) return 0;
      } else {
        first.textBlock.Serialize(ar);
      }
    } else {
      CArchiveStream ar(&file, CArchiveStream::load, 128);
      first.Serialize(record, ar, version);
    }
  } catch (CArchiveException&) {
    return 0;
  }

  // A record in the current layout reads back and writes again unchanged.
  // (The framework reader leaves short runs as they are, which the native
  // reader stretches, so the check starts from the second write.)
  std::vector<BYTE> written = Write(first, record);
  for (int round = 0; round < 2; ++round) {
    Holder next;
    std::vector<BYTE> copy = written;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchiveStream ar(&file, CArchiveStream::load);
    next.Serialize(record, ar, 37);
    if (ar.BytesLeft() != 0) std::abort();
    std::vector<BYTE> again = Write(next, record);
    if (round == 1 && again != written) std::abort();
    written = std::move(again);
  }
  return 0;
}
