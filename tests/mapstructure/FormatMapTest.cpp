// The list of named map styles and its registry storage, on an in-memory
// registry per test and once through the file-backed store.
#include "mapstructure/CFormatMap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CMapStyle.h"
#include "platform/shell/Registry.h"
#include "platform/shell/RegistryStore.h"
#include "platform/shell/Resources.h"
#include "tests/platform/shell/ScopedRegistryStore.h"

namespace {

// The order counts: a first load must list the styles in this order, and the place of a name is
// also the number SetBuiltIn takes for it, as with 1 for Straight and 14 for Cactus.
const char* const BuiltInNames[] = {"Default", "Straight",  "Arrow",    "Cloudy",     "Rectangular", "Round",
                                    "Star",    "Ant",       "Ant2",     "Fire",       "Danger",      "Hatch",
                                    "Green",   "Verdigris", "Cactus",   "Monochrome", "Neon",        "RedAndFat",
                                    "Sunray",  "Sunray2",   "Standard", "Tomato",     "Waterfall"};

// An in-memory registry and the string table, for one test.
class FormatMapTest : public ::testing::Test {
 protected:
  // The tables are installed for the whole process and not for the fixture, so TearDown has to
  // take them away again.
  void SetUp() override { AfxSetResourceTables(&TessivoResourceTables()); }
  void TearDown() override { AfxSetResourceTables(nullptr); }

  // The key at path under HKEY_CURRENT_USER, or null.
  const RegistryKey* Key(const std::string& path) {
    const RegistryKey* key = &m_registry.Store().Root(RegistryRoot::CurrentUser);
    std::size_t start = 0;
    // Goes down one sub-key for each part between backslashes and stops at the first one that does
    // not exist, which leaves null. For "A\B" it finds the backslash at 1, looks up "A", starts
    // again at 2 and looks up "B" as the last part. The store keeps owning the key, so the pointer
    // is good only until that key is removed.
    while (key && start <= path.size()) {
      const std::size_t end = path.find('\\', start);
      const std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
      key = key->FindSubKey(name).get();
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return key;
  }

  const RegistryKey* StyleKey(const std::string& style) { return Key(std::string(FormatMapKey) + "\\" + style); }

  // The names come in the order of the registry's folded names, not in the order of saving, so
  // expected lists must be sorted. Without the key the list is empty.
  std::vector<std::string> StyleKeyNames() {
    std::vector<std::string> names;
    if (const RegistryKey* key = Key(FormatMapKey))
      for (const auto& [folded, child] : key->subKeys) names.push_back(child->name);
    return names;
  }

  // Writes raw values into a style sub-key of the key at parent.
  void PutValue(const char* parent, const char* style, const char* value, DWORD type, const std::string& data) {
    HKEY key = nullptr;
    // The key is made along with missing parents, and the bytes are stored exactly as given, with
    // their own length. That lets a test write values of a wrong type or size. A failed ASSERT
    // leaves only this helper, not the test that called it.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, (std::string(parent) + "\\" + style).c_str(), 0, nullptr,
                                            0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, value, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                           static_cast<DWORD>(data.size())));
    RegCloseKey(key);
  }
  void PutDword(const char* style, const char* value, DWORD number, const char* parent = FormatMapKey) {
    // A REG_DWORD is stored with its low byte first, so 0x1234 becomes 34 12 00 00. The length is
    // passed on because the zero bytes would otherwise end the string.
    const char data[4] = {static_cast<char>(number), static_cast<char>(number >> 8), static_cast<char>(number >> 16),
                          static_cast<char>(number >> 24)};
    PutValue(parent, style, value, REG_DWORD, std::string(data, 4));
  }

  // All values but the name are the defaults, so a value found later that differs from them was
  // set by the test.
  static CMapStyle Named(const char* name) {
    CMapStyle style;
    style.m_Name = name;
    return style;
  }

  // The fixture is built anew for each test, so each one starts with an empty registry.
  ScopedRegistryStore m_registry;
};

// Refuses every value once a number of them has been written.
class FailingStore : public CRegistryStore {
 public:
  // Counts down on each question: with a room of 1 the first value is accepted, and all later ones
  // are refused as the number falls to zero and below. The counter is mutable because the store
  // asks through a const method.
  bool HasRoomFor(std::size_t, std::size_t) const override { return m_room-- > 0; }
  mutable int m_room = 0;
};

}  // namespace

