// The chunk stream at the end of a native file: the hyperlink pages, the
// map settings, the chunks kept as read, and what a damaged chunk does.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CMapPage.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "tests/document/DocumentFixture.h"
#include "tests/support/ByteBuilder.h"

using bytes::ByteBuilder;

namespace {

using Bytes = std::vector<BYTE>;

// The page goes to the drawing and the root group to the page, so nothing is deleted here.
// Returning the root lets a test fill the page at once. The order of calls decides the page index,
// which matters because hyperlink records are matched page by page.
CGroupObject* ChunkStreamAddPage(CPlexarDoc& document) {
  auto* page = new CMapPage;
  auto* root = new CGroupObject;
  page->SetRootGroup(root);
  document.m_Drawing.AddPage(page);
  return root;
}

// Adds the object straight to the member list and does not tell it which group holds it. That is
// enough here, since the tests reach objects from the group downwards by their id.
template <class T>
T* AddObject(CGroupObject& group, int id) {
  auto* object = new T;
  object->SetObjectId(id);
  group.m_Members.Add(object);
  return object;
}

// With the defaults the link names no page. Loading fills in links that already exist and makes no
// new ones, so a test that expects a record to arrive must first give the object a link.
CHyperlink& GiveLink(CMapObject& object, int openAtPage = 0, const char* pageName = "") {
  object.m_pHyperlink = new CHyperlink;
  object.m_pHyperlink->m_OpenAtPage = openAtPage;
  object.m_pHyperlink->m_PageName = pageName;
  return *object.m_pHyperlink;
}

// The flush must come before the bytes are taken: the stream collects output in its own buffer,
// and without it the end of the chunks could be absent from the file.
Bytes StoreChunks(CPlexarDoc& document) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  document.SerializeChunks(ar);
  ar.Flush();
  return bytes::FileBytes(file);
}

// Whether the read marked the stream damaged.
bool LoadChunks(CPlexarDoc& document, Bytes data) {
  // The memory file works on the caller's buffer instead of a copy, so data is taken by value: it
  // is writable and lives until the read is over.
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  document.SerializeChunks(ar);
  return ar.IsDamaged() != FALSE;
}

// The 4 is the version handed to the style's own writer. The tests put this same record into map
// settings of inner versions 1 to 4, so its layout does not depend on the inner version around it.
Bytes StyleRecord(CMapStyle& style) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  style.Serialize(ar, 4);
  ar.Flush();
  return bytes::FileBytes(file);
}

ByteBuilder Builder(const Bytes& data) {
  ByteBuilder builder;
  for (BYTE b : data) builder.Int8(b);
  return builder;
}

// A style that no document starts with.
ByteBuilder MarkedStyleRecord() {
  // Two marks at different places, a cell value and the name, let a test tell a style taken from
  // the file from the one the document had before.
  CMapStyle style;
  style.topic_shape.Assign(7);
  style.m_Name = "From file";
  return Builder(StyleRecord(style));
}

// A chunk is a 32-bit payload length, a four-letter tag and the payload. The length leaves out the
// 8 bytes of the frame: "ok" under SBIL takes 10 bytes and has length 2.
ByteBuilder Kept(const char* tag, std::string_view payload) {
  return ByteBuilder().Chunk(tag, ByteBuilder().Raw(payload));
}

}  // namespace

