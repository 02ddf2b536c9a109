// One item of a shape library.
#include "libraries/CLibraryItem.h"

#include "objects/mapobject/CMapObject.h"

CLibraryItem::CLibraryItem() = default;
CLibraryItem::~CLibraryItem() = default;

void CLibraryItem::SetObject(std::unique_ptr<CMapObject> object) { m_pObject = std::move(object); }
