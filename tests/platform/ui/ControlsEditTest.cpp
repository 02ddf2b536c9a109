// Edit controls: selection, typing and editing keys, limits, undo, the clipboard, lines and notifications.
#include "platform/ui/controls/CEdit.h"

#include "platform/base/CodePage.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/platform/ui/ControlsFixture.h"

namespace {

// Checks the edit control's text, selection, undo, clipboard and line handling by sending it keys,
// clicks and messages and reading back the result. Tests of single-line behaviour mostly go
// through Single, which creates the shared control with id 30, while multi-line and password cases
// create their own with other ids, so their notifications stay apart in the parent's record.
// Positions are byte offsets, which matters for line breaks and double-byte characters, both two
// bytes long.
class Edits : public ControlsTest {
 protected:
  CEdit& Single(DWORD style = ES_AUTOHSCROLL, const char* text = "") {
    EXPECT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER | style, CRect(10, 10, 210, 34), &parent, 30));
    edit.SetWindowText(text);
    // Setting the text of a single-line control notifies the parent, so the record is emptied
    // after that and not before.
    parent.notes.clear();
    return edit;
  }
  std::pair<int, int> Sel() const {
    int start = 0;
    int end = 0;
    edit.GetSel(start, end);
    return {start, end};
  }
  CEdit edit;
};

TEST_F(Edits, SetSelNormalisesItsArguments) {
  Single(ES_AUTOHSCROLL, "abcdefgh");
  struct Case {
    int start, end;
    std::pair<int, int> expected;
  };
  // The cases run in order on one control. The last one expects 6 because the case before it left
  // the caret there.
  const Case cases[] = {
      {0, -1, {0, 8}},   // everything
      {5, 2, {2, 5}},    // reversed
      {3, 100, {3, 8}},  // past the end
      {6, 6, {6, 6}},
      {-1, 0, {6, 6}},   // -1 drops the selection and keeps the caret
  };
  for (const Case& c : cases) {
    edit.SetSel(c.start, c.end);
    EXPECT_EQ(Sel(), c.expected) << c.start << "," << c.end;
  }
  DWORD start = 0;
  DWORD end = 0;
  edit.SetSel(1, 4);
  // The message answers in two ways at once, through the two pointers and packed into the result,
  // and both must agree.
  EXPECT_EQ(SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)),
            static_cast<LRESULT>(MAKELONG(1, 4)));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 4u);
}

TEST_F(Edits, TypingEditsTheTextAndNotifies) {
  Single();
  edit.SetFocus();
  Type(edit, "hello");
  EXPECT_STREQ(Text(edit), "hello");
  EXPECT_TRUE(edit.GetModify());
  // The record was emptied before SetFocus, so the focus code leads, followed by an update and a
  // change for each letter: 1 + 5 * 2 = 11 codes.
  std::vector<UINT> expected{EN_SETFOCUS};
  for (int i = 0; i < 5; ++i) {
    expected.push_back(EN_UPDATE);
    expected.push_back(EN_CHANGE);
  }
  EXPECT_EQ(parent.Codes(30), expected);

  // Two steps left take the caret from 5 to 3, between the two l's. Backspace then removes the one
  // before it and Delete the one after, which leaves the caret at 2 in "heo".
  Press(edit, VK_LEFT);
  Press(edit, VK_LEFT);
  Press(edit, VK_BACK);  // deletes the 'l' before the caret
  EXPECT_STREQ(Text(edit), "helo");
  Press(edit, VK_DELETE);  // and the next one after it
  EXPECT_STREQ(Text(edit), "heo");
  // With Shift held, Home extends the selection from the caret at 2 back to 0. The X typed next
  // replaces those two letters.
  driver.KeyDown(edit, VK_SHIFT);
  Press(edit, VK_HOME);
  driver.KeyUp(edit, VK_SHIFT);
  EXPECT_EQ(Sel(), std::make_pair(0, 2));
  Type(edit, "X");
  EXPECT_STREQ(Text(edit), "Xo");
}

