// Laying a page out for its first use, and the methods the document offers
// other programs through its dispatch table.
#include <cmath>
#include <memory>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"

namespace {

// The side of a box made through automation: positive, finite and no more
// than a page could ever hold.
constexpr double kLargestBoxSide = 1e6;

bool IsBoxSide(double side) { return std::isfinite(side) && side > 0.0 && side <= kLargestBoxSide; }

}  // namespace

// ---- Page preparation ----

CPageContext* CPlexarDoc::PreparePage(CMapPage* page, CPageContext* context) {
  if (page == nullptr || context == nullptr) return context;
  CMapObject* root = page->GetRootGroup();
  if (root == nullptr) return context;
  if (page->IsPrepared()) {
    root->SetPageContext(context);
    return context;
  }

  // The formulas measure text against the current context and the page
  // being bound; whatever was current before comes back on every exit.
  struct Restore {
    CPageContext* context;
    CPageContext* previousCurrent;
    CMapPage* previousPage;
    ~Restore() {
      context->SetCurrentPage(previousPage);
      CPageContext::SetCurrent(previousCurrent);
    }
  } restore{context, CPageContext::GetCurrent(), context->GetCurrentPage()};
  CPageContext::SetCurrent(context);
  context->SetCurrentPage(page);

  // Boxes show as they were saved: a box the user sized keeps its size
  // (refitting it to its text on one line reflowed wrapped texts), and a
  // text that follows its text takes its size from its formulas.
  auto* group = dynamic_cast<CGroupObject*>(root);
  if (group != nullptr)
    group->BindPage(context);
  else
    root->BindToPage(context, nullptr);
  page->SetPrepared(true);

  if (group != nullptr) group->UpdateChildrenGeometry();
  root->ComputeShadowRect();
  root->UpdateHandleState();
  CDoublePoint low = *root->GetBoundsCorner1();
  CDoublePoint high = *root->GetBoundsCorner2();
  low.x += 2.0;
  low.y += 2.0;
  high.x -= 2.0;
  high.y -= 2.0;
  root->SetBoundsCorners(low, high);

  // Each topic finds its parent again from its glue, then the members
  // left without one are levelled as roots.
  root->RestoreParentFromGlue();
  if (group != nullptr) group->RefitWholeGluedEnds(context);
  page->ComputeFitScale();
  return context;
}

// ---- Automation ----

const CDispatchTable& CPlexarDoc::GetAutomationTable() {
  if (!m_AutomationTable.IsEmpty()) return m_AutomationTable;
  using Arguments = std::vector<COleVariant>;
  const auto zero = [](const Arguments&) { return COleVariant(LONG{0}); };
  m_AutomationTable.AddMethod("ShowWindow", VT_EMPTY, {}, [this](const Arguments&) {
    AutomationShowWindow();
    return COleVariant();
  });
  m_AutomationTable.AddMethod("CreateBox", VT_I4, {VT_R8, VT_R8}, [this](const Arguments& arguments) {
    return COleVariant(AutomationCreateBox(arguments[0].dblVal, arguments[1].dblVal));
  });
  m_AutomationTable.AddMethod("MoveObject", VT_I4, {VT_I4, VT_R8, VT_R8}, zero);
  m_AutomationTable.AddMethod("RotateObject", VT_I4, {VT_I4, VT_R8}, zero);
  m_AutomationTable.AddMethod("ResizeObject", VT_I4, {VT_R8, VT_R8, VT_R8}, zero);
  m_AutomationTable.AddMethod("NewObject", VT_I4, {}, zero);
  m_AutomationTable.AddMethod("CreateEllipse", VT_I4, {VT_R8, VT_R8}, zero);
  m_AutomationTable.AddMethod("RefreshWindow", VT_I4, {}, zero);
  m_AutomationTable.AddMethod("AddLine", VT_I4, {VT_I4, VT_R8, VT_R8}, zero);
  m_AutomationTable.AddMethod("AddArc", VT_I4, {VT_I4, VT_R8, VT_R8, VT_R8}, zero);
  return m_AutomationTable;
}

void CPlexarDoc::AutomationShowWindow() {
  if (m_viewList.empty()) return;
  CFrameWnd* frame = m_viewList.front()->GetParentFrame();
  if (frame == nullptr) return;
  frame->ActivateFrame(SW_SHOW);
  if (CFrameWnd* parent = AfxGetParentFrame(frame)) parent->ActivateFrame(SW_SHOW);
}

LONG CPlexarDoc::AutomationCreateBox(double x, double y) {
  if (!IsBoxSide(x) || !IsBoxSide(y) || m_viewList.empty()) return -1;
  CFrameWnd* frame = m_viewList.front()->GetParentFrame();
  IDocMapView* view = frame != nullptr ? AsMapView(frame->GetActiveView()) : nullptr;
  if (view == nullptr) return -1;
  auto* group = dynamic_cast<CGroupObject*>(view->GetShownObject());
  CPageContext* context = view->GetPageContext();
  if (group == nullptr || context == nullptr) return -1;

  auto shape = std::make_unique<CShapeObject>(group, CDoublePoint(0.0, 0.0));
  shape->DeleteAllSections();
  // The build cursors pointed into the section just deleted.
  shape->m_LastRow = nullptr;
  shape->m_CurrentSection = -1;
  shape->m_Cells.Width.SetDouble(x);
  shape->m_Cells.Height.SetDouble(y);

  // Each corner keeps its place as a fraction of the box, so the outline
  // follows Width and Height. The values start where the fractions put
  // them: binding re-bases a fraction on its cell's value.
  struct Corner {
    double xFactor, yFactor;
  };
  const Corner corners[] = {{0.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}};
  auto section = std::make_unique<CGeometrySection>(shape.get());
  for (int i = 0; i < 4; ++i) {
    std::unique_ptr<CGeometryRow> row;
    if (i == 0) {
      row = std::make_unique<CStartRow>(shape.get(), i, section.get(), 0);
    } else {
      row = std::make_unique<CSegmentRow>(shape.get(), i, section.get(), 0, RowLineTo);
    }
    row->X.SetDouble(corners[i].xFactor * x);
    row->Y.SetDouble(corners[i].yFactor * y);
    row->X.SetScaledReference(&shape->m_Cells.Width, corners[i].xFactor);
    row->Y.SetScaledReference(&shape->m_Cells.Height, corners[i].yFactor);
    section->AddRow(row.release());
  }
  section->Visible.SetValue(1);
  section->Filled.SetValue(1);
  shape->m_Sections.Add(section.release());

  // The shape took its id, group and context from the group when it was
  // made.
  CShapeObject* box = shape.release();
  group->AddChild(box);

  context->BeginBatchEdit(nullptr);
  // A new box has no glue to follow: its size cells are handed to the batch
  // so that the rows take their values from them.
  context->CellChanged(&box->m_Cells.Width, box);
  context->CellChanged(&box->m_Cells.Height, box);
  box->UpdateHandlePoints();
  box->UpdateGeometry();
  box->ComputeShadowRect();
  box->UpdateHandleState();
  context->EndBatchEdit();
  return box->GetObjectId();
}
