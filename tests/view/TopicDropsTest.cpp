// Dropping objects onto topics, thinning a list of objects about to move,
// clearing a page and the Branch Levels submenu, on topics grown from the
// real Branches masters in a real map window.
#include <gtest/gtest.h>

#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/menus/CMenu.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/support/ShapeScene.h"
#include "tests/support/TreePaths.h"
#include "tests/view/MapViewFixture.h"
#include "document/CPlexarDoc.h"
#include "core/IFormulaTextBlock.h"
#include "core/ToolsAndDragModes.h"
#include "view/mapview/CPlexarView.h"

namespace {

// The element type one test gives a box to see that a drop leaves it alone. A box that does get
// attached to a topic changes from type 0 to 24 instead.
constexpr int kLegend = 23;

// Each test starts with an open map view, the root group of the first page, and one CMapOperations
// that document and view share. Topics are not there yet: a test that needs them calls GrowTopics
// first, and until then the topic pointers are null.
class TopicDrops : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    m_root = BindFirstPage(m_context);
    ASSERT_NE(m_root, nullptr);
    // The fixture owns this object. The document and the view only hold its pointer, so both have
    // to be given it here and have it taken away again in TearDown.
    m_ops = new CMapOperations(m_document);
    m_document->SetMapOperations(m_ops);
    m_view->m_pMapOperations = m_ops;
  }
  void TearDown() override {
    // Order matters: the selection and the drop target go first, then both pointers to m_ops are
    // cleared before it is deleted, and only then does the base class take down the document and
    // view. Deleting earlier would leave them with a dangling pointer.
    m_view->ClearSelection(-1);
    m_view->m_DropTarget = nullptr;
    m_view->m_pMapOperations = nullptr;
    m_document->SetMapOperations(nullptr);
    delete m_ops;
    MapViewFixture::TearDown();
  }

  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }

  CShapeObject* AddBox(double x, double y, double w = 40, double h = 20) {
    CShapeObject* box = PlaceMember(m_root, new CShapeObject, x, y, w, h);
    shape_scene::AddSection(box, shape_scene::Rectangle(0, 0, w, h), true);
    // The box sits directly in the root group, so its world transform is taken from the root's
    // frame. It is set before the geometry and the shadow rectangle are computed.
    const CPointTransform frame = m_root->GetLocalFrame();
    box->SetWorldTransform(&frame);
    box->UpdateGeometry();
    box->ComputeShadowRect();
    return box;
  }

  // A central theme with two main topics, the first with a sub-topic.
  void GrowTopics() {
    ASSERT_TRUE(m_masters.Loaded());
    // This plain box is only a starting point. The first AddTopic call turns it into the central
    // theme, so the pointer is fetched again below from the first topic's parent.
    m_theme = AddBox(500, 400);
    m_first = m_ops->AddTopic(m_theme, 1);
    ASSERT_NE(m_first, nullptr);
    m_second = m_ops->AddTopic(m_theme, 1);
    ASSERT_NE(m_second, nullptr);
    m_sub = m_ops->AddTopic(m_first, 1);
    ASSERT_NE(m_sub, nullptr);
    // The box became the central theme through an object that stands for it.
    m_theme = m_first->GetParent();
    ASSERT_NE(m_theme, nullptr);
    ASSERT_EQ(m_sub->GetParent(), m_first);
    m_view->ClearSelection(-1);
  }

  // Copies the list into a vector, so that one comparison checks the members, their number and
  // their order.
  static std::vector<CMapObject*> Items(const CMapObjectArray& list) {
    std::vector<CMapObject*> items;
    for (int i = 0; i < list.GetSize(); ++i) items.push_back(list[i]);
    return items;
  }
  // Gives null for a topic without children. The reference is to the list ArrangeChildren hands
  // back, so a size that must outlast a drop has to be copied, as the central theme test does.
  static CMapObject* LastChild(CMapObject* topic) {
    CMapObjectArray& children = topic->ArrangeChildren(false);
    return children.GetSize() > 0 ? children[children.GetSize() - 1] : nullptr;
  }

  // Drops list onto target as one undo step, as the end of a move does.
  void Drop(CMapObject* target, CMapObjectArray& list) {
    // DropOntoTopic takes no target argument and reads it from the view, so it must be set first.
    // The list works both ways: after the call it holds what the drop left in it, which the tests
    // check.
    m_view->m_DropTarget = target;
    m_document->BeginUndoStep();
    m_view->DropOntoTopic(list);
    m_document->EndUndoStep();
  }

  static std::vector<CString> MenuTexts(CMenu& menu) {
    std::vector<CString> texts;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      CString text;
      menu.GetMenuString(i, text, MF_BYPOSITION);
      texts.push_back(text);
    }
    return texts;
  }

  branch_masters::BranchMasters m_masters;
  CPageContext* m_context = nullptr;
  CGroupObject* m_root = nullptr;
  CMapOperations* m_ops = nullptr;
  CMapObject* m_theme = nullptr;
  CMapObject* m_first = nullptr;
  CMapObject* m_second = nullptr;
  CMapObject* m_sub = nullptr;
};

