// Dragging the selection out of the map view by real pointer input: the
// move is taken back when the pointer leaves, a copy travels as "Plexar
// Drawing" to a window of another program, the drop's effect decides
// whether the sources go, back over its own page the move goes on, and
// what cannot be done is said.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/CUndoList.h"
#include "core/ToolsAndDragModes.h"
#include "document/DocumentServices.h"
#include "objects/guide/CGuideObject.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDropTarget.h"
#include "tests/view/DragStepSupport.h"

namespace {

using drag_step::PointerFixture;

constexpr DROPEFFECT kObjectsCopied = 16;
constexpr DROPEFFECT kObjectsMoved = 32;
const char kOutOfMemory[] = "There is not enough memory to complete current operation.";
const char kDragOutOnlyMember[] = "You can't delete the only object in the group.";
const char kDragOutLocked[] = "Some objects were locked against deleting and couldn't be removed.";

// The main window's drag record, as the application hands it out.
class DragApplication : public IDocumentApplication {
 public:
  DragApplication() : m_previous(SetDocumentApplication(this)) {}
  ~DragApplication() override { SetDocumentApplication(m_previous); }
  int GetOpeningState() override { return 0; }
  void RegisterOpenDocument(CPlexarDoc*) override {}
  void UnregisterDocument(CPlexarDoc*) override {}
  int GetDocumentCount() override { return 0; }
  CDocument* GetDocument(int) override { return nullptr; }
  IFontNameBox* GetFontNameCombo() override { return nullptr; }
  const CPrinterMetrics& GetPrinterMetrics() override { return m_metrics; }
  void SerializeFileList(CArchive&) override {}
  CMapDragState* GetMapDragState() override { return &m_drag; }

  CMapDragState m_drag;

 private:
  CPrinterMetrics m_metrics;
  IDocumentApplication* m_previous;
};

class RecordingPrompt : public IPrompt {
 public:
  RecordingPrompt() : m_previous(SetPrompt(this)) {}
  ~RecordingPrompt() override { SetPrompt(m_previous); }
  int ShowMessage(const CString& text, const CString&, UINT) override {
    texts.push_back(text.Str());
    return 1;
  }
  std::vector<std::string> texts;

 private:
  IPrompt* m_previous;
};

// Another program's window: it answers the program's own copy (16) or
// move (32) by Ctrl, as map views do, or one fixed effect, and takes the
// drawing's bytes at the drop.
class ForeignTarget : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD keys, CPoint) override {
    ++entered;
    return Answer(keys);
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD keys, CPoint) override { return Answer(keys); }
  DROPEFFECT OnDropEx(CWnd*, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT list, CPoint) override {
    allowed = list;
    if (HGLOBAL block = data->GetGlobalData(static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat()))) {
      droppedBytes = GlobalSize(block);
      GlobalFree(block);
    }
    ++drops;
    return dropDefault;
  }
  void Reset(DROPEFFECT answer) {
    fixed = answer;
    entered = drops = 0;
    allowed = 0;
    droppedBytes = 0;
  }
  DROPEFFECT Answer(DWORD keys) const {
    if (fixed != DROPEFFECT_NONE) return fixed;
    return (keys & MK_CONTROL) != 0 ? kObjectsCopied : kObjectsMoved;
  }

  DROPEFFECT fixed = DROPEFFECT_NONE;
  int entered = 0;
  int drops = 0;
  DROPEFFECT allowed = 0;
  SIZE_T droppedBytes = 0;
};

// A shape of which no copy can be made.
class UncopyableBox : public CShapeObject {
 public:
  CMapObject* Clone() const override { return nullptr; }
};

