// Texts of a presentation: the main master's text styles and the outline
// levels of paragraphs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "exchange/presentation/CPowerPointImporter.h"
#include "exchange/presentation/PptMasterTextStyles.h"
#include "exchange/presentation/PptShapeLibrary.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/AppInfo.h"
#include "platform/base/TestClock.h"
#include "platform/shell/Resources.h"
#include "storage/CMemoryStream.h"
#include "tests/support/PptRecordBuilder.h"
#include "tests/support/PresentationLibraryFolder.h"
#include "tests/support/TreePaths.h"

namespace {

namespace fs = std::filesystem;
using ppt::Atom;
using ppt::Bytes;
using ppt::Container;
using ppt::Join;
using ppt::U16;
using ppt::U32;

// A TextMasterStyleAtom of a text type: the level count, then the levels.
Bytes MasterStyleAtom(int type, int levels, std::initializer_list<Bytes> body) {
  // The count is written as given and not taken from the body, so a caller can promise more levels
  // than it supplies. The damaged-atom test does this with a count of 65535 over the bytes of a
  // single level.
  Bytes all = U16({levels});
  for (const Bytes& part : body) all.insert(all.end(), part.begin(), part.end());
  return Atom(4003, all, type);
}

// The title: one level, centred right (2) at 40 points.
Bytes TitleStyle() { return MasterStyleAtom(0, 1, {U32({0x0F00}), U16({2}), U32({0x20000}), U16({40})}); }

// The body: level 0 bold at 28 points aligned 2; level 1 at 24, the rest
// of level 0 kept; level 2 at 20 aligned 0.
Bytes BodyStyle() {
  // Each level is a paragraph mask, the fields it announces, a character mask, then its fields. In
  // level 0 the mask 0x20001 brings two fields, the style word 1 and then the size 28. Level 1 has
  // an empty paragraph mask and goes straight on to its character mask, which is why its alignment
  // stays 2.
  return MasterStyleAtom(1, 3,
                     {U32({0x0F00}), U16({2}), U32({0x20001}), U16({1}), U16({28}),  // level 0
                      U32({0}), U32({0x20000}), U16({24}),                           // level 1
                      U32({0x0800}), U16({0}), U32({0x20000}), U16({20})});          // level 2
}

// Keeps the bytes together with the stream over them, so a test can hand over a temporary and
// still ask for the length afterwards.
struct StyleStreamOver {
  explicit StyleStreamOver(Bytes b)
      : bytes(std::move(b)), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), STG_READ) {}
  // Must stay declared before the stream: members are initialised in this order, and the stream's
  // constructor is given this member's address and size.
  Bytes bytes;
  CMemoryStream stream;
};

