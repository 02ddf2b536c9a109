// Shapes of a slide: library copies placed by their anchors and dressed by
// their property tables, freeform outlines, texts, groups and their depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CMapPage.h"
#include "core/CCharRun.h"
#include "core/CFontTable.h"
#include "core/CFontMap.h"
#include "core/PatternBrushes.h"
#include "document/CPlexarDoc.h"
#include "exchange/officedrawing/CBlipStore.h"
#include "exchange/presentation/CPowerPointImporter.h"
#include "exchange/presentation/PptShapeLibrary.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/group/CGroupObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "export/raster/DibUtils.h"
#include "export/raster/JpegFiles.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/Dib.h"
#include "platform/base/AppInfo.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/WinMetaFile.h"
#include "storage/CMemoryStream.h"
#include "storage/CRectangle.h"
#include "storage/CZlibCodec.h"
#include "platform/shell/Resources.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/PptRecordBuilder.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/PresentationLibraryFolder.h"
#include "tests/support/ShapeTexts.h"
#include "tests/support/TreePaths.h"

namespace {

namespace fs = std::filesystem;
using ppt::Atom;
using ppt::Bytes;
using ppt::Container;
using ppt::U16;
using ppt::U32;

// The freeforms below carry 0x200 alone, so 0x800 is the bit that makes the type number count.
constexpr std::uint32_t kHasType = 0x800 | 0x200;

class PptShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenPresentationLibraryFolder("ppt-shapes", m_folder));
    Fresh();
  }
  void TearDown() override {
    // The document goes before the library folder is closed, while the shape library its copies
    // were made from is still there.
    m_document.reset();
    ClosePresentationLibraryFolder(m_folder);
  }

  // A new document with its one empty page.
  void Fresh() {
    // Assigning the new document destroys the old one. Root groups and members fetched earlier
    // dangle after this call and have to be fetched again.
    m_document = std::make_unique<CPlexarDoc>();
    m_document->CreateDefaultPage();
  }

  // Imports one slide whose drawing's top group holds the shapes; answers
  // the page's root group.
  CGroupObject* ImportSlide(std::initializer_list<Bytes> shapes) {
    ppt::Deck deck;
    // Persist id 1 is the document and id 2 the slide, which the second list names with slide id
    // 256. The first list is empty, so the slide has no master to take objects from.
    deck.persist = {
        Container(1000, {ppt::DocumentAtom(), Container(4080, {}), Container(4080, {ppt::SlidePersistAtom(2, 256)})}),
        Container(1006, {ppt::SlideAtom(0, 0), Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 1),
                                                                                    ppt::TopGroup(shapes)})})})};
    const std::string path = m_folder + "/Slide.ppt";
    ppt::WritePresentation(path, deck.Build());
    // The importer ends with this function, but the returned group belongs to the document and
    // lives until the next Fresh or the teardown.
    CPowerPointImporter importer(m_document.get(), path.c_str());
    EXPECT_TRUE(importer.Run());
    return dynamic_cast<CGroupObject*>(m_document->m_Drawing.GetPage(0)->GetRootGroup());
  }

  std::string m_folder;
  std::unique_ptr<CPlexarDoc> m_document;
  prompt_support::ScriptedPrompt m_prompt{IDOK};
};

TEST_F(PptShapes, ALibraryShapeTakesItsAnchorRotationLineAndText) {
  // The rotation is a 16.16 fixed-point number, so 90 degrees is 90 << 16. The anchor is square,
  // 1152 units each way, so a quarter turn cannot change the expected width and height.
  CGroupObject* root = ImportSlide({Container(
      0xF004, {ppt::ShapeAtom(13, kHasType),
               ppt::Properties({{0x004, 90u << 16}, {0x181, 0x00FF0000}, {0x1CB, 36000}, {0x1CE, 7}}),
               ppt::ClientAnchor(1152, 576, 1728, 2304),
               Container(0xF00D, {Atom(3999, U32({1})), ppt::TextChars(u"Abc\rDef")})})});
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetMemberCount(), 1);
  auto* arrow = dynamic_cast<CShapeObject*>(root->GetMember(0));
  ASSERT_NE(arrow, nullptr);
  const CShapeCellBlock& c = *arrow->GetTransformCells();
  // 576, 1152, 1728, 2304 master units: 253, 507, 761, 1015.
  EXPECT_EQ(c.Width.GetValue(), 508);
  EXPECT_EQ(c.Height.GetValue(), 508);
  EXPECT_EQ(c.OriginX.GetValue(), 507);
  EXPECT_EQ(c.OriginY.GetValue(), 761);
  EXPECT_DOUBLE_EQ(c.Angle.GetValue(), 90 * 3.1415926535 / 180);
  EXPECT_EQ(arrow->m_LinePattern, 14) << "dashing 7";
  // 36000 English Metric Units are one millimetre. The page has 254 units to the inch, ten to the
  // millimetre, so the line is 10 wide.
  EXPECT_EQ(arrow->m_LineWeight, 10);
  // The cell holds a palette index, so the colour is looked up first. The mask drops the high byte
  // and leaves the three colour bytes.
  EXPECT_EQ(m_document->m_Drawing.GetPaletteColor(arrow->FillForegnd.GetValue()) & 0xFFFFFF, 0xFF0000u);
  ASSERT_NE(arrow->m_TextBlock, nullptr);
  // A carriage return ends a paragraph in the file, and the text block keeps it as a line feed.
  EXPECT_EQ(arrow->m_TextBlock->GetText(), CString("Abc\nDef"));
  EXPECT_EQ(arrow->m_TextBlock->VerticalAlign.GetValue(), 0);
  EXPECT_EQ(arrow->m_Sections.GetSize(), dynamic_cast<CShapeObject*>(GetPptShapeMaster(13))->m_Sections.GetSize())
      << "the arrow keeps its master's outline";
}

TEST_F(PptShapes, RotationsAndFlipsSetTheAngle) {
  const struct {
    std::uint32_t rotation;
    std::uint32_t flips;
    double angle;
  } cases[] = {{90u << 16, 0, 1.57079632675},
               {0xFFA6u << 16, 0, 4.7123889803},
               {450u << 16, 0, 1.57079632675},
               // One flip mirrors the angle, both keep it.
               {30u << 16, 0x40, 2 * 3.1415926535 - 30 * 3.1415926535 / 180},
               {30u << 16, 0xC0, 30 * 3.1415926535 / 180}};
  for (const auto& c : cases) {
    Fresh();
    CGroupObject* root = ImportSlide({Container(
        0xF004, {ppt::ShapeAtom(1, kHasType | c.flips), ppt::Properties({{0x004, c.rotation}}),
                 ppt::ClientAnchor(0, 0, 576, 576)})});
    ASSERT_EQ(root->GetMemberCount(), 1);
    // A turn such as 330 degrees can be reached by different floating-point steps, so a small
    // tolerance is allowed.
    EXPECT_NEAR(root->GetMember(0)->GetTransformCells()->Angle.GetValue(), c.angle, 1e-9) << c.rotation;
  }
}

TEST_F(PptShapes, LibraryCopiesDrawAtTheirAnchorNotAtTheMastersSize) {
  // A rectangle and a text box: the outline rows, the text box and the
  // offsets the shape is drawn by follow the anchor, as they do once the
  // page is laid out in a window.
  for (int type : {1, 202}) {
    Fresh();
    CGroupObject* root = ImportSlide({Container(
        0xF004, {ppt::ShapeAtom(static_cast<std::uint16_t>(type), kHasType), ppt::Properties({{0x1C0, 0}}),
                 ppt::ClientAnchor(1152, 576, 1728, 2304)})});
    ASSERT_EQ(root->GetMemberCount(), 1) << type;
    auto* shape = dynamic_cast<CShapeObject*>(root->GetMember(0));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetTransformCells()->Width.GetValue(), 508) << type;
    ASSERT_NE(shape->m_TextBlock, nullptr);
    EXPECT_DOUBLE_EQ(shape->m_TextBlock->TextWidth.GetValue(), 508) << type;
    EXPECT_DOUBLE_EQ(shape->m_TextBlock->TextHeight.GetValue(), 508) << type;
    // The largest x over the rows is the outline's right edge. It must equal the width, which
    // shows that the rows were evaluated again after the copy was resized.
    double right = 0.0;
    for (int k = 0; k < shape->m_Sections.GetSize(); ++k)
      for (int r = 0; r < shape->m_Sections[k]->GetRowCount(); ++r)
        right = std::max(right, shape->m_Sections[k]->GetRow(r)->X.GetValue());
    EXPECT_NEAR(right, 508, 0.5) << type;
    // The top-left corner lies at the anchor's left and top: 253, 507.
    CDoublePoint corner;
    // Local (0, 0) is the shape's top-left corner. Its place on the page depends on the origin and
    // on the offset from corner to centre, so an offset left at the master's size would move it.
    shape->LocalToWorld(&corner, CDoublePoint(0, 0));
    EXPECT_NEAR(corner.x, 253, 0.5) << type;
    EXPECT_NEAR(corner.y, 507, 0.5) << type;
  }
}

