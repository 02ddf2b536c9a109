// What the layer reads from the program's compiled resources: the
// framework's texts and the alarm sound, each against the resource script
// as the resource compiler reads it from the source.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkStrings.h"
#include "platform/ui/shell/Sound.h"
#include "resources/resource.h"
#include "tests/support/TreePaths.h"
#include "tools/rc/ScriptParser.h"

namespace {

// Checks that the resources built into the program are the ones the source script describes. SetUp
// installs the compiled tables for the lookup functions, and the tests then read strings,
// pictures, the dialog, the sound and the metafiles through those functions. Texts, the wave and
// the metafiles are compared with Script(), the same script parsed afresh from the source tree,
// while other values are pinned as literals. The tables and the sound sink are process-wide state,
// so TearDown clears both after every test.
class FrameworkResources : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetResourceTables(&TessivoResourceTables()); }
  void TearDown() override {
    // The alarm test's sink holds a reference to a local vector of the test body, so it has to go
    // before another test can play a sound. TearDown also runs when an ASSERT has left the body
    // early.
    SetSoundSink(nullptr);
    AfxSetResourceTables(nullptr);
  }
  static const ResourceScript& Script() {
    // A function-local static: the script is parsed on the first call and shared by the later
    // tests in the same process.
    static const ResourceScript script =
        ParseScriptFile(treepaths::ResourceFolder() + "/tessivo.rc", {treepaths::ResourceFolder()});
    return script;
  }
  static std::string ScriptText(UINT id) {
    for (const StringResource& entry : Script().strings) {
      if (entry.id == id) return entry.text;
    }
    // An id the script lacks gives a visible marker, so the comparison fails with a readable text.
    return "(missing)";
  }

  // As a fixture member it is built before SetUp and destroyed after TearDown.
  UiTestDriver m_driver;
};

