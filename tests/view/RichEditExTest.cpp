// The in-place editor control: byte text in and out by run charset, the
// keys it handles itself, its insert mode, frame and select-all.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "tests/view/SelectionServicesSupport.h"
#include "tests/view/TextEditSupport.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// Checks the view's own text editor through a real window: byte text going in and out, deleting,
// key handling, insert mode, vertical placement and the menu. Setup takes the control from the
// view, gives it a fixed size, shows and focuses it and clears its undo list. A test then usually
// loads a short RTF text, sets the selection and acts through a method or through keys sent by the
// driver. Results are read back as text, as the format of a character range, as the selection or
// from the control's mode fields.
class RichEditEx : public services_support::ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    m_editor = m_view->m_pTextEditor;
    ASSERT_TRUE(::IsWindow(m_editor->GetSafeHwnd()));
    // The frame test counts on this 300 by 120 size.
    m_editor->MoveWindow(10, 10, 300, 120);
    m_editor->ShowWindow(SW_SHOW);
    m_editor->SetFocus();
    m_editor->ResetUndo();
  }

  void LoadRtf(const std::string& rtf) { text_edit_support::LoadRtf(m_editor, rtf); }

  // Bold is in the mask whatever the effects are, so the default of 0 asks for text that is not
  // bold and does not merely leave bold unchanged.
  static CHARFORMAT Charset(BYTE charset, DWORD effects = 0) {
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_CHARSET | CFM_BOLD;
    format.bCharSet = charset;
    format.dwEffects = effects;
    return format;
  }

  CHARFORMAT FormatAt(long start, long end) { return text_edit_support::FormatAt(m_editor, start, end); }

  CString Text() {
    CString text;
    m_editor->GetTextRange(0, -1, text);
    return text;
  }

  CRichEditEx* m_editor = nullptr;
};

TEST_F(RichEditEx, PiecesOfThreeCharsetsComeOutEachInItsCodePage) {
  // "café " in 1252, "При" in 1251, two Shift-JIS characters.
  LoadRtf(
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial;}{\\f2\\fcharset128 MS Gothic;}}"
      "\\f0 caf\\'e9 \\f1 \\'cf\\'f0\\'e8\\f2 \\'82\\'a0\\'82\\'a2}");
  const std::string bytes = "caf\xe9 \xcf\xf0\xe8\x82\xa0\x82\xa2";
  EXPECT_EQ(m_editor->GetTextByCharset().Str(), bytes);
  // The length counts bytes, 12 here, though the text takes up 10 character positions: each of the
  // two Japanese characters needs two bytes.
  EXPECT_EQ(m_editor->GetTextLength(), static_cast<long>(bytes.size()));
  // A selection over the charset borders, and the selection left as it was.
  m_editor->SetSel(3, 9);
  // Positions 3 to 9 hold é, the space, three Cyrillic letters and the first Japanese character:
  // six characters that come out as seven bytes.
  EXPECT_EQ(m_editor->GetSelTextByCharset().Str(), "\xe9 \xcf\xf0\xe8\x82\xa0");
  long start = 0;
  long end = 0;
  m_editor->GetSel(start, end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 9);
}

TEST_F(RichEditEx, InsertedByteTextGetsItsFormatOnExactlyItsCharacters) {
  struct Case {
    BYTE charset;
    std::string bytes;
    // Counted in characters and not bytes: the Shift-JIS row's five bytes take three positions,
    // the GB2312 row's four take two.
    long positions;
  };
  const Case cases[] = {
      {ANSI_CHARSET, "ab\xe9", 3},
      {RUSSIAN_CHARSET, "\xcf\xf0\xe8", 3},
      {SHIFTJIS_CHARSET, "\x82\xa0x\x82\xa2", 3},
      {GB2312_CHARSET, "\xc4\xe3\xba\xc3", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.charset));
    LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 [] tail}");
    m_editor->SetSel(1, 1);
    CHARFORMAT format = Charset(c.charset, CFE_BOLD);
    m_editor->ReplaceSelByCharset(CString(c.bytes.c_str()), format);
    long start = 0;
    long end = 0;
    m_editor->GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 1 + c.positions);
    // The format covers the inserted characters and stops before "]".
    const CHARFORMAT inserted = FormatAt(1, 1 + c.positions);
    EXPECT_EQ(inserted.bCharSet, c.charset);
    // On reading, a set mask bit means that the whole range agrees on bold; a range that is bold
    // in part would have it cleared, so both words are tested.
    EXPECT_TRUE((inserted.dwMask & CFM_BOLD) != 0 && (inserted.dwEffects & CFE_BOLD) != 0);
    const CHARFORMAT after = FormatAt(1 + c.positions, 2 + c.positions);
    EXPECT_EQ(after.dwEffects & CFE_BOLD, 0u);
    m_editor->SetSel(1, 1 + c.positions);
    EXPECT_EQ(m_editor->GetSelTextByCharset().Str(), c.bytes);
  }
}

