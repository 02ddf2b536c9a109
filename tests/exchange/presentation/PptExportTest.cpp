// The presentation export: the compound file and its streams, the record
// trees walked whole, the persist directory, masters and slides, texts and
// links, the shapes of a page, and saving that keeps the old file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CParaRun.h"
#include "core/CFontEntry.h"
#include "core/CFontTable.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CellStates.h"
#include "document/CPlexarDoc.h"
#include "exchange/presentation/CPowerPointExporter.h"
#include "exchange/presentation/CPowerPointImporter.h"
#include "exchange/presentation/PptShapeLibrary.h"
#include "platform/base/AppInfo.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/oleobject/COleObject.h"
#include "objects/oleobject/IEmbeddedItem.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/shell/Resources.h"
#include "storage/CMemoryStream.h"
#include "storage/CPropertySet.h"
#include "storage/SvStorage.h"
#include "storage/SvStorageStream.h"
#include "tests/exchange/presentation/OfficeDrawingRecords.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/ShapeScene.h"
#include "tests/support/TreePaths.h"

namespace {

namespace fs = std::filesystem;
using odraw_test::BodyU16;
using odraw_test::BodyU32;
using odraw_test::ParseStream;
using odraw_test::RecordNode;

constexpr double kPptExportPi = 3.1415926535;

// The export's streams, read back from the compound image.
struct PptExportResult {
  // If the export fails, only this flag, the report and the image are filled; the streams, the
  // tree and the class id stay empty, so tests check it first.
  bool ok = false;
  CPresentationExportReport report;
  std::vector<std::uint8_t> image;
  std::map<std::string, std::vector<std::uint8_t>> streams;
  // The tree holds only headers and positions, and the bodies are read from this stream. The two
  // must therefore be kept and passed on together.
  std::unique_ptr<CMemoryStream> document;
  RecordNode tree;
  std::string classId;
};

// Gives a stream positioned at its start, ready for a reader. Empty input writes nothing and
// leaves an empty stream, so a stream that was not found can be parsed like any other.
std::unique_ptr<CMemoryStream> PptExportMemory(const std::vector<std::uint8_t>& bytes) {
  auto stream = std::make_unique<CMemoryStream>(0, 4096);
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  stream->Flush();
  stream->Seek(0);
  return stream;
}

// Exports into memory, opens the image again as a compound file and copies out the named streams.
// Tests thus look at what a reader would find and not at the exporter's own state.
PptExportResult PptExportRun(CPlexarDoc& document) {
  PptExportResult result;
  CMemoryStream image(0, 0x10000);
  result.ok = BuildPresentationImage(document, image, &result.report);
  const auto* block = static_cast<const std::uint8_t*>(image.GetBlock());
  // The length comes from the end of the data, as the memory block itself may be larger than what
  // was written.
  result.image.assign(block, block + image.GetEndOfData());
  if (!result.ok) return result;
  auto memory = PptExportMemory(result.image);
  SvStorage storage(memory.get(), false);
  EXPECT_EQ(storage.GetError(), STG_OK);
  const CClassId id = storage.GetClassId();
  char text[64];
  // The first three fields of a class id are stored with the low byte first, hence the descending
  // indices. The last eight bytes are left out of the text.
  const std::uint8_t* b = id.GetBytes();
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X", b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6]);
  result.classId = text;
  for (const char* name : {"Current User", "Pictures", "PowerPoint Document", PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION}) {
    std::unique_ptr<SvStorageStream> stream(storage.OpenStream(name, STG_READ, 0));
    // A stream that is not there gets no entry in the map, which lets a test ask for its presence
    // with count.
    if (!stream || stream->GetError() != STG_OK) continue;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    for (std::uint32_t n; (n = stream->Read(chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    result.streams[name] = std::move(bytes);
  }
  // Indexing the map adds an empty entry if the stream was not found, and the tree then has no
  // children.
  result.document = PptExportMemory(result.streams["PowerPoint Document"]);
  result.tree = ParseStream(*result.document);
  return result;
}

// Gives 0 when fewer than four bytes are left, so a stream that is too short fails the comparison
// and nothing is read beyond its end.
std::uint32_t PptU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Every node of a type, depth first.
void PptCollect(const RecordNode& node, std::uint16_t type, std::vector<const RecordNode*>& out) {
  // The node passed in is not tested itself. A match comes before the matches below it, so with
  // nested groups the outer one is first in the list. The pointers lead into the tree and hold as
  // long as it does.
  for (const RecordNode& child : node.children) {
    if (child.header.type == type) out.push_back(&child);
    PptCollect(child, type, out);
  }
}
std::vector<const RecordNode*> PptAll(const RecordNode& node, std::uint16_t type) {
  std::vector<const RecordNode*> out;
  PptCollect(node, type, out);
  return out;
}

// The value of a property of an OPT record, or -1.
std::int64_t PptProperty(CBinaryStream& stream, const RecordNode& opt, std::uint16_t id) {
  // The record's instance is its number of properties. Each takes six bytes, a two-byte identifier
  // and a four-byte value; longer data follows behind all of them and is not visited here.
  for (std::uint32_t i = 0; i < opt.header.instance; ++i) {
    // The two highest bits are flags and not part of the identifier, so they are masked before
    // comparing.
    const std::uint16_t entry = BodyU16(stream, opt, i * 6);
    // Widened to 64 bits, so that a stored 0xFFFFFFFF stays different from the -1 for a property
    // that is missing.
    if ((entry & 0x3FFF) == id) return BodyU32(stream, opt, i * 6 + 2);
  }
  return -1;
}

// The shape containers of the first slide's drawing, in order.
std::vector<const RecordNode*> PptSlideShapes(const PptExportResult& result, std::size_t slide = 0) {
  // Slides are looked for only at the top level of the stream, which gives them in page order. A
  // slide number that is too high gives an empty list, and the tests' check of the size then fails
  // before any index is used.
  std::vector<const RecordNode*> slides;
  for (const RecordNode& child : result.tree.children)
    if (child.header.type == 0x03EE) slides.push_back(&child);
  if (slide >= slides.size()) return {};
  // Groups are flattened here: a group's own shape comes first and then its members. Index 0 is
  // therefore the shape of the top group, and the background stands last.
  return PptAll(*slides[slide], ODRAW_SP_CONTAINER);
}

// The shape type is kept in the instance of the shape's record. A container without that record
// gives 0xFFFF, because 0 is a real answer that freeforms have.
std::uint16_t PptShapeType(const RecordNode& container) {
  for (const RecordNode& child : container.children)
    if (child.header.type == ODRAW_SP) return child.header.instance;
  return 0xFFFF;
}
// Looks at direct children only, unlike PptAll, and gives null if there is none. A caller that
// uses the result at once relies on the record being there.
const RecordNode* PptChild(const RecordNode& node, std::uint16_t type) {
  for (const RecordNode& child : node.children)
    if (child.header.type == type) return &child;
  return nullptr;
}

class PptExport : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ppt-export-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    AfxSetResourceTables(&TessivoResourceTables());
    m_document = std::make_unique<CPlexarDoc>();
    m_document->CreateDefaultPage();
  }
  void TearDown() override {
    // The document goes first, while the shape library and the resource tables still exist. The
    // library and the module folder are reset for every test, although only the one that reads an
    // export back sets them.
    m_document.reset();
    FreePresentationShapeLibrary();
    AfxSetModuleFolderForTesting(nullptr);
    AfxSetResourceTables(nullptr);
    fs::remove_all(m_folder);
  }
  CDrawing& Drawing() { return *m_document->GetDrawing(); }
  CMapObject* Root(int page = 0) { return Drawing().GetPage(page)->GetRootGroup(); }
  // A page made by hand needs a root group before shapes can be added to it. The id is what page
  // links refer to and is independent of the page's position.
  CMapPage* AddPage(int id) {
    auto* page = new CMapPage;
    page->SetRootGroup(new CGroupObject);
    page->SetPageId(id);
    page->SetPrepared(true);
    Drawing().AddPage(page);
    return page;
  }
  // A shape at (x, y) of w × h with the outline given in local units and
  // an optional text.
  CShapeObject* AddShape(CMapObject* owner, double x, double y, double w, double h,
                         const std::vector<CDoublePoint>& outline, const char* text = nullptr, double angle = 0) {
    // The owner must be a group, as the cast below is not checked. Order matters too: size, place
    // and owner are set before the outline is added, since the path's points are computed from
    // them.
    auto* shape = new CShapeObject;
    // Before the path is computed, whose points stand on the page.
    shape_scene::SetPlain(shape->m_Cells.Angle, angle);
    shape_scene::SetPlain(shape->m_Cells.Width, w);
    shape_scene::SetPlain(shape->m_Cells.Height, h);
    shape_scene::SetPlain(shape->m_Cells.OriginX, x);
    shape_scene::SetPlain(shape->m_Cells.OriginY, y);
    static_cast<CGroupObject*>(owner)->AddChild(shape);
    // An empty outline adds no section at all, so the shape then has no geometry.
    if (!outline.empty()) shape_scene::AddSection(shape, outline, true);
    CTextBlock* block = shape->m_TextBlock;
    if (text != nullptr) {
      block->TheText.SetText(CString(text));
      // The text box takes the size of the shape and is centred on it. Text tests thus need to set
      // only what they examine.
      block->TextWidth.SetDouble(w);
      block->TextHeight.SetDouble(h);
      block->TextOriginX.SetDouble(w / 2);
      block->TextOriginY.SetDouble(h / 2);
      auto* run = new CCharRun;
      // One character run and one paragraph cover the whole text. The end is counted in bytes of
      // the ANSI text, which is more than its characters when a multi-byte code page is in use.
      run->m_EndPosition = CString(text).GetLength();
      run->Size.SetValue(24);
      block->m_Character.Add(run);
      auto* paragraph = new CParaRun;
      paragraph->m_EndPosition = run->m_EndPosition;
      block->m_Paragraf.Add(paragraph);
    }
    shape->SetShowText(text != nullptr ? 1 : 0);
    return shape;
  }
  // The outline is the full rectangle in local units, which is the form that the export writes as
  // a plain text box when there is text.
  CShapeObject* AddBox(CMapObject* owner, double x, double y, double w, double h, const char* text = nullptr) {
    return AddShape(owner, x, y, w, h, shape_scene::Rectangle(0, 0, w, h), text);
  }
  CHyperlink* LinkTo(CMapObject* object, int kind, const char* target, int pageId = -1) {
    // A link is created from text only if the object has none. The fields are then set directly,
    // so kind and target are exactly those given, whatever the creation made of the text.
    auto* link = object->GetHyperlink();
    if (link == nullptr) {
      object->SetHyperlinkFromText(CString(target), kind);
      link = object->GetHyperlink();
    }
    link->m_Kind = kind;
    link->m_Target = target;
    link->m_PageId = pageId;
    return link;
  }
  std::string PathOf(const char* name) const { return m_folder + "/" + name; }

  std::string m_folder;
  std::unique_ptr<CPlexarDoc> m_document;
};

// ---- The file and the document container ----

TEST_F(PptExport, TwoPagesMakeAWholeTreeWithItsPersistDirectoryAndCurrentUser) {
  AddBox(Root(0), 100, 100, 400, 200, "One");
  // The page id 5 differs from the position 1 on purpose: slide ids in the file run from 256 by
  // position and do not follow it.
  AddPage(5);
  AddBox(Root(1), 50, 60, 300, 100, "Two");
  const PptExportResult result = PptExportRun(*m_document);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.classId, "64818D10-4F9B-11CF");
  ASSERT_EQ(result.streams.count(PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION), 1u) << "under the standard name";
  ASSERT_EQ(result.streams.count("Pictures"), 1u);

  // Top level: document, main master, notes master, two slides, two notes
  // pages, the persist directory and the user edit.
  std::vector<std::uint16_t> top;
  for (const RecordNode& child : result.tree.children) top.push_back(child.header.type);
  // The order is also the order of the persist ids: document 1, main master 2, notes master 3,
  // slides 4 and 5, notes pages 6 and 7. The directory and the user edit have none.
  EXPECT_EQ(top, (std::vector<std::uint16_t>{0x03E8, 0x03F8, 0x03F0, 0x03EE, 0x03EE, 0x03F0, 0x03F0, 0x1772, 0x0FF5}));
  const RecordNode& doc = result.tree.children[0];
  std::vector<std::pair<std::uint16_t, std::uint16_t>> inner;
  for (const RecordNode& child : doc.children) inner.emplace_back(child.header.type, child.header.instance);
  EXPECT_EQ(inner, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0x03E9, 0},
                                                                          {0x03F2, 0},
                                                                          {0x040B, 0},
                                                                          {0x0FF0, 1},
                                                                          {0x07D0, 0},
                                                                          {0x0FF0, 0},
                                                                          {0x0FF0, 2},
                                                                          {0x0401, 0},
                                                                          {0x03EA, 0}}))
      << "no links: no external-object list";

  // Persist directory: one run of 2n + 3 offsets from identifier 1, each
  // naming its container, and the references patched to them.
  CMemoryStream& s = *result.document;
  const RecordNode& directory = result.tree.children[7];
  // One word for the run and seven offsets make 32 bytes. The word holds the number of offsets in
  // its upper 12 bits and the first identifier in the lower 20.
  EXPECT_EQ(directory.header.length, 4u * 7 + 4);
  EXPECT_EQ(BodyU32(s, directory, 0), 7u << 20 | 1);
  const std::vector<std::uint16_t> named = {0x03E8, 0x03F8, 0x03F0, 0x03EE, 0x03EE, 0x03F0, 0x03F0};
  for (std::uint32_t i = 0; i < 7; ++i) {
    // Offsets point to the start of a record, while the tree knows where its body starts, so the 8
    // bytes of the header are taken off.
    const std::uint32_t offset = BodyU32(s, directory, 4 + 4 * i);
    EXPECT_EQ(offset, result.tree.children[i].header.BodyStart() - 8) << "persist " << i + 1;
  }
  EXPECT_EQ(BodyU32(s, doc.children[0], 24), 3u) << "notes master";
  EXPECT_EQ(BodyU32(s, doc.children[3].children[0], 0), 2u) << "main master";
  EXPECT_EQ(BodyU32(s, doc.children[3].children[0], 12), 0x80000000u);
  for (std::uint32_t i = 0; i < 2; ++i) {
    // Slide i is persist 4 + i and notes page i is persist 6 + i, since all slides come before all
    // notes pages. With another number of pages the notes would begin elsewhere.
    EXPECT_EQ(BodyU32(s, doc.children[5].children[i], 0), 4 + i) << "slide " << i;
    EXPECT_EQ(BodyU32(s, doc.children[5].children[i], 12), 256 + i);
    EXPECT_EQ(BodyU32(s, doc.children[6].children[i], 0), 6 + i) << "notes " << i;
    EXPECT_EQ(BodyU32(s, doc.children[6].children[i], 4), 4u);
  }
  const RecordNode& edit = result.tree.children[8];
  EXPECT_EQ(BodyU32(s, edit, 4), 0x03000DBCu);
  // A reader goes backwards through the file: the Current User stream gives the user edit, the
  // edit gives the persist directory and the directory gives the containers. This check and the
  // one on the Current User stream below cover the first two steps.
  EXPECT_EQ(BodyU32(s, edit, 12), directory.header.BodyStart() - 8);
  EXPECT_EQ(BodyU32(s, edit, 20), 7u) << "persistIdSeed 2n + 3";

  const std::vector<std::uint8_t>& user = result.streams.at("Current User");
  ASSERT_EQ(user.size(), 44u);
  EXPECT_EQ(PptU32(user, 12), 0xE391C05Fu);
  EXPECT_EQ(PptU32(user, 16), edit.header.BodyStart() - 8);
  EXPECT_EQ(std::string(user.begin() + 28, user.begin() + 40), "Current User");
  EXPECT_EQ(user[40], 8);
}

