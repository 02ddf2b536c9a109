// Putting copied map objects on the clipboard, as the map view's Copy and
// the outline's Copy both do: one server item serves the copies ("Plexar
// Drawing", pictures) with their text and rich text rendered on request.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CGroupObject;
class CPlexarDoc;

// Serves group, which it takes over, on the clipboard through a server item
// of document; text and richText, when not empty, are offered for delayed
// rendering. sourceRect, when given, is where the copies came from (for
// Paste in Place). A failure frees what was made, leaves the clipboard as
// it was and is reported: the out-of-memory message for a lack of memory,
// else the failure's own text. False then.
bool PutGroupOnClipboard(CPlexarDoc* document, CGroupObject* group, const RECT* sourceRect, const CString& text,
                         const CString& richText);
