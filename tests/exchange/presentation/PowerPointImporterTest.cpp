// The presentation importer over small files written by the record
// builder: what it reports, the pages it makes and the colours it resolves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "exchange/presentation/CPowerPointImporter.h"
#include "platform/base/IProgressStepper.h"
#include "platform/shell/Resources.h"
#include "tests/support/PptRecordBuilder.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

using ppt::Atom;
using ppt::Bytes;
using ppt::Container;
using ppt::U32;

// What the import told its progress window.
class RecordingProgress : public IProgressWindows {
 public:
  // Passes what it is told on to the owner, so the figures can still be read after the stepper
  // that Open handed out is gone.
  struct Window : IProgressStepper {
    explicit Window(RecordingProgress& owner) : m_owner(owner) {}
    void SetRange(int lower, int upper) override { m_owner.range = {lower, upper}; }
    void StepIt() override { ++m_owner.steps; }
    RecordingProgress& m_owner;
  };
  // Installs itself on construction and puts the former receiver back on destruction, so that the
  // global setting does not point at a dead object once a test has ended.
  RecordingProgress() : m_previous(SetProgressWindows(this)) {}
  ~RecordingProgress() override { SetProgressWindows(m_previous); }
  std::unique_ptr<IProgressStepper> Open(HWND__*) override { return std::make_unique<Window>(*this); }
  std::pair<int, int> range{-1, -1};
  // Adds up over all imports of one test and is not reset by SetRange, so an exact number can be
  // expected only after a single Run. The range, in contrast, holds the last import's values.
  int steps = 0;

 private:
  IProgressWindows* m_previous;
};

class PresentationImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ppt-import-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    AfxSetResourceTables(&TessivoResourceTables());
    m_document.CreateDefaultPage();
  }
  void TearDown() override {
    AfxSetResourceTables(nullptr);
    std::filesystem::remove_all(m_folder);
  }
  std::string Write(const char* name, const Bytes& document) {
    const std::string path = m_folder + "/" + name;
    ppt::WritePresentation(path, document);
    return path;
  }

  std::string m_folder;
  CPlexarDoc m_document;
  prompt_support::ScriptedPrompt m_prompt{IDOK};
  RecordingProgress m_progress;
};

// 0x80000000 does not fit a signed int and arrives here as the negative number with the same 32
// bits. It must match the id that the document's master list gives to persist 2.
Bytes Slide(int masterId, int flags) {
  return Container(1006, {ppt::SlideAtom(masterId, flags), ppt::Drawing(2)});
}

// Persist ids 1 the document, 2 a master, 3 to 5 slides; two main masters
// at the top level, each with an instance-1 scheme.
ppt::Deck ThreeSlides() {
  ppt::Deck deck;
  // The position fixes the persist id: element 0 is id 1, so SlidePersistAtom(2, ...) names the
  // master in element 1. Tests that replace element 0 must keep the order of the others.
  deck.persist = {
      Container(1000, {ppt::DocumentAtom(),
                       Container(4080, {ppt::SlidePersistAtom(2, 0x80000000)}),
                       Container(4080, {ppt::SlidePersistAtom(3, 256), ppt::SlidePersistAtom(4, 257),
                                        ppt::SlidePersistAtom(5, 258)})}),
      Container(1016, {ppt::ColorScheme({0x0000FF, 0x00FF00, 0xFF0000, 4, 5, 6, 7, 8}, 1), ppt::Drawing(1)}),
      Slide(0x80000000, 1),
      Slide(0x80000000, 0),
      Slide(0x80000000, 4),
  };
  // This scheme has three colours where the master in the persist list has eight, so both the
  // colours in the palette and the number of entries in use show which of the two was taken.
  deck.prefix = Container(1016, {ppt::ColorScheme({0x010101, 0x020202, 0x030303}, 1)});
  return deck;
}

