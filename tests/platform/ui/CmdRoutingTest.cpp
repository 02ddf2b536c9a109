// Command routing through message maps, view to document to frame to application, and update handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/CCmdTarget.h"

namespace {

// Sends commands and update requests into a small chain of targets and checks which one answers.
// The frame asks its view first, the view tries its own map and then its document, and only after
// that come the frame's own map and the application. Each command handler adds a line to the
// shared g_log, which therefore has to be cleared before a check. The same OnCmdMsg route serves
// commands, handler queries and the updates that CCmdUI starts.
constexpr UINT ID_VIEW_ONLY = 100;
constexpr UINT ID_DOC_ONLY = 101;
constexpr UINT ID_FRAME_ONLY = 102;
constexpr UINT ID_APP_ONLY = 103;
// Handled by both the view and the document, so the log shows which is asked first.
constexpr UINT ID_BOTH = 104;
constexpr UINT ID_RANGE_FIRST = 110;
// The range includes both ends: 119 is handled and 120 is not.
constexpr UINT ID_RANGE_LAST = 119;
constexpr UINT ID_UNHANDLED = 150;

// Global, so that handlers of every target write to one list in calling order. It outlives each
// test, and SetUp empties it.
std::vector<std::string> g_log;

class TestApp : public CCmdTarget {
 public:
  void OnAppOnly() { g_log.push_back("app"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CCmdTarget)
ON_COMMAND(ID_APP_ONLY, OnAppOnly)
END_MESSAGE_MAP()

class TestDoc : public CCmdTarget {
 public:
  void OnDocOnly() { g_log.push_back("doc"); }
  void OnBoth() { g_log.push_back("doc both"); }
  // Sets only the check and leaves the enabled state to DoUpdate.
  void OnUpdateDocOnly(CCmdUI* ui) { ui->SetCheck(1); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestDoc, CCmdTarget)
ON_COMMAND(ID_DOC_ONLY, OnDocOnly)
ON_COMMAND(ID_BOTH, OnBoth)
ON_UPDATE_COMMAND_UI(ID_DOC_ONLY, OnUpdateDocOnly)
END_MESSAGE_MAP()

class TestViewBase : public CCmdTarget {
 public:
  // Sits in the base class, so a range command sent to a TestView is found only if the search goes
  // on into the base class's map.
  void OnRange(UINT id) { g_log.push_back("view range " + std::to_string(id)); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestViewBase, CCmdTarget)
ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
END_MESSAGE_MAP()

// The view routes to its document after itself, as views do.
class TestView : public TestViewBase {
 public:
  TestDoc* doc = nullptr;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    // A TRUE result ends the search, so the document never sees ID_BOTH.
    if (TestViewBase::OnCmdMsg(id, code, extra, info)) return TRUE;
    return doc ? doc->OnCmdMsg(id, code, extra, info) : FALSE;
  }
  void OnViewOnly() { g_log.push_back("view"); }
  void OnBoth() { g_log.push_back("view both"); }
  void OnUpdateBoth(CCmdUI* ui) {
    ui->Enable(FALSE);
    ui->SetText("Both");
  }
  // Declines the request, so routing goes on as if the view had no update handler.
  void OnUpdateViewOnly(CCmdUI* ui) { ui->ContinueRouting(); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestView, TestViewBase)
ON_COMMAND(ID_VIEW_ONLY, OnViewOnly)
ON_COMMAND(ID_BOTH, OnBoth)
ON_UPDATE_COMMAND_UI(ID_BOTH, OnUpdateBoth)
ON_UPDATE_COMMAND_UI(ID_VIEW_ONLY, OnUpdateViewOnly)
END_MESSAGE_MAP()

// The frame offers the command to its view first, then itself, then the application.
class TestFrame : public CCmdTarget {
 public:
  TestView* view = nullptr;
  TestApp* app = nullptr;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    // This one call covers the document too, so a document command wins over the frame and the
    // application. All arguments pass on unchanged, which lets queries and updates take the same
    // route.
    if (view && view->OnCmdMsg(id, code, extra, info)) return TRUE;
    if (CCmdTarget::OnCmdMsg(id, code, extra, info)) return TRUE;
    return app ? app->OnCmdMsg(id, code, extra, info) : FALSE;
  }
  void OnFrameOnly() { g_log.push_back("frame"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestFrame, CCmdTarget)
ON_COMMAND(ID_FRAME_ONLY, OnFrameOnly)
END_MESSAGE_MAP()

class CmdRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    // The links are plain pointers to members of the fixture, which live as long as the frame and
    // view that use them.
    view.doc = &doc;
    frame.view = &view;
    frame.app = &app;
  }
  TestApp app;
  TestDoc doc;
  TestView view;
  TestFrame frame;
};

TEST_F(CmdRouting, EachCommandReachesTheFirstTargetThatHandlesIt) {
  const struct {
    UINT id;
    const char* handler;
  } cases[] = {{ID_VIEW_ONLY, "view"},  {ID_DOC_ONLY, "doc"},        {ID_FRAME_ONLY, "frame"},
               {ID_APP_ONLY, "app"},    {ID_BOTH, "view both"},      {115, "view range 115"},
               {ID_RANGE_LAST, "view range 119"}};
  for (const auto& c : cases) {
    g_log.clear();
    EXPECT_TRUE(frame.OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr)) << c.id;
    // One entry exactly: routing must stop at the first handler. The assert also guards the access
    // to g_log[0].
    ASSERT_EQ(g_log.size(), 1u) << c.id;
    EXPECT_EQ(g_log[0], c.handler);
  }
  EXPECT_FALSE(frame.OnCmdMsg(ID_UNHANDLED, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(frame.OnCmdMsg(ID_RANGE_LAST + 1, CN_COMMAND, nullptr, nullptr));
  // The entry left is that of the last case, 119; the two unhandled ids added nothing.
  EXPECT_TRUE(g_log.size() == 1u);
}

TEST_F(CmdRouting, HandlerInfoFindsTheTargetWithoutCallingIt) {
  AFX_CMDHANDLERINFO info{nullptr};
  // A non-null info turns the call into a query: the target is filled in and no handler runs.
  EXPECT_TRUE(frame.OnCmdMsg(ID_DOC_ONLY, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.pTarget, &doc);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(CmdRouting, UpdateHandlersSetStateAndMissingHandlersDisable) {
  CCmdUI both;
  both.m_nID = ID_BOTH;
  // The second argument asks for the item to be disabled when no command handler exists for it.
  EXPECT_TRUE(both.DoUpdate(&frame, TRUE));
  EXPECT_FALSE(both.IsEnabled());
  EXPECT_EQ(both.GetText(), "Both");

  CCmdUI docOnly;
  docOnly.m_nID = ID_DOC_ONLY;
  docOnly.DoUpdate(&frame, TRUE);
  EXPECT_EQ(docOnly.GetCheck(), 1);
  EXPECT_TRUE(docOnly.IsEnabled());  // a command handler exists

  CCmdUI none;
  none.m_nID = ID_UNHANDLED;
  EXPECT_FALSE(none.DoUpdate(&frame, TRUE));
  EXPECT_FALSE(none.IsEnabled());

  CCmdUI kept;
  kept.m_nID = ID_UNHANDLED;
  // The same unhandled id, but with FALSE the item keeps its initial enabled state.
  kept.DoUpdate(&frame, FALSE);
  EXPECT_TRUE(kept.IsEnabled());
}

TEST_F(CmdRouting, ContinueRoutingPassesTheUpdateOn) {
  CCmdUI ui;
  ui.m_nID = ID_VIEW_ONLY;
  // The view's handler passes the request on and nobody else answers it,
  // so the state comes from the command handler's existence.
  EXPECT_FALSE(ui.DoUpdate(&frame, TRUE));
  // Enabled because the view has a command handler for this id, although no update handler
  // answered.
  EXPECT_TRUE(ui.IsEnabled());
  // The mark set by ContinueRouting does not remain after the update.
  EXPECT_FALSE(ui.m_bContinueRouting);
}

}  // namespace
