// Maps generated from topic trees: GenerateMap and the map builders it runs
// (the central theme's first level, then every level below), the Branch
// Wizard command that works on the tree of a map, deleting a topic's
// subtree for it, and placing a picture file at the page centre.
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CMapStyle.h"
#include "core/CPageContext.h"
#include "core/CPointTransform.h"
#include "core/ClipboardText.h"
#include "core/ElementTypes.h"
#include "core/IFormulaTextBlock.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "mapstructure/CTopicTree.h"
#include "mapstructure/StructureSupport.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/PlacedPointLocator.h"
#include "objects/mapobject/TextFitting.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/IProgressStepper.h"
#include "platform/base/Locale.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "resources/resource.h"
#include "view/commands/BranchWizard.h"
#include "dialogs/CBranchWizardDialog.h"
#include "mapstructure/BuiltInLibraries.h"
#include "view/commands/GenerationStep.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kGuideLine = 4;
constexpr int kLegend = 23;

int g_branchWizardsOpen = 0;

void Step(int& steps, IProgressStepper* progress) {
  ++steps;
  if (progress != nullptr) progress->StepIt();
}

// The objects of one level in the order they enter the page: each topic
// followed by the objects attached to it.
void AppendWithAttachments(CMapObjectArray& list, CMapObject* object) {
  list.Add(object);
  if (object->m_pAttachedObjects == nullptr) return;
  for (int i = 0; i < object->m_pAttachedObjects->GetSize(); ++i)
    if (CMapObject* attached = object->m_pAttachedObjects->GetAt(i)) list.Add(attached);
}

bool IsMemberOf(CMapObject* group, const CMapObject* object) {
  for (int i = 0; i < group->GetMemberCount(); ++i)
    if (group->GetMember(i) == object) return true;
  return false;
}

// The drawing position of the first branch topic among the page's objects;
// 0 without one.
int FirstBranchTopicIndex(CMapObject* root) {
  for (int i = 0; i < root->GetMemberCount(); ++i) {
    const CMapObject* member = root->GetMember(i);
    if (member != nullptr && member->IsBranchTopic()) return i;
  }
  return 0;
}

BYTE LocaleCharset() {
  BYTE charset = 0;
  GetLocaleCharset(GetUserDefaultLCID(), charset);
  return charset;
}

// The object's text block recalculated with the object on the page, and
// with restyle its text set again in the user's locale charset.
void RefreshText(CPageContext* context, CMapObject* object, bool restyle) {
  IFormulaTextBlock* block = object->GetTextBlock(0);
  if (block == nullptr) return;
  BatchEdit edit(context);
  CCell* theText = block->GetFormulaCell(TextBlockCell::TheText);
  CMapObject* owner = block->GetOwnerShape();
  if (theText == nullptr || owner == nullptr) return;
  context->CellChanged(theText, owner);
  owner->MarkCellChanged(theText);
  theText->ForceEvaluate();
  if (!restyle) return;
  if (auto* text = dynamic_cast<CTextBlock*>(block)) {
    const BYTE charset = LocaleCharset();
    const CString words = text->GetText();
    text->SetText(words, &charset, nullptr);
  }
}

// Moves the object so that its pin lies on a page point; protection does
// not hold a generated object where it was made.
void MovePinTo(CMapObject* object, CDoublePoint point, const CMapObjectArray& moved) {
  CDoublePoint pin;
  object->LocalToWorld(&pin, CDoublePoint(object->GetLocPinX(), object->GetLocPinY()));
  const int protection = object->m_Protection;
  object->m_Protection = 0;
  object->MoveWithSet(CDoublePoint(point.x - pin.x, point.y - pin.y), &moved);
  object->m_Protection = protection;
}

