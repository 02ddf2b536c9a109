// The text-note window in a docking frame over a one-page document: the
// commit of a changed note as one undo step, the keys it handles itself,
// its place in the registry, its caption, and a note whose object goes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/CDlgControl.h"
#include "app/controls/CTextNoteBar.h"
#include "app/controls/TextNoteOwners.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "platform/base/IPrompt.h"
#include "platform/shell/Registry.h"
#include "platform/shell/Resources.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/SystemParameters.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/bars/CDockBar.h"
#include "platform/ui/bars/FrameDocking.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "resources/resource.h"
#include "tests/platform/shell/ScopedRegistryStore.h"

namespace {

// Copies by length rather than up to the first null, and gives gtest a type it can print when a
// comparison fails.
std::string Str(const CString& text) { return std::string(text, text.GetLength()); }

TEST(NormaliseLineBreaks, EveryLoneCarriageReturnOrLineFeedBecomesAPair) {
  // A pair that is already there must stay one pair, while "\n\r" is not a pair: it is a lone line
  // feed followed by a lone carriage return, so "a\n\rb" gets two breaks.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"a\r\nb", "a\r\nb"},
      {"a\nb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"\n\n", "\r\n\r\n"},
      {"\r\r", "\r\n\r\n"},
      {"a\n\rb", "a\r\n\r\nb"},
      {"end\r", "end\r\n"},
      {"\nstart", "\r\nstart"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(NormaliseLineBreaks(c.in)), c.out) << c.in;
}

// Takes the place of the installed prompt for as long as it lives and keeps the message texts, so
// a test can count reports and no message box waits for a user. The destructor puts the earlier
// prompt back, so nested recorders must end in reverse order.
struct RecordingPrompt : IPrompt {
  RecordingPrompt() : previous(SetPrompt(this)) {}
  ~RecordingPrompt() override { SetPrompt(previous); }
  int ShowMessage(const CString& text, const CString&, UINT) override {
    texts.push_back(Str(text));
    return 1;
  }
  IPrompt* previous;
  std::vector<std::string> texts;
};

// The map view as the bar sees it: a window, a document, and counts of
// what it was asked to do.
class FakeView : public ITextNoteView {
 public:
  explicit FakeView(CPlexarDoc* document) : m_document(document) {
    m_window.CreateEx(0, nullptr, "View", WS_POPUP | WS_VISIBLE, 700, 500, 200, 150, nullptr, nullptr);
  }
  CWnd* GetNoteWindow() override { return &m_window; }
  CPlexarDoc* GetNoteDocument() override { return m_document; }
  void EndKeyboardNudge() override { ++nudgesEnded; }
  void InvalidateView() override { ++invalidated; }

  CWnd m_window;
  CPlexarDoc* m_document;
  // Both counters rise by one per call and nothing here resets them; a test that commits more than
  // once sets them back itself.
  int nudgesEnded = 0;
  int invalidated = 0;
};

// Size and type are passed separately from the bytes so that a test can store a record that is too
// short, too long or of the wrong type.
void WritePlacement(const BYTE* bytes, DWORD size, DWORD type = REG_BINARY) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, CTextNotePlacement::kKey, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, CTextNotePlacement::kValue, 0, type, bytes, size), ERROR_SUCCESS);
  RegCloseKey(key);
}

void WritePlacement(const CTextNotePlacement& placement) {
  BYTE bytes[CTextNotePlacement::kSize];
  placement.ToBytes(bytes);
  WritePlacement(bytes, sizeof bytes);
}

// Returns the raw bytes of the saved record. An empty vector stands for a missing key, a missing
// value, a value of another type or one that does not fit the buffer.
std::vector<BYTE> StoredPlacement() {
  HKEY key = nullptr;
  if (RegOpenKey(HKEY_CURRENT_USER, CTextNotePlacement::kKey, &key) != ERROR_SUCCESS) return {};
  // Larger than the 28 bytes of a record, so that an overlong record is read and shows up as a
  // wrong size. The query then sets size to the number of bytes it delivered, and the vector is
  // cut to that.
  std::vector<BYTE> bytes(64);
  DWORD size = static_cast<DWORD>(bytes.size());
  DWORD type = 0;
  const LONG result = RegQueryValueEx(key, CTextNotePlacement::kValue, nullptr, &type, bytes.data(), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_BINARY) return {};
  bytes.resize(size);
  return bytes;
}

