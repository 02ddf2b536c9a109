#include "mapstructure/CMapOperations.h"

// Still to come.
void CMapOperations::ApplyMapStyleToTopic(CMapObject* topic, BOOL force, BOOL withText) {}