// Hangs child on the connection point (number, from 1) of parent: the
// branch start moved onto it and glued there by formulas.
void GlueBranchStart(CPageContext* context, CMapObject* child, CMapObject* parent, int number) {
  CControlRow* start = child->GetControlRow(0);
  const CConnectionPointRow* connection = parent->GetConnectionPoint(number - 1);
  if (start == nullptr || connection == nullptr) return;
  BatchEdit edit(context);
  CDoublePoint a;
  parent->LocalToWorld(&a, CDoublePoint(connection->X.GetValue(), connection->Y.GetValue()));
  CDoublePoint b;
  child->LocalToWorld(&b, CDoublePoint(start->X.GetValue(), start->Y.GetValue()));
  child->MoveByOffset(a.x - b.x, a.y - b.y);
  const int id = parent->GetObjectId();
  topic_formulas::WriteGlueFormula(child, start->X, topic_formulas::ConnectionGlueFormula(true, id, number));
  start->X.ForceEvaluate();
  topic_formulas::WriteGlueFormula(child, start->Y, topic_formulas::ConnectionGlueFormula(false, id, number));
  start->Y.ForceEvaluate();
  if (topic_formulas::IsPlain(start->X) || topic_formulas::IsPlain(start->Y)) child->MakeControlFormulas(0, 0);
  for (CCell* cell : {static_cast<CCell*>(&start->X), static_cast<CCell*>(&start->Y)}) {
    context->CellChanged(cell, child);
    child->MarkCellChanged(cell);
  }
  child->SetStateFlags(PendingUpdate::UpdateControls);
  child->PlaceBranch(parent);
}

// The branch connection point of a parent as a formula's row number (from
// 1), the parent given an id first when it has none; 0 when it has none.
int BranchPointNumber(CMapObject* parent) {
  if (parent->GetObjectId() == 0) parent->AssignObjectId();
  const int index = parent->GetBranchConnectionPoint();
  return index >= 0 ? index + 1 : 0;
}

}  // namespace

// ---- the Branch Wizard's presence ----

CBranchWizardPresence::CBranchWizardPresence() { ++g_branchWizardsOpen; }

CBranchWizardPresence::~CBranchWizardPresence() { --g_branchWizardsOpen; }

bool CBranchWizardPresence::Exists() { return g_branchWizardsOpen > 0; }

// ---- placing objects on the page ----

namespace {

// Puts each object of list into the page's root group (at index, which
// moves up after each attached object), bound to the page by the given
// placement, with new ids resolved among the list.
void PutOnPage(const CMapObjectArray& list, CGroupObject* root, CPageContext* context, int index,
               const CPointTransform& transform) {
  CDrawing* drawing = context->GetDrawing();
  context->BeginCopyTable();
  for (int i = 0; i < list.GetSize(); ++i) {
    CMapObject* object = list[i];
    root->InsertMember(index, object);
    if (object->IsAttached()) ++index;
    object->SetGroup(root);
    object->SetPageContext(context);
    object->AssignObjectId();
    if (drawing != nullptr) object->SetLayer(drawing->GetCurrentLayer(), false, true);
    object->SetWorldTransform(&transform);
  }
  CMapObjectArray placed;
  placed.Copy(list);
  // Each line end bound searches the whole batch for a point it lies on:
  // the batch's locator names the few objects near it.
  PlacedPointLocator::BindEach(placed, context, 0, [&](int i) {
    if (element_type::IsCentralTheme(placed[i]->GetElementType())) {
      BatchEdit edit(context);
      text_fitting::FitThemeToText(*placed[i]);
    } else {
      placed[i]->FitSizeToText(1);
    }
  });
  context->EndCopyTable();
}

}  // namespace

// ---- the builders ----