// Sets up one page whose root group holds one topic, and a real frame window with docking enabled.
// The bar is not created here: a test first stores whatever registry record it needs and then
// calls MakeBar or ShowNote. Committing a note goes through the bar into the topic's extras and
// the drawing's undo list, which is where the tests look.
class TextNote : public ::testing::Test {
 protected:
  TextNote() {
    AfxSetResourceTables(&TessivoResourceTables());
    // The document is a member of the fixture, so it must not delete itself.
    m_document.m_bAutoDelete = FALSE;
    auto* page = new CMapPage;
    page->SetRootGroup(new CGroupObject);
    page->SetName("Page-1");
    m_document.m_Drawing.AddPage(page);
    m_context.SetDrawing(&m_document.m_Drawing);
    m_context.SetCurrentPage(page);
    m_root = static_cast<CGroupObject*>(page->GetRootGroup());
    m_root->SetPageContext(&m_context);
    m_topic = AddTopic();

    m_frame = new CFrameWnd;
    EXPECT_TRUE(m_frame->CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW, 100, 100, 640, 480, nullptr, nullptr));
    // The pane has the id the frame layout looks for, so it takes the client area that the docked
    // bars leave free.
    m_pane.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_frame, AFX_IDW_PANE_FIRST);
    // The frame must allow docking before a bar can be docked; this also creates the dock bars
    // that tests fetch with AfxGetDockBar.
    m_frame->EnableDocking(CBRS_ALIGN_ANY);
    m_frame->ShowWindow(SW_SHOW);
  }
  ~TextNote() override {
    // Runs before the members are destroyed, so the bar, the pane and the registry store still
    // exist while the frame takes its child windows down. The frame object goes with its window
    // and needs no delete.
    if (::IsWindow(m_frame->GetSafeHwnd())) m_frame->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  // Membership in the root, the link back to the group and the page context are set by three
  // separate calls. A test that takes a topic off the page has to undo the first two itself.
  CGroupObject* AddTopic() {
    auto* topic = new CGroupObject;
    m_root->AddChild(topic);
    topic->SetGroup(m_root);
    topic->SetPageContext(&m_context);
    return topic;
  }

  // The bar as the main frame makes it: hidden, docking on every side.
  void MakeBar() {
    // A failed ASSERT in a helper like this one ends the helper, not the test that called it.
    ASSERT_TRUE(m_bar.Create("Edit Text Note", m_frame, CTextNoteBar::kBarId,
                             WS_CHILD | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP));
    ASSERT_TRUE(m_bar.CreateContents());
    m_bar.SetBarStyle(m_bar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_bar.EnableDocking(CBRS_ALIGN_ANY);
  }
  // The bar shown with the note of topic, the caret at its end.
  void ShowNote(CMapObject* topic, const char* note) {
    // Each call creates the bar's window anew, so a test that calls this in a loop must destroy
    // the bar at the end of each round.
    MakeBar();
    m_bar.ShowBar();
    // The last argument asks for the focus to move into the edit, which the assert below confirms.
    m_bar.SetNote(&m_view, topic, note, TRUE);
    m_driver.Pump();
    ASSERT_EQ(CWnd::GetFocus(), m_bar.GetEdit());
  }
  // The user clicks into the map.
  void LeaveNote() {
    // Taking the focus away from the edit is what sets off the commit; the pump then handles
    // queued messages before the test looks at the result.
    m_view.m_window.SetFocus();
    m_driver.Pump();
  }
  HWND Edit() { return m_bar.GetEdit()->GetSafeHwnd(); }
  CString EditText() {
    CString text;
    m_bar.GetEdit()->GetWindowText(text);
    return text;
  }
  // Reads the end of the selection, which is the caret position as long as nothing is selected.
  int Caret() {
    int start = 0;
    int end = 0;
    m_bar.GetEdit()->GetSel(start, end);
    return end;
  }
  CUndoList& Undo() { return *m_document.m_Drawing.GetUndoList(); }
  // The step name id (action 129) of the last committed step.
  int LastStepName() {
    // Searches the actions of the newest step for the one that carries the name. The result 0
    // means that there is no step or that the step has no name record.
    CUndoStep* step = Undo().GetAt(Undo().GetSize() - 1);
    if (!step) return 0;
    for (INT_PTR i = 0; i < step->GetSize(); ++i) {
      if (step->GetAt(i)->GetCode() == UndoKindStepName) return step->GetAt(i)->GetValue();
    }
    return 0;
  }
  CRect ScreenRect(CWnd& window) {
    CRect rect;
    window.GetWindowRect(&rect);
    return rect;
  }

  // Members are built from here down and destroyed in reverse: the driver and the registry store
  // are in place before any window exists and outlive the bar, which comes last. The document must
  // precede the view, which takes its address.
  UiTestDriver m_driver;
  ScopedRegistryStore m_registry;
  RecordingPrompt m_prompt;
  CPlexarDoc m_document;
  CPageContext m_context;
  CGroupObject* m_root = nullptr;
  CGroupObject* m_topic = nullptr;
  FakeView m_view{&m_document};
  CFrameWnd* m_frame = nullptr;  // deletes itself with its window
  CWnd m_pane;
  CTextNoteBar m_bar;
};

TEST_F(TextNote, ACommitOnFocusLossIsOneStepThatUndoTakesBack) {
  struct Case {
    const char* before;
    int stepName;
  };
  // The old text decides the step's name: an empty note gives "add", an existing one gives "edit".
  for (const Case c : {Case{"", IDS_ADD_TEXT_NOTE}, Case{"Old", IDS_EDIT_TEXT_NOTE}}) {
    SCOPED_TRACE(c.before);
    m_topic->Extras().m_Description = c.before;
    // A second field of the same extras, set so that the check after the undo can show that taking
    // back the note leaves its neighbour alone.
    m_topic->Extras().m_DblClickText = "Name";
    // Empties the list so that the count of one below holds in the second round as well.
    Undo().Clear();
    ShowNote(m_topic, c.before);
    // The caret stands at the end of the note, so the typed text is appended: "Old" becomes
    // "Oldnew".
    m_driver.TypeText(Edit(), "new");
    LeaveNote();
    ASSERT_EQ(Undo().GetSize(), 1);
    EXPECT_EQ(LastStepName(), c.stepName);
    EXPECT_EQ(Str(m_topic->PeekExtras().m_Description), std::string(c.before) + "new");
    EXPECT_EQ(m_view.nudgesEnded, 1);
    EXPECT_EQ(m_view.invalidated, 1);
    const char* undoText =
        c.stepName == IDS_ADD_TEXT_NOTE ? "&Undo Add Text Note\tCtrl+Z" : "&Undo Edit Text Note\tCtrl+Z";
    EXPECT_EQ(Str(Undo().GetUndoText()), undoText);

    m_document.Undo();
    EXPECT_EQ(Str(m_topic->PeekExtras().m_Description), c.before);
    EXPECT_EQ(Str(m_topic->PeekExtras().m_DblClickText), "Name");
    m_view.nudgesEnded = m_view.invalidated = 0;
    m_bar.DestroyWindow();
  }
}

TEST_F(TextNote, MovingAShownBarCommitsItsNote) {
  ShowNote(m_topic, "");
  m_driver.TypeText(Edit(), "moved");
  // The frame grows: the docked bar is laid out again while the edit keeps
  // the focus.
  m_frame->SetWindowPos(nullptr, 0, 0, 700, 520, SWP_NOMOVE | SWP_NOZORDER);
  m_driver.Pump();
  // The focus never left the edit, so the step counted next came from the new layout and not from
  // a loss of focus.
  EXPECT_EQ(CWnd::GetFocus(), m_bar.GetEdit());
  EXPECT_EQ(Undo().GetSize(), 1);
  EXPECT_EQ(Str(m_topic->PeekExtras().m_Description), "moved");
}

TEST_F(TextNote, AnUnchangedNoteMakesNoStepEvenWithBareLineFeeds) {
  // Read from a file with bare line feeds, shown with pairs.
  m_topic->Extras().m_Description = "first\nsecond";
  ShowNote(m_topic, m_topic->PeekExtras().m_Description);
  EXPECT_EQ(Str(EditText()), "first\r\nsecond");
  // Typed and taken back: modified, but the same note.
  m_driver.TypeText(Edit(), "x");
  // Typing and deleting leave the text as it was shown, "first\r\nsecond". It differs from the
  // stored "first\nsecond" in its line break alone, and that must not count as a change.
  m_driver.PressKey(Edit(), VK_BACK);
  LeaveNote();
  // Asks for the commit directly too, so the result does not hang on the focus change alone. The
  // stored text keeps its bare line feed.
  m_bar.CommitNote();
  EXPECT_EQ(Undo().GetSize(), 0);
  EXPECT_EQ(Str(m_topic->PeekExtras().m_Description), "first\nsecond");
  EXPECT_EQ(m_view.nudgesEnded, 0);
}

TEST_F(TextNote, TheKeysTheBarHandlesItself) {
  struct Case {
    const char* note;
    // Positions count the carriage return and the line feed separately: in "one\r\ntwo" the first
    // line ends at 3 and the second starts at 5, while 4 lies inside the pair.
    int caret;
    UINT key;
    const char* text;
    int caretAfter;
  };
  // In "one\r\ntwo\r\nthree" the lines start at 0, 5 and 10. Down from 6, column 1, goes to 11.
  // Down from 12, already on the last line, goes to the end at 15. In "one\r\nlonger" Up from 11,
  // column 6, stops at 3 because the line above is shorter, and Up on a first line goes to 0. From
  // inside a pair, at 4, Backspace removes just the carriage return.
  const Case cases[] = {
      // Backspace at a line start takes the whole line break.
      {"one\r\ntwo", 5, VK_BACK, "onetwo", 3},
      {"one\r\ntwo", 4, VK_BACK, "one\ntwo", 3},
      {"one", 0, VK_BACK, "one", 0},
      {"one", 3, VK_BACK, "on", 2},
      // Enter inserts a pair.
      {"onetwo", 3, VK_RETURN, "one\r\ntwo", 5},
      // Left and Right jump over a line break.
      {"one\r\ntwo", 5, VK_LEFT, "one\r\ntwo", 3},
      {"one\r\ntwo", 3, VK_RIGHT, "one\r\ntwo", 5},
      {"one\r\ntwo", 8, VK_RIGHT, "one\r\ntwo", 8},
      // Up and Down keep the column as far as the line allows.
      {"one\r\ntwo\r\nthree", 12, VK_DOWN, "one\r\ntwo\r\nthree", 15},
      {"one\r\ntwo\r\nthree", 6, VK_DOWN, "one\r\ntwo\r\nthree", 11},
      {"one\r\nlonger", 11, VK_UP, "one\r\nlonger", 3},
      {"one\r\ntwo", 2, VK_UP, "one\r\ntwo", 0},
      // Delete at a line end takes the pair, at the text's end nothing.
      {"one\r\ntwo", 3, VK_DELETE, "onetwo", 3},
      {"one", 3, VK_DELETE, "one", 3},
  };
  MakeBar();
  m_bar.ShowBar();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.note) + " key " + std::to_string(c.key) + " at " + std::to_string(c.caret));
    // Without an object there is nothing to commit into, so the cases test the keys alone and can
    // share one bar. Each call replaces the text left by the case before.
    m_bar.SetNote(&m_view, nullptr, c.note, TRUE);
    m_bar.GetEdit()->SetSel(c.caret, c.caret);
    m_driver.PressKey(Edit(), c.key);
    EXPECT_EQ(Str(EditText()), c.text);
    EXPECT_EQ(Caret(), c.caretAfter);
  }
}