TEST_F(PptShapes, ACopysTextKeepsTheLibrarysFaceInTheDocumentsFontTable) {
  auto* master = dynamic_cast<CShapeObject*>(GetPptShapeMaster(202));
  ASSERT_NE(master, nullptr);
  ASSERT_NE(master->m_TextBlock->GetCharRun(0), nullptr);
  // The library numbers its fonts by itself, so this id means nothing in the document until the
  // face has been looked up.
  const int libraryId = master->m_TextBlock->GetCharRun(0)->Font.GetValue();
  const CFontMap* library = GetPptShapeLibrary();
  const CFontEntry* face = nullptr;
  // The library's map is searched by the id stored in the entry, while the document's table
  // further down is read by index.
  for (int i = 0; i < library->GetCount(); ++i)
    if (library->GetAt(i)->m_Id == libraryId) face = &library->GetAt(i)->m_Font;
  ASSERT_NE(face, nullptr);
  // The document holds another face where the library has the master's.
  CFontTable& fonts = m_document->m_Drawing.GetFontTable();
  while (fonts.GetCount() <= libraryId) fonts.Add(CFontEntry("Courier New", 0, 0));
  // The entry at that index may have existed already, so it is overwritten too. A copy that kept
  // the library's number unchanged would now show Courier New.
  fonts.GetAt(libraryId)->Set("Courier New", 0, 0);

  CGroupObject* root = ImportSlide({Container(
      0xF004, {ppt::ShapeAtom(202, kHasType), ppt::ClientAnchor(0, 0, 576, 576)})});
  ASSERT_EQ(root->GetMemberCount(), 1);
  auto* copy = dynamic_cast<CShapeObject*>(root->GetMember(0));
  ASSERT_NE(copy, nullptr);
  const CFontEntry* used = fonts.GetAt(copy->m_TextBlock->GetCharRun(0)->Font.GetValue());
  ASSERT_NE(used, nullptr);
  // The face is compared and not the number, since the import is free to choose where in the
  // document's table it puts the font.
  EXPECT_TRUE(used->IsSame(*face));
}

TEST_F(PptShapes, APresentationWrittenByLibreOfficeBecomesPagesWithItsTextsAndNotes) {
  // The stored file is always tested. A fresh conversion joins it only if the converter is found,
  // runs without an error and leaves its result, so a machine without it still passes.
  std::vector<std::string> files = {treepaths::TestData() + "/presentations/bullets.ppt"};
  // A fresh conversion of the source, when the converter is at hand.
  if (std::system("command -v soffice >/dev/null 2>&1") == 0) {
    // HOME points to the test's folder, so the converter keeps its settings there and they go away
    // with the folder.
    const std::string command = "cd '" + m_folder + "' && HOME='" + m_folder + "' soffice --headless --convert-to ppt '" +
                                treepaths::TestData() + "/presentations/bullets.fodp' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0 && fs::exists(m_folder + "/bullets.ppt"))
      files.push_back(m_folder + "/bullets.ppt");
  }
  for (const std::string& file : files) {
    Fresh();
    {
      CPowerPointImporter importer(m_document.get(), file.c_str());
      ASSERT_TRUE(importer.Run()) << file;
    }
    ASSERT_EQ(m_document->m_Drawing.GetPageCount(), 2) << file;
    // Indented bullets start with a tab. The notes come last on the page, as a text of their own
    // under a caption line; the second page has none.
    EXPECT_EQ(ShapeTextsInDrawingOrder(m_document->m_Drawing.GetPage(0)->GetRootGroup()),
              (std::vector<std::string>{"Project plan", "Research\n\tInterviews\n\tSurvey\nDesign",
                                        "Speakers Notes:\nAsk about the budget first."}))
        << file;
    EXPECT_EQ(ShapeTextsInDrawingOrder(m_document->m_Drawing.GetPage(1)->GetRootGroup()),
              (std::vector<std::string>{"Release", "Beta\n\tTen testers\nLaunch"}))
        << file;
  }
}

TEST_F(PptShapes, LibreOfficesPictureFillTurnedShapeAndTitleComeThrough) {
  {
    CPowerPointImporter importer(m_document.get(), (treepaths::TestData() + "/presentations/shapes.ppt").c_str());
    ASSERT_TRUE(importer.Run());
  }
  ASSERT_EQ(m_document->m_Drawing.GetPageCount(), 1);
  CMapObject* root = m_document->m_Drawing.GetPage(0)->GetRootGroup();
  // The slide's background below the title, the picture-filled rectangle,
  // the picture frame, the turned rectangle and a triangle; the master's placeholders (the
  // title's, the date's, the number's, the footer's) stay off the slide.
  ASSERT_EQ(root->GetMemberCount(), 6);
  EXPECT_EQ(ShapeTextsInDrawingOrder(root), (std::vector<std::string>{"Shapes", "Turned"}));
  const struct {
    int type;
    double width, height, x, y;
  } expected[] = {
      {2, 2540, 1905, 1270, 952.5}, {2, 2279, 320, 1269, 239}, {3, 800, 600, 600, 900}, {3, 400, 400, 400, 1499},
      {2, 800, 400, 1746, 873}, {2, 401, 301, 1899, 1449},
  };
  for (int i = 0; i < 6; ++i) {
    CMapObject* member = root->GetMember(i);
    const CShapeCellBlock& c = *member->GetTransformCells();
    EXPECT_EQ(member->GetType(), expected[i].type) << i;
    EXPECT_EQ(c.Width.GetValue(), expected[i].width) << i;
    EXPECT_EQ(c.Height.GetValue(), expected[i].height) << i;
    EXPECT_EQ(c.OriginX.GetValue(), expected[i].x) << i;
    EXPECT_EQ(c.OriginY.GetValue(), expected[i].y) << i;
  }
  // Both pictures hold the checks the file stores once.
  for (int i : {2, 3}) {
    auto* picture = dynamic_cast<CRasterPictureObject*>(root->GetMember(i));
    ASSERT_NE(picture, nullptr) << i;
    // The bitmap is turned into a 32-bit DIB, so the pixel offsets below hold whatever depth it
    // was stored in.
    HGLOBAL dib = BitmapToDibEx(picture->m_Bitmap, 0, 32, nullptr);
    ASSERT_NE(dib, nullptr) << i;
    const auto view = ParsePackedDib(GlobalLock(dib), GlobalSize(dib));
    ASSERT_TRUE(view.has_value()) << i;
    EXPECT_EQ(view->layout.width, 8) << i;
    // The checks' first square is red (bottom-up rows: the last row).
    const BYTE* pixel = view->bits + 7 * 8 * 4;
    EXPECT_NEAR(pixel[2], 220, 4) << i;
    EXPECT_NEAR(pixel[0], 40, 4) << i;
    GlobalUnlock(dib);
    GlobalFree(dib);
    // The rectangle keeps its outline; the frame has none.
    EXPECT_EQ(picture->m_LinePattern, i == 2 ? 1 : 0) << i;
  }
  // Turned a sixth of a half turn counter-clockwise: 330 degrees.
  EXPECT_DOUBLE_EQ(root->GetMember(4)->GetTransformCells()->Angle.GetValue(), 330 * 3.1415926535 / 180);
  // The triangle's own outline, apex up: a start at the top centre, then
  // lines to the lower right, the lower left and back.
  auto* triangle = dynamic_cast<CShapeObject*>(root->GetMember(5));
  ASSERT_NE(triangle, nullptr);
  ASSERT_EQ(triangle->m_Sections.GetSize(), 1);
  CGeometrySection* outline = triangle->m_Sections[0];
  ASSERT_EQ(outline->GetRowCount(), 4);
  EXPECT_EQ(outline->Filled.GetDouble(), 1) << "filled green, though its path is not closed";
  EXPECT_EQ(m_document->m_Drawing.GetPaletteColor(triangle->FillForegnd.GetValue()) & 0xFFFFFF, 0x66CC33u) << "#33cc66, red in the low byte";
  // The corners are fractions of the shape's width and height, in the order they are drawn. The
  // last repeats the first, which brings the outline back to its start.
  const double corners[4][2] = {{0.5, 0}, {1, 1}, {0, 1}, {0.5, 0}};
  const CShapeCellBlock& t = *triangle->GetTransformCells();
  for (int r = 0; r < 4; ++r) {
    // Cell 0 of a row is x and cell 1 is y. One unit of tolerance covers the integer steps on the
    // way from the file's coordinates.
    EXPECT_NEAR(outline->GetRow(r)->GetCell(0)->GetDouble(), corners[r][0] * t.Width.GetValue(), 1.0) << r;
    EXPECT_NEAR(outline->GetRow(r)->GetCell(1)->GetDouble(), corners[r][1] * t.Height.GetValue(), 1.0) << r;
  }
}