TEST(PptMasterTextStyles, ReadsEachTypesLevelsAndFillsTheRestFromDefaultsOrTheirBase) {
  // Records before the styles are stepped over; a late type reads its
  // level number first; the character fields of types 0-4 come font,
  // second font, then size.
  const Bytes late = MasterStyleAtom(5, 1, {U16({0}), U32({0x0800}), U16({0}), U32({0x20000}), U16({18})});
  // The mask 0x230000 announces three fields, and the values 3, 7 and 16 all differ, so a reader
  // that took them in another order would show up below as a wrong font, second font or size.
  const Bytes notes = MasterStyleAtom(2, 1, {U32({0}), U32({0x230000}), U16({3}), U16({7}), U16({16})});
  // The body's atom comes before the one of type 5. That order lets type 5 start from the body's
  // stored levels: its level 1 is expected at 24, the body's size, although its own atom holds
  // level 0 alone.
  StyleStreamOver in(Join({ppt::ColorScheme({1, 2, 3, 4, 5, 6, 7, 8}, 1), TitleStyle(), BodyStyle(), notes, late}));
  const auto length = static_cast<std::uint32_t>(in.bytes.size());
  const CPptMasterTextStyles styles(in.stream, length);
  EXPECT_EQ(in.stream.Tell(), 0u) << "the stream is put back";

  // Each row mixes stored and inherited values. Type 5 at level 0 has size 18 and alignment 0 from
  // its own atom but style 1 from the body's bold. Type 1 at level 3 lies past the three stored
  // levels and shows the default 32, plain, with alignment 1.
  const struct {
    int type, level, size, style, alignment;
  } cases[] = {
      {0, 0, 40, 0, 2},  {0, 1, 44, 0, 1},  // only level 0 of the title was stored
      {6, 0, 40, 0, 2},                     // the centred title follows the title's atom
      {1, 0, 28, 1, 2},  {1, 1, 24, 1, 2},  {1, 2, 20, 1, 0}, {1, 3, 32, 0, 1},
      {5, 0, 18, 1, 0},  {5, 1, 24, 1, 2},  // the centred body starts as a copy of the body
      {7, 0, 28, 1, 2},  {2, 0, 16, 0, 1},  {3, 0, 24, 0, 1}, {4, 4, 24, 0, 1},
  };
  for (const auto& c : cases) {
    const CPptCharacterStyle* character = styles.Character(c.type, c.level);
    const CPptParagraphStyle* paragraph = styles.Paragraph(c.type, c.level);
    // Fatal checks, because the lines after them dereference both pointers.
    ASSERT_NE(character, nullptr) << c.type << "/" << c.level;
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(character->size, c.size) << c.type << "/" << c.level;
    EXPECT_EQ(character->style, c.style) << c.type << "/" << c.level;
    EXPECT_EQ(paragraph->alignment, c.alignment) << c.type << "/" << c.level;
  }
  EXPECT_EQ(styles.Character(2, 0)->font, 3);
  EXPECT_EQ(styles.Character(2, 0)->secondFont, 7);
  // None of the atoms above stores a colour or a bullet field, so the colours and bullet flags
  // checked here are the built-in defaults, which differ between title and body.
  EXPECT_EQ(styles.Character(0, 0)->colour, 0x08000003u);
  EXPECT_EQ(styles.Character(1, 0)->colour, 0x08000001u);
  EXPECT_EQ(styles.Paragraph(1, 0)->hasBullet, 1u);
  EXPECT_EQ(styles.Paragraph(0, 0)->hasBullet, 0u);
  // A type or level outside the table answers null and is not moved to the nearest valid one.
  // Types run from 0 to 8 and levels from 0 to 4, so 9, -1 and level 5 are each just outside.
  EXPECT_EQ(styles.Character(9, 0), nullptr);
  EXPECT_EQ(styles.Character(-1, 0), nullptr);
  EXPECT_EQ(styles.Paragraph(1, 5), nullptr);
}

TEST(PptMasterTextStyles, DamagedAtomsEndTheReadingAndKeepTheDefaults) {
  // The second number is the body's size at level 0 after the reading: 28 where that level was
  // complete, else the default 32. The length 0xFFFFFFF8 is chosen for its sum: with the 8 bytes
  // of the record header it reaches 2^32, which is 0 in 32-bit arithmetic, so an end computed that
  // way would seem to lie inside the container.
  const struct {
    Bytes bytes;
    int bodySize;
  } cases[] = {
      // A level count of 65535 over one level's bytes: level 0 is read,
      // the atom's end stops the rest.
      {MasterStyleAtom(1, 0xFFFF, {U32({0}), U32({0x20000}), U16({28})}), 28},
      // A length past the container.
      {ppt::Header(0, 1, 4003, 0xFFFFFFF8), 32},
      // A type above 8.
      {MasterStyleAtom(12, 1, {U32({0}), U32({0x20000}), U16({28})}), 32},
      // Masks promising more than the atom holds.
      {MasterStyleAtom(1, 2, {U32({0xFFFFFFFF}), U16({1})}), 32},
  };
  for (const auto& c : cases) {
    // The six zero bytes leave data in the stream behind the atom, so the levels have to stop at
    // the atom's own end and not merely where the stream runs out.
    StyleStreamOver in(Join({c.bytes, Bytes(6, 0)}));
    const CPptMasterTextStyles styles(in.stream, static_cast<std::uint32_t>(in.bytes.size()));
    // The last type and level are there even after a damaged atom, so the whole table is filled
    // whatever was read.
    ASSERT_NE(styles.Character(8, 4), nullptr);
    EXPECT_EQ(styles.Character(0, 0)->size, 44);
    EXPECT_EQ(styles.Character(1, 0)->size, c.bodySize);
    EXPECT_EQ(styles.Character(1, 1)->size, 32) << "levels past the atom keep their defaults";
  }
}

