// The main frame's countdown on the test clock: counting down in whole
// seconds, the blinking colons, the alarm with its sound and message, the
// presets and the fields' next-field message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/MainFrameView.h"
#include "app/shell/CMainFrame.h"
#include "document/CPlexarDoc.h"
#include "platform/shell/Resources.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/framework/CMDIChildWnd.h"
#include "platform/ui/shell/Sound.h"
#include "resources/resource.h"
#include "tests/app/CommandsFixture.h"

namespace commandtests {
namespace {

// A map view that counts the drags the countdown ends.
class CDragView : public CView, public IMainFrameMapView {
  DECLARE_DYNCREATE(CDragView)

 public:
  void OnDraw(CDC*) override {}
  // The framework creates the view with new, so the view deletes itself once its window is gone.
  void PostNcDestroy() override { delete this; }
  int GetActionPrompt(UINT, CString&) override { return 0; }
  void BuildLevelMenu(CMenu*) override {}
  void ForceEndDrag() override { ++EndedDrags(); }
  // A static count, because the template creates the view and the test holds no pointer to it. It
  // outlives a test and has to be reset by hand.
  static int& EndedDrags() {
    static int ended = 0;
    return ended;
  }
};
IMPLEMENT_DYNCREATE(CDragView, CView)

// An outline view whose grid is the view itself: it counts the Escape
// keys the countdown sends it.
class COutlineGridView : public CView, public IMainFrameOutlineView {
  DECLARE_DYNCREATE(COutlineGridView)

 public:
  void OnDraw(CDC*) override {}
  void PostNcDestroy() override { delete this; }
  // Returning the view itself routes the Escape meant for the grid into OnKeyDown below.
  CWnd* GetGridWindow() override { return this; }
  void OnKeyDown(UINT key, UINT, UINT) {
    if (key == VK_ESCAPE) ++Escapes();
  }
  static int& Escapes() {
    static int escapes = 0;
    return escapes;
  }

 protected:
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(COutlineGridView, CView)
BEGIN_MESSAGE_MAP(COutlineGridView, CView)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

constexpr UINT kNextFieldMessage = WM_USER + 256;

// Runs the real main frame on the driver's clock, with sounds and message boxes caught in vectors.
// Time passes only through Advance, so each test decides exactly how many timer ticks occur.
class CountdownTest : public CommandsTest {
 protected:
  CountdownTest() {
    // The sink captures this fixture, so the destructor has to remove it before the vectors are
    // gone.
    SetSoundSink([this](const std::string& wave, UINT flags) {
      m_sounds.push_back(wave);
      m_soundFlags.push_back(flags);
    });
    m_frame = new CMainFrame;
    EXPECT_TRUE(m_frame->LoadFrame(IDR_MAINFRAME));
    m_app.m_pMainWnd = m_frame;
    m_driver.Pump();
  }
  // The frame is withdrawn from the application before it is destroyed. It is not deleted here, as
  // a frame window frees itself when its window goes.
  ~CountdownTest() override {
    SetSoundSink(nullptr);
    m_app.m_pMainWnd = nullptr;
    m_frame->DestroyWindow();
  }

  void SetFields(const char* hours, const char* minutes, const char* seconds) {
    m_frame->m_pHoursField->SetWindowText(hours);
    m_frame->m_pMinutesField->SetWindowText(minutes);
    m_frame->m_pSecondsField->SetWindowText(seconds);
  }
  std::string Fields() {
    return (m_driver.WindowText(m_frame->m_pHoursField->m_hWnd) + ":" +
            m_driver.WindowText(m_frame->m_pMinutesField->m_hWnd) + ":" +
            m_driver.WindowText(m_frame->m_pSecondsField->m_hWnd))
        .Str();
  }
  // Joins the text of both colons: "::" when they show and two blanks in the dark half of a blink.
  std::string Colons() {
    return (m_driver.WindowText(m_frame->m_pFirstColon->m_hWnd) +
            m_driver.WindowText(m_frame->m_pSecondColon->m_hWnd))
        .Str();
  }
  // SendMessage returns after the command has been handled, so a test can check the result on the
  // next line.
  void Command(UINT id) { m_frame->SendMessage(WM_COMMAND, id); }
  // Every message box from now on is answered OK and its text kept.
  void KeepMessageBoxes(int count) {
    for (int i = 0; i < count; ++i) {
      m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [this](HWND, const CString& text) -> INT_PTR {
        m_boxes.push_back(text.Str());
        return IDOK;
      });
    }
  }
  // Sends an update request through the frame as a menu would and returns the check mark the
  // handler set.
  int Check(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(m_frame, TRUE);
    return ui.GetCheck();
  }

