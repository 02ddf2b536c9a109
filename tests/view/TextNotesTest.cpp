// The map view's text-note commands: the note window on the selected topic
// with the nick name pre-filled, Add/Edit Text Note's item text, and Delete
// Text Note as one undoable step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls/CTextNoteBar.h"
#include "core/CDrawing.h"
#include "core/CUndoList.h"
#include "core/IAppOptions.h"
#include "platform/base/UserName.h"
#include "tests/view/MapBuildSupport.h"

namespace {

// Stands in for the global application options while it lives: the constructor installs it and the
// destructor puts back what was there, so instances must be destroyed in the reverse order of
// their creation. Numbers come back as the caller's fallback, and a text name other than
// "NickName" gives an empty string.
class NickNameSetting : public IAppOptions {
 public:
  explicit NickNameSetting(const char* nick) : m_nick(nick), m_previous(GetAppOptions()) { SetAppOptions(this); }
  ~NickNameSetting() override { SetAppOptions(m_previous); }
  double GetDouble(const char*, double fallback) const override { return fallback; }
  int GetInt(const char*, int fallback) const override { return fallback; }
  CString GetText(const char* name) const override {
    return std::string(name) == "NickName" ? CString(m_nick) : CString();
  }

 private:
  // The pointer is kept, not the characters, so the text passed in must outlive this object; the
  // tests pass literals.
  const char* m_nick;
  IAppOptions* m_previous;
};

class TextNotes : public map_build::MapBuildFixture {
 protected:
  void SetUp() override {
    map_build::MapBuildFixture::SetUp();
    // An ASSERT inside a helper leaves just that helper, so the wrapper is what stops the set-up
    // when the topics could not be grown.
    ASSERT_NO_FATAL_FAILURE(GrowTopics());
    // The commands reach the note window through the application object, so handing it this bar
    // lets the tests read the very window the view works on.
    m_application.m_noteBar = &m_bar;
  }
  void TearDown() override {
    // The window is made on first use, so a test that never showed it has no handle to destroy. It
    // goes before the base fixture takes down the rest.
    if (m_bar.GetSafeHwnd() != nullptr) m_bar.DestroyWindow();
    map_build::MapBuildFixture::TearDown();
  }

