// Tool changes and the services the commands take from the selection:
// its centres, bounds and copies.
#include <cmath>
#include <memory>
#include <new>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "document/CPendingViewState.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Serves tool changes, centre queries, selection copies and the loading of view settings.
// BeginToolChange and EndToolChange form a pair around a switch of tool: both add handle areas to
// the page context's dirty rectangle, and the second then redraws and empties it. The centre
// functions average one point per object, so a large object weighs no more than a small one; they
// skip hidden objects and guide lines, and differ in taking box centres or pins and in what else
// they leave out. CopySelectionToGroup builds a new group that its caller owns.
constexpr int kSelectionServicesGuideLine = 4;

// Marks the old or new handle areas of every selected object dirty.
void InvalidateSelectionHandles(CSelectionList& selection, CPageContext* context) {
  for (int i = 0; i < selection.GetSize(); ++i) {
    CSelectionEntry* entry = selection[i];
    if (entry == nullptr || entry->m_pObject == nullptr) continue;
    entry->m_pObject->InvalidateArea();
    // AddToolHandleArea takes the tool held by the context at the time of the call, so the same
    // selection can mark a different area before and after a switch. The object itself is
    // invalidated, but the tool handles are those of the focus when there is one.
    CMapObject* focus = entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
    focus->AddToolHandleArea(context->m_DirtyRect, context->m_Tool);
  }
}

// What a saved value may hold: a file can carry anything in its place.
bool IsSwitch(int value) { return value == 0 || value == 1; }
bool IsDensity(int value) { return value >= 0 && value <= 2; }

// The centre of the object's bounding box; its stored corners when it
// cannot answer its bounds.
CDoublePoint BoxCentre(CMapObject* object) {
  CDoublePoint corner1;
  CDoublePoint corner2;
  if (!object->GetBounds(corner1, corner2)) {
    corner1 = *object->GetBoundsCorner1();
    corner2 = *object->GetBoundsCorner2();
  }
  return CDoublePoint((corner1.x + corner2.x) / 2.0, (corner1.y + corner2.y) / 2.0);
}

}  // namespace

// Call this while the context still holds the outgoing tool; after the switch, the area of the old
// handles would no longer be the one added.
void CPlexarView::BeginToolChange() {
  if (m_pRootGroup != nullptr && m_pRootGroup->GetPageContext() != m_pPageContext)
    m_pRootGroup->SetPageContext(m_pPageContext);
  InvalidateSelectionHandles(m_selection, m_pPageContext);
}

void CPlexarView::EndToolChange() {
  if (m_pRootGroup != nullptr) m_pRootGroup->SetPageContext(m_pPageContext);
  // Noted before the edit is ended, because it picks the redraw at the bottom: page views after an
  // edit, otherwise just the selection.
  const bool endedEditing = m_pEditedShape != nullptr;
  if (endedEditing) EndTextEdit(TRUE, TRUE);
  InvalidateSelectionHandles(m_selection, m_pPageContext);
  // With no window or no device context nothing can be drawn, yet the output targets are still
  // reset, so the areas marked above do not linger.
  CDC* dc = GetSafeHwnd() != nullptr ? GetDC() : nullptr;
  if (dc == nullptr) {
    m_pPageContext->SetOutputTargets(CDoubleRect());
    return;
  }
  OnPrepareDC(dc);
  auto* device = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
  if (device == nullptr) {
    // Drawing here needs a GDI device. If the context has none, or one of another kind, it is
    // given a new one, which it owns from then on; the pointer is then read back for use below.
    m_pPageContext->SetOutputDevice(std::make_unique<CGdiOutputDevice>());
    device = static_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
  }
  // However the drawing ends, the window's device context goes back and
  // the dirty area is spent.
  struct DeviceScope {
    CPlexarView* view;
    CGdiOutputDevice* device;
    CDC* dc;
    // The order matters: the device lets go of dc before ReleaseDC, so it is never left holding a
    // released one. Being a destructor, this also runs when the drawing throws.
    ~DeviceScope() {
      device->SetDC(nullptr);
      view->GetPageContext()->SetOutputTargets(CDoubleRect());
      view->ReleaseDC(dc);
    }
  } scope{this, device, dc};
  device->SetDC(dc);
  if (endedEditing)
    RefreshPageViews();
  else
    DrawSelection(dc, 1);
}

