// The print job a view runs once its printing is prepared: the file of a
// printer that writes one, the printing dialog, the pages of the chosen
// range in either direction, and the job ended or aborted. The map and the
// outline views print through it.
#pragma once

#include <functional>

#include "platform/base/CString.h"

class CDC;
class CDocument;
class CPrintInfo;
class CView;

// Runs the job of a prepared info (its printer DC made by
// OnPreparePrinting) for view, calling view's OnBeginPrinting, OnPrepareDC,
// OnPrint and OnEndPrinting. beforeBegin, when given, sees the printer's DC
// before OnBeginPrinting and may set the info's page range. The main
// window is enabled again, the printing dialog gone and the DC detached on
// every path; the view is repainted afterwards. FALSE when nothing was
// printed: the file dialog cancelled, the job not started (61702 shown),
// a page failed or the user cancelled.
BOOL RunViewPrintJob(CView* view, CPrintInfo& info, const std::function<void(CDC& printer)>& beforeBegin = nullptr);
