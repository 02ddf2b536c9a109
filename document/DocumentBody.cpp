#include "core/CArchiveStream.h"
#include "document/CPlexarDoc.h"

BOOL CPlexarDoc::SerializeBody(CArchiveStream& ar) { return FALSE; }
