// The quick-symbol texts by Codes item index: their defaults, and the
// registry key they are kept in, read as outside input and written so that
// a failed save loses nothing.
#include "libraries/QuickSymbols.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "libraries/CShapeLibrary.h"
#include "platform/shell/Registry.h"
#include "tests/platform/shell/ScopedRegistryStore.h"
#include "tests/support/InstalledBuiltInLibraries.h"

namespace {

// The REG_SZ values of the key by name; "<type N>" for other types.
std::map<std::string, std::string> QuickSymbolValues() {
  std::map<std::string, std::string> values;
  HKEY key = nullptr;
  if (RegOpenKey(HKEY_CURRENT_USER, QuickSymbolsKey, &key) != ERROR_SUCCESS) return values;
  for (DWORD index = 0;; ++index) {
    char name[512];
    BYTE data[1024];
    DWORD nameSize = sizeof name;
    DWORD dataSize = sizeof data;
    DWORD type = 0;
    if (RegEnumValue(key, index, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    values[name] = type == REG_SZ ? std::string(reinterpret_cast<const char*>(data)) : "<type " + std::to_string(type) + ">";
  }
  RegCloseKey(key);
  return values;
}

void SetString(HKEY key, const std::string& name, const std::string& text) {
  RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                static_cast<DWORD>(text.size() + 1));
}

class QuickSymbols : public ::testing::Test {
 protected:
  QuickSymbols() { RestoreAllQuickSymbolTexts(); }
  ~QuickSymbols() override { RestoreAllQuickSymbolTexts(); }

  CString ItemName(int index) { return GetCodesLibrary()->GetItem(index)->m_Name; }

  ScopedRegistryStore m_registry;
  InstalledBuiltInLibraries m_libraries;
};

TEST_F(QuickSymbols, OwnTextsReplaceTheDefaultsUntilRestored) {
  ASSERT_TRUE(m_libraries.Loaded());
  const int count = GetCodesLibrary()->GetItemCount();
  ASSERT_EQ(46, count);
  EXPECT_EQ(ItemName(5), GetQuickSymbolText(5));
  EXPECT_FALSE(GetDefaultSymbolText(5).IsEmpty());
  // Outside the Codes items (the outline asks -1 for the marker) there is
  // no default.
  for (int outside : {-1, count, count + 100}) EXPECT_EQ("", GetDefaultSymbolText(outside)) << outside;

  SetQuickSymbolText(5, "Mine");
  SetQuickSymbolText(6, "");
  EXPECT_EQ("Mine", GetQuickSymbolText(5));
  EXPECT_EQ("", GetQuickSymbolText(6)) << "an empty text stays empty";
  EXPECT_EQ(ItemName(5), GetDefaultSymbolText(5));
  RestoreQuickSymbolText(5);
  EXPECT_EQ(ItemName(5), GetQuickSymbolText(5));
  EXPECT_EQ("", GetQuickSymbolText(6));
  RestoreAllQuickSymbolTexts();
  EXPECT_EQ(ItemName(6), GetQuickSymbolText(6));
}

// Only values that SaveQuickSymbols could have written are read: a name
// that is wholly a decimal index of a Codes item, a REG_SZ that fits. The
// others are dropped by the next save.
TEST_F(QuickSymbols, TheKeyRoundTripsAndForeignValuesAreSkippedThenDropped) {
  ASSERT_TRUE(m_libraries.Loaded());
  SetQuickSymbolText(0, "idea");
  SetQuickSymbolText(31, "caf\xe9");
  SetQuickSymbolText(45, "");
  ASSERT_TRUE(SaveQuickSymbols());
  EXPECT_EQ((std::map<std::string, std::string>{{"0", "idea"}, {"31", "caf\xe9"}, {"45", ""}}), QuickSymbolValues());

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, QuickSymbolsKey, &key), ERROR_SUCCESS);
  const DWORD number = 7;
  RegSetValueEx(key, "7", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  for (const char* name : {"abc", "99", "46", "041", "-1", "+2", "3x", " 4", ""}) SetString(key, name, "foreign");
  SetString(key, std::string(40, '1'), "long name");
  SetString(key, "8", std::string(300, 'x'));
  RegCloseKey(key);

  RestoreAllQuickSymbolTexts();
  LoadQuickSymbols();
  EXPECT_EQ((std::map<int, CString>{{0, "idea"}, {31, "caf\xe9"}, {45, ""}}), GetQuickSymbolTable());
  EXPECT_EQ(ItemName(3), GetQuickSymbolText(3)) << "\"abc\" does not count as 0 or anything else";

  ASSERT_TRUE(SaveQuickSymbols());
  EXPECT_EQ((std::map<std::string, std::string>{{"0", "idea"}, {"31", "caf\xe9"}, {"45", ""}}), QuickSymbolValues());

  RestoreAllQuickSymbolTexts();
  ASSERT_TRUE(SaveQuickSymbols());
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, QuickSymbolsKey, &key), ERROR_SUCCESS) << "an empty table keeps its key";
  RegCloseKey(key);
  EXPECT_TRUE(QuickSymbolValues().empty());
}

// A store that takes only so many more values.
class FillingStore : public CRegistryStore {
 public:
  bool HasRoomFor(std::size_t, std::size_t) const override { return m_room-- > 0; }
  mutable int m_room = 1000;
};

TEST_F(QuickSymbols, ASaveThatFailsHalfWayKeepsTheTextsSavedBefore) {
  ASSERT_TRUE(m_libraries.Loaded());
  FillingStore store;
  InstallRegistryStore install(store);
  SetQuickSymbolText(1, "old one");
  SetQuickSymbolText(2, "old two");
  SetQuickSymbolText(3, "old three");
  ASSERT_TRUE(SaveQuickSymbols());

  RestoreAllQuickSymbolTexts();
  SetQuickSymbolText(1, "new one");
  SetQuickSymbolText(2, "new two");
  // The first value is written, the second refused.
  store.m_room = 1;
  EXPECT_FALSE(SaveQuickSymbols());
  store.m_room = 1000;

  RestoreAllQuickSymbolTexts();
  LoadQuickSymbols();
  EXPECT_EQ((std::map<int, CString>{{1, "new one"}, {2, "old two"}, {3, "old three"}}), GetQuickSymbolTable());
}

}  // namespace
