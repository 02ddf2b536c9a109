#include "core/CFontMap.h"
#include "document/CPlexarDoc.h"

void CPlexarDoc::CollectUsedFonts(CFontMap& fonts) {}

void CPlexarDoc::MergeLoadedFonts(CFontMap& fonts) {}
