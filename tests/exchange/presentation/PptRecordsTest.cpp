// The presentation records: the index, the record search, the atoms and the
// first pass that finds the document and its slide lists.
#include <gtest/gtest.h>

#include "exchange/presentation/PptFirstPass.h"
#include "exchange/presentation/PptRecords.h"
#include "storage/CMemoryStream.h"
#include "tests/support/PptRecordBuilder.h"

namespace {

using ppt::Atom;
using ppt::Bytes;
using ppt::Container;
using ppt::Join;
using ppt::U32;

// The vector must stay declared above the stream. Members are built in declaration order, and the
// stream is given the vector's data pointer and size, so the bytes have to be in place first.
struct StreamOver {
  explicit StreamOver(Bytes b) : bytes(std::move(b)), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), STG_READ) {}
  Bytes bytes;
  CMemoryStream stream;
};

// The children are 12, 16 and 8 bytes long with their headers and follow the parent's 8-byte
// header, so they start at 8, 20 and 36.
TEST(PptRecordIndex, IndexesAContainersChildrenAndNothingAtAnAtom) {
  StreamOver in(Container(1000, {Atom(1001, U32({1})), Atom(2032, U32({2, 3})), Atom(1001, {})}));
  CPptRecordIndex index;
  index.Read(in.stream, false, 0);
  ASSERT_EQ(index.Count(), 3u);
  EXPECT_EQ(in.stream.Tell(), 0u) << "the stream returns to where it was";
  // The searches share one cursor, so their order matters. Mode 0 starts from the first child, and
  // mode 1 goes on after the last hit, which is why the same call first gives position 36 and then
  // nothing.
  EXPECT_EQ(index.Find(1001, 0)->position, 8u);
  EXPECT_EQ(index.Find(1001, 1)->position, 8u + 12 + 16);
  EXPECT_EQ(index.Find(1001, 1), nullptr);
  EXPECT_EQ(index.Find(1001, 2)->position, 8u) << "mode 2 wraps around";
  // Last moves the cursor to the third child, and Previous steps back from there to the second,
  // type 2032.
  EXPECT_EQ(index.Last()->type, 1001);
  EXPECT_EQ(index.Previous()->type, 2032);

  StreamOver atom(Atom(1001, U32({1})));
  // The index still holds three entries from the container, so a count of 0 also shows that a new
  // read clears the old ones.
  index.Read(atom.stream, false, 0);
  EXPECT_EQ(index.Count(), 0u);
}

