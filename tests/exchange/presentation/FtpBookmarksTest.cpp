// The FTP dialog's bookmarks: the registry keeps host, login and path, the
// keyring (a real one, started by the tests) keeps the password; older
// scrambled passwords move into it; names, limits and saves that fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/ftp/CFTPClientDlg.h"
#include "platform/secrets/CLibSecretStore.h"
#include "platform/shell/Registry.h"
#include "platform/shell/RegistryStore.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "resources/resource.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/PrivateKeyring.h"

namespace {

// The dialog's protected members, for the tests.
class FtpBookmarksTestDlg : public CFTPClientDlg {
 public:
  using CFTPClientDlg::CFTPClientDlg;
  using CFTPClientDlg::Crypt;
  using CFTPClientDlg::LoadBookmarks;
  using CFTPClientDlg::SaveBookmarks;
  // Puts a bookmark straight into the dialog's array, past the name checks of its Add command.
  // Registry and secret store stay untouched until SaveBookmarks runs.
  void AddRecord(const char* name, const char* host, const char* user, const char* password, const char* path) {
    auto bookmark = std::make_unique<FTPBookmark>();
    bookmark->m_strName = name;
    bookmark->m_strHostName = host;
    bookmark->m_strUserName = user;
    bookmark->m_strPassword = password;
    bookmark->m_strPathName = path;
    m_arrBookmarks.push_back(std::move(bookmark));
  }
  // The comparison is case-sensitive, and null means not found. The array keeps ownership, so the
  // pointer is good until that entry is erased or the array cleared.
  const FTPBookmark* Find(const char* name) const {
    for (const auto& b : m_arrBookmarks)
      if (b->m_strName == name) return b.get();
    return nullptr;
  }
};

// A registry that refuses new values once told to.
class FtpBookmarksRefusingRegistry : public CRegistryStore {
 public:
  // Both sizes are ignored: with refuse set there is room for nothing. Keys already stored can
  // still be opened, which lets a test look at what a failed save left behind.
  bool HasRoomFor(std::size_t, std::size_t) const override { return !refuse; }
  bool refuse = false;
};

std::string FtpBookmarksSubkey(const std::string& name) { return std::string(kFtpBookmarksKey) + "\\" + name; }

// Goes through the registry store in force at the call, so a test that swaps stores must do so
// first. A failed ASSERT here leaves this helper but not the calling test.
void FtpBookmarksWrite(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, FtpBookmarksSubkey(name).c_str(), &key), ERROR_SUCCESS);
  // The size passed is that of the string without a terminator. Data with a zero byte inside is
  // therefore stored whole, which the scrambled "xuz" needs.
  for (const auto& [value, data] : values)
    RegSetValueEx(key, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                  static_cast<DWORD>(data.size()));
  RegCloseKey(key);
}