// The vertices and segments of a closed rectangle over the shape's
// geometry of 21600 master units.
Bytes RectanglePath() {
  // An array starts with three words: the count, the count again and the size of one element, here
  // 4, 4 and 8. Four points of two 32-bit numbers follow, 32 bytes in all.
  const Bytes vertices = ppt::Join({U16({4, 4, 8}), U32({0, 0, 21600, 0, 21600, 21600, 0, 21600})});
  // The segment words are a start (0x4000), three lines (0x0003), a close (0x6001) and the end
  // (0x8000). The lines use up the remaining three vertices, and the close adds no row.
  const Bytes segments = ppt::Join({U16({5, 5, 2}), U16({0x4000, 0x0003, 0x6001, 0x8000, 0})});
  // The bit 0x8000 marks a property whose data stands after the table, so its value is a length
  // and the two blocks must follow in table order. The length leaves out the array's 6-byte head:
  // 32 and 10 here.
  return ppt::Properties({{0x8145, static_cast<std::uint32_t>(vertices.size() - 6)},
                          {0x8146, static_cast<std::uint32_t>(segments.size() - 6)}},
                         ppt::Join({vertices, segments}));
}

TEST_F(PptShapes, AFreeformBecomesRowsProportionalToItsSizeTheRightWayUp) {
  // Placed in its group's coordinates, or on the slide.
  for (const Bytes& anchor : {ppt::ChildAnchor(0, 0, 21600, 21600), ppt::ClientAnchor(0, 0, 21600, 21600)}) {
    Fresh();
    CGroupObject* root = ImportSlide({Container(0xF004, {ppt::ShapeAtom(0, 0x200), RectanglePath(), anchor})});
    ASSERT_EQ(root->GetMemberCount(), 1);
    auto* freeform = dynamic_cast<CShapeObject*>(root->GetMember(0));
    ASSERT_NE(freeform, nullptr);
    ASSERT_EQ(freeform->m_Sections.GetSize(), 1);
    CGeometrySection* section = freeform->m_Sections[0];
    ASSERT_EQ(section->GetRowCount(), 4);
    EXPECT_EQ(section->Filled.GetDouble(), 1);
    CShapeCellBlock& c = *freeform->GetTransformCells();
    // 21600 master units: 9525 by the geometry's integer scaling, 9524 by
    // the anchor's division by 2.26772; the factor joins the two.
    EXPECT_EQ(c.Width.GetValue(), 9524);
    EXPECT_EQ(c.Height.GetValue(), 9524);
    // Bound to Width and Height by the same positive factor, as every
    // outline row is: the anchor's height counts downward, so the outline
    // is not turned upside down.
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(section->GetRow(r)->GetCell(k)->HasKind(CellScaledReference)) << r << " " << k;
    CGeometryRow* third = section->GetRow(2);
    // The factor is 9525 / 9524 = 1.000105: the outline's own scaling over the width that the
    // anchor gave.
    EXPECT_EQ(third->GetCell(0)->GetFormulaText("Width*"), "Width*1.000105");
    EXPECT_EQ(third->GetCell(1)->GetFormulaText("Height*"), "Height*1.000105");
    EXPECT_NEAR(third->GetCell(0)->GetDouble(), 9525, 1e-6);
    EXPECT_NEAR(third->GetCell(1)->GetDouble(), 9525, 1e-6);
    // The outline follows the shape's size.
    c.Width.SetDouble(2 * 9524);
    third->GetCell(0)->ForceEvaluate();
    EXPECT_NEAR(third->GetCell(0)->GetDouble(), 2 * 9525, 1e-6);
  }
}

TEST_F(PptShapes, AFreeformOfTypeZeroDrawsItsOwnOutlineOnly) {
  // Type 0 with the has-type flag is how freeforms are usually written: the
  // library's rectangle stands in for it until its path is read.
  CGroupObject* root = ImportSlide({Container(
      0xF004, {ppt::ShapeAtom(0, kHasType), RectanglePath(), ppt::ClientAnchor(0, 0, 1152, 576)})});
  ASSERT_EQ(root->GetMemberCount(), 1);
  auto* shape = dynamic_cast<CShapeObject*>(root->GetMember(0));
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->m_Sections.GetSize(), 1);
  EXPECT_EQ(shape->m_Sections[0]->GetRowCount(), 4) << "a start and three lines";
  // Without a path the stand-in stays.
  Fresh();
  // The earlier root went with its document, so the pointer is set anew from the second import.
  root = ImportSlide({Container(0xF004, {ppt::ShapeAtom(0, kHasType), ppt::ClientAnchor(0, 0, 1152, 576)})});
  ASSERT_EQ(root->GetMemberCount(), 1);
  EXPECT_EQ(dynamic_cast<CShapeObject*>(root->GetMember(0))->m_Sections.GetSize(),
            dynamic_cast<CShapeObject*>(GetPptShapeMaster(0))->m_Sections.GetSize());
}

TEST_F(PptShapes, DamagedSegmentListsEndTheOutlineAtTheirFault) {
  const struct {
    const char* name;
    std::initializer_list<int> words;
    int rows;
  } cases[] = {
      {"more lines than vertices", {0x4000, 0x0009}, 4},
      {"a curve first", {0x2001}, 0},
      {"a second curve past the vertices", {0x4000, 0x2002}, 3},
  };
  for (const auto& c : cases) {
    Fresh();
    const Bytes vertices = ppt::Join({U16({4, 4, 8}), U32({0, 0, 21600, 0, 21600, 21600, 0, 21600})});
    // The list's head must carry the real number of words, so that the fault under test lies in
    // the words and not in the length.
    Bytes segments = U16({static_cast<int>(c.words.size()), static_cast<int>(c.words.size()), 2});
    for (int w : c.words) segments = ppt::Join({segments, U16({w})});
    CGroupObject* root = ImportSlide({Container(
        0xF004, {ppt::ShapeAtom(0, 0x200),
                 ppt::Properties({{0x8145, static_cast<std::uint32_t>(vertices.size() - 6)},
                                  {0x8146, static_cast<std::uint32_t>(segments.size() - 6)}},
                                 ppt::Join({vertices, segments})),
                 ppt::ChildAnchor(0, 0, 21600, 21600)})});
    ASSERT_EQ(root->GetMemberCount(), 1) << c.name;
    auto* shape = dynamic_cast<CShapeObject*>(root->GetMember(0));
    // A list that fails at its first word may leave no section at all, which counts as 0 rows.
    const int rows = shape->m_Sections.GetSize() > 0 ? shape->m_Sections[0]->GetRowCount() : 0;
    EXPECT_EQ(rows, c.rows) << c.name;
  }
}

TEST_F(PptShapes, NestedGroupsBeyondTheDepthLimitAreSkipped) {
  // 100 groups, each the only member of the one around it.
  Bytes inner = Container(0xF004, {ppt::ShapeAtom(1, kHasType), ppt::ChildAnchor(0, 0, 100, 100)});
  for (int depth = 0; depth < 100; ++depth)
    inner = Container(0xF003, {Container(0xF004, {Atom(0xF009, U32({0, 0, 100, 100})), ppt::ShapeAtom(0, 0x201),
                                                  ppt::ChildAnchor(0, 0, 100, 100)}),
                               inner});
  CGroupObject* root = ImportSlide({inner});
  // The walk follows the first member down and counts groups. It also stops at a group without
  // members, since the deepest group kept has lost what was inside it.
  int nested = 0;
  for (CMapObject* object = root->GetMember(0); dynamic_cast<CGroupObject*>(object) != nullptr;
       object = object->GetMemberCount() > 0 ? object->GetMember(0) : nullptr)
    ++nested;
  // The drawing's top group takes one of the 64 levels, so 63 of the 100 groups remain.
  EXPECT_EQ(nested, 63) << "64 levels of groups with the drawing's own";
}

