// Docking: bars floated and docked again by the program and by dragging,
// the way back to the last dock, and the docking state in the settings.
#include "platform/shell/Profile.h"
#include "platform/ui/bars/CDockState.h"
#include "platform/ui/bars/CMiniDockFrameWnd.h"
#include "tests/platform/ui/BarsFixture.h"

namespace bars {
namespace {

// Moves two tool bars between the frame's docks and floating mini frames, by program calls,
// dragging, double clicks and restored state. The fixture docks both at the top in rows of their
// own, so each test starts with the view two bar heights down. Most results are read from window
// rectangles: the view fills what the docks leave, so its edges show which docks hold visible
// bars. Saved state goes through the in-memory registry under kSection, with suffixes such as
// "-Summary" and "-Bar0".
constexpr char kSection[] = "Settings\\DockToolbarsPRO";

class BarsDocking : public BarsTest {
 protected:
  BarsDocking() {
    AfxEnableDocking(m_frame, CBRS_ALIGN_ANY);
    for (CToolBar* bar : {&m_first, &m_second}) {
      MakeToolBar(*bar, bar == &m_first ? AFX_IDW_TOOLBAR : kSecondBarId);
      bar->EnableDocking(CBRS_ALIGN_ANY);
      // With no dock or target rectangle given, the second bar gets a new row below the first; the
      // 2 * barHeight checks rest on this.
      AfxDockControlBar(m_frame, bar);
    }
  }
  CRect ViewRect() { return RectIn(m_view, *m_frame); }
  CRect ScreenRect(CWnd& window) {
    CRect r;
    window.GetWindowRect(&r);
    return r;
  }
  // Drags bar by a point of its left border to a point of the frame's
  // client area.
  void Drag(CToolBar& bar, CPoint frameClientTarget) {
    CPoint target = frameClientTarget;
    m_frame->ClientToScreen(&target);
    const CPoint grab(1, 10);
    CPoint barOrigin(0, 0);
    bar.ClientToScreen(&barOrigin);
    // Mouse points are relative to the bar, so the target goes through screen coordinates: with
    // the bar's origin at (100, 150) and the target at (400, 350) on screen, the release point is
    // (300, 200). It is worked out before the press, from where the bar stands then.
    const CPoint release(target.x - barOrigin.x, target.y - barOrigin.y);
    m_driver.MouseDown(bar, grab);
    // A stop halfway gives the drag an intermediate move before the one that reaches the target.
    m_driver.MouseMove(bar, CPoint((grab.x + release.x) / 2, (grab.y + release.y) / 2), MK_LBUTTON);
    m_driver.MouseMove(bar, release, MK_LBUTTON);
    m_driver.MouseUp(bar, release);
    m_driver.Pump();
  }