TEST_F(TextNote, AHandledKeyThatMakesTheFirstChangeCommitsAtOnce) {
  ShowNote(m_topic, "one");
  m_driver.PressKey(Edit(), VK_RETURN);
  // Enter changed the text and the note was written while the edit still had the focus.
  ASSERT_EQ(Undo().GetSize(), 1);
  EXPECT_EQ(Str(m_topic->PeekExtras().m_Description), "one\r\n");
  // Still marked: the next occasion writes what follows.
  EXPECT_TRUE(m_bar.GetEdit()->GetModify());
  m_driver.TypeText(Edit(), "two");
  LeaveNote();
  // One step for Enter and one for leaving: the three typed letters made no steps of their own.
  EXPECT_EQ(Undo().GetSize(), 2);
  EXPECT_EQ(Str(m_topic->PeekExtras().m_Description), "one\r\ntwo");
}

TEST_F(TextNote, EscapeAndTheCloseButtonCommitAndHide) {
  for (bool byButton : {false, true}) {
    SCOPED_TRACE(byButton ? "close button" : "Escape");
    // The first round wrote "gone" into the topic, so the note is emptied to make the second round
    // start alike.
    m_topic->Extras().m_Description = "";
    ShowNote(m_topic, "");
    ASSERT_TRUE(m_bar.IsWindowVisible());
    m_driver.TypeText(Edit(), "gone");
    if (byButton) {
      m_driver.Click(m_bar, m_bar.GetCloseButtonRect().CenterPoint());
    } else {
      m_driver.PressKey(Edit(), VK_ESCAPE);
    }
    m_driver.Pump();
    EXPECT_EQ(Str(m_topic->PeekExtras().m_Description), "gone");
    EXPECT_FALSE(m_bar.IsShown());
    EXPECT_FALSE(m_bar.IsWindowVisible());
    // Hiding also lets go of the view and disables the edit, so a hidden bar holds no note that a
    // later commit could write, and the focus returns to the view's window.
    EXPECT_EQ(m_bar.GetOwnerView(), nullptr);
    EXPECT_FALSE(m_bar.GetEdit()->IsWindowEnabled());
    EXPECT_EQ(CWnd::GetFocus(), &m_view.m_window);
    m_bar.DestroyWindow();
  }
}