TEST_F(PptExport, DrawingTotalsCountEveryShapeWrittenIncludingNestedGroups) {
  auto* outer = new CGroupObject;
  shape_scene::SetPlain(outer->m_Cells.Width, 500);
  shape_scene::SetPlain(outer->m_Cells.Height, 500);
  static_cast<CGroupObject*>(Root())->AddChild(outer);
  auto* inner = new CGroupObject;
  shape_scene::SetPlain(inner->m_Cells.Width, 200);
  shape_scene::SetPlain(inner->m_Cells.Height, 200);
  outer->AddChild(inner);
  AddBox(inner, 0, 0, 100, 100);
  // Added to the outer group after the inner one is complete. A count that ended or started afresh
  // with the inner group would lose this figure and the one after it.
  AddShape(outer, 300, 300, 100, 100, {{0, 0}, {100, 0}, {50, 100}, {0, 0}});
  AddBox(Root(), 600, 600, 100, 50);
  const PptExportResult result = PptExportRun(*m_document);
  ASSERT_TRUE(result.ok);
  CMemoryStream& s = *result.document;
  const std::vector<const RecordNode*> dgs = PptAll(result.tree, ODRAW_DG);
  // Every drawing counts its own shapes, and the document's single total must be the sum over all
  // four, not just over the slide.
  ASSERT_EQ(dgs.size(), 4u) << "main master, notes master, one slide, one notes page";
  std::uint32_t total = 0;
  for (const RecordNode* dg : dgs) total += BodyU32(s, *dg, 0);
  const std::vector<const RecordNode*> dgg = PptAll(result.tree, ODRAW_DGG);
  ASSERT_EQ(dgg.size(), 1u);
  EXPECT_EQ(BodyU32(s, *dgg[0], 8), total);
  // On the slide: the top group, two group shapes, three figures.
  const std::vector<const RecordNode*> slideDg = PptAll(result.tree.children[3], ODRAW_DG);
  ASSERT_EQ(slideDg.size(), 1u);
  EXPECT_EQ(BodyU32(s, *slideDg[0], 0), 6u) << "shapes after the nested group's end are counted";
}

