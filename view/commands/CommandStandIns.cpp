// The map commands' operations that the view's own areas call, doing the
// least those callers need until the command code takes them over.
#include "view/mapview/CPlexarView.h"

void CPlexarView::EndKeyboardNudge() {}

void CPlexarView::ScrollIntoView(CMapObject* object) {}

void CPlexarView::UpdateTextNoteBar(CMapObject* object, int force) {}

void CPlexarView::CenterObjectsOnPage() {}
