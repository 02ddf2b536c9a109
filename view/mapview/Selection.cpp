// The selection list: adding, finding, removing and clearing entries.
#include "view/mapview/CPlexarView.h"

void CPlexarView::AddToSelection(CMapObject* object, int rememberOrder, int topLevel) {}

void CPlexarView::RemoveFromSelection(CMapObject* object, int alsoFromOrder) {}

int CPlexarView::FindInSelection(CMapObject* object) { return -1; }

CMapObject* CPlexarView::GetSelectionFocus(CMapObject* object) { return nullptr; }

int CPlexarView::SetSelectionFocus(CMapObject* group, CMapObject* member) { return 0; }

int CPlexarView::HitTestFocus(CMapObject* object, const CDoublePoint& point) { return 0; }

int CPlexarView::ClearSelection(int code) { return 0; }

int CPlexarView::CountSelectedNonGuides(int* firstIndex) { return 0; }

void CPlexarView::ReplaceInSelection(CMapObject* oldObject, CMapObject* newObject) {}

void CPlexarView::ReplaceSelectionEntry(CMapObject* oldObject, CMapObject* newObject) {}

void CPlexarView::RemoveFromSelectionOrder(CMapObject* object) {}

void CPlexarView::SmartSelect(CMapObject* object) {}

void CPlexarView::MakePrimarySelection(CMapObject* object) {}
