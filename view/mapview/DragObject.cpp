// What a drag moves: the kind of the single selection and the drag object.
#include <new>

#include "core/CPageContext.h"
#include "core/PathsAndLinks.h"
#include "objects/group/CGroupObject.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kGuideType = 4;

int KindOf(const CMapObject* object) { return object->Is2D() != 0 ? 2 : 1; }

// A line glued as a whole at both ends, one of them to object.
bool IsLineGluedTo(const CMapObject* line, const CMapObject* object) {
  if (line->Is2D() != 0) return false;
  if (line->m_pGluedBegin == nullptr || line->m_pGluedEnd == nullptr) return false;
  if (line->m_ConnectTypeBegin != 1 || line->m_ConnectTypeEnd != 1) return false;
  return line->m_pGluedBegin == object || line->m_pGluedEnd == object;
}

// The group a move of several objects carries: it lists the page's objects
// without owning them, so deleting it at the end of the drag leaves them be.
class CDragGroup : public CGroupObject {
 public:
  ~CDragGroup() override { m_Members.RemoveAll(); }
};

}  // namespace

int CPlexarView::GetSingleSelectionKind(int useDragObject) {
  // A library item picked for placing speaks for what is about to come.
  if (const int library = GetSelectedLibraryItemKind(); library != 0) return library;
  if (useDragObject != 0) return m_pDragObject == nullptr ? 0 : KindOf(m_pDragObject);
  int first = -1;
  const int count = CountSelectedNonGuides(&first);
  if (count == 0) return 0;
  if (count > 1) return 2;
  const CSelectionEntry* entry = m_selection.GetEntry(first);
  if (entry == nullptr) return 0;
  return KindOf(entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject);
}

int CPlexarView::MakeDragObject() {
  if (m_pPageContext != nullptr && m_pPageContext->GetModeValue() != 0 && m_selection.GetSize() == 2) {
    // A topic dragged with the connector glued to it: the connector follows
    // its glue, so only the topic is carried.
    const CSelectionEntry* topic = m_selection[0];
    const CMapObject* line = m_selection[1]->m_pObject;
    if (topic->m_pObject == topic->m_pFocus && IsLineGluedTo(line, topic->m_pObject)) {
      m_pDragObject = topic->m_pObject;
      m_bOwnDragObject = 0;
      return 1;
    }
  }
  int first = -1;
  const int count = CountSelectedNonGuides(&first);
  if (count == 0) return 0;
  if (count == 1) {
    m_pDragObject = GetSelectionFocus(m_selection[first]->m_pObject);
    m_bOwnDragObject = 0;
    return m_pDragObject != nullptr ? 1 : 0;
  }
  CGroupObject* group = new (std::nothrow) CDragGroup;
  m_bOwnDragObject = group != nullptr ? 1 : 0;
  m_pDragObject = group;
  if (group == nullptr) return 0;
  // The members keep their owners: the group only lists them, in the
  // page's order.
  if (m_pRootGroup != nullptr) {
    for (int i = 0; i < m_pRootGroup->GetMemberCount(); ++i) {
      CMapObject* object = m_pRootGroup->GetMember(i);
      if (object == nullptr || object->GetType() == kGuideType) continue;
      if (FindInSelection(object) >= 0) group->m_Members.Add(object);
    }
  }
  return 1;
}