// Gives each test a fresh document and an open library folder, which also receives the
// presentation files the tests write. Importers get the document as a raw pointer, so it has to
// stay in place while one is at work.
class PptText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenPresentationLibraryFolder("ppt-text", m_folder));
    m_document = std::make_unique<CPlexarDoc>();
    // The first imported slide uses this page: the tests below with three and two slides expect
    // exactly three and two pages.
    m_document->CreateDefaultPage();
  }
  void TearDown() override {
    // The reverse of the set-up: the document goes while the folder is still open.
    m_document.reset();
    ClosePresentationLibraryFolder(m_folder);
  }

  // One slide of the main master holding the shapes; answers the text of
  // each shape in order.
  std::vector<CTextBlock*> Import(std::initializer_list<Bytes> masterStyles, std::initializer_list<Bytes> shapes) {
    std::vector<Bytes> master(masterStyles);
    master.push_back(ppt::Drawing(1));
    ppt::Deck deck;
    // A persist number is the record's place in this list, counted from 1: the document is 1, the
    // master 2 and the slide 3, matching the two SlidePersistAtoms. The slide names its master by
    // the identifier 0x80000000 and not by that place, so both values must agree with the
    // document's lists.
    deck.persist = {
        Container(1000, {ppt::DocumentAtom(), Container(4080, {ppt::SlidePersistAtom(2, 0x80000000)}),
                         Container(4080, {ppt::SlidePersistAtom(3, 256)})}),
        Container(1016, master),
        Container(1006, {ppt::SlideAtom(0x80000000, 0),
                         Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 2), ppt::TopGroup(shapes)})})})};
    const std::string path = m_folder + "/Text.ppt";
    ppt::WritePresentation(path, deck.Build());
    CPowerPointImporter importer(m_document.get(), path.c_str());
    // A fatal assertion needs a function returning void, so a failed import is recorded here and
    // the function still returns its list.
    EXPECT_TRUE(importer.Run());
    // The pointers lead into the document's shapes and outlive the local importer, but not the
    // document. Members without a text block are left out, so an index counts text shapes and not
    // group members.
    std::vector<CTextBlock*> texts;
    CMapObject* root = m_document->m_Drawing.GetPage(0)->GetRootGroup();
    for (int k = 0; k < root->GetMemberCount(); ++k)
      if (auto* shape = dynamic_cast<CShapeObject*>(root->GetMember(k)); shape != nullptr && shape->m_TextBlock)
        texts.push_back(shape->m_TextBlock);
    return texts;
  }

  static Bytes TextShape(int type, const Bytes& text, const Bytes& extra = {}) {
    // The type record comes first, then the text, then the runs that describe it. An empty extra
    // adds no record at all. The anchor's numbers are top, left, right and bottom, so the shape is
    // 2304 wide and 1152 high.
    std::vector<Bytes> box{Atom(3999, U32({type})), text};
    if (!extra.empty()) box.push_back(extra);
    return Container(0xF004, {ppt::ShapeAtom(1, 0xA00), ppt::ClientAnchor(0, 0, 2304, 1152), Container(0xF00D, box)});
  }

  std::string m_folder;
  std::unique_ptr<CPlexarDoc> m_document;
};

// Finds the run covering a position. End positions are exclusive: when a run ends at 2, position 1
// belongs to it and position 2 to the next. A position past the last end answers the last run, and
// the text must have at least one run.
const CCharRun& CharRunAtPosition(const CTextBlock& text, int position) {
  for (int k = 0; k < text.m_Character.GetSize(); ++k)
    if (text.m_Character[k]->m_EndPosition > position) return *text.m_Character[k];
  return *text.m_Character[text.m_Character.GetSize() - 1];
}

