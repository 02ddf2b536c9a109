// Opening outline windows from the outline template.
#include "outline/COutlineViewOpener.h"

#include "document/CPlexarDoc.h"
#include "outline/COutlineView.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CMDIChildWnd.h"
#include "platform/ui/framework/CMDIFrameWnd.h"

// Creates outline frames from the template and raises one that is already open. Opening keeps a
// fixed order: create the frame, find its outline view, hand over the theme, run the initial
// update. A null argument, a missing template or a frame without an outline view gives null, and
// in the last case the new frame is destroyed first.
IDocOutlineView* COutlineViewOpener::OpenOutlineFrame(CPlexarDoc* document, CMapObject* theme) {
  if (m_pTemplate == nullptr || document == nullptr || theme == nullptr) return nullptr;
  CFrameWnd* frame = m_pTemplate->CreateNewFrame(document, nullptr);
  if (frame == nullptr) return nullptr;
  // The first pane is the outline view; it must know its theme before the
  // first update builds the rows.
  auto* view = dynamic_cast<COutlineView*>(frame->GetActiveView());
  if (view == nullptr) {
    // With no outline view active, the frame's direct children are searched in window order;
    // deeper windows are not.
    for (CWnd* child = frame->GetWindow(GW_CHILD); child != nullptr && view == nullptr;
         child = child->GetWindow(GW_HWNDNEXT)) {
      view = dynamic_cast<COutlineView*>(child);
    }
  }
  if (view == nullptr) {
    frame->DestroyWindow();
    return nullptr;
  }
  view->SetRootTopic(theme);
  m_pTemplate->InitialUpdateFrame(frame, document, TRUE);
  return view;
}

void COutlineViewOpener::ActivateOutlineFrame(IDocOutlineView* view) {
  auto* outline = dynamic_cast<COutlineView*>(view);
  CFrameWnd* frame = outline != nullptr ? outline->GetParentFrame() : nullptr;
  if (frame == nullptr) return;
  frame->SetActiveView(outline);
  frame->ActivateFrame();
  frame->BringWindowToTop();
  auto* child = dynamic_cast<CMDIChildWnd*>(frame);
  if (CMDIFrameWnd* main = child != nullptr ? child->GetMDIFrame() : nullptr) main->MDIActivate(child);
}
