// Zooming: the zoom factor, its limits and snapping, the zoom commands and
// the zoom combo box.
#include "view/mapview/CPlexarView.h"
