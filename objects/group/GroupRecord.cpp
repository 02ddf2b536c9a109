// The group's record: its children, each after its type code, around the
// group's own common block; the factory that makes a child by its code.
#include <memory>

#include "core/CArchiveStream.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CArchive.h"

namespace {

// A new object of the kind, with its class's defaults; null for a code
// that names no kind this reader can place.
std::unique_ptr<CMapObject> MakeChild(int type) {
  switch (type) {
    case 1: return std::make_unique<CGroupObject>();
    case 2: return std::make_unique<CShapeObject>();
    case 3: return std::make_unique<CRasterPictureObject>();
    case 4: return std::make_unique<CGuideObject>();
    case 5: return std::make_unique<CConnectorObject>();
    case 7: return std::make_unique<CVectorPictureObject>();
    default: return nullptr;
  }
}

bool IsShapeKind(int type) { return type == 2 || type == 5; }

void Append(CGroupObject& group, std::unique_ptr<CMapObject> child) {
  child->SetGroup(&group);
  group.m_Members.Add(child.release());
}

}  // namespace

void CGroupObject::Serialize(CArchiveStream& ar, int version) {
  if (ar.IsStoring()) {
    ar << m_Members.GetSize();
    for (int i = 0; i < m_Members.GetSize(); ++i) {
      ar << m_Members[i]->GetType();
      m_Members[i]->Serialize(ar, version);
    }
  } else {
    int count = 0;
    ar >> count;
    for (int i = 0; i < count; ++i) {
      int type = 0;
      ar >> type;
      std::unique_ptr<CMapObject> child = MakeChild(type);
      if (child == nullptr) throw 0;
      child->Serialize(ar, version);
      if (IsShapeKind(type) && child->GetGeometrySectionCount() == 0) continue;
      Append(*this, std::move(child));
    }
  }
  CMapObject::Serialize(ar, version);
}

int CGroupObject::Serialize(CArchive& ar, int version) {
  if (ar.IsStoring()) {
    ar << m_Members.GetSize();
    for (int i = 0; i < m_Members.GetSize(); ++i) {
      ar << m_Members[i]->GetType();
      if (!m_Members[i]->Serialize(ar, version)) return 0;
    }
  } else {
    int count = 0;
    ar >> count;
    for (int i = 0; i < count; ++i) {
      int type = 0;
      ar >> type;
      std::unique_ptr<CMapObject> child = MakeChild(type);
      if (child == nullptr || !child->Serialize(ar, version)) return 0;
      Append(*this, std::move(child));
    }
  }
  return CMapObject::Serialize(ar, version);
}
