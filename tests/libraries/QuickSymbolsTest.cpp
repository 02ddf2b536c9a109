// The quick-symbol texts kept in the registry by symbol number.
#include "libraries/QuickSymbols.h"

#include <cstring>

#include "platform/shell/Registry.h"
#include "tests/platform/shell/ScopedRegistryStore.h"

namespace {

TEST(QuickSymbols, TextsRoundTripAndForeignValuesAreSkipped) {
  ScopedRegistryStore registry;
  auto& texts = GetQuickSymbolTexts();
  texts = {{25, "idea"}, {31, "caf\xe9"}};
  ASSERT_TRUE(SaveQuickSymbols());

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, QuickSymbolsKey, &key), ERROR_SUCCESS);
  const DWORD number = 7;
  RegSetValueEx(key, "40", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegSetValueEx(key, "041", 0, REG_SZ, reinterpret_cast<const BYTE*>("zero"), 5);
  RegSetValueEx(key, "note", 0, REG_SZ, reinterpret_cast<const BYTE*>("text"), 5);
  RegCloseKey(key);

  texts.clear();
  LoadQuickSymbols();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[25], "idea");
  EXPECT_EQ(texts[31], "caf\xe9");

  // Saving replaces the key: a text removed from the table is gone from it.
  texts.erase(25);
  ASSERT_TRUE(SaveQuickSymbols());
  texts.clear();
  LoadQuickSymbols();
  EXPECT_EQ(texts.count(25), 0u);
  EXPECT_EQ(texts.size(), 1u);
  texts.clear();
}

}  // namespace