TEST_F(PptExport, SlideSizeAndItsTypeComeFromThePage) {
  struct Case {
    double width, height;
    std::uint16_t type;
    std::int32_t x, y;
  };
  // Tenths of a millimetre become 576 units to the inch: 2540 is 10 inches and gives 5760. For
  // 2970 the result is 6735.1 and for 2100 it is 4762.2, and both are written as whole numbers.
  // The second size gets type 6 and not one of its own.
  for (const Case c : {Case{2540, 1905, 0, 5760, 4320}, Case{2970, 2100, 6, 6735, 4762}}) {
    Drawing().PageWidth = c.width;
    Drawing().PageHeight = c.height;
    const PptExportResult result = PptExportRun(*m_document);
    ASSERT_TRUE(result.ok);
    const RecordNode& atom = result.tree.children[0].children[0];
    CMemoryStream& s = *result.document;
    EXPECT_EQ(static_cast<std::int32_t>(BodyU32(s, atom, 0)), c.x);
    EXPECT_EQ(static_cast<std::int32_t>(BodyU32(s, atom, 4)), c.y);
    EXPECT_EQ(BodyU16(s, atom, 34), c.type) << c.width << " x " << c.height;
  }
}

// ---- Masters and slides ----

TEST_F(PptExport, MastersSlidesAndEnvironmentHaveTheirFixedForms) {
  const PptExportResult result = PptExportRun(*m_document);
  ASSERT_TRUE(result.ok);
  CMemoryStream& s = *result.document;
  // With one page the top level is document, main master, notes master, slide and notes page, so
  // the slide is child 3 and its notes are child 4.
  const RecordNode& slide = result.tree.children[3];
  const RecordNode& slideAtom = slide.children[0];
  EXPECT_EQ(slideAtom.header.type, 0x03EF);
  EXPECT_EQ(BodyU32(s, slideAtom, 0), 16u);
  EXPECT_EQ(BodyU32(s, slideAtom, 12), 0x80000000u);
  EXPECT_EQ(BodyU32(s, slideAtom, 16), 256u);
  EXPECT_EQ(BodyU16(s, slideAtom, 20), 7u);
  const RecordNode& notesAtom = result.tree.children[4].children[0];
  // The notes page names its slide by slide id, not by persist id, so this is the same 256 as in
  // the slide's own atom.
  EXPECT_EQ(BodyU32(s, notesAtom, 0), 256u);
  EXPECT_EQ(BodyU16(s, notesAtom, 4), 7u);
  // An empty slide still has its drawing, top group and background.
  EXPECT_EQ(PptAll(slide, ODRAW_DG).size(), 1u);
  EXPECT_EQ(PptAll(slide, ODRAW_SPGR_CONTAINER).size(), 1u);
  const std::vector<const RecordNode*> shapes = PptAll(slide, ODRAW_SP_CONTAINER);
  ASSERT_EQ(shapes.size(), 2u) << "the top group's shape and the background";
  EXPECT_EQ(PptShapeType(*shapes[1]), 1);

  const RecordNode& environment = result.tree.children[0].children[1];
  // The header's length leaves out the header itself, so 8 is added to compare the size of the
  // whole record.
  EXPECT_EQ(environment.header.length + 8, 248u) << "one font";
  EXPECT_EQ(PptAll(result.tree.children[0], 0x0FB7).size(), 1u);
  EXPECT_EQ(result.tree.children[0].children[4].header.length + 8, 326u);
  // Level numbers only in the styles of types 5 to 8.
  std::map<int, std::uint32_t> lengths;
  // Collected by instance, so the map also proves that no style has instance 3 and that none
  // besides the eight listed is written.
  for (const RecordNode& child : result.tree.children[1].children)
    if (child.header.type == 0x0FA3) lengths[child.header.instance] = child.header.length;
  EXPECT_EQ(lengths, (std::map<int, std::uint32_t>{{0, 262}, {1, 262}, {2, 262}, {4, 262}, {5, 222}, {6, 222}, {7, 222}, {8, 222}}));
  EXPECT_EQ(PptAll(result.tree.children[1], 0x07F0).size(), 8u);
}

