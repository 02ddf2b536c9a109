// The selection's handles, point marks and markers, drawn on the screen.
#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/HandleMarks.h"
#include "platform/gdi/CGdiObject.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Up to this many entries each selected object shows its own handles.
constexpr int kSelectionHandlesHandleThreshold = 25;
constexpr int kHandleCell = 16;

// Image states of the handle strip's columns, and the style codes the
// objects take for them.
constexpr int kPrimaryState = 1;
constexpr int kSecondaryState = 2;
constexpr int kMemberState = 3;
constexpr int kFirstObjectPointState = 4;
constexpr int kOtherObjectPointState = 1;

// The frame kinds of the objects' idle outline: the selected pen, or the
// objects' own grey dotted pen for a member in focus.
constexpr int kFrameWithSelectedPen = 1;
constexpr int kMemberFrame = 3;

// Puts the device's pen and background mode back however the drawing
// ends, so that no pen made here stays selected after it is gone.
class DeviceStateScope {
 public:
  explicit DeviceStateScope(CGdiOutputDevice* device)
      : m_device(device), m_oldMode(device->SetBkMode(TRANSPARENT)) {}
  DeviceStateScope(const DeviceStateScope&) = delete;
  DeviceStateScope& operator=(const DeviceStateScope&) = delete;
  ~DeviceStateScope() {
    if (m_penSelected) m_device->SelectObject(m_oldPen);
    m_device->SetBkMode(m_oldMode);
  }
  void SelectPen(CPen* pen) {
    CGdiObject* previous = m_device->SelectObject(pen);
    if (!m_penSelected) {
      m_oldPen = previous;
      m_penSelected = true;
    }
  }
  void RestorePen() {
    if (!m_penSelected) return;
    m_device->SelectObject(m_oldPen);
    m_penSelected = false;
  }

 private:
  CGdiOutputDevice* m_device;
  int m_oldMode;
  CGdiObject* m_oldPen = nullptr;
  bool m_penSelected = false;
};

// The entry's handles in the style of its place in the list, or the grey
// handles of the member it picked inside a group.
void DrawEntryHandles(const CSelectionEntry* entry, int style) {
  CMapObject* object = entry->m_pObject;
  CMapObject* focus = entry->m_pFocus;
  if (focus == nullptr || focus == object) {
    object->DrawSelectionHandles(&entry->m_points, style, entry->m_nPointKind);
    object->DrawAttachmentLinks();
  } else {
    focus->DrawSelectionHandles(&entry->m_points, kMemberState, -1);
  }
}

void DrawEntryFrame(const CSelectionEntry* entry) {
  CMapObject* object = entry->m_pObject;
  CMapObject* focus = entry->m_pFocus;
  if (focus == nullptr || focus == object) {
    object->DrawIdleFeedback(kFrameWithSelectedPen);
    object->DrawAttachmentLinks();
  } else {
    focus->DrawIdleFeedback(kMemberFrame);
  }
}

}  // namespace

void CPlexarView::DrawSelection(CDC* dc, int erase) {
  if (dc == nullptr || m_pPageContext == nullptr) return;
  auto* device = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
  if (device == nullptr) return;
  device->SetDC(dc);
  SetHandleCellSize(kHandleCell, kHandleCell);

  if (erase != 0) UpdateFromBackBuffer(1, dc);
  DrawConnectionPoints();

  {
    DeviceStateScope state(device);
    // The focus recorded for an entry's object is the entry's own focus:
    // an object has at most one entry.
    const int count = m_selection.GetSize();
    if (count <= kSelectionHandlesHandleThreshold || m_bPointEdit != 0) {
      state.SelectPen(CPen::FromHandle(CMapObject::GetSelectionPen()));
      for (int i = count - 1; i >= 1; --i) DrawEntryHandles(m_selection[i], kSecondaryState);
      // The primary entry last, so that its handles lie on top.
      CPen primary(PS_DOT, 1, RGB(0, 200, 0));
      state.SelectPen(&primary);
      if (count > 0) DrawEntryHandles(m_selection[0], kPrimaryState);
      state.RestorePen();
    } else {
      CPen frames(PS_DOT, 1, RGB(255, 0, 255));
      state.SelectPen(&frames);
      for (int i = count - 1; i >= 0; --i) DrawEntryFrame(m_selection[i]);
      state.RestorePen();
    }
    if (m_pMarkedObject != nullptr) m_pMarkedObject->DrawTopicFrame();
    // The objects take the note and link images from the page context,
    // which keeps them loaded beside the handle strip.
    DrawNoteMarkers();
    DrawHyperlinkMarkers();
  }
  m_pPageContext->SetOutputTargets(CDoubleRect());
}

void CPlexarView::DrawConnectionPoints() {
  if (m_pPageContext == nullptr || m_pRootGroup == nullptr) return;
  const CDrawing* drawing = m_pPageContext->GetDrawing();
  if (drawing == nullptr || drawing->m_ShowConnectionPoints == 0) return;
  const CMapObjectArray& objects = m_pRootGroup->m_Members.Items();
  // The marks only copy cells onto the device; its clip stays as it is.
  HandleClipScope clip(m_pPageContext);
  if (drawing->m_Command33231 != 0) {
    // Every object's members, each object skipping its own points.
    for (int i = 0; i < objects.GetSize(); ++i) objects[i]->DrawConnectionPointsExcept(kMemberState, objects[i]);
  } else {
    for (int i = 0; i < m_selection.GetSize(); ++i) {
      CSelectionEntry* entry = m_selection[i];
      CMapObject* focus = entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
      focus->DrawConnectionPoints(kMemberState, nullptr);
    }
  }
  const CMapObject* first = m_selection.GetSize() > 0 ? m_selection[0]->m_pObject : nullptr;
  // Only an entry with selected connection points passes points along; the
  // selection is looked up for each object only when one has them.
  bool pointsSelected = false;
  for (int i = 0; i < m_selection.GetSize() && !pointsSelected; ++i)
    pointsSelected = m_selection[i]->m_nPointKind == 8;
  for (int i = 0; i < objects.GetSize(); ++i) {
    CMapObject* object = objects[i];
    const CPodArray* points = nullptr;
    if (pointsSelected) {
      const int index = FindInSelection(object);
      const CSelectionEntry* entry = index >= 0 ? m_selection[index] : nullptr;
      if (entry != nullptr && entry->m_nPointKind == 8) points = &entry->m_points;
    }
    object->DrawConnectionPoints(object == first ? kFirstObjectPointState : kOtherObjectPointState, points);
  }
}

void CPlexarView::DrawNoteMarkers() {
  if (m_pRootGroup == nullptr) return;
  const CMapObjectArray& objects = m_pRootGroup->m_Members.Items();
  for (int i = 0; i < objects.GetSize(); ++i) objects[i]->DrawNoteIcon();
}

void CPlexarView::DrawHyperlinkMarkers() {
  // Finding an object's link walks its members; a page without any link
  // need not be walked at all.
  if (m_pRootGroup == nullptr || CHyperlink::LiveCount() == 0) return;
  const CMapObjectArray& objects = m_pRootGroup->m_Members.Items();
  for (int i = 0; i < objects.GetSize(); ++i) objects[i]->DrawLinkIcon();
}