TEST_F(FormatMapTest, TheListKeepsOneStyleOfEachNameInInsertionOrder) {
  CFormatMap map;
  EXPECT_EQ(0, map.m_CurrentIndex);
  CMapStyle first = Named("First");
  first.topic_font_size.Assign(20);  // a pending change
  map.SetStyle(first);
  map.SetStyle(Named("Second"));
  map.SetStyle(Named("Third"));
  ASSERT_EQ(3, map.GetCount());
  EXPECT_TRUE(map.FindByName("First")->topic_font_size.IsChanged());
  EXPECT_EQ(1, map.IndexOf("Second"));
  // Looking up a name tells upper from lower case, while SetStyle further down matches without
  // regard to it.
  EXPECT_EQ(-1, map.IndexOf("second"));
  EXPECT_EQ(nullptr, map.FindByName("Fourth"));

  // The same name replaces in place; the list holds a copy.
  CMapStyle replacement = Named("First");
  replacement.sub_shape.Assign(3);
  map.SetStyle(replacement);
  replacement.sub_shape.Assign(0);
  EXPECT_EQ(3, map.GetCount());
  EXPECT_EQ(0, map.IndexOf("First"));
  EXPECT_EQ(3, map.FindByName("First")->sub_shape.Get());
  // The replacement never set a font size, so the default 14 stands where the first style had 20.
  // Styles are replaced as a whole and not merged.
  EXPECT_EQ(14, map.FindByName("First")->topic_font_size.Get());

  // A name differing only in case takes the place and gives its spelling,
  // as the registry would keep only one of the two.
  map.SetStyle(Named("SECOND"));
  EXPECT_EQ(3, map.GetCount());
  EXPECT_EQ(CString("SECOND"), map.GetName(1));
  EXPECT_EQ(-1, map.IndexOf("Second"));

  map.RemoveAt(0);
  EXPECT_EQ(CString("SECOND"), map.GetName(0));
  EXPECT_EQ(2, map.GetCount());
  // One below the first index and one past the last of the two left. Both calls must throw and
  // leave the list as it was.
  for (int bad : {-1, 2}) {
    EXPECT_THROW(map.GetName(bad), std::out_of_range);
    EXPECT_THROW(map.RemoveAt(bad), std::out_of_range);
  }
  EXPECT_EQ(2, map.GetCount());
}

TEST_F(FormatMapTest, SelectNextWrapsToTheFirstStyle) {
  CFormatMap map;
  for (const char* name : {"A", "B", "C"}) map.SetStyle(Named(name));
  // A start of -1, no current style, leads to the first one, and the last leads back to it: (2 +
  // 1) modulo 3 is 0. SelectNext answers the number of styles, not the new index.
  const struct {
    int from;
    int to;
  } cases[] = {{-1, 0}, {0, 1}, {1, 2}, {2, 0}};
  for (const auto& c : cases) {
    map.m_CurrentIndex = c.from;
    EXPECT_EQ(3, map.SelectNext());
    EXPECT_EQ(c.to, map.m_CurrentIndex) << "from " << c.from;
  }
  EXPECT_EQ(CString("A"), map.GetCurrent()->m_Name);
}

TEST_F(FormatMapTest, TheCurrentIndexFollowsItsStyleThroughARemovalAndGoesWithIt) {
  CFormatMap map;
  for (const char* name : {"A", "B", "C", "D"}) map.SetStyle(Named(name));
  // The current style is C. Removing A moves it from 2 to 1, removing D at 2 leaves it there, and
  // removing index 1 takes C itself, so no style is current although B is still in the list.
  map.m_CurrentIndex = 2;
  map.RemoveAt(0);
  ASSERT_NE(nullptr, map.GetCurrent());
  EXPECT_EQ(CString("C"), map.GetCurrent()->m_Name) << "a removal before it";
  map.RemoveAt(2);
  EXPECT_EQ(CString("C"), map.GetCurrent()->m_Name) << "a removal after it";
  map.RemoveAt(1);
  EXPECT_EQ(-1, map.m_CurrentIndex);
  EXPECT_EQ(nullptr, map.GetCurrent());
}