void CPlexarView::BuildMapRoot(CTopicTree* tree, const CPointTransform& transform, CDoublePoint anchor, int& steps,
                               IProgressStepper* progress, int style) {
  CTopicTreeNode* rootNode = tree != nullptr ? tree->GetRoot() : nullptr;
  auto* theme = rootNode != nullptr ? static_cast<CMapObject*>(rootNode->GetPayload()) : nullptr;
  CPlexarDoc* document = GetDocument();
  if (theme == nullptr || document == nullptr || m_pRootGroup == nullptr || m_pPageContext == nullptr) return;
  CPageContext* context = m_pPageContext;
  const CMapStyle& mapStyle = document->m_Drawing.GetMapStyle();

  theme->SetElementType(element_type::CentralTheme);
  CMapObjectArray list;
  CMapObjectArray entering;
  const bool themeOnPage = IsMemberOf(m_pRootGroup, theme);
  if (!themeOnPage) entering.Add(theme);
  list.Add(theme);
  std::vector<CMapObject*> firstLevel;
  for (int i = 0; i < rootNode->GetSize(); ++i) {
    auto* object = static_cast<CMapObject*>(rootNode->GetChild(i)->GetPayload());
    if (object == nullptr) continue;
    object->SetElementType(mapStyle.GetTopicMaster());
    firstLevel.push_back(object);
    AppendWithAttachments(list, object);
    AppendWithAttachments(entering, object);
  }
  PutOnPage(entering, m_pRootGroup, context, 0, transform);

  for (int i = 0; i < list.GetSize(); ++i) {
    CMapObject* object = list[i];
    if (object->IsAttached()) continue;
    {
      BatchEdit edit(context);
      MovePinTo(object, anchor, list);
      object->SetStateFlags(PendingUpdate::UpdateSizeInGroup | PendingUpdate::UpdatePinInGroup);
      object->FitCentralThemeImage();
    }
    RefreshText(context, object, style != 0);
    Step(steps, progress);
  }

  const int number = BranchPointNumber(theme);
  for (CMapObject* topic : firstLevel) {
    ApplyStyleToTopic(topic, style);
    if (number > 0) GlueBranchStart(context, topic, theme, number);
    theme->AddChildNoUndo(topic, false);
    Step(steps, progress);
  }

  for (int i = 0; i < rootNode->GetSize(); ++i) {
    CTopicTreeNode* node = rootNode->GetChild(i);
    if (node->GetPayload() != nullptr) BuildMapLevel(node, transform, anchor, steps, progress, style);
  }
  ArrangeTopicTree(tree, steps, progress, 0);
  for (int i = 0; i < m_pRootGroup->GetMemberCount(); ++i) {
    CMapObject* member = m_pRootGroup->GetMember(i);
    if (member != nullptr && member->GetParent() == nullptr) member->UpdateLevels();
  }
}

void CPlexarView::BuildMapLevel(CTopicTreeNode* node, const CPointTransform& transform, CDoublePoint centre,
                                int& steps, IProgressStepper* progress, int style) {
  CPlexarDoc* document = GetDocument();
  if (node == nullptr || document == nullptr || m_pRootGroup == nullptr || m_pPageContext == nullptr) return;
  CPageContext* context = m_pPageContext;
  const int subMaster = document->m_Drawing.GetMapStyle().GetSubTopicMaster();

  // Each node's level is built before its children's, in the order a
  // recursion would take, from a stack of our own.
  std::vector<CTopicTreeNode*> pending{node};
  while (!pending.empty()) {
    CTopicTreeNode* current = pending.back();
    pending.pop_back();
    auto* parent = static_cast<CMapObject*>(current->GetPayload());
    if (parent == nullptr || current->GetSize() == 0) continue;

    CMapObjectArray list;
    std::vector<CMapObject*> children;
    for (int i = 0; i < current->GetSize(); ++i) {
      auto* object = static_cast<CMapObject*>(current->GetChild(i)->GetPayload());
      if (object == nullptr) continue;
      object->SetElementType(subMaster);
      children.push_back(object);
      AppendWithAttachments(list, object);
    }
    PutOnPage(list, m_pRootGroup, context, FirstBranchTopicIndex(m_pRootGroup), transform);

    for (int i = 0; i < list.GetSize(); ++i) {
      CMapObject* object = list[i];
      if (object->IsAttached()) continue;
      if (style != 0) ApplyStyleToTopic(object, 1);
      {
        BatchEdit edit(context);
        MovePinTo(object, centre, list);
        object->SetStateFlags(PendingUpdate::UpdateSizeInGroup | PendingUpdate::UpdatePinInGroup);
      }
      RefreshText(context, object, style != 0);
      Step(steps, progress);
    }

    const int number = BranchPointNumber(parent);
    for (CMapObject* child : children) {
      if (number > 0) GlueBranchStart(context, child, parent, number);
      parent->AddChildNoUndo(child, false);
      Step(steps, progress);
    }

    for (int i = current->GetSize() - 1; i >= 0; --i)
      if (current->GetChild(i)->GetPayload() != nullptr) pending.push_back(current->GetChild(i));
  }
}

