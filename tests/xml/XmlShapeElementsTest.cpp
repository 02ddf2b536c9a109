// The Shape element and the cells of its transform, end points, glue,
// display flags and layer, read against a recording builder.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/xml/XmlReaderFixture.h"

namespace {

// Feeds small XML documents to the reader and compares the text lines a recording builder keeps
// for the calls it receives. ParseShape wraps one Shape in a page; tests that need siblings or
// service objects build the whole document themselves. In the expected lines -5 marks a value that
// was not given, as distinct from a given 0. Calls, statistics and warning text carry over between
// parses within a test, so a test that parses again clears what it checks next, or counts on the
// earlier total.
class XmlShapeElementsTest : public XmlReaderTest {
 protected:
  // One shape element (its attributes and content) on a page.
  bool ParseShape(const std::string& attributes, const std::string& content) {
    return Parse(Document("<Pages><Page><Shapes><Shape " + attributes + ">" + content +
                          "</Shape></Shapes></Page></Pages>"));
  }
};

// Leading blanks are skipped and reading stops at the first non-digit, so '7abc' gives 7. A sign,
// an empty value or a leading letter leaves the id not given and warns once; an absent attribute
// does so in silence. A bad SubID leaves the ID of 4 beside it intact.
TEST_F(XmlShapeElementsTest, IdsAreReadFromTheirLeadingDigits) {
  struct Case {
    const char* id;
    const char* expected;
    int warnings;
  };
  const Case cases[] = {{"ID=' 12\t'", "shape 12 -5 2", 0}, {"ID='7abc'", "shape 7 -5 2", 0},
                        {"ID='-3'", "shape -5 -5 2", 1},   {"ID='+3'", "shape -5 -5 2", 1},
                        {"ID=''", "shape -5 -5 2", 1},     {"", "shape -5 -5 2", 0},
                        {"ID='4' SubID='x2'", "shape 4 -5 2", 1}, {"SubID='2'", "shape -5 2 2", 0}};
  for (const Case& c : cases) {
    m_Builder.calls.clear();
    m_Frame.ClearWarningsText();
    // The expected count is per case: without this reset the fourth case would see 2 warnings
    // instead of 1.
    m_Statistics = CXmlImportStatistics();
    ASSERT_TRUE(ParseShape(std::string(c.id) + " Type='Shape'", ""));
    EXPECT_EQ(m_Builder.CallsStarting("shape"), std::vector<std::string>{c.expected}) << c.id;
    EXPECT_EQ(m_Statistics.warningCount, c.warnings) << c.id;
    if (c.warnings > 0) {
      EXPECT_NE(m_Frame.WarningsText().find("Invalid ID value: must be unsigned integer. Perform next free index"),
                std::string::npos);
    }
  }
}

// A refused shape costs one invalid count however much it contains. Type names are case-sensitive:
// 'Shape' is made, 'shape' refused. Two master attributes together take precedence over Type, so
// the Group row with a library expects a master call; one of them alone is refused.
TEST_F(XmlShapeElementsTest, TypesAndMastersDecideWhatIsMadeAndRefusalsSkipTheSubtree) {
  struct Case {
    const char* attributes;
    const char* made;  // the builder call, or the warning of a refusal
    bool refused;
  };
  const Case cases[] = {
      {"Type='Group'", "shape -5 -5 1", false},
      {"Type='RasterPicture'", "shape -5 -5 3", false},
      {"Type='SmartConnector'", "shape -5 -5 5", false},
      {"Type='OleObj'", "shape -5 -5 6", false},
      {"Type='VectorPictureMF'", "shape -5 -5 7", false},
      {"Type='Group' MasterLibrary='Basic.pxl' MasterName='Box' ID='3'", "master Box Basic.pxl 3", false},
      {"Type='Connector'", "Unknown shape type. Will be ignored", true},
      {"Type='VectorPicture'", "Unknown shape type. Will be ignored", true},
      {"Type='Guide'", "Unknown shape type. Will be ignored", true},
      {"Type='shape'", "Unknown shape type. Will be ignored", true},
      // Without a type nothing is named: the previous object stays as it is.
      {"ID='9'", "Unknown shape type. Will be ignored", true},
      {"MasterName='Box'", "Object or library not specified", true},
      {"MasterLibrary='Basic.pxl'", "Object or library not specified", true},
  };
  for (const Case& c : cases) {
    m_Builder.calls.clear();
    m_Frame.ClearWarningsText();
    m_Statistics = CXmlImportStatistics();
    // The first shape carries a layer and a transform so that a leak out of a refused subtree
    // shows up as a recorded call. The plain second shape adds its own finish call, hence the 2
    // expected for made shapes.
    ASSERT_TRUE(Parse(Document("<Pages><Page><Shapes><Shape " + std::string(c.attributes) +
                               "><LayerInd>2</LayerInd><Transform><Width>1</Width></Transform></Shape>"
                               "<Shape Type='Shape'/></Shapes></Page></Pages>")));
    if (c.refused) {
      EXPECT_EQ(m_Statistics.invalidCount, 1) << c.attributes;
      EXPECT_NE(m_Frame.WarningsText().find(c.made), std::string::npos) << c.attributes;
      EXPECT_TRUE(m_Builder.CallsStarting("transform").empty()) << c.attributes;
      EXPECT_EQ(m_Builder.CallsStarting("layer 2").size(), 0u) << c.attributes;
      // The next sibling is read at the right depth.
      EXPECT_EQ(m_Builder.CallsStarting("shape"), std::vector<std::string>{"shape -5 -5 2"}) << c.attributes;
    } else {
      EXPECT_EQ(m_Statistics.invalidCount, 0) << c.attributes;
      const auto made = std::find(m_Builder.calls.begin(), m_Builder.calls.end(), c.made);
      // made[2] is read below, so two calls must follow the match: a new object is first put on
      // layer 1, then LayerInd moves it to 2.
      ASSERT_LT(made + 2, m_Builder.calls.end()) << c.attributes;
      EXPECT_EQ(made[1], "layer 1") << c.attributes;
      EXPECT_EQ(made[2], "layer 2") << c.attributes;
      EXPECT_EQ(m_Builder.CallsStarting("finish shape").size(), 2u) << c.attributes;
    }
  }
  m_Builder.calls.clear();
  m_Statistics = CXmlImportStatistics();
  // Both attributes are given, so this refusal comes from the builder's failed lookup and not from
  // the attribute check.
  m_Builder.masterFound = false;
  ASSERT_TRUE(ParseShape("MasterLibrary='Basic.pxl' MasterName='Box'", "<Misc/>"));
  EXPECT_EQ(m_Statistics.invalidCount, 1);
  EXPECT_NE(m_Frame.WarningsText().find("Object or library not found"), std::string::npos);
  EXPECT_TRUE(m_Builder.CallsStarting("misc").empty());
}

// Named units scale to tenths of a millimetre: 12.5 becomes 125 for MM and 3175 for IN (12.5 *
// 254). Without a Unit the number passes unscaled. Empty cells differ by kind: Angle, FlipX and
// LocPinX become 0, LocPinY keeps just its formula, and an empty Width leaves the earlier 3 in
// place. A repeated cell replaces value and formula together, so 5 also drops 'Height,2'.
TEST_F(XmlShapeElementsTest, TransformCellsFollowTheirPresentRulesAndUnits) {
  struct Case {
    const char* cells;
    const char* expected;
  };
  // Width Height Angle PinX PinY FlipX FlipY LocPinX LocPinY.
  const Case cases[] = {
      {"", "transform -5 -5 -5 -5 -5 -5 -5 -5 -5"},
      {"<Angle/><FlipX/><LocPinX F='Width*1.0'/><LocPinY F='Height*1.0'/>",
       "transform -5 -5 0 -5 -5 0 -5 0=Width*1.0 -5=Height*1.0"},
      {"<Width>12.5</Width><Height Unit='MM'>12.5</Height><GPinX Unit='IN'>12.5</GPinX>"
       "<GPinY Unit='MMX'>12.5</GPinY>",
       "transform 12.5 125 -5 3175 125 -5 -5 -5 -5"},
      // A code outside the table is the document's unit (millimetres here);
      // the comma ends a number.
      {"<Width Unit='mm'>12.5</Width><Height Unit='M'>1</Height><Angle>1,5</Angle>",
       "transform 125 10000 1 -5 -5 -5 -5 -5 -5"},
      {"<FlipX>1</FlipX><FlipY>0</FlipY><Width>3</Width><Width/>", "transform 3 -5 -5 -5 -5 1 0 -5 -5"},
      {"<Width F='Height,2'>4</Width><Width>5</Width>", "transform 5 -5 -5 -5 -5 -5 -5 -5 -5"},
  };
  for (const Case& c : cases) {
    m_Builder.calls.clear();
    ASSERT_TRUE(ParseShape("Type='Shape'", std::string("<Transform>") + c.cells + "</Transform>"));
    EXPECT_EQ(m_Builder.CallsStarting("transform"), std::vector<std::string>{c.expected}) << c.cells;
  }
}

// One of the two empty connect cells reads as 0 and the other stays not given, while an empty
// BeginY reads as 0 and keeps its formula.
TEST_F(XmlShapeElementsTest, EndPointsGlueMiscAndLayerReachTheirBuilders) {
  ASSERT_TRUE(ParseShape("Type='Shape'",
                         "<ConnectInfo><ConnectBegin>17</ConnectBegin><ConnectEnd/><ConnectTypeEnd/></ConnectInfo>"
                         "<EndPoints><BeginX Unit='CM'>2</BeginX><BeginY F='Width'/><EndX>7</EndX></EndPoints>"
                         "<Misc><ShowShapeHandles>0</ShowShapeHandles><ShowAlignBox>TRUE</ShowAlignBox>"
                         "<ShowText F='1'>yes</ShowText><NonPrinting>1</NonPrinting>"
                         "<ResizeBehaviour>2</ResizeBehaviour></Misc><LayerInd>3</LayerInd>"));
  EXPECT_EQ(m_Builder.CallsStarting("connect"), std::vector<std::string>{"connect 17 -5 -5 0"});
  EXPECT_EQ(m_Builder.CallsStarting("end points"), std::vector<std::string>{"end points 200 0=Width 7 -5"});
  // "yes" is no boolean: ShowText counts as present from its start, 0.
  EXPECT_EQ(m_Builder.CallsStarting("misc"), std::vector<std::string>{"misc 0 -5 1 1 text 0 '1' resize 2"});
  EXPECT_EQ(m_Builder.CallsStarting("layer"), (std::vector<std::string>{"layer 1", "layer 3"}));
  m_Builder.calls.clear();
  // Each LayerInd with a value makes its own call without a range check, so 0 and -2 pass as
  // written; the empty one makes none.
  ASSERT_TRUE(ParseShape("Type='Shape'", "<LayerInd>0</LayerInd><LayerInd>-2</LayerInd><LayerInd/>"));
  EXPECT_EQ(m_Builder.CallsStarting("layer"), (std::vector<std::string>{"layer 1", "layer 0", "layer -2"}));
}

// Three widths are offered: 4 directly under Shape, 9 in the Text's Transform and 2 in the shape's
// own. The single transform call must carry 2.
TEST_F(XmlShapeElementsTest, MisplacedCellsAndTheTextsTransformLeaveTheShapesTransform) {
  ASSERT_TRUE(ParseShape("Type='Shape'",
                         "<Width>4</Width><Text><Transform><Width>9</Width></Transform></Text>"
                         "<Transform><Width>2</Width><BeginX>1</BeginX></Transform>"));
  EXPECT_EQ(m_Statistics.invalidCount, 2);
  EXPECT_EQ(m_Builder.CallsStarting("transform"), std::vector<std::string>{"transform 2 -5 -5 -5 -5 -5 -5 -5 -5"});
}

// An Angle acts as soon as it is read: 1.57 gives vertical, an empty one horizontal. The position
// waits for the element's end, so 'guide at 300 0' follows the description although GPinX precedes
// Desc. A coordinate not given counts as 0.
TEST_F(XmlShapeElementsTest, ServiceObjectsAreGuidesWithADirectionAndAPositionOrRefusedSilently) {
  const std::string services =
      "<Pages><Page><Services>"
      "<ServObj ID='4' Type='Guide'><LayerInd>2</LayerInd><Angle>1.57</Angle>"
      "<GPinX Unit='CM'>3</GPinX><Desc>left</Desc></ServObj>"
      "<ServObj ID='x' Type='Guide'><Angle/><GPinY>8</GPinY></ServObj>"
      "<ServObj ID='6' Type='guide'><Angle>1.57</Angle><Bogus/></ServObj>"
      "<ServObj ID='7'><GPinX>1</GPinX></ServObj>"
      "</Services></Page></Pages>";
  ASSERT_TRUE(Parse(Document(services)));
  std::vector<std::string> guides;
  for (const std::string& call : m_Builder.calls) {
    if (call.compare(0, 5, "guide") == 0 || call == "horizontal" || call == "vertical" ||
        call.compare(0, 5, "layer") == 0 || call.compare(0, 6, "object") == 0)
      guides.push_back(call);
  }
  EXPECT_EQ(guides, (std::vector<std::string>{"guide 4", "layer 1", "layer 2", "vertical", "object description left",
                                              "guide at 300 0", "guide -5", "layer 1", "horizontal",
                                              "guide at 0 8"}));
  // The bad id, and the two refused service objects with nothing of theirs
  // read.
  EXPECT_EQ(m_Statistics.warningCount, 3);
  // Bogus lies inside a refused object, so it must not raise this to 3.
  EXPECT_EQ(m_Statistics.invalidCount, 2);
  EXPECT_NE(m_Frame.WarningsText().find("Unknown service type. Will be ignored."), std::string::npos);
  EXPECT_TRUE(m_Builder.CallsStarting("shape").empty());
}

// Visible and Filled precede the rows in the XML, yet their flags call follows them, because it is
// held until the Geom ends. A Geom with neither cell still sends one. A comma in a formula is
// handed on as a semicolon. A bad row index gives row 0 without a warning, whereas a missing one
// stays not given.
TEST_F(XmlShapeElementsTest, GeometryElementsHandTheirSectionsAndRowsToTheBuilders) {
  ASSERT_TRUE(ParseShape("Type='Shape'",
                         "<Geometries><Geom><Visible> true</Visible><Filled>yes</Filled>"
                         "<Start IX='1'><X Unit='CM'>2.5</X><Y Unit='cm'>2.5</Y></Start>"
                         "<LineTo><X>2.5</X><Y F='Width*0,5'/></LineTo>"
                         "<EllipseTo IX='3'><X>1</X><Y>2</Y><A>3</A><B>4</B></EllipseTo>"
                         "<SplineKnot IX='x'><A>1</A><C>9</C></SplineKnot></Geom>"
                         "<Geom IX='2'/></Geometries>"));
  // "cm" is no unit code: the document's unit (here millimetres) applies.
  const std::vector<std::string> expected = {
      "geom -5",
      "row start 1 250 25",
      "row lineto -5 2.5 -5=Width*0;5",
      "row ellipseto 3 1 2 3 4 -5 -5",
      "row splineknot 0 -5 -5 1 -5",
      "flags 1 0",
      "geom 2",
      "flags -5 -5"};
  std::vector<std::string> calls;
  for (const std::string& call : m_Builder.calls) {
    if (call.compare(0, 4, "geom") == 0 || call.compare(0, 3, "row") == 0 || call.compare(0, 5, "flags") == 0)
      calls.push_back(call);
  }
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(m_Statistics.warningCount, 1);  // C inside a SplineKnot is misplaced
  m_Builder.calls.clear();
  m_Builder.rowResult = false;
  m_Frame.ClearWarningsText();
  ASSERT_TRUE(ParseShape("Type='Shape'", "<Geometries><Geom><Start/><LineTo/><ArcTo/><EllipseTo/><SplineStart/>"
                                         "<SplineKnot/></Geom></Geometries>"));
  for (const char* refusal : {"start", "line", "arc", "ellipse"}) {
    EXPECT_NE(m_Frame.WarningsText().find(std::string("Can not build ") + refusal + " segment here"),
              std::string::npos)
        << refusal;
  }
  // The statistics were not reset: 1 is left from the first parse and 6 are the refused rows. The
  // two spline rows are covered by this sum alone, since the loop looks for four texts.
  EXPECT_EQ(m_Statistics.warningCount, 1 + 6);
}

TEST_F(XmlShapeElementsTest, ASmartConnectorsGeometriesAreRefusedWithTheirWarning) {
  ASSERT_TRUE(ParseShape("Type='SmartConnector'",
                         "<Geometries><Geom><Start><X>1</X></Start></Geom></Geometries>"));
  EXPECT_TRUE(m_Builder.CallsStarting("geom").empty());
  EXPECT_TRUE(m_Builder.CallsStarting("row").empty());
  EXPECT_EQ(m_Statistics.invalidCount, 1);
  EXPECT_NE(m_Frame.WarningsText().find("Smart connector can not have geometries. All geometries will be ignored"),
            std::string::npos);
}

}  // namespace
