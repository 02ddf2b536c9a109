// A page laid out once for its first use, and the methods the document
// answers through its dispatch table.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/DocumentFixture.h"

namespace {

using namespace docfakes;

// ---- Preparing a page ----

TEST_F(DocumentTest, APagePreparedOnceIsOnlyBoundAgainLater) {
  FakeApplication application;
  FakeFontBox box;
  box.items = {{"Arial", 0, 0}};
  application.fontBox = &box;
  CPlexarDoc& document = *NewDocument();
  ASSERT_TRUE(document.OnNewDocument());
  CMapPage* page = document.m_Drawing.GetPage(0);
  ASSERT_NE(page, nullptr);
  // A new map's empty page needs no laying out; this one stands for a page
  // read from a file.
  EXPECT_TRUE(page->IsPrepared());
  // OnNewDocument leaves the flag set, as the check above shows. Clearing it sends the first
  // PreparePage below down its first-use path.
  page->SetPrepared(false);
  CMapObject* root = page->GetRootGroup();

  // The shape is made under a context of its own, so finding the shape bound to another one later
  // shows that PreparePage did the binding.
  CPageContext building;
  building.SetDrawing(&document.m_Drawing);
  building.SetCurrentPage(page);
  root->SetPageContext(&building);
  auto* shape = AddMember(root, new CShapeObject(root, CDoublePoint(0, 0)));
  shape->m_TextBlock->TheText.SetText("A text much wider than its shape");
  // At 10 by 10 the box is far too small for its text, so any refit to the text would show as a
  // changed Width.
  shape->m_Cells.Width.SetDouble(10);
  shape->m_Cells.Height.SetDouble(10);
  building.SetCurrentPage(nullptr);

  CPageContext* current = CPageContext::GetCurrent();
  // A page other than the one prepared. If PreparePage left its own page in the context, the
  // GetCurrentPage check below would see the difference.
  CMapPage elsewhere;
  CPageContext first;
  first.SetDrawing(&document.m_Drawing);
  first.SetCurrentPage(&elsewhere);
  EXPECT_EQ(document.PreparePage(page, &first), &first);
  EXPECT_TRUE(page->IsPrepared());
  EXPECT_EQ(shape->GetPageContext(), &first);
  // A box shows as it was saved, even when its text is wider: refitting it
  // at every open made a reopened map differ from the one saved.
  EXPECT_DOUBLE_EQ(shape->m_Cells.Width.GetValue(), 10.0);
  // The context shows the page it showed before, and the process-wide
  // context is the one that was current.
  EXPECT_EQ(first.GetCurrentPage(), &elsewhere);
  EXPECT_EQ(CPageContext::GetCurrent(), current);

  shape->m_Cells.Width.SetDouble(10);
  CPageContext second;
  second.SetDrawing(&document.m_Drawing);
  // The page now counts as prepared, so this call covers the repeat: root and shape move from the
  // first context to the second, and Width stays at 10.
  EXPECT_EQ(document.PreparePage(page, &second), &second);
  EXPECT_EQ(shape->GetPageContext(), &second);
  EXPECT_EQ(root->GetPageContext(), &second);
  EXPECT_DOUBLE_EQ(shape->m_Cells.Width.GetValue(), 10.0);
  // The page's objects point at the contexts of this test.
  m_Documents.clear();
}

// ---- Automation ----

// A frame that records its activations into a shared list.
class CRecordingFrame : public CFrameWnd {
 public:
  // The frame keeps the pointer and does not own the log, so the log has to outlive the frame.
  CRecordingFrame(std::vector<std::string>* log, const char* name) : m_Log(log), m_Name(name) {}
  void ActivateFrame(int cmdShow) override {
    // An entry is the frame's name, a space and the show command, such as "inner 5". It is written
    // before the base class runs, so entries stand in the order in which the calls arrive, even if
    // one activation leads to another.
    m_Log->push_back(m_Name + " " + std::to_string(cmdShow));
    CFrameWnd::ActivateFrame(cmdShow);
  }
  // Tests own their frames.
  void PostNcDestroy() override {}