TEST_F(RichEditEx, APieceLongerThanOneStreamPortionTravelsWhole) {
  std::string bytes;
  for (int i = 0; i < 40000; ++i) bytes += static_cast<char>(i % 7 == 6 ? '\n' : 0xC0 + i % 32);
  CHARFORMAT format = Charset(RUSSIAN_CHARSET);
  m_editor->ReplaceSelByCharset(CString(bytes.c_str()), format);
  EXPECT_EQ(m_editor->GetTextByCharset().Str(), bytes);
}

// A negative count deletes before the caret and a positive one after it: at 2 in abcd, -1 takes
// the b and 1 takes the c. With 1 to 3 selected, -1 takes just the selection, and at the start of
// the text it does nothing.
TEST_F(RichEditEx, DeleteAtCaret) {
  struct Case {
    long start;
    long end;
    int count;
    const char* left;
  };
  const Case cases[] = {
      {0, 0, -1, "abcd"}, {2, 2, -1, "acd"}, {2, 2, 1, "abd"}, {1, 3, -1, "ad"}, {4, 4, -2, "ab"},
  };
  for (const Case& c : cases) {
    LoadRtf("{\\rtf1\\ansi abcd}");
    m_editor->SetSel(c.start, c.end);
    m_editor->DeleteAtCaret(c.count);
    EXPECT_EQ(Text(), CString(c.left)) << c.start << " " << c.count;
  }
}

TEST_F(RichEditEx, SelectAllReachesTheLastCharacter) {
  LoadRtf("{\\rtf1\\ansi one\\par two}");
  m_editor->SetSel(0, -1);
  long start = 0;
  long end = 0;
  m_editor->GetSel(start, end);
  EXPECT_EQ(start, 0);
  // Three letters, one position for the paragraph break and three letters make 7, so no closing
  // paragraph mark is selected.
  EXPECT_EQ(end, 7);
  EXPECT_EQ(m_editor->GetSelTextByCharset(), CString("one\ntwo"));
}

TEST_F(RichEditEx, CtrlMBreaksTheLineAndTypingGoesOnInTheSameFormat) {
  LoadRtf("{\\rtf1\\ansi \\b abcd}");
  m_editor->SetSel(2, 2);
  m_driver.KeyDown(m_editor->GetSafeHwnd(), VK_CONTROL);
  m_driver.PressKey(m_editor->GetSafeHwnd(), 'M');
  m_driver.KeyUp(m_editor->GetSafeHwnd(), VK_CONTROL);
  m_driver.TypeText(m_editor->GetSafeHwnd(), "x");
  EXPECT_EQ(m_editor->GetTextByCharset(), CString("ab\nxcd"));
  const CHARFORMAT typed = FormatAt(3, 4);
  EXPECT_NE(typed.dwEffects & CFE_BOLD, 0u);
}

TEST_F(RichEditEx, TabEnterAndEscape) {
  struct Case {
    UINT key;
    bool shift;
    int enterEnds;
    const char* text;
    bool ended;  // the view heard NM_RETURN and ended the edit
  };
  // Enter breaks the line while the flag is 0, and Shift+Enter does so even with the flag at 1;
  // plain Enter with the flag at 1 and Escape end the edit.
  const Case cases[] = {
      {VK_TAB, false, 0, "a\tb", false},   {VK_RETURN, false, 0, "a\nb", false}, {VK_RETURN, true, 1, "a\nb", false},
      {VK_RETURN, false, 1, nullptr, true}, {VK_ESCAPE, false, 1, nullptr, true},
  };
  CShapeObject* box = AddBox(m_root, 500, 500);
  HWND window = m_editor->GetSafeHwnd();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(m_view->BeginTextEdit(box, nullptr, 0, 1));
    LoadRtf("{\\rtf1\\ansi ab}");
    m_editor->SetSel(1, 1);
    m_editor->m_bEnterEndsEdit = c.enterEnds;
    if (c.shift) m_driver.KeyDown(window, VK_SHIFT);
    m_driver.PressKey(window, c.key);
    if (c.shift) m_driver.KeyUp(window, VK_SHIFT);
    if (c.text != nullptr) EXPECT_EQ(m_editor->GetTextByCharset(), CString(c.text));
    EXPECT_EQ(m_view->m_pEditedShape == nullptr, c.ended);
    if (c.ended) EXPECT_EQ(m_editor->m_bEnterEndsEdit, 0);
    // Closes the edit that Tab and the line breaks leave open; it also runs when the key has
    // already ended it.
    m_view->EndTextEdit(FALSE, FALSE);
  }
}

