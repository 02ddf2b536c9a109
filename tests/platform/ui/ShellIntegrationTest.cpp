// Desktop entry and MIME types for the document kinds, written under the user's data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/shell/Registry.h"
#include "platform/ui/shell/ShellIntegration.h"
#include "tests/platform/shell/ScopedRegistryStore.h"
#include "tests/platform/ui/ShellTestSupport.h"

namespace {

class ShellIntegrationFiles : public ::testing::Test {
 protected:
  std::string DataPath(const std::string& relative) const { return m_data.Path() + "/" + relative; }
  bool DataIsEmpty() const { return std::filesystem::is_empty(m_data.Path()); }

  // A complete, valid description that tests take as it is or spoil in one place. The types differ
  // on purpose: the first has no icon, and the second has one along with an & that must be escaped
  // in XML.
  ShellIntegration Integration() const {
    ShellIntegration integration;
    integration.applicationId = "tessivo";
    integration.applicationName = "Tessivo";
    integration.executable = "/opt/tessivo/bin/tessivo";
    integration.iconName = "tessivo";
    integration.fileTypes = {
        {".PXD", "application/x-plexar-document", "Plexar Document", ""},
        {".PXX", "application/x-plexar-xml", "XML for Plexar & co", "tessivo-xml"},
    };
    return integration;
  }

  ShellTempFolder m_data;
  // Must follow m_data, whose path it needs. From here on XdgDataHome leads to the temporary
  // folder and not to the user's own.
  ScopedEnvironment m_env{"XDG_DATA_HOME", m_data.Path()};
  // Records the runs instead of starting programs. Until a test fills its installed list, the
  // cache tools count as missing.
  RecordingSpawner m_spawner;
  ScopedRegistryStore m_registry;
};

// Sets the default value of a key. The extension's key names a class and the class's key holds the
// description, so each type takes two calls.
void SetClassValue(const char* key, const char* value) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value, 0), ERROR_SUCCESS);
}

TEST_F(ShellIntegrationFiles, RegisteredRowsAreReadWithoutWritingAnything) {
  SetClassValue(".PXD", "Plexar.Document");
  SetClassValue("Plexar.Document", "Plexar Document");
  SetClassValue(".PXL", "Plexar.Library");
  SetClassValue("Plexar.Library", "Biblioth\xe8que");  // code page 1252
  // The result keeps the order of the request. ".PXW" is not registered and "bad" has no leading
  // dot, so both are left out without an error.
  std::vector<ShellFileType> types = ReadRegisteredFileTypes({".PXD", ".PXL", ".PXW", "bad"});

  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0].extension, ".PXD");
  EXPECT_EQ(types[0].mimeType, "application/x-plexar-document");
  EXPECT_EQ(types[0].description, "Plexar Document");
  // The MIME type comes from the class name and not from the description: "Plexar.Library" gives
  // x-plexar-library, although the description is in French.
  EXPECT_EQ(types[1].mimeType, "application/x-plexar-library");
  // Descriptions are returned as UTF-8, so the single byte E8 of page 1252 becomes C3 A8.
  EXPECT_EQ(types[1].description, "Biblioth\xc3\xa8que");
  EXPECT_TRUE(DataIsEmpty());
  EXPECT_TRUE(m_spawner.runs.empty());
}

TEST_F(ShellIntegrationFiles, InstallWritesTheEntryAndTypesAndRefreshesCaches) {
  // Both tools are declared present here, or neither would be run.
  m_spawner.installed = {"update-mime-database", "update-desktop-database"};
  ASSERT_TRUE(InstallShellIntegration(Integration()));

  // The whole file is compared, so the order of the lines counts too. The program path is quoted,
  // while %f stays outside the quotes as the place for the document.
  EXPECT_EQ(ReadWholeFile(DataPath("applications/tessivo.desktop")),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Tessivo\n"
            "Exec=\"/opt/tessivo/bin/tessivo\" %f\n"
            "Icon=tessivo\n"
            "Terminal=false\n"
            "Categories=Office;\n"
            "MimeType=application/x-plexar-document;application/x-plexar-xml;\n");
  // Each type gets a pattern in small letters and one in capitals. The icon element is written
  // only where an icon name was given.
  EXPECT_EQ(ReadWholeFile(DataPath("mime/packages/tessivo.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"application/x-plexar-document\">\n"
            "    <comment>Plexar Document</comment>\n"
            "    <glob pattern=\"*.pxd\"/>\n"
            "    <glob pattern=\"*.PXD\"/>\n"
            "  </mime-type>\n"
            "  <mime-type type=\"application/x-plexar-xml\">\n"
            "    <comment>XML for Plexar &amp; co</comment>\n"
            "    <icon name=\"tessivo-xml\"/>\n"
            "    <glob pattern=\"*.pxx\"/>\n"
            "    <glob pattern=\"*.PXX\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n");

  // Each tool is given the folder it has to index, the MIME folder first.
  const std::vector<std::vector<std::string>> expected = {
      {"update-mime-database", DataPath("mime")},
      {"update-desktop-database", DataPath("applications")},
  };
  EXPECT_EQ(m_spawner.runs, expected);

  struct stat st{};
  ASSERT_EQ(stat(DataPath("applications/tessivo.desktop").c_str(), &st), 0);
  // Others may read the files but only the owner may write them, whatever way they were put in
  // place.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(ShellIntegrationFiles, MissingCacheToolsAreSkipped) {
  // A missing tool is no failure: the files are written and the call still succeeds.
  ASSERT_TRUE(InstallShellIntegration(Integration()));
  EXPECT_TRUE(m_spawner.runs.empty());
  // Installing again replaces the files and leaves no temporaries behind.
  ASSERT_TRUE(InstallShellIntegration(Integration()));
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_data.Path()))
    if (entry.is_regular_file()) ++files;
  // The desktop entry and the MIME package make two; a leftover temporary would be a third.
  EXPECT_EQ(files, 2);
}

