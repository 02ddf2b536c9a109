// The object level of the XML writer: pages, object elements, sections,
// text runs, links, pictures and embedded objects.
#include "tests/xml/XmlWriterFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "objects/connector/CConnectorObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/oleobject/COleObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/CodePage.h"
#include "tests/support/PictureFixtures.h"
#include "tests/objects/KindRecordSupport.h"
#include "tests/support/ShapeScene.h"
#include "xml/writer/Base64Coder.h"

namespace {

// The Base64 lines of an element's content joined and decoded.
std::vector<unsigned char> DecodeContent(const std::string& element) {
  // The element must be in the writer's multi-line form: content starts after the first tag end
  // that is followed by a line break, and stops at the last line break before the closing tag.
  // Callers make sure the element was found.
  std::string digits;
  const std::size_t open = element.find(">\n");
  const std::size_t close = element.rfind("\n");
  for (char c : element.substr(open + 2, close - open - 2))
    if (c != ' ' && c != '\n') digits += c;
  // Four Base64 digits give at most three bytes, so one byte for each digit is more than enough
  // room. The vector is then cut to the count that Decode returns.
  std::vector<unsigned char> bytes(digits.size());
  CBase64Coder coder;
  bytes.resize(static_cast<std::size_t>(coder.Decode(digits.c_str(), bytes.data())));
  return bytes;
}

}  // namespace

TEST_F(XmlWriterTest, AShapeWithTwoRunsOfOneFaceAGroupAndALineGluedAtItsEnd) {
  // Arial is registered first and so takes entry 1 of the font table. Times New Roman follows as
  // entry 2, which is the number the runs refer to below.
  Drawing().FindOrAddFont("Arial", 0);
  const int times = Drawing().FindOrAddFont("Times New Roman", 0);
  CMapPage* page = AddPage("First");
  auto* shape = Add<CShapeObject>(page, 1);
  shape->m_TextBlock->TheText.SetText("Hello world");
  // The second argument is the position where the run ends, not its length. Ends at 5 and 11 give
  // CharCount 5 and 11 - 5 = 6. The runs share a face but are still written as two Character
  // elements.
  AddRun(shape, 5, times);
  AddRun(shape, 11, times);
  shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 10, 5), true);
  Add<CGroupObject>(page, 2);
  auto* line = Add<CShapeObject>(page, 3);
  line->m_Is2D = 0;
  // Just the end is glued. ConnectEnd therefore names shape 1, while the begin side has no target
  // and its type is written as 0.
  line->m_pGluedEnd = shape;
  auto* guide = Add<CGuideObject>(page, 4, new CGuideObject);
  guide->m_Orientation = 1;
  const std::string xml = Export();
  // Without a view the writer lent the page a context of its own and took
  // it back.
  EXPECT_EQ(page->GetRootGroup()->GetPageContext(), nullptr);

  EXPECT_NE(xml.find("                        <Character IX='1' CharCount='5'>\n"
                     "                            <Size>10</Size>\n"
                     "                            <Color>0</Color>\n"
                     "                            <CharStyle>0</CharStyle>\n"
                     "                            <Font>2</Font>\n"
                     "                            <Language>0</Language>\n"
                     "                        </Character>\n"
                     "                        <Character IX='2' CharCount='6'>\n"),
            std::string::npos);
  EXPECT_NE(xml.find("<TheText>Hello world</TheText>"), std::string::npos);
  EXPECT_NE(xml.find("    <Fonts>\n        <FontEntry IX='1'>Arial</FontEntry>\n"
                     "        <FontEntry IX='2'>Times New Roman</FontEntry>\n    </Fonts>\n"),
            std::string::npos);
  // Guides first, in Services, with their position among all children.
  EXPECT_NE(xml.find("            <Services>\n"
                     "                <ServObj ID='4' SubID='4' Type='Guide'>\n"
                     "                    <LayerInd>0</LayerInd>\n"
                     "                    <Angle>0</Angle>\n"),
            std::string::npos);
  // A group without children still writes its opening and closing tags, on separate lines.
  EXPECT_NE(xml.find("                <Shape ID='2' SubID='2' Type='Group'>\n                </Shape>\n"),
            std::string::npos);
  EXPECT_NE(Element(xml, "<Shape ID='3'", "</ConnectInfo>")
                .find("                    <ConnectInfo>\n"
                      "                        <ConnectEnd>1</ConnectEnd>\n"
                      "                        <ConnectTypeBegin>0</ConnectTypeBegin>\n"),
            std::string::npos);
}

