// Tests of the CRC-32 routine and the storage library's assertion reports.
#include "storage/Crc32.h"
#include "storage/StorageAssert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

// Checks the CRC-32 routine against known values and the route a failed assertion takes: to an
// installed hook, or else to a message box unless the environment switch is set. The AssertReport
// fixture puts RecordBox in place of the message box, which counts calls in file-level globals and
// returns g_boxAnswer. Both setters return the function they replace, which lets the fixture
// restore the earlier ones after each test.
TEST(Crc32, KnownVectorsAndChaining) {
  struct Case {
    const char* text;
    std::uint32_t crc;
  };
  const Case cases[] = {
      {"123456789", 0xCBF43926u},
      {"abc", 0x352441C2u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {"", 0u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Crc32Update(0, c.text, static_cast<std::uint32_t>(std::strlen(c.text))), c.crc) << c.text;

  // The result of one call is the start value of the next, so "ab" followed by "c" gives the value
  // of "abc".
  EXPECT_EQ(Crc32Update(Crc32Update(0, "ab", 2), "c", 1), 0x352441C2u);
  EXPECT_EQ(Crc32Update(0x12345678u, "x", 0), 0x12345678u);
  // A null buffer leaves the running value as it was, even with a count of 10.
  EXPECT_EQ(Crc32Update(0x12345678u, nullptr, 10), 0x12345678u);
}

namespace {

std::string g_hooked;
int g_boxCalls = 0;
int g_boxAnswer = STORAGE_IDNO;
std::string g_boxTitle;

void RecordHook(const char* text) { g_hooked = text; }
int RecordBox(const char*, const char* title, std::uint32_t) {
  ++g_boxCalls;
  g_boxTitle = title;
  return g_boxAnswer;
}

class AssertReport : public ::testing::Test {
protected:
  void SetUp() override {
    // A switch inherited from the surrounding environment would keep the box from being called and
    // fail the box tests.
    unsetenv("DISABLE_SAL_DBGBOX");
    g_hooked.clear();
    g_boxCalls = 0;
    m_oldBox = SetStorageMessageBox(RecordBox);
    m_oldHook = SetAssertHook(nullptr);
  }
  void TearDown() override {
    SetStorageMessageBox(m_oldBox);
    SetAssertHook(m_oldHook);
    unsetenv("DISABLE_SAL_DBGBOX");
  }
  StorageMessageBox m_oldBox = nullptr;
  StorageAssertHook m_oldHook = nullptr;
};

}  // namespace

TEST_F(AssertReport, HookTakesTheFormattedReport) {
  EXPECT_EQ(SetAssertHook(RecordHook), nullptr);
  EXPECT_FALSE(AssertFailed("stg.cxx", 42, "bad page"));
  EXPECT_EQ(g_hooked, "OSL: File stg.cxx, Line 42\n:bad page\n");
  // An installed hook replaces the box altogether.
  EXPECT_EQ(g_boxCalls, 0);
  EXPECT_EQ(SetAssertHook(nullptr), &RecordHook);
}

TEST_F(AssertReport, EnvironmentSwitchSilencesTheBox) {
  setenv("DISABLE_SAL_DBGBOX", "", 1);
  EXPECT_FALSE(AssertFailed("a.cxx", 1, "x"));
  EXPECT_EQ(g_boxCalls, 0);
}

TEST_F(AssertReport, BoxAnswerDecidesBreak) {
  g_boxAnswer = STORAGE_IDCANCEL;
  // Cancel is the answer that asks for a break; with No the program carries on.
  EXPECT_TRUE(AssertFailed("a.cxx", 1, "x"));
  g_boxAnswer = STORAGE_IDNO;
  EXPECT_FALSE(AssertFailed("a.cxx", 1, "x"));
  EXPECT_EQ(g_boxCalls, 2);
  EXPECT_EQ(g_boxTitle, "Assertion Failed!");
  const std::string longMessage(2000, 'm');
  EXPECT_FALSE(AssertFailed("a.cxx", 1, longMessage.c_str()));  // cut to the buffers, no overrun
  EXPECT_EQ(ShowExceptionBox(nullptr, "boom"), STORAGE_IDNO);
  EXPECT_EQ(g_boxTitle, "Exception!");
}
