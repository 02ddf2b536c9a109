// The system clipboard under data sources (private to the layer): this
// process's source goes on it whole; another program's data is read by
// format.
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
// Another program's data: whether the format is there, and its bytes as a
// new global block (CF_TEXT in the system code page and terminated).
bool ForeignClipboardHas(CLIPFORMAT format);
HGLOBAL ForeignClipboardData(CLIPFORMAT format);

}  // namespace ole