  CToolBar m_first;
  CToolBar m_second;
};

TEST_F(BarsDocking, FloatAndDockAgainByTheProgram) {
  const int barHeight = m_first.CalcFixedLayout(FALSE, TRUE).cy;
  ASSERT_EQ(ViewRect().top, 2 * barHeight);

  AfxFloatControlBar(m_frame, &m_second, CPoint(400, 300));
  EXPECT_TRUE(m_second.IsFloating());
  EXPECT_FALSE(m_first.IsFloating());
  EXPECT_EQ(ViewRect().top, barHeight) << "the view takes the floating bar's row";
  // The bar's direct parent is the dock bar inside the floating window; the mini frame is one
  // level further up.
  auto* mini = dynamic_cast<CMiniDockFrameWnd*>(m_second.GetParent()->GetParent());
  ASSERT_NE(mini, nullptr);
  EXPECT_EQ(ScreenRect(*mini).TopLeft(), CPoint(400, 300));
  // The window rectangle equals the bar's horizontal layout size, with nothing added for a border
  // or title.
  EXPECT_EQ(ScreenRect(*mini).Size(), m_second.CalcFixedLayout(FALSE, TRUE));
  EXPECT_TRUE(mini->IsWindowVisible());
  EXPECT_EQ(m_second.GetDockingFrame(), m_frame);
  EXPECT_EQ(AfxGetControlBar(m_frame, kSecondBarId), &m_second);

  IdleUpdate();
  EXPECT_NE(m_second.GetButtonStyle(m_second.CommandToIndex(kCmdLocked)) & TBBS_DISABLED, 0u)
      << "a floating bar is updated too";
  // Commands from a floating bar still reach the frame.
  CRect rect;
  m_second.GetItemRect(0, &rect);
  m_driver.Click(m_second, CPoint(rect.left + 5, rect.top + 5));
  EXPECT_EQ(m_frame->m_newCount, 1);

  // The handle is kept because docking destroys the mini frame, after which the pointer could no
  // longer be used to ask.
  const HWND miniHandle = mini->GetSafeHwnd();
  AfxDockControlBar(m_frame, &m_second, AFX_IDW_DOCKBAR_BOTTOM);
  EXPECT_FALSE(m_second.IsFloating());
  EXPECT_FALSE(::IsWindow(miniHandle)) << "an emptied mini frame goes away";
  CRect client;
  m_frame->GetClientRect(&client);
  EXPECT_EQ(RectIn(m_second, *m_frame).bottom, client.bottom);
  // The first bar still holds the top row, so the view loses one bar height at each end.
  EXPECT_EQ(ViewRect(), CRect(0, barHeight, client.right, client.bottom - barHeight));
  EXPECT_NE(m_second.GetBarStyle() & CBRS_ALIGN_BOTTOM, 0u);

  // Hiding a docked bar gives its row to the view without undocking it, so showing it takes the
  // same row back.
  AfxShowControlBar(m_frame, &m_second, FALSE, FALSE);
  EXPECT_EQ(ViewRect().bottom, client.bottom);
  AfxShowControlBar(m_frame, &m_second, TRUE, FALSE);
  EXPECT_EQ(ViewRect().bottom, client.bottom - barHeight);
}

// A floating bar's window has a title bar with the bar's name; its close
// button hides the bar, and showing the bar brings the same window back.
TEST_F(BarsDocking, AFloatingBarsWindowIsTitledAndItsCloseButtonHidesTheBar) {
  // The name is set before floating, and the mini frame is expected to take it as its title.
  m_second.SetWindowText("Second Bar");
  AfxFloatControlBar(m_frame, &m_second, CPoint(400, 300));
  auto* mini = dynamic_cast<CMiniDockFrameWnd*>(m_second.GetParent()->GetParent());
  ASSERT_NE(mini, nullptr);
  EXPECT_EQ(mini->GetStyle() & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  EXPECT_NE(mini->GetStyle() & WS_SYSMENU, 0u);
  CString title;
  mini->GetWindowText(title);
  EXPECT_EQ(title, "Second Bar");

  const HWND miniHandle = mini->GetSafeHwnd();
  mini->SendMessage(WM_CLOSE, 0, 0);
  m_driver.Pump();
  ASSERT_TRUE(::IsWindow(miniHandle)) << "closing a floating bar keeps it";
  EXPECT_FALSE(mini->IsWindowVisible());
  EXPECT_FALSE(m_second.IsWindowVisible());
  // Hidden by the close button, the bar still counts as floating, which is why showing it needs no
  // new window.
  EXPECT_TRUE(m_second.IsFloating());
  AfxShowControlBar(m_frame, &m_second, TRUE, FALSE);
  EXPECT_TRUE(mini->IsWindowVisible());
  EXPECT_TRUE(m_second.IsWindowVisible());
}

// The window manager may size a floating bar's window by its frame: a bar
// of fixed size takes its own size back; one that sizes itself dynamically
// wraps to the width given and the window fits around it.
TEST_F(BarsDocking, AFloatingBarsWindowSizedFromOutsideFitsTheBarAgain) {
  AfxFloatControlBar(m_frame, &m_second, CPoint(400, 300));
  auto* mini = dynamic_cast<CMiniDockFrameWnd*>(m_second.GetParent()->GetParent());
  ASSERT_NE(mini, nullptr);
  const CRect floated = ScreenRect(*mini);
  mini->SetWindowPos(nullptr, 0, 0, floated.Width() + 50, floated.Height() + 40,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(ScreenRect(*mini), floated) << "a fixed bar keeps its size";

  m_second.SetBarStyle(m_second.GetBarStyle() | CBRS_SIZE_DYNAMIC);
  // Half the width forces the buttons to wrap. The result may come out narrower than asked, hence
  // an upper bound on the width and not an equality.
  mini->SetWindowPos(nullptr, 0, 0, floated.Width() / 2, floated.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const CRect wrapped = ScreenRect(*mini);
  EXPECT_LE(wrapped.Width(), floated.Width() / 2);
  EXPECT_GT(wrapped.Height(), floated.Height()) << "the buttons wrap into more rows";
  EXPECT_EQ(ScreenRect(m_second).Size(), wrapped.Size());
  EXPECT_EQ(wrapped.TopLeft(), floated.TopLeft());
}

TEST_F(BarsDocking, DockingToARectangleJoinsTheRowUnderIt) {
  CRect firstRect = ScreenRect(m_first);
  // The rectangle starts 30 pixels right of the first bar and 2 below its top, so it falls within
  // that bar's row. Docking keeps the horizontal gap but aligns the bar with the row, giving a top
  // of 0.
  CRect target(firstRect.right + 30, firstRect.top + 2, firstRect.right + 60, firstRect.top + 10);
  AfxDockControlBar(m_frame, &m_second, AFX_IDW_DOCKBAR_TOP, &target);
  const int barHeight = m_first.CalcFixedLayout(FALSE, TRUE).cy;
  EXPECT_EQ(RectIn(m_second, *m_frame).TopLeft(), CPoint(RectIn(m_first, *m_frame).right + 30, 0));
  EXPECT_EQ(ViewRect().top, barHeight) << "both bars share one row";
}

TEST_F(BarsDocking, DraggingFloatsABarAndDocksItAgain) {
  Drag(m_second, CPoint(300, 200));
  ASSERT_TRUE(m_second.IsFloating());
  // The bar was grabbed at (1, 10), so releasing at (300, 200) puts its corner at (299, 190) in
  // the frame's client area.
  CPoint expected(300 - 1, 200 - 10);
  m_frame->ClientToScreen(&expected);
  EXPECT_EQ(ScreenRect(m_second).TopLeft(), expected) << "the bar stays under the pointer where it was grabbed";

  // A floating bar dragged over the frame's left edge docks there.
  Drag(m_second, CPoint(5, 200));
  EXPECT_FALSE(m_second.IsFloating());
  EXPECT_NE(m_second.GetBarStyle() & CBRS_ALIGN_LEFT, 0u);
  // At the left edge the bar stands upright, so the view moves right by the width of the vertical
  // layout, which the FALSE second argument selects.
  EXPECT_EQ(ViewRect().left, m_second.CalcFixedLayout(FALSE, FALSE).cx);

  // A short press and release is no drag.
  m_driver.Click(m_second, CPoint(1, 10));
  EXPECT_FALSE(m_second.IsFloating());
}

TEST_F(BarsDocking, DoubleClickTakesAFloatingBarBackToItsLastDock) {
  AfxDockControlBar(m_frame, &m_second, AFX_IDW_DOCKBAR_RIGHT);
  const CRect docked = RectIn(m_second, *m_frame);
  // The place is taken twice: m_rectMRUDockPos is held in screen coordinates, while the check
  // after docking again compares positions within the frame.
  const CRect dockedOnScreen = ScreenRect(m_second);
  AfxFloatControlBar(m_frame, &m_second, CPoint(420, 320));
  EXPECT_EQ(m_second.m_nMRUDockID, AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_EQ(m_second.m_rectMRUDockPos, dockedOnScreen) << "the floating bar keeps where it was docked";
  EXPECT_EQ(m_second.m_ptMRUFloatPos, CPoint(420, 320));
  m_driver.DoubleClick(m_second, CPoint(1, 10));
  m_driver.Pump();
  EXPECT_FALSE(m_second.IsFloating());
  EXPECT_EQ(RectIn(m_second, *m_frame), docked);
  // And back out to where it floated.
  m_driver.DoubleClick(m_second, CPoint(1, 10));
  m_driver.Pump();
  EXPECT_TRUE(m_second.IsFloating());
  EXPECT_EQ(ScreenRect(m_second).TopLeft(), CPoint(420, 320));
}

TEST_F(BarsDocking, BarStateRoundTripsThroughTheSettings) {
  CStatusBar status;
  ASSERT_TRUE(status.Create(m_frame));
  CRect firstRect = ScreenRect(m_first);
  CRect beside(firstRect.right + 12, firstRect.top, firstRect.right + 40, firstRect.bottom);
  AfxDockControlBar(m_frame, &m_second, AFX_IDW_DOCKBAR_TOP, &beside);
  AfxDockControlBar(m_frame, &m_first, AFX_IDW_DOCKBAR_LEFT);
  // Docking left just before floating makes the left dock the first bar's last one, so the load
  // has to restore a remembered dock besides the floating position.
  AfxFloatControlBar(m_frame, &m_first, CPoint(350, 260));
  AfxShowControlBar(m_frame, &status, FALSE, FALSE);
  // The reference places are taken after the last change, so they describe exactly the layout
  // being saved.
  const CRect secondPlace = RectIn(m_second, *m_frame);
  const CRect viewPlace = ViewRect();
  AfxSaveBarState(m_frame, kSection);
  // The count covers both tool bars and the status bar, though that one is hidden.
  EXPECT_EQ(AfxGetProfile().GetProfileInt("Settings\\DockToolbarsPRO-Summary", "Bars", 0), 3u);

  AfxDockControlBar(m_frame, &m_first, AFX_IDW_DOCKBAR_BOTTOM);
  AfxDockControlBar(m_frame, &m_second, AFX_IDW_DOCKBAR_RIGHT);
  AfxShowControlBar(m_frame, &status, TRUE, FALSE);
  // Guards the test itself: if the layout had not changed, the checks after loading would prove
  // nothing.
  ASSERT_NE(ViewRect(), viewPlace);

  AfxLoadBarState(m_frame, kSection);
  EXPECT_TRUE(m_first.IsFloating());
  EXPECT_EQ(ScreenRect(m_first).TopLeft(), CPoint(350, 260));
  EXPECT_EQ(m_first.m_nMRUDockID, AFX_IDW_DOCKBAR_LEFT);
  EXPECT_FALSE(m_second.IsFloating());
  EXPECT_EQ(RectIn(m_second, *m_frame), secondPlace);
  EXPECT_FALSE(status.IsVisible());
  EXPECT_EQ(ViewRect(), viewPlace);
}

TEST_F(BarsDocking, ACapturedDockStatePutsTheLayoutBack) {
  AfxFloatControlBar(m_frame, &m_first, CPoint(380, 240));
  const CRect viewPlace = ViewRect();
  CDockState state;
  AfxGetDockState(m_frame, state);
  // No status bar exists here, so the two tool bars are the whole state.
  ASSERT_EQ(state.m_arrBarInfo.size(), 2u);

  // Each bar is changed in a different way, one docked and one hidden, so that restoring has to
  // undo both.
  AfxDockControlBar(m_frame, &m_first, AFX_IDW_DOCKBAR_RIGHT);
  AfxShowControlBar(m_frame, &m_second, FALSE, FALSE);
  AfxSetDockState(m_frame, state);
  EXPECT_TRUE(m_first.IsFloating());
  EXPECT_EQ(ScreenRect(m_first).TopLeft(), CPoint(380, 240));
  EXPECT_TRUE(m_second.IsVisible());
  EXPECT_EQ(ViewRect(), viewPlace);
}

TEST_F(BarsDocking, ABarObjectGoingAwayLeavesItsDock) {
  CDockBar* top = AfxGetDockBar(m_frame, AFX_IDW_DOCKBAR_TOP);
  ASSERT_NE(top, nullptr);
  {
    // The bar's destructor runs at the end of this scope while it is still docked, so the dock has
    // to drop its pointer by then.
    CToolBar third;
    MakeToolBar(third, kSecondBarId + 1);
    third.EnableDocking(CBRS_ALIGN_ANY);
    AfxDockControlBar(m_frame, &third);
    EXPECT_EQ(top->GetCount(), 3);
  }
  EXPECT_EQ(top->GetCount(), 2);
  // The layout walks the docks' bars again, which would reach the destroyed one if it were still
  // listed.
  m_frame->RecalcLayout();
  EXPECT_EQ(ViewRect().top, 2 * m_first.CalcFixedLayout(FALSE, TRUE).cy);
}

TEST_F(BarsDocking, DamagedSettingsLeaveBarsInSanePlaces) {
  // Saving first yields a complete, valid set of entries, so each damaged value sits among good
  // ones and loading gets as far as reading it.
  AfxSaveBarState(m_frame, kSection);
  CProfileSettings& profile = AfxGetProfile();
  struct Damage {
    const char* entry;
    int value;
  };
  // These stand for a dock that does not exist, a row far past the last, a negative position and
  // one far off the screen.
  const Damage damages[] = {{"DockBarID", 12345}, {"Row", 999999}, {"Pos", -50}, {"XPos", 2000000000}};
  for (const Damage& d : damages) {
    profile.WriteProfileInt("Settings\\DockToolbarsPRO-Bar1", d.entry, d.value);
  }
  profile.WriteProfileInt("Settings\\DockToolbarsPRO-Bar0", "BarID", 4242);  // no such bar
  // The count claims 2147483647 bars where two were saved, so loading must not depend on that many
  // entries being there.
  profile.WriteProfileInt("Settings\\DockToolbarsPRO-Summary", "Bars", 0x7FFFFFFF);
  AfxLoadBarState(m_frame, kSection);
  EXPECT_FALSE(m_first.IsFloating());
  EXPECT_FALSE(m_second.IsFloating());
  CRect client;
  m_frame->GetClientRect(&client);
  // Exact places are left open; the bars need only stay docked, within the client width and not
  // above its top.
  for (CToolBar* bar : {&m_first, &m_second}) {
    const CRect r = RectIn(*bar, *m_frame);
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, client.right);
    EXPECT_GE(r.top, 0);
  }
}

TEST_F(BarsDocking, TheFramesOwnMembersDockAndADelayedLayoutWaitsForIdle) {
  const int barHeight = m_first.CalcFixedLayout(FALSE, TRUE).cy;
  // The last argument asks for the delay: the bar is hidden now, but its row is given up only at
  // the idle update. With FALSE, as further down, the layout follows at once.
  m_frame->ShowControlBar(&m_second, FALSE, TRUE);
  EXPECT_EQ(ViewRect().top, 2 * barHeight) << "a delayed layout leaves the view until idle";
  IdleUpdate();
  EXPECT_EQ(ViewRect().top, barHeight);
  m_frame->ShowControlBar(&m_second, TRUE, FALSE);
  EXPECT_EQ(ViewRect().top, 2 * barHeight);
  EXPECT_EQ(m_frame->GetControlBar(kSecondBarId), &m_second);
}

}  // namespace
}  // namespace bars
