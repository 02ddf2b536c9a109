// The presentation import's own shape library, "PptObjs.pxl" below the
// program's "ZuduDaze" folder: one master per presentation shape type,
// loaded once and shared by every import until the program exits.
#pragma once

#include "platform/base/WinTypes.h"

class CFontMap;
class CMapObject;

// Loads the library unless it is loaded; FALSE, after telling the user,
// when it cannot be. A failed load is tried again on the next call.
BOOL LoadPresentationShapeLibrary();
// The master standing for a presentation shape type (0 to 203); null for
// any other type, without a library, or past the items of a short one.
CMapObject* GetPptShapeMaster(int type);
// The library item a shape type takes, -1 outside 0 to 203.
int PptShapeTypeItem(int type);
// The master of the first item of that exact name, or null.
CMapObject* FindPptShapeMaster(const char* name);
// The fonts the masters' texts refer to; null without a library.
const CFontMap* GetPptShapeLibrary();
void FreePresentationShapeLibrary();
