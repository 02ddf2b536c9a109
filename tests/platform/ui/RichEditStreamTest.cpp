// EM_STREAMIN and EM_STREAMOUT of the rich-edit control: RTF, plain and Unicode text, whole and selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "RichEditTestSupport.h"
#include "tests/support/ExternalTools.h"

namespace {

// The bytes a stream carries, handed over in portions of at most `portion`.
struct Buffer {
  // Passes text out of and into the control through stream callbacks whose cookie points to a
  // Buffer. CollectOut appends each portion to the bytes, and FeedIn hands them on from the offset
  // until none are left. Out and In each wrap one complete stream, and the tests compare bytes,
  // counts, text and formats. The offset is not rewound, so a Buffer serves for one read only.
  std::string bytes;
  std::size_t offset = 0;
  LONG portion = 1 << 20;
  // Holds the error FeedIn is to return, and after In the error the control put into the stream
  // record; 0 means success.
  DWORD fail = 0;
};

DWORD CollectOut(DWORD_PTR cookie, LPBYTE data, LONG count, LONG* done) {
  auto* buffer = reinterpret_cast<Buffer*>(cookie);
  // Appends by count, not up to a terminator, so the zero bytes of Unicode text are kept.
  buffer->bytes.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(count));
  *done = count;
  return 0;
}

DWORD FeedIn(DWORD_PTR cookie, LPBYTE data, LONG count, LONG* done) {
  auto* buffer = reinterpret_cast<Buffer*>(cookie);
  // A non-zero return stops the stream, and no bytes are handed over.
  if (buffer->fail) return buffer->fail;
  const std::size_t left = buffer->bytes.size() - buffer->offset;
  // Takes the smallest of what is left, what the control has room for and the test's own portion.
  // Once nothing is left this is 0, which tells the control that the stream has ended.
  const auto n = std::min<std::size_t>({left, static_cast<std::size_t>(count), static_cast<std::size_t>(buffer->portion)});
  std::memcpy(data, buffer->bytes.data() + buffer->offset, n);
  buffer->offset += n;
  *done = static_cast<LONG>(n);
  return 0;
}

std::string Out(CRichEditCtrl& edit, int format) {
  Buffer buffer;
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&buffer), 0, &CollectOut};
  edit.StreamOut(format, stream);
  return buffer.bytes;
}

long In(CRichEditCtrl& edit, int format, Buffer& buffer) {
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&buffer), 0, &FeedIn};
  const long count = edit.StreamIn(format, stream);
  // Overwrites the planned error with the one the control reported, so a test can see whether it
  // came through.
  buffer.fail = stream.dwError;
  return count;
}

CString RichEditStreamText(const CRichEditCtrl& edit) {
  CString text;
  edit.GetWindowText(text);
  return text;
}

// "Title" bold in Times New Roman and red, centred; then a plain second paragraph.
void LoadFormatted(CRichEditCtrl& edit) {
  edit.ReplaceSel("Title\rbody text");
  // "Title" is 0 to 5, the break is position 5 and "body text" runs from 6 to 15. The centring
  // therefore reaches the first paragraph only.
  edit.SetSel(0, 5);
  CHARFORMAT cf = MakeCharFormat(CFM_BOLD | CFM_COLOR | CFM_FACE | CFM_SIZE, CFE_BOLD);
  cf.crTextColor = RGB(255, 0, 0);
  cf.yHeight = 360;
  std::strcpy(cf.szFaceName, "Times New Roman");
  edit.SetSelectionCharFormat(cf);
  PARAFORMAT pf{};
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = PFA_CENTER;
  edit.SetParaFormat(pf);
}

TEST(RichEditStream, RtfRoundTripKeepsTextAndFormats) {
  RichEditFixture source;
  LoadFormatted(source.edit);
  const std::string rtf = Out(source.edit, SF_RTF);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  ASSERT_EQ(rtf.rfind("{\\rtf", 0), 0u);

  RichEditFixture target;
  Buffer buffer{rtf};
  // 5 characters, 1 break and 9 characters make 15; the break counts once although the text reads
  // back as \r\n.
  EXPECT_EQ(In(target.edit, SF_RTF, buffer), 15);
  EXPECT_STREQ(RichEditStreamText(target.edit), "Title\r\nbody text");
  target.edit.SetSel(0, 5);
  CHARFORMAT cf{};
  const DWORD mask = target.edit.GetSelectionCharFormat(cf);
  EXPECT_EQ(mask & (CFM_BOLD | CFM_COLOR | CFM_FACE | CFM_SIZE), CFM_BOLD | CFM_COLOR | CFM_FACE | CFM_SIZE);
  EXPECT_NE(cf.dwEffects & CFE_BOLD, 0u);
  EXPECT_EQ(cf.crTextColor, RGB(255, 0, 0));
  EXPECT_EQ(cf.yHeight, 360);
  EXPECT_STREQ(cf.szFaceName, "Times New Roman");
  PARAFORMAT pf{};
  target.edit.GetParaFormat(pf);
  EXPECT_EQ(pf.wAlignment, PFA_CENTER);
  target.edit.SetSel(8, 12);
  target.edit.GetSelectionCharFormat(cf);
  EXPECT_EQ(cf.dwEffects & CFE_BOLD, 0u);
  target.edit.GetParaFormat(pf);
  EXPECT_EQ(pf.wAlignment, PFA_LEFT);
  // A whole new text starts clean.
  EXPECT_FALSE(target.edit.GetModify());
  EXPECT_FALSE(target.edit.CanUndo());
}

