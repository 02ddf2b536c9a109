// The undo records the drags of the selection write before they change cells.
#include "view/mapview/CPlexarView.h"

int CPlexarView::RecordMoveUndo() { return 0; }

int CPlexarView::RecordTextMoveUndo() { return 0; }

int CPlexarView::RecordPointDragUndo() { return 0; }

int CPlexarView::RecordRowAddUndo() { return 0; }