TEST_F(PptExport, FontNamesAreWidenedThroughTheAnsiPage) {
  Drawing().FindOrAddFont("Arial", 0);
  // 0xE9 is the letter e with an acute accent in code page 1252 and must become U+00E9.
  const int cafe = Drawing().FindOrAddFont("Caf\xE9", 0);
  CShapeObject* shape = AddBox(Root(), 0, 0, 300, 100, "Text");
  shape->m_TextBlock->m_Character[0]->Font.SetValue(cafe);
  const PptExportResult result = PptExportRun(*m_document);
  ASSERT_TRUE(result.ok);
  const std::vector<const RecordNode*> fonts = PptAll(result.tree.children[0], 0x0FB7);
  // Arial and the new font make two records, in the order of the font table, so the second one has
  // the accented name.
  ASSERT_EQ(fonts.size(), 2u);
  CMemoryStream& s = *result.document;
  std::u16string face;
  for (std::uint32_t i = 0; i < 32 && BodyU16(s, *fonts[1], 2 * i) != 0; ++i) face += static_cast<char16_t>(BodyU16(s, *fonts[1], 2 * i));
  EXPECT_EQ(face, u"Caf\u00E9");
  // Each further font adds 76 bytes: a header of 8 and a body of 68, which is 32 UTF-16 units of
  // name and four more bytes.
  EXPECT_EQ(result.tree.children[0].children[1].header.length + 8, 248u + 76);
}

// ---- Texts and links ----