TEST(RichEditStream, SelectionOutAsUnicodeText) {
  RichEditFixture f;
  LoadFormatted(f.edit);
  f.edit.SetSel(3, 8);
  const std::string bytes = Out(f.edit, SF_TEXT | SF_UNICODE | SFF_SELECTION);
  // Positions 3 to 8 are "le", the break and "bo". The break is written as two characters, so six
  // two-byte characters make 12 bytes. The length is given because the literal contains zeros.
  const std::string expected("l\0e\0\r\0\n\0b\0o\0", 12);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(Out(f.edit, SF_TEXT | SFF_SELECTION), "le\r\nbo");
}

TEST(RichEditStream, SelectionInReplacesOnlyTheSelectionAndCanBeUndone) {
  RichEditFixture f;
  f.edit.ReplaceSel("[]");
  // Forgets the insertion of "[]", so that the Undo below can take back only the stream.
  f.edit.EmptyUndoBuffer();
  f.edit.SetSel(1, 1);
  // More than one portion of the control, handed over in small portions.
  std::u16string wide(40000, u'w');
  Buffer buffer{std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2)};
  // The portion is odd, so it cuts two-byte characters in half and the control has to join them
  // across calls.
  buffer.portion = 999;  // and past the default limit of typed text, which streams ignore
  EXPECT_EQ(In(f.edit, SF_TEXT | SF_UNICODE | SFF_SELECTION, buffer), 40000);
  EXPECT_EQ(f.edit.GetTextLengthEx(GTL_NUMCHARS), 40002);
  CString ends;
  // 40000 characters between the brackets end at 40001, so the last two positions hold one w and
  // the closing bracket.
  f.edit.GetTextRange(40000, 40002, ends);
  EXPECT_STREQ(ends, "w]");
  EXPECT_EQ(Out(f.edit, SF_TEXT | SF_UNICODE).size(), 40002u * 2);
  ASSERT_TRUE(f.edit.CanUndo());
  f.edit.Undo();
  EXPECT_STREQ(RichEditStreamText(f.edit), "[]");
}

TEST(RichEditStream, CallbackErrorLeavesTheTextAlone) {
  RichEditFixture f;
  f.edit.ReplaceSel("kept");
  Buffer buffer{"new text"};
  buffer.fail = 7;
  // Without SFF_SELECTION this stream would replace the whole text, so "kept" surviving shows that
  // a failed read does not empty the control first.
  EXPECT_EQ(In(f.edit, SF_TEXT, buffer), 0);
  EXPECT_EQ(buffer.fail, 7u);
  EXPECT_STREQ(RichEditStreamText(f.edit), "kept");
}

TEST(RichEditStream, PlainTextInTakesTheCaretFormat) {
  RichEditFixture f;
  CHARFORMAT italic = MakeCharFormat(CFM_ITALIC, CFE_ITALIC);
  f.edit.SetSelectionCharFormat(italic);
  Buffer buffer{"one\r\ntwo"};
  // Eight bytes give seven characters, because \r\n becomes a single break.
  EXPECT_EQ(In(f.edit, SF_TEXT | SFF_SELECTION, buffer), 7);
  EXPECT_EQ(f.edit.GetLineCount(), 2);
  f.edit.SetSel(0, -1);
  CHARFORMAT back{};
  ASSERT_NE(f.edit.GetSelectionCharFormat(back) & CFM_ITALIC, 0u);
  EXPECT_NE(back.dwEffects & CFE_ITALIC, 0u);
}

TEST(RichEditStream, WrittenRtfReadsInAnIndependentReader) {
  if (!externaltools::Have("unrtf")) GTEST_SKIP() << "unrtf is not installed";
  RichEditFixture f;
  LoadFormatted(f.edit);
  const std::string path = ::testing::TempDir() + "richedit-out.rtf";
  // The temporary stream closes the file at the end of this statement, so it is complete before
  // the reader opens it.
  std::ofstream(path, std::ios::binary) << Out(f.edit, SF_RTF);
  const std::string text = externaltools::Run("unrtf --text " + externaltools::Quote(path) + " 2>/dev/null");
  EXPECT_NE(text.find("Title"), std::string::npos);
  EXPECT_NE(text.find("body text"), std::string::npos);
}

}  // namespace
