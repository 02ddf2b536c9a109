// Pasting topics under a topic and the tests that enable Outdent, Indent,
// Move To Previous Position and Move To Next Position for a selection.
#include <memory>

#include "core/CDrawing.h"
#include "core/CMapStyle.h"
#include "core/ClipboardText.h"
#include "core/PathsAndLinks.h"
#include "core/CFontMap.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/PlacedPointLocator.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Locale.h"

namespace {

bool IsTopic(const CMapObject* object) {
  return object != nullptr && element_type::IsBranchTopic(object->GetElementType());
}

// Compares pointers, so two objects with equal content still count as different.
bool Contains(const CMapObjectArray& list, const CMapObject* object) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] == object) return true;
  return false;
}

// The sibling next to topic in its parent's child list (backwards: the one
// before it); null when there is none.
CMapObject* Neighbour(CMapObject* topic, bool backwards) {
  // The parent is used without a null test, so callers must check it first, as HasFreeNeighbour
  // does.
  const CMapObjectArray& children = topic->GetParent()->ArrangeChildren(false);
  for (int i = 0; i < children.GetSize(); ++i) {
    if (children[i] != topic) continue;
    const int j = backwards ? i - 1 : i + 1;
    return j >= 0 && j < children.GetSize() ? children[j] : nullptr;
  }
  return nullptr;
}

// Indent, Move Up (backwards) and Move Down: a topic qualifies when it has
// a neighbour on that side that is not a selected topic examined before it,
// so a block of adjacent selected siblings counts as one.
bool HasFreeNeighbour(const CMapObjectArray& selection, bool firstToLast, bool backwards) {
  // Holds the topics already tested without success. For children A, B, C and Move Up, selecting A
  // and B gives false: A has nothing before it, and B's neighbour A has been examined. Selecting B
  // and C gives true at once, because A is not selected.
  CMapObjectArray examined;
  const int count = selection.GetSize();
  for (int n = 0; n < count; ++n) {
    // The walk must start at the end the block would move towards, and it relies on the selection
    // following sibling order. With A and B listed as B, A, a backwards test would meet B first
    // and count A as free.
    CMapObject* topic = selection[firstToLast ? n : count - 1 - n];
    if (!IsTopic(topic) || topic->GetParent() == nullptr) continue;
    CMapObject* neighbour = Neighbour(topic, backwards);
    if (neighbour != nullptr && !Contains(examined, neighbour)) return true;
    examined.Add(topic);
  }
  return false;
}

}  // namespace

bool CMapOperations::CanOutdent(const CMapObjectArray& selection) {
  for (int i = selection.GetSize() - 1; i >= 0; --i) {
    // Outdenting needs a branch topic as parent and a grandparent to move to. One such topic is
    // enough to enable the command for the whole selection.
    CMapObject* parent = IsTopic(selection[i]) ? selection[i]->GetParent() : nullptr;
    if (IsTopic(parent) && parent->GetParent() != nullptr) return true;
  }
  return false;
}

// Indent asks the same question as Move Up, since both need a sibling before the topic.
bool CMapOperations::CanIndent(const CMapObjectArray& selection) { return HasFreeNeighbour(selection, true, true); }

bool CMapOperations::CanMoveUp(const CMapObjectArray& selection) { return HasFreeNeighbour(selection, true, true); }

bool CMapOperations::CanMoveDown(const CMapObjectArray& selection) {
  return HasFreeNeighbour(selection, false, false);
}

bool CMapOperations::AdoptPastedTopics(CMapObject* target, CMapObjectArray& objects) {
  if (target == nullptr) return false;
  target->ArrangeChildren(true);
  bool adopted = false;
  for (int i = 0; i < objects.GetSize(); ++i) {
    CMapObject* topic = objects[i];
    // A topic that already has a parent is a sub-topic within the pasted set. It stays under that
    // parent and is not hung on the target directly.
    if (!IsTopic(topic) || topic->GetParent() != nullptr) continue;
    CMapObject* now = MoveTopicToParent(topic, nullptr, target);
    // The entry is overwritten with the returned pointer, so after this call the caller must read
    // the topics from the array and not from pointers kept earlier.
    objects[i] = now;
    adopted = adopted || now->GetParent() == target;
  }
  return adopted;
}

