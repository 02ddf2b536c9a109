// The process-wide update flag that goes with the current page context:
// normally 1; a map view holds it at 0 while it lays a page out for the
// first time.
#pragma once

int GetPageUpdateFlag();
void SetPageUpdateFlag(int flag);