 private:
  std::vector<std::string>* m_Log;
  std::string m_Name;
};

// A document with one page, whose root group is bound to the fixture's context and shown by a map
// view. Tests reach the document's methods by name through its dispatch table, then look at the
// root's members and the activation log. Windows exist only after OpenFrames, so tests of the
// table alone run without them.
class Automation : public DocumentTest {
 protected:
  Automation() : outer(&activations, "outer"), inner(&activations, "inner") {
    document = NewDocument();
    page = AddPage(document->m_Drawing, "Page-1");
    root = page->GetRootGroup();
    context.SetDrawing(&document->m_Drawing);
    context.SetCurrentPage(page);
    root->SetPageContext(&context);
    view.shown = root;
    view.context = &context;
    document->AddView(&view);
  }
  // The order matters. The view leaves the document while the document still exists, and the
  // documents go while the context their objects point at is alive; the base class's own cleanup
  // would come after this class's members are gone. Windows then go from the innermost outwards,
  // and the IsWindow checks cover tests that opened none.
  ~Automation() override {
    document->RemoveView(&view);
    // The pages' objects point at this fixture's context.
    m_Documents.clear();
    if (::IsWindow(view.GetSafeHwnd())) view.DestroyWindow();
    if (::IsWindow(inner.GetSafeHwnd())) inner.DestroyWindow();
    if (::IsWindow(outer.GetSafeHwnd())) outer.DestroyWindow();
  }

  // The outer frame holds the inner one, whose active view is the map view.
  void OpenFrames(bool activeView = true) {
    ASSERT_TRUE(outer.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(inner.CreateEx(0, nullptr, "Map", WS_CHILD, 0, 0, 200, 100, outer.GetSafeHwnd(), nullptr));
    ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD, CRect(0, 0, 50, 50), &inner, 1));
    if (activeView) inner.SetActiveView(&view, FALSE);
  }

  // Looks the name up and invokes the id found. A failed lookup is returned at once and leaves
  // result untouched. Arguments stand in parameter order: CreateBox with 200 and 100 gives a Width
  // of 200 and a Height of 100.
  HRESULT Call(const char* name, std::vector<COleVariant> arguments, COleVariant* result) {
    DISPID id = 0;
    const HRESULT found = document->GetAutomationTable().GetIDOfName(name, &id);
    if (FAILED(found)) return found;
    return document->GetAutomationTable().Invoke(id, arguments, result);
  }

  // Searches the direct members of the root group only. Null means that no member has the id, or
  // that the one that has it is not a CShapeObject.
  CShapeObject* Box(long id) {
    for (int i = 0; i < root->GetMemberCount(); ++i)
      if (root->GetMember(i)->GetObjectId() == id) return dynamic_cast<CShapeObject*>(root->GetMember(i));
    return nullptr;
  }

  // Reads the current cell values of the first section, one point per row, so calling it again
  // after a resize shows where the outline went. The box must have at least one section.
  static std::vector<CDoublePoint> Corners(const CShapeObject& box) {
    std::vector<CDoublePoint> corners;
    const CGeometrySection* section = box.m_Sections[0];
    for (int i = 0; i < section->GetRowCount(); ++i)
      corners.emplace_back(section->GetRow(i)->X.GetValue(), section->GetRow(i)->Y.GetValue());
    return corners;
  }

  CWinApp application{"Tessivo"};
  // Declared before the two frames, which hold its address: members are built in this order and
  // destroyed in reverse, so the log is there for the whole life of both.
  std::vector<std::string> activations;
  CRecordingFrame outer;
  CRecordingFrame inner;
  RecordingMapView view;
  CPageContext context;
  CPlexarDoc* document = nullptr;
  CMapPage* page = nullptr;
  CMapObject* root = nullptr;
};

