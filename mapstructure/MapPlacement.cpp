#include "mapstructure/CMapOperations.h"

// Still to come.
void CMapOperations::PlaceNewTopic(CMapObject* topic, CMapObject* parent, CMapObject* sibling) {}
