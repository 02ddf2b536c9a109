// What a drag carries: the kind of the single selection and the drag object
// the move takes along.
#include <gtest/gtest.h>

#include <optional>

#include "core/CPageContext.h"
#include "core/PathsAndLinks.h"
#include "objects/guide/CGuideObject.h"
#include "objects/shape/CShapeObject.h"
#include "tests/view/MapViewFixture.h"

namespace {

// Gives the same answer to each query, so an item counts as picked for as long as this object is
// set. Having no picked item is expressed by passing null to SetLibrarySelection.
class PickedLibraryItem : public ILibrarySelection {
 public:
  explicit PickedLibraryItem(bool twoDimensional) : m_info{twoDimensional, 0} {}
  std::optional<LibraryTemplateInfo> SelectedTemplate() const override { return m_info; }

 private:
  LibraryTemplateInfo m_info;
};

class DragObject : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    m_root = BindFirstPage(m_context);
    ASSERT_NE(m_root, nullptr);
  }
  // The library selection is reset first because the first test ends with its local item still
  // set, and that item is gone by now. The drag group is deleted before the base teardown, while
  // the view that refers to it can still be asked.
  void TearDown() override {
    SetLibrarySelection(nullptr);
    ReleaseDragGroup();
    MapViewFixture::TearDown();
  }

  CShapeObject* Box(double x) { return PlaceMember(m_root, new CShapeObject, x, 100, 50, 50); }
  CShapeObject* Line(double x) {
    CShapeObject* line = PlaceMember(m_root, new CShapeObject, x, 300, 50, 0);
    line->m_Is2D = 0;
    return line;
  }
  CGuideObject* Guide(double y) {
    auto* guide = new CGuideObject(m_root, CDoublePoint(0, y), 1);
    m_root->AddChild(guide);
    guide->SetGroup(m_root);
    guide->SetPageContext(m_context);
    return guide;
  }
  void Select(CMapObject* object) { m_view->AddToSelection(object, 0, 1); }
  // As the drag code ends a drag: the temporary group goes, the objects it
  // listed stay.
  void ReleaseDragGroup() {
    // m_pDragObject is a temporary group only while m_bOwnDragObject is set; otherwise it can be
    // an object of the page, such as a single selected box, which must not be deleted here.
    // Resetting both makes a second call do nothing, which TearDown relies on when a test has
    // already released the group.
    if (m_view != nullptr && m_view->m_bOwnDragObject != 0) {
      delete m_view->m_pDragObject;
      m_view->m_pDragObject = nullptr;
      m_view->m_bOwnDragObject = 0;
    }
  }

  CPageContext* m_context = nullptr;
  CGroupObject* m_root = nullptr;
};

TEST_F(DragObject, TheKindOfTheSelection) {
  CShapeObject* box = Box(0);
  CShapeObject* line = Line(100);
  CShapeObject* line2 = Line(200);
  CGuideObject* guide = Guide(500);
  m_document->m_Drawing.m_GuideGlue = 1;
  const PickedLibraryItem flat(false);
  const PickedLibraryItem solid(true);
  // Kind 0 means nothing that counts, 1 a single line, 2 a box or several objects. A guide with a
  // line gives 1 because the guide is left out, while two lines give 2 although one alone gives 1.
  // A library item overrides the selection: the flat one gives 1 even over a box.
  struct Case {
    const char* name;
    std::vector<CMapObject*> selected;
    const ILibrarySelection* library;
    int kind;
  } cases[] = {
      {"nothing", {}, nullptr, 0},
      {"one box", {box}, nullptr, 2},
      {"one line", {line}, nullptr, 1},
      {"two lines", {line, line2}, nullptr, 2},
      {"a guide does not count", {guide, line}, nullptr, 1},
      {"guides only", {guide}, nullptr, 0},
      {"a flat library item over a box", {box}, &flat, 1},
      {"a solid library item over lines", {line}, &solid, 2},
      {"a library item over nothing", {}, &flat, 1},
  };
  for (const Case& c : cases) {
    m_view->ClearSelection(-1);
    for (CMapObject* object : c.selected) Select(object);
    SetLibrarySelection(c.library);
    EXPECT_EQ(m_view->GetSingleSelectionKind(0), c.kind) << c.name;
  }
  SetLibrarySelection(nullptr);

  // Asked about the drag object, the selection does not count.
  m_view->ClearSelection(-1);
  // The line stays selected from here on and would give 1 by itself, so the 0 for a null drag
  // object and the 2 for the box can only come from m_pDragObject.
  Select(line);
  m_view->m_pDragObject = nullptr;
  EXPECT_EQ(m_view->GetSingleSelectionKind(1), 0);
  m_view->m_pDragObject = box;
  EXPECT_EQ(m_view->GetSingleSelectionKind(1), 2);
  m_view->m_pDragObject = line;
  EXPECT_EQ(m_view->GetSingleSelectionKind(1), 1);
  SetLibrarySelection(&solid);
  EXPECT_EQ(m_view->GetSingleSelectionKind(1), 2) << "the library item decides first";
}