TEST_F(PptText, ParagraphLevelsBecomeTabsAndTakeTheirLevelsMasterStyles) {
  // Three paragraphs at levels 0, 2 (stored in the high byte) and 1; a
  // character run makes "On" 18 points over the master's size.
  const Bytes runs = Atom(4001, Join({U32({4}), U16({0}), U32({0}), U32({4}), U16({0x0200}), U32({0}), U32({5}),
                                      U16({1}), U32({0}), U16({2, 0}), U32({0x20000}), U16({18})}));
  // The paragraph counts 4, 4 and 5 include the separators and add up to the 13 characters of the
  // first text, which is where the character runs begin. The single character run covers 2
  // characters, its count written as two 16-bit halves, and leaves the rest to the master.
  const auto texts = Import({TitleStyle(), BodyStyle()},
                            {TextShape(1, ppt::TextChars(u"One\rTwo\rThree"), runs),
                             TextShape(6, ppt::TextChars(u"Big")), TextShape(4, ppt::TextChars(u"Other"))});
  ASSERT_EQ(texts.size(), 3u);
  const CTextBlock& body = *texts[0];
  EXPECT_EQ(body.GetText(), CString("One\n\t\tTwo\n\tThree"));
  // Positions count the inserted tabs: 6 is the T of "Two" after "One", a line break and two tabs,
  // and 11 is the T of "Three". Position 0 has the run's 18 points yet keeps the master's bold,
  // since the run sets nothing but the size.
  const struct {
    int position, size, style;
  } cases[] = {{0, 18, 1}, {2, 28, 1}, {6, 20, 1}, {11, 24, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(CharRunAtPosition(body, c.position).Size.GetValue(), c.size) << c.position;
    EXPECT_EQ(CharRunAtPosition(body, c.position).Style.GetValue(), c.style) << c.position;
  }
  ASSERT_EQ(body.m_Paragraf.GetSize(), 3);
  EXPECT_EQ(body.m_Paragraf[0]->HAlign.GetValue(), 2);
  EXPECT_EQ(body.m_Paragraf[1]->HAlign.GetValue(), 0);
  EXPECT_EQ(body.m_Paragraf[2]->HAlign.GetValue(), 2);
  // The second paragraph ends after 8 stored characters; its own two tabs move that to 10.
  EXPECT_EQ(body.m_Paragraf[1]->m_EndPosition, 10) << "the runs grew with their tabs";

  // The centred title without an atom of its own takes the title's.
  EXPECT_EQ(CharRunAtPosition(*texts[1], 0).Size.GetValue(), 40);
  EXPECT_EQ(texts[1]->m_Paragraf[0]->HAlign.GetValue(), 2);
  EXPECT_EQ(CharRunAtPosition(*texts[2], 0).Size.GetValue(), 24) << "type 4 keeps its default";
}

TEST_F(PptText, AParagraphOverSeveralLinesIndentsEachLine) {
  // A TextBytesAtom's vertical tab breaks a line inside one paragraph of
  // level 1, after a paragraph of level 0.
  const Bytes bytes = Atom(4008, Bytes{'A', 13, 'B', 11, 'C'});
  // The counts 2 and 3 cover the five characters, so B, the vertical tab and C form one paragraph
  // at level 1. Its indent has to be repeated after the inner break, or C would start at the
  // margin.
  const Bytes runs = Atom(4001, Join({U32({2}), U16({0}), U32({0}), U32({3}), U16({1}), U32({0})}));
  const auto texts = Import({BodyStyle()}, {TextShape(1, bytes, runs), TextShape(9, ppt::TextChars(u"Plain"))});
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->GetText(), CString("A\n\tB\n\tC"));
  EXPECT_NE(CharRunAtPosition(*texts[1], 0).Size.GetValue(), 28) << "no master style for a type above 8";
}