TEST_F(PresentationImport, ThreeSlidesMakeThreePagesAndThePaletteTakesTheFirstMastersScheme) {
  const std::string path = Write("Three.ppt", ThreeSlides().Build());
  CPowerPointImporter importer(&m_document, path.c_str());
  ASSERT_TRUE(importer.IsReadable());
  // Fetched before Run, because the test compares the pointer afterwards: the page has to be
  // reused, not replaced by an equal one.
  CMapPage* first = m_document.m_Drawing.GetPage(0);
  EXPECT_TRUE(importer.Run());
  EXPECT_TRUE(m_prompt.texts.empty());
  ASSERT_EQ(m_document.m_Drawing.GetPageCount(), 3);
  EXPECT_EQ(m_document.m_Drawing.GetPage(0), first) << "the first slide takes the document's page";
  EXPECT_EQ(m_document.m_Drawing.GetPage(2)->GetPageValue(), 2);
  EXPECT_NE(m_document.m_Drawing.GetPage(1)->GetPageId(), m_document.m_Drawing.GetPage(2)->GetPageId());
  EXPECT_EQ(importer.GetSlidesRead(), 3);
  // The first main master in stream order gives the palette (3 colours),
  // although the last one is read as the main master.
  EXPECT_EQ(m_document.m_Drawing.GetPaletteColor(0), 0x010101u);
  EXPECT_EQ(m_document.m_Drawing.GetPaletteColor(2), 0x030303u);
  // A colour that the palette already has gives its existing entry, here 2. A new one goes to the
  // first entry after the three in use, which is 3.
  EXPECT_EQ(importer.AddPaletteColor(0x030303), 2);
  EXPECT_EQ(importer.AddPaletteColor(0x123456), 3);
  ASSERT_NE(importer.GetMainMasterPage(), nullptr);
  // Without summary information the slide list counts the slides; the
  // main master, the document and each slide step the bar.
  EXPECT_EQ(m_progress.range, std::make_pair(0, 3 + 2));
  EXPECT_EQ(m_progress.steps, 2 + 3);
}

TEST_F(PresentationImport, TheSummarysSlideCountSetsTheProgressRangeUnlessItIsDamaged) {
  const std::string counted = m_folder + "/Counted.ppt";
  ppt::WritePresentation(counted, ThreeSlides().Build(), nullptr, 12);
  {
    CPowerPointImporter importer(&m_document, counted.c_str());
    // Asked before Run, so the count must be known once the importer is constructed. The summary
    // says 12 although the file has three slides, and the range follows the summary: 12 + 2 = 14.
    EXPECT_EQ(importer.GetSlideCount(), 12u);
    EXPECT_TRUE(importer.Run());
    EXPECT_EQ(m_progress.range, std::make_pair(0, 14));
  }
  const std::string damaged = m_folder + "/Damaged.ppt";
  // Twenty equal bytes form no property set, so the number has to come from the three entries of
  // the slide list instead.
  const Bytes garbage(20, 0xEE);
  ppt::WritePresentation(damaged, ThreeSlides().Build(), nullptr, -1, &garbage);
  CPowerPointImporter importer(&m_document, damaged.c_str());
  EXPECT_EQ(importer.GetSlideCount(), 3u) << "the slide list's count";
  EXPECT_TRUE(importer.Run());
}

TEST_F(PresentationImport, ThePageTakesTheSlideSize) {
  // Slides measure 576 units to the inch and pages tenths of a millimetre: 5760 / 576 = 10 inches
  // = 2540, and 4320 gives 7.5 inches = 1905. Type 2 ignores the measures: the same 5760 by 4320
  // then makes a page of 2970 by 2100.
  const struct {
    int sizeType, width, height;
    double pageWidth, pageHeight;
  } cases[] = {{6, 5760, 4320, 2540, 1905}, {0, 4320, 5760, 1905, 2540}, {2, 5760, 4320, 2970, 2100},
               {-1, 1152, 576, 508, 254}};
  for (const auto& c : cases) {
    ppt::Deck deck = ThreeSlides();
    deck.persist[0] = Container(1000, {ppt::DocumentAtom(0, 0, c.sizeType, c.width, c.height),
                                       Container(4080, {ppt::SlidePersistAtom(2, 0x80000000)}),
                                       Container(4080, {ppt::SlidePersistAtom(3, 256)})});
    // A new document for each case, so that a size left by the case before cannot pass for the
    // right one.
    CPlexarDoc document;
    document.CreateDefaultPage();
    CPowerPointImporter importer(&document, Write("Sized.ppt", deck.Build()).c_str());
    EXPECT_TRUE(importer.Run());
    EXPECT_EQ(document.m_Drawing.GetPageWidth(), c.pageWidth) << c.sizeType;
    EXPECT_EQ(document.m_Drawing.GetPageHeight(), c.pageHeight) << c.sizeType;
  }
}

