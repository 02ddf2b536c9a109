// A map style reaching the topics of the map (Format Map and the map-style
// commands), and the fifteen branch-form commands that give the selected
// branch topics another master of the Branches library.
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CMapStyle.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/DrawingPalette.h"
#include "core/PageUndoRecords.h"
#include "core/PatternBrushes.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/CScaledProgress.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/IProgressStepper.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "resources/resource.h"
#include "view/commands/FormatMapDialog.h"
#include "view/mapview/CPlexarView.h"

namespace {

IFormatMapDialog* g_formatMapDialog = nullptr;

bool IsSubBranchType(int type) { return type == 2 || type == 5 || type == 6 || type == 17; }
bool IsMainBranchType(int type) { return type == 3 || (type >= 7 && type <= 16); }

// The fill the decorative forms come with: colour, background colour and
// pattern.
struct FormFill {
  int elementType;
  BYTE fore;
  BYTE back;
  int pattern;
};
constexpr FormFill kFormFills[] = {
    {12, 7, 15, 52}, {13, 5, 15, 52}, {14, 1, 2, 52}, {15, 5, 4, 52}, {16, 2, 1, 52}, {17, 7, 15, 52},
};

const FormFill* FillOfForm(int elementType) {
  for (const FormFill& fill : kFormFills)
    if (fill.elementType == elementType) return &fill;
  return nullptr;
}

// The view's common ending of a map command: the page's pending layout and
// updates, the scroll ranges and every view redrawn with the numbering.
void RefreshAfterFormat(CPlexarDoc& document, CPageContext& context, CGroupObject* root) {
  context.SetPendingLayout(root);
  if (CMapPage* page = context.GetCurrentPage()) page->ApplyPendingUpdates();
  document.UpdateAllScrollBars();
  document.RedrawAllViews(FALSE, TRUE);
}

}  // namespace

IFormatMapDialog* SetFormatMapDialog(IFormatMapDialog* dialog) {
  IFormatMapDialog* previous = g_formatMapDialog;
  g_formatMapDialog = dialog;
  return previous;
}

IFormatMapDialog* GetFormatMapDialog() { return g_formatMapDialog; }

void CPlexarView::OnFormatMap() {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  CPlexarDoc* document = GetDocument();
  IFormatMapDialog* dialog = GetFormatMapDialog();
  if (document == nullptr || dialog == nullptr) return;
  CDrawing& drawing = document->m_Drawing;
  CFormatMapRequest request;
  request.parent = this;
  request.style = &drawing.GetMapStyle();
  request.palette = drawing.GetPalette();
  request.paletteSize = PaletteSize;
  request.patterns = GetFillPatternRows(FirstPatternCode);
  request.patternCount = PatternCount;
  request.apply = [this](CMapStyle* style, int selectionOnly, int allPages) {
    ApplyMapStyle(style, selectionOnly, allPages);
  };
  dialog->Run(request);
}

void CPlexarView::ApplyStyleToTopic(CMapObject* topic, int forceAll) {
  CMapOperations* operations = GetMapOperations();
  if (operations == nullptr || topic == nullptr) return;
  operations->SetPageContext(m_pPageContext);
  operations->ApplyMapStyleToTopic(topic, forceAll != 0 ? TRUE : FALSE, TRUE);
}

CMapObject* CPlexarView::ChangeBranchForm(CMapObject* topic, int elementType) {
  CMapOperations* operations = GetMapOperations();
  if (operations == nullptr || topic == nullptr) return topic;
  operations->SetPageContext(m_pPageContext);
  return operations->ChangeBranchForm(topic, elementType);
}