// In the first round the topic is deleted, in the second it is taken off the page but stays alive.
// Neither may receive the note or leave an undo step.
TEST_F(TextNote, ANoteWhoseObjectWasDestroyedOrRemovedIsNotWritten) {
  CGroupObject* other = AddTopic();
  for (bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "destroyed" : "removed, kept elsewhere");
    CGroupObject* topic = destroy ? m_topic : other;
    ShowNote(topic, "note");
    m_driver.TypeText(Edit(), " more");
    // A remove or a branch-form change takes the object off the page while
    // its note is still shown.
    for (int i = 0; i < m_root->GetMemberCount(); ++i) {
      if (m_root->GetMember(i) == topic) m_root->RemoveMember(i);
    }
    topic->SetGroup(nullptr);
    if (destroy) delete topic;
    // The bar's pointer becomes null when the object is destroyed. A removed object is still known
    // to the bar, so the commit itself has to find out that it is no longer on the page.
    EXPECT_EQ(m_bar.GetObject() == nullptr, destroy);
    LeaveNote();
    m_bar.CommitAndHide();
    EXPECT_EQ(Undo().GetSize(), 0);
    if (!destroy) {
      // The text "note" was given to the bar alone and never stored in the topic, so an empty
      // description proves that nothing was written.
      EXPECT_EQ(Str(other->PeekExtras().m_Description), "");
      // Once removed from the root, the topic belongs to the test.
      delete other;
    }
    m_bar.DestroyWindow();
  }
}