TEST_F(DragObject, OneObjectIsCarriedItselfAndSeveralInATemporaryGroupInPageOrder) {
  CShapeObject* first = Box(0);
  CShapeObject* second = Box(100);
  CShapeObject* third = Box(200);
  CGuideObject* guide = Guide(500);
  m_document->m_Drawing.m_GuideGlue = 1;

  Select(second);
  EXPECT_EQ(m_view->MakeDragObject(), 1);
  EXPECT_EQ(m_view->m_pDragObject, second);
  EXPECT_EQ(m_view->m_bOwnDragObject, 0);

  // These join the second box, which is still selected, in an order that differs from the page's,
  // so the group's order checked below cannot come from the order of selecting.
  Select(guide);
  Select(third);
  Select(first);
  EXPECT_EQ(m_view->MakeDragObject(), 1);
  ASSERT_EQ(m_view->m_bOwnDragObject, 1);
  auto* group = static_cast<CGroupObject*>(m_view->m_pDragObject);
  ASSERT_EQ(group->GetMemberCount(), 3) << "no guide";
  EXPECT_EQ(group->GetMember(0), first);
  EXPECT_EQ(group->GetMember(1), second);
  EXPECT_EQ(group->GetMember(2), third);
  for (CShapeObject* member : {first, second, third}) EXPECT_EQ(member->GetOwningGroup(), m_root);
  ReleaseDragGroup();
  ASSERT_EQ(m_root->GetMemberCount(), 4);
  EXPECT_EQ(m_root->GetMember(2), third) << "the page keeps what the drag carried";
  EXPECT_EQ(third->GetOwningGroup(), m_root);

  // Guides alone carry nothing and leave the previous drag object.
  m_view->ClearSelection(-1);
  Select(guide);
  // Set by hand while m_bOwnDragObject is 0 after the release above, so TearDown leaves this page
  // object alone.
  m_view->m_pDragObject = third;
  EXPECT_EQ(m_view->MakeDragObject(), 0);
  EXPECT_EQ(m_view->m_pDragObject, third);
}

TEST_F(DragObject, ATopicWithTheConnectorGluedToItIsDraggedAloneWhileTheModeValueIsOn) {
  CShapeObject* other = Box(300);
  CShapeObject* connector = Line(100);
  CShapeObject* topic = Box(0);
  connector->m_pGluedBegin = topic;
  connector->m_pGluedEnd = other;
  connector->m_ConnectTypeBegin = 1;
  connector->m_ConnectTypeEnd = 1;
  Select(topic);
  Select(connector);

  m_context->SetModeValue(1);
  EXPECT_EQ(m_view->MakeDragObject(), 1);
  EXPECT_EQ(m_view->m_pDragObject, topic);
  EXPECT_EQ(m_view->m_bOwnDragObject, 0);

  // Glued at one end only, or with the mode value off, both are carried.
  struct Case {
    // The pair 0, 1 keeps both ends glued with the mode value off. The pair 1, 0 keeps it on but
    // clears the end's connect type, while m_pGluedEnd still points to the other box: the pointer
    // alone does not count as glue.
    int modeValue;
    int typeEnd;
  } cases[] = {{0, 1}, {1, 0}};
  for (const Case& c : cases) {
    m_context->SetModeValue(c.modeValue);
    connector->m_ConnectTypeEnd = c.typeEnd;
    EXPECT_EQ(m_view->MakeDragObject(), 1);
    EXPECT_EQ(m_view->m_bOwnDragObject, 1) << c.modeValue << " " << c.typeEnd;
    EXPECT_EQ(m_view->m_pDragObject->GetMemberCount(), 2);
    ReleaseDragGroup();
  }
  connector->m_pGluedBegin = nullptr;
  connector->m_pGluedEnd = nullptr;
}

}  // namespace
