// Small services of the map view that the mouse, drag, paste and drop code
// share: the hover and auto-scroll timers, activation and deactivation, the
// view's temporary lists, conversions to and from the drawing scale,
// scrolling an object into view, fitting a new object to the drag
// rectangle and the switch between the select and rotate tools.
#include <algorithm>
#include <cmath>

#include "app/controls/CChildFrame.h"
#include "app/controls/CToolBarEasy.h"
#include "app/controls/CTextNoteBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/IAppOptions.h"
#include "core/ToolsAndDragModes.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/WindowApi.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverPeriod = 500;
constexpr UINT_PTR kAutoScrollTimer = 2;
constexpr UINT kAutoScrollPeriod = 150;
// The plain white arrow every window of the view's class shows.
constexpr UINT kDefaultArrowCursor = 253;
constexpr int kDragServicesGuideLine = 4;

// The drawing scale of the view's drawing; 1 without a usable one.
double DrawingScale(CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  const double scale =
      drawing != nullptr && drawing->GetScaleCell() != nullptr ? drawing->GetScaleCell()->GetValue() : 1.0;
  return scale > 0.0 && std::isfinite(scale) ? scale : 1.0;
}

void RedrawNow(CWnd* window) {
  if (window != nullptr && ::IsWindow(window->GetSafeHwnd()))
    window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void RedrawRulers(CView* view) {
  if (auto* frame = dynamic_cast<CChildFrame*>(view->GetParentFrame())) {
    RedrawNow(frame->GetHorzRuler());
    RedrawNow(frame->GetVertRuler());
  }
}

// Values held by formulas follow from the others; only plain ones change.
void ScalePlain(CCell& cell, double centre, double factor) {
  if (cell.HasKind(CellPlainValue)) cell.SetDouble(centre + (cell.GetDouble() - centre) * factor);
}

// Scales what places and sizes object inside its owning group's frame
// about the point centre of that frame.
void ScaleObject(CMapObject& object, const CDoublePoint& centre, double factor) {
  CShapeCellBlock& cells = object.m_Cells;
  ScalePlain(cells.Width, 0.0, factor);
  ScalePlain(cells.Height, 0.0, factor);
  ScalePlain(cells.LocPinX, 0.0, factor);
  ScalePlain(cells.LocPinY, 0.0, factor);
  ScalePlain(cells.OriginX, centre.x, factor);
  ScalePlain(cells.OriginY, centre.y, factor);
  if (object.m_Is2D == 0) {
    ScalePlain(object.LineEnds().BeginX, centre.x, factor);
    ScalePlain(object.LineEnds().BeginY, centre.y, factor);
    ScalePlain(object.LineEnds().EndX, centre.x, factor);
    ScalePlain(object.LineEnds().EndY, centre.y, factor);
  }
}

// The members of group scaled in its own frame, and the group's size and
// local pin with them: the group shrinks or grows about its pin, which
// stays where it is.
void ScaleGroup(CMapObject& group, double factor) {
  for (int i = 0; i < group.GetMemberCount(); ++i)
    if (CMapObject* member = group.GetMember(i)) ScaleObject(*member, CDoublePoint(), factor);
  CShapeCellBlock& cells = group.m_Cells;
  ScalePlain(cells.Width, 0.0, factor);
  ScalePlain(cells.Height, 0.0, factor);
  ScalePlain(cells.LocPinX, 0.0, factor);
  ScalePlain(cells.LocPinY, 0.0, factor);
}

void RefreshGeometry(CMapObject& object) {
  object.SetWorldTransform(nullptr);
  object.UpdateGeometry();
  if (auto* group = dynamic_cast<CGroupObject*>(&object)) group->UpdateChildrenGeometry();
  object.ComputeShadowRect();
}

// The drawing-tool bar's drop-down command of a figure or connector tool;
// 0 for the others.
UINT DropDownCommandOfTool(int tool) {
  switch (tool) {
    case ToolSector: return 32787;
    case ToolLine: return 32777;
    case ToolArc: return 32788;
    case ToolRectangle: return 32790;
    case ToolSpline: return 32789;
    case ToolEllipse: return 32791;
    case ToolConnector: return 32823;
    case ToolConnectionPoint: return 32824;
    case ToolInsertVertex: return 33158;
    case ToolDirectConnector: return 33214;
    default: return 0;
  }
}

bool IsDrawingTool(int tool) {
  return tool == ToolSector || tool == ToolLine || tool == ToolArc || tool == ToolSpline || tool == ToolConnector ||
         tool == ToolInsertVertex || tool == ToolDirectConnector;
}

}  // namespace

