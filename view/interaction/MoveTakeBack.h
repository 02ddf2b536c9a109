// Taking a move drag back: the moved objects return by exactly the offset
// the drag's steps applied, never by a total computed afresh, which would
// snap anew and miss where Alt or Shift changed meanwhile.
#pragma once

class CMapObject;
class CPlexarView;

// The object a connector snapshot of the move records; null when it has
// gone.
CMapObject* SnapshotObject(void* record);

// In one batch edit on the view's page, for each object the move's
// snapshots record: its outline comes off the window, it goes back by the
// offset the steps applied, its drag ends and its snapshot gives back the
// plain values and formulas its position had; a line's glued ends are
// placed again. The snapshots stay with the view.
void TakeMoveBack(CPlexarView& view);