TEST_F(Edits, SetTextResetsModifyAndOnlySingleLinesReportIt) {
  Single(ES_AUTOHSCROLL, "abc");
  edit.SetModify(TRUE);
  // Text set by code clears the modified flag and puts the caret at the start, yet a single-line
  // control still reports the change.
  edit.SetWindowText("new");
  EXPECT_FALSE(edit.GetModify());
  EXPECT_EQ(parent.Codes(30), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(Sel(), std::make_pair(0, 0));

  CEdit multi;
  ASSERT_TRUE(multi.Create(WS_VISIBLE | ES_MULTILINE, CRect(0, 40, 200, 140), &parent, 31));
  multi.SetWindowText("a\r\nb");
  EXPECT_TRUE(parent.Codes(31).empty());
}

TEST_F(Edits, LimitStopsTypingAndReplaceButNotSetText) {
  Single();
  edit.LimitText(3);
  EXPECT_EQ(edit.GetLimitText(), 3u);
  edit.SetFocus();
  Type(edit, "abcd");
  EXPECT_STREQ(Text(edit), "abc");
  const std::vector<UINT> codes = parent.Codes(30);
  // The refused "d" is reported once, and the three accepted letters are not.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 1);
  edit.SetSel(0, 0);
  edit.ReplaceSel("xyz");  // cut to the room left: none
  EXPECT_STREQ(Text(edit), "abc");
  // Selecting one byte frees it: 3 allowed less the 2 that stay leaves room for just the "x".
  edit.SetSel(0, 1);
  edit.ReplaceSel("xyz");  // one byte of room
  EXPECT_STREQ(Text(edit), "xbc");
  edit.SetWindowText("longer than three");
  EXPECT_STREQ(Text(edit), "longer than three");
  // Zero lifts the limit, and it then reads back as a very large number instead of 0.
  edit.LimitText(0);
  EXPECT_EQ(edit.GetLimitText(), 0x7FFFFFFEu);
}

TEST_F(Edits, StylesFilterTyping) {
  struct Case {
    DWORD style;
    const char* typed;
    const char* expected;
  };
  // A number field drops letters, the case styles convert them, and a read-only field takes
  // nothing.
  const Case cases[] = {
      {ES_NUMBER, "a1b2", "12"},
      {ES_UPPERCASE, "aB", "AB"},
      {ES_LOWERCASE, "aB", "ab"},
      {ES_READONLY, "abc", ""},
  };
  UINT id = 40;
  for (const Case& c : cases) {
    CEdit e;
    ASSERT_TRUE(e.Create(WS_VISIBLE | c.style, CRect(0, 0, 100, 20), &parent, id++));
    e.SetFocus();
    Type(e, c.typed);
    EXPECT_STREQ(Text(e), c.expected) << c.style;
  }
}

TEST_F(Edits, ReadOnlyTakesReplaceSelButNotKeys) {
  Single(ES_READONLY, "abc");
  edit.SetFocus();
  edit.SetSel(0, -1);
  Press(edit, VK_DELETE);
  EXPECT_STREQ(Text(edit), "abc");
  // Read-only holds back the user's keys, not changes made by the program.
  edit.ReplaceSel("z");
  EXPECT_STREQ(Text(edit), "z");
  EXPECT_TRUE(edit.SetReadOnly(FALSE));
  EXPECT_FALSE(edit.GetStyle() & ES_READONLY);
}

TEST_F(Edits, UndoTogglesTheLastChange) {
  Single(ES_AUTOHSCROLL, "one");
  // The text set by Single is not a change that can be undone.
  EXPECT_FALSE(edit.CanUndo());
  edit.SetSel(0, -1);
  edit.ReplaceSel("two", TRUE);
  ASSERT_TRUE(edit.CanUndo());
  // Undo keeps the text it replaces as the next thing to undo, so calling it twice brings "two"
  // back.
  EXPECT_TRUE(edit.Undo());
  EXPECT_STREQ(Text(edit), "one");
  EXPECT_TRUE(edit.Undo());
  EXPECT_STREQ(Text(edit), "two");
  edit.EmptyUndoBuffer();
  EXPECT_FALSE(edit.Undo());
  EXPECT_STREQ(Text(edit), "two");
}

TEST_F(Edits, ClipboardCutCopyPasteAndPasswords) {
  Single(ES_AUTOHSCROLL, "copy me");
  edit.SetSel(0, 4);
  edit.Cut();
  EXPECT_STREQ(Text(edit), " me");
  // The cut left " me", three bytes long, so this puts the caret at the end for the paste.
  edit.SetSel(3, 3);
  edit.Paste();
  EXPECT_STREQ(Text(edit), " mecopy");

  CEdit secret;
  ASSERT_TRUE(secret.Create(WS_VISIBLE | ES_PASSWORD, CRect(0, 40, 100, 60), &parent, 50));
  EXPECT_EQ(secret.GetPasswordChar(), '*');
  secret.SetWindowText("pw");
  secret.SetSel(0, -1);
  secret.Copy();  // a password never reaches the clipboard
  // Selecting everything makes the paste show exactly what the clipboard holds. It is still "copy"
  // from the cut above, so "pw" was not copied.
  edit.SetSel(0, -1);
  edit.Paste();
  EXPECT_STREQ(Text(edit), "copy");

  // A single line pastes up to the first line break.
  CEdit multi;
  ASSERT_TRUE(multi.Create(WS_VISIBLE | ES_MULTILINE, CRect(0, 70, 200, 150), &parent, 51));
  multi.SetWindowText("first\r\nsecond");
  multi.SetSel(0, -1);
  multi.Copy();
  edit.SetSel(0, -1);
  edit.Paste();
  EXPECT_STREQ(Text(edit), "first");
}

TEST_F(Edits, MultiLineLines) {
  CEdit multi;
  ASSERT_TRUE(multi.Create(WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, CRect(0, 0, 200, 120), &parent, 60));
  multi.SetWindowText("ab\r\ncdef\r\n\r\ng");
  EXPECT_EQ(multi.GetLineCount(), 4);
  // Each line break takes two bytes in the offsets but none in the lengths. "ab" fills 0 to 1 and
  // its break 2 to 3, so "cdef" starts at 4. The empty third line starts at 10 and has length 0.
  const int starts[] = {0, 4, 10, 12};
  const int lengths[] = {2, 4, 0, 1};
  for (int line = 0; line < 4; ++line) {
    EXPECT_EQ(multi.LineIndex(line), starts[line]);
    EXPECT_EQ(multi.LineFromChar(starts[line]), line);
    EXPECT_EQ(multi.LineLength(starts[line]), lengths[line]);
  }
  EXPECT_EQ(multi.LineIndex(4), -1);
  char buffer[8] = {};
  EXPECT_EQ(multi.GetLine(1, buffer, 3), 3);  // cut to the buffer
  // The string is built from the returned count of 3, not from a terminator.
  EXPECT_EQ(std::string(buffer, 3), "cde");
  EXPECT_EQ(multi.GetLine(9, buffer, 8), 0);
  multi.SetSel(5, 5);
  EXPECT_EQ(multi.LineIndex(-1), 4);
  EXPECT_EQ(multi.LineFromChar(-1), 1);

  multi.SetFocus();
  multi.SetSel(2, 2);
  Press(multi, VK_RETURN);
  EXPECT_STREQ(Text(multi), "ab\r\n\r\ncdef\r\n\r\ng");
  Press(multi, VK_BACK);  // takes the whole line break
  EXPECT_STREQ(Text(multi), "ab\r\ncdef\r\n\r\ng");
}

TEST_F(Edits, MultiLineWithoutHorizontalScrollWrapsAtBlanks) {
  const char* text = "one two three four five six seven\r\nend";
  CEdit wrapped;
  ASSERT_TRUE(wrapped.Create(WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 70, 200), &parent, 61));
  wrapped.SetWindowText(text);
  const int lines = wrapped.GetLineCount();
  // Without wrapping there would be 2 lines, so more than 3 proves that the first paragraph was
  // broken up.
  ASSERT_GT(lines, 3);
  const std::string all(text);
  for (int line = 1; line < lines; ++line) {
    const int start = wrapped.LineIndex(line);
    const bool afterBreak = all.compare(static_cast<size_t>(start) - 2, 2, "\r\n") == 0;
    EXPECT_TRUE(afterBreak || all[static_cast<size_t>(start) - 1] == ' ') << line;
    EXPECT_NE(all[static_cast<size_t>(start)], ' ') << line;
    EXPECT_EQ(wrapped.LineFromChar(start), line);
  }
  // The last line is "end", so it starts three bytes before the end of the text.
  EXPECT_EQ(wrapped.LineIndex(lines - 1), static_cast<int>(all.size()) - 3);
  EXPECT_EQ(wrapped.LineLength(wrapped.LineIndex(lines - 1)), 3);
  // Moving down keeps to the wrapped lines.
  wrapped.SetFocus();
  wrapped.SetSel(0, 0);
  Press(wrapped, VK_DOWN);
  EXPECT_EQ(wrapped.LineFromChar(-1), 1);

  CEdit scrolling;
  ASSERT_TRUE(scrolling.Create(WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, CRect(0, 0, 70, 200), &parent, 62));
  scrolling.SetWindowText(text);
  // With horizontal scrolling only the real line break counts, so the same text in the same width
  // has 2 lines.
  EXPECT_EQ(scrolling.GetLineCount(), 2);
}