TEST_F(PptShapes, StyleRunsSetAlignmentStylesSizesAndSchemeColours) {
  // Paragraphs of 4 ("Abc" and its break) and 3 characters; characters
  // 0-2 bold at 32 points, 3-6 in scheme colour 3.
  const Bytes styles = Atom(4001, ppt::Join({U32({4}), U16({0}), U32({0x0800}), U16({2}),
                                             U32({3}), U16({0}), U32({0x0800}), U16({1}),
                                             U16({3, 0}), U32({0x20001}), U16({1}), U16({32}),
                                             U16({4, 0}), U32({0x40000}), U32({0x03000000})}));
  const Bytes shape = Container(0xF004, {ppt::ShapeAtom(1, kHasType), ppt::ClientAnchor(0, 0, 1152, 576),
                                         Container(0xF00D, {Atom(3999, U32({1})), ppt::TextChars(u"Abc\rDef"), styles})});
  ppt::Deck deck;
  deck.persist = {
      Container(1000, {ppt::DocumentAtom(), Container(4080, {}), Container(4080, {ppt::SlidePersistAtom(2, 256)})}),
      Container(1006, {ppt::SlideAtom(0, 0),
                       Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 1), ppt::TopGroup({shape})})}),
                       ppt::ColorScheme({0xFFFFFF, 0, 0x808080, 0x123456, 5, 6, 7, 8})})};
  const std::string path = m_folder + "/Styled.ppt";
  ppt::WritePresentation(path, deck.Build());
  CPowerPointImporter importer(m_document.get(), path.c_str());
  EXPECT_TRUE(importer.Run());
  auto* box = dynamic_cast<CShapeObject*>(m_document->m_Drawing.GetPage(0)->GetRootGroup()->GetMember(0));
  ASSERT_NE(box, nullptr);
  const CTextBlock& text = *box->m_TextBlock;
  ASSERT_GE(text.m_Character.GetSize(), 2);
  const CCharRun& first = *text.m_Character[0];
  // A run stores where it ends, not its length: three bold characters from position 0 end at 3.
  EXPECT_EQ(first.m_EndPosition, 3);
  EXPECT_EQ(first.Style.GetValue(), 1);
  EXPECT_EQ(first.Size.GetValue(), 32);
  // The last run is taken from the end of the array, as the test fixes no exact number of runs.
  const CCharRun& last = *text.m_Character[text.m_Character.GetSize() - 1];
  // Scheme index 3 picks the fourth colour of the slide's own scheme atom, 0x123456.
  EXPECT_EQ(m_document->m_Drawing.GetPaletteColor(last.Color.GetValue()) & 0xFFFFFF, 0x123456u);
  ASSERT_EQ(text.m_Paragraf.GetSize(), 2);
  EXPECT_EQ(text.m_Paragraf[0]->HAlign.GetValue(), 2);
  EXPECT_EQ(text.m_Paragraf[1]->HAlign.GetValue(), 1);
}

TEST_F(PptShapes, AShapeNamingAMasterPlaceholderIsACopyOfIt) {
  // The master's title placeholder (shape id 2050) with its text.
  const Bytes placeholder = Container(
      0xF004, {ppt::ShapeAtom(1, kHasType, 2050), ppt::Properties({{0x181, 0x00FF0000}}),
               ppt::ClientAnchor(0, 0, 576, 576), Container(0xF011, {Atom(3011, ppt::Join({U32({0}), Bytes{13, 0, 0, 0}}))}),
               Container(0xF00D, {ppt::TextChars(u"Master title")})});
  // The slide's shape names it by property 0x301 and has its own anchor.
  const Bytes title = Container(0xF004, {ppt::ShapeAtom(1, kHasType | 0x20, 3000), ppt::Properties({{0x301, 2050}}),
                                         ppt::ClientAnchor(1152, 576, 1728, 2304)});
  ppt::Deck deck;
  // The slide finds its master by the id 0x80000000 that the master list gives to persist id 2.
  // Its flags are 0, so it does not ask for the master's objects as such.
  deck.persist = {
      Container(1000, {ppt::DocumentAtom(), Container(4080, {ppt::SlidePersistAtom(2, 0x80000000)}),
                       Container(4080, {ppt::SlidePersistAtom(3, 256)})}),
      Container(1016, {Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 1), ppt::TopGroup({placeholder})})})}),
      Container(1006, {ppt::SlideAtom(0x80000000, 0),
                       Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 2), ppt::TopGroup({title})})})})};
  const std::string path = m_folder + "/Placeholder.ppt";
  ppt::WritePresentation(path, deck.Build());
  CPowerPointImporter importer(m_document.get(), path.c_str());
  EXPECT_TRUE(importer.Run());
  CMapObject* root = m_document->m_Drawing.GetPage(0)->GetRootGroup();
  ASSERT_EQ(root->GetMemberCount(), 1) << "the placeholder itself is not on the slide";
  auto* copy = dynamic_cast<CShapeObject*>(root->GetMember(0));
  ASSERT_NE(copy, nullptr);
  // The text can come only from the master, since the slide's shape has none, while the size and
  // position below come from the slide's own anchor.
  EXPECT_EQ(copy->m_TextBlock->GetText(), CString("Master title"));
  EXPECT_EQ(copy->GetTransformCells()->Width.GetValue(), 508);
  EXPECT_EQ(copy->GetTransformCells()->OriginY.GetValue(), 761);
}

TEST_F(PptShapes, ACopyHoldingTextWhenPlacedTakesItsTextsSize) {
  // The master's placeholder: a small box with three lines of text.
  const Bytes placeholder = Container(
      0xF004, {ppt::ShapeAtom(1, kHasType, 2050), ppt::ClientAnchor(0, 0, 288, 144),
               Container(0xF011, {Atom(3011, ppt::Join({U32({0}), Bytes{13, 0, 0, 0}}))}),
               Container(0xF00D, {ppt::TextChars(u"First line of the title\rSecond line\rThird line")})});
  // The slide's shape names it and has no anchor of its own.
  const Bytes title = Container(0xF004, {ppt::ShapeAtom(1, kHasType | 0x20, 3000), ppt::Properties({{0x301, 2050}})});
  ppt::Deck deck;
  deck.persist = {
      Container(1000, {ppt::DocumentAtom(), Container(4080, {ppt::SlidePersistAtom(2, 0x80000000)}),
                       Container(4080, {ppt::SlidePersistAtom(3, 256)})}),
      Container(1016, {Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 1), ppt::TopGroup({placeholder})})})}),
      Container(1006, {ppt::SlideAtom(0x80000000, 0),
                       Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 2), ppt::TopGroup({title})})})})};
  const std::string path = m_folder + "/Fitted.ppt";
  ppt::WritePresentation(path, deck.Build());
  CPowerPointImporter importer(m_document.get(), path.c_str());
  EXPECT_TRUE(importer.Run());
  CMapObject* root = m_document->m_Drawing.GetPage(0)->GetRootGroup();
  ASSERT_EQ(root->GetMemberCount(), 1);
  auto* copy = dynamic_cast<CShapeObject*>(root->GetMember(0));
  ASSERT_NE(copy, nullptr);
  // Placed at the master's 126 x 63, then grown to hold its lines.
  CDoublePoint needed;
  copy->m_TextBlock->GetLayoutSize(&needed, 0);
  // These two checks make sure the text really needs more room than the box. Otherwise the
  // comparison below would hold for a copy that never grew.
  ASSERT_GT(needed.x, 126);
  ASSERT_GT(needed.y, 63);
  EXPECT_DOUBLE_EQ(copy->GetTransformCells()->Width.GetValue(), needed.x);
  EXPECT_DOUBLE_EQ(copy->GetTransformCells()->Height.GetValue(), needed.y);
}

// A "Pictures" record holding a packed DIB, after its identifier and tag.
Bytes DibRecord(const Bytes& dib) {
  return ppt::Join({ppt::Header(0, 0x7A8, 0xF01F, static_cast<std::uint32_t>(17 + dib.size())), Bytes(17, 0x11), dib});
}

