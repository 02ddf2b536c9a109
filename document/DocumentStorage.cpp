#include "document/CPlexarDoc.h"

BOOL CPlexarDoc::IsStorageDocument(LPCTSTR pathName) { return FALSE; }

BOOL CPlexarDoc::OpenStorageFile(LPCTSTR pathName) { return FALSE; }

BOOL CPlexarDoc::ResetRootStorage() { return FALSE; }

void CPlexarDoc::SaveOleObjectImages() {}

void CPlexarDoc::RestoreOleObjectImages() {}