// The body is 68 bytes: 32 UTF-16 units of the name, filled up with zeros, then the character set
// and three zero bytes. A name of 32 or more units is cut and has no closing zero.
Bytes FontEntity(const std::u16string& face, int charset) {
  Bytes body;
  for (int k = 0; k < 32; ++k) body = ppt::Join({body, ppt::U16({k < static_cast<int>(face.size()) ? face[k] : 0})});
  body = ppt::Join({body, Bytes{static_cast<std::uint8_t>(charset), 0, 0, 0}});
  return Atom(4023, body);
}

TEST_F(PresentationImport, FontsOfTheEnvironmentMapToTheDocumentsFonts) {
  const int known = m_document.m_Drawing.FindOrAddFont("Arial", 0);
  ppt::Deck deck = ThreeSlides();
  // The map has one element per font record, in record order. "ArialXXXXX" has ten characters, so
  // without its last five it is "Arial" and gets that font's index; "Nowhere Sans" shortens to
  // "Nowhere", which is not known either.
  deck.persist[0] = Container(1000, {ppt::DocumentAtom(), Container(1010, {Container(2005, {
                                         FontEntity(u"Arial", 0), FontEntity(u"Nowhere Sans", 0),
                                         FontEntity(u"ArialXXXXX", 0)})}),
                                     Container(4080, {ppt::SlidePersistAtom(2, 0x80000000)}),
                                     Container(4080, {ppt::SlidePersistAtom(3, 256)})});
  CPowerPointImporter importer(&m_document, Write("Fonts.ppt", deck.Build()).c_str());
  EXPECT_TRUE(importer.Run());
  EXPECT_EQ(importer.GetFontMap(), (std::vector<int>{known, -1, known}))
      << "an unknown face gives -1; one found without its last five characters counts";
}

TEST_F(PresentationImport, ALongMasterSchemeFillsOnlyEightPaletteEntries) {
  ppt::Deck deck = ThreeSlides();
  Bytes colours;
  for (int i = 0; i < 300; ++i) {
    // Colour i is (i + 1) * 0x100, so the 300 values differ and each tells its position: entry 7
    // must hold 0x000800.
    const Bytes one = U32({0x000100 * (i + 1)});
    colours.insert(colours.end(), one.begin(), one.end());
  }
  deck.prefix = Container(1016, {Atom(2032, colours, 1)});
  // A marker far behind the eighth entry. If the whole scheme were copied, entry 200 would become
  // 201 * 0x100 = 0x00C900.
  m_document.m_Drawing.SetPaletteColor(200, 0xABCDEF);
  CPowerPointImporter importer(&m_document, Write("Long.ppt", deck.Build()).c_str());
  EXPECT_TRUE(importer.Run());
  EXPECT_EQ(m_document.m_Drawing.GetPaletteColor(7), 0x000800u);
  EXPECT_EQ(m_document.m_Drawing.GetPaletteColor(200), 0xABCDEFu);
  EXPECT_EQ(importer.AddPaletteColor(0x123456), 8) << "eight colours are in use";
}

TEST_F(PresentationImport, FilesThatCannotBeReadAreReported) {
  const std::string notCompound = m_folder + "/Text.ppt";
  std::ofstream(notCompound) << "not a presentation at all";
  const std::string noStream = m_folder + "/Empty.ppt";
  {
    // A proper compound file that has no presentation stream. The block ends the storage's life
    // before the importer opens the same path.
    CRef<SvStorage> out(new SvStorage(noStream.c_str(), 0x080A, 0));
    out->Commit();
  }
  ppt::Deck broken = ThreeSlides();
  // The deck has persist ids 1 to 5, so 9 names no container and the document cannot be found.
  broken.documentRef = 9;
  const std::string paths[] = {notCompound, noStream, Write("Broken.ppt", broken.Build()),
                               m_folder + "/Missing.ppt"};
  for (const std::string& path : paths) {
    // Cleared in each round, since the test wants exactly one message per file. The page count of
    // 1 shows that a failed import adds no pages to the shared document.
    m_prompt.texts.clear();
    CPowerPointImporter importer(&m_document, path.c_str());
    EXPECT_FALSE(importer.Run()) << path;
    ASSERT_EQ(m_prompt.texts.size(), 1u) << path;
    EXPECT_EQ(m_prompt.texts[0], "Can`t import the file.");
    EXPECT_EQ(m_document.m_Drawing.GetPageCount(), 1) << path;
  }
  EXPECT_FALSE(std::filesystem::exists(m_folder + "/Missing.ppt")) << "the import creates no file";
  // Without a document the import fails silently, unlike the four cases above, which each show a
  // message.
  CPowerPointImporter noDocument(nullptr, notCompound.c_str());
  m_prompt.texts.clear();
  EXPECT_FALSE(noDocument.Run());
  EXPECT_TRUE(m_prompt.texts.empty());
}