// A HeadersFooters container: the atom's format and flags, then texts by
// kind (0 date, 1 slide number, 2 footer, 3 header).
Bytes HeadersFooters(int format, int flags, std::initializer_list<std::pair<int, std::u16string>> texts,
                     int instance = 3) {
  std::vector<Bytes> children{Atom(4058, U16({format, flags}))};
  for (const auto& [kind, text] : texts) {
    Bytes body;
    // No closing zero is added; the record's length ends the text.
    for (char16_t c : text) body = Join({body, U16({c})});
    children.push_back(Atom(4026, body, kind));
  }
  return Container(4057, children, instance);
}

// A master placeholder of a kind (8 slide number, 9 footer) whose text is
// one field character.
Bytes FieldPlaceholder(int shapeId, int kind, int fieldAtom) {
  // The kind is a single byte after four zero bytes, and the cast is needed because braces refuse
  // a narrowing from int. The field atom holds position 0, the place of the asterisk that the
  // field's text replaces.
  return Container(0xF004, {ppt::ShapeAtom(1, 0xA00, shapeId), ppt::ClientAnchor(576, 0, 1152, 864),
                            Container(0xF011, {Atom(3011, Join({U32({0}), Bytes{static_cast<std::uint8_t>(kind), 0, 0, 0}}))}),
                            Container(0xF00D, {Atom(3999, U32({4})), ppt::TextChars(u"*"), Atom(fieldAtom, U32({0}))})});
}

// Builds decks with several slides and gives back the importer, so that tests can ask it for the
// header and footer entries as well as look at the pages.
class PptHeadersFooters : public PptText {
 protected:
  // Slides of the main master, each with its own extra records; the
  // document's HeadersFooters when given.
  std::unique_ptr<CPowerPointImporter> ImportSlides(const Bytes& documentTexts, std::initializer_list<Bytes> masterShapes,
                                                    const std::vector<std::vector<Bytes>>& slides) {
    std::vector<Bytes> slideList;
    std::vector<Bytes> persist;
    // The document and the master take persist numbers 1 and 2, so slide k is number 3 + k. Its
    // drawing is numbered 2 + k, as the master's drawing is 1.
    for (std::size_t k = 0; k < slides.size(); ++k)
      slideList.push_back(ppt::SlidePersistAtom(static_cast<int>(3 + k), static_cast<int>(256 + k)));
    std::vector<Bytes> document{ppt::DocumentAtom(), Container(4080, {ppt::SlidePersistAtom(2, 0x80000000)}),
                                Container(4080, slideList)};
    if (!documentTexts.empty()) document.push_back(documentTexts);
    persist.push_back(Container(1000, document));
    persist.push_back(Container(
        1016, {ppt::SlideAtom(0, 0),
               Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 1), ppt::TopGroup(masterShapes)})})}));
    for (std::size_t k = 0; k < slides.size(); ++k) {
      std::vector<Bytes> body{ppt::SlideAtom(0x80000000, 0), ppt::Drawing(static_cast<int>(2 + k))};
      body.insert(body.end(), slides[k].begin(), slides[k].end());
      persist.push_back(Container(1006, body));
    }
    ppt::Deck deck;
    deck.persist = persist;
    const std::string path = m_folder + "/Footers.ppt";
    ppt::WritePresentation(path, deck.Build());
    auto importer = std::make_unique<CPowerPointImporter>(m_document.get(), path.c_str());
    EXPECT_TRUE(importer->Run());
    return importer;
  }

  // The texts of a page's shapes, in order.
  std::vector<std::string> PageTexts(int page) {
    // Copies the texts, so the result does not depend on the document staying alive.
    std::vector<std::string> texts;
    CMapObject* root = m_document->m_Drawing.GetPage(page)->GetRootGroup();
    for (int k = 0; k < root->GetMemberCount(); ++k)
      if (auto* shape = dynamic_cast<CShapeObject*>(root->GetMember(k)); shape != nullptr && shape->m_TextBlock)
        texts.emplace_back(shape->m_TextBlock->GetText().c_str());
    return texts;
  }
};

