// The map view's topic commands: adding a topic beside or under the
// selected one, removing, outdenting, indenting and moving topics among
// their siblings. The view decides what a command acts on and in which
// order; the document's structure controller does the work in undoable
// steps of its own.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapStyle.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/Input.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kGuideLine = 4;
constexpr int kRelationship = 21;
constexpr int kLegend = 23;
constexpr int kAttached = 24;

bool IsGuide(const CMapObject* object) { return object->GetType() == kGuideLine; }

// Relationships, legends and attached objects never take new topics; any
// other object does (a plain one becomes the central theme of its map).
bool CanTakeTopics(const CMapObject* object) {
  const int type = object->GetElementType();
  return !IsGuide(object) && type != kAttached && type != kRelationship && type != kLegend;
}

// The shape whose text an edit of the topic opens: the member carrying it.
CShapeObject* TextShapeOf(CMapObject* object) {
  if (auto* shape = dynamic_cast<CShapeObject*>(object)) return shape;
  auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0));
  return block != nullptr ? dynamic_cast<CShapeObject*>(block->GetOwner()) : nullptr;
}

CMapObject* TopicCommandsCloneOrNull(const CMapObject* master) {
  try {
    return master->Clone();
  } catch (CException&) {
    return nullptr;
  }
}

// Says which branch shape the Branches library lacks; a silent refusal
// would leave the user pressing Enter to no effect.
void ReportMissingMaster(int elementType) {
  const char* name = element_type::BranchMasterName(elementType);
  CString text;
  text.LoadString(IDS_BRANCH_MASTER_MISSING);
  text.Replace("%1", name != nullptr ? name : "?");
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

bool HasMaster(int elementType) {
  const char* name = element_type::BranchMasterName(elementType);
  return name != nullptr && FindBranchTemplate(name) != nullptr;
}

// The element type of the master the controller clones for a topic added
// at target: a sibling of a branch topic, else a child of target.
int MasterTypeFor(CMapObject* target, int subTopic, const CMapStyle& style) {
  CMapObject* parent = subTopic == 0 && target->IsBranchTopic() ? target->GetParent() : nullptr;
  if (parent == nullptr) parent = target;
  return parent->IsBranchTopic() ? style.GetSubTopicMaster() : style.GetTopicMaster();
}

using TopicListOperation = void (CMapOperations::*)(CMapObject**, int);
using TopicListTest = bool (CMapOperations::*)(const CMapObjectArray&);

}  // namespace

// ---- adding ----

CMapObject* CPlexarView::AddTopicFromSelection(int subTopic, int select) {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  CPlexarDoc* document = GetDocument();
  if (document == nullptr || m_pMapOperations == nullptr || m_pRootGroup == nullptr) return nullptr;
  const CMapStyle& style = document->m_Drawing.GetMapStyle();

  CMapObject* parent = nullptr;
  for (int i = 0; i < m_selection.GetSize() && parent == nullptr; ++i) {
    CMapObject* object = m_selection[i]->m_pObject;
    if (object != nullptr && CanTakeTopics(object)) parent = object;
  }
  if (parent == nullptr) parent = m_pRootGroup->FindCentralTopic();

  CMapObject* topic = nullptr;
  if (parent != nullptr) {
    BeginWaitCursor();
    m_pMapOperations->SetPageContext(m_pPageContext);
    topic = m_pMapOperations->AddTopic(parent, static_cast<BYTE>(subTopic != 0 ? 1 : 0));
    EndWaitCursor();
    if (topic == nullptr) {
      const int type = MasterTypeFor(parent, subTopic, style);
      if (!HasMaster(type)) ReportMissingMaster(type);
    }
  } else {
    // An empty page: a free-standing topic of the style's sub-branch form.
    const int type = style.GetSubTopicMaster();
    const char* name = element_type::BranchMasterName(type);
    CMapObject* master = name != nullptr ? FindBranchTemplate(name) : nullptr;
    if (master == nullptr) {
      ReportMissingMaster(type);
      return nullptr;
    }
    topic = TopicCommandsCloneOrNull(master);
    if (topic == nullptr) {
      AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK | MB_ICONEXCLAMATION);
      return nullptr;
    }
    topic->SetElementType(type);
    document->BeginUndoStep();
    const BOOL placed = InsertTopicAtPage(topic, GetBranchesLibraryFonts(), nullptr);
    document->EndUndoStep();
    if (!placed) {
      delete topic;
      return nullptr;
    }
  }
  if (topic == nullptr) return nullptr;

  if (select != 0) {
    ClearSelection(-1);
    AddToSelection(topic, 1, 1);
  }
  ScrollIntoView(topic);
  document->RedrawAllViews(TRUE, TRUE);
  if (CShapeObject* shape = TextShapeOf(topic)) BeginTextEdit(shape, nullptr, 0, 1);
  return topic;
}

