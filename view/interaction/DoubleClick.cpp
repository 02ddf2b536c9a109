// A double click on the map: the double-click action of the object under
// the pointer, and the jump to a page that an object links to. Links are
// followed through the view's hyperlink worker, which lets nothing start a
// program before the user agreed.
#include "app/controls/CChildFrame.h"
#include "app/controls/CRulerBar.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/ToolsAndDragModes.h"
#include "document/CPlexarDoc.h"
#include "document/CVexaCntrItem.h"
#include "document/LoadText.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/oleobject/COleObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/ole/COleServerItem.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kDoubleClickGuideType = 4;
constexpr int kOleType = 6;
constexpr int kCentralTheme = 1;

enum DoubleClickAction {
  ActionNone = 1,
  ActionEditText = 2,
  ActionFollowHyperlink = 5,
  ActionOpenOleObject = 6,
  ActionShowLinkedPage = 9,
  ActionNextShapeAction = 10,
};

// The shape whose text an edit of object opens: the object itself, or the
// member that carries a group's text.
CShapeObject* TextShapeOf(CMapObject* object) {
  if (object == nullptr) return nullptr;
  if (auto* shape = dynamic_cast<CShapeObject*>(object)) return shape;
  auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0));
  return block != nullptr ? dynamic_cast<CShapeObject*>(block->GetOwner()) : nullptr;
}

void RedrawRulerNow(CWnd* ruler) {
  if (ruler != nullptr && ruler->GetSafeHwnd() != nullptr)
    ruler->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace

void CPlexarView::RunDoubleClickAction() {
  if (m_nNudgeState != 0) EndKeyboardNudge();
  if (m_pPageContext->m_Tool == ToolScrollHand || m_pRootGroup == nullptr) return;
  const CDoublePoint point = m_ptDragCur;
  for (int i = m_pRootGroup->GetMemberCount() - 1; i >= 0; --i) {
    CMapObject* object = m_pRootGroup->GetMember(i);
    if (object == nullptr || object->GetType() == kDoubleClickGuideType) continue;
    const bool selected = FindInSelection(object) >= 0;
    CMapObject* focus = selected ? GetSelectionFocus(object) : nullptr;
    CMapObject* hit = object->HitTestBounds(&point, 1);
    if (hit == nullptr && HitTestFocus(object, point) == 0) continue;

    // A shape inside a group whose link a double click follows opens the
    // group's link.
    CMapObject* linked = (hit != nullptr ? hit : object)->FindLinkedObject(m_pRootGroup);
    if (linked != nullptr && linked != object && linked->GetDblClickAction() == ActionFollowHyperlink) {
      OpenHyperlink(linked);
      return;
    }
    if (selected) SetSelectionFocus(object, object);

    switch (object->GetDblClickAction()) {
      case ActionEditText:
        if (!selected) break;
        // Null would open the first selected object's text instead.
        if (CShapeObject* shape = TextShapeOf(focus == nullptr || focus == object ? object : focus->m_pGroup))
          BeginTextEdit(shape, nullptr, 1, 1);
        return;
      case ActionFollowHyperlink:
        OpenHyperlink(object);
        return;
      case ActionOpenOleObject:
        if (!selected) break;
        if (object->GetType() == kOleType) {
          auto* item = dynamic_cast<CVexaCntrItem*>(static_cast<COleObject*>(object)->GetItem());
          // Ctrl opens the object in a window of its own.
          if (item != nullptr) item->DoVerb(::GetKeyState(VK_CONTROL) < 0 ? OLEIVERB_OPEN : OLEIVERB_PRIMARY, this);
        }
        return;
      case ActionShowLinkedPage:
        GoToLinkedPage(object, 1);
        return;
      case ActionNextShapeAction:
        RunNextAction(object);
        return;
      case ActionNone:
        break;
      default:
        object->RefreshGeometry();
        RefreshPageViews();
        break;
    }
  }
}

void CPlexarView::GoToLinkedPage(CMapObject* object, int selector) {
  if (object == nullptr) return;
  CPlexarDoc* document = GetDocument();
  CDrawing* drawing = &document->m_Drawing;
  int index = m_nCurPage;
  if (selector == 1) {
    index = drawing->FindPageIndex(object->GetActionTarget());
  } else if (const CHyperlink* link = object->GetHyperlink()) {
    index = drawing->FindPageIndex(link->m_PageId);
  }
  if (index < 0) {
    ShowPrompt(LoadText(IDS_PAGE_NOT_OPENED), LoadText(IDS_WARNING), MB_OK | MB_ICONHAND);
    return;
  }

  // A view showing the inside of an object cannot change pages: the first
  // view of the document that shows a whole page does.
  CPlexarView* view = this;
  if (m_pRootGroup != nullptr && m_pRootGroup->m_pGroup != nullptr) {
    view = nullptr;
    for (POSITION position = document->GetFirstViewPosition(); position != nullptr;) {
      auto* candidate = dynamic_cast<CPlexarView*>(document->GetNextView(position));
      if (candidate != nullptr && (candidate->m_pRootGroup == nullptr || candidate->m_pRootGroup->m_pGroup == nullptr)) {
        view = candidate;
        break;
      }
    }
    if (view == nullptr) return;
  }

  if (index == view->m_nCurPage) {
    CMapObject* theme = nullptr;
    if (CGroupObject* root = view->m_pRootGroup) {
      for (int i = 0; i < root->GetMemberCount() && theme == nullptr; ++i) {
        CMapObject* member = root->GetMember(i);
        if (member != nullptr && member->GetElementType() == kCentralTheme) theme = member;
      }
    }
    if (theme != nullptr) {
      view->ClearSelection(-1);
      view->AddToSelection(theme, 1, 1);
      view->ScrollIntoView(theme);
      view->InvalidateView();
    } else {
      CScrollBar* bars[2] = {view->GetFrameScrollBar(SB_HORZ), view->GetFrameScrollBar(SB_VERT)};
      view->SetScrollPosition(bars[0] != nullptr ? -bars[0]->GetScrollPos() : 0,
                              bars[1] != nullptr ? -bars[1]->GetScrollPos() : 0);
      if (auto* frame = dynamic_cast<CChildFrame*>(view->GetParentFrame())) {
        RedrawRulerNow(frame->GetHorzRuler());
        RedrawRulerNow(frame->GetVertRuler());
      }
      view->RefreshPageViews();
      view->InvalidateView();
    }
  } else {
    view->ClearSelection(-1);
    view->GoToPage(index);
    if (ILayerBar* bar = view->GetLayerBar()) bar->SelectTab(index);
    view->InvalidateView();
  }
  if (view != this) {
    if (CFrameWnd* frame = view->GetParentFrame()) frame->BringWindowToTop();
  }
}
