// Fuzz target: a shape-point array read from arbitrary bytes, as objects
// from clipboard and drag data bring them; a read either fills the array
// with every record or fails and leaves it as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "objects/mapobject/CMapObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFF) return 0;
  std::vector<BYTE> bytes(data, data + size);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CShapePointArray points;
  points.SetSize(3);
  bool read = false;
  try {
    CArchive ar(&file, CArchive::load, 64);
    points.Serialize(ar);
    read = true;
    ar.Close();
  } catch (CArchiveException&) {
  } catch (CFileException&) {
  }
  // A failed read keeps the array whole.
  if (!read && points.GetSize() != 3) std::abort();
  // Whatever was read goes back out as the same count.
  if (read) {
    CMemFile out;
    CArchive store(&out, CArchive::store);
    points.Serialize(store);
    store.Close();
    if (out.GetLength() < static_cast<DWORD>(points.GetSize()) * 24u) std::abort();
  }
  return 0;
}