TEST_F(PptHeadersFooters, TheDocumentsDateTakesTheClocksDateTimeOrBothByItsFormat) {
  CTestClock clock;
  // The fields are year, month, day of week, day, hour, minute, second and milliseconds: 2 January
  // 2003, 04:05:06. The 0 in third place is the day of the week, not the day.
  clock.SetLocalTime(SYSTEMTIME{2003, 1, 0, 2, 4, 5, 6, 0});
  AfxSetClock(&clock);
  // Formats 0 and 6 give the date alone and 9 the time alone; 7 and 8 give both, with no space
  // between them.
  const struct {
    int format;
    const char* date;
  } cases[] = {{0, "01/02/03"}, {6, "01/02/03"}, {7, "01/02/0304:05:06"}, {8, "01/02/0304:05:06"}, {9, "04:05:06"}};
  for (const auto& c : cases) {
    // Each pass needs an empty document. The importer of the pass before is already gone by then,
    // as it lives inside the loop's body.
    m_document = std::make_unique<CPlexarDoc>();
    m_document->CreateDefaultPage();
    // The flag 0x2 asks for the date, which has no stored text here and comes from the clock. The
    // footer needs no flag, its text is enough.
    const auto importer = ImportSlides(HeadersFooters(c.format, 0x2, {{2, u"Footer"}}), {}, {{}});
    ASSERT_NE(importer->GetHeaderFooter(0).text, nullptr);
    EXPECT_EQ(std::string(importer->GetHeaderFooter(0).text->c_str()), c.date) << c.format;
    ASSERT_NE(importer->GetHeaderFooter(2).text, nullptr);
    EXPECT_EQ(*importer->GetHeaderFooter(2).text, CString("Footer"));
    EXPECT_EQ(importer->GetHeaderFooter(1).text, nullptr) << "no slide number asked for";
  }
  AfxSetClock(nullptr);
}

TEST_F(PptHeadersFooters, SlidesShowTheMastersNumberAndFooterPlaceholdersWithTheirTexts) {
  // The second slide has a footer of its own; a slide's own texts that are
  // not of the document kind (instance 0) are taken as well.
  const auto importer =
      ImportSlides(HeadersFooters(0, 0x8, {{2, u"Deck footer"}}),
                   {FieldPlaceholder(2049, 8, 4056), FieldPlaceholder(2050, 9, 4090)},
                   {{}, {HeadersFooters(0, 0, {{2, u"Own footer"}}, 0)}, {}});
  ASSERT_EQ(m_document->m_Drawing.GetPageCount(), 3);
  // The place of the field character within the placeholder's text, as stored in the field atom.
  EXPECT_EQ(importer->GetHeaderFooter(1).textPosition, 0);
  using Texts = std::vector<std::string>;
  // The numbers follow the slides, though the second slide's own record has no flags set. Its
  // footer holds for that slide alone: the third shows the deck's again.
  EXPECT_EQ(PageTexts(0), (Texts{"1", "Deck footer"}));
  EXPECT_EQ(PageTexts(1), (Texts{"2", "Own footer"}));
  EXPECT_EQ(PageTexts(2), (Texts{"3", "Deck footer"}));
  auto* number = dynamic_cast<CShapeObject*>(m_document->m_Drawing.GetPage(2)->GetRootGroup()->GetMember(0));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->m_TextBlock->TextWidth.GetValue(), number->GetTransformCells()->Width.GetValue());
  // Where the master's anchor puts it: left 0, top 576, right 1152, bottom 864
  // master units, its pin at the middle.
  EXPECT_EQ(number->GetTransformCells()->OriginX.GetValue(), 253);
  EXPECT_EQ(number->GetTransformCells()->OriginY.GetValue(), 316);
}

TEST_F(PptHeadersFooters, WithoutTextsOrPlaceholdersNothingIsAdded) {
  // A footer placeholder but no footer text, and a slide number text but
  // no placeholder for it.
  ImportSlides(HeadersFooters(0, 0x8, {}), {FieldPlaceholder(2050, 9, 4090)}, {{}});
  EXPECT_TRUE(PageTexts(0).empty());
}

