// Fuzz target: a geometry section read from arbitrary bytes (first byte
// picks the format version), then its path computed and outline drawn.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CArchiveStream.h"
#include "geometry/CGeometrySection.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "tests/support/MapObjectKinds.h"

// Gives the section a 100 by 50 box as its shape, and only a read that reports Kept goes on to the
// path and the drawing. Archive and file exceptions end the input quietly, since malformed bytes
// are expected.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The upper bound keeps the cast to UINT below from cutting the length.
  if (size < 1 || size > 0xFFFFFFFF) return 0;
  const int version = data[0] % 2 == 0 ? 13 : 14;
  std::vector<BYTE> bytes(data + 1, data + size);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  mapobject_kinds::TestBox shape;
  shape.GetTransformCells()->Width.SetDouble(100.0);
  shape.GetTransformCells()->Height.SetDouble(50.0);
  shape.m_LineBegin = 4;
  shape.m_LineEnd = 2;
  CGeometrySection section(&shape);
  try {
    CArchiveStream stream(&file, CArchiveStream::load, 128);
    if (section.Serialize(stream, version, 0) == CGeometrySection::ReadResult::Kept) {
      for (int i = 0; i < section.GetRowCount(); ++i) section.GetRow(i)->ResetFormulas();
      section.ComputePath();
      section.DrawOutline();
    }
  } catch (CArchiveException&) {
  } catch (CFileException&) {
  }
  // Reached after a caught exception too, so rows read before the failure are also deleted.
  section.DeleteRows();
  return 0;
}
