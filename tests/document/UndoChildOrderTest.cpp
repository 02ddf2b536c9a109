// The undo action that puts a topic's children back in an earlier order:
// Undo and Redo swap the orders, and a record that no longer names exactly
// the parent's children fails with the order left alone.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "tests/document/DocumentFakes.h"

namespace {

using Children = std::vector<CMapObject*>;

// A parent topic with the children a, b, c in that order, and a second
// parent, all members of one page's root.
struct OrderedTopics {
  // Sets up one page where parent, other, a, b and c are all members of the root, while a, b and c
  // are also children of parent. Membership and parenthood are separate relations, and the undo
  // record concerns only the second.
  OrderedTopics() : document(std::make_unique<CPlexarDoc>()) {
    // The unique_ptr owns the document, so it must not delete itself as well.
    document->m_bAutoDelete = FALSE;
    CDrawing& drawing = document->m_Drawing;
    // Removes any pages the new document brings along. It takes page 0 each time because the rest
    // move down, and deletes it because the drawing gives up a removed page.
    while (drawing.GetPageCount() > 0) {
      CMapPage* page = drawing.GetPage(0);
      drawing.RemovePage(page);
      delete page;
    }
    CMapPage* page = docfakes::AddPage(drawing, "P");
    root = page->GetRootGroup();
    context.SetDrawing(&drawing);
    context.SetCurrentPage(page);
    root->SetPageContext(&context);
    parent = Topic(1);
    other = Topic(1);
    a = Topic(3);
    b = Topic(3);
    c = Topic(3);
    for (CMapObject* child : {a, b, c}) parent->AddChild(child, false, nullptr);
  }

  CGroupObject* Topic(int elementType) {
    CGroupObject* topic = docfakes::AddMember(root);
    topic->SetPageContext(&context);
    topic->SetElementType(elementType);
    return topic;
  }
  // Returns a copy of the child list, so a later reordering does not alter an order already taken.
  static Children Order(const CMapObject* topic) {
    return Children(topic->m_Children.GetData(), topic->m_Children.GetData() + topic->m_Children.GetSize());
  }
  // Rewrites the list directly, with no undo record and no change to the children's parent
  // pointers.
  static void Reorder(CMapObject* topic, const Children& order) {
    topic->m_Children.RemoveAll();
    for (CMapObject* child : order) topic->m_Children.Add(child);
  }

  // Members are destroyed in reverse order, so the document goes before the context its topics
  // point to, and the prompt goes last.
  docfakes::ScriptedPrompt prompt;
  CPageContext context;
  std::unique_ptr<CPlexarDoc> document;
  CMapObject* root = nullptr;
  CMapObject* parent = nullptr;
  CMapObject* other = nullptr;
  CMapObject* a = nullptr;
  CMapObject* b = nullptr;
  CMapObject* c = nullptr;
};

TEST(ChildOrderUndo, UndoAndRedoSwapTheOrders) {
  OrderedTopics t;
  CPlexarDoc* document = t.document.get();
  CMapObject *parent = t.parent, *a = t.a, *b = t.b, *c = t.c;
  document->BeginUndoStep();
  // The action captures the order when it is made, so it must be added before the change.
  document->AddUndoAction(MakeChildOrderAction(parent));
  OrderedTopics::Reorder(parent, {c, a, b});
  ASSERT_TRUE(document->EndUndoStep()) << "the action alone commits the step";

  // The second round replays actions that the first one produced, which shows that each reverse is
  // itself complete.
  for (int round = 0; round < 2; ++round) {
    document->Undo();
    EXPECT_EQ((Children{a, b, c}), OrderedTopics::Order(parent)) << round;
    document->Redo();
    EXPECT_EQ((Children{c, a, b}), OrderedTopics::Order(parent)) << round;
  }
  EXPECT_TRUE(t.prompt.shown.empty()) << "no part of a replay failed";
  for (CMapObject* child : {a, b, c}) EXPECT_EQ(parent, child->GetParent());
}

TEST(ChildOrderUndo, ARecordThatNoLongerNamesExactlyTheChildrenChangesNothing) {
  struct Case {
    const char* name;
    // Changes the model, or the action, after the order was captured.
    void (*change)(OrderedTopics& t, CUndoAction& action);
  };
  const Case cases[] = {
      {"a child went to another parent",
       [](OrderedTopics& t, CUndoAction&) { t.other->AddChild(t.b, false, nullptr); }},
      {"a child came", [](OrderedTopics& t, CUndoAction&) { t.parent->AddChild(t.Topic(3), false, nullptr); }},
      {"a child is named twice",
       [](OrderedTopics& t, CUndoAction& action) {
         // The list a, a, c has three entries, as many as there are children, so comparing counts
         // alone would let it through.
         auto* record = static_cast<CChildOrderUndoRecord*>(action.GetRecord());
         record->m_Children = CObjectHandleList();
         for (CMapObject* child : {t.a, t.a, t.c}) record->m_Children.Add(child);
       }},
      {"a child is gone",
       [](OrderedTopics& t, CUndoAction&) {
         // The topic must leave the root before it is deleted, or the page would keep a pointer to
         // freed memory.
         for (int i = 0; i < t.root->GetMemberCount(); ++i)
           if (t.root->GetMember(i) == t.a) t.root->RemoveMember(i);
         delete t.a;
         t.a = nullptr;
       }},
  };
  for (const Case& each : cases) {
    OrderedTopics t;
    std::unique_ptr<CUndoAction> action = MakeChildOrderAction(t.parent);
    // The present order c, b, a differs from the captured a, b, c, so a record applied in spite of
    // the mismatch would show.
    t.Reorder(t.parent, {t.c, t.b, t.a});
    each.change(t, *action);
    // Taken after the change, since it is that state, not the captured one, that a refused action
    // has to leave alone.
    const Children before = t.Order(t.parent);
    EXPECT_EQ(0, t.document->ApplyUndoAction(action.get(), TRUE)) << each.name;
    EXPECT_EQ(before, t.Order(t.parent)) << each.name;
  }
}

TEST(ChildOrderUndo, TheReverseCapturesThePresentOrder) {
  OrderedTopics t;
  CPlexarDoc* document = t.document.get();
  CMapObject *parent = t.parent, *a = t.a, *b = t.b, *c = t.c;
  std::unique_ptr<CUndoAction> action = MakeChildOrderAction(parent);
  OrderedTopics::Reorder(parent, {b, c, a});
  // Must be made before the action is applied: it captures b, c, a, which applying the action
  // overwrites with a, b, c.
  std::unique_ptr<CUndoAction> reverse = document->MakeReverseAction(action.get());
  ASSERT_NE(nullptr, reverse);
  EXPECT_EQ(UndoChildOrder, reverse->GetCode());
  ASSERT_EQ(1, document->ApplyUndoAction(action.get(), TRUE));
  EXPECT_EQ((Children{a, b, c}), OrderedTopics::Order(parent));
  ASSERT_EQ(1, document->ApplyUndoAction(reverse.get(), TRUE));
  EXPECT_EQ((Children{b, c, a}), OrderedTopics::Order(parent));
}

}  // namespace
