// The map commands' operations that the view's own areas call, doing the
// least those callers need until the command code takes them over.
#include "view/mapview/CPlexarView.h"

void CPlexarView::EndKeyboardNudge() {}