bool FtpBookmarksHasSubkey(const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKey(HKEY_CURRENT_USER, FtpBookmarksSubkey(name).c_str(), &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Asks for the size with no data buffer, which is enough to learn whether the value exists. A
// missing subkey also gives false, so a false result alone does not show that the bookmark was
// saved.
bool FtpBookmarksHasValue(const std::string& name, const char* value) {
  HKEY key = nullptr;
  if (RegOpenKey(HKEY_CURRENT_USER, FtpBookmarksSubkey(name).c_str(), &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  const bool found = RegQueryValueEx(key, value, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

class FtpBookmarks : public ::testing::Test {
 protected:
  // Registry and secret store are process-wide settings. Each is replaced by one the fixture owns,
  // and the previous one is kept for TearDown.
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    m_previousRegistry = AfxSetRegistryStore(&m_registry);
    private_keyring::Session& session = private_keyring::Session::Instance();
    if (session.HasKeyring()) {
      m_store = &m_keyring;
    } else {
      std::printf("no keyring could run (%s): the in-memory store stands in\n", session.WhyNot().c_str());
      m_store = &m_memory;
    }
    m_previousStore = SetSecretStore(m_store);
  }
  // A keyring outlives the fixture, so secrets under the account names used here are deleted by
  // hand; a test that saves a password under a new name must add it to the list. The stores are
  // put back before the members they point to are destroyed.
  void TearDown() override {
    for (const char* account : {"home", "work", "old", "zero", "HOME"})
      m_store->DeleteSecret(kFtpBookmarkSecretService, account);
    SetSecretStore(m_previousStore);
    AfxSetRegistryStore(m_previousRegistry);
  }
  bool RealKeyring() const { return m_store == &m_keyring; }
  // Reads the secret with a separate program on the private session's bus, so the result does not
  // depend on the code under test. Error output is dropped, and a missing secret gives an empty
  // string. The account sits in single quotes on a shell command line, so it must not contain one.
  std::string Lookup(const std::string& account) const {
    return child_process::Capture("DBUS_SESSION_BUS_ADDRESS=" + private_keyring::Session::Instance().BusAddress() +
                                  " secret-tool lookup service '" + kFtpBookmarkSecretService + "' account '" +
                                  account + "' 2>/dev/null");
  }

  UiTestDriver m_driver;
  CRegistryStore m_registry;
  CRegistryStore* m_previousRegistry = nullptr;
  CLibSecretStore m_keyring;
  CMemorySecretStore m_memory;
  // Points to m_keyring or m_memory, whichever SetUp chose; RealKeyring tells them apart by
  // address.
  ISecretStore* m_store = nullptr;
  ISecretStore* m_previousStore = nullptr;
};

// The older registry's scrambling: the key repeats along a longer password,
// and the same call unscrambles.
TEST(FtpBookmarkCrypt, TheKeyRepeatsFromTheTwelfthCharacter) {
  // The key has 11 characters and the text 20, so "l" at index 11 meets "Q" again, just as "a" at
  // index 0 did. No letter equals the key letter it meets, so the scrambled text has no zero byte
  // that would end it as a C string.
  const std::string plain = "abcdefghijklmnopqrst";
  const std::string key = "Quillbarrow";
  std::string text = plain;
  FtpBookmarksTestDlg::Crypt(text.data(), key.c_str());
  ASSERT_EQ(text.size(), 20u);
  for (size_t i = 0; i < plain.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(plain[i] ^ key[i % 11])) << i;
  FtpBookmarksTestDlg::Crypt(text.data(), key.c_str());
  EXPECT_EQ(text, plain);
}

TEST_F(FtpBookmarks, APasswordLivesInTheKeyringAndNeverInTheRegistryFile) {
  // The in-memory store would make the outside lookup meaningless, so the test is skipped rather
  // than run against it.
  if (!RealKeyring()) GTEST_SKIP() << "no keyring: " << private_keyring::Session::Instance().WhyNot();
  // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
  // characters.
  char folder[] = "/tmp/tessivo-ftp-bookmarks-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/registry.txt";
  const std::string password = "p4ss-W0rd-twenty-chr";
  ASSERT_EQ(password.size(), 20u);
  {
    CFileRegistryStore file(path);
    AfxSetRegistryStore(&file);
    {
      // The saving dialog is gone before the next one loads, so what the second one finds can only
      // come from the stores.
      FtpBookmarksTestDlg dialog;
      dialog.AddRecord("home", "ftp://127.0.0.1:2121", "maps", password.c_str(), "maps/a.pxd");
      dialog.SaveBookmarks();
    }
    // The registry's text has to be on disk before the stream below reads the file.
    ASSERT_TRUE(file.Flush());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Shows that the bookmark did reach the file; without this, the two searches that must find
    // nothing would also pass on an empty file.
    EXPECT_NE(bytes.find("HostName"), std::string::npos);
    EXPECT_EQ(bytes.find("Password"), std::string::npos);
    EXPECT_EQ(bytes.find(password), std::string::npos);
    EXPECT_EQ(Lookup("home"), password);
    {
      FtpBookmarksTestDlg dialog;
      dialog.LoadBookmarks();
      ASSERT_NE(dialog.Find("home"), nullptr);
      EXPECT_STREQ(dialog.Find("home")->m_strPassword, password.c_str());
      EXPECT_STREQ(dialog.Find("home")->m_strHostName, "ftp://127.0.0.1:2121");
      // Deleted: the subkey and the secret go.
      dialog.m_arrBookmarks.clear();
      // The save compares the now empty array with what this dialog loaded, and so knows that
      // "home" was deleted. A dialog that had not loaded it would have no reason to remove it.
      dialog.SaveBookmarks();
    }
    EXPECT_FALSE(FtpBookmarksHasSubkey("home"));
    EXPECT_EQ(Lookup("home"), "");
    // The file store ends with this block, so the fixture's registry takes over first; otherwise
    // the global setting would point to a dead object.
    AfxSetRegistryStore(&m_registry);
  }
  std::filesystem::remove_all(folder);
}

// Passwords an older registry kept scrambled are read by their stored size
// (one scrambles to a zero byte), moved into the store and deleted.
TEST_F(FtpBookmarks, OlderScrambledPasswordsMoveIntoTheStore) {
  const std::string key = "Quillbarrow";
  // Does the XOR itself instead of calling Crypt, and goes by the string's size, so it carries on
  // past a zero byte.
  auto scramble = [&](std::string text) {
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(text[i] ^ key[i % key.size()]);
    return text;
  };
  // The three bytes become 0x29, 0x00 and 0x13. Reading them as a C string would give a password
  // of one character, so the loader has to use the stored size.
  const std::string zeroed = scramble("xuz");  // its "u" meets the key's "u"
  ASSERT_EQ(zeroed[1], '\0');
  FtpBookmarksWrite("old", {{"HostName", "host"}, {"UserName", "me"}, {"Password", scramble("secret")}, {"PathName", "a.pxd"}});
  FtpBookmarksWrite("zero", {{"HostName", "host"}, {"UserName", "you"}, {"Password", zeroed}, {"PathName", "b.pxd"}});
  {
    FtpBookmarksTestDlg dialog;
    dialog.LoadBookmarks();
    ASSERT_NE(dialog.Find("old"), nullptr);
    ASSERT_NE(dialog.Find("zero"), nullptr);
    EXPECT_STREQ(dialog.Find("old")->m_strPassword, "secret");
    EXPECT_STREQ(dialog.Find("zero")->m_strPassword, "xuz");
  }
  // Loading alone has done the move; SaveBookmarks was not called.
  EXPECT_FALSE(FtpBookmarksHasValue("old", "Password"));
  EXPECT_FALSE(FtpBookmarksHasValue("zero", "Password"));
  CString found;
  ASSERT_EQ(m_store->FindSecret(kFtpBookmarkSecretService, "zero", &found), SecretStatus::Done);
  EXPECT_STREQ(found, "xuz");
  // The scrambled values are gone by now, so this second load can get the password only from the
  // store.
  FtpBookmarksTestDlg again;
  again.LoadBookmarks();
  ASSERT_NE(again.Find("old"), nullptr);
  EXPECT_STREQ(again.Find("old")->m_strPassword, "secret");
}

// No keyring: passwords are not kept, the scrambled one stays where it was,
// no Password value is written, and the user hears so once.
TEST_F(FtpBookmarks, WithoutAKeyringPasswordsAreNotKeptAndTheUserIsToldOnce) {
  // Stands in for a system without a secret service. It is a local, so the fixture's store is set
  // again before the test ends.
  CNoSecretService none;
  SetSecretStore(&none);
  int boxes = 0;
  // One answer is prepared although two bookmarks with passwords are saved; the counter shows that
  // the second does not bring up another box.
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
    ++boxes;
    EXPECT_NE(std::string(text).find("passwords"), std::string::npos) << text;
    return IDOK;
  });
  {
    FtpBookmarksTestDlg dialog;
    dialog.AddRecord("home", "h1", "u", "one", "a");
    dialog.AddRecord("work", "h2", "u", "two", "b");
    dialog.SaveBookmarks();
  }
  EXPECT_EQ(boxes, 1);
  // The bookmark itself is still saved; what is lost is its password.
  EXPECT_TRUE(FtpBookmarksHasSubkey("home"));
  EXPECT_FALSE(FtpBookmarksHasValue("home", "Password"));
  EXPECT_FALSE(FtpBookmarksHasValue("work", "Password"));
  SetSecretStore(m_store);
}

// The new set is written first, and only subkeys of loaded bookmarks that
// are gone are deleted: a failed save loses nothing, and a subkey that did
// not load (no "PathName") survives every save.
TEST_F(FtpBookmarks, SavingNeverLosesBookmarks) {
  FtpBookmarksRefusingRegistry registry;
  AfxSetRegistryStore(&registry);
  FtpBookmarksWrite("a", {{"HostName", "ha"}, {"UserName", "u"}, {"PathName", "pa"}});
  FtpBookmarksWrite("b", {{"HostName", "hb"}, {"UserName", "u"}, {"PathName", "pb"}});
  FtpBookmarksWrite("broken", {{"HostName", "hc"}, {"UserName", "u"}});
  FtpBookmarksTestDlg dialog;
  dialog.LoadBookmarks();
  ASSERT_EQ(dialog.m_arrBookmarks.size(), 2u);
  dialog.m_arrBookmarks.erase(dialog.m_arrBookmarks.begin());  // a
  // The empty password keeps the secret store out of this test, which is about registry writes
  // alone.
  dialog.AddRecord("d", "hd", "u", "", "pd");
  // Writing "d" now fails, so the save must not go on to delete "a", although "a" has left the
  // array.
  registry.refuse = true;
  dialog.SaveBookmarks();
  EXPECT_TRUE(FtpBookmarksHasSubkey("a"));
  EXPECT_TRUE(FtpBookmarksHasSubkey("b"));
  EXPECT_TRUE(FtpBookmarksHasSubkey("broken"));
  registry.refuse = false;
  // The same dialog tries again. It must still know after the failed save that "a" had been
  // loaded, or the subkey would stay behind now.
  dialog.SaveBookmarks();
  EXPECT_FALSE(FtpBookmarksHasSubkey("a"));
  EXPECT_TRUE(FtpBookmarksHasSubkey("b"));
  EXPECT_TRUE(FtpBookmarksHasSubkey("d"));
  EXPECT_TRUE(FtpBookmarksHasSubkey("broken"));
  // The refusing registry is a local, so the fixture's store is set again before it goes out of
  // scope.
  AfxSetRegistryStore(&m_registry);
}

// The command range serves 100 bookmarks: no more are loaded; Add stops at 99.
TEST_F(FtpBookmarks, LimitsOfTheCommandRange) {
  // Five more than the limit. Counting from 1000 gives names of equal length, b1000 to b1104.
  for (int i = 0; i < 105; ++i)
    FtpBookmarksWrite("b" + std::to_string(1000 + i), {{"HostName", "h"}, {"UserName", "u"}, {"PathName", "p"}});
  {
    FtpBookmarksTestDlg dialog;
    dialog.LoadBookmarks();
    EXPECT_EQ(dialog.m_arrBookmarks.size(), 100u);
  }
  FtpBookmarksTestDlg dialog;
  CString shown;
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    // One below the load limit of 100, the count at which Add must refuse. The array holds owning
    // pointers, so resizing upward would add null entries.
    dialog.m_arrBookmarks.resize(99);
    ::SetDlgItemText(hwnd, IDC_FTP_SERVER, "host");
    ::SetDlgItemText(hwnd, IDC_FTP_PATH, "p");
    ::SendMessage(hwnd, WM_COMMAND, ID_FTP_ADD_BOOKMARK, 0);
    // Nothing is saved by this dialog: Escape would write 99 subkeys.
    dialog.m_arrBookmarks.clear();
    return IDCANCEL;
  });
  // The box opens while the handler above is still inside its Add command, so its answer has to be
  // registered before DoModal starts.
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
    shown = text;
    return IDOK;
  });
  dialog.DoModal();
  EXPECT_STREQ(shown, "You have to many bookmarks.");
}