TEST_F(FormatMapTest, AFirstRunInstallsTheBuiltInsThenTheOlderKeysOwnStyles) {
  PutDword("Straight", "topic_shape", 7, OldFormatMapKey);  // a built-in name: skipped
  PutDword("cloudy", "topic_shape", 7, OldFormatMapKey);    // one differing in case: skipped too
  PutDword("Mine", "topic_shape", 9, OldFormatMapKey);
  PutDword("Mine", "sub_line_width", 16, OldFormatMapKey);
  PutDword("Yours", "sub_line_width", 8, OldFormatMapKey);  // read after Mine: no value of Mine's carried over

  CFormatMap map;
  // The current key does not exist yet, which is what makes this a first run.
  map.LoadFromRegistry();
  // The 23 built-ins plus Mine and Yours. The two older entries that bear built-in names add
  // nothing.
  ASSERT_EQ(25, map.GetCount());
  for (int i = 0; i < 23; ++i) EXPECT_EQ(CString(BuiltInNames[i]), map.GetName(i));
  EXPECT_EQ(CString("Mine"), map.GetName(23));
  EXPECT_EQ(CString("Yours"), map.GetName(24));
  CMapStyle straight;
  straight.SetBuiltIn(1);
  // The older key held 7 as Straight's shape, so equality with a fresh built-in shows that its
  // value was not taken over.
  EXPECT_TRUE(map.FindByName("Straight")->IsEqual(straight));
  EXPECT_EQ(9, map.FindByName("Mine")->topic_shape.Get());
  EXPECT_EQ(3, map.FindByName("Yours")->topic_shape.Get());
  EXPECT_EQ(8, map.FindByName("Yours")->sub_line_width.Get());
  EXPECT_EQ(nullptr, Key(FormatMapKey)) << "loading writes nothing";

  // The next save puts all of them under the current key; the older one
  // stays as it was.
  ASSERT_TRUE(map.SaveToRegistry());
  EXPECT_EQ(25u, StyleKeyNames().size());
  EXPECT_NE(nullptr, Key(std::string(OldFormatMapKey) + "\\cloudy"));
  CFormatMap reloaded;
  // Now that the current key exists, its styles alone are read; the built-ins and the older key
  // are not added a second time.
  reloaded.LoadFromRegistry();
  EXPECT_EQ(25, reloaded.GetCount());
  EXPECT_EQ(9, reloaded.FindByName("Mine")->topic_shape.Get());
}

TEST_F(FormatMapTest, AKeyWithoutStylesLoadsNone) {
  HKEY key = nullptr;
  // The key is there but empty, as after deleting the last style. That it exists is what counts:
  // neither the built-ins nor the older key's style come back.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKey(HKEY_CURRENT_USER, FormatMapKey, &key));
  RegCloseKey(key);
  PutDword("Old", "topic_shape", 1, OldFormatMapKey);
  CFormatMap map;
  map.LoadFromRegistry();
  EXPECT_EQ(0, map.GetCount());
}

TEST_F(FormatMapTest, SavedStylesReadBackWithEveryValue) {
  CMapStyle style = Named("Mine");
  style.SetBuiltIn(22);
  // SetBuiltIn also gives the style its built-in name, so the name has to be set again.
  style.m_Name = "Mine";
  style.topic_strikeout.Assign(1);
  style.sub_alignment.Assign(2);
  style.topic_code_page.Assign(204);
  style.sub_code_page.Assign(161);
  style.topic_reserved[0].Assign(9);  // reserved values are not stored
  CFormatMap map;
  map.SetStyle(style);
  ASSERT_TRUE(map.SaveToRegistry());

  const RegistryKey* key = StyleKey("Mine");
  ASSERT_NE(nullptr, key);
  EXPECT_EQ(33u, key->values.size());
  const RegistryValue* face = key->FindValue("topic_font_name");
  ASSERT_NE(nullptr, face);
  EXPECT_EQ(REG_SZ, face->type);
  // The face has 20 characters, and the length of 21 takes in the closing zero.
  EXPECT_EQ(std::string("Microsoft Sans Serif", 21), face->data) << "the stored text counts its zero";
  const RegistryValue* codePage = key->FindValue("topic_code_page");
  ASSERT_NE(nullptr, codePage);
  EXPECT_EQ(REG_DWORD, codePage->type);
  // 204 is 0xCC, stored with the low byte first.
  EXPECT_EQ(std::string("\xcc\0\0\0", 4), codePage->data);

  CFormatMap reloaded;
  reloaded.LoadFromRegistry();
  ASSERT_EQ(1, reloaded.GetCount());
  const CMapStyle& read = *reloaded.FindByName("Mine");
  // The reserved value was not saved, so it is set back in the expected style before the two are
  // compared.
  style.topic_reserved[0].Assign(0);
  EXPECT_TRUE(read.IsEqual(style));
}

