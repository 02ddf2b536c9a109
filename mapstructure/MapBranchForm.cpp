#include "mapstructure/CMapOperations.h"

// Still to come.
CMapObject* CMapOperations::ChangeBranchForm(CMapObject* topic, int elementType) { return topic; }
CMapObject* CMapOperations::AdaptBranchFormToParent(CMapObject* topic, CMapObject* newParent) { return topic; }
