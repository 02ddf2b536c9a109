// The data of the undo actions of figures, points, the editor's range,
// hyperlinks and notes.
#include "objects/mapobject/EditUndoRecords.h"

#include <utility>

#include "objects/mapobject/CMapObject.h"

CHyperlinkUndoRecord::CHyperlinkUndoRecord(std::unique_ptr<CHyperlink> link) : m_Link(std::move(link)) {}

CHyperlinkUndoRecord::~CHyperlinkUndoRecord() = default;

void CHyperlinkUndoRecord::ReleaseAppliedObjects() { (void)m_Link.release(); }