// Averages the box centres of the visible selected objects, using an entry's focus where it has
// one: centres (2, 4) and (6, 8) give (4, 6). With nothing to count, it falls back to the middle
// of the window.
CDoublePoint CPlexarView::GetZoomCentre() {
  double sumX = 0.0;
  double sumY = 0.0;
  int counted = 0;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CSelectionEntry* entry = m_selection[i];
    if (entry == nullptr || entry->m_pObject == nullptr) continue;
    CMapObject* object = entry->m_pObject;
    if (object->IsHidden(3) || object->GetType() == kSelectionServicesGuideLine) continue;
    const CDoublePoint centre = BoxCentre(entry->m_pFocus != nullptr ? entry->m_pFocus : object);
    sumX += centre.x;
    sumY += centre.y;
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
  // Fractions are dropped toward zero after each step except the last. With device 530, origin 20,
  // scroll 30, resolution 100, previous zoom 1.5, scale 2 and offset 1: 480 / 150 is cut to 3,
  // times 2 is 6, less 1 gives 5.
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

// Pins leaves out objects that do not move independently of the list; Rotation keeps those but
// leaves out locked ones.
enum class CentreRule { Pins, Rotation };

CDoublePoint AveragePin(const CSelectionList& list, CentreRule rule) {
  // Collected in full before the averaging, since IsMovedIndependently judges each object against
  // the whole list, including entries that are skipped later.
  CMapObjectArray objects;
  for (int i = 0; i < list.GetSize(); ++i) objects.Add(list[i]->m_pObject);
  double sumX = 0.0;
  double sumY = 0.0;
  int counted = 0;
  for (int i = 0; i < list.GetSize(); ++i) {
    const CSelectionEntry& entry = *list[i];
    CMapObject* object = entry.m_pObject;
    if (object == nullptr || object->IsHidden(3) != 0 || object->GetType() == kSelectionServicesGuideLine) continue;
    if (rule == CentreRule::Pins && object->IsMovedIndependently(objects) == 0) continue;
    if (rule == CentreRule::Rotation && object->IsLocked(1) != 0) continue;
    const CDoublePoint pin = EntryPin(entry);
    sumX += pin.x;
    sumY += pin.y;
    ++counted;
  }
  // When every entry is skipped, the caller gets a default point and no sign that nothing was
  // counted.
  return counted > 0 ? CDoublePoint(sumX / counted, sumY / counted) : CDoublePoint();
}

}  // namespace

CDoublePoint CPlexarView::GetSelectionPinCentre(CSelectionList& list) { return AveragePin(list, CentreRule::Pins); }

// Locked objects stay out of the mean, just as RotateSelection does not turn them.
CDoublePoint CPlexarView::GetRotationCentre(CSelectionList& list) { return AveragePin(list, CentreRule::Rotation); }

// Delivers the mean of the box centres, not a rectangle. It returns 0 and leaves centre untouched
// when no object counts, so test the result before using the point.
int CPlexarView::GetListBounds(CMapObjectArray& objects, CDoublePoint& centre) {
  double sumX = 0.0;
  double sumY = 0.0;
  int counted = 0;
  for (int i = 0; i < objects.GetSize(); ++i) {
    CMapObject* object = objects[i];
    if (object == nullptr || object->IsHidden(3) || object->GetType() == kSelectionServicesGuideLine) continue;
    const CDoublePoint box = BoxCentre(object);
    sumX += box.x;
    sumY += box.y;
    ++counted;
  }
  if (counted == 0) return 0;
  centre = CDoublePoint(sumX / counted, sumY / counted);
  return 1;
}