// The shape on the second page has no hyperlink and so leaves no record. Each page still writes
// its end mark, because the reader counts these marks to know which page it is on.
TEST_F(DocumentTest, AHyperlinkChunkOfTwoPagesWithoutLinksIsOnePaddedStep) {
  CPlexarDoc& document = *NewDocument();
  ChunkStreamAddPage(document);
  AddObject<CShapeObject>(*ChunkStreamAddPage(document), 1);
  const Bytes stored = StoreChunks(document);

  // Three words make 12 bytes, and zeros fill the payload up to 4096. With the 8-byte frame the
  // chunk takes 4104 bytes, which is where the map settings begin.
  const Bytes hyperlinks = ByteBuilder()
                               .Int32(4096)
                               .Raw("HYPL")
                               .Int32(-1)    // end of page 0
                               .Int32(-1)    // end of page 1
                               .Int32(-666)  // end of the stream
                               .Zeros(4096 - 12);
  // Without this check a shorter result would make the iterator ranges below run past the end of
  // the stored bytes.
  ASSERT_GT(stored.size(), hyperlinks.size());
  EXPECT_EQ(hyperlinks, Bytes(stored.begin(), stored.begin() + static_cast<long>(hyperlinks.size())));

  // Then the map settings as the only other chunk.
  CMapStyle& style = document.m_Drawing.GetMapStyle();
  // The last flag is 1, so no colour words follow it. The comparison runs to the end of the stored
  // bytes, so it also shows that a document without kept chunks writes nothing after its map
  // settings.
  const Bytes mind = ByteBuilder().Chunk("MIND", ByteBuilder()
                                                     .Int32(4)  // inner version
                                                     .Int32(0)  // arrangement: radial
                                                     .Append(Builder(StyleRecord(style)))
                                                     .Int8(0)    // auto-numbering off
                                                     .Int32(0)   // branch order
                                                     .Int8(1));  // no background colour
  EXPECT_EQ(mind, Bytes(stored.begin() + static_cast<long>(hyperlinks.size()), stored.end()));
}

// Before version 4 the file holds no branch order, and it follows from the arrangement: 3 gives 1,
// 4 gives 3 and 1 gives 5. From version 4 the stored order counts, as with arrangement 2 and order
// 2, or 0 and 5.
TEST_F(DocumentTest, MapSettingsOfEveryInnerVersion) {
  struct Case {
    int version;
    int arrangement;
    ByteBuilder tail;  // the fields after the style record
    int branchOrder;
    bool autoNumbering;
    BYTE printSize;
    BYTE fitTo;
    BOOL noBackground;
    COLORREF background;
  };
  const Case cases[] = {
      // Version 1 carries the print size and fit-to index; Top gives
      // "Clockwise from Horizontal".
      {1, 3, ByteBuilder().Int8(1).Int8(4), 1, true, 1, 4, TRUE, 0xFFFFFF},
      // Version 2 leaves numbering, print settings and background alone.
      {2, 3, ByteBuilder(), 1, true, 0, 1, TRUE, 0xFFFFFF},
      {3, 4, ByteBuilder().Int8(0), 3, false, 0, 1, TRUE, 0xFFFFFF},
      {3, 1, ByteBuilder().Int8(2), 5, true, 0, 1, TRUE, 0xFFFFFF},
      // Version 4 stores the order; a flag of 0 is followed by a colour.
      {4, 2, ByteBuilder().Int8(1).Int32(2).Int8(0).Int32(10).Int32(20).Int32(30), 2, true, 0, 1, FALSE,
       RGB(10, 20, 30)},
      {4, 0, ByteBuilder().Int8(0).Int32(5).Int8(1), 5, false, 0, 1, TRUE, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    CPlexarDoc& document = *NewDocument();
    // Versions 1 and 2 carry no numbering flag, so true must survive them. Starting from true also
    // makes the stored 0 of versions 3 and 4 visible. Any value but 0 means on, as the 2 in one
    // version 3 case shows.
    document.m_Drawing.SetAutoNumbering(true);
    // The SBIL chunk is a sentinel. If the map settings were read a byte too short or too long,
    // the next frame would start at the wrong place and "after" would not come out whole.
    const ByteBuilder file =
        ByteBuilder()
            .Chunk("MIND",
                   ByteBuilder().Int32(c.version).Int32(c.arrangement).Append(MarkedStyleRecord()).Append(c.tail))
            .Append(Kept("SBIL", "after"));
    EXPECT_FALSE(LoadChunks(document, file)) << c.version;
    const CDrawing& drawing = document.m_Drawing;
    EXPECT_EQ(c.arrangement, drawing.GetArrangementMode()) << c.version;
    EXPECT_EQ(c.branchOrder, drawing.GetMainTopicOrder()) << c.version;
    EXPECT_EQ(c.autoNumbering, drawing.IsAutoNumbering()) << c.version;
    EXPECT_EQ(c.printSize, drawing.PrintSize) << c.version;
    EXPECT_EQ(c.fitTo, drawing.m_PrintSizeCount) << c.version;
    EXPECT_EQ(c.noBackground, document.m_DefaultBackground) << c.version;
    EXPECT_EQ(c.background, document.m_BackgroundColor) << c.version;
    EXPECT_EQ(7, drawing.GetMapStyle().topic_shape.Get()) << c.version;
    // A value that comes from the file must not count as a change to the style.
    EXPECT_FALSE(drawing.GetMapStyle().topic_shape.IsChanged()) << c.version;
    EXPECT_EQ(CString("From file"), drawing.GetMapStyle().m_Name) << c.version;
    // The payload was read to its end: the chunk after it is whole.
    ASSERT_EQ(1u, document.m_KeptChunks.size()) << c.version;
    EXPECT_EQ(Bytes({'a', 'f', 't', 'e', 'r'}), document.m_KeptChunks[0].bytes) << c.version;
  }
}

// An arrangement mode or branch order no command can set keeps the
// drawing's own and is reported as damage; the rest of the chunk still
// reads.
TEST_F(DocumentTest, MapSettingsOutsideTheirRangesAreDamage) {
  // Each case has one value out of range and the other valid, so the two checks are seen to work
  // independently of each other.
  const struct {
    int arrangement;
    int order;
  } cases[] = {{5, 2}, {-1, 2}, {2, 6}, {2, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.arrangement) + "/" + std::to_string(c.order));
    CPlexarDoc& document = *NewDocument();
    // The starting values 1 and 3 differ from the valid 2 used in the cases, so a kept value
    // cannot be mistaken for one that was read.
    document.m_Drawing.SetArrangementMode(1);
    document.m_Drawing.SetMainTopicOrder(3);
    const ByteBuilder file = ByteBuilder().Chunk(
        "MIND", ByteBuilder().Int32(4).Int32(c.arrangement).Append(MarkedStyleRecord()).Int8(1).Int32(c.order).Int8(1));
    EXPECT_TRUE(LoadChunks(document, file));
    const CDrawing& drawing = document.m_Drawing;
    // For 5/2 the arrangement stays 1 and the order becomes 2; for 2/6 the arrangement becomes 2
    // and the order stays 3. A bad arrangement therefore does not stop the fields behind it from
    // being read.
    EXPECT_EQ(c.arrangement >= 0 && c.arrangement <= 4 ? c.arrangement : 1, drawing.GetArrangementMode());
    EXPECT_EQ(c.order >= 0 && c.order <= 5 ? c.order : 3, drawing.GetMainTopicOrder());
    EXPECT_EQ(CString("From file"), drawing.GetMapStyle().m_Name);
  }
}

