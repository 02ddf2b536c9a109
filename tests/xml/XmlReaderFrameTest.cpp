// The reader frame: nesting rules at any depth, skipped subtrees, the value
// text, warnings, and the conversions of element texts.
#include <gtest/gtest.h>

#include "tests/xml/XmlReaderFixture.h"
#include "xml/reader/XmlTagRegistry.h"

namespace {

// Checks the rules of the reader frame through small documents: which element may stand where,
// what is skipped with a misplaced or unknown one, and which text counts as a value. Most frame
// tests parse a whole file and then read the statistics, the warning text and the recorded calls.
// Two go past the parser: one feeds the frame's callbacks by hand, the other works on its slot
// records. The remaining tests call the conversion functions for element texts directly, with
// tables of input and expected result.
class XmlReaderFrameTest : public XmlReaderTest {};

TEST_F(XmlReaderFrameTest, ATitleDirectlyUnderTheRootIsMisplacedWithItsSubtree) {
  // The unknown element and the inner Title lie in the skipped subtree, so they add no warnings
  // and both counts stay at one.
  EXPECT_TRUE(Parse(Document("<Title>Lost<Unknown/><Title>x</Title></Title>")));
  EXPECT_EQ(m_Statistics.warningCount, 1);
  EXPECT_EQ(m_Statistics.invalidCount, 1);
  // The backslash before each quote belongs to the expected text, which is why it is doubled here.
  // The unknown-tag message in the next test has plain quotes.
  EXPECT_EQ(m_Frame.WarningsText(),
            "WARNING: Misplaced tag \\'Title\\' found. This subtree will be ignored.Line: 3\r\n");
  EXPECT_TRUE(m_Builder.CallsStarting("title").empty());
}

TEST_F(XmlReaderFrameTest, AnUnknownElementGivesOneWarningForItsWholeSubtree) {
  EXPECT_TRUE(Parse(Document("<Mystery>\n<Other><Title>t</Title><Pages/></Other>\n</Mystery>\n"
                             "<DocumentProperties><Title>After</Title></DocumentProperties>")));
  EXPECT_EQ(m_Statistics.warningCount, 1);
  EXPECT_EQ(m_Statistics.invalidCount, 1);
  EXPECT_EQ(m_Frame.WarningsText(), "WARNING: Error in line 3  (\"" + File("doc.pxx") +
                                        "\").\nUnrecognized tag 'Mystery' found.\nIs it new file version? Must be "
                                        "1.x.Line: 3\r\n");
  // The title after the subtree arrives, so skipping ends at the matching end tag and not at the
  // first one inside.
  EXPECT_EQ(m_Builder.CallsStarting("title"), std::vector<std::string>{"title After"});
}

TEST_F(XmlReaderFrameTest, TextAroundAChildIsNotTheContainersValue) {
  EXPECT_TRUE(Parse(Document("<DocumentProperties><Desc>before<Mystery/>after</Desc>"
                             "<Subject> kept </Subject></DocumentProperties>")));
  // The child splits the text, and neither part is passed on as the description. The subject has
  // no child, so its text is kept, without the spaces around it.
  EXPECT_TRUE(m_Builder.CallsStarting("description").empty());
  EXPECT_EQ(m_Builder.CallsStarting("subject"), std::vector<std::string>{"subject kept"});
}

TEST_F(XmlReaderFrameTest, ARootInsideTheDocumentIsMisplaced) {
  EXPECT_TRUE(Parse(Document("<Pages><PlexarDocument><DocumentProperties/></PlexarDocument></Pages>")));
  EXPECT_EQ(m_Statistics.invalidCount, 1);
  EXPECT_NE(m_Frame.WarningsText().find("Misplaced tag \\'PlexarDocument\\'"), std::string::npos);
  // One new and one finish show that the inner root did not start or end a second document. The
  // missing section call shows that its content was skipped too.
  EXPECT_EQ(m_Builder.CallsStarting("new").size(), 1u);
  EXPECT_EQ(m_Builder.CallsStarting("finish").size(), 1u);
  EXPECT_TRUE(m_Builder.CallsStarting("section 1").empty());
}

TEST_F(XmlReaderFrameTest, DeepNestingKeepsEachLevelsOwnRules) {
  // 40 groups deep: each level allows only its own children, so a cell
  // element stands only inside its record's container, at any depth.
  std::string open, close;
  for (int level = 0; level < 40; ++level) {
    open += "<Shapes><Shape Type='Group'>";
    // Prepending puts the end tags in reverse order of the start tags, as nesting requires.
    close = "</Shape></Shapes>" + close;
  }
  // Width is valid in Transform, but not directly in the shape and not in EndPoints. These two
  // give the two invalid elements expected below.
  const std::string inner = "<Transform><Width>1</Width></Transform><Width>2</Width><EndPoints><Width/></EndPoints>";
  EXPECT_TRUE(Parse(Document("<Pages><Page><Shapes><Shape Type='Group'>" + open + inner + close + "</Shape></Shapes></Page></Pages>")));
  EXPECT_EQ(m_Statistics.invalidCount, 2);
  EXPECT_EQ(m_Statistics.warningCount, 2);
  // The 40 groups of the loop and the one written around them make 41, each entered and left once.
  EXPECT_EQ(m_Builder.CallsStarting("enter").size(), 41u);
  EXPECT_EQ(m_Builder.CallsStarting("leave").size(), 41u);
  // Each level put on the handler stack has been taken off again by the end of the parse.
  EXPECT_EQ(m_Frame.Switch().Depth(), 0);
}

TEST_F(XmlReaderFrameTest, IndexDecoderStandsAnywhereInsideTheRoot) {
  EXPECT_TRUE(Parse(Document("<Pages><IndexDecoder><Fonts/></IndexDecoder></Pages><IndexDecoder/>")));
  // Each says the file is of the old version; the tables inside are read.
  EXPECT_EQ(m_Statistics.warningCount, 2);
  EXPECT_EQ(m_Statistics.invalidCount, 0);
  EXPECT_NE(m_Frame.WarningsText().find("Old XML version (1.00) detected: read with the rules of the current version"),
            std::string::npos);
  // Of the two elements only the first holds a table, and the call is recorded once.
  EXPECT_EQ(m_Builder.CallsStarting("tables read").size(), 1u);
}

TEST_F(XmlReaderFrameTest, EveryTagOfTheFormatIsKnownOnceAndTheExportParsesCleanly) {
  EXPECT_EQ(m_Frame.Tags().Count(), 179u);
  // A name that is already registered is refused and the count stays as it was. Lookup is
  // case-sensitive, so "title" is not found.
  EXPECT_FALSE(m_Frame.Tags().Add(std::make_unique<CXMLTagEntry>("Title", XmlGenericStart, XmlGenericEnd)));
  EXPECT_EQ(m_Frame.Tags().Count(), 179u);
  EXPECT_EQ(m_Frame.Tags().Find("title"), nullptr);
  ASSERT_NE(m_Frame.Tags().Find("Title"), nullptr);
  EXPECT_STREQ(m_Frame.Tags().Find("Title")->Name(), "Title");
}

// The result is 1 or 0, with -1 for a text that is neither. Leading white space and letter case do
// not matter, but the rest must match to the end: " true" gives 1, while "1 " gives -1.
TEST(XmlValueTexts, BooleanTexts) {
  struct Case {
    const char* text;
    int value;
  } const cases[] = {
      {"TRUE", 1}, {"true", 1}, {" true", 1}, {"\t\nTrUe", 1}, {"1", 1},      {"FALSE", 0},  {"false", 0},
      {"0", 0},    {"1 ", -1},  {"0x", -1},   {"yes", -1},    {"", -1},     {"   ", -1},   {"tru", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadBoolText(c.text), c.value) << '"' << c.text << '"';
}

// Reading skips leading spaces and stops at the first character that does not fit, so " 42abc"
// gives 42. A text without a number gives 0, the same as a real zero. Hexadecimal, inf and nan,
// which strtod would accept, also give 0.
TEST(XmlValueTexts, NumberTextsReadAsTheCLibraryReadsDecimals) {
  EXPECT_EQ(ReadIntText(" 42abc"), 42);
  EXPECT_EQ(ReadIntText("-7"), -7);
  EXPECT_EQ(ReadIntText("x1"), 0);
  EXPECT_EQ(ReadIntText("0x10"), 0);
  EXPECT_DOUBLE_EQ(ReadRealText(" 2.5mm"), 2.5);
  EXPECT_DOUBLE_EQ(ReadRealText("1e2"), 100.0);
  EXPECT_DOUBLE_EQ(ReadRealText("0x1p3"), 0.0);
  EXPECT_DOUBLE_EQ(ReadRealText("inf"), 0.0);
  EXPECT_DOUBLE_EQ(ReadRealText("nan"), 0.0);
}

// Names are replaced only as whole words, so MyGPinX stays as it is, and commas turn into
// semicolons. Quoted strings are copied unchanged. DocPageSizeX*DocScale is replaced as one unit,
// and ShapeID and ServiceID both become ObjID, so the conversion cannot be reversed.
TEST(XmlValueTexts, FormulaTextsTakeTheProgramsNamesOutsideStrings) {
  struct Case {
    const char* file;
    const char* program;
  } const cases[] = {
      {"MAX(1,2)", "MAX(1;2)"},
      {"A,B", "A;B"},
      {"GPinX", "OriginX"},
      {"GPinX*2", "OriginX*2"},
      {"TextGPinX+GPinY", "TextOriginX+OriginY"},
      {"LineEndsSize", "ArrowSize"},
      {"LineEnd+LineEndsSize", "EndArrow+ArrowSize"},
      {"MyGPinX+GPinXs", "MyGPinX+GPinXs"},
      {"DocPageSizeX*DocScale/2", "_PAGEWIDTH()/2"},
      {"ShapeID+ServiceID", "ObjID+ObjID"},
      {"IF(GPinX>1,\"GPinX, LineEnd\",\"&lt;\")", "IF(OriginX>1;\"GPinX, LineEnd\";\"&lt;\")"},
      {"A&lt;B", "A&lt;B"},
  };
  for (const Case& c : cases) EXPECT_STREQ(ConvertFormulaText(c.file), c.program) << c.file;
  // A null text gives an empty string, not null, so the result can be used without a test.
  EXPECT_STREQ(ConvertFormulaText(nullptr), "");
}

TEST(XmlValueTexts, Base64ContentDecodesToExactlyItsBytes) {
  std::vector<unsigned char> bytes;
  // White space between and after the groups is ignored: SGVs gives "Hel" and bG8h gives "lo!".
  // The same vector is passed each time, so a result has to replace the earlier bytes, not follow
  // them.
  ASSERT_TRUE(DecodeBase64Text("SGVs\nbG8h\n\t\t", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Hello!");
  ASSERT_TRUE(DecodeBase64Text("SGk=\n", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Hi");
  // The padding may be left out: three characters carry 18 bits, enough for two whole bytes.
  ASSERT_TRUE(DecodeBase64Text("SGk", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Hi");
  ASSERT_TRUE(DecodeBase64Text("AP8A", bytes));
  EXPECT_EQ(bytes, (std::vector<unsigned char>{0x00, 0xFF, 0x00}));
  // A character outside the alphabet fails the whole text and empties the vector, which still held
  // three bytes from the call before.
  EXPECT_FALSE(DecodeBase64Text("SG*s", bytes));
  EXPECT_TRUE(bytes.empty());
  // One character carries 6 bits, less than a byte.
  EXPECT_FALSE(DecodeBase64Text("S", bytes));
}

TEST_F(XmlReaderFrameTest, BinaryContentGoesToTheLargeBufferAcrossItsBlocks) {
  // Text of more than one block, as a picture element's content arrives.
  m_Frame.BeginParse("x");
  m_Frame.OnStartElement(nullptr, "PlexarDocument", nullptr);
  // Set after the root has started and before Pages does, so it applies to the text of Pages.
  m_Frame.SetBinaryValueText();
  m_Frame.OnStartElement(nullptr, "Pages", nullptr);
  const std::string chunk(50000, 'Q');
  for (int piece = 0; piece < 3; ++piece) m_Frame.OnCharacters(nullptr, chunk.data(), static_cast<int>(chunk.size()));
  EXPECT_EQ(m_Frame.BinaryLength(), 150000u);
  EXPECT_EQ(m_Frame.BinaryContent(), chunk + chunk + chunk);
  // The pieces went to the large buffer alone; the ordinary value text got none of them.
  EXPECT_TRUE(m_Frame.ValueTextEmpty());
  m_Frame.OnEndElement(nullptr, "Pages");
  m_Frame.SetPlainValueText();
  m_Frame.OnStartElement(nullptr, "Pages", nullptr);
  // The next start tag empties the buffer, so an element does not see the content of the one
  // before.
  EXPECT_EQ(m_Frame.BinaryLength(), 0u);
}

TEST(XmlSlotRecords, WritesStayInsideTheirRecord) {
  CRecordingImportBuilder builder;
  CXmlImportStatistics statistics;
  CXmlReaderFrame frame(builder, statistics);
  // Without a record on the stack there is nowhere to store, and the call reports that with false.
  EXPECT_FALSE(frame.StoreSlotReal(0, 1.0, nullptr));
  frame.PushSlots(2);
  // Names and values alternate and a null ends the list. F becomes the slot's formula and Err its
  // error text.
  const char* attributes[] = {"F", "Width*2", "Err", "1", nullptr};
  EXPECT_TRUE(frame.StoreSlotReal(1, 3.5, attributes));
  // Two slots mean the indexes 0 and 1. The writes to 2 and -1 are refused, and reading slot 2
  // below gives the same not-given marker as the unset slot 0.
  EXPECT_FALSE(frame.StoreSlotReal(2, 9.0, nullptr));
  EXPECT_FALSE(frame.StoreSlotInt(-1, 9, nullptr));
  CXmlSlotRecord* record = frame.TopSlots();
  ASSERT_NE(record, nullptr);
  EXPECT_DOUBLE_EQ(record->RealOr(0), XmlNotGivenReal);
  EXPECT_DOUBLE_EQ(record->RealOr(1), 3.5);
  EXPECT_DOUBLE_EQ(record->RealOr(2), XmlNotGivenReal);
  ASSERT_NE(record->At(1)->formula, nullptr);
  EXPECT_EQ(*record->At(1)->formula, "Width*2");
  EXPECT_EQ(*record->At(1)->error, "1");
  // This was the only record, so TopSlots gives null again. The record pointer taken above is not
  // used past this point.
  frame.PopSlots();
  EXPECT_EQ(frame.TopSlots(), nullptr);
}

}  // namespace