void CPlexarView::ApplyMapStyle(CMapStyle* style, int selectionOnly, int allPages) {
  CPlexarDoc* document = GetDocument();
  if (style == nullptr || document == nullptr) return;
  CDrawing& drawing = document->m_Drawing;
  CWaitCursor wait;
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  SetFocus();
  document->BeginUndoStep();
  CMapStyle& current = drawing.GetMapStyle();
  document->AddUndoAction(std::make_unique<CUndoAction>(
      UndoMapStyle, nullptr, std::make_unique<CMapStyleUndoRecord>(std::make_unique<CMapStyle>(current))));
  if (style != &current) current.CopyFrom(*style);

  // The objects to visit, each with its page, listed before anything
  // changes: a topic that takes another form is replaced by a new object,
  // and the list neither skips one nor visits one twice.
  struct Visit {
    CMapObject* object;
    CMapPage* page;
  };
  std::vector<Visit> visits;
  CMapPage* ownPage = m_pPageContext->GetCurrentPage();
  if (selectionOnly != 0) {
    for (int i = 0; i < m_selection.GetSize(); ++i) visits.push_back({m_selection[i]->m_pObject, ownPage});
  } else if (allPages != 0) {
    for (int p = 0; p < drawing.GetPageCount(); ++p) {
      CMapPage* page = drawing.GetPage(p);
      if (page == nullptr) continue;
      document->PreparePage(page, m_pPageContext);
      CMapObject* root = page->GetRootGroup();
      for (int i = 0; root != nullptr && i < root->GetMemberCount(); ++i) visits.push_back({root->GetMember(i), page});
    }
  } else if (m_pRootGroup != nullptr) {
    for (int i = 0; i < m_pRootGroup->GetMemberCount(); ++i) visits.push_back({m_pRootGroup->GetMember(i), ownPage});
  }

  const std::unique_ptr<IProgressStepper> window = OpenProgressWindow(GetSafeHwnd());
  std::unique_ptr<CScaledProgress> progress;
  if (window != nullptr) {
    progress = std::make_unique<CScaledProgress>(window.get(), static_cast<long long>(visits.size()));
    progress->SetText(LoadText(IDS_FORMAT_MAP_PROGRESS));
  }

  std::unordered_set<const CMapObject*> replaced;
  // The topics as they stand once formatted, each with its page: their
  // sizes changed, so they take their room once every one is formatted.
  std::vector<Visit> formatted;
  for (const Visit& visit : visits) {
    CMapObject* object = visit.object;
    // Each object is formatted with its own page current; the view's page
    // comes back after it.
    if (allPages != 0 && visit.page != nullptr) m_pPageContext->SetCurrentPage(visit.page);
    if (object != nullptr && replaced.count(object) == 0) {
      if (visit.page != nullptr) {
        const int shown = visit.page->GetTopicLevelLimit();
        if (shown != -1 && object->m_TreeLevel > shown) visit.page->SetTopicLevelLimit(object->m_TreeLevel);
      }
      const int type = object->GetElementType();
      const bool sub = IsSubBranchType(type);
      if (sub || IsMainBranchType(type)) {
        ApplyStyleToTopic(object, 0);
        const CStyleValue& shape = sub ? current.sub_shape : current.topic_shape;
        CMapObject* now = object;
        if (shape.IsChanged()) {
          now = ChangeBranchForm(object, sub ? current.GetSubTopicMaster() : current.GetTopicMaster());
          if (now != object) replaced.insert(object);
        }
        if (now != nullptr) formatted.push_back({now, visit.page});
      }
    }
    if (allPages != 0) m_pPageContext->SetCurrentPage(ownPage);
    if (progress != nullptr) progress->StepIt();
  }

  for (const Visit& visit : formatted) {
    if (allPages != 0 && visit.page != nullptr) m_pPageContext->SetCurrentPage(visit.page);
    MakeRoomForText(visit.object);
  }
  if (allPages != 0) m_pPageContext->SetCurrentPage(ownPage);

  // The values stay; later commands see the style as applied.
  current.ClearFlags();
  document->EndUndoStep();
  RefreshAfterFormat(*document, *m_pPageContext, m_pRootGroup);
}

void CPlexarView::OnBranchForm(UINT id) { SetBranchForm(CMapOperations::BranchFormOfCommand(id)); }

void CPlexarView::SetBranchForm(int elementType) {
  CPlexarDoc* document = GetDocument();
  CSelectionEntry* first = m_selection.GetEntry(0);
  CMapObject* head = first != nullptr ? first->m_pObject : nullptr;
  if (document == nullptr || head == nullptr || elementType < 0) return;
  const bool headIsSub = IsSubBranchType(head->GetElementType());
  if (!headIsSub && !IsMainBranchType(head->GetElementType())) return;

  CWaitCursor wait;
  document->BeginUndoStep();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_CHANGE_BRANCH_FORM));
  // A changed topic is replaced in the selection by its new object: the
  // walk goes over the objects as they were selected.
  std::vector<CMapObject*> objects;
  for (int i = 0; i < m_selection.GetSize(); ++i) objects.push_back(m_selection[i]->m_pObject);
  CUndoList* undo = document->m_Drawing.GetUndoList();
  const FormFill* fill = FillOfForm(elementType);
  for (size_t i = 0; i < objects.size(); ++i) {
    CMapObject* object = objects[i];
    if (object == nullptr) continue;
    const int type = object->GetElementType();
    const bool sameClass = headIsSub ? IsSubBranchType(type) : IsMainBranchType(type);
    if ((i != 0 && !sameClass) || type == elementType) continue;
    CMapObject* now = ChangeBranchForm(object, elementType);
    // A box around the text covers the children's branches where they
    // ended beside the old form's text: they move out beyond it.
    if (now != nullptr && now != object && elementType >= 13 && elementType <= 16) {
      if (CMapOperations* operations = GetMapOperations()) operations->MakeRoomAround(now);
    }
    // A form that could not be made leaves the old topic, and its fill.
    if (fill == nullptr || now == nullptr || now->GetElementType() != elementType) continue;
    // The new topic goes with Undo as a whole; its fill needs no actions.
    const BOOL recording = undo->IsRecording();
    undo->SetRecording(FALSE);
    now->SetFillForegnd(fill->fore);
    now->SetFillPatColor(fill->back);
    now->SetFillPattern(fill->pattern);
    undo->SetRecording(recording);
  }
  document->EndUndoStep();
  RefreshAfterFormat(*document, *m_pPageContext, m_pRootGroup);
}