TEST_F(DocumentTest, MapSettingsComeBackThroughASave) {
  CPlexarDoc& written = *NewDocument();
  written.m_Drawing.SetArrangementMode(4);
  written.m_Drawing.SetMainTopicOrder(2);
  written.m_Drawing.SetAutoNumbering(true);
  written.m_Drawing.GetMapStyle().sub_font_name.Assign("Sub");
  // The colour is stored only when this is FALSE. With TRUE the flag would be written as 1 with no
  // colour words after it, and the colour set below would not reach the file.
  written.m_DefaultBackground = FALSE;
  written.m_BackgroundColor = RGB(1, 2, 3);

  CPlexarDoc& read = *NewDocument();
  EXPECT_FALSE(LoadChunks(read, StoreChunks(written)));
  EXPECT_EQ(4, read.m_Drawing.GetArrangementMode());
  EXPECT_EQ(2, read.m_Drawing.GetMainTopicOrder());
  EXPECT_TRUE(read.m_Drawing.IsAutoNumbering());
  EXPECT_TRUE(read.m_Drawing.GetMapStyle().IsEqual(written.m_Drawing.GetMapStyle()));
  EXPECT_FALSE(read.m_DefaultBackground);
  EXPECT_EQ(RGB(1, 2, 3), read.m_BackgroundColor);
}

