#include "document/CPlexarDoc.h"

void CPlexarDoc::Serialize(CArchive& ar) {}
