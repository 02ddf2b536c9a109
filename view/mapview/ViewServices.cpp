// What the document, the frame and its bars and the text-note window ask of
// the map view.
#include "view/mapview/CPlexarView.h"

#include "app/controls/CChildFrame.h"
#include "core/CPageContext.h"
#include "document/CPendingViewState.h"
#include "objects/group/CGroupObject.h"

CMapObject* CPlexarView::GetShownObject() { return m_pRootGroup; }

ILayerBar* CPlexarView::GetLayerBar() { return nullptr; }

void CPlexarView::TakeViewState(CPendingViewState* state) { delete state; }

void CPlexarView::GetViewState(CPendingViewState& state) {}

CDoublePoint CPlexarView::GetScrollOffset() { return m_pPageContext->GetWindowOrigin(); }

CDoublePoint CPlexarView::GetCentringOffset() { return m_pPageContext->GetPageOrigin(); }

int CPlexarView::GetCurrentTool() { return m_pPageContext->m_CurrentTool; }

CMapObject* CPlexarView::GetContainerGroup() { return m_pRootGroup; }
CWnd* CPlexarView::GetNoteWindow() { return this; }