void CPlexarView::GenerateMap(CTopicTree* tree, int flag) {
  CTopicTreeNode* root = tree != nullptr ? tree->GetRoot() : nullptr;
  CPlexarDoc* document = GetDocument();
  if (root == nullptr || root->GetPayload() == nullptr || document == nullptr || m_pRootGroup == nullptr ||
      m_pPageContext == nullptr)
    return;
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  ClearSelection(-1);
  CWaitCursor wait;

  const int nodes = root->CountNodes();
  std::unique_ptr<IProgressStepper> progress = OpenProgressWindow(GetSafeHwnd());
  if (progress != nullptr) {
    progress->SetText(LoadText(IDS_GENERATE_MAP));
    progress->SetRange(0, 3 * nodes - 2);
  }

  CDoublePoint centre;
  m_pPageContext->GetPageCentre(&centre);

  int steps = 0;
  {
    CGenerationStep step(*document, *m_pRootGroup);
    CPageUpdatesHeld held(m_pPageContext->GetCurrentPage());
    BuildMapRoot(tree, CPointTransform(), centre, steps, progress.get(), flag);
  }

  m_pPageContext->SetPendingLayout(m_pRootGroup);
  if (CMapPage* page = m_pPageContext->GetCurrentPage()) page->ApplyPendingUpdates();
  document->UpdateAllScrollBars();
  document->SetModifiedFlag(TRUE);
  document->RedrawAllViews(FALSE, FALSE);
  progress.reset();
  OnViewWholeMap();
}

// ---- the Branch Wizard ----

void CPlexarView::OnBranchWizard() {
  if (CBranchWizardPresence::Exists()) return;
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  CMapObject* chosen = nullptr;
  for (int i = 0; i < m_selection.GetSize() && chosen == nullptr; ++i) {
    CMapObject* object = m_selection[i]->m_pObject;
    if (object == nullptr || object->GetType() == kGuideLine) continue;
    const int type = object->GetElementType();
    if (type != kLegend && type != element_type::Relationship && type != element_type::Attachment) chosen = object;
  }
  std::unique_ptr<CTopicTree> tree(chosen != nullptr ? BuildTopicTreeOf(chosen) : new CTopicTree(nullptr));
  if (tree == nullptr) return;
  {
    CBranchWizardPresence presence;
    CBranchWizardDialog wizard(this, tree.get(), chosen, nullptr);
    wizard.DoModal();
  }
  tree.reset();
  if (CPlexarDoc* document = GetDocument()) document->RedrawAllViews(FALSE, FALSE);
}

// ---- what the Branch Wizard asks of the view ----

CPlexarDoc* CPlexarView::GetWizardDocument() { return GetDocument(); }

CPageContext* CPlexarView::GetWizardPageContext() { return m_pPageContext; }

BOOL CPlexarView::PlaceWizardTopic(CMapObject* topic, CMapObject* parent) {
  return InsertTopicAtPage(topic, GetBranchesLibraryFonts(), parent);
}

void CPlexarView::RemoveWizardTopic(CMapObject* topic) { DeleteTopicSubtree(topic); }

void CPlexarView::SetWizardTopic(CMapObject* topic) { m_pMarkedObject = topic; }

void CPlexarView::ShowWizardTopic(CMapObject* topic) {
  if (topic != nullptr) ScrollIntoView(topic);
}

void CPlexarView::InvalidateWizardView() { InvalidateView(); }

void CPlexarView::RefreshWizardPageViews() { RefreshPageViews(); }

void CPlexarView::RepaintWizardDirtyRect() { RepaintDirtyRect(); }

void CPlexarView::DeleteTopicSubtree(CMapObject* topic) {
  if (topic == nullptr) return;
  // The order of a recursion that deletes a topic's children from the last
  // to the first before the topic itself, listed first: deleting changes
  // the child lists the walk reads.
  std::vector<CMapObject*> order;
  std::vector<std::pair<CMapObject*, bool>> pending{{topic, false}};
  std::unordered_set<const CMapObject*> seen{topic};
  while (!pending.empty()) {
    auto [object, expanded] = pending.back();
    pending.pop_back();
    if (expanded) {
      order.push_back(object);
      continue;
    }
    pending.emplace_back(object, true);
    CMapObjectArray& children = object->ArrangeChildren(false);
    for (int i = 0; i < children.GetSize(); ++i) {
      CMapObject* child = children[i];
      if (child != nullptr && seen.insert(child).second) pending.emplace_back(child, false);
    }
  }
  for (CMapObject* object : order) DeleteObject(object, 1);
}

// ---- pictures ----

BOOL CPlexarView::PlacePictureFile(const CString& path, int kind) {
  if (m_pRootGroup == nullptr || m_pPageContext == nullptr) return FALSE;
  const int before = m_pRootGroup->GetMemberCount();
  CDoublePoint centre;
  m_pPageContext->GetPageCentre(&centre);
  InsertPictureFile(path, kind, &centre);
  if (m_pRootGroup->GetMemberCount() <= before) return FALSE;
  OnViewWholeMap();
  return TRUE;
}