TEST(PptRecordIndex, ADamagedLengthEndsTheWalk) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::size_t indexed;
  };
  // In the first case the bad record starts at 16. Header and length together are 8 + 0xFFFFFFF8,
  // which is 0 in 32 bits, so an unchecked step would land on 16 again and never end. In the
  // second case the child's 40 bytes do exist in the stream but run from 24 to 64, past the
  // parent's end at 24.
  const Case cases[] = {
      // A length near 2^32 would wrap a 32-bit position back to the start.
      {"wrapping length", Join({Container(1000, {Atom(1001, {}), ppt::Header(0, 0, 2032, 0xFFFFFFF8u)})}), 1},
      // A child that reaches past its parent's end.
      {"child beyond parent", Join({ppt::Header(0xF, 0, 1000, 16), Atom(1001, {}), ppt::Header(0, 0, 2032, 40),
                                    ppt::U32({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}),
       1},
  };
  for (const Case& c : cases) {
    StreamOver in(c.bytes);
    CPptRecordIndex index;
    index.Read(in.stream, false, 0);
    EXPECT_EQ(index.Count(), c.indexed) << c.name;
    // The search starts at the first child. A failed search must leave the stream here and not at
    // the damaged record.
    in.stream.Seek(8);
    // Searched up to the parent's end (both parents hold 16 bytes).
    EXPECT_FALSE(FindRecord(in.stream, 2032, 24, nullptr)) << c.name;
    EXPECT_EQ(in.stream.Tell(), 8u) << c.name;
  }
}

// Three atoms of 12 bytes start at 0, 12 and 24. Skipping one record of type 1 gives the one at
// 24, whose body starts at 32.
TEST(PptFindRecord, SkipFindsTheSecondRecordAndAHeaderLeavesTheStreamAtItsBody) {
  StreamOver in(ppt::Join({Atom(1, U32({7})), Atom(2, U32({8})), Atom(1, U32({9}))}));
  CPptRecordHeader header;
  ASSERT_TRUE(FindRecord(in.stream, 1, 36, &header, 1));
  EXPECT_EQ(header.position, 24u);
  EXPECT_EQ(in.stream.Tell(), 32u);
  in.stream.Seek(0);
  ASSERT_TRUE(FindRecord(in.stream, 2, 36, nullptr));
  EXPECT_EQ(in.stream.Tell(), 12u) << "without a header the stream is at the record";
  in.stream.Seek(0);
  // Two records of type 1 exist, so skipping two leaves none to find.
  EXPECT_FALSE(FindRecord(in.stream, 1, 36, nullptr, 2));
  EXPECT_EQ(in.stream.Tell(), 0u);
}

TEST(PptAtoms, ShortAtomsLeaveTheirFieldsZeroAndLongOnesAreSkippedWhole) {
  // A slide atom of 6 bytes, then a 40-byte colour scheme atom.
  StreamOver in(ppt::Join({Atom(1007, Bytes{1, 0, 0, 0, 9, 9}),
                           Atom(2032, U32({0x010203, 0x040506, 3, 4, 5, 6, 7, 8, 0xAA, 0xBB}))}));
  CPptSlideEntry entry;
  // A value that is not 0 is set beforehand, so the check below can tell a field that was cleared
  // from one that was never touched.
  entry.masterId = 77;
  ReadSlideAtom(in.stream, entry);
  EXPECT_EQ(entry.layoutGeometry, 1);
  EXPECT_EQ(entry.masterId, 0u);
  EXPECT_EQ(entry.slideFlags, 0);
  EXPECT_EQ(in.stream.Tell(), 14u);
  ReadColorSchemeAtom(in.stream, entry.scheme);
  // The atom is 8 + 40 = 48 bytes, while a scheme has eight colours. The two extra words must be
  // passed over, or the next read would start inside them.
  EXPECT_EQ(in.stream.Tell(), 14u + 48);
  EXPECT_EQ(ColorFromScheme(entry.scheme, 0), 0x010203u);
  EXPECT_EQ(ColorFromScheme(entry.scheme, 7), 8u);
  // Index 8 is past the eight colours and answers 0, not the 0xAA that stood ninth in the atom.
  EXPECT_EQ(ColorFromScheme(entry.scheme, 8), 0u);
  EXPECT_EQ(ColorFromScheme(DefaultColorScheme(), 4), 0x99CC00u);
}

Bytes Slide(int masterId, int flags, int drawingId, std::initializer_list<std::int64_t> scheme) {
  return Container(1006, {ppt::SlideAtom(masterId, flags), ppt::Drawing(drawingId), ppt::ColorScheme(scheme)});
}

// Persist ids: 1 the document, 2 and 3 masters, 4 and 5 slides, 6 a notes
// master, 7 a handout master.
ppt::Deck SmallDeck() {
  ppt::Deck deck;
  // Persist ids count from 1, so the entry at index 0 is id 1. The document atom names ids 6 and 7
  // as notes and handout master; the first list names the masters and the second the slides.
  deck.persist = {
      Container(1000, {ppt::DocumentAtom(6, 7),
                       Container(4080, {ppt::SlidePersistAtom(2, 0x80000000), ppt::SlidePersistAtom(3, 0x80000001)}),
                       Container(4080, {ppt::SlidePersistAtom(4, 256), ppt::SlidePersistAtom(5, 257)})}),
      Container(1016, {ppt::ColorScheme({1, 2, 3, 4, 5, 6, 7, 8})}),
      Container(1016, {}),
      Slide(0x80000000, 7, 3, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}),
      Slide(0x80000001, 0, 4, {}),
      Container(1016, {}),
      Container(1016, {}),
  };
  return deck;
}

TEST(PptFirstPass, FindsMastersSlidesAndTheirAtoms) {
  StreamOver in(SmallDeck().Build());
  CPptFirstPass pass;
  ASSERT_TRUE(pass.Run(in.stream));
  EXPECT_EQ(in.stream.Tell(), 0u);
  const CPptSlideList& masters = pass.m_Lists[0];
  ASSERT_EQ(masters.size(), 4u);
  // Handout, first master, notes master, the other masters.
  EXPECT_EQ(masters[0]->persistRef, 7u);
  EXPECT_EQ(masters[0]->kind, CPptSlideEntry::kHandoutMaster);
  EXPECT_EQ(masters[1]->persistRef, 2u);
  EXPECT_EQ(masters[2]->persistRef, 6u);
  EXPECT_EQ(masters[2]->kind, CPptSlideEntry::kNotesMaster);
  EXPECT_EQ(masters[3]->persistRef, 3u);
  EXPECT_EQ(pass.m_NotesMasterIndex, 2);
  EXPECT_EQ(pass.m_HandoutMasterIndex, 0);
  EXPECT_EQ(ColorFromScheme(masters[1]->scheme, 7), 8u);

  const CPptSlideList& slides = pass.m_Lists[1];
  ASSERT_EQ(slides.size(), 2u);
  EXPECT_EQ(slides[0]->slideId, 256u);
  EXPECT_EQ(slides[0]->masterId, 0x80000000u);
  EXPECT_EQ(slides[0]->slideFlags, 7);
  EXPECT_EQ(slides[0]->drawingId, 3);
  EXPECT_EQ(slides[0]->listNumber, 1u);
  EXPECT_EQ(ColorFromScheme(slides[0]->scheme, 1), 0x20u);
  EXPECT_EQ(slides[1]->drawingId, 4);
  // The search answers the index within the list, with 0xFFFF for an id that is not there.
  EXPECT_EQ(FindSlideEntryById(slides, 257), 1);
  EXPECT_EQ(FindSlideEntryById(slides, 258), 0xFFFF);
  EXPECT_TRUE(pass.m_Lists[2].empty());
}