TEST_F(Edits, MouseSetsTheCaretAndDoubleClickSelectsAWord) {
  Single(ES_AUTOHSCROLL, "alpha beta");
  // x 190 is past the end of the text, so the caret goes behind the last of its 10 bytes.
  driver.Click(edit, POINT{190, 10});
  EXPECT_EQ(Sel(), std::make_pair(10, 10));
  EXPECT_EQ(CWnd::GetFocus(), &edit);
  driver.Click(edit, POINT{2, 10});
  EXPECT_EQ(Sel(), std::make_pair(0, 0));
  // Character 7 is the "e" of "beta", so the double click lands inside the word and must spread
  // both ways, to 6 and 10.
  const CPoint beta = edit.PosFromChar(7);
  driver.DoubleClick(edit, POINT{beta.x, 10});
  EXPECT_EQ(Sel(), std::make_pair(6, 10));
  EXPECT_EQ(edit.CharFromPos(edit.PosFromChar(3)), 3);
  EXPECT_EQ(edit.PosFromChar(10), CPoint(-1, -1));  // past the last character
}

TEST_F(Edits, BytesOfTheAnsiCodePageRoundTrip) {
  Single();
  edit.SetFocus();
  Type(edit, "\xC4pfel \xE9t\xE9");
  EXPECT_STREQ(Text(edit), "\xC4pfel \xE9t\xE9");
  // Each accented letter is one byte in this code page: 5 + 1 + 3 = 9.
  EXPECT_EQ(edit.GetWindowTextLength(), 9);
}

