#include "core/CArchiveStream.h"
#include "document/CPlexarDoc.h"

void CPlexarDoc::SerializeChunks(CArchiveStream& ar) {}
