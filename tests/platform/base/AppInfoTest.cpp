// Module path and the version record.
#include "platform/base/AppInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

// Checks the module's path, folder and version strings as the library reports them. The reported
// folder ends in a slash, so folder plus program name must equal the file path. The folder can be
// overridden, and the test that does so passes nullptr at its end to bring the real one back for
// later callers.
TEST(AppInfo, ModuleIsThisProgram) {
  const std::string file = AfxGetModuleFileName().Str();
  const std::string folder = AfxGetModuleFolder().Str();
  EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  EXPECT_TRUE(file.ends_with("/base_tests")) << file;
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(folder + "base_tests", file);
}

TEST(AppInfo, FolderOverrideForTests) {
  const std::string real = AfxGetModuleFolder().Str();
  AfxSetModuleFolderForTesting("/opt/fixture");
  EXPECT_EQ(AfxGetModuleFolder().Str(), "/opt/fixture/");
  AfxSetModuleFolderForTesting("/opt/other/");
  EXPECT_EQ(AfxGetModuleFolder().Str(), "/opt/other/");
  // The override reaches the folder only: the file name still starts with the real folder, which
  // is why it was saved first.
  EXPECT_EQ(AfxGetModuleFileName().Str(), real + "base_tests");
  AfxSetModuleFolderForTesting(nullptr);
  EXPECT_EQ(AfxGetModuleFolder().Str(), real);
}

TEST(AppInfo, VersionRecord) {
  struct Case {
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"ProductName", "Tessivo"}, {"CompanyName", "Brightfold"}, {"productname", ""}, {"Comments", ""}, {"", ""},
  };
  // Lookup is case-sensitive, so "productname" gives an empty string, as do a key without a value,
  // an empty key and, below, a null key.
  for (const Case& c : cases) EXPECT_EQ(AfxGetVersionString(c.key).Str(), c.value) << c.key;
  EXPECT_EQ(AfxGetVersionString(nullptr).Str(), "");
  EXPECT_FALSE(AfxGetVersionString("FileDescription").IsEmpty());
  EXPECT_FALSE(AfxGetVersionString("LegalCopyright").IsEmpty());

  const std::string version = AfxGetVersionString("ProductVersion").Str();
  EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << version;
  EXPECT_NE(version, "0.0.0.0") << "the build's version number did not reach the library";
  EXPECT_EQ(AfxGetVersionString("FileVersion").Str(), version);
}

}  // namespace
