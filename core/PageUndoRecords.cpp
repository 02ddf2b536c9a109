// The data of the undo actions on the page list and of the map style copy.
#include "core/PageUndoRecords.h"

#include <utility>

#include "core/CMapPage.h"
#include "core/CMapStyle.h"

CPageUndoRecord::CPageUndoRecord(CMapPage* page, int index, BYTE renumber)
    : m_pPage(page), m_Index(index), m_Renumber(renumber) {}

CPageUndoRecord::~CPageUndoRecord() { delete m_pPage; }

CMapStyleUndoRecord::CMapStyleUndoRecord(std::unique_ptr<CMapStyle> copy) : m_Style(std::move(copy)) {}

CMapStyleUndoRecord::~CMapStyleUndoRecord() = default;