TEST_F(PptText, ShapesTakeTheirSlidesOutlineTextsByNumber) {
  // The slide list's texts: slide 1 (numbered 100, 101), slide 2 (200).
  const Bytes levels = Atom(4001, Join({U32({6}), U16({0}), U32({0}), U32({5}), U16({1}), U32({0})}));
  // The records after a SlidePersistAtom belong to that slide until the next one, and each type
  // record (3999) opens another text. The levels therefore have to follow the text they describe.
  const Bytes slideList = Container(
      4080, {ppt::SlidePersistAtom(3, 256), Atom(3999, U32({1})), ppt::TextChars(u"Hello\rWorld"), levels,
             Atom(3999, U32({0})), Atom(4008, Bytes{'T', 'w', 'o'}), ppt::SlidePersistAtom(4, 257),
             Atom(3999, U32({0})), ppt::TextChars(u"Second")});
  // A shape with no text of its own, just an index counted from 0 within its slide. Index 1 on the
  // first slide means text 101, and index 0 on the second means 200.
  auto referring = [](int index) {
    return Container(0xF004, {ppt::ShapeAtom(1, 0xA00), ppt::ClientAnchor(0, 0, 2304, 1152),
                              Container(0xF00D, {Atom(3998, U32({index}))})});
  };
  auto slide = [](int drawing, std::initializer_list<Bytes> shapes) {
    return Container(1006, {ppt::SlideAtom(0x80000000, 0),
                            Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), drawing), ppt::TopGroup(shapes)})})});
  };
  ppt::Deck deck;
  deck.persist = {Container(1000, {ppt::DocumentAtom(), Container(4080, {ppt::SlidePersistAtom(2, 0x80000000)}), slideList}),
                  Container(1016, {BodyStyle(), ppt::Drawing(1)}),
                  slide(2, {referring(0), referring(1), referring(7)}), slide(3, {referring(0)})};
  const std::string path = m_folder + "/Outline.ppt";
  ppt::WritePresentation(path, deck.Build());
  CPowerPointImporter importer(m_document.get(), path.c_str());
  EXPECT_TRUE(importer.Run());
  ASSERT_EQ(m_document->m_Drawing.GetPageCount(), 2);
  // Answers "(none)" when the shape or its text block is missing, which keeps that case apart from
  // a text block that is there but empty.
  auto textOf = [this](int page, int member) {
    auto* shape = dynamic_cast<CShapeObject*>(m_document->m_Drawing.GetPage(page)->GetRootGroup()->GetMember(member));
    return shape != nullptr && shape->m_TextBlock != nullptr ? std::string(shape->m_TextBlock->GetText().c_str())
                                                             : std::string("(none)");
  };
  EXPECT_EQ(textOf(0, 0), "Hello\n\tWorld");
  EXPECT_EQ(textOf(0, 1), "Two");
  EXPECT_EQ(textOf(0, 2), "") << "no text numbered 107";
  EXPECT_EQ(textOf(1, 0), "Second");
  auto* hello = dynamic_cast<CShapeObject*>(m_document->m_Drawing.GetPage(0)->GetRootGroup()->GetMember(0));
  const CTextBlock& text = *hello->m_TextBlock;
  EXPECT_EQ(text.m_Paragraf.GetSize(), 2);
  EXPECT_EQ(CharRunAtPosition(text, 0).Size.GetValue(), 28) << "the body's master style came along";
  // Position 8 is the o of "World", after "Hello", the line break and one tab, so it shows the
  // size of level 1.
  EXPECT_EQ(CharRunAtPosition(text, 8).Size.GetValue(), 24);
  EXPECT_EQ(text.TextWidth.GetValue(), hello->GetTransformCells()->Width.GetValue());
}

Bytes SoundString(const std::u16string& text) {
  Bytes body;
  for (char16_t c : text) body = Join({body, U16({c})});
  return Atom(4026, body);
}