// Returns null when only guide lines or nothing is selected, or when a copy fails. useFocus has an
// effect only with a single non-guide entry; with several, whole objects are copied.
CGroupObject* CPlexarView::CopySelectionToGroup(CDoublePoint* pinOut, int useFocus) {
  int first = -1;
  const int count = CountSelectedNonGuides(&first);
  if (count == 0) return nullptr;
  std::unique_ptr<CGroupObject> group(new (std::nothrow) CGroupObject);
  if (group == nullptr) return nullptr;
  // A copy that cannot be made takes the group and every copy made so far
  // with it.
  auto addCopy = [&group](const CMapObject* source) {
    CMapObject* copy = source->Clone();
    if (copy == nullptr) return false;
    copy->SetGroup(group.get());
    group->AddChild(copy);
    return true;
  };
  if (count == 1) {
    const CSelectionEntry* entry = m_selection[first];
    const CMapObject* source = useFocus != 0 && entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
    if (!addCopy(source)) return nullptr;
  } else if (m_pRootGroup != nullptr) {
    // Page order, so that the copies stack as the originals do whatever
    // the order they were picked in.
    for (int i = 0; i < m_pRootGroup->GetMemberCount(); ++i) {
      CMapObject* child = m_pRootGroup->GetMember(i);
      // Only direct members of the root group are looked at, and a negative index means the member
      // is not selected.
      if (child == nullptr || child->GetType() == kSelectionServicesGuideLine || FindInSelection(child) < 0) continue;
      if (!addCopy(child)) return nullptr;
    }
  }
  // Fitting waits until all children are in. The group stays in the unique_ptr until the final
  // release, so an exception in either step still frees it.
  group->FitToChildren(m_pPageContext, pinOut);
  UnscaleFromDrawing(group.get());
  return group.release();
}

// Returns 0 when there are no map operations. The page context is handed over before each
// placement.
BYTE CPlexarView::PlaceTopicTree(const CDoublePoint& point, CMapObjectArray& topics) {
  if (m_pMapOperations == nullptr) return 0;
  m_pMapOperations->SetPageContext(m_pPageContext);
  return m_pMapOperations->PlaceTopics(point, topics);
}

void CPlexarView::OnWindowNew() { GetDocument()->OpenGroupWindow(m_pRootGroup, m_nCurPage); }

void CPlexarView::ApplyLoadedViewSettings() {
  CPlexarDoc* document = GetDocument();
  m_pPageContext->SetDrawing(&document->m_Drawing);
  if (document->m_pPendingViewState != nullptr) {
    // The record is used once: this scope takes ownership and the document's pointer is cleared at
    // once, so a later call finds nothing to apply or delete again.
    const std::unique_ptr<CPendingViewState> record(document->m_pPendingViewState);
    document->m_pPendingViewState = nullptr;
    m_pPageContext->SetZoom(EffectiveZoom(1.0));
    m_pPageContext->UpdateScale();
    m_dZoom = 1.0;
    // The values come from a file: one outside its meaning leaves the
    // view's own value. The fourth grid value is saved but never applied.
    for (int i = 0; i < 2; ++i) {
      // Zero, negative and non-finite spacings are refused, while the third value need only be
      // finite and may be zero or negative.
      const double spacing = record->gridValues[i];
      if (std::isfinite(spacing) && spacing > 0.0) m_rulerValues[i] = spacing;
    }
    if (std::isfinite(record->gridValues[2])) m_rulerValues[2] = record->gridValues[2];
    for (int i = 0; i < 2; ++i)
      if (IsDensity(record->gridOptions[i])) m_gridSwitches[i] = record->gridOptions[i];
    for (int i = 2; i < 4; ++i)
      if (IsSwitch(record->gridOptions[i])) m_gridSwitches[i] = record->gridOptions[i];
    constexpr int kSnapCount = 8;
    for (int i = 0; i < kSnapCount; ++i)
      if (IsSwitch(record->flags[i])) m_snapOptions[i] = record->flags[i];
    // The view settings follow the eight snap options in the same array, so setting 2 is read from
    // flags[10].
    for (int i = 0; i < CPageContext::kViewSettingCount; ++i)
      if (IsSwitch(record->flags[kSnapCount + i])) m_pPageContext->SetViewSetting(i, record->flags[kSnapCount + i]);
  }
  if (ILayerBar* bar = document->GetLayerBar(this)) {
    // Tabs go from the last so that removal does not shift the indices still to come. Rebuilding
    // happens with or without a pending record, and clearing first keeps a repeated call from
    // doubling the tabs.
    for (int i = bar->GetTabCount() - 1; i >= 0; --i) bar->RemoveTab(i);
    for (int i = 0; i < document->m_Drawing.GetPageCount(); ++i) bar->AddTab(document->GetPageName(i), i, FALSE);
  }
}
