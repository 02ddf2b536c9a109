// Objects dropped or moved onto a topic, the thinning of a list of objects
// about to move, emptying a page before a new map is built on it, and the
// Branch Levels submenu.
#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "platform/ui/menus/CMenu.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kTopicDropsGuideLine = 4;
constexpr int kCentralTheme = 1;
constexpr int kAttachedObject = 24;

}  // namespace

namespace {

// Longer chains of parents than this are walked with a record of what was
// seen, in case a damaged file made a ring of them.
constexpr int kLongestPlainChain = 64;

const CMapObject* FirstAbove(const CMapObject* object) {
  return object->GetElementType() == kAttachedObject ? object->m_pAttachedTo : object->GetParent();
}

// Whether an object above object is listed: an attached object goes with
// its topic, anything else with its parent topics. A ring is walked once,
// and its members do not carry one another: a ring has no top, and
// dropping all of them would leave nothing to move.
bool ListedAbove(const CMapObject* object, const std::unordered_set<const CMapObject*>& listed) {
  // A chain that ends within a short walk holds no ring: it is read once,
  // with nothing to remember.
  bool found = false;
  int steps = 0;
  const CMapObject* up = FirstAbove(object);
  for (; up != nullptr && steps < kLongestPlainChain; up = up->GetParent(), ++steps)
    if (!found && listed.count(up) != 0) found = true;
  if (up == nullptr) return found;

  std::vector<const CMapObject*> chain;
  std::unordered_set<const CMapObject*> seen{object};
  bool ring = false;
  for (up = FirstAbove(object); up != nullptr; up = up->GetParent()) {
    if (!seen.insert(up).second) {
      ring = up == object;
      break;
    }
    chain.push_back(up);
  }
  if (ring) return false;
  for (const CMapObject* above : chain)
    if (listed.count(above) != 0) return true;
  return false;
}

}  // namespace

void RemoveNestedObjects(CMapObjectArray& objects) {
  std::unordered_set<const CMapObject*> listed;
  listed.reserve(static_cast<size_t>(objects.GetSize()));
  for (int i = 0; i < objects.GetSize(); ++i) listed.insert(objects[i]);
  // The list is closed up once: removing entries one at a time moves the
  // rest each time, which for a drag of thousands is the square of them.
  int kept = 0;
  for (int i = 0; i < objects.GetSize(); ++i) {
    CMapObject* object = objects[i];
    if (object != nullptr && ListedAbove(object, listed)) continue;
    objects[kept++] = object;
  }
  if (kept < objects.GetSize()) objects.SetSize(kept);
}