TEST_F(DocumentTest, ChunksOfOtherTagsAreWrittenBackAfterTheMapSettingsInTheirOrder) {
  CPlexarDoc& document = *NewDocument();
  ChunkStreamAddPage(document);
  const ByteBuilder sbil = Kept("SBIL", "library bytes");
  // An empty payload is still a chunk: its frame of length 0 has to be kept and written back.
  const ByteBuilder vres = Kept("VRES", "");
  const ByteBuilder other = Kept("ZZZ9", "\x01\x02\x03");
  // SBIL stands before the map settings here but is saved after them. Only the order among the
  // kept chunks survives, while the hyperlinks and the map settings have fixed places at the
  // front.
  const ByteBuilder file = ByteBuilder()
                               .Chunk("HYPL", ByteBuilder().Int32(-1).Int32(-666))
                               .Append(sbil)
                               .Chunk("MIND", ByteBuilder().Int32(2).Int32(0).Append(MarkedStyleRecord()))
                               .Append(vres)
                               .Append(other);
  EXPECT_FALSE(LoadChunks(document, file));

  const Bytes stored = StoreChunks(document);
  const Bytes kept = ByteBuilder().Append(sbil).Append(vres).Append(other);
  // The two frames, the padded hyperlink payload and the 40 kept bytes add up to 4152. The payload
  // of the map settings comes on top of that, hence strictly greater.
  ASSERT_GT(stored.size(), 8 + 4096 + 8 + kept.size());
  EXPECT_EQ(kept, Bytes(stored.end() - static_cast<long>(kept.size()), stored.end()));
  EXPECT_EQ(0, std::memcmp(stored.data() + 4, "HYPL", 4));
  // The hyperlink chunk ends at 4104, and the tag follows the 4-byte length of the next frame.
  EXPECT_EQ(0, std::memcmp(stored.data() + 8 + 4096 + 4, "MIND", 4));
  // Saving leaves the list as it was, and reading again does not add to it.
  EXPECT_EQ(3u, document.m_KeptChunks.size());
  // Reading replaces the kept list. If it appended instead, the count would be 6 and each further
  // load and save would make the file grow.
  EXPECT_FALSE(LoadChunks(document, file));
  EXPECT_EQ(3u, document.m_KeptChunks.size());
  EXPECT_EQ(stored, StoreChunks(document));
}

TEST_F(DocumentTest, DamagedChunksAreReportedAndTheChunksBeforeThemKept) {
  const ByteBuilder good = Kept("SBIL", "ok");
  struct Case {
    const char* what;
    ByteBuilder file;
    bool damaged;
    std::size_t kept;
  };
  // Two kinds of damage behave differently. A broken frame, such as a length of 50 with 4 bytes
  // left, ends the reading, and the chunks before it stay. Bad content in a sound frame is passed
  // over by the frame's length, so the SBIL chunk after it is still kept.
  const Case cases[] = {
      {"no chunks at all", ByteBuilder(), false, 0},
      {"a clean end after a chunk", ByteBuilder().Append(good), false, 1},
      {"stray bytes after a chunk", ByteBuilder().Append(good).Raw({1, 2, 3}), true, 1},
      {"a frame without its tag", ByteBuilder().Append(good).Int32(2), true, 1},
      {"a negative length", ByteBuilder().Append(good).Int32(-4).Raw("VRES").Raw("abcd"), true, 1},
      {"a length past the end", ByteBuilder().Append(good).Int32(50).Raw("VRES").Raw("abcd"), true, 1},
      {"INT_MIN", ByteBuilder().Int32(INT32_MIN).Raw("VRES"), true, 0},
      {"map settings of an unknown version", ByteBuilder().Chunk("MIND", ByteBuilder().Int32(9).Int32(0)).Append(good),
       true, 1},
      {"hyperlinks without their end", ByteBuilder().Chunk("HYPL", ByteBuilder().Int32(-1)).Append(good), true, 1},
  };
  for (const Case& c : cases) {
    CPlexarDoc& document = *NewDocument();
    // The page gives the single -1 in the hyperlink case a page to end, so that what is wrong
    // there is the absent -666.
    ChunkStreamAddPage(document);
    EXPECT_EQ(c.damaged, LoadChunks(document, c.file)) << c.what;
    EXPECT_EQ(c.kept, document.m_KeptChunks.size()) << c.what;
  }
}