// A 2 x 2 DIB of 24 bits: a 40-byte header, rows of 8 bytes.
Bytes SmallDib(std::uint32_t headerSize = 40, std::uint32_t bitCount = 24, std::uint32_t usedColours = 0,
               std::size_t pixelBytes = 16) {
  // Two 24-bit pixels take 6 bytes and are padded to 8, so two rows need the default 16 bytes. The
  // parameters each spoil one field while the rest stays as it was.
  return ppt::Join({U32({headerSize, 2, 2}), U16({1, static_cast<int>(bitCount)}), U32({0, 0, 0, 0, usedColours, 0}),
                    Bytes(pixelBytes, 0x80)});
}

TEST_F(PptShapes, PicturesComeFromTheStoreAndOnlyWholeBitmapsAreRead) {
  const struct {
    const char* name;
    Bytes dib;
    int index;
    bool placed;
  } cases[] = {
      {"a whole bitmap", SmallDib(), 1, true},
      {"an index beyond the store", SmallDib(), 2, false},
      {"pixels cut short", SmallDib(40, 24, 0, 8), 1, false},
      {"a used-colour count past the table", SmallDib(40, 8, 0xFFFFFFF0u, 16), 1, false},
      {"a header of another size", SmallDib(124, 24, 0, 16), 1, false},
  };
  for (const auto& c : cases) {
    Fresh();
    const Bytes pictures = DibRecord(c.dib);
    // The entry gives the picture's size, a use count of 1 and the offset 0 in the picture stream,
    // where the record starts.
    Bytes entry = ppt::Join({Bytes{6, 6}, Bytes(16, 0x11), U16({0}), U32({static_cast<std::int64_t>(pictures.size()), 1, 0}),
                             Bytes{0, 0, 0, 0}});
    const Bytes store = Container(1035, {Container(0xF000, {Container(0xF001, {Atom(0xF007, entry)})})});
    const Bytes frame = Container(0xF004, {ppt::ShapeAtom(75, kHasType), ppt::Properties({{0x4104, static_cast<std::uint32_t>(c.index)}}),
                                           ppt::ClientAnchor(0, 0, 1152, 576)});
    ppt::Deck deck;
    deck.persist = {
        Container(1000, {ppt::DocumentAtom(), store, Container(4080, {}), Container(4080, {ppt::SlidePersistAtom(2, 256)})}),
        Container(1006, {ppt::SlideAtom(0, 0),
                         Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 1), ppt::TopGroup({frame})})})})};
    const std::string path = m_folder + "/Picture.ppt";
    ppt::WritePresentation(path, deck.Build(), &pictures);
    CPowerPointImporter importer(m_document.get(), path.c_str());
    // A picture that is refused does not fail the import. The slide is still made, without the
    // frame.
    EXPECT_TRUE(importer.Run()) << c.name;
    CMapObject* root = m_document->m_Drawing.GetPage(0)->GetRootGroup();
    EXPECT_EQ(root->GetMemberCount(), c.placed ? 1 : 0) << c.name;
    // The count was tested by a check that does not stop the test, so it is tested again before
    // the first member is read.
    if (c.placed && root->GetMemberCount() == 1) {
      EXPECT_NE(dynamic_cast<CRasterPictureObject*>(root->GetMember(0)), nullptr);
      EXPECT_EQ(root->GetMember(0)->GetTransformCells()->Width.GetValue(), 507) << "1152 master units";
    }
  }
}

// Imports one slide whose picture frame shows store entry 1, a "Pictures"
// stream holding the given records; answers what the slide holds.
int ImportPictureFrame(const std::string& path, CPlexarDoc& document, const Bytes& pictures, CMapObject** placed,
                       const Bytes* shape = nullptr) {
  // The entry's type bytes stay 6 whatever record the caller passes, yet metafiles and JPEGs come
  // through as well. The picture's kind must therefore be taken from its own record.
  const Bytes entry = ppt::Join({Bytes{6, 6}, Bytes(16, 0x11), U16({0}),
                                 U32({static_cast<std::int64_t>(pictures.size()), 1, 0}), Bytes{0, 0, 0, 0}});
  const Bytes store = Container(1035, {Container(0xF000, {Container(0xF001, {Atom(0xF007, entry)})})});
  const Bytes frame = Container(0xF004, {ppt::ShapeAtom(75, kHasType), ppt::Properties({{0x4104, 1}}),
                                         ppt::ClientAnchor(0, 0, 1152, 576)});
  ppt::Deck deck;
  deck.persist = {
      Container(1000, {ppt::DocumentAtom(), store, Container(4080, {}), Container(4080, {ppt::SlidePersistAtom(2, 256)})}),
      Container(1006, {ppt::SlideAtom(0, 0), Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 1),
                                                                                  ppt::TopGroup({shape ? *shape : frame})})})})};
  ppt::WritePresentation(path, deck.Build(), &pictures);
  CPowerPointImporter importer(&document, path.c_str());
  EXPECT_TRUE(importer.Run());
  CMapObject* root = document.m_Drawing.GetPage(0)->GetRootGroup();
  *placed = root->GetMemberCount() > 0 ? root->GetMember(0) : nullptr;
  // The placed member belongs to the document that was passed in, so the pointer ends when the
  // caller makes a fresh one.
  return root->GetMemberCount();
}

TEST_F(PptShapes, AnAnchorWithItsSidesSwappedPlacesThePictureAtItsSize) {
  // Left 1152 and right 0, top 576 and bottom 0: the box of 1152 x 576
  // master units all the same, not a negative size drawn black.
  const Bytes frame = Container(0xF004, {ppt::ShapeAtom(75, kHasType), ppt::Properties({{0x4104, 1}}),
                                         ppt::ClientAnchor(576, 1152, 0, 0)});
  CMapObject* placed = nullptr;
  ASSERT_EQ(ImportPictureFrame(m_folder + "/Swapped.ppt", *m_document, DibRecord(SmallDib()), &placed, &frame), 1);
  ASSERT_NE(dynamic_cast<CRasterPictureObject*>(placed), nullptr);
  const CShapeCellBlock& c = *placed->GetTransformCells();
  // 1152 units give 507 and 576 give 253 once the sides are put in order. The centre is half of
  // each in whole numbers: 253 and 126, not 253.5 and 126.5.
  EXPECT_EQ(c.Width.GetValue(), 507);
  EXPECT_EQ(c.Height.GetValue(), 253);
  EXPECT_EQ(c.OriginX.GetValue(), 253);
  EXPECT_EQ(c.OriginY.GetValue(), 126);
}

// A small recorded metafile: a filled rectangle in a frame of 1 x 1 cm.
std::vector<BYTE> RecordedEmf() {
  const RECT frame{0, 0, 1000, 1000};
  HDC dc = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
  Rectangle(dc, 2, 2, 30, 30);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  // The first call has no buffer and answers the size needed; the second fills the vector. The
  // handle is deleted afterwards, as the test that uses these bytes counts the live handles at its
  // end.
  std::vector<BYTE> bytes(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(emf);
  return bytes;
}

std::vector<BYTE> RecordedWmf() {
  const RECT frame{0, 0, 1000, 1000};
  HDC dc = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
  Rectangle(dc, 2, 2, 30, 30);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  // The same drawing is converted to the older Windows format, again with one call for the size
  // and one for the bytes.
  std::vector<BYTE> bytes(GetWinMetaFileBits(emf, 0, nullptr, MM_ANISOTROPIC, nullptr));
  GetWinMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data(), MM_ANISOTROPIC, nullptr);
  DeleteEnhMetaFile(emf);
  return bytes;
}

Bytes Deflated(const std::vector<BYTE>& data) {
  CMemoryStream packed;
  CZlibCodec codec;
  codec.BeginCompression(6);
  codec.Compress(packed, data.data(), static_cast<std::uint32_t>(data.size()));
  // Compression has to be ended before the size is taken, as the codec may hold back data until
  // then. The stream then stands at its end and must go back to 0 before the read.
  codec.EndCompression();
  const std::uint32_t size = packed.Seek(kPptSeekEnd);
  Bytes out(size);
  packed.Seek(0);
  packed.Read(out.data(), size);
  return out;
}

