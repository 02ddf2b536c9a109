// The text elements, the colour texts and the font table, read against a
// recording builder.
#include <gtest/gtest.h>

#include "tests/xml/XmlReaderFixture.h"

namespace {

// Checks how the reader turns text, colour, font, line, fill, palette, layer and protection
// elements into builder calls. ParseColorText is called directly with its own table, while the
// fixture tests parse whole documents whose colour cells yield values of the same form. Expected
// lines write -5 for a value not given, so an empty cell that counts as present shows as 0
// instead. Calls build up in the fixture during a test, which is why the tests that parse more
// than once clear them in between.
class XmlTextElementsTest : public XmlReaderTest {
 protected:
  bool ParseText(const std::string& content) {
    return Parse(Document("<Pages><Page><Shapes><Shape Type='Shape'><Text>" + content +
                          "</Text></Shape></Shapes></Page></Pages>"));
  }
};

// Red is the lowest byte, so RGB(1,2,3,4) gives 0x030201, its surplus fourth number ignored. A
// number past 255 keeps its low byte: 1000 is 0x3E8, which leaves 0xE8. A bare number sets
// 0x20000000 beside the index, and a final 1 adds 0x40000000, so '5,1' gives 0x60000005. CMYK
// counts 100 as full and 0,0,0,0 as white. RGBA and CMYK fail when a part is missing, and names
// are case-sensitive.
TEST(XmlColorTextTest, ColourTextsGiveTheirFormsOrFail) {
  struct Case {
    const char* text;
    bool parsed;
    unsigned int colour;
  };
  const Case cases[] = {
      {"RGB(255,0,0)", true, 0xFF},        {"RGBA(255,0,0,1)", true, 0x400000FF}, {"RGBA(255,0,0)", false, 0},
      {"RGB(1000,0,0)", true, 0xE8},       {"RGB(10000,0,0)", false, 0},         {"rgb(255,0,0)", false, 0},
      {"5", true, 0x20000005},             {"5,1", true, 0x60000005},            {"0, 1", true, 0x60000000},
      {"5,2", false, 0},                   {"", false, 0},                       {"#FF0000", false, 0},
      {"1.5", false, 0},                   {"RGB(1,2,3,4)", true, 0x030201},     {"CMYK(0,0,0,0)", true, 0xFFFFFF},
      {"CMYK(0,100,100,0)", true, 0x0000FF}, {"CMYKA(0,0,0,100,1)", true, 0x40000000}, {"CMYK(0,0,0)", false, 0},
      {"RGBXYZ(1,2,3)", false, 0},         {"X(1)", false, 0},                   {"RGB(1,2,)", false, 0},
  };
  for (const Case& c : cases) {
    unsigned int colour = 0;
    EXPECT_EQ(ParseColorText(c.text, colour), c.parsed) << c.text;
    EXPECT_EQ(colour, c.colour) << c.text;
  }
}

// Each Paragraph or Character element makes its own run, even an empty one, and a missing
// CharCount is handed on as 0. A formula travels with its value, the comma turned into a
// semicolon, so HAlign arrives as 2=Width;1. RGB(0,0,255) shows as 0xff0000 because blue is the
// highest byte.
TEST_F(XmlTextElementsTest, RunsEndWhereTheirCharCountsAddUpAndGroupsHandOnTheirSlots) {
  ASSERT_TRUE(ParseText(
      "<Paragraph/>"
      "<Paragraph CharCount='4'><HAlign F='Width,1'>2</HAlign><LeftInd>1.5</LeftInd><FirstInd>3</FirstInd></Paragraph>"
      "<Character CharCount='5'><Size></Size><Font>2</Font><Language>161</Language></Character>"
      "<Character CharCount='7'><Color>RGB(0,0,255)</Color><Spacing>1.5</Spacing></Character>"
      "<Character/>"
      "<TextBlock><VAlign>2</VAlign><TextBkgnd>0, 1</TextBkgnd></TextBlock>"
      "<TextBlock><TextBkgnd>3</TextBkgnd></TextBlock>"
      "<TheText F='Width'>h\xC3\xA9llo</TheText>"));
  EXPECT_EQ(m_Builder.CallsStarting("para count"), (std::vector<std::string>{"para count 0", "para count 4"}));
  EXPECT_EQ(m_Builder.CallsStarting("char count"),
            (std::vector<std::string>{"char count 5", "char count 7", "char count 0"}));
  // An absent alignment is 0, absent indents not given; each indent is
  // handed on by its name (left, right, first-line here).
  EXPECT_EQ(m_Builder.CallsStarting("paragraph"),
            (std::vector<std::string>{"paragraph 0 -5 -5 -5", "paragraph 2=Width;1 1.5 -5 3"}));
  // Font, size, colour, style: an empty Size is present with 0; a Spacing
  // alone gives no style.
  EXPECT_EQ(m_Builder.CallsStarting("character"),
            (std::vector<std::string>{"character 2 0 -5 colour -5 charset 161",
                                      "character -5 -5 -5 colour 0xff0000 charset -5",
                                      "character -5 -5 -5 colour -5 charset -5"}));
  // The background is not handed on as ParseColorText gives it: '0, 1' parses to 0x60000000 but
  // arrives as 0x20000000, and 3 arrives with index 4, one higher.
  EXPECT_EQ(m_Builder.CallsStarting("text block"),
            (std::vector<std::string>{"text block 2 -5 -5 background 0x20000000 -5 -5",
                                      "text block -5 -5 -5 background 0x20000004 -5 -5"}));
  EXPECT_EQ(m_Builder.CallsStarting("text formula"), std::vector<std::string>{"text formula Width"});
  EXPECT_EQ(m_Builder.CallsStarting("the text"), std::vector<std::string>{"the text h\xC3\xA9llo"});
  EXPECT_EQ(m_Statistics.warningCount, 0);
}

TEST_F(XmlTextElementsTest, BadColoursAreWarnedOfAndMisplacedTextIsSkipped) {
  ASSERT_TRUE(ParseText("<Character><Color>rgb(1,2,3)</Color></Character><TextBlock><TextBkgnd/></TextBlock>"
                        "<TextBlock><TheText>x</TheText></TextBlock>"));
  EXPECT_NE(m_Frame.WarningsText().find("value inside tag <Color> not specified"), std::string::npos);
  EXPECT_NE(m_Frame.WarningsText().find("value inside tag <TextBkgnd> not specified"), std::string::npos);
  // The colour keeps the value its slot was made with, and is present.
  EXPECT_EQ(m_Builder.CallsStarting("character"), std::vector<std::string>{"character -5 -5 -5 colour 0 charset -5"});
  EXPECT_TRUE(m_Builder.CallsStarting("the text").empty());

  m_Builder.calls.clear();
  // Text outside a shape has no object to belong to, so nothing of it may reach the builder.
  ASSERT_TRUE(Parse(Document("<Text><TheText>x</TheText></Text>")));
  EXPECT_TRUE(m_Builder.CallsStarting("the text").empty());
}

// Blanks around a name are trimmed and those inside it kept. A missing IX gives index 0, unlike a
// palette entry, which counts on. The empty entry 4 makes no font call, but 'tables read' still
// comes once.
TEST_F(XmlTextElementsTest, TheFontTableHandsOnItsEntriesAndAnEmptyOneIsWarnedOf) {
  ASSERT_TRUE(Parse(Document("<Fonts><FontEntry IX='1'> Arial </FontEntry><FontEntry IX='3'>Symbol</FontEntry>"
                             "<FontEntry IX='4'/><FontEntry>Courier New</FontEntry></Fonts>")));
  EXPECT_EQ(m_Builder.CallsStarting("font"),
            (std::vector<std::string>{"font 1 Arial", "font 3 Symbol", "font 0 Courier New"}));
  EXPECT_EQ(m_Builder.CallsStarting("tables read"), std::vector<std::string>{"tables read"});
  EXPECT_NE(m_Frame.WarningsText().find("value inside tag <FontEntry> not specified"), std::string::npos);
}

}  // namespace