class DragOut : public PointerFixture {
 protected:
  void SetUp() override {
    PointerFixture::SetUp();
    if (HasFatalFailure()) return;
    // Beside the main window, where the map views are not.
    ASSERT_TRUE(m_foreign.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 1300, 0, 200, 200, nullptr, nullptr));
    m_driver.Pump();
    ASSERT_TRUE(m_target.Register(&m_foreign));
  }
  void TearDown() override {
    m_target.Revoke();
    m_foreign.DestroyWindow();
    PointerFixture::TearDown();
  }

  CPoint Device(const CDoublePoint& page) { return CPoint(m_context->PageToDevicePoint(page)); }
  CPoint Inside(CMapObject* object) {
    return Device(CDoublePoint(object->m_Cells.OriginX.GetValue() + 30, object->m_Cells.OriginY.GetValue() + 20));
  }
  template <class T = CShapeObject>
  T* Box(double x, double y, T* shape = new T) {
    Add(m_root, shape, x, y, 200, 100);
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 200, 100), true);
    shape->UpdateRowSegments();
    shape->UpdateHandlePoints();
    shape->RefreshGeometry();
    return shape;
  }
  void SelectAll() {
    m_view->ClearSelection(-1);
    for (int i = 0; i < m_root->GetMemberCount(); ++i) m_view->AddToSelection(m_root->GetMember(i), 1, 1);
  }
  void ClearPage() {
    m_view->ClearSelection(-1);
    Undo()->Clear();
    while (m_root->GetMemberCount() > 0) {
      CMapObject* member = m_root->GetMember(0);
      m_root->RemoveMember(0);
      delete member;
    }
  }

  // Presses on hit, moves the selection in the view and leaves it for the
  // foreign window: the drag loop then takes the steps queued before.
  void DragOutFrom(CMapObject* hit) {
    m_pressed = Inside(hit);
    // The hover move asks for the leave notification.
    m_driver.MouseMove(Window(), m_pressed);
    m_driver.Pump();
    Press(m_pressed);
    MoveTo(CPoint(m_pressed.x + 20, m_pressed.y + 10));
    MoveTo(CPoint(m_pressed.x + 33, m_pressed.y + 17));
    ASSERT_EQ(m_context->GetDragMode(), DragMove);
    ASSERT_NE(hit->m_Cells.OriginX.GetValue(), m_pinBefore) << "the move was under way";
    m_driver.MouseMove(m_foreign, {5, 5}, MK_LBUTTON);
    m_driver.Pump();
  }
  // Over the foreign window and released there.
  void QueueDropOnForeign(UINT keys) {
    m_driver.DragThrough(m_foreign, {{20, 20}, {30, 30}}, keys);
    m_driver.DragRelease(m_foreign, {30, 30}, keys);
  }

  // The page as pins and bounds by object id, in page order.
  std::vector<std::tuple<int, double, double, double, double>> Dump() {
    std::vector<std::tuple<int, double, double, double, double>> dump;
    for (int i = 0; i < m_root->GetMemberCount(); ++i) {
      CMapObject* object = m_root->GetMember(i);
      const CDoublePoint* corner = object->GetBoundsCorner1();
      dump.emplace_back(object->GetObjectId(), object->m_Cells.OriginX.GetValue(), object->m_Cells.OriginY.GetValue(),
                        corner->x, corner->y);
    }
    return dump;
  }
  bool OnPage(const CMapObject* object) {
    for (int i = 0; i < m_root->GetMemberCount(); ++i)
      if (m_root->GetMember(i) == object) return true;
    return false;
  }
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }
  // The drag is over and left nothing of itself behind.
  void ExpectDragEnded() {
    EXPECT_EQ(m_context->GetDragMode(), DragNone);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
    EXPECT_EQ(m_view->m_connectorSnapshots.GetSize(), 0);
    EXPECT_EQ(m_application.m_drag.startView, nullptr);
    EXPECT_EQ(m_application.m_drag.startPage, nullptr);
    EXPECT_EQ(m_application.m_drag.hoverView, nullptr);
    EXPECT_EQ(m_application.m_drag.hoverPage, nullptr);
  }

  DragApplication m_application;
  RecordingPrompt m_prompt;
  CWnd m_foreign;
  ForeignTarget m_target;
  CPoint m_pressed;
  double m_pinBefore = 0;
};

