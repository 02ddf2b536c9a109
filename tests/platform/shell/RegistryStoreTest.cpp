// Tests of the registry's text format and of the file-backed store.
#include "platform/shell/RegistryStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "platform/shell/Registry.h"
#include "tests/platform/shell/ScopedRegistryStore.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so carriage returns, zeros and high bytes come back as stored. A path that
// cannot be opened gives an empty string, so a search for absent text also succeeds on a file that
// does not exist.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream closes on return, so a store built on the next line
// reads the whole text.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A store with every kind of name and value the format has to escape.
void FillAwkwardStore(CRegistryStore& store) {
  RegistryKey& user = store.Root(RegistryRoot::CurrentUser);
  auto app = user.FindOrAddSubKey("Software")->FindOrAddSubKey("Brightfold")->FindOrAddSubKey("Tessivo");
  // The length is passed because a plain literal would stop at the first zero: seven letters plus
  // the terminator make 8 bytes. The terminator counts as part of the stored value.
  app->SetValue("", REG_SZ, std::string("default\0", 8));
  // The bytes are the little-endian form of 10, which the round-trip test expects back as
  // dword:0000000a.
  app->SetValue("Count", REG_DWORD, std::string("\x0a\0\0\0", 4));
  app->SetValue("Name \"quoted\" \\ back", REG_SZ, std::string("caf\xe9\n\x01\0", 7));
  // Only the final zero is implied by the sz form; the inner one has to be written out, giving
  // a\x00b.
  app->SetValue("embedded", REG_SZ, std::string("a\0b\0", 4));
  // Without a closing zero the sz form would add a byte on reading, so this value is expected as
  // raw bytes under type 1: hex(1):61,62,63.
  app->SetValue("unterminated", REG_SZ, "abc");
  // One byte under a four-byte type: the reread value must still have one byte, not a padded four.
  app->SetValue("short dword", REG_DWORD, "\x01");
  app->SetValue("blob", REG_BINARY, std::string("\x00\xff\x10", 3));
  app->SetValue("none", REG_NONE, "");
  // The largest possible type number takes eight hex digits; the damaged-lines test refuses nine.
  app->SetValue("big type", 0xFFFFFFFF, "z");
  // In a header the backslash separates keys, so the text before this name reads "\x41" and must
  // not be taken for the escape of 'A'. Headers escape with a percent sign instead: '%' becomes
  // %25 and the high byte %e9, while the brackets stay as they are.
  auto odd = app->FindOrAddSubKey("x41 100% [\xe9]");
  // A key with neither values nor subkeys is implied by no other line, so it survives only if it
  // gets a header of its own.
  odd->FindOrAddSubKey("empty leaf");
  store.Root(RegistryRoot::LocalMachine).SetValue("at root", REG_BINARY, "r");
  store.Root(RegistryRoot::ClassesRoot).FindOrAddSubKey(".pxd")->SetValue("", REG_SZ, std::string("Map\0", 4));
}