TEST_F(PptExport, TextsAreWrittenInUtf16WithTheirRuns) {
  CShapeObject* shape = AddBox(Root(), 0, 0, 300, 100, "A\nB");
  // Both styles together must arrive as one value, the 3 that is checked below.
  shape->m_TextBlock->m_Character[0]->Style.SetValue(TextStyleBold | TextStyleItalic);
  const PptExportResult result = PptExportRun(*m_document);
  ASSERT_TRUE(result.ok);
  CMemoryStream& s = *result.document;
  const std::vector<const RecordNode*> chars = PptAll(result.tree.children[3], 0x0FA0);
  ASSERT_EQ(chars.size(), 1u);
  // Three characters of two bytes each. The line feed is the second one and is written as a
  // carriage return, 0x0D.
  EXPECT_EQ(chars[0]->header.length, 6u);
  EXPECT_EQ(BodyU16(s, *chars[0], 2), 0x0D);
  const std::vector<const RecordNode*> runs = PptAll(result.tree.children[3], 0x0FA1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(BodyU32(s, *runs[0], 0), 4u) << "three characters and the paragraph mark";
  // Paragraph: count, level, mask 0; character: count, mask, style, font.
  EXPECT_EQ(BodyU32(s, *runs[0], 10), 4u);
  // The paragraph part takes 10 bytes, so the character part starts there with its count and the
  // mask follows at 14. The mask's two lowest bits announce bold and italic, bit 16 the font; two
  // bytes for each of style and font end the record at 22.
  EXPECT_EQ(BodyU32(s, *runs[0], 14), 0x10003u);
  EXPECT_EQ(BodyU16(s, *runs[0], 18), 3u);
  EXPECT_EQ(BodyU16(s, *runs[0], 20), 0u);
  EXPECT_EQ(runs[0]->header.length, 22u) << "no size and no colour";
}

TEST_F(PptExport, MultiByteTextsCountUtf16Units) {
  const UINT previous = GetACP();
  SetProcessAnsiCodePage(932);
  // Two double-byte letters and an x: five bytes, three characters.
  CShapeObject* shape = AddBox(Root(), 0, 0, 300, 100, "\x82\xA0\x82\xA2x");
  const PptExportResult result = PptExportRun(*m_document);
  // The code page belongs to the whole process. It is put back before the first check that could
  // leave the test, otherwise later tests would run with it.
  SetProcessAnsiCodePage(previous);
  ASSERT_TRUE(result.ok);
  CMemoryStream& s = *result.document;
  const std::vector<const RecordNode*> chars = PptAll(result.tree.children[3], 0x0FA0);
  ASSERT_EQ(chars.size(), 1u);
  // The run ends at 5 in the document, because it counts bytes, but the file must count UTF-16
  // units: three units are 6 bytes, and with the paragraph mark the runs cover 4.
  EXPECT_EQ(chars[0]->header.length, 6u);
  EXPECT_EQ(BodyU16(s, *chars[0], 0), 0x3042);
  const std::vector<const RecordNode*> runs = PptAll(result.tree.children[3], 0x0FA1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(BodyU32(s, *runs[0], 0), 4u);
  EXPECT_EQ(BodyU32(s, *runs[0], 10), 4u);
  (void)shape;
}

TEST_F(PptExport, LinksGetIdentifiersAddressesAndSlidePositions) {
  AddPage(9);
  struct Case {
    const char* target;
    const char* written;
  };
  const Case cases[] = {{"www.x.org", "http://www.x.org"},
                        {"https://secure.example/", "https://secure.example/"},
                        {"mailto:someone@example.org", "mailto:someone@example.org"},
                        {"ftp://files.example/", "ftp://files.example/"},
                        {"www.x.org:8080/a", "http://www.x.org:8080/a"}};
  double y = 0;
  for (const Case& c : cases) LinkTo(AddBox(Root(), 0, y += 150, 300, 100, "web"), 3, c.target);
  LinkTo(AddBox(Root(), 500, 0, 300, 100, "page"), 4, "", 9);
  // No page has the id 42, so this shape gets no click action and no external object.
  LinkTo(AddBox(Root(), 500, 200, 300, 100, "gone"), 4, "", 42);
  LinkTo(AddBox(Root(), 500, 400, 300, 100, "run"), 2, "\"/usr/bin/program\"");
  const PptExportResult result = PptExportRun(*m_document);
  ASSERT_TRUE(result.ok);
  CMemoryStream& s = *result.document;
  const RecordNode& doc = result.tree.children[0];
  ASSERT_EQ(doc.children[1].header.type, 0x0409) << "the external-object list first after the DocumentAtom";
  // The seed is the highest identifier given out. The program link needs no external object, which
  // leaves five addresses and one page for the numbers 1 to 6.
  EXPECT_EQ(BodyU32(s, doc.children[1].children[0], 0), 6u) << "objectIdSeed: five addresses and one page";
  const std::vector<const RecordNode*> exAtoms = PptAll(doc.children[1], 0x0FD3);
  ASSERT_EQ(exAtoms.size(), 6u);
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(BodyU32(s, *exAtoms[i], 0), i + 1);

  // Click actions: five hyperlinks, one slide link, a program; the link to
  // a page that is gone is no link at all.
  std::vector<std::pair<int, int>> actions;
  for (const RecordNode* atom : PptAll(result.tree.children[3], 0x0FF3)) {
    const std::vector<std::uint8_t> body = odraw_test::Body(s, *atom);
    // Atoms whose action byte is 0 do nothing on a click and are passed over. The other byte tells
    // a web address, 8, from a slide, 7.
    if (body[8] != 0) actions.emplace_back(body[8], body[12]);
  }
  EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{4, 8}, {4, 8}, {4, 8}, {4, 8}, {4, 8}, {4, 7}, {2, 0}}));
  const std::vector<const RecordNode*> strings = PptAll(result.tree.children[3], 0x0FBA);
  ASSERT_EQ(strings.size(), 1u);
  std::u16string program;
  for (std::uint32_t i = 0; i < strings[0]->header.length / 2; ++i) program += static_cast<char16_t>(BodyU16(s, *strings[0], 2 * i));
  // The quotation marks around the program in the document are not written.
  EXPECT_EQ(program, u"/usr/bin/program");

  // The summary's "_PID_HLINKS" in order: addresses as first strings, the
  // slide link as the second.
  const std::vector<std::uint8_t>& summary = result.streams.at(PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION);
  std::string ascii;
  // Reduces the stream to one character for each two-byte unit, with a bar for whatever is not
  // plain text. This finds only strings that begin at an even offset.
  for (std::size_t i = 0; i + 1 < summary.size(); i += 2) ascii += summary[i + 1] == 0 && summary[i] >= 32 ? char(summary[i]) : '|';
  std::size_t at = 0;
  // Each search starts at the previous hit, so the strings must also come in this order. The slide
  // link is written as slide id, position and title: the page with id 9 is the second one, hence
  // 257 and 2.
  for (const char* text : {"http://www.x.org", "https://secure.example/", "mailto:someone@example.org",
                           "ftp://files.example/", "http://www.x.org:8080/a", "257,2,Slide 2"}) {
    const std::size_t found = ascii.find(text, at);
    EXPECT_NE(found, std::string::npos) << text;
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(ascii.find("http://https"), std::string::npos);
  EXPECT_EQ(ascii.find("http://mailto"), std::string::npos);
}

// ---- Shapes ----

TEST_F(PptExport, FortyFiveDegreesAreWrittenAsFortySixWithoutTouchingTheAngle) {
  CShapeObject* free = AddShape(Root(), 100, 100, 200, 100, {{0, 0}, {200, 0}, {100, 100}, {0, 0}}, nullptr, kPptExportPi / 4);
  CShapeObject* guarded =
      AddShape(Root(), 500, 100, 200, 100, {{0, 0}, {200, 0}, {100, 100}, {0, 0}}, nullptr, kPptExportPi / 4);
  // The formula flag is the only difference between the two shapes, and it makes the second one
  // keep its 45 degrees.
  guarded->m_Cells.Angle.SetStateBits(CellUserFormula);
  const double before = free->m_Cells.Angle.GetValue();
  const PptExportResult result = PptExportRun(*m_document);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(free->m_Cells.Angle.GetValue(), before) << "the model is not changed by the export";
  CMemoryStream& s = *result.document;
  const std::vector<const RecordNode*> shapes = PptSlideShapes(result);
  ASSERT_EQ(shapes.size(), 4u);
  // The rotation is in degrees with 16 bits of fraction, so 46 is 0x2E0000 and 45 is 0x2D0000.
  EXPECT_EQ(PptProperty(s, *PptChild(*shapes[1], ODRAW_OPT), 4), 0x002E0000);
  EXPECT_EQ(PptProperty(s, *PptChild(*shapes[2], ODRAW_OPT), 4), 0x002D0000);
}

TEST_F(PptExport, TopicsBecomeTextBoxesOrGroupsOfFigureAndText) {
  AddBox(Root(), 100, 100, 400, 200, "Rectangle");
  AddShape(Root(), 600, 100, 400, 200, {{0, 0}, {400, 0}, {200, 200}, {0, 0}}, "Triangle");
  const PptExportResult result = PptExportRun(*m_document);
  ASSERT_TRUE(result.ok);
  CMemoryStream& s = *result.document;
  const std::vector<const RecordNode*> shapes = PptSlideShapes(result);
  // Top group, the text box, the group's shape, its figure and text box,
  // the background.
  ASSERT_EQ(shapes.size(), 6u);
  // The rectangle with text needs one shape only, type 202. The triangle cannot be a text box, so
  // its outline and its text are written as two members of a group.
  EXPECT_EQ(PptShapeType(*shapes[1]), 202);
  EXPECT_NE(PptChild(*shapes[1], 0xF00D), nullptr);
  EXPECT_EQ(PptShapeType(*shapes[3]), 0);
  EXPECT_NE(PptProperty(s, *PptChild(*shapes[3], ODRAW_OPT), 0x145), -1) << "the freeform's vertices";
  EXPECT_EQ(PptShapeType(*shapes[4]), 202);
  const RecordNode* figureAnchor = PptChild(*shapes[3], ODRAW_CHILD_ANCHOR);
  const RecordNode* textAnchor = PptChild(*shapes[4], ODRAW_CHILD_ANCHOR);
  ASSERT_NE(figureAnchor, nullptr);
  ASSERT_NE(textAnchor, nullptr);
  // An anchor in a group holds left, top, right and bottom as signed 32-bit numbers, so the width
  // is the value at 8 less the one at 0.
  const auto width = [&](const RecordNode* anchor) {
    return static_cast<std::int32_t>(BodyU32(s, *anchor, 8)) - static_cast<std::int32_t>(BodyU32(s, *anchor, 0));
  };
  const std::int32_t figure = width(figureAnchor);
  EXPECT_NEAR(width(textAnchor), figure * 1.1, 2.0) << "the text box is 10 % wider";
  // 576 units to the inch over 254 tenths of a millimetre give the factor 2.26772, so 400 becomes
  // about 907. The tolerance leaves room for rounding at both edges.
  EXPECT_NEAR(figure, 400 * 2.26772, 2.0);
}

