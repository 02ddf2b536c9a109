// The group's record: its children, each after its type code, around the
// group's own common block; the factory that makes a child by its code.
#include <memory>

#include "core/CArchiveStream.h"
#include "core/RecordFields.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/oleobject/COleObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CArchive.h"

namespace {

// Groups read inside one another. The reader, and every walk over the tree
// after it, recurses once per level, so a file cannot nest deeper than this.
constexpr int MaxNestingDepth = 256;

// The depth of the group being read; records are read on one thread at a
// time, but a reader on another thread keeps its own count.
thread_local int t_readDepth = 0;

// Counts one level of the group being read for as long as it is read.
class NestingLevel {
 public:
  template <class Archive>
  explicit NestingLevel(Archive& ar) {
    if (t_readDepth >= MaxNestingDepth) record_fields::ThrowDamaged(ar);
    ++t_readDepth;
  }
  ~NestingLevel() { --t_readDepth; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
};

// A new object of the kind, with its class's defaults; null for a code
// that names no kind this reader can place.
std::unique_ptr<CMapObject> MakeChild(int type) {
  switch (type) {
    case 1: return std::make_unique<CGroupObject>();
    case 2: return std::make_unique<CShapeObject>();
    case 3: return std::make_unique<CRasterPictureObject>();
    case 4: return std::make_unique<CGuideObject>();
    case 5: return std::make_unique<CConnectorObject>();
    case 6: return std::make_unique<COleObject>();
    case 7: return std::make_unique<CVectorPictureObject>();
    default: return nullptr;
  }
}

bool IsShapeKind(int type) { return type == 2 || type == 5; }

void Append(CGroupObject& group, std::unique_ptr<CMapObject> child) {
  child->SetGroup(&group);
  group.AddMemberAtEnd(child.release());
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
    NestingLevel level(ar);
    int count = 0;
    ar >> count;
    for (int i = 0; i < count; ++i) {
      int type = 0;
      ar >> type;
      std::unique_ptr<CMapObject> child = MakeChild(type);
      if (child == nullptr) ar.ThrowDamaged();
      child->Serialize(ar, version);
      // A figure whose every stored section was too short to draw is dropped;
      // one stored without sections carries its text and cells and stays.
      if (IsShapeKind(type) && child->GetGeometrySectionCount() == 0 &&
          static_cast<CShapeObject*>(child.get())->m_bLostEverySectionOnRead)
        continue;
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
    NestingLevel level(ar);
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