// A metafile picture record: identifiers, the 34-byte header, the data.
struct MetafileRecord {
  int instance = 0x3D4;
  std::uint32_t unpackedSize = 0;
  std::uint32_t packedSize = 0;
  int compression = 0;
  Bytes data;
  Bytes Build() const {
    // An odd instance such as 0x3D5 stands for two 16-byte identifiers and an even one for a
    // single one. A reader that misses this would start the header 16 bytes off.
    const Bytes ids((instance & 1) != 0 ? 32 : 16, 0x22);
    // Eight words and two bytes make the 34: the unpacked size first, the packed size last of the
    // words, then the compression byte.
    const Bytes header = ppt::Join({U32({unpackedSize, 0, 0, 100, 100, 91440, 91440, packedSize}),
                                    Bytes{static_cast<std::uint8_t>(compression), 0xFE}});
    // The record type is 0xF01A for an enhanced metafile and 0xF01B for a Windows one, which the
    // instance 0x216 selects.
    return ppt::Join({ppt::Header(0, instance, 0xF01A + (instance == 0x216 ? 1 : 0),
                                  static_cast<std::uint32_t>(ids.size() + header.size() + data.size())),
                      ids, header, data});
  }
};

TEST_F(PptShapes, MetafilePicturesAreInflatedToTheirDeclaredSizeBeforeTheyBecomeHandles) {
  const std::vector<BYTE> emf = RecordedEmf();
  const std::vector<BYTE> wmf = RecordedWmf();
  ASSERT_GT(emf.size(), 100u);
  ASSERT_GT(wmf.size(), 18u);
  const Bytes emfPacked = Deflated(emf);
  const Bytes wmfPacked = Deflated(wmf);
  const auto emfSize = static_cast<std::uint32_t>(emf.size());
  const auto emfPackedSize = static_cast<std::uint32_t>(emfPacked.size());
  Bytes damagedEmf = emf;
  // The first byte belongs to the type of the first record, which has to be the header in any
  // enhanced metafile.
  damagedEmf[0] = 0x7F;  // no header record
  const struct {
    const char* name;
    MetafileRecord record;
    bool placed;
  } cases[] = {
      {"an enhanced metafile after one identifier", {0x3D4, emfSize, emfPackedSize, 0, emfPacked}, true},
      {"an enhanced metafile after two identifiers", {0x3D5, emfSize, emfPackedSize, 0, emfPacked}, true},
      {"a Windows metafile becomes an enhanced one",
       {0x216, static_cast<std::uint32_t>(wmf.size()), static_cast<std::uint32_t>(wmfPacked.size()), 0, wmfPacked},
       true},
      {"a metafile stored without compression", {0x3D4, emfSize, emfSize, 0xFE, Bytes(emf.begin(), emf.end())}, true},
      {"an unknown compression", {0x3D4, emfSize, emfPackedSize, 7, emfPacked}, false},
      {"inflating to less than declared", {0x3D4, emfSize + 4, emfPackedSize, 0, emfPacked}, false},
      {"a declared size beyond the ceiling", {0x3D4, 0xFFFFFFF0u, emfPackedSize, 0, emfPacked}, false},
      {"a compressed size beyond the record", {0x3D4, emfSize, emfPackedSize + 1, 0, emfPacked}, false},
      {"data that is no metafile", {0x3D4, emfSize, emfSize, 0xFE, Bytes(damagedEmf.begin(), damagedEmf.end())}, false},
  };
  for (const auto& c : cases) {
    Fresh();
    CMapObject* placed = nullptr;
    EXPECT_EQ(ImportPictureFrame(m_folder + "/Metafile.ppt", *m_document, c.record.Build(), &placed), c.placed ? 1 : 0)
        << c.name;
    if (c.placed) EXPECT_NE(dynamic_cast<CVectorPictureObject*>(placed), nullptr) << c.name;
  }
  // The last case places nothing, and the fresh document before it destroyed the pictures placed
  // earlier. No handle may then be left, so a case that places a picture must not be moved to the
  // end.
  EXPECT_EQ(CountLiveEnhMetaFiles(), 0) << "a refused picture leaves no handle behind";
}

TEST_F(PptShapes, JpegPicturesAreDecodedInMemory) {
  std::vector<BYTE> jpeg;
  // Red, green, blue rows of one colour.
  const BYTE colour[4 * 3] = {30, 120, 220, 30, 120, 220, 30, 120, 220, 30, 120, 220};
  // The callback gives the same row for each line, so the picture is one flat colour. JPEG loss is
  // then small, and a tolerance of 4 is enough below.
  ASSERT_TRUE(EncodeJpeg([&](int) { return colour; }, 4, 3, 3, 95, jpeg));
  const auto jpegRecord = [](const Bytes& body) {
    return ppt::Join({ppt::Header(0, 0x46A, 0xF01D, static_cast<std::uint32_t>(17 + body.size())), Bytes(17, 0x33), body});
  };
  const fs::path cwd = fs::current_path();
  // The working folder is moved to the test's own, so that a temporary file written by the decoder
  // would appear where the last checks look for it.
  fs::current_path(m_folder);
  CMapObject* placed = nullptr;
  EXPECT_EQ(ImportPictureFrame(m_folder + "/Jpeg.ppt", *m_document, jpegRecord(Bytes(jpeg.begin(), jpeg.end())), &placed), 1);
  auto* picture = dynamic_cast<CRasterPictureObject*>(placed);
  ASSERT_NE(picture, nullptr);
  HGLOBAL dib = BitmapToDibEx(picture->m_Bitmap, 0, 32, nullptr);
  ASSERT_NE(dib, nullptr);
  const auto view = ParsePackedDib(GlobalLock(dib), GlobalSize(dib));
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->layout.width, 4);
  // This is the second pixel of the first stored row. Its bytes are blue, green, red, the reverse
  // of the order the encoder was given.
  const BYTE* pixel = view->bits + 4;
  EXPECT_NEAR(pixel[2], 30, 4);
  EXPECT_NEAR(pixel[1], 120, 4);
  EXPECT_NEAR(pixel[0], 220, 4);
  GlobalUnlock(dib);
  GlobalFree(dib);
  Fresh();
  // Half of the bytes keep a valid start but break off in the middle, so the failure comes while
  // decoding and not from the first look at the data.
  Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
  EXPECT_EQ(ImportPictureFrame(m_folder + "/Jpeg.ppt", *m_document, jpegRecord(cut), &placed), 0)
      << "a JPEG that cannot be decoded is skipped";
  fs::current_path(cwd);
  EXPECT_FALSE(fs::exists(m_folder + "/~temp.jpg"));
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "~temp.jpg"));
}

// A one-bit pattern picture: a 40-byte header, two colours and rows of 32
// bits, each row's byte first.
Bytes PatternRecord(const Bytes& rows, int side = 8) {
  Bytes pixels;
  // Bitmap rows are padded to 32 bits, so three zero bytes follow the pattern byte of each row.
  for (std::uint8_t row : rows) pixels.insert(pixels.end(), {row, 0, 0, 0});
  const Bytes dib = ppt::Join({U32({40, side, side}), U16({1, 1}), U32({0, 0, 0, 0, 2, 0}),
                               U32({0x000000, 0xFFFFFF}), pixels});
  return ppt::Join({ppt::Header(0, 0x7A8, 0xF01F, static_cast<std::uint32_t>(17 + dib.size())), Bytes(17, 0x11), dib});
}

