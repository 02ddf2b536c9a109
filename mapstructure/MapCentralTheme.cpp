#include "mapstructure/CMapOperations.h"

// Still to come.
CMapObject* CMapOperations::MakeCentralTheme(CMapObject* object) { return object; }
