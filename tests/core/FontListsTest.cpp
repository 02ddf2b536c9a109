// Font entries, the id-keyed font list and the sorted int map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CFontEntry.h"
#include "core/CFontMap.h"
#include "core/CSortedIntMap.h"
#include "platform/base/CodePage.h"

namespace {

std::vector<int> Ids(const CFontMap& map) {
  std::vector<int> ids;
  for (int i = 0; i < map.GetCount(); ++i) ids.push_back(map.GetAt(i)->m_Id);
  return ids;
}

TEST(FontEntry, FaceNameIsCutAtThirtyTwoBytesWithoutSplittingADoubleByteCharacter) {
  const std::string longName(40, 'a');
  CFontEntry plain(longName.c_str(), 0, 0);
  EXPECT_EQ(plain.GetFaceNameLength(), 32);
  EXPECT_EQ(std::string(plain.m_FaceName, 32), std::string(32, 'a'));

  // 31 single bytes, then a Shift-JIS character whose lead byte would be the
  // 32nd byte: it must not be cut in half.
  std::string sjis(31, 'b');
  sjis += "\x82\xa0";
  CFontEntry cut(sjis.c_str(), SHIFTJIS_CHARSET, 0);
  EXPECT_EQ(cut.GetFaceNameLength(), 31);
  EXPECT_EQ(cut.m_FaceName[31], '\0');

  std::string fits(30, 'c');
  fits += "\x82\xa0";
  CFontEntry whole(fits.c_str(), SHIFTJIS_CHARSET, 0);
  EXPECT_EQ(whole.GetFaceNameLength(), 32);
}

TEST(FontEntry, SameFontIgnoresTheReplacedFlagButNotCaseOrCharset) {
  const CFontEntry arial("Arial", 0, 0);
  EXPECT_TRUE(arial.IsSame(CFontEntry("Arial", 0, 1)));
  EXPECT_FALSE(arial.IsSame(CFontEntry("arial", 0, 0)));
  EXPECT_FALSE(arial.IsSame(CFontEntry("Arial", 204, 0)));
  EXPECT_FALSE(arial.IsSame(CFontEntry("Arial Black", 0, 0)));
  EXPECT_STREQ(CFontEntry::Default().m_FaceName, "Arial");
  EXPECT_EQ(CFontEntry::Default().m_Charset, 0);
}

TEST(FontMap, InsertKeepsIdOrderAndRefusesDuplicates) {
  CFontMap map;
  ASSERT_TRUE(map.Insert(2, CFontEntry("A", 0, 0)));
  ASSERT_TRUE(map.Insert(5, CFontEntry("B", 0, 0)));
  EXPECT_EQ(map.GetLastId(), 5);

  EXPECT_TRUE(map.Insert(3, CFontEntry("C", 0, 0)));
  EXPECT_EQ(Ids(map), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(map.GetLastId(), 5);

  EXPECT_TRUE(map.Insert(7, CFontEntry("D", 0, 0)));
  EXPECT_EQ(Ids(map), (std::vector<int>{2, 3, 5, 7}));
  EXPECT_EQ(map.GetLastId(), 7);

  EXPECT_FALSE(map.Insert(5, CFontEntry("E", 0, 0)));
  EXPECT_STREQ(map.FindById(5)->m_Font.m_FaceName, "B");
  EXPECT_EQ(map.FindById(4), nullptr);
  EXPECT_EQ(map.FindById(9), nullptr);
}

TEST(FontMap, AddFontReusesAListedFontAndOtherwiseTakesTheNextId) {
  CFontMap map;
  map.Insert(1, CFontEntry("Arial", 0, 0));
  map.Insert(4, CFontEntry("Tahoma", 0, 0));
  EXPECT_EQ(map.AddFont(4, CFontEntry("Tahoma", 0, 0)), 4);
  EXPECT_EQ(map.AddFont(9, CFontEntry("Arial", 0, 1)), 1);  // listed under another id
  EXPECT_EQ(map.GetCount(), 2);
  EXPECT_EQ(map.AddFont(1, CFontEntry("Verdana", 0, 0)), 5);
  EXPECT_EQ(Ids(map), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(map.FindByFont(CFontEntry("Verdana", 0, 0))->m_Id, 5);

  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_EQ(map.GetLastId(), 0);
  EXPECT_EQ(map.AddFont(3, CFontEntry("Arial", 0, 0)), 1);
}

TEST(SortedIntMap, KeepsPairsByKeyAndReplacesValues) {
  CSortedIntMap map;
  map.SetAt(5, 50);
  map.SetAt(1, 10);
  map.SetAt(3, 30);
  map.SetAt(5, 55);
  ASSERT_EQ(map.GetSize(), 3);
  EXPECT_EQ(map.GetAt(0).key, 1);
  EXPECT_EQ(map.GetAt(2).value, 55);
  int value = 0;
  EXPECT_TRUE(map.Lookup(3, value));
  EXPECT_EQ(value, 30);
  EXPECT_FALSE(map.Lookup(4, value));

  EXPECT_TRUE(map.SetSize(5));
  EXPECT_EQ(map.GetAt(4).key, 0);
  EXPECT_EQ(map.GetAt(4).value, 0);
  EXPECT_FALSE(map.SetSize(-1));
  EXPECT_EQ(map.GetSize(), 5);
  EXPECT_TRUE(map.SetSize(0));
  EXPECT_TRUE(map.IsEmpty());
}

}  // namespace
