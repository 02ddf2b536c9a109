// Reading indented and numbered outline texts into topics: levels, parents,
// continuation lines, note and link lines, and links found in topic texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/commands/OutlineParser.h"

namespace {

// The blank at the end of each marker is part of it. A line such as ">>Note:x" lacks that blank,
// so the parser takes it as ordinary topic text.
const COutlineMarkers kMarkers{">>Note: ", ">>Link: "};

// A topic as the tables write it.
struct Topic {
  std::string text;
  int level;
  // Index of the parent in the same list, -1 for the theme. In the tables a parent comes before
  // its children.
  int parent;
  std::string note = "";
  std::string link = "";
};

std::vector<Topic> Topics(const std::vector<COutlineEntry>& entries) {
  std::vector<Topic> topics;
  for (const COutlineEntry& e : entries)
    topics.push_back({e.m_Text.Str(), e.m_Level, e.m_Parent, e.m_Note.Str(), e.m_Link.Str()});
  return topics;
}

// The size check ends this helper early, so the loop cannot read past the shorter list. It does
// not end the calling test, which goes on with its next case. The case name goes into each message
// because the failing line is the same for all cases.
void ExpectTopics(const std::vector<COutlineEntry>& entries, const std::vector<Topic>& expected,
                  const std::string& name) {
  const std::vector<Topic> got = Topics(entries);
  ASSERT_EQ(got.size(), expected.size()) << name;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].text, expected[i].text) << name << ", topic " << i;
    EXPECT_EQ(got[i].level, expected[i].level) << name << ", topic " << i;
    EXPECT_EQ(got[i].parent, expected[i].parent) << name << ", topic " << i;
    EXPECT_EQ(got[i].note, expected[i].note) << name << ", topic " << i;
    EXPECT_EQ(got[i].link, expected[i].link) << name << ", topic " << i;
  }
}

struct Case {
  const char* name;
  std::string text;
  std::vector<Topic> topics;
};

