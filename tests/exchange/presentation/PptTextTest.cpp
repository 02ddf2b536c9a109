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
#include "platform/shell/Resources.h"
#include "storage/CMemoryStream.h"
#include "tests/support/PptRecordBuilder.h"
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
  Bytes all = U16({levels});
  for (const Bytes& part : body) all.insert(all.end(), part.begin(), part.end());
  return Atom(4003, all, type);
}

// The title: one level, centred right (2) at 40 points.
Bytes TitleStyle() { return MasterStyleAtom(0, 1, {U32({0x0F00}), U16({2}), U32({0x20000}), U16({40})}); }

// The body: level 0 bold at 28 points aligned 2; level 1 at 24, the rest
// of level 0 kept; level 2 at 20 aligned 0.
Bytes BodyStyle() {
  return MasterStyleAtom(1, 3,
                     {U32({0x0F00}), U16({2}), U32({0x20001}), U16({1}), U16({28}),  // level 0
                      U32({0}), U32({0x20000}), U16({24}),                           // level 1
                      U32({0x0800}), U16({0}), U32({0x20000}), U16({20})});          // level 2
}

struct StyleStreamOver {
  explicit StyleStreamOver(Bytes b)
      : bytes(std::move(b)), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), STG_READ) {}
  Bytes bytes;
  CMemoryStream stream;
};

TEST(PptMasterTextStyles, ReadsEachTypesLevelsAndFillsTheRestFromDefaultsOrTheirBase) {
  // Records before the styles are stepped over; a late type reads its
  // level number first; the character fields of types 0-4 come font,
  // second font, then size.
  const Bytes late = MasterStyleAtom(5, 1, {U16({0}), U32({0x0800}), U16({0}), U32({0x20000}), U16({18})});
  const Bytes notes = MasterStyleAtom(2, 1, {U32({0}), U32({0x230000}), U16({3}), U16({7}), U16({16})});
  StyleStreamOver in(Join({ppt::ColorScheme({1, 2, 3, 4, 5, 6, 7, 8}, 1), TitleStyle(), BodyStyle(), notes, late}));
  const auto length = static_cast<std::uint32_t>(in.bytes.size());
  const CPptMasterTextStyles styles(in.stream, length);
  EXPECT_EQ(in.stream.Tell(), 0u) << "the stream is put back";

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
    ASSERT_NE(character, nullptr) << c.type << "/" << c.level;
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(character->size, c.size) << c.type << "/" << c.level;
    EXPECT_EQ(character->style, c.style) << c.type << "/" << c.level;
    EXPECT_EQ(paragraph->alignment, c.alignment) << c.type << "/" << c.level;
  }
  EXPECT_EQ(styles.Character(2, 0)->font, 3);
  EXPECT_EQ(styles.Character(2, 0)->secondFont, 7);
  EXPECT_EQ(styles.Character(0, 0)->colour, 0x08000003u);
  EXPECT_EQ(styles.Character(1, 0)->colour, 0x08000001u);
  EXPECT_EQ(styles.Paragraph(1, 0)->hasBullet, 1u);
  EXPECT_EQ(styles.Paragraph(0, 0)->hasBullet, 0u);
  EXPECT_EQ(styles.Character(9, 0), nullptr);
  EXPECT_EQ(styles.Character(-1, 0), nullptr);
  EXPECT_EQ(styles.Paragraph(1, 5), nullptr);
}

TEST(PptMasterTextStyles, DamagedAtomsEndTheReadingAndKeepTheDefaults) {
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
    StyleStreamOver in(Join({c.bytes, Bytes(6, 0)}));
    const CPptMasterTextStyles styles(in.stream, static_cast<std::uint32_t>(in.bytes.size()));
    ASSERT_NE(styles.Character(8, 4), nullptr);
    EXPECT_EQ(styles.Character(0, 0)->size, 44);
    EXPECT_EQ(styles.Character(1, 0)->size, c.bodySize);
    EXPECT_EQ(styles.Character(1, 1)->size, 32) << "levels past the atom keep their defaults";
  }
}