TEST_F(TextNote, AViewClosedWhileItsNoteIsShownIsLetGo) {
  ShowNote(m_topic, "");
  m_driver.TypeText(Edit(), "text");
  // Only the window goes; the view object and its counters live on, so the test can check that the
  // bar did not call into it.
  m_view.m_window.DestroyWindow();
  m_bar.CommitAndHide();
  EXPECT_EQ(Undo().GetSize(), 0);
  EXPECT_EQ(m_view.nudgesEnded, 0);
  EXPECT_EQ(m_bar.GetOwnerView(), nullptr);
}

TEST_F(TextNote, TheOutlineCommitsIntoItsDocumentAndTakesTheFocusBack) {
  // An owner that is not a view: it offers a window and a document but has no nudge to end and no
  // view to invalidate.
  struct FakeOutline : ITextNoteOwner {
    explicit FakeOutline(CPlexarDoc* document) : m_document(document) {
      m_window.CreateEx(0, nullptr, "Outline", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr);
    }
    CWnd* GetNoteWindow() override { return &m_window; }
    CPlexarDoc* GetNoteDocument() override { return m_document; }
    CWnd m_window;
    CPlexarDoc* m_document;
  } outline(&m_document);
  MakeBar();
  m_bar.ShowBar();
  // With FALSE the note is shown but the focus stays in the outline, so the edit has to be given
  // the focus before anything is typed.
  m_bar.SetOutlineNote(&outline, m_topic, "", FALSE);
  EXPECT_EQ(CWnd::GetFocus(), &outline.m_window);
  // The outline owns the note, yet this getter reports views alone and so stays null.
  EXPECT_EQ(m_bar.GetOwnerView(), nullptr);
  m_bar.FocusEdit(TRUE);
  m_driver.TypeText(Edit(), "outlined");
  m_bar.CommitAndHide();
  EXPECT_EQ(Str(m_topic->PeekExtras().m_Description), "outlined");
  EXPECT_EQ(LastStepName(), IDS_ADD_TEXT_NOTE);
  EXPECT_EQ(CWnd::GetFocus(), &outline.m_window);
  EXPECT_EQ(m_view.nudgesEnded, 0);
}

