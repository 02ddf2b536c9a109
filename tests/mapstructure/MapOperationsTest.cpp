/*
 * Checks the frame in which operations on map objects run, along with the table of branch master
 * names and the making of a document's controller. BeginOperation finds the page of the given
 * objects, makes it current, opens an undo step and shows the wait cursor; EndOperation takes all
 * that back and renumbers and redraws as its arguments ask. The two calls must come in pairs, and
 * a second begin inside an open operation is an error. Most tests drive a controller of their own
 * on a two-page document, and two recorders write into one shared log to show the order of
 * renumbering and redraw.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/Cursors.h"
#include "tests/document/DocumentFakes.h"
#include "tests/support/ShapeScene.h"

namespace {

TEST(ElementTypes, MasterTableNamesEachBranchForm) {
  EXPECT_STREQ(element_type::BranchMasterName(3), "MainBranchCurved");
  EXPECT_STREQ(element_type::BranchMasterName(21), "Relationship");
  // Not every number has a master: 19 gives null just as a number out of range does.
  EXPECT_EQ(element_type::BranchMasterName(19), nullptr);
  EXPECT_EQ(element_type::BranchMasterName(-1), nullptr);
  EXPECT_EQ(element_type::BranchMasterType("Relationship"), 21);
  EXPECT_EQ(element_type::BranchMasterType("relationship"), -1);
  // Going from type to name and back must end at the same type, so no two types may share a name.
  // Types without a name are skipped.
  for (int type = 0; type < element_type::BranchMasterCount; ++type)
    if (const char* name = element_type::BranchMasterName(type)) EXPECT_EQ(element_type::BranchMasterType(name), type);
}

// A recorder in the document's place of the controller, so that the
// renumbering a redraw asks for shows up in one log with the views' repaints.
struct NumberingLog : IMapOperations {
  void DetachTopic(CMapObject*, int) override {}
  void UpdateAutoNumbering(int record) override { log->push_back("number " + std::to_string(record)); }
  void RemoveAutoNumbering(int) override {}
  // The log belongs to the test and must be set before the first event. The view writes to the
  // same vector, which is what makes the order of the two visible.
  std::vector<std::string>* log = nullptr;
};

struct LoggingView : docfakes::RecordingMapView {
  void InvalidateView() override { log->push_back("redraw"); }
  std::vector<std::string>* log = nullptr;
};

// A document of two pages whose roots draw through one page context, the
// first page current, with a controller the test drives.
struct Scene {
  Scene() : document(std::make_unique<CPlexarDoc>()), operations(document.get()) {
    // The scene's unique_ptr owns the document, so the document must not delete itself when its
    // last view goes.
    document->m_bAutoDelete = FALSE;
    docfakes::ReplacePages(document->m_Drawing, context, 2);
  }
  ~Scene() {
    // The view is declared last and so destroyed first; the document must let go of it before
    // that.
    if (view) document->RemoveView(view.get());
  }

  CMapPage* Page(int index) { return document->m_Drawing.GetPage(index); }
  CGroupObject* Root(int index) { return static_cast<CGroupObject*>(Page(index)->GetRootGroup()); }

  template <class T>
  T* Add(CMapObject* group, T* object) {
    docfakes::AddMember(group, object);
    object->SetPageContext(&context);
    return object;
  }
  CShapeObject* AddShape(CMapObject* group) {
    auto* shape = Add(group, new CShapeObject);
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 40, 20), true);
    return shape;
  }
  void ShowIn(LoggingView* shown) {
    // The scene owns the view from here on, and the destructor takes it out of the document again.
    view.reset(shown);
    view->shown = Root(0);
    document->AddView(view.get());
  }
  // One action the document's undo can apply, so that the step is kept.
  void RecordSomething() { document->AddUndoAction(std::make_unique<CUndoAction>(129, nullptr)); }

  // Declared before the controller, which is built from this pointer; members are built in the
  // order of their declaration.
  std::unique_ptr<CPlexarDoc> document;
  CPageContext context;
  CMapOperations operations;
  std::unique_ptr<LoggingView> view;
};

TEST(MapOperations, BeginAndEndCases) {
  // An empty list: nothing at all happens.
  {
    Scene scene;
    // The count is shared by the whole process, so the checks compare with its value at the start
    // and not with zero.
    const int cursors = AfxGetWaitCursorCount();
    EXPECT_FALSE(scene.operations.BeginOperation(nullptr, 0, true));
    EXPECT_EQ(AfxGetWaitCursorCount(), cursors);
    EXPECT_FALSE(scene.document->m_Drawing.GetUndoList()->GetOpenStep() != nullptr);
    EXPECT_EQ(scene.context.GetCurrentPage(), scene.Page(0));
    EXPECT_EQ(scene.operations.GetPageContext(), nullptr);
  }
  // An object inside a group on page 1 binds the operation to page 1; the
  // end shows page 0 again, closes the step and takes the cursor off.
  {
    Scene scene;
    // The shape lies one level below the root, so its page has to be found through the enclosing
    // group.
    auto* group = scene.Add(scene.Root(1), new CGroupObject);
    CMapObject* inner = scene.AddShape(group);
    const int cursors = AfxGetWaitCursorCount();
    CMapObject* list[] = {inner};
    ASSERT_TRUE(scene.operations.BeginOperation(list, 1, true));
    EXPECT_EQ(AfxGetWaitCursorCount(), cursors + 1);
    EXPECT_EQ(scene.context.GetCurrentPage(), scene.Page(1));
    EXPECT_EQ(scene.operations.GetPageContext(), &scene.context);
    EXPECT_TRUE(scene.document->m_Drawing.GetUndoList()->GetOpenStep() != nullptr);
    // Without a recorded action the step would be dropped at the end and the document would not
    // count as modified, as the next case shows.
    scene.RecordSomething();
    scene.operations.EndOperation(0, 0, 0);
    EXPECT_EQ(scene.context.GetCurrentPage(), scene.Page(0));
    EXPECT_EQ(scene.operations.GetPageContext(), nullptr);
    EXPECT_FALSE(scene.document->m_Drawing.GetUndoList()->GetOpenStep() != nullptr);
    EXPECT_TRUE(scene.document->IsModified());
    EXPECT_EQ(AfxGetWaitCursorCount(), cursors);
  }
  // An operation that records nothing leaves no step and no modified mark.
  {
    Scene scene;
    CMapObject* shape = scene.AddShape(scene.Root(0));
    CMapObject* list[] = {shape};
    ASSERT_TRUE(scene.operations.BeginOperation(list, 1, true));
    scene.operations.EndOperation(1, 0, 1);
    EXPECT_FALSE(scene.document->IsModified());
    EXPECT_EQ(scene.document->m_Drawing.GetUndoList()->GetSize(), 0);
  }
}

TEST(MapOperations, EndRenumbersBeforeTheRedrawOnlyWhenNumberingIsOnAndAsked) {
  struct Case {
    bool numbering;
    int refreshNumbering;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {true, 1, {"number 0", "redraw"}},
      {true, 0, {"redraw"}},
      {false, 1, {"redraw"}},
  };
  for (const Case& c : cases) {
    Scene scene;
    std::vector<std::string> log;
    NumberingLog numbering;
    numbering.log = &log;
    // The recorder takes the controller's place in the document, while the operation is run by the
    // scene's own controller, so the renumbering must go through the document to be logged.
    scene.document->SetMapOperations(&numbering);
    auto* view = new LoggingView;
    view->log = &log;
    scene.ShowIn(view);
    scene.document->m_Drawing.SetAutoNumbering(c.numbering);
    CMapObject* shape = scene.AddShape(scene.Root(0));
    CMapObject* list[] = {shape};
    ASSERT_TRUE(scene.operations.BeginOperation(list, 1, true));
    scene.operations.EndOperation(1, 0, c.refreshNumbering);
    EXPECT_EQ(log, c.expected) << "numbering " << c.numbering << ", refresh " << c.refreshNumbering;
    // The recorder is destroyed before the scene, so the document must not keep pointing to it.
    scene.document->SetMapOperations(nullptr);
  }
}

TEST(MapOperations, NestedBeginIsAProgrammingError) {
  Scene scene;
  CMapObject* shape = scene.AddShape(scene.Root(1));
  CMapObject* list[] = {shape};
  ASSERT_TRUE(scene.operations.BeginOperation(list, 1, true));
  // In a debug build the second begin runs in a child process, which must die with this message;
  // the first operation stays open here and is closed below. In a release build the statement
  // simply runs.
  EXPECT_DEBUG_DEATH(scene.operations.BeginOperation(list, 1, true), "inside another");
  scene.operations.EndOperation(0, 0, 0);
}

TEST(MapOperations, DocumentsMakeTheirControllerOnceRegistered) {
  CMapOperations::RegisterWithDocuments();
  auto document = std::make_unique<CPlexarDoc>();
  document->m_bAutoDelete = FALSE;
  CMapOperations* operations = CMapOperations::Of(document.get());
  ASSERT_NE(operations, nullptr);
  EXPECT_EQ(operations->GetDocument(), document.get());
  EXPECT_EQ(document->m_Drawing.GetMapOperations(), operations);
  // The factory is shared by all documents, so it is taken away again; otherwise documents made by
  // later tests would get a controller too.
  CPlexarDoc::SetMapOperationsFactory(nullptr);
}

}  // namespace