TEST(PptFirstPass, AnIncrementalSaveReadsItsLastEdit) {
  // The first save's slide list names one slide; the second save writes a
  // new document (persist id 1 again) naming two, with a directory run that
  // overlaps the first one's.
  ppt::Deck first;
  first.persist = {Container(1000, {ppt::DocumentAtom(), Container(4080, {}),
                                    Container(4080, {ppt::SlidePersistAtom(2, 256)})}),
                   Slide(0, 0, 1, {})};
  Bytes bytes = first.Build();
  const auto newDocument = static_cast<std::int64_t>(bytes.size());
  const Bytes document = Container(1000, {ppt::DocumentAtom(), Container(4080, {}),
                                          Container(4080, {ppt::SlidePersistAtom(2, 256), ppt::SlidePersistAtom(3, 257)})});
  bytes.insert(bytes.end(), document.begin(), document.end());
  const auto newSlide = static_cast<std::int64_t>(bytes.size());
  const Bytes slide = Slide(0, 0, 9, {});
  bytes.insert(bytes.end(), slide.begin(), slide.end());
  const auto directory = static_cast<std::int64_t>(bytes.size());
  // Ids 1 and 3 in one run would be two; here id 1 alone, then 3 alone.
  const Bytes persist = Atom(6002, U32({1 << 20 | 1, newDocument, 1 << 20 | 3, newSlide}));
  bytes.insert(bytes.end(), persist.begin(), persist.end());
  // The fourth word points to the new directory, the fifth names persist id 1 as the document and
  // the sixth is the seed, 3.
  const Bytes edit = Atom(4085, ppt::Join({U32({0, 0, 0, directory, 1, 3}), ppt::U16({1, 0})}));
  bytes.insert(bytes.end(), edit.begin(), edit.end());

  StreamOver in(bytes);
  CPptFirstPass pass;
  ASSERT_TRUE(pass.Run(in.stream));
  EXPECT_EQ(pass.m_DocumentOffset, static_cast<std::uint32_t>(newDocument));
  ASSERT_EQ(pass.m_Lists[1].size(), 2u);
  // The second directory does not mention id 2, so its offset must come from the first one, while
  // id 1 must come from the second.
  EXPECT_EQ(pass.m_Lists[1][0]->drawingId, 1) << "slide 2 kept from the first save";
  EXPECT_EQ(pass.m_Lists[1][1]->drawingId, 9);
}

TEST(PptFirstPass, FaultsOfTheFileStopThePass) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  ppt::Deck beyondSeed = SmallDeck();
  Bytes overrun = beyondSeed.Build();
  // The directory's one run claims 8 ids where the seed allows 7.
  const std::size_t runAt = overrun.size() - 36 - 32 - 8 + 8;
  overrun[runAt + 2] = 0x80;  // count 8 in the high 12 bits
  ppt::Deck badDocument = SmallDeck();
  badDocument.documentRef = 8;  // seed + 1
  Bytes hugeSeed = SmallDeck().Build();
  // persistIdSeed is the UserEditAtom's sixth word.
  const std::size_t seedAt = hugeSeed.size() - 28 + 20;
  hugeSeed[seedAt] = 0xFF, hugeSeed[seedAt + 1] = 0xFF, hugeSeed[seedAt + 2] = 0xFF, hugeSeed[seedAt + 3] = 0x7F;
  ppt::Deck zeroRef = SmallDeck();
  zeroRef.persist[0] = Container(1000, {ppt::DocumentAtom(), Container(4080, {ppt::SlidePersistAtom(0, 1)})});
  const Case cases[] = {
      {"run past the seed", overrun},
      {"document reference seed + 1", badDocument.Build()},
      {"seed 0x7FFFFFFF", hugeSeed},
      {"no user edit", Container(1000, {ppt::DocumentAtom()})},
      {"not a document", [] {
         ppt::Deck d = SmallDeck();
         d.persist[0] = Container(1006, {ppt::DocumentAtom()});
         return d.Build();
       }()},
  };
  for (const Case& c : cases) {
    StreamOver in(c.bytes);
    CPptFirstPass pass;
    EXPECT_FALSE(pass.Run(in.stream)) << c.name;
    EXPECT_TRUE(pass.m_Lists[1].empty()) << c.name;
    // The directory's size must be bounded by the bytes that are there. A seed of 0x7FFFFFFF may
    // not make the pass reserve that many entries.
    EXPECT_LE(pass.m_PersistDirectory.size(), c.bytes.size() / 4 + 1) << c.name;
  }
  StreamOver in(zeroRef.Build());
  CPptFirstPass pass;
  // The entry joins the master list before its reference is looked up, so the list holds one entry
  // although the pass fails.
  EXPECT_FALSE(pass.Run(in.stream)) << "a persist reference of 0";
  EXPECT_EQ(pass.m_Lists[0].size(), 1u);
}

}  // namespace
