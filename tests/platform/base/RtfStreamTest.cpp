// The control's stream forms: plain text, UTF-16 and RTF in both
// directions, selection-only output, and the EDITSTREAM callback loops.
#include "platform/base/RtfStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds 17 characters: "Café " at 0 to 4, the bold text with a line break at 5 to 14, a paragraph
// mark at 15 and a Cyrillic letter at 16. No single-byte page used here holds both the é and the
// Cyrillic letter, so the tests can tell which page was applied.
CRtfDocument Sample() {
  CRtfDocument doc;
  RichCharFormat bold;
  bold.effects |= CFE_BOLD;
  RichCharFormat russian;
  russian.charset = RUSSIAN_CHARSET;
  doc.AppendText(u"Caf\u00E9 ", RichCharFormat{});
  doc.AppendText(u"bold\vbreak", bold);
  doc.AppendText(u"\r\u0416", russian);
  return doc;
}

TEST(RtfStream, PlainTextEndsParagraphsWithCrLf) {
  const CRtfDocument doc = Sample();
  // The line break inside the paragraph comes out as CR LF, just like the paragraph mark. Code
  // page 1252 has no Cyrillic, so the last letter becomes "?".
  EXPECT_EQ(RtfStreamOut(doc, SF_TEXT, 1252), "Caf\xe9 bold\r\nbreak\r\n?");
  // With SF_USECODEPAGE the high word of the format names the page and overrides the argument.
  // Under 1251 the é is lost instead and the Cyrillic letter becomes 0xC6.
  EXPECT_EQ(RtfStreamOut(doc, SF_TEXT | SF_USECODEPAGE | (1251u << 16), 1252), "Caf? bold\r\nbreak\r\n\xc6");
  const std::string unicode = RtfStreamOut(doc, SF_TEXT | SF_UNICODE);
  // Fatal, because the substr calls below count from this size: 19 UTF-16 units, 38 bytes.
  ASSERT_EQ(unicode.size(), 2 * std::u16string(u"Caf\u00E9 bold\r\nbreak\r\n\u0416").size());
  EXPECT_EQ(unicode.substr(0, 4), std::string("C\0a\0", 4));
  // U+0416 with its low byte first.
  EXPECT_EQ(unicode.substr(unicode.size() - 2), "\x16\x04");
}

TEST(RtfStream, PlainTextReadsEveryLineEndAsAParagraph) {
  RichCharFormat italic;
  italic.effects |= CFE_ITALIC;
  RichParaFormat right;
  right.alignment = PFA_RIGHT;
  CRtfDocument doc;
  ASSERT_TRUE(RtfStreamIn("a\r\nb\rc\nd\xe9", SF_TEXT, doc, italic, right, 1252));
  EXPECT_EQ(doc.GetText(), u"a\rb\rc\rd\u00E9");
  EXPECT_EQ(doc.CharFormatAt(0), italic);
  // CR LF became a single mark, so "d" sits at position 6, in the last of four paragraphs; the
  // given format reached that one too.
  EXPECT_EQ(doc.ParaFormatAt(6).alignment, PFA_RIGHT);

  // Eleven bytes, with the length passed because of the embedded zeros: five whole UTF-16 units
  // and one byte left over. The CR LF pair is joined here as well.
  ASSERT_TRUE(RtfStreamIn(std::string("x\0\x16\x04\r\0\n\0y\0z", 11), SF_TEXT | SF_UNICODE, doc));
  EXPECT_EQ(doc.GetText(), u"x\u0416\ry");  // the odd last byte is dropped

  // Not RTF under SF_RTF: read as text, as the control does.
  ASSERT_TRUE(RtfStreamIn("just text", SF_RTF, doc));
  EXPECT_EQ(doc.GetText(), u"just text");
}

TEST(RtfStream, RtfRoundTripsWholeAndSelected) {
  const CRtfDocument doc = Sample();
  CRtfDocument back;
  // Plain text in page 1252 lost the Cyrillic letter, but RTF must carry it, or the comparison
  // with the whole document fails.
  ASSERT_TRUE(RtfStreamIn(RtfStreamOut(doc, SF_RTF, 1252), SF_RTF, back, {}, {}, 1252));
  EXPECT_EQ(back, doc);

  const CRtfDocument selection = doc.Range(2, 16);  // "fé bold\vbreak" and the mark
  const std::string rtf = RtfStreamOut(selection, SF_RTF | SFF_SELECTION, 1252);
  // back still holds the whole document from the first half, so the comparison also shows that
  // reading replaces the old content.
  ASSERT_TRUE(RtfStreamIn(rtf, SF_RTF | SFF_SELECTION, back, {}, {}, 1252));
  EXPECT_EQ(back.GetText(), u"f\u00E9 bold\vbreak\r");
  EXPECT_EQ(back, selection);
}