// Levels come from comparing indentations, not from their width. In the case with indents 1, 3, 2
// and 3, C is narrower than B but wider than A, so it takes B's level 2 under A. D is then wider
// than C and becomes level 3 with parent 3, which is C.
TEST(IndentedOutline, LevelsParentsNotesAndLinks) {
  // Lines end in \r in the input, while continuation lines are joined with \n in the result. Blank
  // lines inside a topic's text stay and those at its end go: "A", "more", "", "last" and two
  // empty lines give "A\nmore\n\nlast".
  const Case cases[] = {
      {"tabs",
       "T\r\tA\r\t\tA1\r\tB",
       {{"T", 0, -1}, {"A", 1, 0}, {"A1", 2, 1}, {"B", 1, 0}}},
      {"blanks and tabs count alike",
       "T\r  A\r\t \tB\r \tC",
       {{"T", 0, -1}, {"A", 1, 0}, {"B", 2, 1}, {"C", 1, 0}}},
      {"any deeper indentation is one level deeper",
       "T\r A\r          B\r                    C",
       {{"T", 0, -1}, {"A", 1, 0}, {"B", 2, 1}, {"C", 3, 2}}},
      {"a shallower indentation between two steps takes the deeper step's level",
       "T\r\tA\r\t\t\tB\r\t\tC\r\t\t\tD",
       {{"T", 0, -1}, {"A", 1, 0}, {"B", 2, 1}, {"C", 2, 1}, {"D", 3, 3}}},
      {"a line without indentation continues the topic",
       "T\rsecond\r\tA\rmore\r\rlast\r\r\r\tB",
       {{"T\nsecond", 0, -1}, {"A\nmore\n\nlast", 1, 0}, {"B", 1, 0}}},
      {"blank lines are no topics",
       "T\r\t\r   \r\tA",
       {{"T", 0, -1}, {"A", 1, 0}}},
      {"a note line of its own gives the topic before it its note and no level",
       "T\r\tA\r\t\t\t>>Note: n1\r\tB",
       {{"T", 0, -1}, {"A", 1, 0, "n1"}, {"B", 1, 0}}},
      {"note and link lines inside a topic, in either order",
       "T\r\tA\r>>Link: x.pxd\r>>Note: one\rtwo\r\tB\r>>Note: b",
       {{"T", 0, -1}, {"A", 1, 0, "one\ntwo", "x.pxd"}, {"B", 1, 0, "b"}}},
      {"note lines of their own add to the topic's note in order",
       "T\r\tA\r>>Note: a\r\t>>Note: b\r\t\t>>Note: c\rd\r\tB\r\t>>Note: e",
       {{"T", 0, -1}, {"A", 1, 0, "a\nb\nc\nd"}, {"B", 1, 0, "e"}}},
      {"a marker before any topic has no owner",
       ">>Note: orphan\r\tT\r\t\tA",
       {{"T", 0, -1}, {"A", 1, 0}}},
      {"a link line's target is kept as written",
       "T\r\tA\r>>Link: calc.exe -x \"y\"",
       {{"T", 0, -1}, {"A", 1, 0, "", "calc.exe -x \"y\""}}},
      {"Internet addresses at the start of a topic become its link",
       "http://x.org/a\r\twww.y.com and more\r\tsee www.z.com\r\tplain",
       {{"http://x.org/a", 0, -1, "", "http://x.org/a"},
        {"www.y.com and more", 1, 0, "", "www.y.com"},
        {"see www.z.com", 1, 0},
        {"plain", 1, 0}}},
      {"a link line wins over the address in the text",
       "T\r\thttp://a.b\r>>Link: other.pxd",
       {{"T", 0, -1}, {"http://a.b", 1, 0, "", "other.pxd"}}},
      {"markers without their blank are text",
       "T\r\t>>Note:x",
       {{"T", 0, -1}, {">>Note:x", 1, 0}}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) ExpectTopics(ParseIndentedOutline(CString(c.text.c_str()), kMarkers), c.topics, c.name);
}

// The expected level is the count of the number's parts, but at most one more than the level
// before. After "0 T" and "1 A", 1.1.1 has three parts but can reach only level 2. The next one,
// 1.1.2, may then take level 3 and hangs below it.
TEST(NumberedOutline, LevelsFollowTheNumbersOneStepAtATime) {
  // A dot belongs to the number only when a digit follows. "3.x" is therefore the number 3 with
  // the text ".x", on level 1.
  const Case cases[] = {
      {"plain",
       "1 T\r1.1 A\r1.1.1 B\r1.2 C\r2 D",
       {{"T", 0, -1}, {"A", 1, 0}, {"B", 2, 1}, {"C", 2, 1}, {"D", 1, 0}}},
      {"1.1.1 after 1 is level 2, and 1.1.2 after it level 3",
       "0 T\r1 A\r1.1.1 B\r1.1.2 C",
       {{"T", 0, -1}, {"A", 1, 0}, {"B", 2, 1}, {"C", 3, 2}}},
      {"the first topic is on level 1 whatever its number",
       "1 T\r4.2.7\tA\r5 B",
       {{"T", 0, -1}, {"A", 1, 0}, {"B", 1, 0}}},
      {"a skipped level hangs the topic below the one before",
       "1 T\r1.1.1 A\r1.1.1.1 B",
       {{"T", 0, -1}, {"A", 1, 0}, {"B", 2, 1}}},
      {"blanks and tabs after the number go; digits in the text stay",
       "1 T\r2  \t 1.5 kg\r3.x",
       {{"T", 0, -1}, {"1.5 kg", 1, 0}, {".x", 1, 0}}},
      // 1.2 has two parts and follows 1.1: level 2.
      {"notes, links and continuation lines",
       "1 T\r>>Note: about T\r1.1 A\r>>Note: n\r  more\r\r   >>Link: www.q.com\r1.2 www.r.com",
       {{"T", 0, -1, "about T"}, {"A", 1, 0, "n\nmore", "www.q.com"}, {"www.r.com", 2, 1, "", "www.r.com"}}},
      {"a theme alone", "7 Only", {{"Only", 0, -1}}},
  };
  for (const Case& c : cases) {
    std::vector<COutlineEntry> entries;
    // The parser reports through its result whether the text is numbered at all. Here a refusal
    // ends the test, as the entries would mean nothing.
    ASSERT_TRUE(ParseNumberedOutline(CString(c.text.c_str()), kMarkers, entries)) << c.name;
    ExpectTopics(entries, c.topics, c.name);
  }
}

// The very first character decides. A blank, a dot, an empty line or a note line before the first
// number is enough for a refusal, even when a numbered line follows.
TEST(NumberedOutline, DeclinesTextThatDoesNotStartWithANumber) {
  for (const char* text : {"Theme\r1 A", "", " 1 T", ".1 T", "\r1 T", ">>Note: x\r1 T"}) {
    // The list starts with one entry, so finding it empty afterwards proves that a refusal clears
    // what the caller passed in.
    std::vector<COutlineEntry> entries{COutlineEntry{}};
    EXPECT_FALSE(ParseNumberedOutline(CString(text), kMarkers, entries)) << text;
    EXPECT_TRUE(entries.empty()) << text;
  }
}

TEST(IndentedOutline, TenThousandLevelsNeedNoDeepStack) {
  constexpr int kLevels = 10000;
  std::string text = "T";
  // Line i has i blanks, one more than the line before, so each line opens a new level.
  for (int i = 1; i <= kLevels; ++i) text += "\r" + std::string(static_cast<size_t>(i), ' ') + "x";
  text += "\r y";
  const std::vector<COutlineEntry> entries = ParseIndentedOutline(CString(std::string_view(text)), kMarkers);
  // The theme, 10000 nested topics and the final "y" make 10002 entries. Entry i sits on level i,
  // so the parent of entry 10000 is entry 9999.
  ASSERT_EQ(entries.size(), static_cast<size_t>(kLevels + 2));
  EXPECT_EQ(entries[kLevels].m_Level, kLevels);
  EXPECT_EQ(entries[kLevels].m_Parent, kLevels - 1);
  // Back to the top in one step.
  EXPECT_EQ(entries[kLevels + 1].m_Level, 1);
  EXPECT_EQ(entries[kLevels + 1].m_Parent, 0);
}

}  // namespace
