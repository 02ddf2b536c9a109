// The system clipboard under data sources (private to the layer): this
// process's source goes on it whole; readers get a data object that reads
// this process's source or another program's data by format, with the
// forms the system derives from those offered.
#pragma once

#include "platform/ui/framework/ole/OleDataTypes.h"

class COleDataSource;

namespace ole {

// The clipboard takes a reference to the source. FALSE without a clipboard.
bool PutOnClipboard(COleDataSource* source);
// This process's source while it is on the clipboard, else null.
COleDataSource* ClipboardSource();
void ClearOwnClipboard();
// Replaces this process's source with a plain copy of what other programs
// can read of it; false when the clipboard holds no source of ours.
bool HandOverClipboard();

// A data object over what the clipboard holds now, holding one reference
// for the caller. Besides the formats offered it answers CF_ENHMETAFILE
// for a CF_METAFILEPICT and each of CF_TEXT and CF_UNICODETEXT for the
// other, converted when asked. CLIPBRD_E_CANT_OPEN, and null, when there
// is no clipboard or another program keeps it open.
HRESULT OpenClipboardData(COleDataSource** data);
// While held, the clipboard cannot be opened, as when another program
// keeps it open.
void HoldClipboardElsewhere(bool held);

}  // namespace ole
