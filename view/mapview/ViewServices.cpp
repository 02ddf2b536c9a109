// What the document, the frame and its bars and the text-note window ask of
// the map view.
#include "view/mapview/CPlexarView.h"

#include "app/controls/PlexarApplication.h"

#include "app/controls/CTextNoteBar.h"

#include "app/controls/CChildFrame.h"
#include "core/CPageContext.h"
#include "document/CPendingViewState.h"
#include "objects/group/CGroupObject.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// The view's eight snap switches come first in the saved flags, then the
// page context's settings.
constexpr int kSnapFlagCount = 8;

}  // namespace

CMapObject* CPlexarView::GetShownObject() { return m_pRootGroup; }

ILayerBar* CPlexarView::GetLayerBar() {
  // The cast also takes a null parent, so a view with no frame and one in another kind of frame
  // both give null.
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  return frame != nullptr ? frame->GetLayerBar() : nullptr;
}

void CPlexarView::GetViewState(CPendingViewState& state) {
  for (int i = 0; i < 4; ++i) {
    state.gridValues[i] = m_rulerValues[i];
    state.gridOptions[i] = m_gridSwitches[i];
  }
  // The order of the flags is a contract with whatever reads the state: snap switches fill 0 to 7,
  // and page setting 0 lands in flag 8. A further snap switch would shift every page setting.
  for (int i = 0; i < kSnapFlagCount; ++i) state.flags[i] = m_snapOptions[i];
  for (int i = 0; i < CPageContext::kViewSettingCount; ++i)
    state.flags[kSnapFlagCount + i] = m_pPageContext->GetViewSetting(i);
}

BOOL CPlexarView::IsTextModified() {
  // The order of the tests matters: the editor is touched only while a shape is being edited, and
  // asked for changes only once its window exists.
  return m_pEditedShape != nullptr && m_pTextEditor->GetSafeHwnd() != nullptr && m_pTextEditor->GetModify();
}

void CPlexarView::ActivateView() {
  if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(this);
}

CDoublePoint CPlexarView::GetScrollOffset() { return m_pPageContext->GetWindowOrigin(); }

CDoublePoint CPlexarView::GetCentringOffset() { return m_pPageContext->GetPageOrigin(); }

int CPlexarView::GetCurrentTool() { return m_pPageContext->m_Tool; }

CMapObject* CPlexarView::GetContainerGroup() { return m_pRootGroup; }
CWnd* CPlexarView::GetNoteWindow() { return this; }

CTextNoteBar* CPlexarView::GetShownTextNoteBar() {
  IPlexarApplication* application = GetPlexarApplication();
  CTextNoteBar* bar = application != nullptr ? application->GetTextNoteBar() : nullptr;
  // A bar that exists but is not created or not shown counts as none, so callers need only test
  // for null.
  return bar != nullptr && bar->IsCreated() && bar->IsShown() ? bar : nullptr;
}

CMapObject* CPlexarView::GetFirstSelectedTopic() {
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CMapObject* object = m_selection[i]->m_pObject;
    // A null object becomes type 0 and falls outside the accepted range of 1 to 17. The first
    // match in selection order wins, and null means that nothing selected qualifies.
    const int type = object != nullptr ? object->GetElementType() : 0;
    if (type >= 1 && type <= 17) return object;
  }
  return nullptr;
}