TEST_F(PptExport, AGroupsLeadWithoutGeometryIsWrittenWithoutLineOrFill) {
  // A topic's frame: the group's first shape, whose outline is hidden and
  // which shows no text, stands for the group's extent only.
  auto* group = new CGroupObject;
  shape_scene::SetPlain(group->m_Cells.Width, 400);
  shape_scene::SetPlain(group->m_Cells.Height, 200);
  shape_scene::SetPlain(group->m_Cells.OriginX, 500);
  shape_scene::SetPlain(group->m_Cells.OriginY, 500);
  static_cast<CGroupObject*>(Root())->AddChild(group);
  CShapeObject* lead = AddBox(group, 200, 100, 400, 200);
  lead->m_Sections[0]->Visible.SetDouble(0);
  // The lead has a line pattern of its own, so the missing line in the file must come from the
  // hidden outline.
  lead->m_LinePattern = 1;
  const PptExportResult result = PptExportRun(*m_document);
  ASSERT_TRUE(result.ok);
  CMemoryStream& s = *result.document;
  const RecordNode* written = nullptr;
  // Looks for a shape of type 0 that has properties but no vertices, which sets the lead apart
  // from a freeform.
  for (const RecordNode* shape : PptSlideShapes(result))
    if (PptShapeType(*shape) == 0 && PptChild(*shape, ODRAW_OPT) != nullptr &&
        PptProperty(s, *PptChild(*shape, ODRAW_OPT), 0x145) == -1)
      written = shape;
  ASSERT_NE(written, nullptr) << "the lead is written without vertices";
  const std::int64_t line = PptProperty(s, *PptChild(*written, ODRAW_OPT), 0x1FF);
  ASSERT_NE(line, -1);
  EXPECT_EQ(line & 0x8, 0) << "no line";
  // If the property were missing, PptProperty would give -1, whose bits are all set, and the check
  // would fail as it should.
  EXPECT_EQ(PptProperty(s, *PptChild(*written, ODRAW_OPT), 0x1BF) & 0x10, 0) << "no fill";
}

TEST_F(PptExport, AnchorsOfLinesAndTurnedShapes) {
  AddShape(Root(), 100, 100, 300, 0, {{0, 0}, {300, 0}});
  AddShape(Root(), 1000, 1000, 200, 100, {{0, 0}, {200, 0}, {100, 100}, {0, 0}}, nullptr, kPptExportPi / 2);
  const PptExportResult result = PptExportRun(*m_document);
  ASSERT_TRUE(result.ok);
  CMemoryStream& s = *result.document;
  const std::vector<const RecordNode*> shapes = PptSlideShapes(result);
  ASSERT_EQ(shapes.size(), 4u);
  const RecordNode* line = PptChild(*shapes[1], ODRAW_CHILD_ANCHOR);
  ASSERT_NE(line, nullptr);
  // A level line has no height, but its anchor is written one unit high and so is not empty.
  EXPECT_EQ(static_cast<std::int32_t>(BodyU32(s, *line, 12)) - static_cast<std::int32_t>(BodyU32(s, *line, 4)), 1);
  const RecordNode* anchor = PptChild(*shapes[2], ODRAW_CHILD_ANCHOR);
  ASSERT_NE(anchor, nullptr);
  const auto w = static_cast<std::int32_t>(BodyU32(s, *anchor, 8)) - static_cast<std::int32_t>(BodyU32(s, *anchor, 0));
  const auto h = static_cast<std::int32_t>(BodyU32(s, *anchor, 12)) - static_cast<std::int32_t>(BodyU32(s, *anchor, 4));
  // At a quarter turn the anchor has width and height exchanged: the shape of 200 by 100 gets one
  // about 227 wide and 454 high, and the rotation is written besides.
  EXPECT_NEAR(w, 100 * 2.26772, 2);
  EXPECT_NEAR(h, 200 * 2.26772, 2);
  EXPECT_EQ(PptProperty(s, *PptChild(*shapes[2], ODRAW_OPT), 4), 90 << 16);
}

TEST_F(PptExport, GroupsPassTheirLinkAndDropConnectorsAndGuides) {
  auto* group = new CGroupObject;
  shape_scene::SetPlain(group->m_Cells.Width, 600);
  shape_scene::SetPlain(group->m_Cells.Height, 300);
  shape_scene::SetPlain(group->m_Cells.OriginX, 100);
  shape_scene::SetPlain(group->m_Cells.OriginY, 100);
  static_cast<CGroupObject*>(Root())->AddChild(group);
  LinkTo(group, 3, "https://group.example/");
  AddBox(group, 0, 0, 200, 100, "first");
  AddBox(group, 300, 0, 200, 100, "second");
  // The same connector is put once inside the group and once on the page. Only the second may
  // appear in the file.
  auto* inside = new CConnectorObject;
  group->AddChild(inside);
  shape_scene::AddSection(inside, {{0, 0}, {300, 0}}, false);
  auto* outside = new CConnectorObject;
  static_cast<CGroupObject*>(Root())->AddChild(outside);
  shape_scene::AddSection(outside, {{0, 0}, {300, 0}}, false);
  static_cast<CGroupObject*>(Root())->AddChild(new CGuideObject);
  // A shape on a hidden layer.
  CPageContext context;
  // The shape finds its layer's visibility through the context. The check that it really is hidden
  // comes before the export, since otherwise its absence would have another cause.
  context.SetDrawing(&Drawing());
  Drawing().SetLayerVisible(2, 0);
  CShapeObject* hidden = AddBox(Root(), 900, 900, 100, 100, "hidden");
  hidden->SetLayer(2, false, false);
  hidden->SetPageContext(&context);
  ASSERT_NE(hidden->IsHidden(1), 0);
  const PptExportResult result = PptExportRun(*m_document);
  // The context is a local variable, while the shape lives on in the document until TearDown, so
  // the link between them is cut here.
  hidden->SetPageContext(nullptr);
  ASSERT_TRUE(result.ok);
  const std::vector<const RecordNode*> slide = PptSlideShapes(result);
  // Top group, the group's shape, two members, the connector on the page,
  // the background.
  ASSERT_EQ(slide.size(), 6u);
  EXPECT_EQ(PptShapeType(*slide[4]), 0) << "the connector on the page itself";
  const std::vector<const RecordNode*> groups = PptAll(result.tree.children[3], ODRAW_SPGR_CONTAINER);
  ASSERT_EQ(groups.size(), 2u);
  const RecordNode& inner = *groups[1];
  // The group's own shape is child 0 and the members follow. The link moves from the group to each
  // of them, since the file is to have no click action on the group itself.
  ASSERT_GE(inner.children.size(), 3u);
  EXPECT_EQ(PptChild(inner.children[0], ODRAW_CLIENT_DATA), nullptr) << "the group shape has no click action";
  ASSERT_EQ(inner.children.size(), 3u) << "no connector inside the group";
  for (std::size_t i = 1; i < inner.children.size(); ++i)
    EXPECT_NE(PptChild(inner.children[i], ODRAW_CLIENT_DATA), nullptr) << "member " << i;
  // One link in the document becomes two external objects, one for each member that received it.
  EXPECT_EQ(PptAll(result.tree.children[0], 0x0FD3).size(), 2u);
}

