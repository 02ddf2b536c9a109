// Text, selection, lines, limits, undo and double-byte positions of the rich-edit control.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RichEditTestSupport.h"
#include "platform/base/CodePage.h"
#include "platform/ui/VirtualKeys.h"

namespace {

// Four paragraphs, one of them empty; no wrapping, so a line is a paragraph.
//   alpha|beta gamma||delta
//   0    5          16 17   23
void LoadFourLines(CRichEditCtrl& edit) {
  // A width of 1 turns wrapping off, while 0 wraps at the window and a larger value is a line
  // width in twips. Without this call the line counts would depend on the window's width and the
  // font.
  edit.SetTargetDevice(nullptr, 1);
  // Each CR LF pair becomes one paragraph mark taking one position: 5 + 1 + 10 + 1 + 0 + 1 + 5
  // gives 23 positions from 26 bytes.
  edit.ReplaceSel("alpha\r\nbeta gamma\r\n\r\ndelta");
}

TEST(RichEditLines, PositionsLinesAndLengthsAgree) {
  RichEditFixture f;
  LoadFourLines(f.edit);
  ASSERT_EQ(f.edit.GetTextLengthEx(GTL_NUMCHARS), 23);
  ASSERT_EQ(f.edit.GetLineCount(), 4);
  struct Row {
    long position;
    long line;
    int lineLength;
  };
  const Row rows[] = {{0, 0, 5}, {5, 0, 5}, {6, 1, 10}, {16, 1, 10}, {17, 2, 0}, {18, 3, 5}, {23, 3, 5}};
  for (const Row& row : rows) {
    EXPECT_EQ(f.edit.LineFromChar(row.position), row.line) << row.position;
    EXPECT_EQ(f.edit.LineLength(static_cast<int>(row.position)), row.lineLength) << row.position;
  }
  const int starts[] = {0, 6, 17, 18, -1};
  for (int line = 0; line < 5; ++line) EXPECT_EQ(f.edit.LineIndex(line), starts[line]) << line;

  char buffer[16] = {};
  EXPECT_EQ(f.edit.GetLine(1, buffer, sizeof(buffer)), 10);
  // The string is built from the returned count, so the check does not rely on a terminator in the
  // buffer.
  EXPECT_EQ(std::string(buffer, 10), "beta gamma");

  f.edit.SetSel(8, 8);
  EXPECT_EQ(f.edit.LineIndex(-1), 6);  // the caret's line
  EXPECT_EQ(f.edit.LineFromChar(-1), 1);
}

TEST(RichEditLines, WrappingMakesMoreLinesThanParagraphs) {
  RichEditFixture f;
  LoadFourLines(f.edit);
  // Twips are 1440 to the inch: 900 / 1440 * 96 = 60.
  f.edit.SetTargetDevice(nullptr, 900);  // 60 pixels at 96 dpi
  EXPECT_GT(f.edit.GetLineCount(), 4);
  const long second = f.edit.LineFromChar(11);  // "gamma" moves below "beta"
  // Position 6 starts "beta" and 11 starts "gamma". The two line numbers are compared with each
  // other rather than with constants, since the exact breaks above them depend on the font.
  EXPECT_EQ(f.edit.LineFromChar(6) + 1, second);
  EXPECT_EQ(f.edit.LineIndex(static_cast<int>(second)), 11);
  f.edit.SetTargetDevice(nullptr, 0);  // the 200-pixel window holds every paragraph
  EXPECT_EQ(f.edit.GetLineCount(), 4);
}

TEST(RichEditText, SelectionTextRangeAndLengthsUseCrLfBytes) {
  RichEditFixture f;
  LoadFourLines(f.edit);
  // Positions 3 to 8 cover "ha", one mark and "be": five positions, but six bytes once the mark is
  // read out as CR LF.
  f.edit.SetSel(3, 8);
  long start = 0;
  long end = 0;
  f.edit.GetSel(start, end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 8);
  EXPECT_STREQ(f.edit.GetSelText(), "ha\r\nbe");
  EXPECT_EQ(f.edit.GetSelectionType(), SEL_TEXT | SEL_MULTICHAR);
  CString range;
  // Seven positions, two of them marks, give 7 + 2 = 9 bytes, and the return value counts bytes.
  EXPECT_EQ(f.edit.GetTextRange(16, 23, range), 9);
  EXPECT_STREQ(range, "\r\n\r\ndelta");
  EXPECT_EQ(f.edit.GetTextLength(), 23 + 3);  // three marks as CR LF
  EXPECT_EQ(f.edit.GetTextLengthEx(GTL_USECRLF), 26);

  // An end of -1 means the end of the text, and GetSel reports it as the real position 23.
  f.edit.SetSel(0, -1);
  f.edit.GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 23);
  f.edit.SetSel(-1, 0);  // a negative start removes the selection
  f.edit.GetSel(start, end);
  EXPECT_EQ(start, end);
}