// ---- The place in the registry ----

TEST(TextNotePlacement, TheDefaultsStandForAMissingShortOrMistypedValue) {
  UiTestDriver driver;
  ScopedRegistryStore registry;
  // Loads the record afresh on each call, so it checks whatever was stored last.
  auto expectDefaults = [&] {
    const CTextNotePlacement read = CTextNotePlacement::Load();
    EXPECT_EQ(read.shown, 0);
    EXPECT_EQ(read.docked, 1);
    EXPECT_EQ(read.side, CBRS_ALIGN_BOTTOM);
    EXPECT_EQ(read.x, 0);
    EXPECT_EQ(read.y, 0);
    EXPECT_EQ(read.width, 200);
    EXPECT_EQ(read.height, 100);
  };
  expectDefaults();
  // Starts with 1 and is zero after that, unlike the defaults, so a record accepted by mistake
  // would fail the checks. The lengths 27 and 29 lie one byte to either side of the right one, and
  // 28 is tried with the wrong type.
  BYTE bytes[40] = {1, 0, 0, 0};
  WritePlacement(bytes, 27);
  expectDefaults();
  WritePlacement(bytes, 29);
  expectDefaults();
  WritePlacement(bytes, 28, REG_DWORD);
  expectDefaults();
  // A full record whose sizes are out of range is brought into it.
  CTextNotePlacement odd;
  odd.width = -4;
  odd.height = 1 << 30;
  WritePlacement(odd);
  EXPECT_EQ(CTextNotePlacement::Load().width, CTextNotePlacement::kMinWidth);
  EXPECT_EQ(CTextNotePlacement::Load().height, CTextNotePlacement::kMaxExtent);
}