// What the drop carried out decides: the program's copy (Ctrl) and a
// plain copy keep the sources, its move and a plain move delete them all
// but the central theme and the guides, in one undo step.
TEST_F(DragOut, TheDropsEffectDecidesWhetherTheSourcesGo) {
  struct Case {
    const char* name;
    DROPEFFECT fixed;  // none: answered by Ctrl
    UINT keys;
    bool escape;
    DROPEFFECT allowedSeen;
    bool deletes;
  };
  const DROPEFFECT allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | kObjectsCopied | kObjectsMoved;
  const Case cases[] = {
      {"a map view with Ctrl copies (16)", DROPEFFECT_NONE, MK_CONTROL, false, allowed, false},
      {"a map view without Ctrl moves (32)", DROPEFFECT_NONE, 0, false, allowed, true},
      {"a program that moves", DROPEFFECT_MOVE, 0, false, allowed, true},
      {"a program that copies", DROPEFFECT_COPY, 0, false, allowed, false},
      {"Escape over the program", DROPEFFECT_MOVE, 0, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPage();
    m_target.Reset(c.fixed);
    CShapeObject* theme = Box(400, 300);
    theme->SetElementType(1);
    CShapeObject* box = Box(900, 300);
    auto* guide = Add(m_root, new CGuideObject, 500, 800, 1000, 0);
    SelectAll();
    const auto before = Dump();
    m_pinBefore = box->m_Cells.OriginX.GetValue();

    if (c.escape) {
      m_driver.DragThrough(m_foreign, {{20, 20}});
      m_driver.DragKey(m_foreign, VK_ESCAPE, true);
    } else {
      QueueDropOnForeign(c.keys);
    }
    ASSERT_NO_FATAL_FAILURE(DragOutFrom(box));
    if (c.escape) {
      m_driver.KeyUp(m_foreign, VK_ESCAPE);
      m_driver.MouseUp(m_foreign, {20, 20});
    }
    ExpectDragEnded();

    EXPECT_EQ(m_target.entered, 1);
    EXPECT_EQ(m_target.drops, c.escape ? 0 : 1);
    EXPECT_EQ(m_target.allowed, c.allowedSeen);
    if (!c.escape) EXPECT_GT(m_target.droppedBytes, 0u) << "the drawing renders at the drop";
    EXPECT_TRUE(OnPage(theme));
    EXPECT_TRUE(OnPage(guide));
    EXPECT_EQ(OnPage(box), !c.deletes);
    EXPECT_TRUE(m_prompt.texts.empty());
    if (!c.deletes) {
      // The move was taken back exactly; nothing to undo.
      EXPECT_EQ(Dump(), before);
      EXPECT_EQ(Undo()->GetSize(), 0);
      continue;
    }
    EXPECT_EQ(Undo()->GetSize(), 1);
    m_document->Undo();
    EXPECT_EQ(Dump(), before);
  }
}

TEST_F(DragOut, CancelledOverItsOwnPageTheMoveGoesOnFromItsStart) {
  CShapeObject* a = Box(400, 300);
  CShapeObject* b = Box(900, 300);
  SelectAll();
  const auto before = Dump();
  m_pinBefore = a->m_Cells.OriginX.GetValue();
  const double bx = b->m_Cells.OriginX.GetValue();
  const double by = b->m_Cells.OriginY.GetValue();

  m_driver.DragThrough(m_foreign, {{20, 20}});
  m_driver.DuringDrag([&] {
    m_driver.MouseMove(Window(), m_pressed, MK_LBUTTON);
    // What the view's own target side records as the pointer enters it.
    m_application.m_drag.hoverView = m_view;
    m_application.m_drag.hoverPage = Page();
  });
  ASSERT_NO_FATAL_FAILURE(DragOutFrom(a));
  EXPECT_EQ(m_target.drops, 0);
  EXPECT_EQ(Dump(), before) << "no copy and no deletion";
  EXPECT_EQ(m_context->GetDragMode(), DragMovePending);
  EXPECT_EQ(::GetCapture(), Window());
  EXPECT_NE(Undo()->GetOpenStep(), nullptr);
  EXPECT_EQ(m_application.m_drag.startView, nullptr);
  EXPECT_EQ(m_application.m_drag.hoverView, nullptr);

  // 25 pixels to the right of the press are 62.5 page units.
  const CPoint end(m_pressed.x + 25, m_pressed.y);
  MoveTo(end);
  Up(end);
  EXPECT_EQ(m_context->GetDragMode(), DragNone);
  EXPECT_NEAR(b->m_Cells.OriginX.GetValue(), bx + 62.5, 1e-9);
  EXPECT_NEAR(b->m_Cells.OriginY.GetValue(), by, 1e-9);
  EXPECT_EQ(Undo()->GetSize(), 1);
  m_document->Undo();
  EXPECT_EQ(Dump(), before);
  EXPECT_TRUE(m_prompt.texts.empty());
}

// Each refusal is named, and both when both occurred; the other sources
// go all the same.
TEST_F(DragOut, RefusedDeletionsAreReportedEachAndBoth) {
  struct Case {
    const char* name;
    bool locked;
    bool onlyMember;
    std::vector<std::string> messages;
  } cases[] = {
      {"locked", true, false, {kDragOutLocked}},
      {"only member of a group", false, true, {kDragOutOnlyMember}},
      {"both", true, true, {kDragOutOnlyMember, kDragOutLocked}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPage();
    m_prompt.texts.clear();
    CShapeObject* free = Box(400, 300);
    CShapeObject* locked = nullptr;
    CGroupObject* single = nullptr;
    m_view->AddToSelection(free, 1, 1);
    if (c.locked) {
      locked = Box(900, 300);
      locked->SetLockDelete(1);
      m_view->AddToSelection(locked, 1, 1);
    }
    if (c.onlyMember) {
      single = Add(m_root, new CGroupObject, 1500, 1000, 400, 200);
      Box(1500, 1000);
      CMapObject* member = m_root->GetMember(m_root->GetMemberCount() - 1);
      m_root->RemoveMember(m_root->GetMemberCount() - 1);
      single->AddChild(member);
      member->SetGroup(single);
      m_view->AddToSelection(member, 1, 0);
    }
    m_pinBefore = free->m_Cells.OriginX.GetValue();

    QueueDropOnForeign(0);
    ASSERT_NO_FATAL_FAILURE(DragOutFrom(free));
    ExpectDragEnded();
    EXPECT_FALSE(OnPage(free));
    if (locked != nullptr) EXPECT_TRUE(OnPage(locked));
    if (single != nullptr) EXPECT_EQ(single->GetMemberCount(), 1);
    EXPECT_EQ(m_prompt.texts, c.messages);
  }
}

TEST_F(DragOut, WithoutACopyNothingIsDraggedAndTheUserIsTold) {
  auto* box = Box(400, 300, new UncopyableBox);
  SelectAll();
  const auto before = Dump();
  m_pinBefore = box->m_Cells.OriginX.GetValue();
  ASSERT_NO_FATAL_FAILURE(DragOutFrom(box));
  m_driver.MouseUp(m_foreign, {5, 5});
  ExpectDragEnded();
  EXPECT_EQ(m_target.entered, 0);
  EXPECT_EQ(Dump(), before) << "the move stays taken back";
  EXPECT_EQ(Undo()->GetSize(), 0);
  EXPECT_EQ(m_prompt.texts, std::vector<std::string>{kOutOfMemory});
}

}  // namespace
