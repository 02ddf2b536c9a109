/*
 * Checks how text and formatting pass into and out of map topics: cutting imported text into maps
 * at marker lines, deriving a topic's hyperlink from its words, applying a CHARFORMAT to a
 * character run and writing topics as RTF. The splitting and character tests call free functions
 * on plain strings. The others build a scene whose controller works on one document, and topics
 * made by the scene stand alone rather than on a page. Undo records are read from the step the
 * test itself opens, so a step must be begun before the records are inspected.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/TopicText.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "tests/document/DocumentFakes.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/SectionBuilders.h"

namespace {

// Works on a CString copy because the splitter rewrites its argument; the caller's text stays as
// it was.
std::vector<std::string> Split(const std::string& text) {
  CString normalised(text.c_str(), static_cast<int>(text.size()));
  CStringArray items;
  SplitTextAtMapMarkers(normalised, items, "New Map");
  std::vector<std::string> pieces;
  for (int i = 0; i < items.GetSize(); ++i) pieces.push_back(items[i].Str());
  return pieces;
}

TEST(SplitTextAtMapMarkers, MarkerLineTable) {
  using Pieces = std::vector<std::string>;
  // A marker is a line of exactly two '>' with optional blanks around them, then the words in the
  // same case; more words may follow. Line ends become a single \r, so \r\n counts once but \n\r
  // counts as two. Markers with no text between or after them give no empty piece.
  const struct {
    const char* text;
    Pieces pieces;
  } cases[] = {
      {"first\n>> New Map\nthird", {"first", "third"}},
      {"first\r\n>>New Map and more words\r\nthird", {"first", "third"}},
      {"first\r  >>  New Map\rthird\n", {"first", "third\r"}},
      {"first\n>>> New Map\nthird", {"first\r>>> New Map\rthird"}},
      {"first\n> New Map\nthird", {"first\r> New Map\rthird"}},
      {"first\nNew Map\nthird", {"first\rNew Map\rthird"}},
      {"first\n>> new map\nthird", {"first\r>> new map\rthird"}},
      // A marker opening the text starts the first map; it is not part of it.
      {">> New Map\nalpha\n>> New Map\nbeta", {"alpha", "beta"}},
      {">> New Map\n>> New Map\nonly", {"only"}},
      // A marker ends with its line.
      {"first\n>>\n>> New Map\nthird", {"first\r>>", "third"}},
      {"a\r\n\r\nb\n\rc", {"a\r\rb\r\rc"}},
      {"", {}},
      {">> New Map", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.text), c.pieces) << "text: " << c.text;
}

// Pieces are appended, so an entry already in the array survives: one kept item plus one piece
// makes two. Line ends are rewritten even when no marker is found, and text that yields no piece
// answers false.
TEST(SplitTextAtMapMarkers, NormalisesTheTextInPlaceAndReportsWhetherAPieceWasAdded) {
  CString text("a\r\nb\nc");
  CStringArray items;
  items.Add("kept");
  EXPECT_TRUE(SplitTextAtMapMarkers(text, items, "New Map"));
  EXPECT_EQ(text, CString("a\rb\rc"));
  ASSERT_EQ(items.GetSize(), 2);
  EXPECT_EQ(items[0], CString("kept"));
  CString empty;
  EXPECT_FALSE(SplitTextAtMapMarkers(empty, items, "New Map"));
}

TEST(TopicText, CharacterTestsOfTheCLocale) {
  for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) EXPECT_TRUE(IsSpaceChar(c)) << c;
  // 0xA0, 0x85 and 0xB2 are the Latin-1 no-break space, next line and superscript two, which a
  // wider locale could classify differently. The int{} casts give the braced list a single element
  // type.
  for (int c : {int{'a'}, int{'0'}, 0xA0, 0x85, 0}) EXPECT_FALSE(IsSpaceChar(c)) << c;
  EXPECT_TRUE(IsDigitChar('0'));
  EXPECT_TRUE(IsDigitChar('9'));
  EXPECT_FALSE(IsDigitChar('a'));
  EXPECT_FALSE(IsDigitChar(0xB2));
}

// A document with one controller and topics made of one text shape each.
struct TextServicesScene {
  // The controller takes the document's pointer, so document has to be declared before operations:
  // members are initialised in declaration order.
  TextServicesScene() : document(std::make_unique<CPlexarDoc>()), operations(document.get()) {
    // The unique_ptr owns the document, so it must not delete itself when its last view goes.
    document->m_bAutoDelete = FALSE;
  }
  // The body of a destructor runs before the members are destroyed, so the shapes go while the
  // document and its controller still exist.
  ~TextServicesScene() {
    for (CShapeObject* shape : shapes) delete shape;
  }
  CShapeObject* Topic(const char* text, int level = 0) {
    auto* shape = new CShapeObject;
    SetPlainText(*shape->m_TextBlock, text);
    shape->m_TreeLevel = level;
    shapes.push_back(shape);
    return shape;
  }
  CUndoList* Undo() { return document->m_Drawing.GetUndoList(); }
  std::unique_ptr<CPlexarDoc> document;
  CMapOperations operations;
  std::vector<CShapeObject*> shapes;
};

// Keeps the step's own order, index 0 first, and answers an empty list for a null step.
std::vector<int> StepCodes(CUndoStep* step) {
  std::vector<int> codes;
  for (int i = 0; step != nullptr && i < step->GetSize(); ++i) codes.push_back(step->GetAt(i)->GetCode());
  return codes;
}

TEST(SetTopicHyperlink, AutomaticLinksFollowTheTextAndUserLinksStay) {
  TextServicesScene scene;
  CShapeObject* topic = scene.Topic("www.example.org");
  scene.Undo()->BeginStep();
  scene.operations.SetTopicHyperlink(topic);
  ASSERT_NE(topic->m_pHyperlink, nullptr);
  EXPECT_EQ(topic->m_pHyperlink->m_Kind, 3);
  // A non-zero flag marks the link as automatic, which is what allows the later calls to replace
  // or remove it; the user's link below carries 0.
  EXPECT_NE(topic->m_pHyperlink->m_LinkFlag, 0);
  EXPECT_TRUE(topic->m_pHyperlink->m_Target.Find("www.example.org") >= 0);
  EXPECT_EQ(topic->m_DblClickAction, 5);
  // Newest first: the double-click change, then the link.
  EXPECT_EQ(StepCodes(scene.Undo()->GetOpenStep()), (std::vector<int>{UndoDblClickAction, UndoEditHyperlink}));

  // Another address replaces the automatic link.
  SetPlainText(*topic->m_TextBlock, "http://other.example.net");
  scene.operations.SetTopicHyperlink(topic);
  EXPECT_TRUE(topic->m_pHyperlink->m_Target.Find("other.example.net") >= 0);

  // Text that is no address any more takes the automatic link away.
  SetPlainText(*topic->m_TextBlock, "Plain words");
  scene.operations.SetTopicHyperlink(topic);
  EXPECT_EQ(topic->m_pHyperlink, nullptr);
  scene.Undo()->DiscardStep();

  // A link the user set is never touched, whatever the text.
  CShapeObject* manual = scene.Topic("www.example.org");
  manual->m_pHyperlink = new CHyperlink;
  manual->m_pHyperlink->m_LinkFlag = 0;
  manual->m_pHyperlink->m_Target = "file.pxd";
  CHyperlink* kept = manual->m_pHyperlink;
  scene.operations.SetTopicHyperlink(manual);
  EXPECT_EQ(manual->m_pHyperlink, kept);
  EXPECT_EQ(kept->m_Target, CString("file.pxd"));
}

TEST(ApplyCharFormatToRun, MaskTable) {
  TextServicesScene scene;
  CDrawing& drawing = scene.document->m_Drawing;
  const int known = drawing.FindOrAddFont("Known Face", 0);
  struct Case {
    DWORD mask;
    DWORD effects;
    const char* face;
    int style, size, font;  // expected; -2: untouched
  };
  // Effect bits count only where the mask names them: bold and italic under a bold mask give style
  // 1. The face is applied only when both the face and the charset bits are set, so the last row
  // leaves the font alone.
  const Case cases[] = {
      {CFM_BOLD, CFE_BOLD | CFE_ITALIC, "", 1, -2, -2},
      {CFM_BOLD | CFM_ITALIC, CFE_ITALIC, "", 2, -2, -2},
      {CFM_SIZE, 0, "", 0, 240, -2},
      {CFM_FACE | CFM_CHARSET, 0, "Known Face", 0, -2, known},
      {CFM_FACE, 0, "Known Face", 0, -2, -2},
  };
  for (const Case& c : cases) {
    CCharRun run;
    run.Size.SetDouble(10);
    // The start value equals the table's "untouched" mark, so an unchanged font compares equal
    // without a special case.
    run.Font.SetDouble(-2);
    // Starting from 15 shows that the style is rebuilt, not merged: a mask without style bits
    // brings it down to 0.
    run.Style.SetDouble(15);
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    format.dwMask = c.mask;
    format.dwEffects = c.effects;
    format.yHeight = 240;
    std::snprintf(format.szFaceName, sizeof format.szFaceName, "%s", c.face);
    scene.operations.ApplyCharFormatToRun(&run, format);
    EXPECT_EQ(run.Style.GetValue(), c.style) << "mask " << c.mask;
    EXPECT_EQ(static_cast<int>(run.Size.GetDouble()), c.size == -2 ? 10 : c.size) << "mask " << c.mask;
    EXPECT_EQ(static_cast<int>(run.Font.GetDouble()), c.font) << "mask " << c.mask;
  }
  // A face the document lacks joins its table rather than leaving -1.
  const int before = drawing.GetFontTable().GetCount();
  CCharRun run;
  CHARFORMAT format{};
  format.dwMask = CFM_FACE | CFM_CHARSET;
  // A font is found by name and charset together, so the lookup below needs the same 204.
  format.bCharSet = 204;
  std::snprintf(format.szFaceName, sizeof format.szFaceName, "New Face");
  scene.operations.ApplyCharFormatToRun(&run, format);
  EXPECT_EQ(drawing.GetFontTable().GetCount(), before + 1);
  EXPECT_EQ(static_cast<int>(run.Font.GetDouble()), drawing.FindFont("New Face", 204));
  // A guarded cell keeps its value.
  CCharRun guarded;
  guarded.Size.SetDouble(12);
  // The reused format still has a yHeight of 0, so a write that got past the guard would show as 0
  // instead of 12.
  guarded.Size.SetStateBits(CellUserFormula);
  format.dwMask = CFM_SIZE;
  scene.operations.ApplyCharFormatToRun(&guarded, format);
  EXPECT_EQ(guarded.Size.GetDouble(), 12);
}

TEST(WriteTopicsRtf, IndentsByLevelAndReadsBackAsRtf) {
  TextServicesScene scene;
  // The name holds a brace pair and a backslash, the three characters RTF reserves for its own
  // syntax.
  const int odd = scene.document->m_Drawing.FindOrAddFont("Odd {Face}\\", 0);
  CMapObjectArray topics;
  CShapeObject* first = scene.Topic("First topic", 1);
  first->m_TextBlock->m_Character[0]->Font.SetDouble(odd);
  topics.Add(first);
  topics.Add(scene.Topic("Third level", 3));
  CString rtf;
  EXPECT_EQ(scene.operations.WriteTopicsRtf(rtf, topics), 1);
  const std::string text = rtf.Str();
  EXPECT_EQ(text.rfind("{\\rtf1 \\ansi\n{\\fonttbl", 0), 0u) << text;
  // The left indent is 367 for each tree level: level 1 gives 367 and level 3 gives 1101.
  EXPECT_NE(text.find("\n\\viewkind4\\uc1\n\\par\\ql\n\\li367\\sb200"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\\li1101\\sb200"), std::string::npos) << text;
  // Face names are escaped like any other RTF text.
  EXPECT_NE(text.find(" Odd \\{Face\\}\\\\;}"), std::string::npos) << text;
  EXPECT_LT(text.find("First topic"), text.find("Third level"));
  EXPECT_EQ(text.back(), '}');

  // The checks above need no outside tool; GTEST_SKIP returns here, so only the round trip through
  // unrtf is left out when it is missing.
  if (!externaltools::Have("unrtf")) GTEST_SKIP() << "unrtf is not installed";
  docfakes::TemporaryFolder folder;
  docfakes::TemporaryFolder::Write(folder.File("topics.rtf"), text);
  const std::string plain = externaltools::Run("unrtf --text " + externaltools::Quote(folder.File("topics.rtf")) + " 2>/dev/null");
  EXPECT_NE(plain.find("First topic"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Third level"), std::string::npos) << plain;
}

}  // namespace