TEST_F(XmlWriterTest, CellsCarryFormulasCompactFormsAndInvalidValues) {
  CMapPage* page = AddPage("");
  auto* shape = Add<CShapeObject>(page, 1);
  shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 10, 5), false);
  // Rows count from zero here and from one in the file, so row 1 is written as IX='2'.
  CGeometryRow* row = shape->m_Sections[0]->GetRow(1);
  row->X.SetScaledReference(&shape->m_Cells.Width, 0.5);
  // The value is set after the reference, and the export is expected to show both: the formula
  // stays when a number is stored.
  row->X.SetDouble(5.0);
  // Y gets a reference but no value. The writer puts out the stored 0 and does not work out a
  // quarter of the height.
  row->Y.SetScaledReference(&shape->m_Cells.Height, 0.25);
  // The ampersand and the apostrophes must be escaped, because the formula is written inside an
  // attribute delimited by apostrophes.
  shape->m_Cells.Angle.SetFormula("90 deg & 'x'");
  shape->m_Cells.Height.SetDouble(3.0);
  // Clearing the validity bit leaves the number in place, so the cell is written with its value 3
  // and an Err attribute beside it.
  shape->m_Cells.Height.ClearStateBits(CellValid);
  const std::string xml = Export();
  EXPECT_NE(xml.find("                            <LineTo IX='2'>\n"
                     "                                <X F='Width*0.500000'>5.0000000000</X>\n"
                     "                                <Y F='Height*0.250000'>0.0000000000</Y>\n"),
            std::string::npos)
      << Element(xml, "<Geom IX='1'>", "</Geom>");
  EXPECT_NE(xml.find("<Height Err='#ERROR!'>3.0000000000</Height>"), std::string::npos);
  EXPECT_NE(xml.find("<Angle F='90 deg &amp; &apos;x&apos;'>0.0000000000</Angle>"), std::string::npos);
  // An element without a base writes the constant alone.
  shape->m_Cells.Angle.SetScaledReference(&shape->m_Cells.Width, 2.0);
  EXPECT_NE(Export().find("<Angle F='2.000000'>"), std::string::npos);
}

TEST_F(XmlWriterTest, ASmartConnectorWritesItsTextButNoGeometry) {
  CMapPage* page = AddPage("");
  auto* smart = Add<CConnectorObject>(page, 1);
  // The flag decides the element type and whether geometry is written. Both connectors get the
  // same rectangle, so the missing Geometries element of the first is due to the flag and not to
  // an empty section.
  smart->m_Smart = 1;
  smart->m_TextBlock->TheText.SetText("label");
  AddRun(smart, 5, 0);
  shape_scene::AddSection(smart, shape_scene::Rectangle(0, 0, 1, 1), false);
  auto* plain = Add<CConnectorObject>(page, 2);
  shape_scene::AddSection(plain, shape_scene::Rectangle(0, 0, 1, 1), false);
  const std::string xml = Export();
  const std::string first = Element(xml, "<Shape ID='1' SubID='1' Type='SmartConnector'>", "</Shape>");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first.find("<TheText>label</TheText>"), std::string::npos);
  EXPECT_EQ(first.find("<Geometries>"), std::string::npos);
  const std::string second = Element(xml, "<Shape ID='2' SubID='2' Type='Shape'>", "</Shape>");
  // The second connector has no text, so the whole Text element is left out.
  EXPECT_EQ(second.find("<Text>"), std::string::npos);
  EXPECT_NE(second.find("<Geometries>"), std::string::npos);
}