// The array may already hold entries. Those from index before onwards belong to this paste, and a
// return of 0 leaves the array at its earlier length.
int CMapOperations::PasteTopicsIntoTopic(CMapObject* group, CMapObject* target, CMapObjectArray& pasted) {
  if (group == nullptr || target == nullptr) return 0;
  const int before = pasted.GetSize();
  // The index advances only past members that stay. Removing one brings the next to the same
  // index: with topic, shape, topic, the removals happen at 0 and then at 1.
  for (int i = 0; i < group->GetMemberCount();) {
    CMapObject* member = group->GetMember(i);
    if (!IsTopic(member)) {
      ++i;
      continue;
    }
    group->RemoveMember(i);
    pasted.Add(member);
  }
  if (pasted.GetSize() == before) return 0;
  CMapObject* owner = target->GetOwningGroup();
  // The tests run left to right, so a missing owner means no operation was begun here. That is why
  // the branch below asks IsInOperation before ending one.
  if (owner == nullptr || !BeginOperation(&target, 1, false) || m_pPageContext == nullptr) {
    // Nowhere to put them: they go back where they came from.
    if (IsInOperation()) EndOperation(0, 0, 1);
    for (int i = before; i < pasted.GetSize(); ++i) group->InsertMember(group->GetMemberCount(), pasted[i]);
    pasted.SetSize(before);
    return 0;
  }
  CPageContext* context = m_pPageContext;
  CDrawing& drawing = m_pDocument->m_Drawing;
  context->BeginBatchEdit(nullptr);
  context->BeginCopyTable();
  const CPointTransform frame = owner->GetLocalFrame();
  for (int i = before; i < pasted.GetSize(); ++i) {
    CMapObject* object = pasted[i];
    object->SetPageContext(context);
    object->AssignObjectId();
    object->SetLayer(drawing.GetCurrentLayer(), false, true);
    object->SetGroup(owner);
    object->SetWorldTransform(&frame);
    if (auto* members = dynamic_cast<CGroupObject*>(owner))
      members->AddChild(object);
    else
      owner->InsertMember(owner->GetMemberCount(), object);
  }
  // Parents are restored only after every pasted object has joined the owner. AdoptPastedTopics
  // depends on this result to tell the roots from their sub-topics.
  PlacedPointLocator::BindEach(pasted, context, before, [&](int i) {
    pasted[i]->FitSizeToText(1);
    pasted[i]->RestoreParentFromGlue();
  });
  context->EndCopyTable();
  if (group->PeekExtras().m_pFontMap != nullptr) m_pDocument->MergeFonts(pasted, group->PeekExtras().m_pFontMap);

  CDoublePoint centre;
  context->GetPageCentre(&centre);
  for (int i = before; i < pasted.GetSize(); ++i) {
    CMapObject* object = pasted[i];
    CDoublePoint pin;
    object->LocalToWorld(&pin, CDoublePoint(object->GetLocPinX(), object->GetLocPinY()));
    const int protection = object->m_Protection;
    object->m_Protection = 0;
    // The step is the page centre minus the object's pin in world coordinates: centre (400, 300)
    // and pin (150, 100) give (250, 200). Protection is zero only during the move, and the object
    // gets its own value back afterwards.
    object->MoveWithSet(CDoublePoint(centre.x - pin.x, centre.y - pin.y), &pasted);
    object->m_Protection = protection;
    object->SetStateFlags(PendingUpdate::UpdateSizeInGroup | PendingUpdate::UpdatePinInGroup);
  }
  context->EndBatchEdit();

  // One action takes the whole paste back out, after the hanging (the
  // target's branch point among it) is taken back in the same step.
  m_pDocument->BeginUndoStep();
  // The record is filled before adoption, because AdoptPastedTopics can replace entries of the
  // array.
  auto record = std::make_unique<CObjectSetUndoRecord>();
  for (int i = before; i < pasted.GetSize(); ++i) record->m_Objects.Add(pasted[i]);
  m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObjects, owner, std::move(record)));
  const bool adopted = AdoptPastedTopics(target, pasted);
  if (adopted) {
    CMapObjectArray relayout;
    relayout.Add(target);
    RelayoutBranches(relayout);
  }
  // The result reports that topics were pasted, even if none ended up directly under the target.
  EndOperation(1, 0, 1);
  return 1;
}

bool CMapOperations::AddTopicWithText(const CString& text, int charset, CMapObject* parent, CMapObjectArray& added) {
  if (text.IsEmpty() || parent == nullptr) return false;
  // From here on each way out must call EndOperation, with 0 first on failure and 1 on success.
  if (!BeginOperation(&parent, 1, true)) return false;
  const CMapStyle& style = m_pDocument->m_Drawing.GetMapStyle();
  const int type = IsTopic(parent) ? style.GetSubTopicMaster() : style.GetTopicMaster();
  const char* name = element_type::BranchMasterName(type);
  CMapObject* master = name != nullptr ? FindBranchTemplate(name) : nullptr;
  CMapObject* topic = master != nullptr ? master->Clone() : nullptr;
  // One test covers three failures: no master name for the type, no template of that name, or no
  // clone.
  if (topic == nullptr) {
    EndOperation(0, 0, 1);
    return false;
  }
  topic->SetElementType(type);
  topic->SetPageContext(m_pPageContext);
  BYTE set = 0;
  // A negative charset means none was given, so the user's locale supplies it. Zero is a valid
  // charset and is used as passed.
  if (charset >= 0)
    set = static_cast<BYTE>(charset);
  else
    GetLocaleCharset(GetUserDefaultLCID(), set);
  if (auto* block = dynamic_cast<CTextBlock*>(topic->GetTextBlock(0))) block->SetText(text, &set, nullptr);
  CString linkText = text;
  // A link that came with the cloned master is kept. The test gets a copy of the text, while the
  // link target is set from the original.
  if (topic->GetHyperlink() == nullptr && IsHyperlinkText(linkText)) {
    auto* link = new CHyperlink;
    link->m_Kind = 3;
    link->SetTarget(text);
    topic->m_pHyperlink = link;
    topic->m_DblClickAction = 5;
  }
  InsertTopic(topic, GetBranchesLibraryFonts(), parent, parent->GetOwningGroup(), nullptr);
  added.Add(topic);
  EndOperation(1, 0, 1);
  return true;
}
