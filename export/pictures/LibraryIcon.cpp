// The library icon of an object on a page: the object drawn through an
// export context onto the 29 x 29 icon background, its box filling 20
// pixels on the long side and centred on the short one.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "document/CPlexarDoc.h"
#include "export/page/CExportPageContext.h"
#include "export/pictures/CPictureExportServices.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "resources/resource.h"

namespace {

constexpr int kLibraryIconContent = 20;
constexpr int kLibraryIconMargin = 4;
constexpr double kLibraryIconCentring = 10.0;
constexpr int kLibraryIconArea = 30;

// A side without extent counts as one unit, so that a flat object (a
// horizontal line) gets a ratio instead of a division by zero.
double LibraryIconSide(double side) { return std::isfinite(side) && side > 0.0 ? side : 1.0; }

}  // namespace

CBitmap* CPictureExportServices::MakeLibraryIcon(CPlexarDoc& document, CMapObject* object) {
  if (object == nullptr) return nullptr;
  const CDoublePoint low = *object->GetBoundsCorner1();
  const CDoublePoint high = *object->GetBoundsCorner2();
  const double width = LibraryIconSide(high.x - low.x);
  const double height = LibraryIconSide(high.y - low.y);
  double ratio = 1.0;
  int marginX = kLibraryIconMargin;
  int marginY = kLibraryIconMargin;
  int contentX = kLibraryIconContent;
  int contentY = kLibraryIconContent;
  if (height >= width) {
    ratio = width / height;
    marginX = static_cast<int>((1.0 - ratio) * kLibraryIconCentring + kLibraryIconMargin);
    contentX = static_cast<int>(ratio * kLibraryIconContent);
  } else {
    ratio = height / width;
    marginY = static_cast<int>((1.0 - ratio) * kLibraryIconCentring + kLibraryIconMargin);
    contentY = static_cast<int>(ratio * kLibraryIconContent);
  }

  auto icon = std::make_unique<CBitmap>();
  if (!icon->LoadBitmap(IDB_LIBRARY_ITEM_CANVAS)) return nullptr;
  CDC memory;
  if (!memory.CreateCompatibleDC(nullptr)) return nullptr;
  CBitmap* previous = memory.SelectObject(icon.get());

  // The icon is drawn at scale 1 whatever the drawing's scale, unless a
  // formula decides the scale; either way the cell ends as it was.
  CDoubleCell* scaleCell = document.m_Drawing.GetScaleCell();
  const bool forceScale = scaleCell != nullptr && scaleCell->GetFormula().IsEmpty();
  const double oldScale = scaleCell != nullptr ? scaleCell->GetValue() : 1.0;
  if (forceScale) scaleCell->SetDouble(1.0);

  CPageContext* own = object->GetPageContext();
  CPageContext* const previousCurrent = CPageContext::GetCurrent();
  {
    CExportPageContext context;
    context.SetCurrentPage(own != nullptr ? own->GetCurrentPage() : nullptr);
    context.SetDrawing(&document.m_Drawing);
    context.SetWindowOrigin(0.0, 0.0);
    context.SetPageOrigin(marginX, marginY);
    context.SetDeviceOrigin(low);
    context.SetZoom(1.0);
    context.UpdateScale();
    // A content side truncated to nothing keeps one pixel, so that the
    // resolution never becomes zero.
    CPoint content(std::max(contentX, 1), std::max(contentY, 1));
    context.DeviceToPageSize(content);
    context.SetResolution(std::max(content.x, 1) / width * context.GetResolutionX(),
                          std::max(content.y, 1) / height * context.GetResolutionY());
    context.UpdateScale();
    context.SetOutputTargets(context.DeviceToPageRect(RECT{0, 0, kLibraryIconArea, kLibraryIconArea}));
    context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&memory));
    object->SetPageContext(&context);
    object->IsVisibleInView();
    object->SetPageContext(own);
    context.SetOutputDevice(nullptr);
  }
  CPageContext::SetCurrent(previousCurrent);
  if (forceScale) scaleCell->SetDouble(oldScale);
  memory.SelectObject(previous);
  return icon.release();
}
