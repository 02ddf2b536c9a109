#include "mapstructure/CMapOperations.h"
#include "mapstructure/CSortOptions.h"

// Still to come.
void CMapOperations::RelayoutBranches(CMapObjectArray& objects) {}
void CMapOperations::ArrangeByMode(CMapObject* theme) {}
void CMapOperations::ArrangeSortedTheme(CMapObject* theme, IProgressStepper* progress, CSortOptions options) {}