// The position in the list fixes the id: index i answers i + 1, so CreateBox at index 1 has id 2.
// Inserting or reordering methods in the table would change the ids that callers may hold.
TEST_F(Automation, MethodsAreNumberedInOrderAndFoundInAnyLetterCase) {
  const char* names[] = {"ShowWindow",    "CreateBox",     "MoveObject", "RotateObject", "ResizeObject",
                         "NewObject",     "CreateEllipse", "RefreshWindow", "AddLine",   "AddArc"};
  const CDispatchTable& table = document->GetAutomationTable();
  for (int i = 0; i < 10; ++i) {
    DISPID id = 0;
    EXPECT_EQ(table.GetIDOfName(names[i], &id), S_OK) << names[i];
    EXPECT_EQ(id, i + 1) << names[i];
  }
  DISPID id = 0;
  EXPECT_EQ(table.GetIDOfName("cReAtEbOx", &id), S_OK);
  EXPECT_EQ(id, 2);
  // A longer name that begins like a known one is no match, and id, still 2 from the lookup above,
  // is overwritten with DISPID_UNKNOWN.
  EXPECT_EQ(table.GetIDOfName("CreateBoxes", &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  COleVariant result;
  // Valid ids run from 1 to 10, so 11 and 0 are the nearest ones outside either end.
  EXPECT_EQ(table.Invoke(11, {}, &result), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(table.Invoke(0, {}, &result), DISP_E_MEMBERNOTFOUND);
}

TEST_F(Automation, TheEightPlaceholdersAnswerZeroAndChangeNothing) {
  OpenFrames();
  const COleVariant i4(LONG{7});
  const COleVariant r8(1.5);
  const struct {
    const char* name;
    std::vector<COleVariant> arguments;
  } cases[] = {
      {"MoveObject", {i4, r8, r8}},    {"RotateObject", {i4, r8}},  {"ResizeObject", {r8, r8, r8}},
      {"NewObject", {}},               {"CreateEllipse", {r8, r8}}, {"RefreshWindow", {}},
      {"AddLine", {i4, r8, r8}},       {"AddArc", {i4, r8, r8, r8}},
  };
  for (const auto& c : cases) {
    // Starting at -5 shows that the zero was written by the call and was not there before.
    COleVariant result(LONG{-5});
    EXPECT_EQ(Call(c.name, c.arguments, &result), S_OK) << c.name;
    EXPECT_EQ(result.vt, VT_I4) << c.name;
    EXPECT_EQ(result.lVal, 0) << c.name;
  }
  EXPECT_EQ(root->GetMemberCount(), 0);
  EXPECT_TRUE(activations.empty());
}

TEST_F(Automation, WrongArgumentsAreRefusedBeforeAnythingIsMade) {
  OpenFrames();
  // The position expected is the zero-based index of the refused argument: text given as the
  // second argument answers 1. A wrong count concerns no single argument, so position keeps its
  // starting 99.
  const struct {
    const char* name;
    std::vector<COleVariant> arguments;
    HRESULT expected;
    UINT position;
  } cases[] = {
      {"CreateBox", {COleVariant(10.0)}, DISP_E_BADPARAMCOUNT, 99},
      {"CreateBox", {COleVariant(10.0), COleVariant(10.0), COleVariant(10.0)}, DISP_E_BADPARAMCOUNT, 99},
      {"CreateBox", {COleVariant(10.0), COleVariant(CString("10"))}, DISP_E_TYPEMISMATCH, 1},
      {"CreateBox", {COleVariant(), COleVariant(10.0)}, DISP_E_TYPEMISMATCH, 0},
      {"ShowWindow", {COleVariant(LONG{1})}, DISP_E_BADPARAMCOUNT, 99},
      // A 32-bit parameter takes no double beyond its range.
      {"MoveObject", {COleVariant(1e12), COleVariant(1.0), COleVariant(1.0)}, DISP_E_OVERFLOW, 0},
      {"MoveObject", {COleVariant(std::nan("")), COleVariant(1.0), COleVariant(1.0)}, DISP_E_OVERFLOW, 0},
  };
  for (const auto& c : cases) {
    DISPID id = 0;
    ASSERT_EQ(document->GetAutomationTable().GetIDOfName(c.name, &id), S_OK);
    // The result starts as a number, so finding it empty afterwards shows that a refused call
    // clears it too.
    COleVariant result(LONG{-5});
    UINT position = 99;
    EXPECT_EQ(document->GetAutomationTable().Invoke(id, c.arguments, &result, &position), c.expected) << c.name;
    EXPECT_EQ(position, c.position) << c.name;
    EXPECT_EQ(result.vt, VT_EMPTY) << c.name;
  }
  EXPECT_EQ(root->GetMemberCount(), 0);
  EXPECT_TRUE(activations.empty());
}

TEST_F(Automation, ShowWindowActivatesTheViewsFrameThenItsParentFrame) {
  OpenFrames();
  COleVariant result;
  EXPECT_EQ(Call("showwindow", {}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_EMPTY);
  // The 5 is SW_SHOW. The order is part of the check: the frame holding the view comes first, then
  // the frame around it.
  EXPECT_EQ(activations, (std::vector<std::string>{"inner 5", "outer 5"}));
  // The outer frame was created without WS_VISIBLE, so it can only have become visible through the
  // call.
  EXPECT_TRUE(::IsWindowVisible(outer.GetSafeHwnd()));
}

TEST_F(Automation, CreateBoxMakesAFourRowOutlineThatFollowsTheSize) {
  OpenFrames();
  COleVariant result;
  // Integers widen to the double parameters.
  ASSERT_EQ(Call("CreateBox", {COleVariant(LONG{200}), COleVariant(100.0)}, &result), S_OK);
  ASSERT_EQ(result.vt, VT_I4);
  ASSERT_GT(result.lVal, 0);
  CShapeObject* box = Box(result.lVal);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetOwningGroup(), root);
  EXPECT_EQ(box->GetPageContext(), &context);
  // A depth of zero shows that CreateBox leaves no batch edit open on the page.
  EXPECT_EQ(page->GetBatchDepth(), 0);
  ASSERT_EQ(box->m_Sections.GetSize(), 1);
  ASSERT_EQ(box->m_Sections[0]->GetRowCount(), 4);
  EXPECT_EQ(box->m_Sections[0]->GetRow(0)->GetRowType(), RowStart);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(box->m_Sections[0]->GetRow(i)->GetRowType(), RowLineTo);
  EXPECT_DOUBLE_EQ(box->m_Cells.Width.GetValue(), 200);
  EXPECT_DOUBLE_EQ(box->m_Cells.Height.GetValue(), 100);
  const std::vector<CDoublePoint> made = Corners(*box);
  // The outline starts at the origin and goes along the height first, then across the width. Four
  // rows give four corners; no fifth row returns to the start.
  const std::vector<CDoublePoint> expected{{0, 0}, {0, 100}, {200, 100}, {200, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(made[i].x, expected[i].x) << i;
    EXPECT_DOUBLE_EQ(made[i].y, expected[i].y) << i;
  }

  context.BeginBatchEdit(nullptr);
  // The amounts are added to the size: 200 + 100 makes 300 wide and 100 - 50 makes 50 high. The
  // test sets no corner itself, so corners at 300 and 50 show that the rows follow Width and
  // Height.
  box->ResizeBy(100, -50, 1, 1);
  context.EndBatchEdit();
  const std::vector<CDoublePoint> resized = Corners(*box);
  const std::vector<CDoublePoint> following{{0, 0}, {0, 50}, {300, 50}, {300, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(resized[i].x, following[i].x) << i;
    EXPECT_DOUBLE_EQ(resized[i].y, following[i].y) << i;
  }

  // A second box gets an id of its own.
  ASSERT_EQ(Call("CreateBox", {COleVariant(10.0), COleVariant(10.0)}, &result), S_OK);
  EXPECT_NE(result.lVal, box->GetObjectId());
  EXPECT_EQ(root->GetMemberCount(), 2);
}

TEST_F(Automation, CreateBoxMakesNothingForBadSizesOrWithoutAnActiveView) {
  OpenFrames();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    // Each pair has one bad side and a valid 10 on the other, so a check that looked at one side
    // alone would let some through.
    double x, y;
  } sizes[] = {{std::nan(""), 10}, {10, inf}, {-inf, 10}, {0, 10}, {10, -5}, {2e6, 10}, {10, 1e300}};
  for (const auto& size : sizes) {
    COleVariant result;
    // A bad size has the right argument type, so the call itself succeeds with S_OK and the
    // refusal is the -1 in the result, unlike a wrong type or count, which fails the call.
    EXPECT_EQ(Call("CreateBox", {COleVariant(size.x), COleVariant(size.y)}, &result), S_OK);
    EXPECT_EQ(result.lVal, -1) << size.x << " " << size.y;
  }
  EXPECT_EQ(root->GetMemberCount(), 0);

  // Frames and view window stay open; only the active view is taken away. The 10 by 10 size is a
  // valid one, so the -1 below comes from the missing view.
  inner.SetActiveView(nullptr, FALSE);
  COleVariant result;
  EXPECT_EQ(Call("CreateBox", {COleVariant(10.0), COleVariant(10.0)}, &result), S_OK);
  EXPECT_EQ(result.lVal, -1);
  EXPECT_EQ(root->GetMemberCount(), 0);
}

}  // namespace