void CPlexarView::DropOntoTopic(CMapObjectArray& objects) {
  CMapObject* target = m_DropTarget;
  if (target == nullptr || m_pMapOperations == nullptr) return;
  CPlexarDoc* document = GetDocument();
  m_pMapOperations->SetPageContext(m_pPageContext);

  bool topicsMoved = false;
  if (target->IsBranchTopic() || target->GetElementType() == kCentralTheme) {
    target->ArrangeChildren(true);
    for (int i = objects.GetSize() - 1; i >= 0; --i) {
      CMapObject* topic = objects[i];
      // A topic never goes under itself or its own subtree.
      if (topic == nullptr || topic == target || !topic->IsBranchTopic() || topic->IsAncestorOf(target) ||
          topic->GetParent() == target)
        continue;
      CMapObject* moved = m_pMapOperations->MoveTopicToParent(topic, nullptr, target);
      if (moved == nullptr) continue;
      objects[i] = moved;
      if (moved->GetParent() == target) topicsMoved = true;
    }
  }

  CMapObjectArray attached;
  if (target->IsBranchTopic()) {
    double highX = -std::numeric_limits<double>::max();
    double highY = -std::numeric_limits<double>::max();
    double lowX = std::numeric_limits<double>::max();
    for (int i = objects.GetSize() - 1; i >= 0; --i) {
      CMapObject* object = objects[i];
      if (object == nullptr || object == target || object->GetType() == kTopicDropsGuideLine || object->GetElementType() != 0) {
        objects.RemoveAt(i);
        continue;
      }
      object->SetAttachedTo(target, true);
      document->AddUndoAction(std::make_unique<CUndoAction>(UndoDetachFromTopic, object));
      const CDoublePoint* a = object->GetBoundsCorner1();
      const CDoublePoint* b = object->GetBoundsCorner2();
      highX = std::max({highX, a->x, b->x});
      highY = std::max({highY, a->y, b->y});
      lowX = std::min({lowX, a->x, b->x});
      attached.Add(object);
    }
    if (attached.GetSize() > 0) {
      CDoubleRect box;
      target->GetBranchGeometry(box);
      // Beside the topic's box on the side away from its parent, tops
      // aligned.
      const CControlRow* first = target->GetControlRow(0);
      const CControlRow* second = target->GetControlRow(1);
      const bool runsLeft = first != nullptr && second != nullptr && first->X.GetValue() > second->X.GetValue();
      const CDoublePoint offset(runsLeft ? box.left - highX : box.right - lowX, box.top - highY);
      m_pPageContext->BeginBatchEdit(nullptr);
      for (int i = 0; i < objects.GetSize(); ++i) objects[i]->MoveBy(offset.x, offset.y);
      m_pPageContext->EndBatchEdit();
      PlaceTopicTree(offset, objects);
      // Glued where they now stand, so that they keep their place beside
      // the topic as it moves.
      m_pPageContext->BeginBatchEdit(nullptr);
      for (int i = 0; i < attached.GetSize(); ++i) attached[i]->FollowAttachTarget();
      m_pPageContext->EndBatchEdit();
    }
  }

  if (topicsMoved) {
    objects.RemoveAll();
    objects.Add(target);
    m_pMapOperations->RelayoutBranches(objects);
  }
  InvalidateHandles(target);
  m_pMapOperations->SetPageContext(nullptr);
}

void CPlexarView::ClearPage() {
  if (m_pRootGroup == nullptr) return;
  CPlexarDoc* document = GetDocument();
  CMapObjectArray members;
  for (int i = 0; i < m_pRootGroup->GetMemberCount(); ++i)
    if (CMapObject* member = m_pRootGroup->GetMember(i)) members.Add(member);
  bool deleted = false;
  for (int i = members.GetSize() - 1; i >= 0; --i) {
    CMapObject* object = members[i];
    // Deleting one object may take others with it.
    bool present = false;
    for (int j = 0; j < m_pRootGroup->GetMemberCount() && !present; ++j) present = m_pRootGroup->GetMember(j) == object;
    if (present && DeleteObject(object, 0) == 0) deleted = true;
  }
  if (!deleted) return;
  // Older steps may act on what went through objects they do not name
  // (parents, glue, attachments); none of them can be taken back safely.
  document->m_Drawing.GetUndoList()->Clear();
  document->UpdateUndoMenuText();
  InvalidateView();
}

int CPlexarView::GetDeepestLevel() {
  if (m_pRootGroup == nullptr) return 0;
  int deepest = 0;
  for (int i = 0; i < m_pRootGroup->GetMemberCount(); ++i)
    if (const CMapObject* member = m_pRootGroup->GetMember(i)) deepest = std::max(deepest, member->m_TreeLevel);
  return deepest;
}

void CPlexarView::BuildLevelMenu(CMenu* menu) {
  if (menu == nullptr) return;
  const int deepest = GetDeepestLevel();
  const int count = static_cast<int>(menu->GetMenuItemCount());
  if (count != deepest + 1 || count <= 1) {
    while (menu->GetMenuItemCount() > 1) menu->RemoveMenu(menu->GetMenuItemCount() - 1, MF_BYPOSITION);
    menu->AppendMenu(MF_STRING, ID_VIEW_ALL_BRANCHES + 1, LoadText(IDS_NO_LEVELS));
    const CString format = LoadText(IDS_LEVEL_N);
    for (int level = 1; level < deepest; ++level) {
      CString text;
      text.Format(format, level);
      menu->AppendMenu(MF_STRING, ID_VIEW_ALL_BRANCHES + 1 + level, text);
    }
  }
  CMapPage* page = m_pPageContext != nullptr ? m_pPageContext->GetCurrentPage() : nullptr;
  if (page != nullptr && page->GetTopicLevelLimit() > deepest) page->SetTopicLevelLimit(-1);
}