TEST_F(TopicDrops, NestedObjectsLeaveTheListTheirAncestorsMoveThemWith) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  CShapeObject* rectangle = AddBox(100, 100);
  CMapObjectArray list;
  // The cast is needed because a braced list in a range for must have a single element type, and
  // the rectangle is a CShapeObject pointer.
  for (CMapObject* object : {m_theme, m_first, m_sub, static_cast<CMapObject*>(rectangle)})
    list.Add(object);
  RemoveNestedObjects(list);
  // The first topic and its sub-topic both go because the theme above them is listed. The
  // rectangle has no listed ancestor and stays, and the remaining order is kept.
  EXPECT_EQ(Items(list), (std::vector<CMapObject*>{m_theme, rectangle}));

  // An attached object goes with the topic it hangs on.
  CShapeObject* note = AddBox(200, 100);
  note->SetAttachedTo(m_second, false);
  list.RemoveAll();
  // The note is listed ahead of its topic, so the result cannot depend on the carrier having been
  // met first.
  list.Add(note);
  list.Add(m_second);
  RemoveNestedObjects(list);
  EXPECT_EQ(Items(list), (std::vector<CMapObject*>{m_second}));
  note->SetAttachedTo(nullptr, false);
}

TEST_F(TopicDrops, AParentRingFromADamagedFileEndsTheWalk) {
  CShapeObject* a = AddBox(100, 100);
  CShapeObject* b = AddBox(200, 100);
  CShapeObject* c = AddBox(300, 100);
  // The parent pointers are set directly to close the ring a, b, a. With only a listed, a walk up
  // from a comes back to a itself, which must neither loop forever nor count as a listed ancestor.
  a->m_pParent = b;
  b->m_pParent = a;
  CMapObjectArray list;
  list.Add(a);
  list.Add(c);
  RemoveNestedObjects(list);
  EXPECT_EQ(Items(list), (std::vector<CMapObject*>{a, c}));
  // Both members of the ring moved together: neither carries the other,
  // so both stay rather than none.
  list.Add(b);
  RemoveNestedObjects(list);
  EXPECT_EQ(Items(list), (std::vector<CMapObject*>{a, c, b}));
  // The ring is opened again so that teardown does not meet it.
  a->m_pParent = nullptr;
  b->m_pParent = nullptr;
}

// A chain of parents longer than any map's depth still carries its bottom
// with its top, and an unlisted middle carries nothing.
TEST_F(TopicDrops, ADeepChainOfParentsCarriesItsBottomWithItsTop) {
  std::vector<CShapeObject*> chain;
  for (int i = 0; i < 70; ++i) {
    chain.push_back(AddBox(100 + i, 100));
    // Each box has the one before it as parent, so the last box, index 69, reaches the first after
    // 69 steps up.
    if (i > 0) chain[static_cast<size_t>(i)]->m_pParent = chain[static_cast<size_t>(i - 1)];
  }
  CShapeObject* loose = AddBox(300, 300);
  CMapObjectArray list;
  // The bottom is listed first and the top last, with an unrelated box between them. Only the
  // bottom may go, and the other two keep their order.
  list.Add(chain.back());
  list.Add(loose);
  list.Add(chain.front());
  RemoveNestedObjects(list);
  EXPECT_EQ(Items(list), (std::vector<CMapObject*>{loose, chain.front()}));
  list.RemoveAll();
  list.Add(chain.back());
  // Box 60 is nine steps above box 69. The boxes between them are not listed, yet the walk has to
  // pass through them to find the carrier.
  list.Add(chain[60]);
  RemoveNestedObjects(list);
  EXPECT_EQ(Items(list), (std::vector<CMapObject*>{chain[60]}));
  for (CShapeObject* box : chain) box->m_pParent = nullptr;
}