TEST_F(PptExport, FortyNestedGroupsExport) {
  CMapObject* owner = Root();
  for (int depth = 0; depth < 40; ++depth) {
    auto* group = new CGroupObject;
    shape_scene::SetPlain(group->m_Cells.Width, 400);
    shape_scene::SetPlain(group->m_Cells.Height, 400);
    static_cast<CGroupObject*>(owner)->AddChild(group);
    owner = group;
  }
  AddBox(owner, 0, 0, 100, 100);
  const PptExportResult result = PptExportRun(*m_document);
  ASSERT_TRUE(result.ok);
  // Forty groups and the page's top group. The depth shows that neither the export nor the parser
  // of these tests stops at a small number of levels.
  EXPECT_EQ(PptAll(result.tree.children[3], ODRAW_SPGR_CONTAINER).size(), 41u);
}

TEST_F(PptExport, PicturesAreFramesWithAClientAnchorAndBrokenOnesAreLeftOut) {
  std::vector<std::uint32_t> pixels(64, 0x00FF00);
  auto* raster = new CRasterPictureObject;
  raster->m_Bitmap = MakeTestBitmap(8, 8, pixels.data());
  shape_scene::SetPlain(raster->m_Cells.Width, 100);
  shape_scene::SetPlain(raster->m_Cells.Height, 100);
  // The angle is there to be ignored: picture frames are written upright, as the loop below
  // checks.
  shape_scene::SetPlain(raster->m_Cells.Angle, 0.5);
  static_cast<CGroupObject*>(Root())->AddChild(raster);
  auto* vector = new CVectorPictureObject;
  vector->m_Metafile = MakeTestMetafile();
  shape_scene::SetPlain(vector->m_Cells.Width, 254);
  shape_scene::SetPlain(vector->m_Cells.Height, 127);
  static_cast<CGroupObject*>(Root())->AddChild(vector);
  // Has no bitmap, so there is nothing to store. It still gets a frame in the file, but the frame
  // names no picture and the report counts it.
  auto* broken = new CRasterPictureObject;
  shape_scene::SetPlain(broken->m_Cells.Width, 100);
  shape_scene::SetPlain(broken->m_Cells.Height, 100);
  static_cast<CGroupObject*>(Root())->AddChild(broken);
  const PptExportResult result = PptExportRun(*m_document);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.report.leftOutPictures, 1u);
  CMemoryStream& s = *result.document;
  const std::vector<const RecordNode*> shapes = PptSlideShapes(result);
  ASSERT_EQ(shapes.size(), 5u);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(PptShapeType(*shapes[i]), 75);
    EXPECT_NE(PptChild(*shapes[i], ODRAW_CLIENT_ANCHOR), nullptr);
    EXPECT_EQ(PptProperty(s, *PptChild(*shapes[i], ODRAW_OPT), 4), -1) << "no rotation";
  }
  // Frames refer to the picture store by number, starting at 1. The broken picture takes no
  // number, and so the store has two entries for three frames.
  EXPECT_EQ(PptProperty(s, *PptChild(*shapes[1], ODRAW_OPT), 0x104), 1);
  EXPECT_EQ(PptProperty(s, *PptChild(*shapes[2], ODRAW_OPT), 0x104), 2);
  EXPECT_EQ(PptProperty(s, *PptChild(*shapes[3], ODRAW_OPT), 0x104), -1) << "no picture named";
  EXPECT_EQ(PptAll(result.tree.children[0], ODRAW_BSE).size(), 2u);

  // The writer the commands reach says how many were left out.
  prompt_support::ScriptedPrompt prompt(IDOK);
  CPresentationExportWriter writer;
  // A picture left out does not make the export fail: the writer still returns true, and the
  // single message opens with the number.
  EXPECT_TRUE(writer.ExportPresentation(CString(PathOf("pictures.ppt").c_str()), *m_document));
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(prompt.texts[0].find("1 picture(s) could not be written"), 0u) << prompt.texts[0];
}

// An embedded object's rendering, a picture the test sets.
class PptExportItem : public IEmbeddedItem {
 public:
  // The item owns its metafile. It lives on the stack of the test, so the object must let go of it
  // before the test ends.
  ~PptExportItem() override { DeleteEnhMetaFile(picture); }
  BOOL DrawItem(CDC* dc, const RECT& rect, DWORD) override { return PlayEnhMetaFile(dc->m_hDC, picture, &rect); }
  BOOL GetItemExtent(SIZE* size, DWORD) override {
    *size = SIZE{2540, 1270};
    return TRUE;
  }
  DWORD GetItemAspect() const override { return COleObject::AspectContent; }
  BOOL GetIconExtent(SIZE* size) override {
    *size = SIZE{0, 0};
    return TRUE;
  }
  void SerializeItem(CArchive&) override {}
  void DeleteItem() override {}
  void SetItemRect(const RECT&) override {}
  HENHMETAFILE picture = MakeTestMetafile();
};

TEST_F(PptExport, AnEmbeddedObjectIsWrittenThroughItsPicture) {
  PptExportItem item;
  auto* embedded = new COleObject;
  embedded->SetItem(&item);
  shape_scene::SetPlain(embedded->m_Cells.Width, 254);
  shape_scene::SetPlain(embedded->m_Cells.Height, 127);
  static_cast<CGroupObject*>(Root())->AddChild(embedded);
  LinkTo(embedded, 3, "https://embedded.example/");
  const PptExportResult result = PptExportRun(*m_document);
  ASSERT_TRUE(result.ok);
  const std::vector<const RecordNode*> shapes = PptSlideShapes(result);
  // The top group's shape, the object's frame and the background. The object takes the same way as
  // a picture: type 75, number 1 in the picture store.
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(PptShapeType(*shapes[1]), 75);
  EXPECT_EQ(PptProperty(*result.document, *PptChild(*shapes[1], ODRAW_OPT), 0x104), 1);
  EXPECT_NE(PptChild(*shapes[1], ODRAW_CLIENT_DATA), nullptr) << "the object's own link";
  EXPECT_EQ(PptAll(result.tree.children[0], ODRAW_BSE).size(), 1u);
  // The item goes before the document does.
  embedded->SetItem(nullptr);
}