TEST_F(PptShapes, AShapesPatternPictureBecomesTheFillPatternItDraws) {
  const WORD* built = GetFillPatternRows(20);
  ASSERT_NE(built, nullptr);
  Bytes builtUpsideDown;
  // A bitmap stores its bottom row first, so the table's rows are written from 7 down to 0. The
  // low byte of each word holds the eight pixels.
  for (int i = 7; i >= 0; --i) builtUpsideDown.push_back(static_cast<std::uint8_t>(built[i] & 0xFF));
  // 0xAA and 0x55 are 10101010 and 01010101, so neighbouring rows are shifted by one pixel.
  const Bytes checker{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  const struct {
    const char* name;
    Bytes pictures;
    int pattern;  // 0: the shape keeps the fill it has without the picture
  } cases[] = {
      {"a pattern of the presentation's table", PatternRecord(checker), 8},
      {"a built-in pattern stored bottom row first", PatternRecord(builtUpsideDown), 20},
      {"rows that match no pattern", PatternRecord({1, 2, 3, 4, 5, 6, 7, 8}), 0},
      {"a 16 x 16 picture", PatternRecord(Bytes(32, 0xAA), 16), 0},
  };
  const Bytes shape = Container(0xF004, {ppt::ShapeAtom(1, kHasType), ppt::Properties({{0x180, 1}, {0x4186, 1}}),
                                         ppt::ClientAnchor(0, 0, 576, 576)});
  CMapObject* placed = nullptr;
  // Eight zero bytes are no picture record, so this import shows the fill the shape has without
  // one. The number is copied out before the document is replaced.
  ASSERT_EQ(ImportPictureFrame(m_folder + "/Pattern.ppt", *m_document, Bytes(8, 0), &placed, &shape), 1);
  const int unchanged = placed->m_FillPattern;
  for (const auto& c : cases) {
    Fresh();
    ASSERT_EQ(ImportPictureFrame(m_folder + "/Pattern.ppt", *m_document, c.pictures, &placed, &shape), 1) << c.name;
    EXPECT_EQ(placed->m_FillPattern, c.pattern != 0 ? c.pattern : unchanged) << c.name;
  }
}

// The export's picture store writes blips that this import reads back.
Bytes BlipBytes(const std::function<void(CBlipStore&, CMemoryStream&)>& add) {
  CBlipStore store;
  CMemoryStream pictures(64, 64);
  add(store, pictures);
  // Seeking to the end answers the size, and the stream must be moved back to 0 before the bytes
  // are read. The store goes away with the function, so the test writes a store entry of its own
  // around the bytes.
  const std::uint32_t size = pictures.Seek(STREAM_SEEK_END_POS);
  Bytes bytes(size);
  pictures.Seek(0);
  pictures.Read(bytes.data(), size);
  return bytes;
}

TEST_F(PptShapes, TheExportsBlipsAreImportedAsTheirPicturesAndPatterns) {
  std::vector<std::uint32_t> pixels(24 * 16, 0x2040C0);
  CRasterPictureObject raster;
  raster.m_Bitmap = MakeTestBitmap(24, 16, pixels.data());
  const Bytes jpeg = BlipBytes([&](CBlipStore& store, CMemoryStream& s) { store.AddPictureBlip(s, &raster, nullptr); });
  // The exported bytes no longer need the bitmap. The handle is deleted and cleared at once, so
  // the picture object is not left with one that has gone.
  DeleteObject(raster.m_Bitmap);
  raster.m_Bitmap = nullptr;
  CMapObject* placed = nullptr;
  ASSERT_EQ(ImportPictureFrame(m_folder + "/OwnJpeg.ppt", *m_document, jpeg, &placed), 1);
  auto* picture = dynamic_cast<CRasterPictureObject*>(placed);
  ASSERT_NE(picture, nullptr);
  BITMAP size{};
  GetObject(picture->m_Bitmap, sizeof size, &size);
  // JPEG changes the colours a little, so the size is compared: the 24 by 16 pixels must come
  // back.
  EXPECT_EQ(size.bmWidth, 24);
  EXPECT_EQ(size.bmHeight, 16);

  Fresh();
  CVectorPictureObject vector;
  vector.m_Metafile = MakeTestMetafile();
  const CRectangle rect(0, 0, 575, 287);
  const Bytes emf = BlipBytes([&](CBlipStore& store, CMemoryStream& s) { store.AddPictureBlip(s, &vector, &rect); });
  DeleteEnhMetaFile(vector.m_Metafile);
  vector.m_Metafile = nullptr;
  ASSERT_EQ(ImportPictureFrame(m_folder + "/OwnEmf.ppt", *m_document, emf, &placed), 1);
  EXPECT_NE(dynamic_cast<CVectorPictureObject*>(placed), nullptr);

  // A built-in pattern as its rows stand in the table.
  Fresh();
  const WORD* rows = GetFillPatternRows(20);
  std::uint8_t bytes[8];
  // Unlike the reversed rows in the test before, these are handed over in table order. Export and
  // import together must lead back to pattern 20.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(rows[i] & 0xFF);
  const Bytes pattern = BlipBytes([&](CBlipStore& store, CMemoryStream& s) { store.AddPatternBlip(s, bytes, 8); });
  const Bytes shape = Container(0xF004, {ppt::ShapeAtom(1, kHasType), ppt::Properties({{0x180, 1}, {0x4186, 1}}),
                                         ppt::ClientAnchor(0, 0, 576, 576)});
  ASSERT_EQ(ImportPictureFrame(m_folder + "/OwnPattern.ppt", *m_document, pattern, &placed, &shape), 1);
  EXPECT_EQ(placed->m_FillPattern, 20);
}

TEST_F(PptShapes, AnEightBitBitmapWithoutAColourCountBringsAPaletteOfItsWholeTable) {
  Bytes table;
  // A colour is stored as blue, green, red and a spare byte, so entry k is blue 255 - k, green 9
  // and red k. Red and blue run in opposite directions, so a swap of the two would show.
  for (int k = 0; k < 256; ++k) table.insert(table.end(), {static_cast<std::uint8_t>(255 - k), 9, static_cast<std::uint8_t>(k), 0});
  // The colour count is the fifth of the six words and is 0, which for 8 bits means the full 256.
  // Two pixels are padded to 4 bytes, so two rows take 8.
  const Bytes dib = ppt::Join({U32({40, 2, 2}), U16({1, 8}), U32({0, 0, 0, 0, 0, 0}), table, Bytes(8, 7)});
  CMapObject* placed = nullptr;
  ASSERT_EQ(ImportPictureFrame(m_folder + "/Palette.ppt", *m_document, DibRecord(dib), &placed), 1);
  auto* picture = dynamic_cast<CRasterPictureObject*>(placed);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->m_Palette, nullptr);
  PALETTEENTRY entries[257] = {};
  // One entry more than expected is asked for. The answer of 256 then shows that the palette does
  // not go on past its table.
  ASSERT_EQ(GetPaletteEntries(picture->m_Palette, 0, 257, entries), 256u);
  for (int k : {0, 7, 255}) {
    EXPECT_EQ(entries[k].peRed, k) << k;
    EXPECT_EQ(entries[k].peGreen, 9) << k;
    EXPECT_EQ(entries[k].peBlue, 255 - k) << k;
  }
}

// A 2 x 1 DIB with a 108-byte header whose pixels are laid out by the
// header's channel masks.
Bytes BitFieldDib(int bitCount, std::uint32_t red, std::uint32_t green, std::uint32_t blue, const Bytes& row) {
  // The header adds up to 108 bytes: 40 as usual, five words with the masks and 48 zero bytes. The
  // 3 after the bit count says that the colours are laid out by masks.
  return ppt::Join({U32({108, 2, 1}), U16({1, bitCount}), U32({3, 0, 2835, 2835, 0, 0}),
                    U32({red, green, blue, 0, 0}), Bytes(36 + 12, 0), row});
}

TEST_F(PptShapes, BitFieldBitmapsShowTheirColoursThroughTheirMasks) {
  const struct {
    const char* name;
    Bytes dib;
    COLORREF left, right;
  } cases[] = {
      {"16 bits, 5-6-5", BitFieldDib(16, 0xF800, 0x07E0, 0x001F, Bytes{0x00, 0xF8, 0xE0, 0x07}), RGB(255, 0, 0),
       RGB(0, 255, 0)},
      {"32 bits, red in the lowest byte", BitFieldDib(32, 0x000000FF, 0x0000FF00, 0x00FF0000, U32({0xFF, 0xFF0000})),
       RGB(255, 0, 0), RGB(0, 0, 255)},
  };
  for (const auto& c : cases) {
    Fresh();
    CMapObject* placed = nullptr;
    ASSERT_EQ(ImportPictureFrame(m_folder + "/Masks.ppt", *m_document, DibRecord(c.dib), &placed), 1) << c.name;
    auto* picture = dynamic_cast<CRasterPictureObject*>(placed);
    ASSERT_NE(picture, nullptr) << c.name;
    HGLOBAL dib = BitmapToDibEx(picture->m_Bitmap, 0, 32, nullptr);
    ASSERT_NE(dib, nullptr) << c.name;
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(dib));
    const auto view = ParsePackedDib(bytes, GlobalSize(dib));
    ASSERT_TRUE(view.has_value()) << c.name;
    ASSERT_EQ(view->layout.bitCount, 32) << c.name;
    const auto pixel = [&](int x) {
      // The picture has a single row, so x alone gives the offset. The bytes are blue, green, red
      // and are passed to RGB in reverse.
      const BYTE* p = view->bits + 4 * x;
      return RGB(p[2], p[1], p[0]);
    };
    EXPECT_EQ(pixel(0), c.left) << c.name;
    EXPECT_EQ(pixel(1), c.right) << c.name;
    GlobalUnlock(dib);
    GlobalFree(dib);
  }
}