TEST_F(DocumentTest, CutShortMapSettingsKeepWhatWasReadAndTheChunksAfterThem) {
  CPlexarDoc& document = *NewDocument();
  // The payload is 16 bytes long, two words of them for the style. The frame length matches what
  // is there, so the chunk breaks off inside while the stream itself stays in step.
  const ByteBuilder file = ByteBuilder()
                               .Chunk("MIND", ByteBuilder()
                                                  .Int32(4)  // inner version
                                                  .Int32(2)  // arrangement: right
                                                  .Int32(55)
                                                  .Int32(66))  // the style record breaks off
                               .Append(Kept("SBIL", "one"))
                               .Append(Kept("VRES", "two"));
  EXPECT_TRUE(LoadChunks(document, file));
  EXPECT_EQ(2, document.m_Drawing.GetArrangementMode());
  // The first style field was complete when the data ran out, and it is not rolled back.
  EXPECT_EQ(55, document.m_Drawing.GetMapStyle().sub_line_color.Get());
  ASSERT_EQ(2u, document.m_KeptChunks.size());
  EXPECT_EQ(Bytes({'t', 'w', 'o'}), document.m_KeptChunks[1].bytes);
}

TEST_F(DocumentTest, HyperlinkRecordsFindTheirObjectsPageByPage) {
  CPlexarDoc& document = *NewDocument();
  CGroupObject& first = *ChunkStreamAddPage(document);
  CHyperlink& onFirst = GiveLink(*AddObject<CShapeObject>(first, 5));
  AddObject<CShapeObject>(first, 6);  // no link
  CGroupObject& second = *ChunkStreamAddPage(document);
  auto& topic = *AddObject<CGroupObject>(second, 3);
  // This shape has the same id as the one on the first page and sits one group deeper. The name
  // "old" is there to show what a record without a name does to it.
  CHyperlink& deep = GiveLink(*AddObject<CShapeObject>(topic, 5), 1, "old");

  // The flag byte says whether a name follows. For an id without a link or without an object the
  // name must still be consumed, or its bytes would be taken for the next id. The zeros after -666
  // are padding and no damage.
  const ByteBuilder file = ByteBuilder().Chunk("HYPL", ByteBuilder()
                                                           .Int32(6)  // no link: the name is skipped
                                                           .Int8(1)
                                                           .NativeString("Skipped")
                                                           .Int32(99)  // no such object
                                                           .Int8(1)
                                                           .NativeString("Gone")
                                                           .Int32(5)
                                                           .Int8(1)
                                                           .NativeString("Target")
                                                           .Int32(-1)
                                                           .Int32(5)  // the same id on page 1
                                                           .Int8(0)
                                                           .Int32(-1)
                                                           .Int32(-666)
                                                           .Zeros(20));
  EXPECT_FALSE(LoadChunks(document, file));
  EXPECT_EQ(1, onFirst.m_OpenAtPage);
  EXPECT_EQ(CString("Target"), onFirst.m_PageName);
  EXPECT_EQ(0, deep.m_OpenAtPage);
  // A record with flag 0 clears the flag of the link but leaves its old name alone.
  EXPECT_EQ(CString("old"), deep.m_PageName);
}

TEST_F(DocumentTest, HyperlinkRecordsPastTheLastPageAreDamage) {
  CPlexarDoc& document = *NewDocument();
  CHyperlink& link = GiveLink(*AddObject<CShapeObject>(*ChunkStreamAddPage(document), 5));
  // The second -1 moves past the only page. The record for 5 then belongs to no page and must not
  // fall back to the object with that id on page 0.
  const ByteBuilder file = ByteBuilder()
                               .Chunk("HYPL", ByteBuilder()
                                                  .Int32(-1)
                                                  .Int32(-1)  // one page end too many
                                                  .Int32(5)
                                                  .Int8(1)
                                                  .NativeString("Nowhere")
                                                  .Int32(-666))
                               .Append(Kept("SBIL", "x"));
  EXPECT_TRUE(LoadChunks(document, file));
  EXPECT_EQ(0, link.m_OpenAtPage);
  // The bad hyperlink chunk costs nothing but itself: its frame length still leads to SBIL.
  EXPECT_EQ(1u, document.m_KeptChunks.size());
}

