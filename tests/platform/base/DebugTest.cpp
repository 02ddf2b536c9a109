// Assertion hook and debug output.
#include "platform/base/Debug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Swaps a recording handler in for the assertion hook, so that a failed check is appended to
// g_failures and the test carries on to inspect it. The fixture empties that list and installs the
// handler before a test, then puts the earlier handler back. The default handler is called
// directly, outside the fixture, with the release or the debug expectation chosen by NDEBUG. Debug
// output is checked by capturing stderr with the environment variable unset and then set.
struct Failure {
  std::string file;
  int line;
  std::string expression;
};
std::vector<Failure> g_failures;

void RecordFailure(const char* file, int line, const char* expression) {
  g_failures.push_back({file, line, expression});
}

class RecordedAsserts : public ::testing::Test {
 protected:
  void SetUp() override {
    g_failures.clear();
    previous = AfxSetAssertHandler(&RecordFailure);
  }
  void TearDown() override { AfxSetAssertHandler(previous); }

  AssertHandler previous = nullptr;
};

TEST_F(RecordedAsserts, FailedCheckReachesTheHandlerWithItsPlace) {
  // The + 1 names the ASSERT directly below, so nothing may come between the two lines.
  const int line = __LINE__ + 1;
  ASSERT(1 + 1 == 3);
  ASSERT(1 + 1 == 2);
  const char* missing = nullptr;
  ASSERT_VALID(missing);
  ASSERT_VALID(this);

  // Stops the test on a wrong count, before the list is indexed. The false comparison and the null
  // pointer fail; the true one and the fixture itself add nothing.
  ASSERT_EQ(g_failures.size(), 2u);
  EXPECT_TRUE(g_failures[0].file.ends_with("DebugTest.cpp")) << g_failures[0].file;
  EXPECT_EQ(g_failures[0].line, line);
  EXPECT_EQ(g_failures[0].expression, "1 + 1 == 3");
  EXPECT_NE(g_failures[1].expression.find("missing"), std::string::npos);
}

TEST_F(RecordedAsserts, VerifyEvaluatesOnceAndChecks) {
  int calls = 0;
  VERIFY(++calls == 1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(g_failures.empty());
  // calls goes from 1 to 2, so the comparison fails once while the increment still runs once.
  VERIFY(++calls == 1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(g_failures.size(), 1u);
}

TEST_F(RecordedAsserts, NullRestoresTheDefaultHandler) {
  EXPECT_EQ(AfxSetAssertHandler(nullptr), &RecordFailure);
  // The setter returns the handler it replaces, so this second call reveals what null installed.
  const AssertHandler defaultHandler = AfxSetAssertHandler(&RecordFailure);
  EXPECT_NE(defaultHandler, nullptr);
  EXPECT_NE(defaultHandler, &RecordFailure);
}

#ifdef NDEBUG
TEST(DefaultAssertHandler, ReportsAndContinuesInRelease) {
  ::testing::internal::CaptureStderr();
  AfxAssertFailed("where.cpp", 12, "x > 0");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tessivo: where.cpp:12: assertion failed: x > 0\n");
}
#else
TEST(DefaultAssertHandler, AbortsInDebug) {
  EXPECT_DEATH(AfxAssertFailed("where.cpp", 12, "x > 0"), "where.cpp:12: assertion failed: x > 0");
}
#endif

TEST(DebugOutput, WrittenOnlyWhenEnabled) {
  unsetenv("TESSIVO_DEBUG");
  ::testing::internal::CaptureStderr();
  OutputDebugString("hidden\n");
  TRACE("%d hidden\n", 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  setenv("TESSIVO_DEBUG", "1", 1);
  ::testing::internal::CaptureStderr();
  OutputDebugString("shown\n");
  TRACE("%d of %s\n", 3, "items");
  OutputDebugString(nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tessivo: shown\ntessivo: 3 of items\n");
  unsetenv("TESSIVO_DEBUG");
}

}  // namespace