TEST_F(TopicDrops, ATopicAndARectangleDroppedOnABranchTopicBecomeItsChildAndItsAttachment) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  CShapeObject* rectangle = AddBox(100, 700, 30, 10);
  // Position before the drop, compared again after the undo.
  const CDoublePoint before(rectangle->m_Cells.OriginX.GetValue(), rectangle->m_Cells.OriginY.GetValue());
  const INT_PTR steps = Undo()->GetSize();
  CMapObjectArray list;
  list.Add(m_sub);
  list.Add(rectangle);
  Drop(m_second, list);

  EXPECT_EQ(m_sub->GetParent(), m_second);
  EXPECT_EQ(LastChild(m_second), m_sub);
  EXPECT_EQ(Items(list), (std::vector<CMapObject*>{m_second})) << "the re-laid topic stands for the drop";
  EXPECT_EQ(rectangle->GetElementType(), 24);
  EXPECT_EQ(rectangle->m_pAttachedTo, m_second);
  // The new parent and the new attachment together add exactly one step, which is why the single
  // Undo below can take both back.
  EXPECT_EQ(Undo()->GetSize(), steps + 1);

  // Beside the topic's box, on the side away from the theme, tops aligned.
  CDoubleRect box;
  m_second->GetBranchGeometry(box);
  const CControlRow* start = m_second->GetControlRow(0);
  const CControlRow* end = m_second->GetControlRow(1);
  // The control rows give the branch's direction. With a start at x 0 and an end at x -50 it runs
  // left, and the rectangle's right edge must then meet the box's left edge.
  const bool runsLeft = start->X.GetValue() > end->X.GetValue();
  // The two corners come in no promised order, so the edges are found with min and max. The top
  // edge is the larger y.
  const CDoublePoint* a = rectangle->GetBoundsCorner1();
  const CDoublePoint* b = rectangle->GetBoundsCorner2();
  if (runsLeft)
    EXPECT_NEAR(std::max(a->x, b->x), box.left, 1e-6);
  else
    EXPECT_NEAR(std::min(a->x, b->x), box.right, 1e-6);
  EXPECT_NEAR(std::max(a->y, b->y), box.top, 1e-6);

  m_document->Undo();
  EXPECT_EQ(m_sub->GetParent(), m_first);
  EXPECT_EQ(rectangle->GetElementType(), 0);
  EXPECT_EQ(rectangle->m_pAttachedTo, nullptr);
  EXPECT_NEAR(rectangle->m_Cells.OriginX.GetValue(), before.x, 1e-6);
  EXPECT_NEAR(rectangle->m_Cells.OriginY.GetValue(), before.y, 1e-6);
}

TEST_F(TopicDrops, TopicsDroppedOnTheirParentOrTheirOwnSubtreeStayWhereTheyAre) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  struct Case {
    const char* name;
    CMapObject* topic;
    CMapObject* target;
  };
  const Case cases[] = {
      {"onto its parent", m_sub, m_first},
      {"onto its own child", m_first, m_sub},
      {"onto itself", m_first, m_first},
  };
  for (const Case& c : cases) {
    // Read anew for each case, since the topic differs between cases.
    CMapObject* parent = c.topic->GetParent();
    CMapObjectArray list;
    list.Add(c.topic);
    Drop(c.target, list);
    EXPECT_EQ(c.topic->GetParent(), parent) << c.name;
    // Guards against a loop in the tree: had the first topic gone under its own child, the
    // sub-topic would now be its ancestor.
    EXPECT_FALSE(m_sub->IsAncestorOf(m_first)) << c.name;
    // Nothing moved: no re-layout, so the list is not replaced by the target.
    if (c.target != c.topic) {
      // Either an emptied list or one that still starts with the topic is accepted. The size is
      // tested first so that an empty list is not indexed.
      EXPECT_TRUE(list.GetSize() == 0 || list[0] != c.target) << c.name;
    }
  }
}

TEST_F(TopicDrops, GuidesLegendsAndObjectsDroppedOnTheCentralThemeStayFree) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  CShapeObject* legend = AddBox(100, 700);
  legend->SetElementType(kLegend);
  CShapeObject* rectangle = AddBox(150, 700);
  const double legendX = legend->m_Cells.OriginX.GetValue();
  const double rectangleX = rectangle->m_Cells.OriginX.GetValue();

  CMapObjectArray list;
  list.Add(legend);
  // The same kind of target takes a plain rectangle in the test above, so here it is the element
  // type that keeps the box free.
  Drop(m_second, list);
  // The box leaves the list although it neither moved nor became attached.
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(legend->GetElementType(), kLegend);
  EXPECT_EQ(legend->m_pAttachedTo, nullptr);
  EXPECT_EQ(legend->m_Cells.OriginX.GetValue(), legendX);

  // The central theme takes topics (a sub-topic in the form of a main
  // branch, so through the object that stands for it) but attaches nothing.
  const int themeChildren = m_theme->ArrangeChildren(false).GetSize();
  list.RemoveAll();
  list.Add(m_sub);
  list.Add(rectangle);
  Drop(m_theme, list);
  // The children are counted rather than searched for the old sub-topic pointer, as another object
  // may stand for it now.
  EXPECT_EQ(m_theme->ArrangeChildren(false).GetSize(), themeChildren + 1);
  EXPECT_EQ(m_first->ArrangeChildren(false).GetSize(), 0);
  EXPECT_EQ(Items(list), (std::vector<CMapObject*>{m_theme}));
  EXPECT_EQ(rectangle->GetElementType(), 0);
  EXPECT_EQ(rectangle->m_Cells.OriginX.GetValue(), rectangleX);
}

