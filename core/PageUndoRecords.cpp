// The data of the undo actions on the page list and of the map style copy.
#include "core/PageUndoRecords.h"

#include "core/CMapPage.h"

CPageUndoRecord::CPageUndoRecord(CMapPage* page, int index, BYTE renumber)
    : m_pPage(page), m_Index(index), m_Renumber(renumber) {}

CPageUndoRecord::~CPageUndoRecord() { delete m_pPage; }