TEST_F(Edits, DoubleByteCharactersMoveAndDeleteWhole) {
  // The code page belongs to the whole process, so it is saved here and put back at the end.
  // Otherwise later tests would run under 932.
  const UINT previous = GetACP();
  SetProcessAnsiCodePage(932);
  // The literal is split before the "b" because b is a hex digit and would be read as part of the
  // escape.
  Single(ES_AUTOHSCROLL, "a\x82\xA0" "b");  // a, hiragana A, b
  edit.SetFocus();
  edit.SetSel(4, 4);
  // The text is four bytes long. The first step goes from 4 to 3 over the "b", and the second from
  // 3 to 1 over the whole pair.
  Press(edit, VK_LEFT);
  Press(edit, VK_LEFT);
  EXPECT_EQ(Sel(), std::make_pair(1, 1));
  Press(edit, VK_DELETE);
  EXPECT_STREQ(Text(edit), "ab");
  // Typed as two character messages, the pair goes in together.
  SendMessage(edit, WM_CHAR, 0x82, 0);
  // A lead byte alone changes nothing: the control holds it until the second byte arrives.
  EXPECT_STREQ(Text(edit), "ab");
  SendMessage(edit, WM_CHAR, 0xA2, 0);
  EXPECT_STREQ(Text(edit), "a\x82\xA2" "b");
  Press(edit, VK_BACK);
  EXPECT_STREQ(Text(edit), "ab");
  SetProcessAnsiCodePage(previous);
}

TEST_F(Edits, MarginsAndPaintedSelection) {
  Single(ES_AUTOHSCROLL, "WWWW");
  edit.SetMargins(7, 3);
  EXPECT_EQ(edit.GetMargins(), MAKELONG(7, 3));
  RECT format{};
  edit.GetRect(&format);
  EXPECT_EQ(format.left, 1 + 7);  // inside the border
  EXPECT_EQ(edit.PosFromChar(0).x, 8);
  edit.SetFocus();
  edit.SetSel(0, -1);
  driver.Pump();
  // Character 3 is the last W, so its position is still within the selection. The pixel at x 3
  // lies before the text, which starts at 8, and must stay unhighlighted.
  const CPoint end = edit.PosFromChar(3);
  EXPECT_EQ(driver.Pixel(edit, end.x, 12), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(driver.Pixel(edit, 3, 12), GetSysColor(COLOR_WINDOW));  // the margin
}

TEST_F(Edits, AWrapperAttachedLaterSeesTheSameControl) {
  // The class name is matched without regard to case, and the control exists before any CEdit
  // does.
  HWND window = CreateWindowEx(0, "eDiT", "abc", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(window, nullptr);
  SendMessage(window, EM_SETSEL, 1, 2);
  CEdit wrapper;
  ASSERT_TRUE(AfxSubclassWindow(wrapper, window));
  EXPECT_EQ(CWnd::FromHandle(window), &wrapper);
  // The selection was made by message before the wrapper was attached, so it must come from the
  // window itself and not from the wrapper.
  EXPECT_EQ(wrapper.GetSel(), static_cast<DWORD>(MAKELONG(1, 2)));
  wrapper.ReplaceSel("X");
  EXPECT_STREQ(Text(window), "aXc");
  EXPECT_FALSE(AfxSubclassWindow(wrapper, window));  // already attached
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_CHILD, 0, 0, 1, 1, parent, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