TEST_F(PptText, SoundsStayInMemoryUnderTheLastComponentOfTheirName) {
  // The first sound is complete. The second has a name with no usable last component and no
  // identifier, and is kept with an empty name and -1. The third is dropped, which leaves two in
  // the list.
  const Bytes sounds = Container(
      2020, {Atom(2021, U32({2})),
             Container(2022, {SoundString(u"..\\..\\ppt-sound-escape.wav"), SoundString(u"wav"), SoundString(u"7"),
                              SoundString(u"x"), Atom(2023, Bytes{1, 2, 3, 4})}),
             Container(2022, {SoundString(u".."), Atom(2023, Bytes{9})}),
             // A data length past its container ends that sound's walk.
             Container(2022, {SoundString(u"damaged.wav"), ppt::Header(0, 0, 2023, 0x7FFFFFF0)})});
  ppt::Deck deck;
  // The prefix puts the collection at the front of the stream, hence the offset 0 passed to the
  // reading call below.
  deck.prefix = sounds;
  deck.persist = {Container(1000, {ppt::DocumentAtom(), Container(4080, {}), Container(4080, {ppt::SlidePersistAtom(2, 256)})}),
                  Container(1006, {ppt::SlideAtom(0, 0), ppt::Drawing(1)})};
  const std::string path = m_folder + "/Sounds.ppt";
  ppt::WritePresentation(path, deck.Build());
  CPowerPointImporter importer(m_document.get(), path.c_str());
  EXPECT_TRUE(importer.Run());
  EXPECT_EQ(importer.GetSounds(), nullptr) << "the import itself reads no sounds";
  importer.ReadSoundCollectionAt(0);
  const CPptSoundList* list = importer.GetSounds();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->sounds.size(), 2u);
  EXPECT_EQ(list->sounds[0]->name, CString("ppt-sound-escape.wav"));
  EXPECT_EQ(list->sounds[0]->identifier, 7);
  EXPECT_EQ(list->sounds[0]->data, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(list->sounds[1]->name, CString(""));
  EXPECT_EQ(list->sounds[1]->identifier, -1);
  // Looks in the likely places for a file written under the sound's name; the data should exist in
  // the list alone.
  for (const fs::path& folder : {fs::temp_directory_path(), fs::current_path(), fs::path(m_folder)})
    EXPECT_FALSE(fs::exists(folder / "ppt-sound-escape.wav")) << folder;
}

TEST_F(PptText, ATextEffectTakesItsStringAndFaceFromTheComplexData) {
  Bytes wow;
  for (char16_t c : std::u16string(u"Wow!")) wow = Join({wow, U16({c})});
  // Unlike the record texts above, these strings end with a zero that counts towards their size:
  // "Wow!" takes 5 units or 10 bytes, "Arial" 6 units or 12 bytes.
  wow = Join({wow, U16({0})});
  Bytes face;
  for (char16_t c : std::u16string(u"Arial")) face = Join({face, U16({c})});
  face = Join({face, U16({0})});
  // For these two properties the stored value is the byte length of their data, not the data
  // itself. The strings follow behind the table in the order of its entries, so joining them the
  // other way round would cut both at the wrong place.
  const Bytes shape = Container(
      0xF004, {ppt::ShapeAtom(136, 0xA00),
               ppt::Properties({{0x80C0, static_cast<std::uint32_t>(wow.size())},
                                {0x80C5, static_cast<std::uint32_t>(face.size())}},
                               Join({wow, face})),
               ppt::ClientAnchor(0, 0, 2304, 1152)});
  const auto texts = Import({}, {shape});
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->GetText(), CString("Wow!"));
  // A negative answer means the document has no such font; the face is then not checked, and the
  // test rests on the text alone.
  const int arial = m_document->m_Drawing.FindFont("Arial", 1);
  if (arial >= 0) EXPECT_EQ(CharRunAtPosition(*texts[0], 0).Font.GetValue(), arial);
}

}  // namespace