// ---- timers ----

void CPlexarView::StartHoverTimer() {
  StopHoverTimer();
  const int mode = m_pPageContext->GetDragMode();
  bool rests = mode == DragRotate || mode == DragResize || mode == DragMove;
  if (mode == DragTextBlock) {
    const IFormulaTextBlock* block = m_pDragObjectB != nullptr ? m_pDragObjectB->GetTextBlock(0) : nullptr;
    const auto* text = dynamic_cast<const CTextBlock*>(block);
    rests = text != nullptr && !text->GetText().IsEmpty() && GetSingleSelectionKind(1) != 1;
  }
  if (!rests) return;
  m_nHoverTimer = SetTimer(kHoverTimer, kHoverPeriod);
  m_bHoverFlag2 = 0;
  m_bHoverFlag1 = 0;
}

void CPlexarView::StopHoverTimer() {
  if (m_nHoverTimer != 0) {
    KillTimer(m_nHoverTimer);
    m_bHoverFlag2 = 0;
  }
  m_nHoverTimer = 0;
  if (m_bHoverFlag1 == 0) return;
  m_bHoverFlag1 = 0;
  // The caller goes on drawing its feedback through the device's DC.
  auto* device = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
  CDC* kept = device != nullptr ? device->GetDC() : nullptr;
  DrawHoverFeedback(0);
  if (device != nullptr) device->SetDC(kept);
}

void CPlexarView::OnTimer(UINT_PTR id) {
  if (id == kAutoScrollTimer) {
    AutoScrollStep();
    return;
  }
  if (id != kHoverTimer) return;
  if (m_bHoverFlag2 == 0 && m_bHoverFlag1 == 0) {
    DrawHoverFeedback(1);
    // A drag whose preview cannot be shown has drawn nothing to erase.
    m_bHoverFlag1 = m_bPreviewAllowed != 0 ? 1 : 0;
  }
  m_bHoverFlag2 = 0;
}

UINT_PTR CPlexarView::StartAutoScrollTimer() {
  const IAppOptions* options = GetAppOptions();
  // The program's own default is on.
  if (options != nullptr && options->GetInt("AutoScrolling", 1) == 0) return 0;
  StopHoverTimer();
  StopAutoScrollTimer();
  m_nAutoScrollTimer = SetTimer(kAutoScrollTimer, kAutoScrollPeriod);
  return m_nAutoScrollTimer;
}

void CPlexarView::StopAutoScrollTimer() {
  if (m_nAutoScrollTimer == 0) return;
  KillTimer(m_nAutoScrollTimer);
  m_nAutoScrollTimer = 0;
  RedrawRulers(this);
}

// ---- activation ----