namespace {

class XmlFormatElementsTest : public XmlReaderTest {};

// A colour that cannot be read is present with 0 and warned of, as the shadow's 'x' shows.
// LineWeight and LineColor go into both the line call and the pen call; without a LinePen just the
// line call is made.
TEST_F(XmlFormatElementsTest, LineAndFillCellsFollowTheirRules) {
  ASSERT_TRUE(Parse(Document(
      "<Pages><Page><Shapes><Shape Type='Shape'>"
      "<LineProperties><LineBegin>1</LineBegin><LineEndSize>3</LineEndSize></LineProperties>"
      "<LineProperties><LinePen><LineWeight/><LineColor>RGB(1,2,3)</LineColor></LinePen></LineProperties>"
      "<FillFormat><Fill><Color F='2'>4</Color><Pattern/><PatColor>5</PatColor></Fill>"
      "<Shadow><PatColor>x</PatColor></Shadow></FillFormat>"
      "</Shape></Shapes></Page></Pages>")));
  // A LineProperties without a LinePen; an empty LineWeight is warned of
  // and present with 0.
  EXPECT_EQ(m_Builder.CallsStarting("line"),
            (std::vector<std::string>{"line -5 -5 -5 1 -5 3", "line -5 0 0x30201 -5 -5 -5"}));
  EXPECT_EQ(m_Builder.CallsStarting("pen"), std::vector<std::string>{"pen -5 0 0x30201"});
  // Pattern colour, pattern (an empty one silently 0), colour and its
  // formula.
  EXPECT_EQ(m_Builder.CallsStarting("fill"), std::vector<std::string>{"fill 0x20000005 0 0x20000004=2"});
  EXPECT_EQ(m_Builder.CallsStarting("shadow"), std::vector<std::string>{"shadow 0 -5 -5"});
  EXPECT_EQ(m_Statistics.warningCount, 2);
  EXPECT_NE(m_Frame.WarningsText().find("value inside tag <LineWeight> not specified"), std::string::npos);
  EXPECT_NE(m_Frame.WarningsText().find("value inside tag <PatColor> not specified"), std::string::npos);
}

// Positions start at 1 and go on from an explicit index: after IX='0' the next entry lands on 1 a
// second time. Index 256 and the bare colour '5' make no palette call. Layer 11 is dropped
// together with its name, and a layer's colour is handed on before its name although the XML has
// them the other way round.
TEST_F(XmlFormatElementsTest, PaletteEntriesCountTheirPositionsAndLayersCheckTheirAttributes) {
  ASSERT_TRUE(Parse(Document(
      "<ColorPalette><ColorEntry>RGB(1,0,0)</ColorEntry><ColorEntry>RGB(2,0,0)</ColorEntry>"
      "<ColorEntry IX='0'>RGB(3,0,0)</ColorEntry><ColorEntry>RGB(4,0,0)</ColorEntry>"
      "<ColorEntry IX='256'>RGB(5,0,0)</ColorEntry><ColorEntry IX='7'>5</ColorEntry></ColorPalette>"
      "<Layers><Layer IX='11' Visible='0'><LayerName>Gone</LayerName></Layer>"
      "<Layer IX='2' Visible='maybe' Locked='1'><LayerName>Notes</LayerName><Color>RGB(9,8,7)</Color></Layer>"
      "<Layer Visible='1'/><Layer IX='0'/></Layers>")));
  EXPECT_EQ(m_Builder.CallsStarting("palette"),
            (std::vector<std::string>{"palette 1 0x1", "palette 2 0x2", "palette 0 0x3", "palette 1 0x4"}));
  EXPECT_EQ(m_Builder.CallsStarting("layer"),
            (std::vector<std::string>{"layer 2 1 1 -5", "layer colour 0x70809", "layer name Notes", "layer 1 0 1 -5"}));
  const std::string& warnings = m_Frame.WarningsText();
  for (const char* warning : {"Use of invalid color format", "Invalid layer number. Ignore this layer",
                              "Invalid attribute value [Visible]. Used default",
                              "Layer index not specified"})
    EXPECT_NE(warnings.find(warning), std::string::npos) << warning;
}

}  // namespace

