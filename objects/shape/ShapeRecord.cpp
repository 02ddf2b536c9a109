// The shape's record: the common block, its geometry sections, ShowText and
// the text block, in the native and the framework form.
#include <memory>

#include "core/CArchiveStream.h"
#include "core/RecordFields.h"
#include "geometry/CGeometrySection.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CArchive.h"

namespace {

// The first version whose shapes store ShowText.
constexpr int ShowTextVersion = 23;

// Reads the section count and the sections onto the shape; false when a
// section cannot be read, which leaves the archive out of step.
template <class Archive>
bool ReadSections(Archive& ar, int version, CShapeObject& shape) {
  int count = 0;
  ar >> count;
  if (count < 0) return false;
  record_fields::ReserveForRead(shape.m_Sections, count);
  const int before = shape.m_Sections.GetSize();
  shape.m_bLostEverySectionOnRead = false;
  for (int i = 0; i < count; ++i) {
    auto section = std::make_unique<CGeometrySection>(&shape);
    switch (section->Serialize(ar, version, shape.m_Sections.GetSize())) {
      case CGeometrySection::ReadResult::Kept:
        shape.m_Sections.Add(section.release());
        break;
      case CGeometrySection::ReadResult::Dropped:
        break;
      case CGeometrySection::ReadResult::Unreadable:
        return false;
    }
  }
  shape.m_bLostEverySectionOnRead = count > 0 && shape.m_Sections.GetSize() == before;
  return true;
}

template <class Archive>
void WriteSections(Archive& ar, int version, CShapeObject& shape) {
  ar << shape.m_Sections.GetSize();
  for (int i = 0; i < shape.m_Sections.GetSize(); ++i) shape.m_Sections[i]->Serialize(ar, version, i);
}

}  // namespace

void CShapeObject::Serialize(CArchiveStream& ar, int version) {
  CMapObject::Serialize(ar, version);
  if (ar.IsStoring()) {
    WriteSections(ar, CArchiveStream::CurrentVersion, *this);
    m_ShowText.Serialize(ar);
    m_TextBlock->Serialize(ar, CArchiveStream::CurrentVersion);
    return;
  }
  // Nothing after an unreadable section can be placed, so the read fails
  // as it does for an unknown object kind.
  if (!ReadSections(ar, version, *this)) ar.ThrowDamaged();
  if (version >= ShowTextVersion) m_ShowText.Serialize(ar);
  m_TextBlock->Serialize(ar, version);
}

int CShapeObject::Serialize(CArchive& ar, int version) {
  if (!CMapObject::Serialize(ar, version)) return 0;
  if (ar.IsStoring()) {
    WriteSections(ar, version, *this);
  } else if (!ReadSections(ar, version, *this)) {
    return 0;
  }
  m_ShowText.Serialize(ar);
  m_TextBlock->Serialize(ar);
  return 1;
}