// ---- Saving ----

TEST_F(PptExport, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  // 4000 characters take 8000 bytes in UTF-16, and together with the other records the file goes
  // beyond the limit of 8192 set below.
  AddBox(Root(), 100, 100, 400, 200, std::string(4000, 'x').c_str());
  const std::string path = PathOf("old.ppt");
  const std::string old = "the previous presentation";
  std::ofstream(path, std::ios::binary) << old;
  // A file-size limit below the new file: the write fails part way.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process. When it is ignored, the write that crosses the limit
  // returns an error, which is the case to be tested.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard one stays, so the old value can be set again without
  // special rights.
  small.rlim_cur = 8192;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = ExportPresentation(CString(path.c_str()), *m_document);
  // Put back before anything can stop the test.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_folder)) names.push_back(entry.path().filename().string());
  // The complete listing of the folder: the old file has its content, and nothing else lies beside
  // it.
  EXPECT_EQ(names, std::vector<std::string>{"old.ppt"});

  // The writer the commands reach tells the user.
  prompt_support::ScriptedPrompt prompt;
  CPresentationExportWriter writer;
  // The folder does not exist, so the file cannot be created. The export must report this and must
  // not make the folder itself.
  EXPECT_FALSE(writer.ExportPresentation(CString(PathOf("missing/new.ppt").c_str()), *m_document));
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_NE(prompt.texts[0].find("could not be written"), std::string::npos) << prompt.texts[0];
  EXPECT_FALSE(fs::exists(PathOf("missing")));
}

TEST_F(PptExport, TheFileIsReadByIndependentPrograms) {
  AddBox(Root(), 100, 100, 600, 200, "Central theme");
  LinkTo(AddBox(Root(), 100, 500, 400, 150, "Web branch"), 3, "www.example.org");
  const std::string python = externaltools::PythonWith("olefile");
  const std::string path = PathOf("map.ppt");
  ASSERT_TRUE(ExportPresentation(CString(path.c_str()), *m_document));
  // Each of the three programs is optional. If one is not installed, its part is left out and the
  // test can still pass on the rest.
  if (!python.empty()) {
    const std::string script =
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
        "print(sorted('/'.join(e) for e in o.listdir()))\n"
        "print(o.root.clsid)\n";
    int status = -1;
    const std::string out =
        externaltools::Run(python + " -c " + externaltools::Quote(script) + " " + externaltools::Quote(path), &status);
    // The script lets olefile raise an error on incorrect structures, so a status of 0 already
    // says that the container was accepted. The exact output then fixes the list of streams and
    // the full class id.
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out,
              "['\\x01CompObj', '\\x01Ole', '\\x05DocumentSummaryInformation', 'Current User', 'Pictures', "
              "'PowerPoint Document']\n"
              "64818D10-4F9B-11CF-86EA-00AA00B929E8\n");
  }
  if (externaltools::Have("gsf")) {
    // The code page lives only in the summary set's second section.
    int status = -1;
    const std::string out = externaltools::Run("gsf props " + externaltools::Quote(path) + " msole:codepage 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("1252"), std::string::npos) << out;
  }
  if (externaltools::Have("catppt")) {
    // It reads the stream through; it shows only placeholder outlines,
    // which the export does not make.
    int status = -1;
    const std::string out = externaltools::Run("catppt " + externaltools::Quote(path) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
  }
}

// Our own import takes the export back: pages, texts and both kinds of link.
TEST_F(PptExport, OurImportReadsItBack) {
  // The shape library is looked for below the module folder, so a copy goes into the test's own
  // folder, which must be set before loading.
  fs::create_directories(m_folder + "/ZuduDaze");
  fs::copy_file(std::string(treepaths::ProgramFolder()) + "/ZuduDaze/PptObjs.pxl", m_folder + "/ZuduDaze/PptObjs.pxl");
  AfxSetModuleFolderForTesting(m_folder.c_str());
  ASSERT_TRUE(LoadPresentationShapeLibrary());
  AddPage(3);
  AddBox(Root(0), 100, 100, 600, 200, "Central theme");
  LinkTo(AddBox(Root(0), 100, 500, 400, 150, "Web branch"), 3, "www.example.org");
  // The link leads back from the second page to the page with id 0. The expected location
  // "256,1,Slide 1" shows that this is the first page.
  LinkTo(AddShape(Root(1), 100, 100, 400, 200, {{0, 0}, {400, 0}, {200, 200}, {0, 0}}, "Back"), 4, "", 0);
  const std::string path = PathOf("back.ppt");
  ASSERT_TRUE(ExportPresentation(CString(path.c_str()), *m_document));

  prompt_support::ScriptedPrompt prompt(IDOK);
  CPlexarDoc imported;
  imported.CreateDefaultPage();
  {
    CPowerPointImporter importer(&imported, path.c_str());
    EXPECT_TRUE(importer.Run());
    std::vector<std::string> targets;
    // Target and location are joined with a bar, so one comparison shows both: a web link has only
    // the part before it, a slide link only the part after it.
    for (const CPptHyperlink& link : importer.GetHyperlinks()) targets.push_back(std::string(link.target.c_str()) + "|" + link.location.c_str());
    EXPECT_EQ(targets, (std::vector<std::string>{"http://www.example.org|", "|256,1,Slide 1"}));
  }
  ASSERT_EQ(imported.GetDrawing()->GetPageCount(), 2);
  std::vector<std::string> texts;
  // A std::function, because the lambda calls itself. It takes an object's own text before those
  // of its members, so the texts come in drawing order.
  std::function<void(CMapObject*)> collect = [&](CMapObject* object) {
    if (object == nullptr) return;
    if (auto* shape = dynamic_cast<CShapeObject*>(object); shape != nullptr && shape->m_TextBlock != nullptr &&
                                                           !shape->m_TextBlock->GetText().IsEmpty())
      texts.emplace_back(shape->m_TextBlock->GetText().c_str());
    for (int i = 0; i < object->GetMemberCount(); ++i) collect(object->GetMember(i));
  };
  for (int page = 0; page < 2; ++page) collect(imported.GetDrawing()->GetPage(page)->GetRootGroup());
  // The triangle went out as a group of figure and text box, yet its text must come back exactly
  // once.
  EXPECT_EQ(texts, (std::vector<std::string>{"Central theme", "Web branch", "Back"}));
}

}  // namespace
