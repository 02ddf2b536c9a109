// Tests of the profile settings calls over an in-memory registry.
#include "platform/shell/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/shell/ScopedRegistryStore.h"

namespace {

// Settings are written through m_profile and looked up through Key, which walks the registry
// itself, so the tests also prove where a value is stored and not just that it can be read back.
class ProfileTest : public ::testing::Test {
 protected:
  ProfileTest() { m_profile.SetRegistryKey("Brightfold"); }

  // The key at HKEY_CURRENT_USER\path, if it exists.
  std::shared_ptr<RegistryKey> Key(const char* path) {
    // Goes down one name at a time: "Software\Tessivo" looks up "Software", then "Tessivo" below
    // it. A missing name gives null, which ends the loop and is returned.
    std::shared_ptr<RegistryKey> key = m_registry.Store().RootPointer(RegistryRoot::CurrentUser);
    std::string rest = path;
    while (key && !rest.empty()) {
      const std::size_t cut = rest.find('\\');
      key = key->FindSubKey(rest.substr(0, cut));
      rest = cut == std::string::npos ? "" : rest.substr(cut + 1);
    }
    return key;
  }

  // Declared before m_profile, so the registry store is set up first and outlives the settings
  // that use it.
  ScopedRegistryStore m_registry;
  CProfileSettings m_profile;
};

// The fixture sets only the company, so "Tessivo" is the default profile name. A backslash in a
// section name makes nested keys.
TEST_F(ProfileTest, ValuesLiveUnderCompanyProfileAndSection) {
  EXPECT_TRUE(m_profile.WriteProfileInt("Default values", "Width", -2));
  EXPECT_TRUE(m_profile.WriteProfileString("Default values", "Font", "Caf\xe9"));
  const BYTE blob[] = {0, 1, 0xFF};
  EXPECT_TRUE(m_profile.WriteProfileBinary("Settings\\DockToolbars", "Bar0", blob, sizeof(blob)));

  const auto section = Key("Software\\Brightfold\\Tessivo\\Default values");
  ASSERT_TRUE(section);
  ASSERT_TRUE(section->FindValue("Width"));
  EXPECT_EQ(section->FindValue("Width")->type, REG_DWORD);
  // -2 is stored as 32 bits with the lowest byte first.
  EXPECT_EQ(section->FindValue("Width")->data, std::string("\xfe\xff\xff\xff", 4));
  ASSERT_TRUE(section->FindValue("Font"));
  EXPECT_EQ(section->FindValue("Font")->type, REG_SZ);
  // The length of 5 is the four characters and the closing zero, which is stored too.
  EXPECT_EQ(section->FindValue("Font")->data, std::string("Caf\xe9\0", 5));
  ASSERT_TRUE(Key("Software\\Brightfold\\Tessivo\\Settings\\DockToolbars"));

  // Names match in any case. The result is unsigned, so -2 comes back as 4294967294.
  EXPECT_EQ(m_profile.GetProfileInt("default VALUES", "width", 5), static_cast<UINT>(-2));
  EXPECT_EQ(m_profile.GetProfileString("Default values", "Font"), "Caf\xe9");
  std::vector<BYTE> read;
  EXPECT_TRUE(m_profile.GetProfileBinary("Settings\\DockToolbars", "Bar0", read));
  EXPECT_EQ(read, std::vector<BYTE>(blob, blob + sizeof(blob)));
}

TEST_F(ProfileTest, MissingOrMistypedValuesReadAsTheDefaultWithoutCreatingKeys) {
  HKEY section = m_profile.GetSectionKey("Typed");
  ASSERT_NE(section, nullptr);
  const BYTE threeBytes[] = {1, 2, 3};
  // "42", a zero, then more text: a string value is read only up to its first zero.
  const BYTE text[] = {'4', '2', 0, 'x', 0};
  ASSERT_EQ(RegSetValueEx(section, "short", 0, REG_DWORD, threeBytes, 3), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(section, "text", 0, REG_SZ, text, sizeof(text)), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(section, "binary", 0, REG_BINARY, threeBytes, 3), ERROR_SUCCESS);
  // A length of 2 stores "42" without a closing zero.
  ASSERT_EQ(RegSetValueEx(section, "expand", 0, REG_EXPAND_SZ, text, 2), ERROR_SUCCESS);
  // The caller owns the handle from GetSectionKey and closes it.
  RegCloseKey(section);

  // A number needs the right type and all four bytes. Neither the short value nor the text "42" is
  // converted; both give the default.
  EXPECT_EQ(m_profile.GetProfileInt("Typed", "short", 7), 7u);
  EXPECT_EQ(m_profile.GetProfileInt("Typed", "text", 7), 7u);
  EXPECT_EQ(m_profile.GetProfileString("Typed", "binary", "dflt"), "dflt");
  EXPECT_EQ(m_profile.GetProfileString("Typed", "text", "dflt"), "42") << "text ends at the first zero";
  EXPECT_EQ(m_profile.GetProfileString("Typed", "expand"), "42") << "an unterminated value still reads";
  // Filled beforehand to show that a failed read empties the vector.
  std::vector<BYTE> data = {9};
  EXPECT_FALSE(m_profile.GetProfileBinary("Typed", "text", data));
  EXPECT_TRUE(data.empty());

  EXPECT_EQ(m_profile.GetProfileInt("Nowhere", "x", -1), static_cast<UINT>(-1));
  EXPECT_EQ(m_profile.GetProfileString("Nowhere", "x"), "");
  EXPECT_EQ(m_profile.GetProfileString("Typed", "missing", "dflt"), "dflt");
  EXPECT_EQ(m_profile.GetProfileString(nullptr, "x", "dflt"), "dflt");
  EXPECT_FALSE(Key("Software\\Brightfold\\Tessivo\\Nowhere")) << "reading must not create a section";
}

TEST_F(ProfileTest, NullEntryDeletesTheSectionAndNullValueTheEntry) {
  ASSERT_TRUE(m_profile.WriteProfileString("Recent", "File1", "a"));
  ASSERT_TRUE(m_profile.WriteProfileString("Recent", "File2", "b"));
  ASSERT_TRUE(m_profile.WriteProfileInt("Recent\\Nested", "n", 1));
  ASSERT_TRUE(m_profile.WriteProfileInt("Other", "n", 1));

  // A null value deletes the entry, in any case of its name. Deleting it again returns FALSE, as
  // nothing is left to delete.
  EXPECT_TRUE(m_profile.WriteProfileString("Recent", "FILE1", nullptr));
  EXPECT_FALSE(m_profile.WriteProfileString("Recent", "File1", nullptr));
  EXPECT_EQ(m_profile.GetProfileString("Recent", "File1", "gone"), "gone");
  EXPECT_EQ(m_profile.GetProfileString("Recent", "File2"), "b");

  // A null entry removes the whole section together with the keys nested in it, while the
  // neighbouring section stays.
  EXPECT_TRUE(m_profile.WriteProfileString("recent", nullptr, nullptr));
  EXPECT_FALSE(Key("Software\\Brightfold\\Tessivo\\Recent"));
  EXPECT_FALSE(m_profile.WriteProfileString("Recent", nullptr, nullptr));
  EXPECT_EQ(m_profile.GetProfileInt("Other", "n", 0), 1u);
}

TEST_F(ProfileTest, KeySelectionDefaultsAndRenames) {
  CProfileSettings fresh;
  EXPECT_TRUE(fresh.WriteProfileInt("S", "v", 1));
  // Without a company the default name takes its place, so it appears twice in the path.
  EXPECT_TRUE(Key("Software\\Tessivo\\Tessivo\\S")) << "no company set";

  fresh.SetRegistryKey("Maker");
  fresh.SetProfileName("Other App");
  EXPECT_TRUE(fresh.WriteProfileInt("S", "v", 2));
  EXPECT_TRUE(Key("Software\\Maker\\Other App\\S"));

  HKEY app = fresh.GetAppRegistryKey();
  ASSERT_NE(app, nullptr);
  DWORD subKeys = 0;
  ASSERT_EQ(RegQueryInfoKey(app, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            ERROR_SUCCESS);
  // Only "S" is there: the section written earlier lies under the other company and profile name.
  EXPECT_EQ(subKeys, 1u);
  RegCloseKey(app);

  // Null and "" both bring back the defaults. The read then finds the 1 written first and not the
  // 2 stored under "Maker".
  fresh.SetProfileName(nullptr);
  fresh.SetRegistryKey("");
  EXPECT_EQ(fresh.GetProfileInt("S", "v", 0), 1u);
}

}  // namespace