void CPlexarView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  if (m_pRootGroup == nullptr || m_pPageContext == nullptr) return;
  IPlexarApplication* application = GetPlexarApplication();
  if (activate) {
    m_bViewInactive = 0;
    m_pRootGroup->SetPageContext(m_pPageContext);
    UpdatePageCombo();
    if (const UINT command = DropDownCommandOfTool(m_pPageContext->m_Tool); command != 0 && application != nullptr) {
      if (CToolBarEasy* bar = application->GetDrawingToolBar()) bar->SelectDropDownCommand(command);
    }
    EndKeyboardNudge();
    m_bPaintPending = 1;
    if (HCURSOR arrow = AfxLoadCursor(kDefaultArrowCursor)) {
      m_hCursor = arrow;
      ::SetCursor(arrow);
    }
  } else {
    if (m_pEditedShape != nullptr) {
      EndTextEdit(TRUE, TRUE);
      RefreshPageViews();
    }
    EndKeyboardNudge();
    const bool keepDrag = application != nullptr && application->GetApplicationFlags().keepDragOnDeactivate != 0;
    if (!keepDrag) ForceEndDrag();
    m_bViewInactive = 1;
  }

  if (::IsWindow(m_tipWnd.GetSafeHwnd())) m_tipWnd.Hide();
  if (CTextNoteBar* bar = GetShownTextNoteBar()) {
    const bool owner = bar->GetOwnerView() == static_cast<ITextNoteView*>(this);
    if (activate && !owner) {
      if (GetFirstSelectedTopic() != nullptr)
        UpdateTextNoteBar(0);
      else
        bar->ClearNote();
    } else if (!activate && owner) {
      // What was typed into the note goes to its topic before the bar
      // lets go of it.
      bar->CommitNote();
      bar->ClearNote();
    }
  }

  // Activation may resize the frame; the zoom the user chose stays.
  m_bNoRefitOnSize = 1;
  CView::OnActivateView(activate, activateView, deactiveView);
  m_bNoRefitOnSize = 0;
}

// ---- the view's lists ----

void CPlexarView::FreeSelectionEntries() {
  for (int i = 0; i < m_selection.GetSize(); ++i) delete m_selection[i];
  m_selection.RemoveAll();
}

void CPlexarView::FreeConnectorSnapshots() {
  for (INT_PTR i = 0; i < m_connectorSnapshots.GetSize(); ++i)
    delete static_cast<CConnectorSnapshot*>(m_connectorSnapshots[i]);
  m_connectorSnapshots.RemoveAll();
}

void CPlexarView::FreeDropObjects() {
  for (int i = 0; i < m_dropObjects.GetSize(); ++i) delete m_dropObjects[i];
  m_dropObjects.RemoveAll();
}

void CPlexarView::FreePageViewStates() {
  for (int i = 0; i < m_pageStates.GetSize(); ++i) delete m_pageStates[i];
  m_pageStates.RemoveAll();
}

// ---- the drawing scale ----

void CPlexarView::ScaleToDrawing(CMapObject* group) {
  const double scale = DrawingScale(m_pPageContext);
  if (group == nullptr || scale == 1.0) return;
  ScaleGroup(*group, scale);
  RefreshGeometry(*group);
}

void CPlexarView::UnscaleFromDrawing(CMapObject* group) {
  if (group == nullptr) return;
  const double scale = DrawingScale(m_pPageContext);
  if (scale != 1.0) {
    ScaleGroup(*group, 1.0 / scale);
    ScalePlain(group->m_Cells.OriginX, 0.0, 1.0 / scale);
    ScalePlain(group->m_Cells.OriginY, 0.0, 1.0 / scale);
  }
  RefreshGeometry(*group);
  // What leaves the document starts at the origin, whatever the scale.
  CDoublePoint low;
  CDoublePoint high;
  group->GetBounds(low, high);
  const double left = std::min(low.x, high.x);
  const double top = std::min(low.y, high.y);
  if (left != 0.0 || top != 0.0) {
    group->m_Cells.OriginX.ClearFormula();
    group->m_Cells.OriginY.ClearFormula();
    group->m_Cells.OriginX.SetDouble(group->m_Cells.OriginX.GetDouble() - left);
    group->m_Cells.OriginY.SetDouble(group->m_Cells.OriginY.GetDouble() - top);
    RefreshGeometry(*group);
  }
}

// ---- placing and showing objects ----