  CMainFrame* m_frame = nullptr;
  std::vector<std::string> m_sounds;
  std::vector<UINT> m_soundFlags;
  std::vector<std::string> m_boxes;
};

TEST_F(CountdownTest, TwoSecondsCountDownAndTheAlarmComesAtTheThird) {
  KeepMessageBoxes(1);
  SetFields("00", "00", "02");
  Command(ID_TIMER_ON_OFF);
  EXPECT_TRUE(m_frame->m_bTimerRunning);
  EXPECT_EQ(Check(ID_TIMER_ON_OFF), 1);
  m_driver.Advance(1000);
  EXPECT_EQ(Fields(), "00:00:01");
  m_driver.Advance(1000);
  // Reaching zero is not yet the end: 2 becomes 1 after one second and 0 after two, and the alarm
  // follows with the third.
  EXPECT_EQ(Fields(), "00:00:00");
  EXPECT_TRUE(m_sounds.empty());
  m_driver.Advance(1000);
  EXPECT_FALSE(m_frame->m_bTimerRunning);
  EXPECT_EQ(Check(ID_TIMER_ON_OFF), 0);
  ASSERT_EQ(m_sounds.size(), 1u);
  const ResourceWave* alarm = AfxFindResourceWave(IDR_ALARM_WAVE);
  ASSERT_NE(alarm, nullptr);
  // The sink receives the sound's bytes and not a name, so they are compared with the whole
  // resource.
  EXPECT_EQ(m_sounds[0], std::string(reinterpret_cast<const char*>(alarm->bytes), alarm->size));
  // Asynchronous play lets the message box appear without waiting for the sound to finish.
  EXPECT_NE(m_soundFlags[0] & SND_ASYNC, 0u);
  EXPECT_EQ(m_boxes, std::vector<std::string>{"Time is up!"});
  EXPECT_EQ(Colons(), "::");
  // Stopped: the clock running on changes nothing.
  m_driver.Advance(3000);
  EXPECT_EQ(Fields(), "00:00:00");
  EXPECT_EQ(m_sounds.size(), 1u);
}

TEST_F(CountdownTest, AllZerosEndAtTheFirstOddTick) {
  KeepMessageBoxes(1);
  SetFields("00", "00", "00");
  Command(ID_TIMER_ON_OFF);
  // Half a second is a blink without a count, so even a countdown from zero is still running here;
  // the next half second ends it.
  m_driver.Advance(500);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_TRUE(m_frame->m_bTimerRunning);
  m_driver.Advance(500);
  EXPECT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_sounds.size(), 1u);
  EXPECT_FALSE(m_frame->m_bTimerRunning);
}

TEST_F(CountdownTest, TheFirstSecondCountsInWholeSeconds) {
  struct Case {
    const char* hours;
    const char* minutes;
    const char* seconds;
    const char* after;
  };
  // One second is taken off the total: 90 minutes are 5400 seconds, and 5399 show as 01:29:59.
  // Values above the limit are cut to 99:59:59 first, which is why 150 hours give 99:59:58. In the
  // last row only the 1 of "1a" counts, so 60 seconds become 59.
  const Case cases[] = {
      {"00", "90", "00", "01:29:59"},
      // No wrap at 24 hours: a day and an hour stay 25 hours.
      {"25", "00", "00", "24:59:59"},
      {"00", "00", "75", "00:01:14"},
      // The fields show at most 99:59:59.
      {"150", "00", "00", "99:59:58"},
      {"99999999999999", "99", "99", "99:59:58"},
      // Text that is not a number reads as 0; leading digits count.
      {"x", "1a", "-5", "00:00:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    SetFields(c.hours, c.minutes, c.seconds);
    // Puts every case at the same point of the half-second rhythm, so that 1000 milliseconds
    // contain exactly one count.
    m_frame->m_nTimerTicks = 0;
    Command(ID_TIMER_ON_OFF);
    m_driver.Advance(1000);
    EXPECT_EQ(Fields(), c.after);
    // The same command starts and stops, so without this call the next case would stop the
    // countdown instead of starting it.
    Command(ID_TIMER_ON_OFF);
    EXPECT_FALSE(m_frame->m_bTimerRunning);
  }
}

TEST_F(CountdownTest, TheColonsBlinkAndAStopAtAnOddTickShowsThemAgain) {
  SetFields("00", "05", "00");
  Command(ID_TIMER_ON_OFF);
  m_driver.Advance(500);
  EXPECT_EQ(Colons(), "::");
  m_driver.Advance(500);
  // The count and the dark phase fall on the same tick: after 500 milliseconds nothing has
  // changed, after 1000 the colons vanish and a second is gone.
  EXPECT_EQ(Colons(), "  ");
  EXPECT_EQ(Fields(), "00:04:59");
  Command(ID_TIMER_ON_OFF);
  // Stopping in the dark phase must restore the colons, because no further tick will come to do
  // it.
  EXPECT_EQ(Colons(), "::");
  m_driver.Advance(5000);
  EXPECT_EQ(Fields(), "00:04:59");
}

TEST_F(CountdownTest, APresetRestartsARunningCountdown) {
  SetFields("00", "00", "50");
  Command(ID_TIMER_ON_OFF);
  m_driver.Advance(1000);
  EXPECT_EQ(Fields(), "00:00:49");
  const struct {
    UINT id;
    const char* after;
  } presets[] = {{ID_TIMER_PRESET_10, "00:09:59"}, {ID_TIMER_PRESET_5, "00:04:59"},
                 {ID_TIMER_PRESET_20, "00:19:59"}, {ID_TIMER_PRESET_30, "00:29:59"}};
  for (const auto& preset : presets) {
    SCOPED_TRACE(preset.after);
    Command(preset.id);
    // Each preset arrives while a countdown is running and must not act as a stop. Ten minutes are
    // 600 seconds, so one second later the fields read 00:09:59.
    EXPECT_TRUE(m_frame->m_bTimerRunning);
    m_driver.Advance(1000);
    EXPECT_EQ(Fields(), preset.after);
  }
}

TEST_F(CountdownTest, TheNextFieldMessageMovesTheFocusAndTheSecondsFieldStartsAndStops) {
  m_frame->m_pHoursField->SetFocus();
  m_frame->SendMessage(kNextFieldMessage);
  EXPECT_EQ(CWnd::GetFocus()->GetSafeHwnd(), m_frame->m_pMinutesField->m_hWnd);
  int start = -1;
  int end = -1;
  m_frame->m_pMinutesField->GetSel(start, end);
  // The selection runs from 0 to 2, the whole two-digit text, so typing replaces the old value.
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 2);
  m_frame->SendMessage(kNextFieldMessage);
  EXPECT_EQ(CWnd::GetFocus()->GetSafeHwnd(), m_frame->m_pSecondsField->m_hWnd);
  EXPECT_FALSE(m_frame->m_bTimerRunning);
  // From the seconds field there is no next field: the message starts the countdown, and sending
  // it again stops it.
  m_frame->SendMessage(kNextFieldMessage);
  EXPECT_TRUE(m_frame->m_bTimerRunning);
  m_frame->SendMessage(kNextFieldMessage);
  EXPECT_FALSE(m_frame->m_bTimerRunning);
  // With the focus elsewhere nothing happens.
  m_frame->SetFocus();
  m_frame->SendMessage(kNextFieldMessage);
  EXPECT_FALSE(m_frame->m_bTimerRunning);
}

TEST_F(CountdownTest, TheTimeOutEndsTheMapViewsDragOrSendsEscapeToTheOutlineGrid) {
  // Both counters are static and may hold counts from before, so they start from zero here.
  CDragView::EndedDrags() = 0;
  COutlineGridView::Escapes() = 0;
  for (const CRuntimeClass* view : {RUNTIME_CLASS(CDragView), RUNTIME_CLASS(COutlineGridView)}) {
    // Each pass adds a template for one kind of view and opens a document with it, which makes
    // that view the active one.
    auto* views = new CMultiDocTemplate(IDR_MAPTYPE, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CMDIChildWnd), view);
    m_app.AddDocTemplate(views);
    ASSERT_NE(views->OpenDocumentFile(nullptr), nullptr);
    m_driver.Pump();
    KeepMessageBoxes(1);
    // Zero fields are the quickest way to a time-out: one second is enough.
    SetFields("00", "00", "00");
    m_frame->m_nTimerTicks = 0;
    Command(ID_TIMER_ON_OFF);
    m_driver.Advance(1000);
  }
  // The map view of the first pass is still open during the second, yet its count stays 1, so only
  // the active view is told.
  EXPECT_EQ(CDragView::EndedDrags(), 1);
  EXPECT_EQ(COutlineGridView::Escapes(), 1);
  // One message box per pass: ending the drag or sending Escape does not replace the message.
  EXPECT_EQ(m_boxes.size(), 2u);
}

}  // namespace
}  // namespace commandtests