TEST_F(ShellIntegrationFiles, UnusableEntriesWriteNothing) {
  struct Case {
    const char* what;
    void (*spoil)(ShellIntegration&);
  };
  // Each case spoils one field of an otherwise valid description, so a refusal can have no other
  // cause. The line breaks would add lines of their own to the entry, and the slash in the id
  // would lead out of the folder.
  const Case cases[] = {
      {"relative executable", [](ShellIntegration& i) { i.executable = "bin/tessivo"; }},
      {"newline in executable", [](ShellIntegration& i) { i.executable = "/opt/x\nExec=/bin/sh"; }},
      {"newline in name", [](ShellIntegration& i) { i.applicationName = "T\n[Desktop Entry]"; }},
      {"id with slash", [](ShellIntegration& i) { i.applicationId = "../evil"; }},
      {"extension with glob", [](ShellIntegration& i) { i.fileTypes[0].extension = ".p*"; }},
      {"MIME type with quote", [](ShellIntegration& i) { i.fileTypes[0].mimeType = "application/x\"y"; }},
  };
  // With the tools present, the empty list of runs shows that a refused installation does not
  // reach them.
  m_spawner.installed = {"update-mime-database", "update-desktop-database"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellIntegration integration = Integration();
    c.spoil(integration);
    EXPECT_FALSE(InstallShellIntegration(integration));
  }
  // Nothing at all may be written, so the file types have to be checked before the desktop entry
  // is created, even though they also belong to the other file.
  EXPECT_TRUE(DataIsEmpty());
  EXPECT_TRUE(m_spawner.runs.empty());
}

TEST(ShellDesktopExec, ArgumentsAreQuotedAndEscaped) {
  struct Case {
    const char* path;
    const char* exec;
  };
  // A quote becomes \" by the first step and \\" by the second. A single backslash becomes two and
  // then four. A percent sign is doubled, because a single one would start a field code such as
  // %f.
  const Case cases[] = {
      {"/opt/tessivo", R"("/opt/tessivo")"},
      {"/home/a b/tessivo", R"("/home/a b/tessivo")"},
      // Inside quotes \" \` \$ \\ are escaped, then the value's own escape doubles each backslash.
      {"/x\"y", R"("/x\\"y")"},
      {"/x$HOME`id`", R"("/x\\$HOME\\`id\\`")"},
      {"/x\\y", R"("/x\\\\y")"},
      {"/100%f", R"("/100%%f")"},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopExecArgument(c.path), c.exec) << c.path;
}

TEST(ShellDataHome, FallsBackToHomeWhenUnsetOrRelative) {
  ScopedEnvironment home("HOME", "/home/someone");
  {
    // The relative value counts as if it were not set. The inner block ends its life before the
    // absolute value is set below.
    ScopedEnvironment data("XDG_DATA_HOME", "relative/share");
    EXPECT_EQ(XdgDataHome(), "/home/someone/.local/share");
  }
  ScopedEnvironment data("XDG_DATA_HOME", "/xdg/data");
  EXPECT_EQ(XdgDataHome(), "/xdg/data");
}

// The desktop's own tool accepts the MIME package and maps both spellings.
TEST_F(ShellIntegrationFiles, MimeDatabaseToolAcceptsThePackage) {
  // This test needs the real tool, so it is skipped where the shell cannot find it.
  if (std::system("command -v update-mime-database >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "update-mime-database is not installed";
  ASSERT_TRUE(InstallShellIntegration(Integration()));
  // The recording spawner starts nothing, so the tool is run directly here. The quotes keep a path
  // with blanks in one argument.
  std::string command = "update-mime-database '" + DataPath("mime") + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The tool writes this file itself, so its lines show what it understood. They begin with a
  // weight, which the searches leave out.
  std::string globs = ReadWholeFile(DataPath("mime/globs2"));
  EXPECT_NE(globs.find("application/x-plexar-document:*.pxd"), std::string::npos) << globs;
  EXPECT_NE(globs.find("application/x-plexar-xml:*.pxx"), std::string::npos) << globs;
}

}  // namespace