// Two checks per id: the compiled text must equal the script's, and where a literal is given it
// must equal that too. The first alone would still pass if the script held the wrong text under an
// id, since both sides come from the script.
TEST_F(FrameworkResources, EveryFrameworkTextComesFromTheScriptWithTheTextItsIdIsKnownBy) {
  struct Case {
    UINT id;
    const char* text;  // nullptr: an id of the program's own, any text
  };
  const Case cases[] = {
      {AFX_IDS_OPENFILE, "Open"},
      {AFX_IDS_SAVEFILE, "Save As"},
      {AFX_IDP_INVALID_FILENAME, "Invalid filename."},
      {AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document."},
      {AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document."},
      {AFX_IDP_FAILED_TO_START_PRINT, "Could not start print job."},
      {AFX_IDP_COMMAND_FAILURE, "Command failed."},
      {AFX_IDP_UNREG_DONE, "System registry entries have been removed and the INI file (if any) was deleted."},
      {AFX_IDP_UNREG_FAILURE, "Not all of the system registry entries (or INI file) were removed."},
      {AFX_IDP_FAILED_TO_CREATE_DOC, "Failed to create empty document."},
      {AFX_IDS_UNTITLED, nullptr},
      {AFX_IDS_SAVEFILECOPY, nullptr},
      {AFX_IDS_ALLFILTER, nullptr},
      {AFX_IDP_ASK_TO_SAVE, nullptr},
      {AFX_IDP_FAILED_MEMORY_ALLOC, nullptr},
      {AFX_IDP_FAILED_INVALID_FORMAT, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string text = AfxFrameworkString(c.id).Str();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, ScriptText(c.id));
    // The null test has to come first, because comparing a std::string with a null pointer is
    // undefined.
    if (c.text != nullptr) EXPECT_EQ(text, c.text);
  }
  // The table gives no literal for this id; its wording is pinned here, with "Plan" put in the
  // place of its argument.
  EXPECT_EQ(AfxFormatFrameworkString1(AFX_IDP_ASK_TO_SAVE, "Plan").Str(), "Save changes to Plan?");
}

TEST_F(FrameworkResources, TheStringsOfTheStartUpAndShellPartsHoldTheirTexts) {
  const std::map<UINT, std::string> expected = {
      {117, "Plexar.Document"},
      {119, "Plexar.Library"},
      {121, "Plexar.WorkSpace"},
      {123, "Plexar.Template"},
      {124, "Plexar Library"},
      {126, "Plexar Document"},
      {127, "Plexar WorkSpace"},
      {129, "Plexar Template"},
      {34744, "Plexar.XML"},
      {34745, "XML for Plexar"},
      {33004, "Warning"},
      {33046, "OLE Initialization Failed.  Make Sure That The OLE Libraries Are The Correct Version."},
      {33108, "Check Default Internet Browser!\n\nSelect Default Browser:\nTool-->Options-->Internet-->Browser"},
      {33110, "HyperLink"},
      {33140, "Cannot open the file"},
      {33142, "Open"},
      {33197, "There is not enough memory to complete current operation."},
      {57345, "Ready"},
      {61445, "Close Print Preview Mode"},
  };
  for (const auto& [id, text] : expected) {
    SCOPED_TRACE(id);
    const char* found = AfxFindResourceString(id);
    // ASSERT rather than EXPECT, as building a std::string from null on the next line would be
    // undefined.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), text);
  }
}

TEST_F(FrameworkResources, TheFileTypeIconsAndTheStartDialogPicturesHaveTheirSizes) {
  // The cast gives all the list's elements one type, which a braced list in a range-for needs.
  for (const UINT id : {1u, 2u, 5u, 6u, 7u, static_cast<UINT>(IDR_MAINFRAME)}) {
    SCOPED_TRACE(id);
    const ResourceImage* icon = AfxFindResourceIcon(id);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
  }
  BITMAP info{};
  CBitmap background;
  ASSERT_TRUE(background.LoadBitmap(IDB_START_BACKGROUND));
  background.GetBitmap(&info);
  EXPECT_EQ(info.bmWidth, 560);
  EXPECT_EQ(info.bmHeight, 350);
  // These pictures share one width, but their heights differ slightly, so 30 to 32 is accepted.
  const UINT buttons[] = {155, 156, 157, 163, 164, 165, 166, 167, 168, 1215, 1216, 1217, 1220, 1221, 1222, 3098, 3099, 3100};
  for (const UINT id : buttons) {
    SCOPED_TRACE(id);
    CBitmap picture;
    ASSERT_TRUE(picture.LoadBitmap(id));
    picture.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 311);
    EXPECT_GE(info.bmHeight, 30);
    EXPECT_LE(info.bmHeight, 32);
  }
  const ResourceDialog* dialog = AfxFindResourceDialog(IDD_START);
  ASSERT_NE(dialog, nullptr);
  // A dialog template is measured in dialog units, so these numbers do not compare directly with
  // the bitmap's pixels above.
  EXPECT_EQ(dialog->cx, 372);
  EXPECT_EQ(dialog->cy, 215);
}

TEST_F(FrameworkResources, TheAlarmPlaysFromTheResourcesIntoTheSoundSink) {
  const FileResource* scripted = nullptr;
  for (const FileResource& wave : Script().waves) {
    if (wave.id == IDR_ALARM_WAVE) scripted = &wave;
  }
  ASSERT_NE(scripted, nullptr);
  // Held as a string of bytes, NULs included, to compare whole with what the sink receives.
  const std::string file(scripted->bytes.begin(), scripted->bytes.end());

  std::vector<std::string> played;
  SetSoundSink([&](const std::string& wave, UINT) { played.push_back(wave); });
  // SND_RESOURCE makes the first argument a resource id instead of a file name. SND_ASYNC lets the
  // call return before the sound is played, which is why the driver is pumped before the result is
  // read.
  EXPECT_TRUE(PlaySound(MAKEINTRESOURCE(IDR_ALARM_WAVE), nullptr, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT));
  m_driver.Pump();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0], file);
}

// The placement pictures come out of the compiled tables as the files the
// script named, and load as metafiles.
TEST_F(FrameworkResources, ThePlacementPicturesLoadAsTheScriptsMetafiles) {
  for (const UINT id : {UINT{IDR_PLACEMENT_PICTURE_1}, UINT{IDR_PLACEMENT_PICTURE_2}}) {
    SCOPED_TRACE(id);
    const FileResource* scripted = nullptr;
    for (const FileResource& file : Script().enhMetaFiles)
      if (file.id == id) scripted = &file;
    ASSERT_NE(scripted, nullptr);
    const ResourceEnhMetaFile* compiled = AfxFindResourceEnhMetaFile(id);
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(std::string(compiled->bytes, compiled->bytes + compiled->size),
              std::string(scripted->bytes.begin(), scripted->bytes.end()));
    HENHMETAFILE metafile = AfxLoadEnhMetaFileResource(id);
    ASSERT_NE(metafile, nullptr);
    // With no buffer given the call returns the number of bytes the metafile needs.
    EXPECT_EQ(GetEnhMetaFileBits(metafile, 0, nullptr), compiled->size);
    // The loaded handle belongs to the caller and is released on each turn.
    DeleteEnhMetaFile(metafile);
  }
  // An id with no metafile under it gives null from both the lookup and the loader.
  EXPECT_EQ(AfxFindResourceEnhMetaFile(IDB_BRANCH_FORM_CURVED), nullptr);
  EXPECT_EQ(AfxLoadEnhMetaFileResource(IDB_BRANCH_FORM_CURVED), nullptr);
}

}  // namespace
