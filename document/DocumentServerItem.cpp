// The document as an OLE server: its embedded item, and the test for
// embedded objects in copied data.
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "document/CVexaSrvrItem.h"
#include "objects/mapobject/CMapObject.h"

namespace {

constexpr int GroupType = 1;
constexpr int OleObjectType = 6;
// Groups nest no deeper than a file can make them.
constexpr int DeepestGroup = 256;

bool HoldsOleObject(const CMapObject* group, int depth) {
  if (group == nullptr || depth > DeepestGroup) return false;
  for (int i = 0; i < group->GetMemberCount(); ++i) {
    const CMapObject* member = group->GetMember(i);
    if (member == nullptr) continue;
    if (member->GetType() == OleObjectType) return true;
    if (member->GetType() == GroupType && HoldsOleObject(member, depth + 1)) return true;
  }
  return false;
}

}  // namespace

BOOL CPlexarDoc::ContainsEmbeddedObject(const CMapObject* group) { return HoldsOleObject(group, 0) ? TRUE : FALSE; }

COleServerItem* CPlexarDoc::OnGetEmbeddedItem() {
  if (m_Drawing.GetPageCount() == 0) return nullptr;
  CMapObject* root = m_Drawing.GetPage(0)->GetRootGroup();
  auto* item = new CVexaSrvrItem(this, root, FALSE, CString(), CString());
  if (!IsFixedPage()) MarkEmbedded();
  return item;
}
