// Notifications of the rich-edit control: protected text, selection, resize, change and input filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RichEditTestSupport.h"
#include "platform/ui/VirtualKeys.h"

namespace {

// Checks what the control reports to its parent and how the parent's reply steers it. A typical
// test fills the text, protects it with ProtectAll, switches on event mask bits, sets a reply,
// acts by keys, mouse or calls, and then reads the parent's log and stored records. The mask
// usually comes after the first text, so that the preparation leaves no entries behind. ProtectAll
// formats the whole text whatever is selected, which leaves the caret free for the test to place.
void ProtectAll(CRichEditCtrl& edit) {
  CHARFORMAT cf = MakeCharFormat(CFM_PROTECTED, CFE_PROTECTED);
  cf.cbSize = sizeof(cf);
  edit.SendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
}

// A paragraph break comes back as \r\n here, although it takes one position in the control.
CString Text(const CRichEditCtrl& edit) {
  CString text;
  edit.GetWindowText(text);
  return text;
}

TEST(RichEditProtected, RefusalVetoesTypedTextAndDeletion) {
  RichEditFixture f;
  f.edit.ReplaceSel("locked");
  ProtectAll(f.edit);
  // Change notifications are on as well, so their absence from the log shows that the refused keys
  // changed nothing.
  f.edit.SetEventMask(ENM_PROTECTED | ENM_CHANGE);
  // Inserting the text may have set the modified flag. Clearing it makes the last check speak for
  // the refused keys alone.
  f.edit.SetModify(FALSE);
  // A non-zero reply refuses the edit and zero lets it through.
  f.parent.protectedReply = 1;
  f.edit.SetFocus();
  f.edit.SetSel(2, 2);
  f.driver.TypeText(f.edit.m_hWnd, "x");
  f.driver.Pump();
  f.driver.PressKey(f.edit.m_hWnd, VK_BACK);
  f.driver.PressKey(f.edit.m_hWnd, VK_DELETE);
  f.driver.Pump();
  EXPECT_STREQ(Text(f.edit), "locked");
  // One request for each key, in order: the typed x, Backspace and Delete.
  ASSERT_EQ(f.parent.protectedRequests.size(), 3u);
  const ENPROTECTED& typed = f.parent.protectedRequests[0];
  EXPECT_EQ(typed.msg, WM_CHAR);
  EXPECT_EQ(typed.wParam, static_cast<WPARAM>('x'));
  EXPECT_EQ(typed.chrg.cpMin, 2);
  EXPECT_EQ(typed.chrg.cpMax, 2);
  EXPECT_EQ(typed.nmhdr.idFrom, kEditId);
  EXPECT_EQ(typed.nmhdr.hwndFrom, f.edit.m_hWnd);
  // Deleting keys report the range they would remove.
  EXPECT_EQ(f.parent.protectedRequests[1].msg, WM_KEYDOWN);
  EXPECT_EQ(f.parent.protectedRequests[1].wParam, static_cast<WPARAM>(VK_BACK));
  // The caret stays at 2 because each edit is refused, so Backspace would remove 1 to 2 and Delete
  // 2 to 3.
  EXPECT_EQ(f.parent.protectedRequests[1].chrg.cpMin, 1);
  EXPECT_EQ(f.parent.protectedRequests[1].chrg.cpMax, 2);
  EXPECT_EQ(f.parent.protectedRequests[2].chrg.cpMin, 2);
  EXPECT_EQ(f.parent.protectedRequests[2].chrg.cpMax, 3);
  EXPECT_EQ(std::count(f.parent.log.begin(), f.parent.log.end(), "change"), 0);
  EXPECT_FALSE(f.edit.GetModify());
}

TEST(RichEditProtected, RefusalVetoesReplaceSelAndClear) {
  RichEditFixture f;
  f.edit.ReplaceSel("locked text");
  ProtectAll(f.edit);
  f.edit.SetEventMask(ENM_PROTECTED);
  f.parent.protectedReply = 1;
  f.edit.SetSel(0, 6);
  // The undo flag passed here is what the first request must show in its wParam.
  f.edit.ReplaceSel("open", TRUE);
  // The refused replacement left 0 to 6 selected, so Clear asks about the same range.
  f.edit.Clear();
  EXPECT_STREQ(Text(f.edit), "locked text");
  ASSERT_EQ(f.parent.protectedRequests.size(), 2u);
  EXPECT_EQ(f.parent.protectedRequests[0].msg, 0x00C2u);  // EM_REPLACESEL
  EXPECT_EQ(f.parent.protectedRequests[0].wParam, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(f.parent.protectedRequests[1].msg, WM_CLEAR);

  f.parent.protectedReply = 0;
  // The selection still covers "locked", so the permitted replacement turns "locked text" into
  // "open text".
  f.edit.ReplaceSel("open");
  EXPECT_STREQ(Text(f.edit), "open text");
}

TEST(RichEditProtected, UnprotectedTextAndAMaskWithoutTheBitAskNothing) {
  RichEditFixture f;
  f.edit.SetEventMask(ENM_PROTECTED);
  // The parent would refuse if it were asked, so text that does change shows that no question was
  // put.
  f.parent.protectedReply = 1;
  f.edit.ReplaceSel("free");
  EXPECT_TRUE(f.parent.protectedRequests.empty());
  ProtectAll(f.edit);
  f.edit.SetEventMask(0);
  f.edit.SetSel(0, 4);
  f.edit.ReplaceSel("gone");
  EXPECT_STREQ(Text(f.edit), "gone");
  EXPECT_TRUE(f.parent.protectedRequests.empty());
}

TEST(RichEditProtected, FormatSetWhileAnsweringGoesToTheTypedText) {
  // The parent applies its own format to the selection while it answers,
  // as the in-place editors do; that change is not asked about again.
  RichEditFixture f;
  f.edit.ReplaceSel("ab");
  ProtectAll(f.edit);
  f.edit.SetEventMask(ENM_PROTECTED);
  // Runs inside the notification, after the request is stored. The reply stays 0, so the typed
  // character then goes in with the format set here.
  f.parent.onProtected = [&] {
    CHARFORMAT bold = MakeCharFormat(CFM_BOLD | CFM_PROTECTED, CFE_BOLD | CFE_PROTECTED);
    f.edit.SetSelectionCharFormat(bold);
  };
  f.edit.SetFocus();
  f.edit.SetSel(2, 2);
  f.driver.TypeText(f.edit.m_hWnd, "c");
  f.driver.Pump();
  EXPECT_STREQ(Text(f.edit), "abc");
  // A count of 1 means that the format change made by the callback raised no second request.
  EXPECT_EQ(f.parent.protectedRequests.size(), 1u);
  f.edit.SetSel(2, 3);
  CHARFORMAT back{};
  f.edit.GetSelectionCharFormat(back);
  EXPECT_NE(back.dwEffects & CFE_BOLD, 0u);
}

TEST(RichEditNotify, TypedCharacterReportsSelectionResizeThenChange) {
  RichEditFixture f;
  f.edit.SetEventMask(ENM_CHANGE | ENM_SELCHANGE | ENM_REQUESTRESIZE);
  f.edit.SetFocus();
  // Drops whatever taking the focus may have logged, so the exact comparison below sees only the
  // typed character.
  f.parent.log.clear();
  f.driver.TypeText(f.edit.m_hWnd, "a");
  f.driver.Pump();
  EXPECT_EQ(f.parent.log, (std::vector<std::string>{"selchange", "resize", "change"}));
  ASSERT_EQ(f.parent.selChanges.size(), 1u);
  EXPECT_EQ(f.parent.selChanges[0].chrg.cpMin, 1);
  EXPECT_EQ(f.parent.selChanges[0].chrg.cpMax, 1);
  EXPECT_EQ(f.parent.selChanges[0].seltyp, SEL_EMPTY);
  ASSERT_EQ(f.parent.resizeRequests.size(), 1u);
  // Kept as the height of one line, to compare with the height requested after Return adds a
  // second line.
  const int lineHeight = f.parent.resizeRequests[0].rc.bottom - f.parent.resizeRequests[0].rc.top;
  EXPECT_GT(lineHeight, 0);

  // A second character on the same line needs no other height.
  f.parent.log.clear();
  f.driver.TypeText(f.edit.m_hWnd, "b");
  f.driver.Pump();
  EXPECT_EQ(f.parent.log, (std::vector<std::string>{"selchange", "change"}));

  f.parent.log.clear();
  f.driver.PressKey(f.edit.m_hWnd, VK_RETURN);
  f.driver.Pump();
  ASSERT_EQ(f.parent.resizeRequests.size(), 2u);
  EXPECT_GT(f.parent.resizeRequests[1].rc.bottom - f.parent.resizeRequests[1].rc.top, lineHeight);
  // Only the last entry is checked for Return: however many notices come before it, the change
  // notice closes the series.
  EXPECT_EQ(f.parent.log.back(), "change");

  // Forced requests come even when nothing changed.
  f.edit.RequestResize();
  EXPECT_EQ(f.parent.resizeRequests.size(), 3u);
}

TEST(RichEditNotify, SelectionMovesReportOnceAndMaskGatesEverything) {
  RichEditFixture f;
  f.edit.ReplaceSel("abcdef");
  f.edit.SetEventMask(ENM_SELCHANGE);
  f.edit.SetSel(1, 4);
  // Setting the same range again is no change, so there is still one record.
  f.edit.SetSel(1, 4);
  ASSERT_EQ(f.parent.selChanges.size(), 1u);
  EXPECT_EQ(f.parent.selChanges[0].seltyp, SEL_TEXT | SEL_MULTICHAR);
  f.edit.SetFocus();
  // With 1 to 4 selected, Left does not step back from the caret but collapses the selection to
  // its start, 1.
  f.driver.PressKey(f.edit.m_hWnd, VK_LEFT);
  ASSERT_EQ(f.parent.selChanges.size(), 2u);
  EXPECT_EQ(f.parent.selChanges[1].chrg.cpMin, 1);
  EXPECT_EQ(f.parent.selChanges[1].chrg.cpMax, 1);

  f.edit.SetEventMask(0);
  f.parent.log.clear();
  // Both the move and the edit would have been reported under a fuller mask. With a mask of 0
  // neither reaches the parent.
  f.edit.SetSel(0, 2);
  f.edit.ReplaceSel("z");
  EXPECT_TRUE(f.parent.log.empty());
}

TEST(RichEditNotify, MouseSelectsThroughTheDriver) {
  RichEditFixture f;
  f.edit.ReplaceSel("abcdefgh");
  f.edit.SetEventMask(ENM_SELCHANGE);
  const CPoint second = f.edit.GetCharPos(2);
  const CPoint sixth = f.edit.GetCharPos(6);
  // The small offsets put the pointer just inside the left edge of a character, so the hit rounds
  // to the position before it: 2 on press and 6 on release.
  f.driver.MouseDown(f.edit.m_hWnd, POINT{second.x + 1, second.y + 3});
  f.driver.MouseMove(f.edit.m_hWnd, POINT{sixth.x + 1, sixth.y + 3}, MK_LBUTTON);
  f.driver.MouseUp(f.edit.m_hWnd, POINT{sixth.x + 1, sixth.y + 3});
  f.driver.Pump();
  long start = 0;
  long end = 0;
  f.edit.GetSel(start, end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 6);
  EXPECT_STREQ(f.edit.GetSelText(), "cdef");
}

TEST(RichEditNotify, MessageFilterCanDropKeys) {
  RichEditFixture f;
  // This bit makes the control offer key messages to the parent as EN_MSGFILTER before handling
  // them. A non-zero reply drops the message.
  f.edit.SetEventMask(ENM_KEYEVENTS);
  f.parent.filterReply = 1;
  f.edit.SetFocus();
  f.driver.TypeText(f.edit.m_hWnd, "q");
  f.driver.Pump();
  EXPECT_STREQ(Text(f.edit), "");
  // The log entry carries the message number. A search is used because other key messages may be
  // logged beside WM_CHAR.
  EXPECT_NE(std::find(f.parent.log.begin(), f.parent.log.end(), "filter " + std::to_string(WM_CHAR)),
            f.parent.log.end());
  f.parent.filterReply = 0;
  f.driver.TypeText(f.edit.m_hWnd, "q");
  f.driver.Pump();
  EXPECT_STREQ(Text(f.edit), "q");
}

TEST(RichEditNotify, SetWindowTextAsksAboutProtectedTextAndClearsModify) {
  RichEditFixture f;
  f.edit.ReplaceSel("old");
  ProtectAll(f.edit);
  f.edit.SetEventMask(ENM_PROTECTED);
  f.parent.protectedReply = 1;
  f.edit.SetWindowText("new");
  EXPECT_STREQ(Text(f.edit), "old");
  // Replacing the whole text is one question, however many protected characters it holds.
  ASSERT_EQ(f.parent.protectedRequests.size(), 1u);
  EXPECT_EQ(f.parent.protectedRequests[0].msg, WM_SETTEXT);
  f.parent.protectedReply = 0;
  f.edit.SetWindowText("new\r\nlines");
  EXPECT_STREQ(Text(f.edit), "new\r\nlines");
  EXPECT_EQ(f.edit.GetLineCount(), 2);
  // Setting the whole text counts as a fresh start: the modified flag is off and there is nothing
  // to undo.
  EXPECT_FALSE(f.edit.GetModify());
  EXPECT_FALSE(f.edit.CanUndo());
}

TEST(RichEditNotify, RightClickAsksTheParentForAContextMenu) {
  RichEditFixture f;
  f.driver.Click(f.edit.m_hWnd, POINT{20, 20}, UiTestDriver::Button::Right);
  f.driver.Pump();
  // The parent logs this entry only when the message names the edit's own window as the one
  // clicked.
  EXPECT_NE(std::find(f.parent.log.begin(), f.parent.log.end(), "context from edit"), f.parent.log.end());
}

TEST(RichEditNotify, PasteKeepsFormatsAndPasteSpecialTakesPlainText) {
  RichEditFixture source;
  source.edit.ReplaceSel("bold");
  source.edit.SetSel(0, 4);
  CHARFORMAT bold = MakeCharFormat(CFM_BOLD, CFE_BOLD);
  source.edit.SetSelectionCharFormat(bold);
  source.edit.Copy();

  RichEditFixture target;
  // Zero asks whether any format on the clipboard can be pasted, and CF_TEXT asks about plain text
  // alone.
  EXPECT_TRUE(target.edit.CanPaste(0));
  EXPECT_TRUE(target.edit.CanPaste(CF_TEXT));
  target.edit.Paste();
  EXPECT_STREQ(Text(target.edit), "bold");
  target.edit.SetSel(0, 4);
  CHARFORMAT back{};
  target.edit.GetSelectionCharFormat(back);
  EXPECT_NE(back.dwEffects & CFE_BOLD, 0u);

  // Text added after a bold character would normally continue in bold, so bold is switched off at
  // the caret first. The plain paste takes the caret format, and 4 to 8 must come out not bold.
  target.edit.SetSel(4, 4);
  CHARFORMAT plain = MakeCharFormat(CFM_BOLD, 0);
  target.edit.SetSelectionCharFormat(plain);
  target.edit.PasteSpecial(CF_TEXT);
  EXPECT_STREQ(Text(target.edit), "boldbold");
  target.edit.SetSel(4, 8);
  target.edit.GetSelectionCharFormat(back);
  EXPECT_EQ(back.dwEffects & CFE_BOLD, 0u);
  EXPECT_FALSE(target.edit.CanPaste(2));  // a bitmap is no text
}

}  // namespace