TEST(RegistryText, RoundTripKeepsEveryNameAndValue) {
  CRegistryStore original;
  FillAwkwardStore(original);
  const std::string text = SerializeRegistryText(original);

  CRegistryStore reread;
  // Three checks in order: the text has no line the parser rejects, the reread store equals the
  // first, and writing it again gives identical text, so saving unchanged data does not alter the
  // file.
  EXPECT_TRUE(ParseRegistryText(text, reread));
  EXPECT_TRUE(reread == original);
  EXPECT_EQ(SerializeRegistryText(reread), text);

  // Comparing stores alone would let writer and reader share the same mistake, so the exact
  // spelling is pinned too. The newlines around the later entries make each match a whole line and
  // not the tail of another.
  for (const char* line : {
           "[HKEY_CURRENT_USER\\Software\\Brightfold\\Tessivo]\n",
           "\n@=sz:\"default\"\n",
           "\n\"Count\"=dword:0000000a\n",
           "\n\"Name \\\"quoted\\\" \\\\ back\"=sz:\"caf\\xe9\\x0a\\x01\"\n",
           "\n\"embedded\"=sz:\"a\\x00b\"\n",
           "\n\"unterminated\"=hex(1):61,62,63\n",
           "\n\"blob\"=hex(3):00,ff,10\n",
           "\n\"big type\"=hex(ffffffff):7a\n",
           "\n[HKEY_CURRENT_USER\\Software\\Brightfold\\Tessivo\\x41 100%25 [%e9]\\empty leaf]\n",
           "\n[HKEY_LOCAL_MACHINE]\n\"at root\"=hex(3):72\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(text.find("[HKEY_CURRENT_USER\\Software]"), std::string::npos) << "keys on the path are implied";
  // The loop variable is unsigned on purpose: where char is signed, a byte such as 0xe9 would be
  // negative and pass the comparison.
  for (unsigned char c : text) EXPECT_LT(c, 0x80) << "the file is plain ASCII";
}

TEST(RegistryText, DamagedLinesAreSkippedAndTheRestLoads) {
  // Each entry breaks one rule: a dword has exactly eight hex digits, hex bytes have two digits
  // and single commas between them, a type has one to eight digits, a text value ends at its
  // closing quote, and a name holds no zero byte.
  const char* damaged[] = {
      "\"bad\"=dword:0000000",          "\"bad\"=dword:0000000g",         "\"bad\"=dword:000000001",
      "\"bad\"=hex(3):0,ff",            "\"bad\"=hex(3):00,ff,",          "\"bad\"=hex(3):00;ff",
      "\"bad\"=hex(123456789):00",      "\"bad\"=hex():00",               "\"bad\"=hex(3:00",
      "\"bad\"=sz:\"unterminated",      "\"bad\"=sz:\"bad \\q escape\"",  "\"bad\"=sz:\"bad \\x4 escape\"",
      "\"bad\"=sz:\"text\" after",      "\"bad\"=text",                   "\"bad\"",
      "\"bad\\x00name\"=hex(3):",       "\"unterminated name=hex(3):",    "@hex(3):00",
      "garbage",                        "=sz:\"\"",
  };
  for (const char* bad : damaged) {
    // The damaged line sits between two good ones in the same section. The first lines end in CRLF
    // and the rest in LF, so both endings are exercised.
    const std::string text = std::string("; comment\r\n[HKEY_CURRENT_USER\\Good]\r\n\"before\"=dword:00000001\n") +
                             bad + "\n\"after\"=sz:\"kept\"\n";
    CRegistryStore store;
    // False reports that something was skipped; the store is still filled with the lines that
    // could be read.
    EXPECT_FALSE(ParseRegistryText(text, store)) << bad;
    auto good = store.Root(RegistryRoot::CurrentUser).FindSubKey("good");
    ASSERT_TRUE(good) << bad;
    // Two values mean the damaged line added nothing, not even an empty value under its name.
    EXPECT_EQ(good->values.size(), 2u) << bad;
    ASSERT_TRUE(good->FindValue("after")) << bad;
    // Reading the sz form puts the terminator back, so four letters become 5 bytes.
    EXPECT_EQ(good->FindValue("after")->data, std::string("kept\0", 5)) << bad;
  }
}

TEST(RegistryText, ValuesUnderADamagedHeaderAreNotMisplaced) {
  // In turn: an unknown root, an empty name between separators, bad hex digits, an escaped
  // backslash and an escaped zero inside a name, a missing bracket, and an empty last name.
  const char* headers[] = {
      "[HKEY_NOWHERE\\Key]", "[HKEY_CURRENT_USER\\A\\\\B]", "[HKEY_CURRENT_USER\\A%zz]", "[HKEY_CURRENT_USER\\A%5cB]",
      "[HKEY_CURRENT_USER\\A%00]", "[HKEY_CURRENT_USER\\A", "[HKEY_CURRENT_USER\\]",
  };
  const std::string tooLong = "[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]";
  std::string tooDeep = "[HKEY_CURRENT_USER";
  // 513 levels, one more than the 512 accepted at the end of this test.
  for (int i = 0; i < 513; ++i) tooDeep += "\\d";
  tooDeep += "]";
  std::vector<std::string> cases(std::begin(headers), std::end(headers));
  cases.push_back(tooLong);
  cases.push_back(tooDeep);
  for (const std::string& header : cases) {
    // The stray value follows the refused header. If the parser kept the previous section current,
    // it would land in First.
    const std::string text = "[HKEY_CURRENT_USER\\First]\n\"one\"=dword:00000001\n" + header +
                             "\n\"stray\"=dword:00000002\n[HKEY_CURRENT_USER\\Last]\n\"two\"=dword:00000002\n";
    CRegistryStore store;
    EXPECT_FALSE(ParseRegistryText(text, store)) << header;
    const RegistryKey& user = store.Root(RegistryRoot::CurrentUser);
    // Just First and Last: a refused header leaves no partly built path behind, such as the A of
    // "A\\B".
    EXPECT_EQ(user.subKeys.size(), 2u) << header;
    ASSERT_TRUE(user.FindSubKey("First")) << header;
    EXPECT_EQ(user.FindSubKey("First")->values.size(), 1u) << header;
    ASSERT_TRUE(user.FindSubKey("Last")) << header;
  }

  std::string deepest = "[HKEY_CURRENT_USER";
  for (int i = 0; i < 512; ++i) deepest += "\\d";
  CRegistryStore store;
  EXPECT_TRUE(ParseRegistryText(deepest + "]\n", store)) << "512 levels are allowed";
}

// Sets one value through the registry calls on the store given.
LONG SetBinary(CRegistryStore& store, const char* keyPath, const char* name, const std::string& bytes) {
  // The registry calls name a root but no store, so the store has to be installed before the first
  // of them.
  InstallRegistryStore install(store);
  HKEY key = nullptr;
  LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  // The code is handed back instead of asserted, because the size-limit test loops until a call is
  // refused.
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueEx(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                     static_cast<DWORD>(bytes.size()));
  // Runs after a failed set as well; rc already holds the result that matters.
  RegCloseKey(key);
  return rc;
}

// Gives each test a folder of its own and points XDG_CONFIG_HOME at it, so the default path
// resolves there and not in the user's real settings. TearDown puts the variable back before the
// folder is removed.
class FileRegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart and the test name keeps tests within one run apart.
    m_dir = fs::temp_directory_path() / ("tessivo-registry-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended early may have left a folder under the same name; its registry file would
    // otherwise be loaded as existing data.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_oldConfig = old;
    setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
  }
  void TearDown() override {
    if (m_oldConfig)
      setenv("XDG_CONFIG_HOME", m_oldConfig->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(m_dir);
  }

  fs::path m_dir;
  // Empty when the variable was not set at all, which is different from set to an empty text;
  // TearDown then unsets it.
  std::optional<std::string> m_oldConfig;
};

TEST_F(FileRegistryStoreTest, ChangesWaitInMemoryUntilAFlushAndThenLoadBack) {
  const std::string path = CFileRegistryStore::DefaultPath();
  EXPECT_EQ(path, (m_dir / "tessivo" / "registry.txt").string());
  {
    CFileRegistryStore store(path);
    // The optional lets the test end the installation at a chosen point while the store itself
    // lives on.
    std::optional<InstallRegistryStore> install(std::in_place, store);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Brightfold\\Tessivo", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string ansi("caf\xe9\x80\0", 6);
    ASSERT_EQ(RegSetValueEx(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(ansi.data()), 6), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(path)) << "a change alone does not write the file";
    EXPECT_TRUE(store.HasUnwrittenChanges());
    ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_NE(ReadFile(path).find("\"Text\"=sz:\"caf\\xe9\\x80\""), std::string::npos);
    EXPECT_FALSE(store.HasUnwrittenChanges());
    ASSERT_EQ(RegSetValueEx(key, "Gone", 0, REG_BINARY, reinterpret_cast<const BYTE*>("x"), 1), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValue(key, "gone"), ERROR_SUCCESS);
    // A deletion waits for the flush just as an addition does, so the file still holds the old
    // value here.
    EXPECT_NE(ReadFile(path).find("Gone"), std::string::npos);
    ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(path).find("Gone"), std::string::npos);
    RegCloseKey(key);
    install.reset();

    CFileRegistryStore reloaded(path);
    EXPECT_TRUE(reloaded == store);
  }
  // Loaded a second time now that the first store is gone, so whatever its end did to the file is
  // covered too.
  CFileRegistryStore reloaded(path);
  auto app = reloaded.Root(RegistryRoot::CurrentUser).FindSubKey("software");
  ASSERT_TRUE(app);
  app = app->FindSubKey("brightfold")->FindSubKey("tessivo");
  ASSERT_TRUE(app && app->FindValue("text"));
  EXPECT_EQ(app->FindValue("text")->data, std::string("caf\xe9\x80\0", 6));
}

// A thousand values, as saving the settings writes, reach the file in one
// write when the outermost batch ends; what a store still holds when it
// goes is written too.
TEST_F(FileRegistryStoreTest, ABatchWritesItsChangesWhenTheOutermostEnds) {
  const fs::path path = m_dir / "registry.txt";
  {
    CFileRegistryStore store(path.string());
    InstallRegistryStore install(store);
    // Locals are destroyed in reverse order: the batch ends first, then the installation, then the
    // store.
    CRegistryWriteBatch outer;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Settings", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    {
      CRegistryWriteBatch inner;
      for (DWORD i = 0; i < 1000; ++i) {
        const std::string name = "v" + std::to_string(i);
        ASSERT_EQ(RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4),
                  ERROR_SUCCESS);
      }
      // Succeeds although nothing reaches the disk yet, as the check on the file below shows.
      EXPECT_TRUE(inner.Commit());
    }
    RegCloseKey(key);
    EXPECT_FALSE(fs::exists(path)) << "an inner batch leaves the write to the outermost";
    EXPECT_TRUE(outer.Commit());
    // A separate store reads the file, so the count comes from disk and not from the memory of the
    // first one.
    CFileRegistryStore reloaded(path.string());
    const auto settings = reloaded.Root(RegistryRoot::CurrentUser).FindSubKey("Settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->values.size(), 1000u);

    // Set after the outer commit and never flushed by the test, so only the end of the store can
    // write it.
    EXPECT_EQ(SetBinary(store, "Settings", "last", "x"), ERROR_SUCCESS);
  }
  EXPECT_NE(ReadFile(path).find("\"last\""), std::string::npos) << "written when the store went";
}

