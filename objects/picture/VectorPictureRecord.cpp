// The vector picture's record: the common block, the placeable header and
// the enhanced metafile's bits, alike in the native and the framework form.
#include <cstdint>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/RecordFields.h"
#include "objects/picture/CVectorPictureObject.h"
#include "platform/base/CArchive.h"
#include "platform/gdi/EnhMetaFile.h"

using namespace record_fields;

namespace {

// The header as the record holds it: its 22 bytes, then two of padding.
template <class Archive>
void SerializeHeader(Archive& ar, PlacementHeader& header) {
  if (ar.IsStoring()) {
    ar << DWORD{header.key} << WORD{header.handle} << std::int16_t{header.left} << std::int16_t{header.top}
       << std::int16_t{header.right} << std::int16_t{header.bottom} << WORD{header.inch} << DWORD{header.reserved}
       << WORD{header.checksum} << WORD{0};
    return;
  }
  // Through locals: the packed header's members may not be bound to
  // references.
  header.key = Read<DWORD>(ar);
  header.handle = Read<WORD>(ar);
  header.left = Read<std::int16_t>(ar);
  header.top = Read<std::int16_t>(ar);
  header.right = Read<std::int16_t>(ar);
  header.bottom = Read<std::int16_t>(ar);
  header.inch = Read<WORD>(ar);
  header.reserved = Read<DWORD>(ar);
  header.checksum = Read<WORD>(ar);
  Read<WORD>(ar);
}

template <class Archive>
void WriteMetafile(Archive& ar, HENHMETAFILE metafile) {
  const UINT size = metafile != nullptr ? GetEnhMetaFileBits(metafile, 0, nullptr) : 0;
  std::vector<BYTE> bits(size);
  if (size != 0 && GetEnhMetaFileBits(metafile, size, bits.data()) != size) bits.clear();
  ar << static_cast<int>(bits.size());
  if (!bits.empty()) ar.Write(bits.data(), static_cast<UINT>(bits.size()));
}

// The size is checked against the data before the bits are allocated.
// Bits that do not make a metafile were read in full, so the rest of the
// record is still in step: the picture goes on without a metafile.
template <class Archive>
void ReadMetafile(Archive& ar, CVectorPictureObject& picture) {
  const int size = Read<int>(ar);
  if (size < 0) ThrowDamaged(ar);
  if (size == 0) return;
  ar.RequireBytes(static_cast<ULONGLONG>(size));
  std::vector<BYTE> bits(static_cast<std::size_t>(size));
  if (ar.Read(bits.data(), static_cast<UINT>(size)) != static_cast<UINT>(size))
    AfxThrowArchiveException(CArchiveException::endOfFile);
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size), bits.data());
  if (metafile == nullptr) {
    NoteDamage(ar);
    return;
  }
  picture.AttachMetafile(metafile);
}

template <class Archive>
void SerializePicturePart(Archive& ar, CVectorPictureObject& picture) {
  SerializeHeader(ar, picture.m_Header);
  if (ar.IsStoring())
    WriteMetafile(ar, picture.m_Metafile);
  else
    ReadMetafile(ar, picture);
}

}  // namespace

void CVectorPictureObject::Serialize(CArchiveStream& ar, int version) {
  CMapObject::Serialize(ar, version);
  SerializePicturePart(ar, *this);
}

int CVectorPictureObject::Serialize(CArchive& ar, int version) {
  if (!CMapObject::Serialize(ar, version)) return 0;
  SerializePicturePart(ar, *this);
  return 1;
}