void CPlexarView::ScrollIntoView(CMapObject* object) {
  if (object == nullptr || object->GetType() == kDragServicesGuideLine) return;
  CDoubleRect box;
  if (object->IsBranchTopic()) {
    object->GetBranchGeometry(box);
  } else {
    const CDoublePoint* a = object->GetBoundsCorner1();
    const CDoublePoint* b = object->GetBoundsCorner2();
    box = CDoubleRect(std::min(a->x, b->x), std::max(a->x, b->x), std::min(a->y, b->y), std::max(a->y, b->y));
  }
  const RECT device = m_pPageContext->PageToDeviceRect(box.left, box.right, box.top, box.bottom);
  CRect rect(std::min(device.left, device.right), std::min(device.top, device.bottom),
             std::max(device.left, device.right), std::max(device.top, device.bottom));
  CPoint point = rect.CenterPoint();
  if (CalcScrollToShow(point, &rect) == 0) return;
  ScrollTo(point.x, point.y, m_pTextEditor);
  RedrawRulers(this);
  CRect client;
  GetClientRect(&client);
  m_pPageContext->m_ClientRect = client;
}

void CPlexarView::FitObjectToDragRect(CMapObject* object) {
  if (object == nullptr) return;
  const CDoubleRect& rect = m_pPageContext->GetDragRect();
  const double scale = DrawingScale(m_pPageContext);
  const double width = std::max(std::fabs(rect.right - rect.left), scale);
  const double height = std::max(std::fabs(rect.bottom - rect.top), scale);
  // The frame the object's parents place it in: it stands upright on the
  // page whatever they turn or mirror.
  const CMapObject* owner = object->GetOwningGroup();
  const CPointTransform frame = owner != nullptr ? owner->GetLocalFrame() : CPointTransform();
  const double angle = NormalizeAngle(-frame.m_angle * frame.m_signX * frame.m_signY);
  CShapeCellBlock& cells = object->m_Cells;

  m_pPageContext->BeginBatchEdit(nullptr);
  object->ClearCellFormulaSetValue(&cells.Width, width);
  object->ClearCellFormulaSetValue(&cells.Height, height);
  object->ClearCellFormulaSetValue(&cells.Angle, angle);
  m_pPageContext->CellChanged(&cells.Width, object);
  m_pPageContext->CellChanged(&cells.Height, object);
  m_pPageContext->CellChanged(&cells.Angle, object);
  m_pPageContext->EndBatchEdit();

  const CDoublePoint pin =
      frame.MapFromEnclosing(CDoublePoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
  m_pPageContext->BeginBatchEdit(nullptr);
  if (object->ClearCellFormulaSetValue(&cells.OriginX, pin.x) != 0) m_pPageContext->CellChanged(&cells.OriginX, object);
  if (object->ClearCellFormulaSetValue(&cells.OriginY, pin.y) != 0) m_pPageContext->CellChanged(&cells.OriginY, object);
  m_pPageContext->EndBatchEdit();
}

// ---- select and rotate after a click ----

void CPlexarView::ChooseTool(int tool) {
  BeginToolChange();
  m_PreviousTool = m_pPageContext->m_Tool;
  m_pPageContext->m_Tool = tool;
  if (tool != ToolScrollHand) ClearPointSelection();
  EndToolChange();
}

void CPlexarView::SwitchSelectRotateTool() {
  const int tool = m_pPageContext->m_Tool;
  const int previous = m_PreviousTool;
  switch (tool) {
    case ToolSelect:
    case ToolRectangle:
    case ToolEllipse:
      ChooseTool(ToolRotate);
      // A one-shot drawing tool stays the one to return to.
      m_PreviousTool = IsDrawingTool(previous) ? previous : tool;
      break;
    case ToolRotate:
      if (previous == ToolSelect || previous == ToolRotate || previous == ToolRectangle || previous == ToolEllipse) {
        ChooseTool(previous == ToolRotate ? ToolSelect : previous);
        m_PreviousTool = ToolRotate;
      } else if (IsDrawingTool(previous)) {
        ChooseTool(previous);
        m_PreviousTool = previous;
      }
      break;
    default:
      if (IsDrawingTool(tool)) {
        ChooseTool(ToolSelect);
        m_PreviousTool = tool;
      }
      break;
  }
}
