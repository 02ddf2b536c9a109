#include "mapstructure/CMapOperations.h"

// Still to come: detaching topics and their attachments.
void CMapOperations::DetachTopic(CMapObject* object, int keepForUndo) {}