class PptText : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ppt-text-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    fs::create_directories(m_folder + "/ZuduDaze");
    fs::copy_file(std::string(treepaths::ProgramFolder()) + "/ZuduDaze/PptObjs.pxl", m_folder + "/ZuduDaze/PptObjs.pxl");
    AfxSetResourceTables(&TessivoResourceTables());
    AfxSetModuleFolderForTesting(m_folder.c_str());
    ASSERT_TRUE(LoadPresentationShapeLibrary());
    m_document = std::make_unique<CPlexarDoc>();
    m_document->CreateDefaultPage();
  }
  void TearDown() override {
    m_document.reset();
    FreePresentationShapeLibrary();
    AfxSetModuleFolderForTesting(nullptr);
    AfxSetResourceTables(nullptr);
    fs::remove_all(m_folder);
  }

  // One slide of the main master holding the shapes; answers the text of
  // each shape in order.
  std::vector<CTextBlock*> Import(std::initializer_list<Bytes> masterStyles, std::initializer_list<Bytes> shapes) {
    std::vector<Bytes> master(masterStyles);
    master.push_back(ppt::Drawing(1));
    ppt::Deck deck;
    deck.persist = {
        Container(1000, {ppt::DocumentAtom(), Container(4080, {ppt::SlidePersistAtom(2, 0x80000000)}),
                         Container(4080, {ppt::SlidePersistAtom(3, 256)})}),
        Container(1016, master),
        Container(1006, {ppt::SlideAtom(0x80000000, 0),
                         Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 2), ppt::TopGroup(shapes)})})})};
    const std::string path = m_folder + "/Text.ppt";
    ppt::WritePresentation(path, deck.Build());
    CPowerPointImporter importer(m_document.get(), path.c_str());
    EXPECT_TRUE(importer.Run());
    std::vector<CTextBlock*> texts;
    CMapObject* root = m_document->m_Drawing.GetPage(0)->GetRootGroup();
    for (int k = 0; k < root->GetMemberCount(); ++k)
      if (auto* shape = dynamic_cast<CShapeObject*>(root->GetMember(k)); shape != nullptr && shape->m_TextBlock)
        texts.push_back(shape->m_TextBlock);
    return texts;
  }

  static Bytes TextShape(int type, const Bytes& text, const Bytes& extra = {}) {
    std::vector<Bytes> box{Atom(3999, U32({type})), text};
    if (!extra.empty()) box.push_back(extra);
    return Container(0xF004, {ppt::ShapeAtom(1, 0xA00), ppt::ClientAnchor(0, 0, 2304, 1152), Container(0xF00D, box)});
  }

  std::string m_folder;
  std::unique_ptr<CPlexarDoc> m_document;
};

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
  const auto texts = Import({TitleStyle(), BodyStyle()},
                            {TextShape(1, ppt::TextChars(u"One\rTwo\rThree"), runs),
                             TextShape(6, ppt::TextChars(u"Big")), TextShape(4, ppt::TextChars(u"Other"))});
  ASSERT_EQ(texts.size(), 3u);
  const CTextBlock& body = *texts[0];
  EXPECT_EQ(body.GetText(), CString("One\n\t\tTwo\n\tThree"));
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
  const Bytes runs = Atom(4001, Join({U32({2}), U16({0}), U32({0}), U32({3}), U16({1}), U32({0})}));
  const auto texts = Import({BodyStyle()}, {TextShape(1, bytes, runs), TextShape(9, ppt::TextChars(u"Plain"))});
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->GetText(), CString("A\n\tB\n\tC"));
  EXPECT_NE(CharRunAtPosition(*texts[1], 0).Size.GetValue(), 28) << "no master style for a type above 8";
}

}  // namespace