TEST_F(FormatMapTest, SavingTwiceWritesTheSameValuesAndRemovesDeletedStyles) {
  CFormatMap map;
  for (int i = 0; i < 4; ++i) {
    CMapStyle style;
    // Takes the built-ins 0, 5, 10 and 15: Default, Round, Danger and Monochrome.
    style.SetBuiltIn(i * 5);
    map.SetStyle(style);
  }
  ASSERT_TRUE(map.SaveToRegistry());
  const std::string once = SerializeRegistryText(m_registry.Store());
  ASSERT_TRUE(map.SaveToRegistry());
  // The whole registry is compared as text, so a value added, dropped or changed by the second
  // save would show.
  EXPECT_EQ(once, SerializeRegistryText(m_registry.Store()));

  map.RemoveAt(map.IndexOf("Round"));
  // Saving also removes the sub-keys of styles that are no longer in the list, so the key mirrors
  // the list.
  ASSERT_TRUE(map.SaveToRegistry());
  EXPECT_EQ(nullptr, StyleKey("Round"));
  EXPECT_EQ((std::vector<std::string>{"Danger", "Default", "Monochrome"}), StyleKeyNames());
}

TEST_F(FormatMapTest, ARenameInLetterCaseKeepsTheStyleInTheRegistry) {
  CFormatMap map;
  map.SetStyle(Named("Mine"));
  ASSERT_TRUE(map.SaveToRegistry());
  CMapStyle renamed = Named("MINE");
  renamed.topic_shape.Assign(10);
  map.SetStyle(renamed);
  ASSERT_TRUE(map.SaveToRegistry());

  // The stale sub-key matches the new name as the registry compares them,
  // so it is not deleted after the new values went into it.
  const RegistryKey* key = StyleKey("mine");
  ASSERT_NE(nullptr, key);
  EXPECT_EQ(1u, StyleKeyNames().size());
  CFormatMap reloaded;
  reloaded.LoadFromRegistry();
  ASSERT_EQ(1, reloaded.GetCount());
  // The style is taken as the current one and not by name, because FindByName tells cases apart
  // and the test does not assume which spelling the registry kept.
  EXPECT_EQ(10, reloaded.GetCurrent()->topic_shape.Get());
}

TEST_F(FormatMapTest, ValuesThatCannotBeReadLeaveTheDefaults) {
  // The first sub-key read sets values the second one lacks or holds in an
  // unreadable form; neither may reach the second style.
  PutDword("A first", "topic_fill_back", 99);
  PutDword("A first", "sub_line_width", 28);
  PutValue(FormatMapKey, "A first", "sub_font_name", REG_SZ, std::string("Verdana", 8));
  // Each bad value breaks one rule only. This one has the four bytes a number needs, so nothing
  // but its type can be the reason to refuse it.
  PutValue(FormatMapKey, "B second", "sub_line_width", REG_SZ, std::string("28\0\0", 4));         // wrong type
  PutValue(FormatMapKey, "B second", "topic_line_width", REG_DWORD, std::string("\x08\0\0", 3));  // short
  PutValue(FormatMapKey, "B second", "topic_shape", REG_DWORD, std::string("\x06\0\0\0\0", 5));   // long
  PutValue(FormatMapKey, "B second", "sub_font_name", REG_DWORD, std::string("Tah\0", 4));        // wrong type
  PutValue(FormatMapKey, "B second", "topic_font_name", REG_SZ, std::string(300, 'x') + '\0');    // too long
  PutDword("B second", "sub_code_page", 0x1234);  // only its low byte counts
  // A face stored without its zero reads as the text.
  PutValue(FormatMapKey, "C third", "topic_font_name", REG_SZ, std::string("Tahoma"));
  // The longest face that can be read: 255 characters and the zero make 256 bytes. The next value
  // fills all 256 with characters, which leaves no place for the zero, and is refused.
  PutValue(FormatMapKey, "C third", "sub_font_name", REG_SZ, std::string(255, 'y') + '\0');
  PutValue(FormatMapKey, "D fourth", "sub_font_name", REG_SZ, std::string(256, 'z'));  // 256 bytes, no zero

  CFormatMap map;
  map.LoadFromRegistry();
  ASSERT_EQ(4, map.GetCount());
  const CMapStyle& first = *map.FindByName("A first");
  EXPECT_EQ(99, first.topic_fill_back.Get());
  EXPECT_EQ(28, first.sub_line_width.Get());
  EXPECT_EQ(CString("Verdana"), first.sub_font_name.Get());

  const CMapStyle defaults;
  const CMapStyle& second = *map.FindByName("B second");
  // 15 is the default; 99 here would mean that the value read for the first style was still
  // standing.
  EXPECT_EQ(15, second.topic_fill_back.Get());
  EXPECT_EQ(4, second.sub_line_width.Get());
  EXPECT_EQ(4, second.topic_line_width.Get());
  EXPECT_EQ(3, second.topic_shape.Get());
  EXPECT_EQ(CString("Arial"), second.sub_font_name.Get());
  EXPECT_EQ(CString("Arial"), second.topic_font_name.Get());
  EXPECT_EQ(0x34, second.sub_code_page.Get());
  EXPECT_EQ(defaults.topic_code_page.Get(), second.topic_code_page.Get());

  const CMapStyle& third = *map.FindByName("C third");
  EXPECT_EQ(CString("Tahoma"), third.topic_font_name.Get());
  EXPECT_EQ(CString(std::string(255, 'y').c_str()), third.sub_font_name.Get());
  EXPECT_EQ(CString("Arial"), map.FindByName("D fourth")->sub_font_name.Get());
}