  ViewApplication m_application;
  CTextNoteBar m_bar;
};

TEST_F(TextNotes, ANewNoteStartsWithTheNickName) {
  struct Case {
    const char* nick;
    const char* note;
    const char* shown;
  };
  // A stored note wins over the nick name: nick "Ann" with note "Kept" shows "Kept", not "Ann:
  // Kept". The same topic is used in each pass, so from the second pass on the window is already
  // open on it and has to pick up the changed note.
  for (const Case c : {Case{"Ann", "", "Ann: "}, Case{"", "", ""}, Case{"Ann", "Kept", "Kept"}}) {
    SCOPED_TRACE(std::string(c.nick) + "/" + c.note);
    NickNameSetting setting(c.nick);
    m_first->Extras().m_Description = c.note;
    Select({m_first});
    Command(CPlexarView::ID_EDIT_TEXT_NOTE);
    ASSERT_TRUE(m_bar.IsCreated()) << "the window is made on first use";
    EXPECT_TRUE(m_bar.IsShown());
    EXPECT_EQ(m_bar.GetObject(), m_first);
    EXPECT_EQ(m_bar.GetNoteText().Str(), c.shown);
    EXPECT_EQ(m_first->PeekExtras().m_Description.Str(), c.note) << "showing the note stores nothing";
  }
}

TEST_F(TextNotes, WithoutSettingsTheNickNameIsTheLoginName) {
  IAppOptions* previous = GetAppOptions();
  SetAppOptions(nullptr);
  char user[256] = {};
  DWORD size = sizeof user;
  // If the login name cannot be read the expected text is empty too, so the test also holds on an
  // account without one.
  const std::string login = GetUserName(user, &size) ? user : "";
  Select({m_theme});
  EXPECT_TRUE(m_view->UpdateTextNoteBar(0));
  // Put back before the checks; the lines in between use EXPECT, which does not leave the test
  // early, so the null options cannot leak into later tests.
  SetAppOptions(previous);
  EXPECT_EQ(m_bar.GetObject(), m_theme);
  EXPECT_EQ(m_bar.GetNoteText().Str(), login.empty() ? "" : login + ": ");
}

TEST_F(TextNotes, TheWindowCommandTogglesTheWindowAndChecksItsItem) {
  NickNameSetting setting("");
  m_second->Extras().m_Description = "second's note";
  Select({m_second});
  EXPECT_EQ(UpdateOf(CPlexarView::ID_TEXT_NOTE_WINDOW).GetCheck(), 0);
  Command(CPlexarView::ID_TEXT_NOTE_WINDOW);
  EXPECT_TRUE(m_bar.IsShown());
  EXPECT_EQ(m_bar.GetObject(), m_second);
  EXPECT_EQ(UpdateOf(CPlexarView::ID_TEXT_NOTE_WINDOW).GetCheck(), 1);
  Command(CPlexarView::ID_TEXT_NOTE_WINDOW);
  EXPECT_FALSE(m_bar.IsShown());
  EXPECT_EQ(UpdateOf(CPlexarView::ID_TEXT_NOTE_WINDOW).GetCheck(), 0);

  // With no topic selected the window shows what it held, with no new owner.
  m_view->ClearSelection(-1);
  // Read after the selection is cleared and while the window is hidden, so the comparison covers
  // just what the next toggle does.
  CMapObject* held = m_bar.GetObject();
  const CString text = m_bar.GetNoteText();
  Command(CPlexarView::ID_TEXT_NOTE_WINDOW);
  EXPECT_TRUE(m_bar.IsShown());
  EXPECT_EQ(m_bar.GetObject(), held);
  EXPECT_EQ(m_bar.GetNoteText(), text);
}

// Order decides, not the set: m_first before m_second offers Add, the same two reversed offer
// Edit. With the box first the item is disabled, although m_second behind it has a note.
TEST_F(TextNotes, TheAddEditItemFollowsTheFirstSelectedObjectAlone) {
  m_first->Extras().m_Description = "";
  m_second->Extras().m_Description = "note";
  CShapeObject* box = AddBox(50, 50);
  struct Case {
    std::initializer_list<CMapObject*> selection;
    bool enabled;
    const char* text;
  };
  const Case cases[] = {
      {{m_first, m_second}, true, "Add Text Note"},
      {{m_second, m_first}, true, "Edit Text Note"},
      {{m_theme}, true, "Add Text Note"},
      {{box, m_second}, false, ""},
      {{}, false, ""},
  };
  for (const Case& c : cases) {
    Select(c.selection);
    const CCmdUI ui = UpdateOf(CPlexarView::ID_EDIT_TEXT_NOTE);
    // IsEnabled gives an integer flag; comparing it with FALSE first makes it a bool that can be
    // matched with c.enabled.
    EXPECT_EQ(ui.IsEnabled() != FALSE, c.enabled) << c.text;
    EXPECT_EQ(ui.GetText().Str(), c.text);
  }
}

TEST_F(TextNotes, DeleteTextNoteIsOneStepNamedRemoveTextNote) {
  NickNameSetting setting("");
  m_first->Extras().m_Description = "Hello";
  // A second text in the same extras, set so that the undo at the end shows it survives next to
  // the restored note.
  m_first->Extras().m_DblClickText = "Name";
  Select({m_first, m_second});
  ASSERT_TRUE(UpdateOf(CPlexarView::ID_DELETE_TEXT_NOTE).IsEnabled());
  Command(CPlexarView::ID_TEXT_NOTE_WINDOW);
  ASSERT_TRUE(m_bar.IsShown());
  CUndoList* undo = m_document->m_Drawing.GetUndoList();
  const INT_PTR steps = undo->GetSize();

  Command(CPlexarView::ID_DELETE_TEXT_NOTE);
  EXPECT_EQ(m_first->PeekExtras().m_Description.Str(), "");
  EXPECT_FALSE(m_bar.IsShown()) << "the window closes on the removed note";
  ASSERT_EQ(undo->GetSize(), steps + 1);
  // The step's name sits between the menu's "&Undo " and the tab that sets off the shortcut.
  EXPECT_EQ(undo->GetUndoText().Str(), "&Undo Remove Text Note\tCtrl+Z");
  EXPECT_FALSE(UpdateOf(CPlexarView::ID_DELETE_TEXT_NOTE).IsEnabled()) << "nothing left to delete";

  // A second Delete records nothing.
  Command(CPlexarView::ID_DELETE_TEXT_NOTE);
  EXPECT_EQ(undo->GetSize(), steps + 1);

  m_document->Undo();
  EXPECT_EQ(m_first->PeekExtras().m_Description.Str(), "Hello");
  EXPECT_EQ(m_first->PeekExtras().m_DblClickText.Str(), "Name");
}

// Select All has to end in the same state as adding the members singly: same window contents,
// stored note, undo steps and selection order. The one-by-one run serves as the reference.
TEST_F(TextNotes, SelectAllLeavesTheWindowAsOfferingEachObjectInTurnDoes) {
  NickNameSetting setting("");
  struct Outcome {
    CMapObject* shown;
    std::string text;
    std::string note;
    INT_PTR steps;
    std::vector<CMapObject*> selected;
  };
  CUndoList* undo = m_document->m_Drawing.GetUndoList();
  // The window on the second topic with a note typed and not yet stored,
  // nothing selected; then every object offered at once or one by one.
  auto run = [&](bool selectAll) {
    // The run before has stored "typed" here, so the note is reset to give both runs the same
    // start.
    m_second->Extras().m_Description = "second's note";
    Select({m_second});
    EXPECT_TRUE(m_view->UpdateTextNoteBar(0));
    m_bar.GetEdit()->SetWindowText("typed");
    // Setting an edit control's text clears its modified flag, so the flag is raised by hand to
    // make the text count as typed by the user.
    m_bar.GetEdit()->SetModify(TRUE);
    m_view->ClearSelection(-1);
    // Counted after the selection is cleared, so the difference holds just the steps made while
    // objects are offered.
    const INT_PTR steps = undo->GetSize();
    if (selectAll) {
      m_view->OnEditSelectAll();
    } else {
      for (int i = 0; i < m_root->GetMemberCount(); ++i) m_view->AddToSelection(m_root->GetMember(i), 1, 1);
    }
    Outcome outcome{m_bar.GetObject(),
                    m_bar.GetNoteText().Str(),
                    m_second->PeekExtras().m_Description.Str(),
                    undo->GetSize() - steps,
                    {}};
    // Copied in selection order, so comparing two outcomes compares the order as well as the
    // objects.
    for (int i = 0; i < m_view->GetSelectionCount(); ++i)
      outcome.selected.push_back(m_view->GetSelection()->GetAt(i)->m_pObject);
    return outcome;
  };
  // The last object offered a topic's connector, then a free box.
  for (const bool boxLast : {false, true}) {
    SCOPED_TRACE(boxLast ? "box last" : "connector last");
    // The new box joins the end of the page's members and is therefore the last one offered.
    if (boxLast) AddBox(1500, 50);
    const Outcome oneByOne = run(false);
    const Outcome all = run(true);
    EXPECT_EQ(oneByOne.note, "typed") << "the typed note is stored";
    EXPECT_EQ(oneByOne.steps, 1);
    EXPECT_EQ(all.note, oneByOne.note);
    EXPECT_EQ(all.steps, oneByOne.steps);
    EXPECT_EQ(all.shown, oneByOne.shown);
    EXPECT_EQ(all.text, oneByOne.text);
    EXPECT_EQ(all.selected, oneByOne.selected);
    EXPECT_EQ(static_cast<int>(all.selected.size()), m_root->GetMemberCount());
  }
}

}  // namespace
