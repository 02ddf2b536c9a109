// The outline's print preview.
#include "outline/COutlinePrintPreView.h"

IMPLEMENT_DYNCREATE(COutlinePrintPreView, CPrView)