// Add refuses a taken name (in any case) and a name with a backslash;
// renaming in Edit keeps the item's command; a chosen bookmark fills the
// four fields; a new dialog for the same server and login gets the password.
TEST_F(FtpBookmarks, AddEditAndChooseThroughTheDialogs) {
  // Collects the two refusals in the order they appear, first the taken name and then the
  // backslash. Each of the two handlers below answers one box.
  std::vector<std::string> boxes;
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
    boxes.emplace_back(text);
    return IDOK;
  });
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
    boxes.emplace_back(text);
    return IDOK;
  });
  // The handler keeps just the pointer, which is enough because the names are literals and outlive
  // the dialogs.
  auto nameAnswer = [](const char* name) {
    return [name](HWND hwnd, const CString&) -> INT_PTR {
      ::SetDlgItemText(hwnd, IDC_FTP_BOOKMARK_NAME, name);
      return IDOK;
    };
  };
  FtpBookmarksTestDlg dialog;
  UINT renamedId = 0;
  CString renamedText;
  // The answers to modal dialogs are used in the order they are registered: this one serves the
  // FTP dialog, and the next ones serve the dialogs its commands open. The first Add takes "home";
  // the second is refused "HOME" and "a\b", asking again each time, and ends with Cancel. The last
  // answer goes to Edit. Moving one registration shifts all the later answers.
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    ::SetDlgItemText(hwnd, IDC_FTP_SERVER, "ftp://127.0.0.1:2121");
    ::SetDlgItemText(hwnd, IDC_FTP_LOGIN, "maps");
    ::SetDlgItemText(hwnd, IDC_FTP_PASSWORD, "pw");
    ::SetDlgItemText(hwnd, IDC_FTP_PATH, "a.pxd");
    ::SendMessage(hwnd, WM_COMMAND, ID_FTP_ADD_BOOKMARK, 0);  // "home"
    ::SendMessage(hwnd, WM_COMMAND, ID_FTP_ADD_BOOKMARK, 0);  // "HOME", "a\b", then Cancel
    // The second Add was refused twice and then cancelled, so it must have added nothing.
    EXPECT_EQ(dialog.m_arrBookmarks.size(), 1u);
    ::SendMessage(hwnd, WM_COMMAND, ID_FTP_EDIT_BOOKMARKS, 0);
    ::SetDlgItemText(hwnd, IDC_FTP_SERVER, "");
    ::SendMessage(hwnd, WM_COMMAND, ID_FTP_BOOKMARK_FIRST, 0);
    // The server field was emptied just before the bookmark was chosen, so the text read here
    // comes from the bookmark and not from the earlier typing.
    char server[64] = {};
    ::GetDlgItemText(hwnd, IDC_FTP_SERVER, server, sizeof server);
    EXPECT_STREQ(server, "ftp://127.0.0.1:2121");
    return IDCANCEL;
  });
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, nameAnswer("home"));
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, nameAnswer("HOME"));
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, nameAnswer("a\\b"));
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return IDCANCEL; });
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    ::SetDlgItemText(hwnd, IDC_FTP_BOOKMARK_NAME, "work");
    ::SendMessage(hwnd, WM_COMMAND, IDOK, 0);
    // SendMessage returns after the rename has been handled, so the menu read here already shows
    // the new name. With a single bookmark, its item is at position 3.
    if (CMenu* popup = dialog.m_menuBookmarks.GetSubMenu(0)) {
      renamedId = popup->GetMenuItemID(3);
      popup->GetMenuString(3, renamedText, MF_BYPOSITION);
    }
    return IDCANCEL;
  });
  dialog.DoModal();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "A bookmark named \"HOME\" exists already. Choose another name.");
  EXPECT_EQ(boxes[1], "A bookmark name cannot hold a backslash (\\).");
  // The renamed bookmark still has the first command of the range, so choosing that command in the
  // FTP dialog afterwards fills in its fields.
  EXPECT_EQ(renamedId, static_cast<UINT>(ID_FTP_BOOKMARK_FIRST));
  EXPECT_STREQ(renamedText, "work");
  // The FTP dialog was left with Cancel, yet the rename is in the registry: cancelling does not
  // undo changes to bookmarks.
  EXPECT_TRUE(FtpBookmarksHasSubkey("work"));
  EXPECT_FALSE(FtpBookmarksHasSubkey("home"));

  // The document's FTP origin carries no password: the bookmark gives it.
  FtpBookmarksTestDlg origin(nullptr, 0, "/tmp/a.pxd");
  origin.m_strServer = "127.0.0.1:2121";
  origin.m_strLogin = "maps";
  char filled[64] = {};
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    ::GetDlgItemText(hwnd, IDC_FTP_PASSWORD, filled, sizeof filled);
    return IDCANCEL;
  });
  origin.DoModal();
  // "pw" was typed in the first dialog under the name "home". Finding it here shows that the
  // password followed the bookmark through its renaming to "work".
  EXPECT_STREQ(filled, "pw");
}

}  // namespace