// The presentation's only master draws one rectangle; two slides name it.
Bytes DeckWithMasterLogo(int firstFlags) {
  const Bytes logo = Container(0xF004, {ppt::ShapeAtom(1, kHasType), ppt::ClientAnchor(0, 0, 576, 576)});
  ppt::Deck deck;
  deck.persist = {
      Container(1000, {ppt::DocumentAtom(), Container(4080, {ppt::SlidePersistAtom(2, 0x80000000)}),
                       Container(4080, {ppt::SlidePersistAtom(3, 256), ppt::SlidePersistAtom(4, 257)})}),
      Container(1016, {ppt::SlideAtom(0, 0),
                       Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 1), ppt::TopGroup({logo})})})}),
      Container(1006, {ppt::SlideAtom(0x80000000, firstFlags)}),
      Container(1006, {ppt::SlideAtom(0x80000000, 0)})};
  return deck.Build();
}

TEST_F(PptShapes, SlidesOfTheMainMasterCarryItsObjects) {
  const struct {
    int firstFlags;
    int onFirst;
  } cases[] = {{1, 1}, {4, 1}, {0, 0}};
  for (const auto& c : cases) {
    Fresh();
    const std::string path = m_folder + "/Master.ppt";
    ppt::WritePresentation(path, DeckWithMasterLogo(c.firstFlags));
    CPowerPointImporter importer(m_document.get(), path.c_str());
    EXPECT_TRUE(importer.Run());
    ASSERT_EQ(m_document->m_Drawing.GetPageCount(), 2);
    // The document's own first page takes the master's objects when the
    // slide follows the master; a page made for a slide starts with them.
    EXPECT_EQ(m_document->m_Drawing.GetPage(0)->GetRootGroup()->GetMemberCount(), c.onFirst) << c.firstFlags;
    EXPECT_EQ(m_document->m_Drawing.GetPage(1)->GetRootGroup()->GetMemberCount(), 1) << c.firstFlags;
  }
}

// Three masters, each drawing one square of its own size: a second design
// (1 inch, 253 units as anchors truncate), a title master following the
// main master (2 inches, 507) and the main master, the last in the stream
// (3 inches, 761); one slide on each.
Bytes DeckWithThreeMasters() {
  auto master = [](int record, int masterId, int inches) {
    // The square's side is 576 units to the inch, so the three masters can be told apart by width
    // alone. A master that itself names a master also gets flag 1, which makes it follow that one.
    const Bytes square =
        Container(0xF004, {ppt::ShapeAtom(1, kHasType), ppt::ClientAnchor(0, 0, 576 * inches, 576 * inches)});
    return Container(record, {ppt::SlideAtom(masterId, masterId != 0 ? 1 : 0),
                              Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 1), ppt::TopGroup({square})})})});
  };
  // The id does not fit in a signed int and becomes negative. Adding 1 or 2 still gives the bit
  // patterns 0x80000001 and 0x80000002 that the slides name.
  const int mainId = static_cast<int>(0x80000000u);
  ppt::Deck deck;
  deck.persist = {
      Container(1000, {ppt::DocumentAtom(),
                       Container(4080, {ppt::SlidePersistAtom(2, mainId + 2), ppt::SlidePersistAtom(3, mainId + 1),
                                        ppt::SlidePersistAtom(4, mainId)}),
                       Container(4080, {ppt::SlidePersistAtom(5, 256), ppt::SlidePersistAtom(6, 257),
                                        ppt::SlidePersistAtom(7, 258)})}),
      master(1016, 0, 1), master(1006, mainId, 2), master(1016, 0, 3),
      Container(1006, {ppt::SlideAtom(mainId + 2, 1)}), Container(1006, {ppt::SlideAtom(mainId + 1, 1)}),
      Container(1006, {ppt::SlideAtom(mainId, 1)})};
  return deck.Build();
}

TEST_F(PptShapes, EachDesignKeepsItsOwnObjectsAndATitleMasterAddsToTheMainMasters) {
  const std::string path = m_folder + "/Masters.ppt";
  ppt::WritePresentation(path, DeckWithThreeMasters());
  {
    CPowerPointImporter importer(m_document.get(), path.c_str());
    EXPECT_TRUE(importer.Run());
  }
  ASSERT_EQ(m_document->m_Drawing.GetPageCount(), 3);
  // The widths are listed in member order, which is drawing order, so the list shows both which
  // squares are there and which lies under the other.
  auto widths = [this](int page) {
    std::vector<double> found;
    CMapObject* root = m_document->m_Drawing.GetPage(page)->GetRootGroup();
    for (int i = 0; i < root->GetMemberCount(); ++i) found.push_back(root->GetMember(i)->GetTransformCells()->Width.GetValue());
    return found;
  };
  EXPECT_EQ(widths(0), (std::vector<double>{253})) << "the second design's square alone";
  // This slide names the title master, which in turn names the main one. The square of 3 inches,
  // 1728 units or 761, comes first and the one of 2 inches, 1152 units or 507, on top of it.
  EXPECT_EQ(widths(1), (std::vector<double>{761, 507})) << "the main master's square under the title master's";
  EXPECT_EQ(widths(2), (std::vector<double>{761})) << "the main master's square";
}

// A deck of one slide whose notes page (id 300) holds text deep in its
// drawing, as a notes page keeps it in a shape.
Bytes DeckWithNotes(int notesId, const std::u16string& notes) {
  ppt::Deck deck;
  // The third list names the notes pages. The slide atom's third value is the notes id to look for
  // there, 300, and not a persist id, which is 3.
  deck.persist = {
      Container(1000, {ppt::DocumentAtom(), Container(4080, {}), Container(4080, {ppt::SlidePersistAtom(2, 256)}),
                       Container(4080, {ppt::SlidePersistAtom(3, 300)})}),
      Container(1006, {ppt::SlideAtom(0, 0, notesId)}),
      Container(1008, {Atom(1009, ppt::Join({U32({256}), U16({0})})),
                       Container(1036, {Container(0xF002, {Container(0xF004, {Container(0xF00D, {ppt::TextChars(notes)})})})})})};
  return deck.Build();
}

TEST_F(PptShapes, SpeakersNotesBecomeABlackTextBoxAtTheOrigin) {
  const std::string path = m_folder + "/Notes.ppt";
  ppt::WritePresentation(path, DeckWithNotes(300, u"Say hello\rtwice"));
  {
    CPowerPointImporter importer(m_document.get(), path.c_str());
    EXPECT_TRUE(importer.Run());
  }
  CMapObject* root = m_document->m_Drawing.GetPage(0)->GetRootGroup();
  ASSERT_EQ(root->GetMemberCount(), 1);
  auto* box = dynamic_cast<CShapeObject*>(root->GetMember(0));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->m_TextBlock->GetText(), CString("Speakers Notes:\nSay hello\ntwice"));
  const CShapeCellBlock& c = *box->GetTransformCells();
  EXPECT_GT(c.Width.GetValue(), 0);
  EXPECT_GT(c.Height.GetValue(), 0);
  // The origin cells hold the centre, so half the width puts the left edge at 0. The same holds
  // for the height and the top.
  EXPECT_EQ(c.OriginX.GetValue(), c.Width.GetValue() / 2) << "the left edge at the origin";
  EXPECT_EQ(c.OriginY.GetValue(), c.Height.GetValue() / 2);
  // Colours in the text runs are palette indexes, so black has to be looked up in the document
  // before it can be compared.
  const BYTE black = static_cast<BYTE>(m_document->m_Drawing.GetNearestColorIndex(0));
  for (int k = 0; k < box->m_TextBlock->m_Character.GetSize(); ++k)
    EXPECT_EQ(box->m_TextBlock->m_Character[k]->Color.GetValue(), black);

  // An empty note, and a notes id that names no notes page, add nothing.
  for (const auto& [id, text] : {std::pair<int, std::u16string>{300, u""}, {301, u"Lost"}}) {
    Fresh();
    ppt::WritePresentation(path, DeckWithNotes(id, text));
    CPowerPointImporter importer(m_document.get(), path.c_str());
    EXPECT_TRUE(importer.Run());
    // With no text to show, not even the caption line may appear. A missing notes page is no fault
    // either, as the import still succeeds.
    EXPECT_EQ(m_document->m_Drawing.GetPage(0)->GetRootGroup()->GetMemberCount(), 0) << id;
  }
}

}  // namespace
