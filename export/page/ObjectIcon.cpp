// Drawing a map object into a library icon.
#include "export/page/ObjectIcon.h"

#include <cmath>
#include <memory>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "export/page/CExportPageContext.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "resources/resource.h"

namespace {

// The icon: a 29 x 29 canvas, a 20-pixel drawing box, margins of 4 and up
// to 10 more on the short side, inside a 30 x 30 device area.
constexpr int kObjectIconBox = 20;
constexpr int kObjectIconMargin = 4;
constexpr int kObjectIconCentring = 10;
constexpr int kObjectIconArea = 30;

}  // namespace

HBITMAP DrawObjectIcon(CMapObject& object, bool wholeGroup) {
  CDrawing drawing;
  drawing.ResetPalette();
  CExportPageContext context;
  context.SetDrawing(&drawing);

  // On its own: no owning group, its geometry and handles current.
  object.SetGroup(nullptr);
  object.SetPageContext(&context);
  object.RebindToPage(&context);
  object.UpdateGeometry();
  if (auto* group = dynamic_cast<CGroupObject*>(&object)) group->ComputeChildrenBounds();
  // The stored corner points, which the icon is fitted to.
  object.ComputeShadowRect();
  object.UpdateHandleState();
  if (wholeGroup) {
    for (int i = 0; i < object.GetMemberCount(); ++i) {
      if (CMapObject* member = object.GetMember(i)) member->MakeScaleFormulas();
    }
  }
  struct Unbind {
    CMapObject& object;
    ~Unbind() { object.SetPageContext(nullptr); }
  } unbind{object};

  const CDoublePoint corner1 = *object.GetBoundsCorner1();
  const CDoublePoint corner2 = *object.GetBoundsCorner2();
  const double w = corner2.x - corner1.x;
  const double h = corner2.y - corner1.y;
  // The short side in proportion; an object without extent or with a
  // nonsensical one draws nothing on the canvas.
  int boxW = kObjectIconBox;
  int boxH = kObjectIconBox;
  int marginX = kObjectIconMargin;
  int marginY = kObjectIconMargin;
  const bool drawable = std::isfinite(w) && std::isfinite(h) && w > 0.0 && h > 0.0;
  if (drawable) {
    if (h < w) {
      const double r = h / w;
      marginY = kObjectIconMargin + static_cast<int>((1.0 - r) * kObjectIconCentring);
      boxH = static_cast<int>(r * kObjectIconBox);
    } else {
      const double r = w / h;
      marginX = kObjectIconMargin + static_cast<int>((1.0 - r) * kObjectIconCentring);
      boxW = static_cast<int>(r * kObjectIconBox);
    }
  }

  CBitmap canvas;
  if (!canvas.LoadBitmap(IDB_LIBRARY_ITEM_CANVAS)) return nullptr;
  // A memory device context compatible with the screen.
  CDC memory;
  if (!memory.CreateCompatibleDC(nullptr)) return nullptr;
  CBitmap* previous = memory.SelectObject(&canvas);
  if (drawable && boxW > 0 && boxH > 0) {
    // Zoom 1, the resolution chosen so that the corner rectangle fills the
    // box, and the device origin so that the box stands at the margins.
    context.SetZoom(1.0);
    context.UpdateScale();
    const double scale = context.GetScalePerZoom();
    context.SetResolution(boxW * scale / w, boxH * scale / h);
    context.UpdateScale();
    context.SetDeviceOrigin(CDoublePoint(corner1.x - marginX * context.GetUnitsPerPixelX(),
                                         corner1.y - marginY * context.GetUnitsPerPixelY()));
    context.m_ClientRect = RECT{0, 0, kObjectIconArea, kObjectIconArea};
    context.SetOutputTargets(context.DeviceToPageRect(RECT{0, 0, kObjectIconArea, kObjectIconArea}));
    context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&memory));
    object.IsVisibleInView();
    context.SetOutputDevice(nullptr);
  }
  memory.SelectObject(previous);
  return static_cast<HBITMAP>(canvas.Detach());
}

HBITMAP DrawTemplateIcon(const CMapObject& itemTemplate) {
  const bool wholeGroup = itemTemplate.GetMemberCount() != 1;
  const CMapObject* source = wholeGroup ? &itemTemplate : itemTemplate.GetMember(0);
  if (source == nullptr) return nullptr;
  std::unique_ptr<CMapObject> copy(source->Clone());
  if (copy == nullptr) return nullptr;
  return DrawObjectIcon(*copy, wholeGroup);
}
