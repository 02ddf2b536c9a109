// The system clipboard under data sources (private to the layer): this
// process's source goes on it whole; readers get a data object that reads
// this process's source or another program's data by format, with the
// forms the system derives from those offered.
#pragma once

#include "platform/ui/framework/ole/OleDataTypes.h"

class COleDataSource;
class QMimeData;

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

// ---- Drags between programs ----
// A data object over data dragged in through the toolkit, holding one
// reference for the caller, read by format as the clipboard's is (data
// this process offered reads its own source); a drag of links or files
// without text offers their addresses as text. The data is read while it
// lives; null for none.
COleDataSource* ReadDraggedData(const QMimeData* data);
// The toolkit's form of a source for a drag that leaves this process: its
// registered formats and text as on the clipboard, and its picture (a
// bitmap or an enhanced metafile) as PNG. The result holds a reference to
// the source; null for none.
QMimeData* DragMimeData(COleDataSource* source);
// The source of data that DragMimeData made, else null.
COleDataSource* DraggedSource(const QMimeData* data);

}  // namespace ole