TEST_F(XmlWriterTest, LinksAndDoubleClickActionsMakeHyperlinkEntries) {
  CMapPage* first = AddPage("A");
  CMapPage* deleted = AddPage("B");
  CMapPage* last = AddPage("C");
  auto* web = Add<CShapeObject>(first, 1);
  web->m_pHyperlink = new CHyperlink;
  web->m_pHyperlink->m_Kind = 3;
  web->m_pHyperlink->m_Target = "http://example.org/?a=1&b=2";
  // Action 5 is code 4 in the file, the reverse of the reader's table, where 4 becomes 5.
  web->m_DblClickAction = 5;  // its own action: still 4 with the link
  auto* pageLink = Add<CShapeObject>(first, 2);
  pageLink->m_pHyperlink = new CHyperlink;
  pageLink->m_pHyperlink->m_Kind = 4;
  // The link keeps the id of the page, not its position. The position is worked out at export, so
  // page C, third when the link is made, is written as PageID 2 once B is gone.
  pageLink->m_pHyperlink->m_PageId = last->GetPageId();
  auto* goTo = Add<CShapeObject>(first, 3);
  // A double-click action with a target page needs no hyperlink object: it still makes an entry of
  // its own, the third in the table.
  goTo->m_DblClickAction = 9;
  goTo->SetActionTarget(last->GetPageId());
  auto* gone = Add<CShapeObject>(first, 4);
  gone->m_DblClickAction = 9;
  // The id is taken while the page is still in the drawing. After the removal it matches no page,
  // and the entry is written without a PageID.
  gone->SetActionTarget(deleted->GetPageId());
  auto* none = Add<CShapeObject>(first, 5);
  none->m_pHyperlink = new CHyperlink;
  // Kind -1 stands for no link, even with a target text present. The shape gets no Hyperlink
  // element and the table no fifth entry.
  none->m_pHyperlink->m_Kind = -1;
  none->m_pHyperlink->m_Target = "kept text";
  // This action has no code of its own in the file and is written as -2. The reader takes -2 for
  // its default.
  none->m_DblClickAction = 7;
  Drawing().RemovePage(deleted);
  const std::string xml = Export();
  // RemovePage takes the page out of the drawing without destroying it, so the test has to delete
  // it.
  delete deleted;

  EXPECT_NE(Element(xml, "<Shape ID='1'", "</Shape>").find("<Hyperlink>1</Hyperlink>\n                    <DblClick>4</DblClick>"),
            std::string::npos);
  EXPECT_NE(Element(xml, "<Shape ID='5'", "</Shape>").find("<DblClick>-2</DblClick>"), std::string::npos);
  EXPECT_EQ(Element(xml, "<Shape ID='5'", "</Shape>").find("<Hyperlink>"), std::string::npos);
  // Pages by position + 1: the last page is now the second.
  EXPECT_EQ(Element(xml, "<HyperLinks>", "</HyperLinks>"),
            "    <HyperLinks>\n"
            "        <HyperlinkEntry IX='1' LinkType='LinkToURL'>\n"
            "            http://example.org/?a=1&amp;b=2\n"
            "        </HyperlinkEntry>\n"
            "        <HyperlinkEntry IX='2' LinkType='LinkToPageObj' PageID='2'/>\n"
            "        <HyperlinkEntry IX='3' LinkType='LinkToPageObj' PageID='2'/>\n"
            "        <HyperlinkEntry IX='4' LinkType='LinkToPageObj'/>\n"
            "    </HyperLinks>");
}

TEST_F(XmlWriterTest, AFileLinkToAPipeOrAFolderListsNoPages) {
  // mkdtemp replaces the six X characters in place, so the pattern has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/xmllink-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string fifo = folder + "/map.pxd";
  // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
  // here, so a writer that opened the target to look for pages would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  CMapPage* page = AddPage("");
  const std::string targets[] = {fifo, folder};
  // Both links ask for a named page, which gives the writer a reason to look into the target.
  // Neither target is a regular file, so each entry is expected without a PageID.
  for (int i = 0; i < 2; ++i) {
    auto* shape = Add<CShapeObject>(page, i + 1);
    shape->m_pHyperlink = new CHyperlink;
    shape->m_pHyperlink->m_Kind = 1;
    shape->m_pHyperlink->m_Target = targets[i].c_str();
    shape->m_pHyperlink->m_OpenAtPage = 1;
    shape->m_pHyperlink->m_PageName = "Page-1";
  }
  const std::string xml = Export();  // returns: the pipe is never waited on
  EXPECT_NE(xml.find("<HyperlinkEntry IX='1' LinkType='LinkToFile'>"), std::string::npos);
  EXPECT_NE(xml.find("<HyperlinkEntry IX='2' LinkType='LinkToFile'>"), std::string::npos);
  EXPECT_EQ(xml.find("PageID"), std::string::npos);
  // The pipe goes first, because rmdir refuses a folder that is not empty.
  unlink(fifo.c_str());
  rmdir(folder.c_str());
}

TEST_F(XmlWriterTest, RunsAreConvertedByTheirCharacterSets) {
  // The code page belongs to the whole process and must be put back at the end. The checks in this
  // test are EXPECT rather than ASSERT, so a failing one does not skip the restoring line.
  const UINT saved = GetACP();
  SetProcessAnsiCodePage(1252);
  // The same face with two character sets makes two font entries. The Greek one comes first and is
  // written as font 1 with language 161, the value of GREEK_CHARSET.
  const int greek = Drawing().FindOrAddFont("Arial", GREEK_CHARSET);
  const int fallback = Drawing().FindOrAddFont("Arial", DEFAULT_CHARSET);
  CMapPage* page = AddPage("");
  auto* shape = Add<CShapeObject>(page, 1);
  // One byte means different letters by run. E1 and E2 are alpha and beta in the Greek code page
  // and become CE B1 and CE B2 in UTF-8; E9 falls to the default set, code page 1252, and becomes
  // C3 A9.
  shape->m_TextBlock->TheText.SetText("\xE1\xE2 \xE9t\xE9 and more");
  AddRun(shape, 2, greek);
  AddRun(shape, 7, fallback);  // the rest is past the last run: not written
  // The stored colour value is one above the index in the file: 6 is written as 5, and the colour
  // table must contain that entry.
  shape->m_TextBlock->TextBkgnd.SetValue(6);
  const std::string xml = Export();
  EXPECT_NE(xml.find("<TheText>\xCE\xB1\xCE\xB2 \xC3\xA9t\xC3\xA9 </TheText>"), std::string::npos)
      << Element(xml, "<TheText", "</TheText>");
  EXPECT_NE(xml.find("<Font>1</Font>\n                            <Language>161</Language>"), std::string::npos);
  EXPECT_NE(Element(xml, "<Shape ID='1'", "</Shape>").find("<TextBkgnd>5</TextBkgnd>"), std::string::npos);
  EXPECT_NE(xml.find("<ColorEntry IX='5'>"), std::string::npos);
  SetProcessAnsiCodePage(saved);
}

