// Lookup in installed resource tables and the framework's LoadString forms.
#include "platform/shell/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/CString.h"
#include "platform/base/StringTable.h"

namespace {

// Checks lookup by id in a table of four strings, and the two loading forms that draw on it. The
// fixture installs kTables before each test and removes it afterwards, so the installed tables are
// shared state that no test leaves behind. The ids have gaps, which lets the cases probe both
// neighbours of an entry, such as 6 and 8 around 7.
const ResourceString kStrings[] = {{1, "one"}, {7, "seven"}, {300, "three hundred"}, {65535, "last"}};
const ResourceTables kTables = {kStrings, std::size(kStrings)};

class Resources : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetResourceTables(&kTables); }
  void TearDown() override { AfxSetResourceTables(nullptr); }
};

}  // namespace

TEST_F(Resources, FindsEachIdOfTheTableAndNoOther) {
  const struct {
    UINT id;
    const char* text;
  } cases[] = {{0, nullptr}, {1, "one"},        {2, nullptr},    {6, nullptr},      {7, "seven"},
               {8, nullptr}, {300, "three hundred"}, {301, nullptr}, {65535, "last"}, {65536, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const char* found = AfxFindResourceString(c.id);
    if (c.text) {
      ASSERT_NE(found, nullptr);
      EXPECT_STREQ(found, c.text);
    } else {
      EXPECT_EQ(found, nullptr);
    }
  }
}

TEST_F(Resources, LoadStringCopiesTruncatesAndTerminates) {
  const struct {
    UINT id;
    int bufferMax;
    const char* text;
    int copied;
  } cases[] = {
      {7, 32, "seven", 5}, {7, 6, "seven", 5}, {7, 5, "seve", 4}, {7, 2, "s", 1}, {7, 1, "", 0}, {2, 32, "", 0},
  };
  // bufferMax counts the terminator: with 5, "seven" is cut to "seve" and 4 is returned; with 1
  // only the terminator fits.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " into " + std::to_string(c.bufferMax));
    char buffer[64];
    // The fill makes a write at buffer[bufferMax] show, which an already zeroed buffer would hide.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LoadString(nullptr, c.id, buffer, c.bufferMax), c.copied);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(buffer[c.bufferMax], 'x') << "wrote past bufferMax";
  }
  char untouched[4] = "abc";
  EXPECT_EQ(LoadString(nullptr, 7, untouched, 0), 0);
  EXPECT_STREQ(untouched, "abc");
  EXPECT_EQ(LoadString(nullptr, 7, nullptr, 10), 0);
}

TEST_F(Resources, CStringLoadsThroughTheInstalledTables) {
  CString text("stale");
  EXPECT_TRUE(text.LoadString(300));
  EXPECT_EQ(text, "three hundred");
  // A failed load empties the string, so the text of id 300 must not survive it.
  EXPECT_FALSE(text.LoadString(2));
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(Resources, RemovedTablesLeaveNothingToLoad) {
  // TearDown passes null again, so removing the tables has to bear repeating.
  AfxSetResourceTables(nullptr);
  EXPECT_EQ(AfxFindResourceString(1), nullptr);
  EXPECT_EQ(AfxFindString(1), nullptr);
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(LoadString(nullptr, 1, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}