// What the read callback serves and how it misbehaves. calls is raised before it is compared with
// failAtCall, so the first call is number 1 and the default 0 never matches.
struct Source {
  std::string bytes;
  std::size_t offset = 0;
  DWORD failAtCall = 0;
  DWORD calls = 0;
  LONG claim = -1;  // a count to report instead of the true one
};

DWORD ReadFromSource(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* got) {
  auto* source = reinterpret_cast<Source*>(cookie);
  if (++source->calls == source->failAtCall) return 7;
  // Once the bytes are used up the count is 0, which tells the reader that the stream has ended.
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(size), source->bytes.size() - source->offset);
  std::copy_n(source->bytes.data() + source->offset, count, buffer);
  source->offset += count;
  *got = source->claim >= 0 ? source->claim : static_cast<LONG>(count);
  return 0;
}

struct Sink {
  std::string bytes;
  std::vector<LONG> portions;
  LONG take = -1;  // bytes taken per call; all when negative
};

DWORD WriteToSink(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* taken) {
  auto* sink = reinterpret_cast<Sink*>(cookie);
  const LONG count = sink->take >= 0 ? std::min(sink->take, size) : size;
  // Records what was offered, not what was taken, so the number of portions shows how the writer
  // cut up the text.
  sink->portions.push_back(size);
  sink->bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(count));
  *taken = count;
  return 0;
}

TEST(RtfStream, EditStreamsCarryLongTextInPortions) {
  std::string text(3 * kEditStreamPortion + 17, 'x');
  // The bytes depend on their position, so a lost or repeated stretch shows up unless its length
  // is a multiple of 26.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);

  Source source{text};
  EDITSTREAM in{reinterpret_cast<DWORD_PTR>(&source), 0, ReadFromSource};
  std::string read;
  EXPECT_TRUE(ReadEditStream(in, read));
  EXPECT_EQ(read, text);

  Sink sink;
  EDITSTREAM out{reinterpret_cast<DWORD_PTR>(&sink), 0, WriteToSink};
  EXPECT_TRUE(WriteEditStream(out, text));
  EXPECT_EQ(sink.bytes, text);
  // Three full portions and one of 17 bytes.
  EXPECT_EQ(sink.portions.size(), 4u);

  Sink slow;
  // The sink takes at most 1000 bytes of what it is offered, so the writer has to go on from the
  // first byte not taken.
  slow.take = 1000;
  EDITSTREAM partial{reinterpret_cast<DWORD_PTR>(&slow), 0, WriteToSink};
  EXPECT_TRUE(WriteEditStream(partial, text));
  EXPECT_EQ(slow.bytes, text);
}

TEST(RtfStream, EditStreamFailuresStopTheStream) {
  std::string read;
  Source failing{std::string(10000, 'x')};
  failing.failAtCall = 2;
  EDITSTREAM in{reinterpret_cast<DWORD_PTR>(&failing), 0, ReadFromSource};
  EXPECT_FALSE(ReadEditStream(in, read));
  // The callback's own error code is handed on in dwError.
  EXPECT_EQ(in.dwError, 7u);

  Source lying{"abc"};
  // Claims one byte more than a portion holds; a reader that believed it would take bytes from
  // beyond its buffer.
  lying.claim = kEditStreamPortion + 1;
  EDITSTREAM over{reinterpret_cast<DWORD_PTR>(&lying), 0, ReadFromSource};
  EXPECT_FALSE(ReadEditStream(over, read));

  Source endless{std::string(100000, 'x')};
  EDITSTREAM big{reinterpret_cast<DWORD_PTR>(&endless), 0, ReadFromSource};
  // The limit is half the source's length. Passing it is a failure, and what was read stays within
  // it.
  EXPECT_FALSE(ReadEditStream(big, read, 50000));
  EXPECT_LE(read.size(), 50000u);

  Sink stuck;
  // The callback reports success but takes nothing; a writer that simply tried again would loop
  // forever.
  stuck.take = 0;
  EDITSTREAM out{reinterpret_cast<DWORD_PTR>(&stuck), 0, WriteToSink};
  EXPECT_FALSE(WriteEditStream(out, "abc"));

  EDITSTREAM none{0, 0, nullptr};
  EXPECT_FALSE(ReadEditStream(none, read));
  EXPECT_FALSE(WriteEditStream(none, "abc"));
}

}  // namespace