BOOL CPlexarView::InsertTopicAtPage(CMapObject* topic, const CFontMap* libraryFonts, CMapObject* parent) {
  if (topic == nullptr || m_pMapOperations == nullptr || m_pRootGroup == nullptr || m_pPageContext == nullptr)
    return FALSE;
  BeginWaitCursor();
  m_pMapOperations->SetPageContext(m_pPageContext);
  m_pMapOperations->InsertTopic(topic, libraryFonts, parent, m_pRootGroup, nullptr);
  EndWaitCursor();
  return TRUE;
}

void CPlexarView::OnAddBranch() { AddTopicFromSelection(0, 0); }

void CPlexarView::OnAddSubtopic() { AddTopicFromSelection(1, 0); }

void CPlexarView::OnEnterAddTopic() { AddTopicFromSelection(::GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 1); }

void CPlexarView::OnUpdateAddTopic(CCmdUI* cmdUI) {
  // Only the first selected object that is not a guide decides: a topic's
  // attached object has no place for a new topic.
  BOOL enable = TRUE;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    const CMapObject* object = m_selection[i]->m_pObject;
    if (object == nullptr || IsGuide(object)) continue;
    enable = object->GetElementType() != kAttached;
    break;
  }
  cmdUI->Enable(enable);
}

// ---- the selected topics ----

int CPlexarView::CollectSelectedTopics(CMapObjectArray& topics) {
  const int before = topics.GetSize();
  std::vector<CMapObject*> roots;
  std::unordered_set<const CMapObject*> seen;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CMapObject* object = m_selection[i]->m_pObject;
    if (object == nullptr || !object->IsBranchTopic()) continue;
    CMapObject* root = object->GetRoot();
    if (root != nullptr && seen.insert(root).second) roots.push_back(root);
  }
  // Depth first, with a stack of our own: maps run thousands of levels deep.
  // A topic met twice (a damaged tree) is taken once.
  for (CMapObject* root : roots) {
    std::vector<CMapObject*> pending;
    auto pushChildren = [&pending](CMapObject* topic) {
      CMapObjectArray& children = topic->ArrangeChildren(true);
      for (int i = children.GetSize() - 1; i >= 0; --i)
        if (children[i] != nullptr) pending.push_back(children[i]);
    };
    pushChildren(root);
    while (!pending.empty()) {
      CMapObject* topic = pending.back();
      pending.pop_back();
      if (!seen.insert(topic).second) continue;
      if (m_selection.CountNaming(topic) > 0) topics.Add(topic);
      pushChildren(topic);
    }
  }
  return topics.GetSize() - before;
}

// ---- removing, indenting and moving ----

