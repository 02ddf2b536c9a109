// The document's side of embedded objects: making container items for the
// records that read them, and finding the map object of an item.
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "document/CVexaCntrItem.h"
#include "document/DocumentServices.h"
#include "objects/oleobject/COleObject.h"

IEmbeddedItem* CPlexarDoc::CreateEmbeddedItem() { return new CVexaCntrItem(this); }

COleObject* CPlexarDoc::FindOleObjectOfItem(CVexaCntrItem* item) {
  if (item == nullptr) return nullptr;
  const void* key = static_cast<IEmbeddedItem*>(item);
  for (int i = 0; i < m_Drawing.GetPageCount(); ++i) {
    CMapObject* root = m_Drawing.GetPage(i)->GetRootGroup();
    if (CMapObject* found = root != nullptr ? root->FindOleObject(key) : nullptr)
      return dynamic_cast<COleObject*>(found);
  }
  return nullptr;
}

COleClientItem* CPlexarDoc::GetPrimarySelectedItem(CView* view) {
  IDocMapView* mapView = AsMapView(view);
  CMapObject* first = mapView != nullptr ? mapView->GetPrimarySelection() : nullptr;
  auto* object = first != nullptr && first->GetType() == 6 ? dynamic_cast<COleObject*>(first) : nullptr;
  return object != nullptr ? dynamic_cast<CVexaCntrItem*>(object->GetItem()) : nullptr;
}