TEST_F(TopicDrops, TheBranchLevelsMenuFollowsTheDeepestTopic) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_VIEW_ALL_BRANCHES, "All"));
  EXPECT_EQ(m_view->GetDeepestLevel(), 0);
  m_view->BuildLevelMenu(&menu);
  // The item already in the menu stays in front and the built entries follow it. With no topics
  // there is just one of them.
  EXPECT_EQ(MenuTexts(menu), (std::vector<CString>{"All", "No levels"}));
  EXPECT_EQ(menu.GetMenuItemID(1), ID_VIEW_ALL_BRANCHES + 1);

  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  // This topic is three steps below the theme: first topic, sub-topic, then this one. The deepest
  // level is therefore 3, while the menu offers levels only up to 2.
  ASSERT_NE(m_ops->AddTopic(m_sub, 1), nullptr);
  m_view->ClearSelection(-1);
  EXPECT_EQ(m_view->GetDeepestLevel(), 3);
  CMapPage* page = m_document->m_Drawing.GetPage(0);
  // A limit of 5 is beyond the deepest level of 3, so building the menu has to reset it to -1. The
  // limit of 2 set further down is within range and must survive.
  page->SetTopicLevelLimit(5);
  // The same menu is filled a second time. Entries from the earlier build must be replaced, or "No
  // levels" would appear twice.
  m_view->BuildLevelMenu(&menu);
  EXPECT_EQ(MenuTexts(menu), (std::vector<CString>{"All", "No levels", "Level 1", "Level 2"}));
  // The command IDs run on without gaps from the "All" item, so an item's position is also its
  // offset from the first ID.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(menu.GetMenuItemID(i), ID_VIEW_ALL_BRANCHES + static_cast<UINT>(i));
  EXPECT_EQ(page->GetTopicLevelLimit(), -1) << "deeper than the page now goes";
  page->SetTopicLevelLimit(2);
  m_view->BuildLevelMenu(&menu);
  EXPECT_EQ(menu.GetMenuItemCount(), 4u);
  EXPECT_EQ(page->GetTopicLevelLimit(), 2);
}

TEST_F(TopicDrops, ClearingThePageKeepsLockedObjectsAndLeavesNoHistoryToUndo) {
  CShapeObject* locked = AddBox(100, 100);
  locked->SetLockDelete(1);
  CShapeObject* plain = AddBox(300, 100);
  // Gives each box a line weight of 7 in an undo step of its own, so there are two steps of
  // history for ClearPage to discard.
  for (CShapeObject* each : {locked, plain}) {
    m_document->BeginUndoStep();
    CUndoAction change(UndoLineWeight, each, 7);
    m_document->ApplyUndoAction(&change, FALSE);
    ASSERT_TRUE(m_document->EndUndoStep());
  }
  ASSERT_EQ(Undo()->GetSize(), 2);

  m_view->ClearPage();
  ASSERT_EQ(m_root->GetMemberCount(), 1);
  EXPECT_EQ(m_root->GetMember(0), locked);
  EXPECT_EQ(Undo()->GetSize(), 0);
  // With the history empty this must change nothing: the locked box keeps weight 7 and the deleted
  // box does not return.
  m_document->Undo();
  EXPECT_EQ(locked->m_LineWeight, 7);
  EXPECT_EQ(m_root->GetMemberCount(), 1);
}

}  // namespace

