// The heap's start on huge pages: the setting added to the user's own, and
// the environment given back in the second start.
#include "platform/base/HeapTuning.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(HeapTuning, TheHugePageSettingJoinsTheUsersOwnUnlessTheyNamedIt) {
  struct Case {
    const char* current;
    const char* wanted;
  };
  const Case cases[] = {
      {nullptr, "glibc.malloc.hugetlb=1"},
      {"", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.mxfast=0", "glibc.malloc.mxfast=0:glibc.malloc.hugetlb=1"},
      // The user's own choice stands, whatever its value and place.
      {"glibc.malloc.hugetlb=0", ""},
      {"glibc.malloc.mxfast=0:glibc.malloc.hugetlb=2", ""},
      {"glibc.malloc.hugetlb", ""},
      // A longer name that begins with ours is another setting.
      {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TunablesWithHeapOnHugePages(c.current), c.wanted) << (c.current != nullptr ? c.current : "(none)");
}

TEST(HeapTuning, TheSecondStartGivesTheEnvironmentBackAsTheUserHadIt) {
  const char* kept = std::getenv("GLIBC_TUNABLES");
  const std::string before = kept != nullptr ? kept : "";
  const bool had = kept != nullptr;

  setenv("TESSIVO_HEAP_RESTARTED", "1", 1);
  setenv("TESSIVO_HEAP_USER_TUNABLES", "glibc.malloc.mxfast=0", 1);
  setenv("GLIBC_TUNABLES", "glibc.malloc.mxfast=0:glibc.malloc.hugetlb=1", 1);
  StartWithHeapOnHugePages(nullptr);
  ASSERT_NE(std::getenv("GLIBC_TUNABLES"), nullptr);
  EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), "glibc.malloc.mxfast=0");
  EXPECT_EQ(std::getenv("TESSIVO_HEAP_RESTARTED"), nullptr);
  EXPECT_EQ(std::getenv("TESSIVO_HEAP_USER_TUNABLES"), nullptr);

  // A user who set none gets none.
  setenv("TESSIVO_HEAP_RESTARTED", "1", 1);
  setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
  StartWithHeapOnHugePages(nullptr);
  EXPECT_EQ(std::getenv("GLIBC_TUNABLES"), nullptr);
  EXPECT_EQ(std::getenv("TESSIVO_HEAP_RESTARTED"), nullptr);

  if (had) setenv("GLIBC_TUNABLES", before.c_str(), 1);
}

}  // namespace