TEST_F(FormatMapTest, ASaveThatFailsPartWayLosesNoStyle) {
  CFormatMap map;
  for (const char* name : {"Alpha", "Beta", "Gamma"}) {
    CMapStyle style = Named(name);
    style.topic_shape.Assign(1);
    map.SetStyle(style);
  }
  ASSERT_TRUE(map.SaveToRegistry());
  const std::string before = SerializeRegistryText(m_registry.Store());

  // Beta goes and Alpha changes, but the store fills up within Alpha's
  // values: Beta's sub-key must survive with the others.
  map.RemoveAt(1);
  CMapStyle alpha = Named("Alpha");
  alpha.topic_shape.Assign(5);
  alpha.sub_line_color.Assign(7);
  map.SetStyle(alpha);

  FailingStore failing;
  // The store starts from the text of the earlier save, so it holds all three styles in their old
  // form.
  ASSERT_TRUE(ParseRegistryText(before, failing));
  // Set only after the parsing, so that the count begins with the first value the save writes:
  // that one fits and the second is refused.
  failing.m_room = 1;
  InstallRegistryStore install(failing);
  EXPECT_FALSE(map.SaveToRegistry());

  CFormatMap reloaded;
  reloaded.LoadFromRegistry();
  // Stale sub-keys may go only once all values are written. As this save stops earlier, Beta is
  // still there, and Alpha holds one new value beside its old ones.
  ASSERT_EQ(3, reloaded.GetCount());
  EXPECT_EQ(7, reloaded.FindByName("Alpha")->sub_line_color.Get()) << "written before the store filled up";
  EXPECT_EQ(1, reloaded.FindByName("Alpha")->topic_shape.Get()) << "not written";
  EXPECT_EQ(1, reloaded.FindByName("Beta")->topic_shape.Get());
  EXPECT_EQ(1, reloaded.FindByName("Gamma")->topic_shape.Get());
}

TEST_F(FormatMapTest, TheFileStoreKeepsStylesForTheNextRun) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's directory, and
  // clearing it first removes what an earlier run may have left.
  const fs::path dir = fs::temp_directory_path() / ("tessivo-formatmap-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const std::string path = (dir / "registry.txt").string();
  CMapStyle cactus;
  cactus.SetBuiltIn(14);
  // Quotes within a value have to survive being written to the text file and read again.
  cactus.topic_font_name.Assign("Courier \"New\"");
  {
    // Store and installation end with this block, so the second store below can know the styles
    // only from the file.
    CFileRegistryStore store(path);
    InstallRegistryStore install(store);
    CFormatMap map;
    map.SetStyle(cactus);
    map.SetStyle(Named("Default"));
    ASSERT_TRUE(map.SaveToRegistry());
  }
  {
    CFileRegistryStore store(path);
    InstallRegistryStore install(store);
    CFormatMap map;
    map.LoadFromRegistry();
    ASSERT_EQ(2, map.GetCount());
    ASSERT_NE(nullptr, map.FindByName("Cactus"));
    EXPECT_TRUE(map.FindByName("Cactus")->IsEqual(cactus));
    EXPECT_TRUE(map.FindByName("Default")->IsEqual(CMapStyle()));
  }
  fs::remove_all(dir);
}