TEST_F(DocumentTest, HyperlinkPagesComeBackThroughASave) {
  // Builds the same tree for the writer and the reader, differing only in the topic's link. The
  // ids and links must match because the chunk stores neither objects nor new links, just the page
  // settings of existing ones.
  auto build = [this](int openAtPage, const char* name) {
    CPlexarDoc& document = *NewDocument();
    CGroupObject& root = *ChunkStreamAddPage(document);
    GiveLink(root, 1, "root's own");  // never written
    auto& topic = *AddObject<CGroupObject>(root, 1);
    GiveLink(topic, openAtPage, name);
    GiveLink(*AddObject<CShapeObject>(topic, 2));
    return &document;
  };
  CPlexarDoc& written = *build(1, "Page-3");
  const Bytes stored = StoreChunks(written);
  // A group's record comes before those of its members. The root is left out, so the first record
  // is that of the topic.
  const Bytes payload = ByteBuilder()
                            .Int32(1)  // the topic
                            .Int8(1)
                            .NativeString("Page-3")
                            .Int32(2)  // its member: a link without a page
                            .Int8(0)
                            .Int32(-1)
                            .Int32(-666);
  // Skips the 8 bytes of the frame and compares the meaningful start of the payload; the padding
  // behind it is left out.
  EXPECT_EQ(payload, Bytes(stored.begin() + 8, stored.begin() + 8 + static_cast<long>(payload.size())));

  CPlexarDoc& read = *build(0, "");
  EXPECT_FALSE(LoadChunks(read, stored));
  const CHyperlink& link = *read.m_Drawing.GetPage(0)->GetRootGroup()->FindObjectById(1)->m_pHyperlink;
  EXPECT_EQ(1, link.m_OpenAtPage);
  EXPECT_EQ(CString("Page-3"), link.m_PageName);
}

// A single group uses another form than the document: one run of records closed by -1, without the
// -666, and a -1 in place of a further chunk length. The method returns 1 on success and 0 on
// failure.
TEST_F(DocumentTest, AGroupsHyperlinkChunkTravelsThroughTheFrameworkArchive) {
  CPlexarDoc& document = *NewDocument();
  CGroupObject group;
  group.SetObjectId(4);
  GiveLink(*AddObject<CShapeObject>(group, 2), 1, "P2");

  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = &document;
    EXPECT_EQ(1, group.SerializeHyperlinkChunks(ar));
    // Closing writes out what the archive still buffers, so it must happen before the file's bytes
    // are compared.
    ar.Close();
  }
  const Bytes stored = bytes::FileBytes(file);
  // The record takes 4 + 1 + 6 bytes and its end mark 4, which makes 15 of the 4096. The chunk
  // ends at 4104 and the final -1 at 4108, and zeros fill the rest up to 8192.
  const Bytes expected = ByteBuilder()
                             .Int32(4096)
                             .Raw("HYPL")
                             .Int32(2)  // the member's record
                             .Int8(1)
                             .NativeString("P2")
                             .Int32(-1)  // end of the object form
                             .Zeros(4096 - 15)
                             .Int32(-1)  // no further chunk
                             .Zeros(8192 - 4108);
  EXPECT_EQ(expected, stored);

  CGroupObject copy;
  copy.SetObjectId(4);
  CHyperlink& link = GiveLink(*AddObject<CShapeObject>(copy, 2));
  // A chunk with another tag stands in front, so the load has to step over it by its length before
  // it finds the hyperlinks.
  Bytes data = ByteBuilder().Append(Kept("SBIL", "skipped")).Append(Builder(stored));
  CMemFile in(data.data(), static_cast<UINT>(data.size()));
  CArchive ar(&in, CArchive::load);
  ar.m_pDocument = &document;
  EXPECT_EQ(1, copy.SerializeHyperlinkChunks(ar));
  EXPECT_EQ(1, link.m_OpenAtPage);
  EXPECT_EQ(CString("P2"), link.m_PageName);
}

TEST_F(DocumentTest, AGroupsHyperlinkChunkCutShortFails) {
  CPlexarDoc& document = *NewDocument();
  CGroupObject group;
  // The frame promises 40 bytes but only 5 follow. The failure has to come back as 0, because an
  // exception leaving the call would fail the test.
  Bytes data = ByteBuilder().Int32(40).Raw("HYPL").Int32(2).Int8(0);
  CMemFile in(data.data(), static_cast<UINT>(data.size()));
  CArchive ar(&in, CArchive::load);
  ar.m_pDocument = &document;
  EXPECT_EQ(0, group.SerializeHyperlinkChunks(ar));
}
