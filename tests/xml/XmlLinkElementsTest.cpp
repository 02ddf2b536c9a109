// The XML reader's handlers of links, double-click actions, the hyperlink
// and resource tables, picture data, embedded objects and an object's
// rows, against the recording builder.
#include <string>
#include <vector>

#include "tests/xml/XmlReaderFixture.h"

namespace {

// The tests feed small documents to the reader and compare the text records the builder keeps of
// its calls. Where a table or reference counts from one, the record shows the position from zero;
// a value the document leaves out shows as -5.
class XmlLinkElementsTest : public XmlReaderTest {
 protected:
  // content inside one shape of the first page, then the tables after it.
  bool ParseShape(const std::string& content, const std::string& tables = std::string()) {
    return Parse(Document("<Pages><Page><Shapes><Shape Type='Shape' ID='1'>" + content +
                          "</Shape></Shapes></Page></Pages>" + tables));
  }
  // This is a substring search over all warnings gathered so far. A test that parses twice has to
  // clear the text between the parses, or an earlier warning could satisfy a later check.
  bool Warned(const std::string& text) const { return m_Frame.WarningsText().find(text) != std::string::npos; }
};

TEST_F(XmlLinkElementsTest, HyperlinkEntriesHandTheirNumbersKindsAndPagesFromOne) {
  EXPECT_TRUE(Parse(Document(
      "<HyperLinks><HyperlinkEntry IX='1' LinkType='LinkToURL'> http://example.org/a </HyperlinkEntry>"
      "<HyperlinkEntry IX='3' LinkType='LinkToPageObj' PageID='3' ObjID='4' LocalPath='maybe'/>"
      "<HyperlinkEntry LinkType='Bitmap'>x</HyperlinkEntry></HyperLinks>")));
  // A record holds position, kind, page and text. IX 1 becomes 0 and PageID 3 becomes 2, while a
  // missing IX or PageID gives -5. The text loses its surrounding blanks. The unknown type
  // 'Bitmap' falls back to kind 0 but its entry is still handed on.
  EXPECT_EQ(m_Builder.CallsStarting("link entry"),
            (std::vector<std::string>{"link entry 0 2 -5 'http://example.org/a'", "link entry 2 3 2 ''",
                                      "link entry -5 0 -5 'x'"}));
  // The unknown type accounts for the one warning, so LocalPath='maybe' is accepted silently.
  EXPECT_EQ(m_Statistics.warningCount, 1);
  EXPECT_TRUE(Warned("Unknown link type specified. Will use default one (no link)"));
  // The builder is told once that the tables are complete, not once for each entry.
  EXPECT_EQ(m_Builder.CallsStarting("tables read").size(), 1u);
}

TEST_F(XmlLinkElementsTest, AHyperlinkIsAShapesReferenceACharactersSlotAndMisplacedElsewhere) {
  EXPECT_TRUE(ParseShape("<Hyperlink>3</Hyperlink><Text><Character><Hyperlink F='x'>3</Hyperlink></Character></Text>"));
  // Only the shape's link is recorded, at its 0-based position.
  EXPECT_EQ(m_Builder.CallsStarting("link ref"), (std::vector<std::string>{"link ref 2"}));
  EXPECT_EQ(m_Statistics.warningCount, 0);

  m_Builder.calls.clear();
  // The builder now refuses the reference. The range check is its answer: 70000 is still handed
  // over as 69999, and the refusal produces the warning. The empty element is caught earlier and
  // makes no call.
  m_Builder.linkRefResult = false;
  EXPECT_TRUE(ParseShape("<Hyperlink>70000</Hyperlink><Hyperlink/>"));
  EXPECT_TRUE(Warned("HyperLink index out of range. It will be ignored."));
  EXPECT_TRUE(Warned("value inside tag <Hyperlink> not specified"));
  EXPECT_EQ(m_Builder.CallsStarting("link ref"), (std::vector<std::string>{"link ref 69999"}));

  // Counters, warning text and call records are all reset, so that the exact counts below belong
  // to the next parse alone.
  m_Statistics = CXmlImportStatistics();
  m_Frame.ClearWarningsText();
  m_Builder.calls.clear();
  // The Fonts element inside the misplaced Hyperlink is skipped together with its parent, so one
  // warning and one invalid element are counted rather than two.
  EXPECT_TRUE(Parse(Document("<Pages><Page><Hyperlink>1<Fonts/></Hyperlink></Page></Pages>")));
  EXPECT_EQ(m_Frame.WarningsText().find("WARNING: Misplaced tag 'Hyperlink' was found. Will ignore"), 0u);
  EXPECT_EQ(m_Statistics.warningCount, 1);
  EXPECT_EQ(m_Statistics.invalidCount, 1);
  EXPECT_TRUE(m_Builder.CallsStarting("link ref").empty());
  EXPECT_TRUE(m_Builder.CallsStarting("tables read").empty());
}

TEST_F(XmlLinkElementsTest, DoubleClickCodesGoThroughTheirTable) {
  // The format's codes 0 to 6; an empty one is 0, others the new object's.
  std::string content;
  for (const char* code : {"0", "1", "2", "3", "4", "5", "6", "", "-2", "9"})
    content += std::string("<DblClick F='f'>") + code + "</DblClick>";
  EXPECT_TRUE(ParseShape(content));
  // The table is not a plain shift by one: codes 2 and 3 cross over to 4 and 3, and code 6 jumps
  // to 10. The empty code, -2 and 9 all end at 1 without a warning.
  EXPECT_EQ(m_Builder.CallsStarting("double click"),
            (std::vector<std::string>{"double click 1", "double click 2", "double click 4", "double click 3",
                                      "double click 5", "double click 6", "double click 10", "double click 1",
                                      "double click 1", "double click 1"}));
  EXPECT_EQ(m_Statistics.warningCount, 0);
}

TEST_F(XmlLinkElementsTest, ElementsWithoutAPlaceAreMisplacedAndOldIndexTablesAreRead) {
  EXPECT_TRUE(ParseShape("<Remarks>r</Remarks><DataShortcut/><RasterPicture/><VectorPicture/><ActionDblClick/>"
                         "<Prompt>p</Prompt>",
                         "<IndexDecoder><HyperLinks><HyperlinkEntry IX='1' LinkType='None'/></HyperLinks>"
                         "</IndexDecoder>"));
  EXPECT_EQ(m_Statistics.invalidCount, 5);
  // The doubled backslashes are part of the expected text: this message carries a backslash before
  // each apostrophe, unlike the misplaced Hyperlink warning.
  EXPECT_TRUE(Warned("Misplaced tag \\'Remarks\\' found"));
  EXPECT_TRUE(Warned("Old XML version (1.00) detected: read with the rules of the current version"));
  // The table inside IndexDecoder reaches the builder just as one placed directly in the document
  // would, with IX 1 as position 0.
  EXPECT_EQ(m_Builder.CallsStarting("link entry"), (std::vector<std::string>{"link entry 0 0 -5 ''"}));
}

TEST_F(XmlLinkElementsTest, ResourcesBeginByTypeAndTheirDataIsDecodedOrWarnedAbout) {
  // The first Raster holds two groups of four digits, which decode to 3 + 3 = 6 bytes; the line
  // break and blank between them are skipped.
  EXPECT_TRUE(Parse(Document(
      "<Resources><ResData ID='1' Type='RasterPicture'><Raster Format='DIB'>QUJD\n REVG</Raster></ResData>"
      "<ResData Type='VectorPictureMF'><EnhMetaFile/></ResData>"
      "<ResData Type='VectorPictureMF'><EnhMetaFile>QUJD</EnhMetaFile><PICT>x</PICT></ResData>"
      "<ResData Type='Bitmap'><Raster>not base64!</Raster></ResData><ResData/>"
      "<ResData Type='VectorPicture'><VectorObj/></ResData></Resources>")));
  // Each ResData begins a resource, even when its type is unknown or missing, which gives type 0.
  // The PICT and VectorObj elements leave no record and add no warning.
  EXPECT_EQ(m_Builder.calls, (std::vector<std::string>{"new", "register", "resource 1", "raster data 6", "resource 2",
                                                       "resource 2", "metafile data 3", "resource 0", "resource 0",
                                                       "resource 4", "finish"}));
  // The empty metafile is silent; the Raster that is no Base64 and the two
  // unknown types are not.
  EXPECT_EQ(m_Statistics.warningCount, 3);
  EXPECT_TRUE(Warned("WARNING: Invalid resource type: Bitmap.Line: "));
  // A ResData without a Type attribute is reported under the placeholder name (unknown).
  EXPECT_TRUE(Warned("Invalid resource type: (unknown)"));
  EXPECT_TRUE(Warned("Can't create bitmap source (data missing or invalid)"));

  // Data the builder refuses is warned about as missing or invalid.
  m_Builder.calls.clear();
  // The digits in this document are valid Base64, so the warning can come just from the builder's
  // refusal. The old text is cleared because the first parse already produced the same message.
  m_Builder.dataResult = false;
  m_Frame.ClearWarningsText();
  EXPECT_TRUE(Parse(Document("<Resources><ResData Type='VectorPictureMF'><EnhMetaFile>QUJD</EnhMetaFile></ResData>"
                             "</Resources>")));
  EXPECT_TRUE(Warned("Can't create bitmap source (data missing or invalid)"));
}

TEST_F(XmlLinkElementsTest, PicturesNameTheirResourceAndEmbeddedDataIsDecoded) {
  EXPECT_TRUE(ParseShape("<Picture ResID='7'/><Picture ResID='x'/><Picture/>"
                         "<OleData ObjectType='512'>\n  AQID\n  BA==\n</OleData>"));
  // A ResID that is no number reads as 0 and is still handed on; a Picture without the attribute
  // is warned about and makes no call.
  EXPECT_EQ(m_Builder.CallsStarting("resource number"),
            (std::vector<std::string>{"resource number 7", "resource number 0"}));
  // AQID decodes to three bytes and BA== to one, so four arrive. Indentation and line breaks
  // around the digits do not count.
  EXPECT_EQ(m_Builder.CallsStarting("ole data"), (std::vector<std::string>{"ole data 4"}));
  EXPECT_EQ(m_Statistics.warningCount, 1);
  EXPECT_TRUE(Warned("Resource ID not specified. Can not build binary object without one."));

  m_Frame.ClearWarningsText();
  m_Builder.calls.clear();
  EXPECT_TRUE(Parse(Document("<Pages><Page><Shapes><Shape Type='OleObj' ID='1'>\n<OleData/>"
                             "</Shape></Shapes></Page></Pages>")));
  EXPECT_EQ(m_Frame.WarningsText(), "WARNING: Can't create OLE object (data missing or invalid).Line: 4\r\n");
  EXPECT_TRUE(m_Builder.CallsStarting("ole data").empty());
}

TEST_F(XmlLinkElementsTest, RowElementsSelectTheirRowAndHandTheirCells) {
  EXPECT_TRUE(ParseShape(
      "<Actions><Act><Action>3</Action></Act>"
      "<Act IX=' 2 '><Action F='1+1'>4</Action><Menu>Open</Menu><Prompt>Say</Prompt><Checked>true</Checked>"
      "<Disabled>maybe</Disabled></Act><Act IX='x'><Checked> FALSE</Checked></Act></Actions>"
      "<Controls><Control IX='1'><X>1</X><Y>2</Y></Control>"
      "<Control IX='0'><XDyn>5</XDyn><XBehaviour>2</XBehaviour><Comment/></Control>"
      "<Control><Comment>c</Comment></Control></Controls>"
      "<Variables><Variable IX='2'><X F='GPinX'>1</X></Variable></Variables>"
      "<CustomProps><CustomProp><Format>f</Format><Invisible>0</Invisible><Type>1</Type><Label>l</Label>"
      "<Value>v</Value><Prompt>p</Prompt><Verify>1</Verify></CustomProp></CustomProps>"));
  // The blank after "act" keeps the "action row" records out of this list. Row numbers are handed
  // on as written, not lowered by one: ' 2 ' stays 2, 'x' reads as 0, and a missing IX gives
  // 123456789.
  EXPECT_EQ(m_Builder.CallsStarting("act "), (std::vector<std::string>{"act 123456789", "act 2", "act 0"}));
  // A cell with a formula is recorded as value=formula, here 4=1+1. The flags ignore case and
  // surrounding blanks, and 'maybe' counts as 0 without a warning.
  EXPECT_EQ(m_Builder.CallsStarting("action row"),
            (std::vector<std::string>{"action row 3 '' '' 0 0", "action row 4=1+1 'Open' 'Say' 1 0",
                                      "action row 0 '' '' 0 0"}));
  // This prefix matches both the selection and the row, so the list also proves that a row is
  // selected before its cells arrive. A missing Comment shows as a dash, an empty one as two
  // quotes.
  EXPECT_EQ(m_Builder.CallsStarting("control"),
            (std::vector<std::string>{"control 1", "control row 1 2 -5 -5 -5 -5 -", "control 0",
                                      "control row -5 -5 5 -5 2 -5 ''", "control 123456789",
                                      "control row -5 -5 -5 -5 -5 -5 'c'"}));
  // The formula name GPinX from the file arrives as OriginX, so names are translated on reading. Y
  // is absent and gives -5.
  EXPECT_EQ(m_Builder.CallsStarting("variable"),
            (std::vector<std::string>{"variable 2", "variable row 1=OriginX -5"}));
  EXPECT_EQ(m_Statistics.warningCount, 0);
}

}  // namespace
