// The library icon of an object on a page: the object drawn through an
// export context of its document onto the 29 x 29 icon background, its box
// filling 20 pixels on the long side and centred on the short one.
#include <memory>

#include "core/CDrawing.h"
#include "document/CPlexarDoc.h"
#include "export/page/CExportPageContext.h"
#include "export/page/ObjectIcon.h"
#include "export/pictures/CPictureExportServices.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "resources/resource.h"

CBitmap* CPictureExportServices::MakeLibraryIcon(CPlexarDoc& document, CMapObject* object) {
  if (object == nullptr) return nullptr;
  const CDoublePoint low = *object->GetBoundsCorner1();
  const CDoublePoint high = *object->GetBoundsCorner2();
  CObjectPlacement placement;
  if (!IconPlacement(high.x - low.x, high.y - low.y, placement)) return nullptr;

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
    object->SetPageContext(&context);
    DrawObjectPlaced(context, *object, memory, low, high, placement);
    object->SetPageContext(own);
  }
  CPageContext::SetCurrent(previousCurrent);
  if (forceScale) scaleCell->SetDouble(oldScale);
  memory.SelectObject(previous);
  return icon.release();
}