TEST_F(PresentationImport, ColourReferencesResolveToPaletteEntriesInOrderOfUse) {
  // The file does not exist and Run is not called: resolving colours needs only the scheme, the
  // shape properties and the document's palette.
  CPowerPointImporter importer(&m_document, (m_folder + "/none.ppt").c_str());
  // The bytes stand in the order red, green, blue, while a COLORREF has red lowest, so entry 1
  // reads 0x302010.
  const CPptColorScheme scheme = {{1, 1, 1, 0}, {0x10, 0x20, 0x30, 0}, {2, 2, 2, 0}, {0x33, 0x44, 0x55, 0}};
  importer.SetColorScheme(&scheme);
  const CDrawing& drawing = m_document.m_Drawing;
  // ResolveColor gives a palette index, so the colour is looked up there, and the mask drops the
  // high byte before comparing.
  auto colourOf = [&](std::uint32_t reference, int base = -1) {
    return drawing.GetPaletteColor(importer.ResolveColor(reference, base)) & 0xFFFFFF;
  };
  EXPECT_EQ(importer.ResolveColor(0x00FF0000, -1), 0) << "the first colour takes entry 0";
  EXPECT_EQ(importer.ResolveColor(0x00FF0000, -1), 0);
  EXPECT_EQ(importer.ResolveColor(0xFE00FF00, -1), 1) << "0xFE drops the high byte";
  EXPECT_EQ(colourOf(0x08000001), 0x302010u);
  // The flag byte 0x03 itself is the index here, so entry 3 is taken and the low bytes do not
  // count. With 0x08 above, the low bytes hold the index.
  EXPECT_EQ(colourOf(0x03000000), 0x554433u) << "flags 1 and 2 index the scheme by the flag byte";
  EXPECT_EQ(colourOf(0x08000009), 0u) << "beyond the scheme: black";

  importer.ShapeProperties()[0x181] = 0xFFFFFF;
  // In these references the low byte F0 stands for property 0x181, the next byte picks the
  // operation and the third is its operand. Here 255 * 1 / 256 is below 1 and becomes 0.
  EXPECT_EQ(colourOf(0x100101F0), 0u) << "darken by 1/256 of white truncates to black";
  EXPECT_EQ(colourOf(0x100002F0), 0xFEFEFEu) << "lighten with 0";
  EXPECT_EQ(colourOf(0x100022F0), 0x010101u) << "lighten, inverted";
  importer.ShapeProperties()[0x181] = 0x808080;
  EXPECT_EQ(colourOf(0x100080F0), 0x808080u) << "grey of grey";
  EXPECT_EQ(colourOf(0x102003F0), 0xA0A0A0u) << "add 0x20";
  EXPECT_EQ(colourOf(0x100040F0), 0x000000u) << "xor 0x80";
  // The property now refers to itself, so following references without an end would not return.
  // The expected value is a fixed colour.
  importer.ShapeProperties()[0x181] = 0x100000F0;
  EXPECT_EQ(colourOf(0x100000F0), 0xFAFBFCu) << "a system colour naming a system colour";
  importer.ShapeProperties().erase(0x181);
  EXPECT_EQ(colourOf(0x100000F0), 0u) << "a property the shape lacks counts as 0";

  // Blending with a base entry: c - (255 - old), at least 0.
  const BYTE grey = importer.AddPaletteColor(0x808080);
  // For 0x80 in the base, 255 - (255 - 128) = 128 keeps the grey, while 64 - 127 is negative and
  // is held at 0.
  EXPECT_EQ(colourOf(0x00FFFFFF, grey), 0x808080u);
  EXPECT_EQ(colourOf(0x00404040, grey), 0u);

  // Fill the palette, then one more new colour takes the nearest entry.
  const COLORREF kept = 0x076400;  // red 0, green 100, blue 7
  // Red runs from 0 to 255 at green 100, then starts again at green 101. The very first colour is
  // 0x076400, so the colour asked for next differs from it by only 2 in blue.
  for (std::uint32_t i = 0; i < 300; ++i) importer.AddPaletteColor((i % 256) | (100 + i / 256) << 8 | 7 << 16);
  EXPECT_EQ(drawing.GetPaletteColor(importer.AddPaletteColor(0x096400)) & 0xFFFFFF, kept);
}

}  // namespace
