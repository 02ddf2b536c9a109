// Tool changes and the services the commands take from the selection:
// its centres, bounds and copies.
#include <cmath>
#include <memory>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "objects/group/CGroupObject.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kGuideLine = 4;

// Marks the old or new handle areas of every selected object dirty.
void InvalidateSelectionHandles(CSelectionList& selection, CPageContext* context) {
  for (int i = 0; i < selection.GetSize(); ++i) {
    CSelectionEntry* entry = selection[i];
    if (entry == nullptr || entry->m_pObject == nullptr) continue;
    entry->m_pObject->InvalidateArea();
    CMapObject* focus = entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
    focus->AddToolHandleArea(context->m_DirtyRect, context->m_CurrentTool);
  }
}

}  // namespace

void CPlexarView::BeginToolChange() {
  if (m_pRootGroup != nullptr && m_pRootGroup->GetPageContext() != m_pPageContext)
    m_pRootGroup->SetPageContext(m_pPageContext);
  InvalidateSelectionHandles(m_selection, m_pPageContext);
}

void CPlexarView::EndToolChange() {
  if (m_pRootGroup != nullptr) m_pRootGroup->SetPageContext(m_pPageContext);
  const bool endedEditing = m_pEditedShape != nullptr;
  if (endedEditing) EndTextEdit(TRUE, TRUE);
  InvalidateSelectionHandles(m_selection, m_pPageContext);
  if (GetSafeHwnd() == nullptr) {
    m_pPageContext->SetOutputTargets(CDoubleRect());
    return;
  }
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  OnPrepareDC(dc);
  // The dirty rectangle is the area drawn: the handles draw within it.
  auto* device = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
  if (device == nullptr) {
    m_pPageContext->SetOutputDevice(std::make_unique<CGdiOutputDevice>());
    device = static_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
  }
  device->SetDC(dc);
  if (endedEditing)
    RefreshPageViews();
  else
    DrawSelection(dc);
  device->SetDC(nullptr);
  m_pPageContext->SetOutputTargets(CDoubleRect());
  ReleaseDC(dc);
}

CDoublePoint CPlexarView::GetZoomCentre() {
  double sumX = 0.0;
  double sumY = 0.0;
  int counted = 0;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CSelectionEntry* entry = m_selection[i];
    if (entry == nullptr || entry->m_pObject == nullptr) continue;
    CMapObject* object = entry->m_pObject;
    if (object->IsHidden(3) || object->GetType() == kGuideLine) continue;
    CMapObject* boxed = entry->m_pFocus != nullptr ? entry->m_pFocus : object;
    CDoublePoint corner1;
    CDoublePoint corner2;
    if (!boxed->GetBounds(corner1, corner2)) {
      corner1 = *boxed->GetBoundsCorner1();
      corner2 = *boxed->GetBoundsCorner2();
    }
    sumX += (corner1.x + corner2.x) / 2.0;
    sumY += (corner1.y + corner2.y) / 2.0;
    ++counted;
  }
  if (counted > 0) return CDoublePoint(sumX / counted, sumY / counted);

  // The window's centre under the mapping before the last zoom change: the
  // zoom code asks after it has changed the zoom.
  CRect client;
  GetClientRect(&client);
  const CDoublePoint pageOrigin = m_pPageContext->GetPageOrigin();
  const CDoublePoint scrollOrigin = m_pPageContext->GetWindowOrigin();
  const CDoublePoint unitOffset = m_pPageContext->GetPageOffset();
  CDrawing* drawing = m_pPageContext->GetDrawing();
  const double scale =
      drawing != nullptr && drawing->GetScaleCell() != nullptr ? drawing->GetScaleCell()->GetValue() : 1.0;
  auto toPage = [&](double device, double origin, double scroll, double resolution, double offset) {
    double value = std::trunc(device - origin - scroll);
    value = std::trunc(value / (resolution * m_dPrevContextZoom));
    value = std::trunc(value * scale);
    return value - offset;
  };
  return CDoublePoint(toPage((client.left + client.right) / 2, pageOrigin.x, scrollOrigin.x,
                             m_pPageContext->GetResolutionX(), unitOffset.x),
                      toPage((client.top + client.bottom) / 2, pageOrigin.y, scrollOrigin.y,
                             m_pPageContext->GetResolutionY(), unitOffset.y));
}

namespace {

// The pin of the entry's object, or of its focus member mapped to the page
// through the object.
CDoublePoint EntryPin(const CSelectionEntry& entry) {
  CMapObject* object = entry.m_pObject;
  CMapObject* focus = entry.m_pFocus != nullptr ? entry.m_pFocus : object;
  const CShapeCellBlock& cells = *focus->GetTransformCells();
  const CDoublePoint pin(cells.OriginX.GetValue(), cells.OriginY.GetValue());
  if (focus == object) return pin;
  CDoublePoint page;
  object->LocalToWorld(&page, pin);
  return page;
}

enum class CentreRule { Pins, Rotation };

CDoublePoint AveragePin(const CSelectionList& list, CentreRule rule) {
  CMapObjectArray objects;
  for (int i = 0; i < list.GetSize(); ++i) objects.Add(list[i]->m_pObject);
  double sumX = 0.0;
  double sumY = 0.0;
  int counted = 0;
  for (int i = 0; i < list.GetSize(); ++i) {
    const CSelectionEntry& entry = *list[i];
    CMapObject* object = entry.m_pObject;
    if (object == nullptr || object->IsHidden(3) != 0 || object->GetType() == kGuideLine) continue;
    if (rule == CentreRule::Pins && object->IsMovedIndependently(objects) == 0) continue;
    if (rule == CentreRule::Rotation && object->IsLocked(1) != 0) continue;
    const CDoublePoint pin = EntryPin(entry);
    sumX += pin.x;
    sumY += pin.y;
    ++counted;
  }
  return counted > 0 ? CDoublePoint(sumX / counted, sumY / counted) : CDoublePoint();
}

}  // namespace

CDoublePoint CPlexarView::GetSelectionPinCentre(CSelectionList& list) { return AveragePin(list, CentreRule::Pins); }

CDoublePoint CPlexarView::GetRotationCentre(CSelectionList& list) { return AveragePin(list, CentreRule::Rotation); }

int CPlexarView::GetListBounds(CMapObjectArray&, CDoublePoint&) { return 0; }

CGroupObject* CPlexarView::CopySelectionToGroup(int, int, int) { return nullptr; }

BYTE CPlexarView::PlaceTopicTree(const CDoublePoint&, CMapObjectArray&) { return 0; }

void CPlexarView::OnWindowNew() {}

void CPlexarView::ApplyLoadedViewSettings() {}