namespace {

class XmlProtectionElementsTest : public XmlReaderTest {};

// The word is handed over once for the whole Protection element, not lock by lock, and an element
// without locks still sends 0 instead of staying silent. TRUE and true both count while FALSE adds
// nothing, so the first case sums two locks to 17.
TEST_F(XmlProtectionElementsTest, LocksSumToTheWordThatReplacesTheObjects) {
  struct Case {
    const char* content;
    int word;
  };
  const Case cases[] = {
      {"<LockWidth>TRUE</LockWidth><LockHeight>FALSE</LockHeight><LockRotate>true</LockRotate>", 17},
      {"<LockDelete>TRUE</LockDelete>", 32},
      {"", 0},
      {"<LockAspect>1 </LockAspect><LockCalcWH>1</LockCalcWH><LockFlipY>TRUE</LockFlipY>", 0x2800},
  };
  for (const Case& c : cases) {
    m_Builder.calls.clear();
    ASSERT_TRUE(Parse(Document("<Pages><Page><Shapes><Shape Type='Shape'><Protection>" + std::string(c.content) +
                               "</Protection></Shape></Shapes></Page></Pages>")));
    EXPECT_EQ(m_Builder.CallsStarting("protection"), std::vector<std::string>{"protection " + std::to_string(c.word)})
        << c.content;
  }
  // A lock outside Protection is misplaced.
  m_Builder.calls.clear();
  ASSERT_TRUE(Parse(Document("<Pages><Page><Shapes><Shape Type='Shape'><LockWidth>TRUE</LockWidth>"
                             "</Shape></Shapes></Page></Pages>")));
  EXPECT_TRUE(m_Builder.CallsStarting("protection").empty());
}

}  // namespace
