// A double click on the map: each object's double-click action, the pass to
// the objects underneath, a group's link followed from its member only after
// the user agreed, and the jump to a linked page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/ToolsAndDragModes.h"
#include "document/LoadText.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CTextBlock.h"
#include "resources/resource.h"
#include "tests/view/HyperlinkSupport.h"

namespace {

using link_support::LinkFixture;

class DoubleClick : public LinkFixture {
 protected:
  void TearDown() override {
    m_view->EndTextEdit(FALSE, FALSE);
    m_context->m_Tool = ToolSelect;
    LinkFixture::TearDown();
  }
  // Double-clicks the page point as the view's current point.
  void DoubleClickAt(const CDoublePoint& point) {
    m_view->m_ptDragCur = point;
    m_view->RunDoubleClickAction();
  }
  void LinkOn(CMapObject* object, int kind, const char* target) {
    delete object->m_pHyperlink;
    object->m_pHyperlink = new CHyperlink;
    object->m_pHyperlink->m_Kind = kind;
    object->m_pHyperlink->SetTarget(target);
  }
  CShapeObject* TextBox(double x, double y) {
    CShapeObject* box = AddBox(m_root, x, y);
    dynamic_cast<CTextBlock*>(box->GetTextBlock(0))->TheText.SetText("text");
    box->SetShowText(1);
    return box;
  }
  // A page at the end of the drawing with an empty root; its index.
  int AddPage() {
    CDrawing* drawing = &m_document->m_Drawing;
    auto* page = new CMapPage;
    page->SetRootGroup(new CGroupObject);
    page->SetDocument(m_document);
    page->SetPageId(drawing->TakeNextPageId());
    page->SetPageValue(drawing->GetPageCount());
    drawing->AddPage(page);
    return drawing->GetPageCount() - 1;
  }
  bool Selected(CMapObject* object) { return m_view->FindInSelection(object) >= 0; }
  CPoint ScrollPosition() {
    const CScrollBar* h = m_view->GetFrameScrollBar(SB_HORZ);
    const CScrollBar* v = m_view->GetFrameScrollBar(SB_VERT);
    return h != nullptr && v != nullptr ? CPoint(h->GetScrollPos(), v->GetScrollPos()) : CPoint(-1, -1);
  }
};

TEST_F(DoubleClick, EachActionActsOrPassesTheClickToTheObjectUnderneath) {
  // Underneath: a link to a page that is gone, which says so when the double
  // click reaches it.
  CShapeObject* below = AddBox(m_root, 800, 800, 400, 300);
  below->m_DblClickAction = 9;
  below->SetActionTarget(12345);
  const std::string passedOn = LoadText(IDS_PAGE_NOT_OPENED).Str();

  struct Case {
    const char* what;
    int action;
    bool selected;
    bool passes;
    bool edits;
  } cases[] = {
      {"none", 1, true, true, false},
      {"edit text, selected: editing opens", 2, true, false, true},
      {"edit text, not selected", 2, false, true, false},
      {"OLE verb on a selected shape: stops, nothing runs", 6, true, false, false},
      {"OLE verb, not selected", 6, false, true, false},
      {"next shape action without rows", 10, false, false, false},
      {"an unknown code", 7, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_prompt.shown.clear();
    CShapeObject* top = TextBox(800, 800);
    top->m_DblClickAction = c.action;
    m_view->ClearSelection(-1);
    if (c.selected) m_view->AddToSelection(top, 1, 1);

    DoubleClickAt(CDoublePoint(800, 800));
    EXPECT_EQ(m_prompt.Texts(), c.passes ? std::vector<std::string>{passedOn} : std::vector<std::string>{});
    EXPECT_EQ(m_view->m_pEditedShape, c.edits ? top : nullptr);
    m_view->EndTextEdit(FALSE, FALSE);
    top->m_DblClickAction = 1;
  }

  // Nothing happens with the Scroll Hand tool, and a point off every object
  // reaches nothing.
  m_prompt.shown.clear();
  m_context->m_Tool = ToolScrollHand;
  DoubleClickAt(CDoublePoint(800, 800));
  m_context->m_Tool = ToolSelect;
  DoubleClickAt(CDoublePoint(1900, 2800));
  EXPECT_TRUE(m_prompt.shown.empty());
}

TEST_F(DoubleClick, AGroupsLinkIsFollowedFromItsMemberOnlyAfterTheUserAgreed) {
  // A shape in a linked group inside a plain one: pins in their group's
  // frame, bounds on the page.
  auto* outer = Add(m_root, new CGroupObject, 800, 800, 400, 200);
  auto* group = Add(outer, new CGroupObject, 200, 100, 200, 100);
  group->SetBoundsCorners(CDoublePoint(700, 750), CDoublePoint(900, 850));
  CShapeObject* member = AddBox(group, 100, 50, 100, 80);
  member->SetBoundsCorners(CDoublePoint(750, 760), CDoublePoint(850, 840));
  outer->m_DblClickAction = 1;
  member->m_DblClickAction = 2;
  group->m_DblClickAction = 5;
  LinkOn(group, 2, "/bin/sh -c true");

  m_agree = false;
  DoubleClickAt(CDoublePoint(800, 800));
  ASSERT_EQ(m_confirmations.size(), 1u) << "a link that starts a program asks first";
  EXPECT_NE(m_confirmations[0].find("/bin/sh"), std::string::npos);
  EXPECT_TRUE(m_starter.calls.empty()) << "refused: nothing runs";

  m_agree = true;
  DoubleClickAt(CDoublePoint(800, 800));
  EXPECT_EQ(m_starter.calls, (std::vector<std::vector<std::string>>{{"/bin/sh", "-c", "true"}}));
  EXPECT_EQ(m_view->m_pEditedShape, nullptr);
}

TEST_F(DoubleClick, APageLinkShowsItsPageOrSelectsTheShownPagesCentralTheme) {
  const int second = AddPage();
  CDrawing* drawing = &m_document->m_Drawing;
  CShapeObject* box = AddBox(m_root, 500, 500);
  m_view->AddToSelection(box, 1, 1);
  box->m_DblClickAction = 9;
  box->SetActionTarget(drawing->GetPageId(0));

  // The shown page without a central theme: back to its start, the
  // selection kept.
  m_view->ScrollTo(40, 60, nullptr);
  ASSERT_EQ(ScrollPosition(), CPoint(40, 60));
  DoubleClickAt(CDoublePoint(500, 500));
  EXPECT_EQ(ScrollPosition(), CPoint(0, 0));
  EXPECT_TRUE(Selected(box));

  // With one, the central theme becomes the selection.
  CShapeObject* theme = AddBox(m_root, 1500, 2000);
  theme->SetElementType(1);
  DoubleClickAt(CDoublePoint(500, 500));
  EXPECT_TRUE(Selected(theme));
  EXPECT_FALSE(Selected(box));
  EXPECT_EQ(m_view->GetPageIndex(), 0);

  // A hyperlink to another page, followed by a double click: that page is
  // shown with nothing selected.
  box->m_DblClickAction = 5;
  LinkOn(box, 4, "");
  box->m_pHyperlink->m_PageId = drawing->GetPageId(second);
  DoubleClickAt(CDoublePoint(500, 500));
  EXPECT_EQ(m_view->GetPageIndex(), second);
  EXPECT_EQ(m_view->GetSelectionCount(), 0);
  EXPECT_TRUE(m_prompt.shown.empty());
}

TEST_F(DoubleClick, ALinkToAPageThatIsGoneSaysSoAndLeavesTheView) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  m_view->AddToSelection(box, 1, 1);
  for (int selector : {1, 2}) {
    SCOPED_TRACE(selector);
    m_prompt.shown.clear();
    box->SetActionTarget(4321);
    LinkOn(box, 4, "");
    box->m_pHyperlink->m_PageId = 4321;
    m_view->GoToLinkedPage(box, selector);
    ASSERT_EQ(m_prompt.shown.size(), 1u);
    EXPECT_EQ(m_prompt.shown[0].text, LoadText(IDS_PAGE_NOT_OPENED).Str());
    EXPECT_EQ(m_prompt.shown[0].caption, LoadText(IDS_WARNING).Str());
    EXPECT_EQ(m_prompt.shown[0].type, static_cast<UINT>(MB_OK | MB_ICONHAND));
    EXPECT_EQ(m_view->GetPageIndex(), 0);
    EXPECT_TRUE(Selected(box));
  }
}

TEST_F(DoubleClick, TheWindowsDoubleClickRunsTheActionAtItsPoint) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  box->m_DblClickAction = 9;
  box->SetActionTarget(4321);
  const CPoint point(m_context->PageToDevicePoint(CDoublePoint(500, 500)));
  m_driver.DoubleClick(m_view->GetSafeHwnd(), point);
  m_driver.Pump();
  EXPECT_EQ(m_prompt.Texts(), std::vector<std::string>{LoadText(IDS_PAGE_NOT_OPENED).Str()});
}

}  // namespace
