// What a drag moves: the kind of the single selection and the drag object.
#include "view/mapview/CPlexarView.h"

int CPlexarView::GetSingleSelectionKind(int) { return 0; }

int CPlexarView::MakeDragObject() { return 0; }