TEST(RichEditText, ReplaceSelUndoFlagDecidesWhetherUndoCanRestore) {
  RichEditFixture f;
  f.edit.ReplaceSel("keep");
  // Forgets the insertion of "keep", so the only step that Undo can take back below is " more".
  f.edit.EmptyUndoBuffer();
  f.edit.ReplaceSel(" more", TRUE);
  ASSERT_TRUE(f.edit.CanUndo());
  EXPECT_TRUE(f.edit.Undo());
  CString text;
  f.edit.GetWindowText(text);
  EXPECT_STREQ(text, "keep");
  EXPECT_TRUE(f.edit.CanRedo());
  EXPECT_TRUE(f.edit.Redo());
  f.edit.GetWindowText(text);
  EXPECT_STREQ(text, "keep more");

  // An unrecorded replacement also ends the older history: the redone " more" could be undone just
  // before this line, and afterwards nothing can.
  f.edit.ReplaceSel("!", FALSE);
  EXPECT_FALSE(f.edit.CanUndo());
  EXPECT_FALSE(f.edit.Undo());
  f.edit.GetWindowText(text);
  EXPECT_STREQ(text, "keep more!");
}

TEST(RichEditText, TypedCharactersUndoAsOneStepAndSetTheModifiedFlag) {
  RichEditFixture f;
  f.edit.SetFocus();
  EXPECT_FALSE(f.edit.GetModify());
  f.driver.TypeText(f.edit.m_hWnd, "abc");
  f.driver.Pump();  // the characters wait in the queue behind their keys
  // The backspace is sent only after the letters have been delivered, so it finds "abc" and
  // removes the "c".
  f.driver.PressKey(f.edit.m_hWnd, VK_BACK);
  f.driver.Pump();
  CString text;
  f.edit.GetWindowText(text);
  EXPECT_STREQ(text, "ab");
  EXPECT_TRUE(f.edit.GetModify());
  f.edit.Undo();  // the deletion
  f.edit.GetWindowText(text);
  EXPECT_STREQ(text, "abc");
  f.edit.Undo();  // the typing, whole
  f.edit.GetWindowText(text);
  EXPECT_STREQ(text, "");
  // The flag is not checked after the two undos. It is cleared by an explicit call, and only then
  // expected to be off.
  f.edit.SetModify(FALSE);
  EXPECT_FALSE(f.edit.GetModify());
}

TEST(RichEditText, LimitCutsInsertedTextAndSaysSo) {
  RichEditFixture f;
  f.edit.LimitText(5);
  EXPECT_EQ(f.edit.GetLimitText(), 5);
  // Seven characters against a limit of five: the first five go in and the rest are cut, rather
  // than the whole insertion being refused.
  f.edit.ReplaceSel("abcdefg");
  CString text;
  f.edit.GetWindowText(text);
  EXPECT_STREQ(text, "abcde");
  // The parent window of the fixture logs the notifications it gets, and the cut must be the
  // latest one.
  EXPECT_EQ(f.parent.log.back(), "maxtext");
  f.edit.SetFocus();
  // The text is already at its limit, so a typed character changes nothing.
  f.driver.TypeText(f.edit.m_hWnd, "z");
  f.driver.Pump();
  f.edit.GetWindowText(text);
  EXPECT_STREQ(text, "abcde");
}

TEST(RichEditText, ReadOnlyRefusesInputButNotTheProgram) {
  RichEditFixture f(ES_MULTILINE | ES_READONLY);
  f.edit.SetFocus();
  f.driver.TypeText(f.edit.m_hWnd, "typed");
  f.driver.PressKey(f.edit.m_hWnd, VK_RETURN);
  f.driver.Pump();
  CString text;
  f.edit.GetWindowText(text);
  EXPECT_STREQ(text, "");
  // ReplaceSel is a call by the program and goes through in spite of the read-only style, which
  // stops only the keyboard here.
  f.edit.ReplaceSel("set");
  f.edit.GetWindowText(text);
  EXPECT_STREQ(text, "set");
  f.edit.SetReadOnly(FALSE);
  // The focus is still on the control and the caret stands behind "set", so the character lands at
  // the end.
  f.driver.TypeText(f.edit.m_hWnd, "!");
  f.driver.Pump();
  f.edit.GetWindowText(text);
  EXPECT_STREQ(text, "set!");
}

