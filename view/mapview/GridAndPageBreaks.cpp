// The grid and the page breaks drawn over the page.
#include "view/mapview/CPlexarView.h"
