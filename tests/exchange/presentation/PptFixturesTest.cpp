// Presentations written by another program: groups, flips, pictures,
// links, notes, two masters and a slide's footer, date and number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "exchange/presentation/CPowerPointImporter.h"
#include "exchange/presentation/PptShapeLibrary.h"
#include "objects/group/CGroupObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "export/raster/DibUtils.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Launcher.h"
#include "view/mapview/LinkTargets.h"
#include "platform/base/AppInfo.h"
#include "platform/shell/Resources.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/PresentationLibraryFolder.h"
#include "tests/support/ShapeTexts.h"
#include "tests/support/TreePaths.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the tests below. A failed assertion in SetUp skips the test body, but TearDown still
// runs. Import puts a new document in place on each call, so one test can read several files in
// turn.
class PptFixtures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenPresentationLibraryFolder("ppt-fixtures", m_folder));
  }
  void TearDown() override {
    // A test may install a confirmation that captures its own locals by reference. Those are gone
    // by now, so the callback must not outlive the test.
    SetLaunchConfirmation(nullptr);
    m_document.reset();
    ClosePresentationLibraryFolder(m_folder);
  }
  // Returns the importer's own result. The importer gets a bare pointer while m_document keeps
  // ownership. Each call destroys the previous document, so page, shape and link pointers taken
  // from it must not be used after the next Import.
  bool Import(const std::string& path) {
    m_document = std::make_unique<CPlexarDoc>();
    m_document->CreateDefaultPage();
    CPowerPointImporter importer(m_document.get(), path.c_str());
    return importer.Run();
  }

  // Filled by SetUp and handed back in TearDown; the program link test also passes it to
  // OpenProgramLink.
  std::string m_folder;
  std::unique_ptr<CPlexarDoc> m_document;
  prompt_support::ScriptedPrompt m_prompt{IDOK};
};

// Width, height, x and y of an object's frame.
std::vector<double> PptFixturesFrame(CMapObject* object) {
  // The object must not be null. The origin is the frame's centre, in hundredths of a centimetre
  // with y running down: a background filling a 2540 x 1905 page reads {2540, 1905, 1270, 952.5}.
  // For a group's member the origin is in the group's coordinates, not the page's.
  const CShapeCellBlock& c = *object->GetTransformCells();
  return {c.Width.GetValue(), c.Height.GetValue(), c.OriginX.GetValue(), c.OriginY.GetValue()};
}