TEST(RichEditText, OverwriteModeReplacesTheCharacterAfterTheCaret) {
  RichEditFixture f;
  f.edit.ReplaceSel("abcd");
  f.edit.SetSel(1, 1);
  f.edit.SetFocus();
  // The Insert key switches to overwriting. With the caret at 1, "X" takes the place of "b" and
  // "Y" that of "c", so the length stays 4.
  f.driver.PressKey(f.edit.m_hWnd, VK_INSERT);
  f.driver.TypeText(f.edit.m_hWnd, "XY");
  f.driver.Pump();
  CString text;
  f.edit.GetWindowText(text);
  EXPECT_STREQ(text, "aXYd");
}

TEST(RichEditText, DoubleByteCharactersTakeOnePositionEach) {
  RichEditFixture f;
  CHARFORMAT japanese = MakeCharFormat(CFM_CHARSET | CFM_FACE, 0);
  japanese.bCharSet = SHIFTJIS_CHARSET;
  std::strcpy(japanese.szFaceName, "MS Gothic");
  // This must come before ReplaceSel, because the charset of the insertion format decides how the
  // inserted bytes are turned into characters.
  f.edit.SetSelectionCharFormat(japanese);  // the caret's format
  // Two hiragana in code page 932, then two ASCII letters.
  f.edit.ReplaceSel("\x82\xA0\x82\xA2" "ab");
  EXPECT_EQ(f.edit.GetTextLengthEx(GTL_NUMCHARS), 4);
  // Two characters of two bytes and two of one byte: 2 * 2 + 2 = 6.
  EXPECT_EQ(f.edit.GetTextLength(), 6);
  f.edit.SetSel(1, 3);
  // Positions 1 and 2 hold the second hiragana and "a", three bytes in all. The literal is split
  // because "a" would otherwise be read as another hex digit of the escape.
  EXPECT_STREQ(f.edit.GetSelText(), "\x82\xA2" "a");
  CHARFORMAT back{};
  f.edit.GetSelectionCharFormat(back);
  EXPECT_EQ(back.bCharSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(f.edit.LineLength(0), 4);
  const CPoint second = f.edit.GetCharPos(1);
  // The point is moved slightly into the character, so the hit test does not hang on the edge
  // between two characters.
  EXPECT_EQ(f.edit.CharFromPos(CPoint(second.x + 1, second.y + 2)), 1);
}

TEST(RichEditText, EachRunsBytesUseItsOwnCharset) {
  // Loaded as the in-place editors load runs: select the run's place, set
  // the charset as the insertion format, replace with the run's bytes.
  RichEditFixture f;
  CHARFORMAT greek = MakeCharFormat(CFM_CHARSET, 0);
  greek.bCharSet = 161;  // code page 1253
  f.edit.SetSelectionCharFormat(greek);
  f.edit.ReplaceSel("\xE1\xE2");
  CHARFORMAT russian = MakeCharFormat(CFM_CHARSET, 0);
  russian.bCharSet = 204;  // code page 1251
  // Nothing is selected and the caret stands behind the Greek letters, so the new charset applies
  // only to what is inserted next.
  f.edit.SetSelectionCharFormat(russian);
  f.edit.ReplaceSel("\xE0\xE1");
  EXPECT_EQ(f.edit.GetTextLengthEx(GTL_NUMCHARS), 4);
  f.edit.SetSel(0, -1);
  // Reading goes the other way: each run is turned back into bytes through its own page. E1 stands
  // in both runs and has to survive in both.
  EXPECT_STREQ(f.edit.GetSelText(), "\xE1\xE2\xE0\xE1");
  CString greekPart;
  f.edit.GetTextRange(0, 2, greekPart);
  EXPECT_STREQ(greekPart, "\xE1\xE2");
  // The same bytes mean other letters in each page: alpha beta, then a be.
  f.edit.SetSel(0, 4);
  CHARFORMAT mixed{};
  // The returned mask names the attributes that are the same over the whole selection. The two
  // runs differ in charset, so that bit must be missing.
  EXPECT_EQ(f.edit.GetSelectionCharFormat(mixed) & CFM_CHARSET, 0u);
}

TEST(RichEditText, DoubleByteCharacterTypedAsTwoMessagesIsOneCharacter) {
  // This page decides how the bytes of WM_CHAR are paired into characters. It holds for the whole
  // process, so it is set back at the end, after the inner block has destroyed the control.
  SetProcessAnsiCodePage(932);
  {
    RichEditFixture f;
    // 0x82 is a lead byte in page 932 and makes no character until its trail byte 0xA0 arrives.
    // The three messages therefore give two characters.
    f.edit.SendMessage(WM_CHAR, 0x82);
    f.edit.SendMessage(WM_CHAR, 0xA0);
    f.edit.SendMessage(WM_CHAR, 'x');
    EXPECT_EQ(f.edit.GetTextLengthEx(GTL_NUMCHARS), 2);
    f.edit.SetSel(0, 1);
    EXPECT_STREQ(f.edit.GetSelText(), "\x82\xA0");
  }
  SetProcessAnsiCodePage(1252);
}

TEST(RichEditView, CharFromPosInvertsPosFromChar) {
  RichEditFixture f;
  LoadFourLines(f.edit);
  int previousX = -1;
  // Positions 6 to 15 are the letters of "beta gamma", all on one line, so x must grow with each
  // step.
  for (long i = 6; i < 16; ++i) {
    const CPoint p = f.edit.GetCharPos(i);
    EXPECT_GT(p.x, previousX);
    previousX = p.x;
    EXPECT_EQ(f.edit.CharFromPos(CPoint(p.x + 1, p.y + 2)), i);
  }
  EXPECT_GT(f.edit.GetCharPos(18).y, f.edit.GetCharPos(6).y);
}

TEST(RichEditView, ScrollingMovesTheFirstVisibleLine) {
  RichEditFixture f;
  std::string text;
  // A lone CR also ends a paragraph, so the text has 30 filled lines and an empty last one.
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r";
  f.edit.ReplaceSel(text.c_str());  // the caret at the end scrolls down
  EXPECT_GT(f.edit.GetFirstVisibleLine(), 20);
  f.edit.SetSel(0, 0);
  EXPECT_EQ(f.edit.GetFirstVisibleLine(), 0);
  // LineScroll moves relative to the present place: 0 + 5 = 5, then 5 - 2 = 3.
  f.edit.LineScroll(5);
  EXPECT_EQ(f.edit.GetFirstVisibleLine(), 5);
  f.edit.LineScroll(-2);
  EXPECT_EQ(f.edit.GetFirstVisibleLine(), 3);
  const CPoint top = f.edit.GetCharPos(f.edit.LineIndex(3));
  EXPECT_EQ(top.y, 0);
}

// A control grown until all its text fits shows the text from its first
// line, as a narrow editor made wide does once its wrapped lines join.
TEST(RichEditView, AControlGrownToHoldAllItsTextShowsItFromTheFirstLine) {
  RichEditFixture f;
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r";
  f.edit.ReplaceSel(text.c_str());
  // The view has to be scrolled down first, or the checks after the resize would hold without any
  // scrolling back.
  ASSERT_GT(f.edit.GetFirstVisibleLine(), 20);
  CRect rect;
  f.edit.GetClientRect(&rect);
  // The 31 lines fit into 2000 pixels as long as a line is no taller than 64.
  f.edit.MoveWindow(0, 0, rect.Width(), 2000);
  EXPECT_EQ(f.edit.GetFirstVisibleLine(), 0);
  EXPECT_EQ(f.edit.GetCharPos(0).y, 0);
}

TEST(RichEditView, PaintsTheBackgroundColourAndTheText) {
  RichEditFixture f;
  f.edit.SetBackgroundColor(FALSE, RGB(0, 0, 255));
  f.edit.ReplaceSel("MMMM");
  // The painting has to be delivered before pixels can be read.
  f.driver.Pump();
  // This point is well away from the four letters at the top left, so it shows plain background.
  EXPECT_EQ(f.driver.Pixel(f.edit.m_hWnd, 150, 80), RGB(0, 0, 255));
  bool dark = false;
  for (int x = 0; x < 40 && !dark; ++x) {
    for (int y = 0; y < 16 && !dark; ++y) {
      const COLORREF c = f.driver.Pixel(f.edit.m_hWnd, x, y);
      // The limit for blue is higher because smoothed letter edges mix with the blue behind them.
      // The background itself, with blue at 255, still does not pass.
      dark = GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 120;
    }
  }
  EXPECT_TRUE(dark);
}

}  // namespace