void CPlexarView::OnRemoveTopic() {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  if (m_pMapOperations == nullptr) return;
  std::unordered_set<const CMapObject*> selected;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    const CMapObject* object = m_selection[i]->m_pObject;
    if (object != nullptr && object->IsBranchTopic()) selected.insert(object);
  }
  // A topic below another selected topic goes with it. Whether a topic has
  // a selected ancestor is remembered along each path walked, so a deep
  // map is walked once however many of its topics are selected.
  std::unordered_map<const CMapObject*, bool> covered;
  auto hasSelectedAncestor = [&](const CMapObject* topic) {
    std::vector<const CMapObject*> path;
    bool answer = false;
    for (const CMapObject* up = topic->GetParent(); up != nullptr; up = up->GetParent()) {
      if (const auto known = covered.find(up); known != covered.end()) {
        answer = known->second || selected.count(up) > 0;
        break;
      }
      if (selected.count(up) > 0) {
        answer = true;
        break;
      }
      path.push_back(up);
    }
    // Every object on the way shares the answer, but for the selected
    // object the walk stopped at, which is not on the path.
    for (const CMapObject* each : path) covered.emplace(each, answer);
    return answer;
  };
  std::vector<CMapObject*> list;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CMapObject* object = m_selection[i]->m_pObject;
    if (object != nullptr && object->IsBranchTopic() && !hasSelectedAncestor(object)) list.push_back(object);
  }
  if (list.empty()) return;
  m_pMapOperations->SetPageContext(m_pPageContext);
  m_pMapOperations->RemoveTopics(list.data(), static_cast<int>(list.size()));
}

namespace {

void RunOnSelectedTopics(CPlexarView& view, TopicListOperation operation) {
  if (view.m_pEditedShape != nullptr) view.EndTextEdit(TRUE, TRUE);
  if (view.m_pMapOperations == nullptr) return;
  CMapObjectArray topics;
  if (view.CollectSelectedTopics(topics) == 0) return;
  std::vector<CMapObject*> list(topics.GetData(), topics.GetData() + topics.GetSize());
  view.m_pMapOperations->SetPageContext(view.GetPageContext());
  (view.m_pMapOperations->*operation)(list.data(), static_cast<int>(list.size()));
}

void EnableForSelectedTopics(CPlexarView& view, CCmdUI* cmdUI, TopicListTest test) {
  CMapObjectArray topics;
  const bool enable =
      view.m_pMapOperations != nullptr && view.CollectSelectedTopics(topics) > 0 && (view.m_pMapOperations->*test)(topics);
  cmdUI->Enable(enable ? TRUE : FALSE);
}

}  // namespace

void CPlexarView::OnOutdentTopics() { RunOnSelectedTopics(*this, &CMapOperations::OutdentTopics); }
void CPlexarView::OnIndentTopics() { RunOnSelectedTopics(*this, &CMapOperations::IndentTopics); }
void CPlexarView::OnMoveTopicUp() { RunOnSelectedTopics(*this, &CMapOperations::MoveTopicUp); }
void CPlexarView::OnMoveTopicDown() { RunOnSelectedTopics(*this, &CMapOperations::MoveTopicDown); }

void CPlexarView::OnUpdateRemoveTopic(CCmdUI* cmdUI) {
  BOOL enable = FALSE;
  for (int i = 0; i < m_selection.GetSize() && enable == FALSE; ++i) {
    const CMapObject* object = m_selection[i]->m_pObject;
    if (object != nullptr && object->IsBranchTopic()) enable = TRUE;
  }
  cmdUI->Enable(enable);
}

void CPlexarView::OnUpdateOutdentTopics(CCmdUI* cmdUI) { EnableForSelectedTopics(*this, cmdUI, &CMapOperations::CanOutdent); }
void CPlexarView::OnUpdateIndentTopics(CCmdUI* cmdUI) { EnableForSelectedTopics(*this, cmdUI, &CMapOperations::CanIndent); }
void CPlexarView::OnUpdateMoveTopicUp(CCmdUI* cmdUI) { EnableForSelectedTopics(*this, cmdUI, &CMapOperations::CanMoveUp); }
void CPlexarView::OnUpdateMoveTopicDown(CCmdUI* cmdUI) {
  EnableForSelectedTopics(*this, cmdUI, &CMapOperations::CanMoveDown);
}