TEST_F(XmlWriterTest, PicturesAndEmbeddedObjectsCarryTheirBytes) {
  CMapPage* page = AddPage("");
  const std::uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  auto* raster = Add<CRasterPictureObject>(page, 1);
  raster->m_Bitmap = MakeTestBitmap(2, 2, pixels);
  auto* vector = Add<CVectorPictureObject>(page, 2);
  vector->m_Metafile = MakeTestMetafile();
  auto* ole = Add<COleObject>(page, 3);
  ole->m_ItemData = {1, 2, 3, 4, 5};
  const std::string xml = Export();

  EXPECT_NE(Element(xml, "<Shape ID='1'", "</Shape>").find("<Picture ResID='1'/>"), std::string::npos);
  EXPECT_NE(Element(xml, "<Shape ID='2'", "</Shape>").find("<Picture ResID='2'/>"), std::string::npos);
  const std::string dib = Element(xml, "<Raster Format='DIB'>", "</Raster>");
  // The data starts directly with the bitmap info header, whose first field is its own size, 40.
  // There is no bitmap file header before it.
  const std::vector<unsigned char> header = DecodeContent(dib);
  ASSERT_GE(header.size(), 40u);
  EXPECT_EQ(header[0], 40);  // BITMAPINFOHEADER
  const std::string emf = Element(xml, "<ResData ID='2' Type='VectorPictureMF'>", "</ResData>");
  const std::vector<unsigned char> bits = DecodeContent(Element(emf, "<EnhMetaFile>", "</EnhMetaFile>"));
  // With a null buffer GetEnhMetaFileBits returns the number of bytes needed, so this compares
  // sizes and not contents.
  EXPECT_EQ(bits.size(), GetEnhMetaFileBits(vector->m_Metafile, 0, nullptr));

  // Exactly the archive's bytes, none of the block's slack.
  CMemFile file;
  {
    // The inner scope matters: the archive's destructor flushes its buffer into the memory file.
    // Measured earlier, the length could fall short.
    CArchive archive(&file, CArchive::store);
    archive.m_pDocument = m_Document.get();
    ole->Serialize(archive, 37);
  }
  const std::string oleData = Element(xml, "<OleData ObjectType='512'>", "</OleData>");
  // DecodeContent searches for markers it expects to find, so an element that is missing must stop
  // the test here.
  ASSERT_FALSE(oleData.empty());
  EXPECT_EQ(DecodeContent(oleData).size(), static_cast<std::size_t>(file.GetLength()));
}

TEST_F(XmlWriterTest, AnEmbeddedObjectKeptAsANestedRecordCarriesItsBytes) {
  CMapPage* page = AddPage("");
  const kind_records::Bytes nested = {0x01, 0x00, 0xFF, 0x7F, 0x42, 0x00, 0x99};
  COleObject source;
  auto* ole = Add<COleObject>(page, 1);
  // The record is put together by hand: the common block of a default object, the length of the
  // nested bytes as a 32-bit number, then the bytes themselves.
  kind_records::LoadNative(*ole, kind_records::Cat({kind_records::NativeCommonBlock(source),
                                                    bytes::ByteBuilder().Int32(static_cast<int>(nested.size())), nested}));
  // The id is set after loading, so it is 1 whatever the common block held.
  ole->m_ObjectId = 1;
  ASSERT_TRUE(ole->HasNestedRecord());
  const std::vector<unsigned char> data = DecodeContent(Element(Export(), "<OleData ObjectType='512'>", "</OleData>"));
  // The size is checked first because the next line steps back from the end by the nested length.
  ASSERT_GE(data.size(), nested.size());
  // The nested bytes must stand unchanged at the very end of the data. Whatever comes before them
  // is not compared.
  EXPECT_TRUE(std::equal(nested.begin(), nested.end(), data.end() - static_cast<std::ptrdiff_t>(nested.size())));
}