TEST_F(TextNote, AFloatingBarComesBackWhereItWasLeftAndOnTheScreen) {
  CTextNotePlacement stored;
  stored.shown = 1;
  stored.docked = 0;
  stored.x = 300;
  stored.y = 200;
  stored.width = 240;
  stored.height = 90;
  // Stored before the bar is made, so that the new bar finds it.
  WritePlacement(stored);
  MakeBar();
  EXPECT_TRUE(m_bar.WasShown());
  m_bar.ShowBar();
  ASSERT_TRUE(m_bar.IsFloating());
  const CRect shown = ScreenRect(m_bar);
  EXPECT_EQ(shown.left, 300);
  EXPECT_EQ(shown.top, 200);
  EXPECT_EQ(shown.Width(), 240);
  EXPECT_EQ(shown.Height(), 90);
  // The user moves the floating window by its title bar, which names it.
  CWnd* floating = m_bar.GetParent()->GetParent();
  // WS_CAPTION is made up of two style bits, so the masked value is compared with the whole
  // constant; a test for non-zero would pass with a plain border.
  EXPECT_EQ(floating->GetStyle() & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  CString title;
  floating->GetWindowText(title);
  EXPECT_EQ(title, "Edit Text Note");
  floating->SetWindowPos(nullptr, 320, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  m_bar.Invalidate();
  m_driver.Pump();
  // Destroying the bar saves its place, so the record is read after this.
  m_bar.DestroyWindow();
  const std::vector<BYTE> saved = StoredPlacement();
  ASSERT_EQ(saved.size(), 28u);
  // FromBytes takes a reference to an array of exactly 28 bytes; the size assert above is what
  // makes this cast valid.
  const CTextNotePlacement back = CTextNotePlacement::FromBytes(*reinterpret_cast<const BYTE(*)[28]>(saved.data()));
  EXPECT_EQ(back.shown, 1);
  EXPECT_EQ(back.docked, 0);
  EXPECT_EQ(back.x, 320);
  EXPECT_EQ(back.y, 250);
  EXPECT_EQ(back.width, 240);
  EXPECT_EQ(back.height, 90);

  // The last run's screen was larger: the window comes back on this one.
  stored.x = 50000;
  // Too far right and too far up at once: the bar is expected flush with the right and the top
  // edge of the virtual screen, which spans all monitors.
  stored.y = -30000;
  WritePlacement(stored);
  CTextNoteBar far;
  ASSERT_TRUE(far.Create("Edit Text Note", m_frame, CTextNoteBar::kBarId, WS_CHILD | CBRS_ALIGN_BOTTOM));
  ASSERT_TRUE(far.CreateContents());
  far.EnableDocking(CBRS_ALIGN_ANY);
  far.ShowBar();
  const CRect rect = ScreenRect(far);
  EXPECT_EQ(rect.right, GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(rect.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
}

TEST_F(TextNote, ADockedBarComesBackOnTheSideItWasLeftOn) {
  MakeBar();
  // The scoped store holds no record yet, so the bar counts as not shown and then docks at the
  // default side, the bottom.
  EXPECT_FALSE(m_bar.WasShown());
  m_bar.ShowBar();
  EXPECT_EQ(m_bar.GetParent(), AfxGetDockBar(m_frame, AFX_IDW_DOCKBAR_BOTTOM));
  m_frame->DockControlBar(&m_bar, AFX_IDW_DOCKBAR_LEFT);
  m_bar.Invalidate();
  m_driver.Pump();
  m_bar.DestroyWindow();
  const std::vector<BYTE> saved = StoredPlacement();
  ASSERT_EQ(saved.size(), 28u);
  const CTextNotePlacement back = CTextNotePlacement::FromBytes(*reinterpret_cast<const BYTE(*)[28]>(saved.data()));
  EXPECT_EQ(back.shown, 1);
  EXPECT_EQ(back.docked, 1);
  // Compares the alignment bits alone, as the saved side may carry other style bits.
  EXPECT_EQ(back.side & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);

  MakeBar();
  EXPECT_TRUE(m_bar.WasShown());
  m_bar.ShowBar();
  ASSERT_FALSE(m_bar.IsFloating());
  EXPECT_EQ(m_bar.GetParent(), AfxGetDockBar(m_frame, AFX_IDW_DOCKBAR_LEFT));
  EXPECT_EQ(ScreenRect(m_bar).Width(), 200);
  // Hidden when the window closes: not shown at the next start.
  m_bar.HideBar();
  // Hidden first and then destroyed, so the record now says not shown, although the earlier one
  // said shown.
  m_bar.DestroyWindow();
  MakeBar();
  EXPECT_FALSE(m_bar.WasShown());
}

// Claims to have no room for any value, which makes every attempt to save fail.
class RefusingStore : public CRegistryStore {
 public:
  bool HasRoomFor(std::size_t, std::size_t) const override { return false; }
};

TEST_F(TextNote, APlaceThatCannotBeWrittenIsReportedOnce) {
  RefusingStore store;
  InstallRegistryStore install(store);
  // Each bar tries to save its place when it is destroyed, so there are two failures. One message
  // for both shows that the report is remembered beyond the life of a single bar.
  for (int i = 0; i < 2; ++i) {
    CTextNoteBar bar;
    ASSERT_TRUE(bar.Create("Edit Text Note", m_frame, CTextNoteBar::kBarId, WS_CHILD | CBRS_ALIGN_BOTTOM));
    ASSERT_TRUE(bar.CreateContents());
    bar.DestroyWindow();
  }
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  EXPECT_NE(m_prompt.texts[0].find("text-note window could not be saved"), std::string::npos);
}

// ---- The caption ----

TEST_F(TextNote, TheDockedCaptionRunsFromTheActiveColourToItsGradientWithACloseButton) {
  MakeBar();
  m_bar.ShowBar();
  m_driver.Pump();
  ASSERT_FALSE(m_bar.IsFloating());
  const CRect bar = ScreenRect(m_bar);
  // Halfway down the caption, which starts near the top edge of the bar and has the height of a
  // small system caption.
  const int middle = 2 + GetSystemMetrics(SM_CYSMCAPTION) / 2;
  const CRect button = m_bar.GetCloseButtonRect();
  EXPECT_EQ(button.right, bar.Width() - 4);
  EXPECT_EQ(button.Width(), GetSystemMetrics(SM_CYSMSIZE) - 4);

  EXPECT_EQ(m_driver.Pixel(m_bar, 1, middle), GetSysColor(COLOR_ACTIVECAPTION));
  // The button ends 4 pixels before the bar's right edge, so this pixel lies just beyond it, on
  // the caption, where the gradient has reached its end colour.
  EXPECT_EQ(m_driver.Pixel(m_bar, bar.Width() - 3, 3), GetSysColor(COLOR_GRADIENTACTIVECAPTION));
  EXPECT_EQ(m_driver.Pixel(m_bar, button.left + 1, button.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  // The edit starts below the caption.
  EXPECT_EQ(ScreenRect(*m_bar.GetEdit()).top - bar.top, GetSystemMetrics(SM_CYSMCAPTION) + 1);

  // This setting is passed in the pointer argument itself: null turns gradients off and 1 turns
  // them on. Without them the right end has the same colour as the left.
  SystemParametersInfo(SPI_SETGRADIENTCAPTIONS, 0, nullptr, 0);
  m_bar.Invalidate();
  EXPECT_EQ(m_driver.Pixel(m_bar, bar.Width() - 3, 3), GetSysColor(COLOR_ACTIVECAPTION));
  // The setting is not part of the fixture, so it is switched on again for the tests that follow.
  SystemParametersInfo(SPI_SETGRADIENTCAPTIONS, 0, reinterpret_cast<PVOID>(1), 0);
}

}  // namespace
