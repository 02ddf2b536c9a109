// The selection list: adding, finding, removing and clearing entries.
#include "view/mapview/CPlexarView.h"