TEST_F(RichEditEx, InsertKeyTogglesTheModeOnlyWithoutShiftOrCtrl) {
  HWND window = m_editor->GetSafeHwnd();
  LoadRtf("{\\rtf1\\ansi abc}");
  m_editor->SetSel(0, 0);
  m_driver.KeyDown(window, VK_SHIFT);
  m_driver.PressKey(window, VK_INSERT);
  m_driver.KeyUp(window, VK_SHIFT);
  EXPECT_EQ(m_editor->m_bInsertMode, 1);
  m_driver.PressKey(window, VK_INSERT);
  EXPECT_EQ(m_editor->m_bInsertMode, 0);
  m_editor->SetSel(0, 0);
  m_driver.TypeText(window, "x");
  EXPECT_EQ(Text(), CString("xbc"));
}

TEST_F(RichEditEx, SetOverwriteMakesTheControlFollow) {
  HWND window = m_editor->GetSafeHwnd();
  LoadRtf("{\\rtf1\\ansi abc}");
  // The argument is the insert mode wanted, so 0 switches overwriting on and 1 switches it off.
  m_editor->SetOverwrite(0);
  m_driver.Pump();
  EXPECT_EQ(m_editor->m_bInsertMode, 0);
  EXPECT_EQ(m_editor->m_wState & CRichEditEx::kInsertKeyInFlight, 0);
  m_editor->SetSel(1, 1);
  m_driver.TypeText(window, "x");
  EXPECT_EQ(Text(), CString("axc"));
  // Asking for the mode it has changes nothing.
  m_editor->SetOverwrite(0);
  // Read without a pump, so a key sent for nothing would still show here.
  EXPECT_EQ(m_editor->m_wState & CRichEditEx::kInsertKeyInFlight, 0);
  m_editor->SetOverwrite(1);
  m_driver.Pump();
  EXPECT_EQ(m_editor->m_bInsertMode, 1);
  m_editor->SetSel(1, 1);
  m_driver.TypeText(window, "y");
  EXPECT_EQ(Text(), CString("ayxc"));
}

TEST_F(RichEditEx, AlignedTopFollowsTheVerticalAlignment) {
  m_editor->m_nBlockTop = 100;
  // The block is 101 high, so a text 20 high leaves 81 to share out: centred, the half of 40.5 is
  // cut to 40 and gives 140; at the bottom 201 less 20 gives 181.
  m_editor->m_nBlockBottom = 201;
  const std::pair<BYTE, int> cases[] = {{0, 100}, {1, 140}, {2, 181}};
  for (const auto& [align, top] : cases) {
    m_editor->m_nVertAlign = align;
    EXPECT_EQ(m_editor->GetAlignedTop(20), top) << static_cast<int>(align);
  }
}

TEST_F(RichEditEx, TheFrameTakesOnePixelOnEachSide) {
  CRect client;
  m_editor->GetClientRect(&client);
  EXPECT_EQ(client.Width(), 298);
  EXPECT_EQ(client.Height(), 118);
}

TEST_F(RichEditEx, ShiftF10OpensTheEditorsMenu) {
  std::string texts;
  m_driver.AnswerNext(UiTestDriver::Prompt::PopupMenu, [&](HWND, const CString& what) {
    texts = what.Str();
    return 0;
  });
  HWND window = m_editor->GetSafeHwnd();
  m_driver.KeyDown(window, VK_SHIFT);
  m_driver.PressKey(window, VK_F10);
  m_driver.KeyUp(window, VK_SHIFT);
  // Searching backwards from 0 makes this a test of the beginning, so items after Bold may differ.
  EXPECT_EQ(texts.rfind("Cu&t\tCtrl+X\n&Copy\tCtrl+C\n&Paste\tCtrl+V\nSellect &All\tCtrl+A\n-\n&Bold", 0), 0u) << texts;
}

}  // namespace