// The committed files and, when the converter is at hand, the same sources
// converted afresh (one run of the converter for all of them).
struct PptFixturesFreshFolder {
  ~PptFixturesFreshFolder() {
    std::error_code ignored;
    // The path stays empty when no folder was made, and then there is nothing to remove.
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  std::string path;
};

// Returns the committed file first and the fresh conversion second, if there is one. Without the
// converter the tests still run, on the committed file alone.
std::vector<std::string> PptFixturesFiles(const std::string& name) {
  // Static, so the folder is shared by all calls in the run and its destructor runs at program
  // exit, after the last test has read from it.
  static PptFixturesFreshFolder folder;
  static bool converted = false;
  std::string& fresh = folder.path;
  if (!converted) {
    // Set before the attempt, so a missing or failing converter is not tried again by the next
    // call.
    converted = true;
    if (std::system("command -v soffice >/dev/null 2>&1") == 0) {
      // mkdtemp writes the final name over the X's, so this must be a writable array and not a
      // pointer to a literal.
      char pattern[] = "/tmp/ppt-fixtures-fresh-XXXXXX";
      if (mkdtemp(pattern) != nullptr) {
        fresh = pattern;
        const std::string sources = treepaths::TestData() + "/presentations/";
        // HOME points into the temporary folder, so that what the converter keeps under its home
        // directory stays out of the user's. Both sources go into one command because it runs only
        // once.
        const std::string command = "cd '" + fresh + "' && HOME='" + fresh + "' soffice --headless --convert-to ppt '" +
                                    sources + "links.fodp' '" + sources + "masters.fodp' >/dev/null 2>&1";
        // An empty path makes this call and later ones return the committed file alone.
        if (std::system(command.c_str()) != 0) fresh.clear();
      }
    }
  }
  std::vector<std::string> files = {treepaths::TestData() + "/presentations/" + name};
  // Checks the file itself as well, since a zero exit status alone does not show that this output
  // was written.
  if (!fresh.empty() && fs::exists(fresh + "/" + name)) files.push_back(fresh + "/" + name);
  return files;
}

TEST_F(PptFixtures, GroupsAFlipAndLinksComeThroughFromLibreOffice) {
  for (const std::string& file : PptFixturesFiles("links.ppt")) {
    ASSERT_TRUE(Import(file)) << file;
    CDrawing& drawing = m_document->m_Drawing;
    ASSERT_EQ(drawing.GetPageCount(), 2) << file;
    // The converter's default wide page: the source names no styles.
    EXPECT_EQ(drawing.GetPageWidth(), 2800) << file;
    EXPECT_EQ(drawing.GetPageHeight(), 1575) << file;
    CMapObject* root = drawing.GetPage(0)->GetRootGroup();
    // The background, the title, the group, the flipped triangle and the
    // three shapes with click actions.
    ASSERT_EQ(root->GetMemberCount(), 7) << file;
    EXPECT_EQ(ShapeTextsInDrawingOrder(root),
              (std::vector<std::string>{"Links", "Left", "Right", "Back", "Web", "To target", "Run"}))
        << file;
    CMapObject* group = root->GetMember(2);
    ASSERT_EQ(group->GetType(), 1) << file;
    ASSERT_EQ(group->GetMemberCount(), 3) << file;
    EXPECT_EQ(PptFixturesFrame(group), (std::vector<double>{899, 499, 649, 749})) << file;
    // Members sit in the group's coordinates: Right starts 5 cm to the right of Left.
    EXPECT_EQ(PptFixturesFrame(group->GetMember(0)), (std::vector<double>{399, 199, 199, 99})) << file;
    // The left edge is 699 - 400 / 2 = 499, against 199 - 399 / 2, about 0, for Left.
    EXPECT_EQ(PptFixturesFrame(group->GetMember(1)), (std::vector<double>{400, 199, 699, 99})) << file;
    EXPECT_EQ(PptFixturesFrame(group->GetMember(2)), (std::vector<double>{299, 200, 449, 399})) << file;
    // Mirrored left to right, unturned: 6 x 3 cm at 14, 5 cm.
    CMapObject* flipped = root->GetMember(3);
    const CShapeCellBlock& f = *flipped->GetTransformCells();
    EXPECT_TRUE(f.FlipX.GetValue()) << file;
    EXPECT_FALSE(f.FlipY.GetValue()) << file;
    // fmod lets a whole turn pass as no turn. A half turn would leave about 3.14 and fail, so a
    // flip expressed as a rotation plus the other flip is not accepted.
    EXPECT_NEAR(std::fmod(f.Angle.GetValue(), 2 * 3.1415926535), 0, 1e-6) << file;
    // The centre is expected near 14 + 6 / 2 = 17 cm across and 5 + 3 / 2 = 6.5 cm down.
    EXPECT_EQ(PptFixturesFrame(flipped), (std::vector<double>{600, 297, 1700, 648})) << file;
    // A web address, a slide by its page's id, a program.
    CHyperlink* web = root->GetMember(4)->GetHyperlink();
    ASSERT_NE(web, nullptr) << file;
    EXPECT_EQ(web->m_Kind, 3) << file;
    EXPECT_EQ(web->m_Target, CString("https://example.org/tessivo")) << file;
    CHyperlink* slide = root->GetMember(5)->GetHyperlink();
    ASSERT_NE(slide, nullptr) << file;
    EXPECT_EQ(slide->m_Kind, 4) << file;
    EXPECT_EQ(slide->m_PageId, drawing.GetPage(1)->GetPageId()) << file;
    CHyperlink* program = root->GetMember(6)->GetHyperlink();
    ASSERT_NE(program, nullptr) << file;
    EXPECT_EQ(program->m_Kind, 2) << file;
    EXPECT_EQ(program->m_Target, CString("/usr/bin/xmessage")) << file;
    EXPECT_EQ(ShapeTextsInDrawingOrder(drawing.GetPage(1)->GetRootGroup()), (std::vector<std::string>{"Target"}))
        << file;
  }
}

// Records what would have been opened and opens nothing.
class PptFixturesLauncher : public ILauncher {
 public:
  // Registers itself for its lifetime, so it must exist before the link is opened. The destructor
  // sets no launcher rather than restoring an earlier one, so two of these must not overlap.
  PptFixturesLauncher() { SetLauncher(this); }
  ~PptFixturesLauncher() override { SetLauncher(nullptr); }
  bool Launch(const std::string& target) override {
    launched.push_back(target);
    return true;
  }
  std::vector<std::string> launched;
};

TEST_F(PptFixtures, AProgramLinkFromLibreOfficeAsksBeforeAnythingStarts) {
  ASSERT_TRUE(Import(treepaths::TestData() + "/presentations/links.ppt"));
  CHyperlink* link = m_document->m_Drawing.GetPage(0)->GetRootGroup()->GetMember(6)->GetHyperlink();
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(link->m_Kind, 2);
  PptFixturesLauncher launcher;
  std::vector<std::string> asked;
  // Answers every question with a refusal and notes the target asked about. A refused link must
  // give a non-zero result, and the launcher's list must stay empty.
  SetLaunchConfirmation([&asked](const std::string& target) {
    asked.push_back(target);
    return false;
  });
  EXPECT_NE(OpenProgramLink(CString(m_folder.c_str()), link->m_Target), 0);
  ASSERT_EQ(asked.size(), 1u) << "the user was asked";
  EXPECT_NE(asked[0].find("/usr/bin/xmessage"), std::string::npos) << asked[0];
  EXPECT_TRUE(launcher.launched.empty()) << "refused, nothing started";
}

// The colour of a picture's pixel (x, y from the top left) as 0xRRGGBB.
std::uint32_t PptFixturesPixel(CRasterPictureObject* picture, int x, int y) {
  HGLOBAL dib = BitmapToDibEx(picture->m_Bitmap, 0, 32, nullptr);
  if (dib == nullptr) return 0xFFFFFFFF;
  std::uint32_t colour = 0xFFFFFFFF;
  // The view points into the locked block, so the colour is copied out before the unlock. If the
  // block can't be parsed, the colour stays 0xFFFFFFFF; its low 24 bits read as white, which is
  // near none of the colours expected here.
  if (const auto view = ParsePackedDib(GlobalLock(dib), GlobalSize(dib))) {
    const int height = std::abs(view->layout.height);
    // A positive height means the rows are stored bottom up: with 24 rows, y = 0 is row 23. A
    // negative height means top down, and y is used as it is.
    const int row = view->layout.height > 0 ? height - 1 - y : y;
    // At 32 bits a pixel takes four bytes and rows need no padding. Pixel (0, 0) of a bottom-up 32
    // x 24 picture is at byte 23 * 32 * 4 = 2944.
    const BYTE* pixel = view->bits + (static_cast<std::size_t>(row) * view->layout.width + x) * 4;
    // The bytes lie in the order blue, green, red: C0 60 30 gives 0x3060C0.
    colour = (pixel[2] << 16) | (pixel[1] << 8) | pixel[0];
  }
  GlobalUnlock(dib);
  GlobalFree(dib);
  return colour;
}

// Compares channel by channel with a tolerance of 24, since JPEG compression shifts colours
// slightly. 0x3060C0 and 0x3078C0 differ by 24 in green and still match; 0x3079C0 does not. The
// casts to int keep a negative difference from wrapping.
bool PptFixturesNear(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24) return false;
  return true;
}