// A map read from a file: every member's formulas are compiled when its
// page is laid out, so a moved topic's branch still starts at its parent
// and the central theme's size follows its text.
TEST_F(MapViewFixture, AMovedTopicOfAMapReadFromAFileKeepsItsBranchAtItsParent) {
  auto* document = static_cast<CPlexarDoc*>(m_template->OpenDocumentFile((treepaths::TestData() + "/maps/three-topics.pxd").c_str()));
  ASSERT_NE(document, nullptr);
  CPlexarView* view = ViewOf(document);
  ASSERT_NE(view, nullptr);
  CPageContext* context = view->GetPageContext();
  CGroupObject* root = view->m_pRootGroup;
  ASSERT_NE(root, nullptr);
  CMapObject* topic = nullptr;
  for (int i = 0; i < root->GetMemberCount() && topic == nullptr; ++i)
    if (root->GetMember(i)->IsBranchTopic()) topic = root->GetMember(i);
  ASSERT_NE(topic, nullptr);
  CMapObject* theme = topic->GetParent();
  ASSERT_NE(theme, nullptr);

  IFormulaTextBlock* text = theme->GetTextBlock(0);
  ASSERT_NE(text, nullptr);
  CCell* width = text->GetFormulaCell(TextBlockCell::TextWidth);
  // The width as the layout left it. Forcing an evaluation must give the same number, which shows
  // the formula was already in effect and not just a stored value.
  const double laidOut = width->GetDouble();
  width->ForceEvaluate();
  EXPECT_DOUBLE_EQ(width->GetDouble(), laidOut) << "the theme's width already follows its text";
  // The text sits in the middle of its box, its pin following the new
  // width rather than the one the file stored.
  EXPECT_DOUBLE_EQ(width->GetDouble() / 2, text->GetFormulaCell(TextBlockCell::TextPinX)->GetDouble());
  EXPECT_DOUBLE_EQ(theme->m_Cells.Width.GetValue() / 2, text->GetFormulaCell(TextBlockCell::TextOriginX)->GetDouble());

  // Both lambdas read the rows when called, so after the drag they give the new positions. Topic
  // and theme have their own local frames, so the points can only be compared in world
  // coordinates.
  const auto branchStart = [&] {
    const CControlRow* start = topic->GetControlRow(0);
    CDoublePoint world;
    topic->LocalToWorld(&world, CDoublePoint(start->X.GetValue(), start->Y.GetValue()));
    return world;
  };
  const auto parentPoint = [&] {
    const CConnectionPointRow* point = theme->GetConnectionPoint(theme->GetBranchConnectionPoint());
    CDoublePoint world;
    theme->LocalToWorld(&world, CDoublePoint(point->X.GetValue(), point->Y.GetValue()));
    return world;
  };
  // A move drag of the topic alone, far away from its parent.
  view->m_snapOptions[0] = 0;
  CDoublePoint low;
  CDoublePoint high;
  topic->GetBounds(low, high);
  const CDoublePoint at((low.x + high.x) / 2, (low.y + high.y) / 2);
  view->AddToSelection(topic, 1, 1);
  view->m_pHitObject = topic;
  // The drag state a button press would leave is filled in by hand. All the points start at the
  // topic's centre, so the movement is measured from there.
  view->m_ptDragStart = view->m_ptSavedStart = view->m_ptDragCur = view->m_ptDragPrev = at;
  view->m_ptPointer = view->m_ptSavedPrev = at;
  view->m_Moved = 0;
  view->m_FeedbackUndrawn = 1;
  context->SetDragMode(DragMovePending);
  document->BeginUndoStep();
  for (int i = 1; i <= 3; ++i) {
    // The previous points must be moved up before each step, while the current ones still hold the
    // last position.
    view->m_ptDragPrev = view->m_ptDragCur;
    view->m_ptSavedPrev = view->m_ptPointer;
    // The last step, with i at 3, puts the pointer 600 to the right of the start and 900 below it
    // in y.
    view->TrackDrag(0, CDoublePoint(at.x + 200 * i, at.y - 300 * i), TRUE);
  }
  int redraw = 0;
  view->m_nDragFlags = 0;
  // Finishes the move inside the undo step opened before tracking, using the offset the tracking
  // has applied.
  EXPECT_TRUE(view->FinishMoveDrag(view->m_ptMoveApplied, &redraw));
  document->EndUndoStep();
  context->SetDragMode(DragNone);
  view->m_pHitObject = nullptr;

  topic->GetBounds(low, high);
  // The pointer went 600 across, so the bound of 500 proves a real move without demanding an exact
  // distance.
  EXPECT_GT((low.x + high.x) / 2 - at.x, 500.0) << "the topic moved";
  EXPECT_EQ(topic->GetParent(), theme);
  EXPECT_NEAR(branchStart().x, parentPoint().x, 1e-6);
  EXPECT_NEAR(branchStart().y, parentPoint().y, 1e-6);
}
