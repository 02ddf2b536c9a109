#include "mapstructure/CMapOperations.h"

// Still to come: automatic numbering.
void CMapOperations::UpdateAutoNumbering(int recordUndo) {}
void CMapOperations::RemoveAutoNumbering(int recordUndo) {}