TEST_F(FileRegistryStoreTest, ADamagedFileLoadsWhatIsIntactAndIsRewrittenClean) {
  const fs::path path = m_dir / "registry.txt";
  WriteFile(path, "[HKEY_CURRENT_USER\\Kept]\n\"a\"=dword:00000001\n\"b\"=dword:zz\n\x01\xff garbage\n");
  CFileRegistryStore store(path.string());
  std::optional<InstallRegistryStore> install(std::in_place, store);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Kept", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  DWORD value = 0;
  DWORD size = sizeof(value);
  EXPECT_EQ(RegQueryValueEx(key, "a", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
  ASSERT_EQ(RegSetValueEx(key, "c", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  install.reset();

  CRegistryStore reread;
  // True means the rewritten file no longer has a line the parser would skip.
  EXPECT_TRUE(ParseRegistryText(ReadFile(path), reread));
  EXPECT_TRUE(reread == store);
  EXPECT_EQ(ReadFile(m_dir / "registry.txt.bad"),
            "[HKEY_CURRENT_USER\\Kept]\n\"a\"=dword:00000001\n\"b\"=dword:zz\n\x01\xff garbage\n")
      << "the lines a save drops stay recoverable";
}

TEST_F(FileRegistryStoreTest, AFailedWriteIsReportedByFlushAndKeptInMemory) {
  // A plain file in the place of a folder makes the path unusable for every user, while permission
  // bits would not stop root.
  WriteFile(m_dir / "blocker", "a file where a folder should be");
  CFileRegistryStore store((m_dir / "blocker" / "registry.txt").string());
  InstallRegistryStore install(store);
  const BYTE byte = 7;
  // Setting succeeds because it only changes memory; the failure surfaces at the flush.
  EXPECT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "v", 0, REG_BINARY, &byte, 1), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_WRITE_FAULT);
  EXPECT_NE(store.Root(RegistryRoot::CurrentUser).FindValue("v"), nullptr);
}

TEST_F(FileRegistryStoreTest, DefaultPathFollowsTheConfigFolderRules) {
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  if (home.empty()) GTEST_SKIP() << "HOME is not set";
  // A relative folder counts as not set: this case and the unset one below expect the same path
  // under HOME.
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(CFileRegistryStore::DefaultPath(), (fs::path(home) / ".config/tessivo/registry.txt").string());
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(CFileRegistryStore::DefaultPath(), (fs::path(home) / ".config/tessivo/registry.txt").string());
}

mode_t ModeOf(const fs::path& path) {
  // Zeroed so that a failed stat yields mode 0, which matches none of the expected modes.
  struct stat info {};
  ::stat(path.c_str(), &info);
  // The mask drops the file type and keeps the permission bits, so the result compares directly
  // with 0600.
  return info.st_mode & 07777;
}

TEST_F(FileRegistryStoreTest, AFileOfDeepHeadersLoadsWithinBudgetAndIsNotOverwritten) {
  // Each line names 511 new keys; far below the size limit, it would build
  // hundreds of thousands of them.
  std::string text = "; hostile\n";
  for (int line = 0; line < 2000; ++line) {
    text += "[HKEY_CURRENT_USER\\" + std::to_string(line);
    // 511 levels stay within the depth limit, so every header is valid by itself. Each line starts
    // with a different number and shares no keys with the others: 2000 lines ask for 1,022,000
    // keys from about 2 MB of text.
    for (int level = 0; level < 510; ++level) text += "\\k";
    text += "]\n";
  }
  const fs::path path = m_dir / "registry.txt";
  WriteFile(path, text);
  CFileRegistryStore store(path.string());
  EXPECT_TRUE(store.Root(RegistryRoot::CurrentUser).subKeys.empty()) << "what was built is let go";
  // The store still accepts changes in memory; it is the flush that refuses.
  EXPECT_EQ(SetBinary(store, "Settings", "v", "x"), ERROR_SUCCESS);
  EXPECT_FALSE(store.Flush());
  // Compared inside EXPECT_TRUE so that a failure does not print both texts in full.
  EXPECT_TRUE(ReadFile(path) == text) << "a file that cannot be loaded is never overwritten";
}

TEST_F(FileRegistryStoreTest, ASaveThatWouldOutgrowWhatLoadsIsRefused) {
  RegistryLimits limits;
  limits.fileBytes = 4096;
  const fs::path path = m_dir / "registry.txt";
  CFileRegistryStore store(path.string(), limits);
  // As hex, 400 bytes take 1199 characters (two digits each plus 399 commas), so no more than
  // three such values fit in 4096 bytes.
  const std::string chunk(400, 'z');
  LONG rc = ERROR_SUCCESS;
  int stored = 0;
  // The bound of 100 ends the loop if no call is ever refused; rc is then still ERROR_SUCCESS and
  // the next check fails.
  for (; stored < 100 && rc == ERROR_SUCCESS; ++stored)
    rc = SetBinary(store, "Big", ("v" + std::to_string(stored)).c_str(), chunk);
  EXPECT_EQ(rc, ERROR_NO_SYSTEM_RESOURCES);
  EXPECT_TRUE(store.Flush());
  EXPECT_LE(ReadFile(path).size(), limits.fileBytes);
  CFileRegistryStore reloaded(path.string(), limits);
  // Equality also shows that the refused value was not left in memory.
  EXPECT_TRUE(reloaded == store) << "everything accepted loads back";
}

// Unwritten changes are counted as if each added to the file; rewriting one
// value many times between writes must not run into that estimate.
TEST_F(FileRegistryStoreTest, RewritingOneValueIsNotRefusedForRoom) {
  RegistryLimits limits;
  limits.fileBytes = 4096;
  const fs::path path = m_dir / "registry.txt";
  CFileRegistryStore store(path.string(), limits);
  const std::string chunk(400, 'z');
  // Counted separately, 100 rewrites of about 1200 characters would come to some 120,000 bytes
  // against a limit of 4096, though the file needs room for just one.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(SetBinary(store, "Big", "same", chunk), ERROR_SUCCESS) << i;
  EXPECT_TRUE(store.Flush());
  EXPECT_LE(ReadFile(path).size(), limits.fileBytes);
}

TEST_F(FileRegistryStoreTest, APathOutsideTheAnsiCodePageReadsAndWrites) {
  // The folder name consists of bytes above 0x7f, which must reach the file calls unchanged.
  // Neither folder exists yet, so the flush has to create both.
  const fs::path path = m_dir / "\xd0\x9f\xd0\xbe\xd0\xbb\xd1\x8c\xd0\xb7\xd0\xbe\xd0\xb2\xd0\xb0\xd1\x82\xd0\xb5\xd0\xbb\xd1\x8c" / "tessivo" / "registry.txt";
  {
    CFileRegistryStore store(path.string());
    EXPECT_EQ(SetBinary(store, "Settings", "v", "kept"), ERROR_SUCCESS);
    EXPECT_TRUE(store.Flush());
  }
  ASSERT_TRUE(fs::exists(path));
  CFileRegistryStore reloaded(path.string());
  const auto settings = reloaded.Root(RegistryRoot::CurrentUser).FindSubKey("Settings");
  ASSERT_TRUE(settings && settings->FindValue("v"));
  EXPECT_EQ(settings->FindValue("v")->data, "kept");
}

TEST_F(FileRegistryStoreTest, NewFileAndFoldersAreClosedToOtherUsers) {
  const fs::path path = m_dir / "config" / "tessivo" / "registry.txt";
  CFileRegistryStore store(path.string());
  EXPECT_EQ(SetBinary(store, "Settings", "v", "x"), ERROR_SUCCESS);
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(ModeOf(path.parent_path()), 0700u);
  EXPECT_EQ(ModeOf(path.parent_path().parent_path()), 0700u);

  // A file an earlier run left readable by others is closed on the next write.
  ::chmod(path.c_str(), 0644);
  // A different value gives the second flush something to write.
  EXPECT_EQ(SetBinary(store, "Settings", "v", "y"), ERROR_SUCCESS);
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(FileRegistryStoreTest, TwoProgramsSavingDifferentKeysKeepBoth) {
  const fs::path path = m_dir / "registry.txt";
  // The pipe is a starting gate: nothing is ever written to it, and closing its last write end
  // releases both children together.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t children[2];
  for (int program = 0; program < 2; ++program) {
    children[program] = ::fork();
    if (children[program] == 0) {
      // Both load before either writes, then write their own keys in
      // turns that interleave.
      CFileRegistryStore store(path.string());
      ::close(start[1]);
      char go;
      // A read of 0 means end of file, which needs every write end closed. That is why the child
      // closed its own copy first; otherwise it would wait on itself.
      if (::read(start[0], &go, 1) != 0) ::_exit(2);
      for (int i = 0; i < 20; ++i) {
        const std::string key = "Program" + std::to_string(program);
        if (SetBinary(store, key.c_str(), ("v" + std::to_string(i)).c_str(), "x") != ERROR_SUCCESS) ::_exit(1);
        // _exit skips destructors, so the store gets no chance to write at its end and each value
        // must be flushed here. The exit codes tell a failed gate (2), set (1) and flush (3)
        // apart.
        if (!store.Flush()) ::_exit(3);
      }
      ::_exit(0);
    }
  }
  ::close(start[0]);
  ::usleep(200 * 1000);
  ::close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // WEXITSTATUS is meaningful only after a normal exit, so that is checked first; a child killed
    // by a signal fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  CFileRegistryStore merged(path.string());
  for (const char* key : {"Program0", "Program1"}) {
    const auto found = merged.Root(RegistryRoot::CurrentUser).FindSubKey(key);
    ASSERT_TRUE(found) << key;
    // If a save simply replaced the file with its own memory, the last writer would erase values
    // of the other program.
    EXPECT_EQ(found->values.size(), 20u) << key;
  }
}

TEST_F(FileRegistryStoreTest, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
  const fs::path path = m_dir / "registry.txt";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, so the store runs on
  // another thread where the test can time it.
  auto loading = std::async(std::launch::async, [&] {
    CFileRegistryStore store(path.string());
    SetBinary(store, "Settings", "v", "x");
    return store.Flush();
  });
  // On timeout the failure is recorded and the FIFO opened for writing, which releases the blocked
  // reader; without that, get() below would never return.
  if (loading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
    ADD_FAILURE() << "loading waited for a writer";
    ::close(::open(path.c_str(), O_WRONLY));  // lets the stuck reader end
  }
  EXPECT_FALSE(loading.get());
  struct stat info {};
  ::lstat(path.c_str(), &info);
  // lstat looks at the path itself. It is still a FIFO, so the refused save did not put a regular
  // file in its place.
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
