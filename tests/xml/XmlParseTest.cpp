// The push parse of a file: the binding of the parser, the failures that
// end a parse with their one message, and the entities a file cannot use.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/xml/XmlReaderFixture.h"

namespace {

// Runs whole files through the XML reader and checks three results of each parse: the returned
// flag, the prompts shown and the calls that reached the recording builder. Most tests use the
// real parser, while the first swaps in a binder that fails on purpose and puts the previous one
// back. Prompt texts and builder calls pile up over the parses of a test, so the loops clear what
// they are about to compare. A failing parse is expected to show exactly one message and to leave
// the parser unbound.
void NeverCalledEntryPoint() {}

// A binder that lacks the library, or one entry point of it.
class CMissingXmlParser : public IXmlParserBinder {
 public:
  // A null name stands for a library that does not load, any other for the one entry point that is
  // not found. The pointer is kept without a copy, so the text has to outlive the binder, as the
  // string literals of the case table do.
  explicit CMissingXmlParser(const char* missing) : m_Missing(missing) {}
  bool Load() override {
    ++loads;
    return m_Missing != nullptr;
  }
  void* Lookup(const char* name) override {
    // strcmp needs a non-null m_Missing, so Lookup relies on not being called once Load has
    // returned false.
    if (std::strcmp(name, m_Missing) == 0) return nullptr;
    // Other names get the address of an empty function. It only has to be non-null, because the
    // parse ends at the missing name before anything is called through it.
    return reinterpret_cast<void*>(&NeverCalledEntryPoint);
  }
  void Release() override { ++releases; }
  int loads = 0;
  int releases = 0;

