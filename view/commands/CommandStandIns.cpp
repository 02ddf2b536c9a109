// The map commands' operations that the view's own areas call, doing the
// least those callers need until the command code takes them over.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "app/controls/CTextNoteBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/PageUndoRecords.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

// The map builder's services: nothing is built until the generation and
// outline commands define them.
void CPlexarView::AddPage(LPCTSTR) {}