TEST_F(PptFixtures, TwoMastersPicturesNotesAndASlidesFooterComeThroughFromLibreOffice) {
  for (const std::string& file : PptFixturesFiles("masters.ppt")) {
    ASSERT_TRUE(Import(file)) << file;
    CDrawing& drawing = m_document->m_Drawing;
    ASSERT_EQ(drawing.GetPageCount(), 3) << file;
    EXPECT_EQ(drawing.GetPageWidth(), 2540) << file;
    EXPECT_EQ(drawing.GetPageHeight(), 1905) << file;
    CMapObject* pages[3] = {drawing.GetPage(0)->GetRootGroup(), drawing.GetPage(1)->GetRootGroup(),
                            drawing.GetPage(2)->GetRootGroup()};
    EXPECT_EQ(ShapeTextsInDrawingOrder(pages[0]),
              (std::vector<std::string>{"Overview", "Goals\nBudget", "Speakers Notes:\nStart with the goals."}))
        << file;
    EXPECT_EQ(ShapeTextsInDrawingOrder(pages[1]),
              (std::vector<std::string>{"Details", "Checks", "Speakers Notes:\nShow the checks."}))
        << file;
    // The closing slide shows the date, number and footer in its master's
    // placeholders, the field's "*" replaced.
    EXPECT_EQ(ShapeTextsInDrawingOrder(pages[2]),
              (std::vector<std::string>{"Closing", "16 December 2026", "3", "Quarterly review"}))
        << file;
    // Each slide carries its own master's objects only: the red bar of
    // "Light" on the first and third, the blue circle of "Dark" on the second.
    auto count = [](CMapObject* root, const std::vector<double>& frame) {
      int found = 0;
      // Adds one for each exact match, so a master's object drawn twice gives 2 and fails the
      // check for 1.
      for (int i = 0; i < root->GetMemberCount(); ++i) found += PptFixturesFrame(root->GetMember(i)) == frame;
      return found;
    };
    // The bar spans y 1800 to 1904, at the foot of the 1905-high page; the circle spans x 2200 to
    // 2450, near the top right corner.
    const std::vector<double> bar = {2539, 104, 1269, 1852};
    const std::vector<double> circle = {250, 250, 2325, 174};
    for (int p : {0, 2}) {
      EXPECT_EQ(count(pages[p], bar), 1) << file << " page " << p;
      EXPECT_EQ(count(pages[p], circle), 0) << file << " page " << p;
    }
    EXPECT_EQ(count(pages[1], bar), 0) << file;
    EXPECT_EQ(count(pages[1], circle), 1) << file;
    // The masters have no backgrounds of their own (white ones are not
    // read): each slide's background lies under its master's objects.
    auto indexOf = [](CMapObject* root, const std::vector<double>& frame) {
      for (int i = 0; i < root->GetMemberCount(); ++i)
        if (PptFixturesFrame(root->GetMember(i)) == frame) return i;
      // A missing background gives -1, so the check for 0 fails both when it is absent and when
      // something lies beneath it.
      return -1;
    };
    const std::vector<double> background = {2540, 1905, 1270, 952.5};
    for (int p : {0, 1, 2}) EXPECT_EQ(indexOf(pages[p], background), 0) << file << " page " << p;
    // The JPEG and the PNG, at their frames' sizes, in their colours.
    const struct {
      int page;
      std::vector<double> frame;
      int width, height;
      std::uint32_t topLeft, bottomRight;
    } pictures[] = {{0, {640, 480, 2019, 740}, 32, 24, 0x3060C0, 0xF0D020},
                    {1, {300, 299, 1849, 649}, 12, 12, 0xC02020, 0xC02020}};
    for (const auto& expected : pictures) {
      CRasterPictureObject* picture = nullptr;
      // Stops at the first picture among the page's direct members; the cast gives null for other
      // kinds of object.
      for (int i = 0; i < pages[expected.page]->GetMemberCount() && picture == nullptr; ++i)
        picture = dynamic_cast<CRasterPictureObject*>(pages[expected.page]->GetMember(i));
      ASSERT_NE(picture, nullptr) << file << " page " << expected.page;
      EXPECT_EQ(PptFixturesFrame(picture), expected.frame) << file;
      BITMAP size{};
      ASSERT_NE(GetObject(picture->m_Bitmap, sizeof size, &size), 0) << file;
      EXPECT_EQ(size.bmWidth, expected.width) << file;
      EXPECT_EQ(size.bmHeight, expected.height) << file;
      EXPECT_PRED2(PptFixturesNear, PptFixturesPixel(picture, 0, 0), expected.topLeft) << file;
      // Checking opposite corners catches an upside-down picture when their colours differ, as in
      // the first one: (31, 23) must be near 0xF0D020, not 0x3060C0.
      EXPECT_PRED2(PptFixturesNear, PptFixturesPixel(picture, expected.width - 1, expected.height - 1),
                   expected.bottomRight)
          << file;
    }
    {
      CRasterPictureObject* checks = nullptr;
      for (int i = 0; i < pages[1]->GetMemberCount() && checks == nullptr; ++i)
        checks = dynamic_cast<CRasterPictureObject*>(pages[1]->GetMember(i));
      ASSERT_NE(checks, nullptr);
      // This picture has the same red in both corners tested above, so those checks can't tell if
      // it is mirrored. The top right pixel can: a mirrored copy would show red here.
      EXPECT_PRED2(PptFixturesNear, PptFixturesPixel(checks, 11, 0), 0x20A040u) << file << ": the green square";
    }
  }
}

}  // namespace
