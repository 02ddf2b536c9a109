#include "mapstructure/CMapOperations.h"

// Still to come.
void CMapOperations::RelayoutBranches(CMapObjectArray& objects) {}
void CMapOperations::ArrangeByMode(CMapObject* theme) {}