 private:
  const char* m_Missing;
};

class XmlParseTest : public XmlReaderTest {};

TEST_F(XmlParseTest, ABinderWithoutTheLibraryOrAnEntryPointEndsTheParseWithItsMessage) {
  struct Case {
    const char* missing;
    const char* message;
  } const cases[] = {
      {nullptr, "Error in libxml.dll"},
      {"xmlMemFree", "Occur an error.\n ."},
      {"xmlEncodeEntitiesReentrant", "Occur an error.\n ."},
      {"xmlParseChunk", "Occur an error.\n ."},
  };
  for (const Case& c : cases) {
    CMissingXmlParser binder(c.missing);
    // The binder lives for one round of the loop, so the previous one goes back straight after the
    // parse. It must happen before the ASSERT below, which leaves the function on failure and
    // would leave a dangling binder installed.
    IXmlParserBinder* previous = SetXmlParserBinder(&binder);
    m_Prompt.texts.clear();
    EXPECT_FALSE(Parse(Document("")));
    SetXmlParserBinder(previous);
    ASSERT_EQ(m_Prompt.texts.size(), 1u) << (c.missing ? c.missing : "library");
    EXPECT_EQ(m_Prompt.texts[0], c.message);
    EXPECT_EQ(m_Prompt.captions[0], "XML parser");
    EXPECT_EQ(m_Prompt.types[0], static_cast<UINT>(MB_OK | MB_ICONHAND));
    EXPECT_FALSE(XmlParserBound());
    // A library that loaded is released once even though a lookup failed afterwards. One that did
    // not load has nothing to release.
    EXPECT_EQ(binder.releases, c.missing != nullptr ? 1 : 0);
    // Binding comes before the first handler, so the builder has not been asked for anything, not
    // even a new document.
    EXPECT_TRUE(m_Builder.calls.empty());
  }
}

TEST_F(XmlParseTest, TheParserIsReleasedAfterEveryParseAndBoundAgainForTheNext) {
  EXPECT_TRUE(Parse(Document("")));
  EXPECT_FALSE(XmlParserBound());
  // The root's end tag arrives while Unclosed is still open, which makes the text malformed. The
  // failing path has to unbind the parser just as the succeeding one does.
  EXPECT_FALSE(Parse(Document("<Unclosed>")));
  EXPECT_FALSE(XmlParserBound());
  EXPECT_TRUE(Parse(Document("<DocumentProperties><Title>Two</Title></DocumentProperties>")));
  EXPECT_FALSE(XmlParserBound());
  EXPECT_EQ(m_Builder.CallsStarting("title"), std::vector<std::string>{"title Two"});
}

TEST_F(XmlParseTest, ShortFilesAndFilesWithoutTheRootGiveOneFatalMessageAndNoDocument) {
  const std::string whole = "<PlexarDocument/>";
  // Every prefix of up to 8 bytes is the first piece alone.
  for (std::size_t length = 1; length <= 8; ++length) {
    m_Prompt.texts.clear();
    EXPECT_FALSE(Parse(whole.substr(0, length))) << length;
    ASSERT_EQ(m_Prompt.texts.size(), 1u) << length;
    // rfind with position 0 can match only at the start, so a result of 0 means that the message
    // begins with this text.
    EXPECT_EQ(m_Prompt.texts[0].rfind("XML parsing was terminated.\nCause: ", 0), 0u) << m_Prompt.texts[0];
  }
  // No bytes, white space alone, and two well-formed texts whose root is another element, one of
  // them after an XML declaration.
  for (const std::string& text : {std::string(), std::string(" \n\t \n"), std::string("<Title>x</Title>"),
                                 std::string("<?xml version=\"1.0\"?>\n<Pages/>\n")}) {
    m_Prompt.texts.clear();
    EXPECT_FALSE(Parse(text)) << text;
    ASSERT_EQ(m_Prompt.texts.size(), 1u) << text;
    EXPECT_EQ(m_Prompt.texts[0].rfind("XML parsing was terminated.\nCause: ", 0), 0u) << m_Prompt.texts[0];
  }
  // The calls are not cleared in either loop, so this one check covers all twelve failed parses.
  EXPECT_TRUE(m_Builder.calls.empty());
  EXPECT_TRUE(Parse(whole));
  // An empty root is already a complete document: it is created, registered and finished, with
  // nothing in between.
  EXPECT_EQ(m_Builder.calls, (std::vector<std::string>{"new", "register", "finish"}));
}

TEST_F(XmlParseTest, AFileThatCannotBeOpenedIsNamedInItsMessage) {
  // One path does not exist, the other exists but is a folder. Both must end with a single message
  // that holds the path.
  for (const std::string& path : {File("absent.pxx"), m_Folder}) {
    m_Prompt.texts.clear();
    EXPECT_FALSE(ParsePath(path));
    ASSERT_EQ(m_Prompt.texts.size(), 1u);
    EXPECT_NE(m_Prompt.texts[0].find(path), std::string::npos) << m_Prompt.texts[0];
  }
}

TEST_F(XmlParseTest, AParserErrorEndsTheParseOnceWithItsLineAndPath) {
  struct Case {
    const char* content;
    int line;
  } const cases[] = {
      {"<DocumentProperties>\n<Title>&undefined;</Title></DocumentProperties>", 4},
      {"<DocumentProperties>\n<Title>caf\xff</Title></DocumentProperties>", 4},
      {"<DocumentProperties>\n<Title>open", 4},
  };
  for (const Case& c : cases) {
    m_Prompt.texts.clear();
    m_Builder.calls.clear();
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PlexarDocument>\n" + std::string(c.content);
    // The unclosed case goes in without the root's end tag and without a final line break. With
    // either, the text would end on a later line, or fail on a mismatched tag instead.
    EXPECT_FALSE(Parse(std::strstr(c.content, "open") ? text : text + "\n</PlexarDocument>\n"));
    ASSERT_EQ(m_Prompt.texts.size(), 1u) << c.content;
    const std::string& message = m_Prompt.texts[0];
    EXPECT_EQ(message.rfind("XML parsing was terminated.\nCause: ", 0), 0u) << message;
    EXPECT_NE(message.find("Line " + std::to_string(c.line) + "  (\"" + File("doc.pxx") + "\")."),
              std::string::npos)
        << message;
    EXPECT_TRUE(m_Builder.CallsStarting("title").empty()) << c.content;
    EXPECT_TRUE(m_Builder.CallsStarting("finish").empty()) << c.content;
  }
}

TEST_F(XmlParseTest, ABuildersFailureStopsTheParseWithItsOwnMessageAndNoFurtherCallback) {
  m_Builder.onCall = [](const std::string& call) {
    // The hook runs before the call is stored, so the throwing title is missing from the recorded
    // calls. The absence of the subject and of finish shows that no callback followed the
    // exception.
    if (call == "title First") throw ErrInternalError("Can't create new document");
  };
  EXPECT_FALSE(Parse(Document("<DocumentProperties><Title>First</Title><Subject>Next</Subject>"
                              "</DocumentProperties>")));
  ASSERT_EQ(m_Prompt.texts.size(), 1u);
  EXPECT_EQ(m_Prompt.texts[0], "Internal error occurred \nDescription:Can't create new document.");
  EXPECT_EQ(m_Builder.calls, (std::vector<std::string>{"new", "register", "section 1"}));
  EXPECT_FALSE(XmlParserBound());
  // The log must be closed on this path too, since the exception cuts the parse short.
  EXPECT_FALSE(XmlParseLog().IsOpen());
}

TEST_F(XmlParseTest, EntitiesOfTheFileAreNeitherLoadedNorExpanded) {
  const std::string secret = Write("secret.txt", "SECRET-CONTENT");
  // The entity points to a file that really exists, so a parser that loaded it would bring the
  // marker text into a builder call.
  const std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE PlexarDocument [\n<!ENTITY e SYSTEM \"file://" +
                               secret +
                               "\">\n]>\n<PlexarDocument><DocumentProperties><Title>a&e;b</Title>"
                               "</DocumentProperties></PlexarDocument>\n";
  // Each level repeats the one below eight times: 8 letters in a, 64 in b and 512 in c. Any
  // expansion would show as a run of the letter.
  const std::string nested =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE PlexarDocument [\n<!ENTITY a \"aaaaaaaa\">\n"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">\n<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">\n]>\n"
      "<PlexarDocument><DocumentProperties><Title>&c;</Title></DocumentProperties></PlexarDocument>\n";
  for (const std::string& text : {external, nested}) {
    m_Prompt.texts.clear();
    m_Builder.calls.clear();
    EXPECT_FALSE(Parse(text));
    EXPECT_EQ(m_Prompt.texts.size(), 1u);
    for (const std::string& call : m_Builder.calls) {
      EXPECT_EQ(call.find("SECRET"), std::string::npos) << call;
      EXPECT_EQ(call.find("aaaa"), std::string::npos) << call;
    }
    EXPECT_TRUE(m_Builder.CallsStarting("title").empty());
  }
}

// The section is legal XML, so the parse succeeds without a message. Its text does not count as
// the element's value, and an empty title is not passed to the builder, while the next element is
// read as usual.
TEST_F(XmlParseTest, TextInACdataSectionGivesAnEmptyValue) {
  EXPECT_TRUE(Parse(Document("<DocumentProperties><Title><![CDATA[Hidden]]></Title><Subject>Seen</Subject>"
                             "</DocumentProperties>")));
  EXPECT_TRUE(m_Builder.CallsStarting("title").empty());
  EXPECT_EQ(m_Builder.CallsStarting("subject"), std::vector<std::string>{"subject Seen"});
  EXPECT_TRUE(m_Prompt.texts.empty());
}

TEST_F(XmlParseTest, LinesCountTheSameAcrossPiecesOfTheFile) {
  // A root far longer than one piece, with its title past the first piece.
  std::string filler;
  // Each line is 62 bytes long, so the filler comes to 558000 bytes.
  for (int line = 0; line < 9000; ++line) filler += "<DocumentProperties><Subject>s</Subject></DocumentProperties>\n";
  EXPECT_TRUE(Parse(Document(filler + "<Unknown/>")));
  ASSERT_EQ(m_Statistics.warningCount, 1);
  EXPECT_NE(m_Frame.WarningsText().find("Error in line 9003  ("), std::string::npos) << m_Frame.WarningsText();
  EXPECT_EQ(m_Statistics.lineCount, 9004);
}

}  // namespace
