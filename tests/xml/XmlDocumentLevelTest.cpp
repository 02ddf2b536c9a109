// The document level of the XML writer: the prolog, document properties,
// layers, and the tables written after the pages.
#include "tests/xml/XmlWriterFixture.h"

#include "platform/base/CodePage.h"

TEST_F(XmlWriterTest, ADocumentWithoutPagesWritesTheTablesButNoPagesOrResources) {
  const std::string xml = Export();
  // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
  // text starts with this prolog.
  EXPECT_EQ(xml.rfind("<?xml version='1.0' encoding='utf-8' ?>\n\n<PlexarDocument Version='101'>\n    <DocumentProperties>\n        <PageSettings>\n", 0), 0u);
  EXPECT_EQ(xml.find("<Pages>"), std::string::npos);
  EXPECT_EQ(xml.find("<Resources>"), std::string::npos);
  // Without texts only the three settings containers.
  for (const char* absent : {"<Title>", "<Subject>", "<Author>", "<Company>", "<Desc>"})
    EXPECT_EQ(xml.find(absent), std::string::npos) << absent;
  EXPECT_NE(xml.find("    <Fonts>\n        <FontEntry IX='1'>Arial</FontEntry>\n    </Fonts>\n"), std::string::npos);
  // An empty hyperlink table still gets its opening and closing tags, and it is the last element
  // before the root closes.
  EXPECT_NE(xml.find("    <HyperLinks>\n    </HyperLinks>\n</PlexarDocument>\n"), std::string::npos);
  EXPECT_NE(xml.find("    <ColorPalette>\n        <ColorEntry IX='0'>"), std::string::npos);
}

TEST_F(XmlWriterTest, DocumentSettingsWithACustomScale) {
  Drawing().SetCustomScale();
  Drawing().SetDrawingScaleText("1");
  Drawing().SetPageScaleText("4");
  Drawing().SetMeasureUnit(8);
  // The fraction is cut toward zero, so -3.7 is written as -3; rounding down would give -4.
  Drawing().SnapSettings = -3.7;
  // The Custom attribute joins the two texts with the page scale first: "4" and "1" give 4:1.
  EXPECT_EQ(Element(Export(), "<DocumentSettings>", "</DocumentSettings>"),
            "        <DocumentSettings>\n"
            "            <Units>Mm</Units>\n"
            "            <Scale Type='Custom' Custom='4:1'>1</Scale>\n"
            "            <UndoDepth>30</UndoDepth>\n"
            "            <SnapSettings>-3</SnapSettings>\n"
            "            <ShadowOffset X='20' Y='20'/>\n"
            "        </DocumentSettings>");
}

TEST_F(XmlWriterTest, TextsAreUtf8WithEntitiesAndNoControlBytes) {
  const UINT saved = GetACP();
  SetProcessAnsiCodePage(1252);
  // The literal is split after \x01 because b and e are hex digits and would be read as part of
  // the escape. The control byte disappears from the output, and DC becomes C3 9C.
  Drawing().SetTitleProperty("Caf\xE9 \xDC\x01" "ber");
  Drawing().SetLayerName(2, "R&D <draft>");
  const std::string xml = Export();
  EXPECT_NE(xml.find("        <Title>Caf\xC3\xA9 \xC3\x9C" "ber</Title>\n"), std::string::npos);
  // Layers count from 0 in the drawing but from 1 in the file, so layer 2 appears as IX 3.
  EXPECT_NE(xml.find("        <Layer IX='3' Visible='1' Locked='0' Colored='0'>\n"
                     "            <LayerName>R&amp;D &lt;draft&gt;</LayerName>\n"),
            std::string::npos);
  SetProcessAnsiCodePage(saved);
}

TEST_F(XmlWriterTest, TheTextBackgroundIsInThePaletteWritten) {
  Drawing().m_DefaultTextBlock.TextBkgnd.SetValue(41);  // palette index 40
  const std::string xml = Export();
  EXPECT_NE(xml.find("<TextBkgnd>40</TextBkgnd>"), std::string::npos);
  EXPECT_NE(xml.find("<ColorEntry IX='40'>"), std::string::npos);
  // Stored values are one above the palette index, which leaves 0 free for a background without a
  // palette entry. It is written as "0, 1".
  Drawing().m_DefaultTextBlock.TextBkgnd.SetValue(0);
  EXPECT_NE(Export().find("<TextBkgnd>0, 1</TextBkgnd>"), std::string::npos);
}
