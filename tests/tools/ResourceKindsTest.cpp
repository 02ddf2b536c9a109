// The resource kinds beyond strings: pictures, accelerators, menus and dialogs as the parser reads them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/rc/BuiltInNames.h"
#include "tools/rc/RcError.h"
#include "tools/rc/ScriptParser.h"

namespace fs = std::filesystem;

namespace {

// 2 x 2 RGBA, top row red, green; bottom row blue, white with alpha 0.
const std::uint8_t kRgbaPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00, 0x00, 0x00, 0x13, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x0C, 0x81, 0x34, 0x08, 0x30, 0x00, 0x00, 0x48,
    0xC9, 0x08, 0xF8, 0xC5, 0x34, 0xFD, 0x05, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// 3 x 1 with a palette: (10,20,30), (40,50,60), (70,80,90).
const std::uint8_t kPalettePng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x08, 0x03, 0x00, 0x00, 0x00, 0x2C, 0x3E, 0xE4, 0x86, 0x00, 0x00, 0x00,
    0x09, 0x50, 0x4C, 0x54, 0x45, 0x0A, 0x14, 0x1E, 0x28, 0x32, 0x3C, 0x46, 0x50, 0x5A, 0x16, 0xAC, 0x84, 0x74,
    0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x60, 0x60, 0x64, 0x02, 0x00, 0x00, 0x08,
    0x00, 0x04, 0x08, 0x1D, 0x63, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Gives each test a fresh temporary folder holding two good pictures and a damaged one. Parse
// hands a script text to the parser under the name "test.rc" with that folder as its include
// directory, so scripts name files without a path. Tests that need sounds or metafiles write them
// into the same folder with WriteBytes before they parse.
class ResourceKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // tests of one process apart, so no test sees or deletes another's files.
    static std::atomic<int> counter{0};
    m_dir = fs::temp_directory_path() /
            ("tessivo-rc-kinds-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(m_dir);
    WriteBytes("rgba.png", kRgbaPng, sizeof kRgbaPng);
    WriteBytes("pal.png", kPalettePng, sizeof kPalettePng);
    // Only the first 40 bytes are written, so the file begins like the good picture but stops
    // short. RejectsMistakesAtTheirLine expects it to be refused as unreadable.
    WriteBytes("broken.png", kRgbaPng, 40);
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  void WriteBytes(const std::string& name, const std::uint8_t* bytes, std::size_t size) const {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before a later Parse opens it.
    std::ofstream(m_dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  }

  // Pictures are found through the include directories, as a text has no folder of its own.
  ResourceScript Parse(const std::string& text) const { return ParseScriptText(text, "test.rc", {m_dir}); }

  fs::path m_dir;
};

// Reads four bytes, lowest first, without a bounds check, so callers assert the size beforehand.
// The top byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted by
// 24 would not fit a signed int.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Bytes of the pixel at (x, y) counted from the top, in a bottom-up 32-bit DIB.
std::vector<std::uint8_t> Pixel(const ImageResource& image, int x, int y) {
  // Skips the 40-byte header and counts rows from the bottom; four bytes per pixel mean that rows
  // need no padding. In a 2 x 2 picture (0, 0) lies at 40 + (1 * 2 + 0) * 4 = 48 and (1, 1) at 40
  // + (0 * 2 + 1) * 4 = 44.
  const std::size_t at = 40 + (static_cast<std::size_t>(image.height - 1 - y) * image.width + x) * 4;
  return {image.dib.begin() + static_cast<std::ptrdiff_t>(at), image.dib.begin() + static_cast<std::ptrdiff_t>(at + 4)};
}

// Builds the deeply nested menu of RejectsMistakesAtTheirLine.
std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace

// One picture with alpha and one with a palette must both come out in the same 32-bit form,
// whatever the PNG's own pixel format.
TEST_F(ResourceKinds, BitmapBecomesABottomUp32BitDib) {
  const ResourceScript script = Parse("7 BITMAP \"rgba.png\"\n3 BITMAP DISCARDABLE \"pal.png\"\n");
  ASSERT_EQ(script.bitmaps.size(), 2u);
  // The script defines 7 before 3, yet 3 comes first: the parser orders a kind's resources by id.
  EXPECT_EQ(script.bitmaps[0].id, 3u);
  const ImageResource& rgba = script.bitmaps[1];
  EXPECT_EQ(rgba.id, 7u);
  // The header is followed directly by the pixels, 40 + 16 = 56 bytes, with no colour table or
  // mask between them.
  ASSERT_EQ(rgba.dib.size(), 40u + 2 * 2 * 4);
  EXPECT_EQ(Le32(rgba.dib, 0), 40u);                // biSize
  EXPECT_EQ(Le32(rgba.dib, 4), 2u);                 // biWidth
  EXPECT_EQ(Le32(rgba.dib, 8), 2u);                 // biHeight, positive: bottom-up
  EXPECT_EQ(rgba.dib[12] | rgba.dib[13] << 8, 1);   // biPlanes
  EXPECT_EQ(rgba.dib[14] | rgba.dib[15] << 8, 32);  // biBitCount
  EXPECT_EQ(Le32(rgba.dib, 16), 0u);                // BI_RGB
  EXPECT_EQ(Le32(rgba.dib, 20), 16u);               // biSizeImage
  // A DIB stores blue, green, red, alpha, so red is 0, 0, 255, 255.
  const std::vector<std::uint8_t> red{0, 0, 255, 255}, green{0, 255, 0, 255}, blue{255, 0, 0, 255};
  EXPECT_EQ(Pixel(rgba, 0, 0), red);
  EXPECT_EQ(Pixel(rgba, 1, 0), green);
  EXPECT_EQ(Pixel(rgba, 0, 1), blue);
  // Just the alpha is checked, leaving open what colour a fully transparent pixel keeps.
  EXPECT_EQ(Pixel(rgba, 1, 1)[3], 0);  // transparency kept

  const ImageResource& palette = script.bitmaps[0];
  ASSERT_EQ(palette.width, 3);
  ASSERT_EQ(palette.height, 1);
  // The palette entry (10, 20, 30) is written out as a pixel in blue, green, red order, with full
  // alpha because the palette carries no transparency.
  EXPECT_EQ(Pixel(palette, 0, 0), (std::vector<std::uint8_t>{30, 20, 10, 255}));
  EXPECT_EQ(Pixel(palette, 2, 0), (std::vector<std::uint8_t>{90, 80, 70, 255}));
}

// The hot spot is accepted with a comma or only a space between its numbers, and a cursor's id may
// be a #define.
TEST_F(ResourceKinds, CursorsKeepTheirHotSpotAndIconsCentreIt) {
  const ResourceScript script = Parse(
      "#define IDC_PEN 20\n"
      "IDC_PEN CURSOR \"rgba.png\" 1 0\n"
      "21 CURSOR \"pal.png\" 2, 0\n"
      "5 ICON \"rgba.png\"\n");
  ASSERT_EQ(script.cursors.size(), 2u);
  EXPECT_EQ(script.cursors[0].id, 20u);
  EXPECT_EQ(script.cursors[0].hotX, 1);
  EXPECT_EQ(script.cursors[0].hotY, 0);
  // The last column of a picture 3 wide, so the largest x that still lies inside it.
  EXPECT_EQ(script.cursors[1].hotX, 2);
  ASSERT_EQ(script.icons.size(), 1u);
  // An icon statement has no hot spot; the middle is used, and for a 2 x 2 picture that is 2 / 2 =
  // 1 in both directions.
  EXPECT_EQ(script.icons[0].hotX, 1);
  EXPECT_EQ(script.icons[0].hotY, 1);
  // The hot spot is kept beside the pixels, so the same file gives equal DIBs as an icon and as a
  // cursor.
  EXPECT_EQ(script.icons[0].dib, script.cursors[0].dib);
}

// The script mixes the key forms (quoted character, VK_ name, caret letter, plain number) and
// separates options by commas or by spaces.
TEST_F(ResourceKinds, AcceleratorsTakeEveryKeyFormAndOption) {
  const ResourceScript script = Parse(
      "#define ID_OPEN 100\n"
      "#define IDR_MAIN 128\n"
      "IDR_MAIN ACCELERATORS\n"
      "BEGIN\n"
      "  \"O\", ID_OPEN, VIRTKEY, CONTROL, NOINVERT\n"
      "  VK_F1, 101, VIRTKEY\n"
      "  VK_DELETE, 102, VIRTKEY SHIFT ALT\n"
      "  \"^Z\", 103\n"
      "  \"a\", 104, ASCII, ALT\n"
      "  65, 105\n"
      "  0x2E, 106, VIRTKEY, CONTROL\n"
      "END\n");
  ASSERT_EQ(script.accelerators.size(), 1u);
  EXPECT_EQ(script.accelerators[0].id, 128u);
  // In script order, which the parser keeps for entries. The flag bits are VIRTKEY 0x01, NOINVERT
  // 0x02, SHIFT 0x04, CONTROL 0x08 and ALT 0x10; ASCII is the absence of VIRTKEY. "^Z" becomes the
  // control character 'Z' - 64 = 90 - 64 = 26 with no CONTROL flag. The Delete key occurs twice
  // without being a duplicate because its modifiers differ.
  const struct {
    std::uint8_t flags;
    std::uint16_t key;
    std::uint16_t command;
  } expected[] = {
      {0x01 | 0x08 | 0x02, 'O', 100},
      {0x01, 0x70, 101},
      {0x01 | 0x04 | 0x10, 0x2E, 102},
      {0x00, 26, 103},
      {0x10, 'a', 104},
      {0x00, 65, 105},
      {0x01 | 0x08, 0x2E, 106},
  };
  const auto& entries = script.accelerators[0].entries;
  // Stops here on a different count, since the loop indexes both tables by the same i.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].flags, expected[i].flags);
    EXPECT_EQ(entries[i].key, expected[i].key);
    EXPECT_EQ(entries[i].command, expected[i].command);
  }
}

// BEGIN and END may be replaced by braces, and options may be parted by commas or spaces. Both are
// mixed here inside one menu.
TEST_F(ResourceKinds, MenusNestPopupsWithTheirFlags) {
  const ResourceScript script = Parse(
      "#pragma code_page(65001)\n"
      "#define IDR_MAIN 128\n"
      "IDR_MAIN MENU\n"
      "BEGIN\n"
      "  POPUP \"&File\"\n"
      "  BEGIN\n"
      "    MENUITEM \"&Open...\\tCtrl+O\", 100\n"
      "    MENUITEM SEPARATOR\n"
      "    POPUP \"Recent\", GRAYED\n"
      "    {\n"
      "      MENUITEM \"caf\xC3\xA9\", 101, CHECKED INACTIVE\n"
      "    }\n"
      "    MENUITEM \"E&xit\", 102, MENUBARBREAK, MENUBREAK\n"
      "  END\n"
      "  POPUP \"&Help\", HELP\n"
      "  BEGIN\n"
      "  END\n"
      "END\n");
  ASSERT_EQ(script.menus.size(), 1u);
  const MenuResource& menu = script.menus[0];
  EXPECT_EQ(menu.id, 128u);
  ASSERT_EQ(menu.items.size(), 2u);
  const MenuItemResource& file = menu.items[0];
  // 0x10 marks an item that opens a popup; the parser adds it to whatever options the script
  // gives.
  EXPECT_EQ(file.flags, 0x10u);
  EXPECT_EQ(file.text, "&File");
  ASSERT_EQ(file.items.size(), 4u);
  // The script holds a backslash and a t, which the parser turns into a real tab, the divider
  // between label and shortcut.
  EXPECT_EQ(file.items[0].text, "&Open...\tCtrl+O");
  EXPECT_EQ(file.items[0].id, 100u);
  EXPECT_EQ(file.items[0].flags, 0u);
  // A separator is an ordinary entry with its own flag, so it takes a place in the list and moves
  // the later indexes by one.
  EXPECT_EQ(file.items[1].flags, 0x800u);
  // GRAYED adds 0x1 to the popup bit.
  EXPECT_EQ(file.items[2].flags, 0x10u | 0x1u);
  ASSERT_EQ(file.items[2].items.size(), 1u);
  // The two UTF-8 bytes C3 A9 in the script become the single byte E9, so texts are stored in a
  // one-byte code page.
  EXPECT_EQ(file.items[2].items[0].text, "caf\xE9");
  // CHECKED is 0x8 and INACTIVE is 0x2, a different bit from GRAYED.
  EXPECT_EQ(file.items[2].items[0].flags, 0x8u | 0x2u);
  EXPECT_EQ(file.items[3].flags, 0x20u | 0x40u);
  EXPECT_EQ(menu.items[1].flags, 0x10u | 0x4000u);
  // A popup without items is accepted and keeps an empty list.
  EXPECT_TRUE(menu.items[1].items.empty());
}

// Covers the short control statements, whose class and default style are implied, next to CONTROL,
// which spells both out. IDOK and IDCANCEL are used without a #define, so they must come from the
// built-in names.
TEST_F(ResourceKinds, DialogTakesItsOptionsAndTheShortControlsTheirDefaults) {
  const ResourceScript script = Parse(
      "#define IDD_ABOUT 200\n"
      "#define IDC_NAME 1000\n"
      "#define IDC_STATIC -1\n"
      "IDD_ABOUT DIALOG DISCARDABLE 0, 0, 186, 95\n"
      "STYLE DS_MODALFRAME | WS_POPUP | WS_SYSMENU\n"
      "CAPTION \"About\"\n"
      "FONT 8, \"MS Sans Serif\"\n"
      "MENU 128\n"
      "BEGIN\n"
      "  LTEXT \"Name:\", IDC_STATIC, 7, 7, 40, 8\n"
      "  EDITTEXT IDC_NAME, 50, 5, 80, 12, ES_AUTOHSCROLL\n"
      "  DEFPUSHBUTTON \"OK\", IDOK, 129, 74, 50, 14\n"
      "  PUSHBUTTON \"Cancel\", IDCANCEL, 75, 74, 50, 14, NOT WS_TABSTOP | WS_GROUP\n"
      "  COMBOBOX 1001, 7, 30, 60, 50, CBS_DROPDOWN | WS_VSCROLL\n"
      "  CTEXT \"c\", -1, 7, 50, 20, 8, NOT WS_GROUP\n"
      "  ICON 5, -1, 150, 7\n"
      "  CONTROL \"Go\", 1002, \"Button\", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 60, 50, 10, WS_EX_CLIENTEDGE\n"
      "  CONTROL \"\", 1003, \"msctls_trackbar32\", TBS_BOTH, 7, 80, 100, 15\n"
      "  LISTBOX 1004, -3, 90, 40, 30\n"
      "END\n");
  ASSERT_EQ(script.dialogs.size(), 1u);
  const DialogResource& d = script.dialogs[0];
  EXPECT_EQ(d.id, 200u);
  EXPECT_FALSE(d.extended);
  // The first three bits come from the STYLE line; the last two are added because CAPTION and FONT
  // are present.
  EXPECT_EQ(d.style, 0x80u | 0x80000000u | 0x00080000u | 0x00C00000u | 0x40u);  // + WS_CAPTION, DS_SETFONT
  EXPECT_EQ(d.cx, 186);
  EXPECT_EQ(d.cy, 95);
  EXPECT_EQ(d.caption, "About");
  EXPECT_EQ(d.pointSize, 8);
  EXPECT_EQ(d.faceName, "MS Sans Serif");
  EXPECT_EQ(d.menuId, 128u);

  // WS_CHILD and WS_VISIBLE, which every control below has without the script asking.
  const std::uint32_t child = 0x40000000 | 0x10000000;
  // A style is the statement's default with the script's bits added and its NOT bits removed.
  // PUSHBUTTON starts with WS_TABSTOP (0x00010000); "NOT WS_TABSTOP | WS_GROUP" clears that and
  // sets 0x00020000. CTEXT loses its default WS_GROUP the same way and keeps 0x1 for centring.
  // CONTROL adds no default beyond the child bits, so its tab stop is there only when written.
  // ICON may leave out its size, which is then 0 x 0, and a position may be negative, as the list
  // box's -3 shows.
  const struct {
    const char* className;
    const char* text;
    int id;
    std::uint32_t style;
    std::int16_t x, y, cx, cy;
  } expected[] = {
      {"Static", "Name:", -1, child | 0x00020000, 7, 7, 40, 8},
      {"Edit", "", 1000, child | 0x00800000 | 0x00010000 | 0x80, 50, 5, 80, 12},
      {"Button", "OK", 1, child | 0x1 | 0x00010000, 129, 74, 50, 14},
      {"Button", "Cancel", 2, child | 0x00020000, 75, 74, 50, 14},
      {"ComboBox", "", 1001, child | 0x2 | 0x00010000 | 0x00200000, 7, 30, 60, 50},
      {"Static", "c", -1, child | 0x1, 7, 50, 20, 8},
      {"Static", "", -1, child | 0x3, 150, 7, 0, 0},
      {"Button", "Go", 1002, child | 0x3 | 0x00010000, 7, 60, 50, 10},
      {"msctls_trackbar32", "", 1003, child | 0x8, 7, 80, 100, 15},
      {"ListBox", "", 1004, child | 0x1 | 0x00800000, -3, 90, 40, 30},
  };
  ASSERT_EQ(d.controls.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const DialogControlResource& c = d.controls[i];
    EXPECT_EQ(c.className, expected[i].className);
    EXPECT_EQ(c.text, expected[i].text);
    EXPECT_EQ(c.id, expected[i].id);
    // The style is printed in hex on failure, so a wrong bit can be read off directly.
    EXPECT_EQ(c.style, expected[i].style) << std::hex << c.style;
    EXPECT_EQ(c.x, expected[i].x);
    EXPECT_EQ(c.y, expected[i].y);
    EXPECT_EQ(c.cx, expected[i].cx);
    EXPECT_EQ(c.cy, expected[i].cy);
  }
  // The first argument of ICON is a picture's id and not a text, so it goes to imageId and the
  // text stays empty. hasImageId tells the two apart.
  EXPECT_TRUE(d.controls[6].hasImageId);
  EXPECT_EQ(d.controls[6].imageId, 5u);
  EXPECT_FALSE(d.controls[0].hasImageId);
  // The value after the size of a CONTROL is its extended style, accepted in a plain DIALOG as
  // well.
  EXPECT_EQ(d.controls[7].exStyle, 0x200u);
}

// The extended form allows trailing values: a help id after the dialog's size, weight, italic and
// character set after the font, and an extended style and a help id after a control's own values.
TEST_F(ResourceKinds, DialogExCarriesHelpIdsFontDetailsAndLongIds) {
  const ResourceScript script = Parse(
      "300 DIALOGEX 10, 20, 100, 50, 77\n"
      "EXSTYLE WS_EX_TOOLWINDOW\n"
      "CLASS \"MyDialog\"\n"
      "FONT 9, \"Segoe UI\", 700, TRUE, 238\n"
      "{\n"
      "  CONTROL \"x\", 70000, BUTTON, BS_PUSHBUTTON, 1, 2, 3, 4, 0, 55\n"
      "  RTEXT \"r\", 5, 1, 2, 3, 4, SS_NOPREFIX, WS_EX_STATICEDGE, 66\n"
      "}\n"
      "301 DIALOG 0, 0, 10, 10\nBEGIN\nEND\n");
  ASSERT_EQ(script.dialogs.size(), 2u);
  const DialogResource& d = script.dialogs[0];
  EXPECT_TRUE(d.extended);
  EXPECT_EQ(d.x, 10);
  EXPECT_EQ(d.y, 20);
  EXPECT_EQ(d.helpId, 77u);
  EXPECT_EQ(d.exStyle, 0x80u);
  EXPECT_EQ(d.className, "MyDialog");
  EXPECT_EQ(d.weight, 700);
  EXPECT_EQ(d.italic, 1);
  EXPECT_EQ(d.charSet, 238);
  // Without a STYLE line a dialog gets WS_POPUP, WS_BORDER and WS_SYSMENU; FONT still adds its own
  // bit.
  EXPECT_EQ(d.style, 0x80000000u | 0x00800000u | 0x00080000u | 0x40u);  // the default style + DS_SETFONT
  ASSERT_EQ(d.controls.size(), 2u);
  // Larger than 65535, which DIALOGEX can hold; RejectsMistakesAtTheirLine checks that a plain
  // DIALOG refuses 70000.
  EXPECT_EQ(d.controls[0].id, 70000);
  // The class was given as the bare word BUTTON and is stored under the same name as the class in
  // quotes.
  EXPECT_EQ(d.controls[0].className, "Button");
  EXPECT_EQ(d.controls[0].helpId, 55u);
  // The child bits, then right alignment 0x2 and WS_GROUP from RTEXT itself, then SS_NOPREFIX 0x80
  // from the script.
  EXPECT_EQ(d.controls[1].style, 0x40000000u | 0x10000000u | 0x2u | 0x00020000u | 0x80u);
  EXPECT_EQ(d.controls[1].exStyle, 0x20000u);
  EXPECT_EQ(d.controls[1].helpId, 66u);
  const DialogResource& plain = script.dialogs[1];
  EXPECT_EQ(plain.style, 0x80000000u | 0x00800000u | 0x00080000u);  // no caption, no font
  // A size of 0 tells that the dialog has no FONT line.
  EXPECT_EQ(plain.pointSize, 0);
  EXPECT_TRUE(plain.controls.empty());
}

// A record is a control id, a message, a length in two 16-bit words with the low one first, and
// that many bytes including the closing NUL. A single 0 ends the list. Here the DLGINIT stands
// before its DIALOG, so the parser can match controls only once it has read both.
TEST_F(ResourceKinds, DialogInitGivesTheInitialListStringsInOrder) {
  // Words written as hex pairs as the familiar editors do ("PS" is 0x5350),
  // strings as literals, and both 16- and 32-bit add-string messages.
  const ResourceScript script = Parse(
      "#define IDC_LIST 1004\n"
      "7 DLGINIT\n"
      "BEGIN\n"
      "  1001, 0x403, 3, 0, 0x5350, \"\\000\"\n"
      "  1001, 0x143, 5, 0, \"Tiny\\000\",\n"
      "  IDC_LIST, 0x180, 5, 0, \"caf\xC3\xA9\\0\"\n"
      "  IDC_LIST, 0x401, 1, 0, \"\\0\"\n"
      "  0\n"
      "END\n"
      "7 DIALOG 0, 0, 10, 10\nBEGIN\n COMBOBOX 1001, 0, 0, 1, 1\n LISTBOX IDC_LIST, 0, 0, 1, 1\nEND\n"
      "8 DLGINIT BEGIN 0 END\n8 DIALOG 0, 0, 10, 10\nBEGIN\nEND\n");
  ASSERT_EQ(script.dialogInits.size(), 2u);
  const DialogInitResource& init = script.dialogInits[0];
  EXPECT_EQ(init.id, 7u);
  // The 16-bit messages are stored as their 32-bit equals, 0x403 as 0x143 and 0x401 as 0x180. A
  // word gives its low byte first, so 0x5350 is 'P' then 'S', and with the NUL that makes length
  // 3. The length counts converted bytes: the accented word has 4 letters and a NUL, 5 in all,
  // although its UTF-8 form is one byte longer. A length of 1 is just the NUL, an empty string.
  const struct {
    int control;
    std::uint32_t message;
    std::string text;
  } expected[] = {{1001, 0x143, "PS"}, {1001, 0x143, "Tiny"}, {1004, 0x180, "caf\xE9"}, {1004, 0x180, ""}};
  ASSERT_EQ(init.strings.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(init.strings[i].controlId, expected[i].control);
    EXPECT_EQ(init.strings[i].message, expected[i].message);
    EXPECT_EQ(init.strings[i].text, expected[i].text);
  }
  // A block holding nothing but the closing 0 is kept, with no strings.
  EXPECT_TRUE(script.dialogInits[1].strings.empty());
}

// Every case is put behind the same dialog 1, which has a combo box 5 and a text 6. The first
// seven break the record format; the others decode but do not fit the dialog, such as a list box
// message sent to the combo box, or repeat a block.
TEST_F(ResourceKinds, DialogInitRefusesDataThatDoesNotDecode) {
  const std::string dialog = "1 DIALOG 0, 0, 10, 10\nBEGIN\n COMBOBOX 5, 0, 0, 1, 1\n LTEXT \"a\", 6, 0, 0, 1, 1\nEND\n";
  // In the first case 9 bytes are announced, but only "abc", its NUL and the closing word follow,
  // 4 + 2 = 6.
  const struct {
    std::string script;
    const char* message;
  } cases[] = {
      {"1 DLGINIT\nBEGIN\n 5, 0x403, 9, 0, \"abc\\0\"\n 0\nEND\n", "length beyond its data"},
      {"1 DLGINIT\nBEGIN\n 5, 0x403, 3, 0, \"abc\"\n 0\nEND\n", "does not end with its NUL"},
      {"1 DLGINIT\nBEGIN\n 5, 0x403, 4, 0, \"a\\0c\\0\"\n 0\nEND\n", "holds a NUL before its end"},
      {"1 DLGINIT\nBEGIN\n 5, 0x403, 2, 0, \"a\\0\"\nEND\n", "ends inside a control id"},
      {"1 DLGINIT\nBEGIN\n 5, 0x403, 2, 0, \"a\\0\", 0, 7\nEND\n", "goes on after its closing 0"},
      {"1 DLGINIT\nBEGIN\n 5, 0x1234, 2, 0, \"a\\0\", 0\nEND\n", "is not a combo or list box's add-string"},
      {"1 DLGINIT\nBEGIN\n 5, 0x10000\nEND\n", "does not fit in 16 bits"},
      {"1 DLGINIT\nBEGIN\n 6, 0x403, 2, 0, \"a\\0\", 0\nEND\n", "which is no ComboBox"},
      {"1 DLGINIT\nBEGIN\n 5, 0x180, 2, 0, \"a\\0\", 0\nEND\n", "which is no ListBox"},
      {"1 DLGINIT\nBEGIN\n 9, 0x403, 2, 0, \"a\\0\", 0\nEND\n", "which the dialog does not have"},
      {"2 DLGINIT\nBEGIN\n 0\nEND\n", "DLGINIT 2 has no dialog"},
      {"1 DLGINIT\nBEGIN\n 0\nEND\n1 DLGINIT\nBEGIN\n 0\nEND\n", "duplicate DLGINIT id 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    try {
      Parse(dialog + c.script);
      // Reached only when Parse did not throw; the failure is recorded and the loop goes on to the
      // next case.
      ADD_FAILURE() << "no error";
    } catch (const RcError& e) {
      // Searches for a part of the message, so the words around it may change without touching the
      // table.
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(ResourceKinds, RejectsMistakesAtTheirLine) {
  const struct {
    std::string script;
    int line;
    const char* message;
  } cases[] = {
      {"1 BITMAP \"rgba.png\"\n\n1 BITMAP \"pal.png\"", 3, "duplicate BITMAP id 1 (first defined at test.rc:1)"},
      {"1 BITMAP \"rgba.png\"\n1 ICON \"rgba.png\"\n1 CURSOR \"rgba.png\" 0 0\n1 MENU {}\n1 DIALOG 0,0,1,1 {}", 0, ""},
      {"0 BITMAP \"rgba.png\"", 1, "BITMAP id 0 is outside 1 to 65535"},
      {"\n2 BITMAP \"missing.png\"", 2, "cannot find file \"missing.png\""},
      {"2 BITMAP \"broken.png\"", 1, "not a readable PNG"},
      {"2 BITMAP 5", 1, "expected the file name of BITMAP 2"},
      {"2 CURSOR \"rgba.png\"\n3 ICON \"rgba.png\"", 1, "expected the hot spot (x, y) of cursor 2"},
      {"2 CURSOR \"rgba.png\" 2, 0", 1, "hot spot 2, 0 lies outside the 2 x 2 picture"},
      {"1 ACCELERATORS\nBEGIN\n \"ab\", 1\nEND", 3, "one character or '^' and a letter"},
      {"1 ACCELERATORS\nBEGIN\n \"a\", 1, VIRTKEY\nEND", 3, "capital letter or a digit"},
      {"1 ACCELERATORS\nBEGIN\n \"A\", 1, CONTROL\nEND", 3, "SHIFT and CONTROL apply only to VIRTKEY"},
      {"1 ACCELERATORS\nBEGIN\n \"^A\", 1, VIRTKEY\nEND", 3, "\"^\" keys are ASCII"},
      {"1 ACCELERATORS\nBEGIN\n \"^1\", 1\nEND", 3, "must be followed by a letter"},
      {"1 ACCELERATORS\nBEGIN\n VK_F1, 1, ASCII, VIRTKEY\nEND", 3, "either ASCII or VIRTKEY"},
      {"1 ACCELERATORS\nBEGIN\n VK_F1, 1, VIRTKEY\n VK_F1, 2, VIRTKEY, NOINVERT\nEND", 4,
       "already an accelerator at line 3"},
      {"1 ACCELERATORS\nBEGIN\n VK_F1, 1, VIRTKEY,\nEND", 4, "expected an accelerator option, found 'END'"},
      {"1 ACCELERATORS\nBEGIN\n VK_F1 1\nEND", 3, "expected ',' after the accelerator key"},
      {"1 ACCELERATORS\nBEGIN\n VK_F1, 70000\nEND", 3, "command id 70000 is beyond 65535"},
      {"1 ACCELERATORS\nBEGIN\n VK_NOPE, 1\nEND", 3, "'VK_NOPE' is not defined"},
      {"1 ACCELERATORS\nBEGIN\n VK_F1, 1, VIRTKEY\n", 4, "ACCELERATORS of line 1 has no END"},
      {"1 MENU\nBEGIN\n MENUITEM \"a\"\nEND", 4, "expected ',' after the text of a MENUITEM"},
      {"1 MENU\nBEGIN\n MENUITEM \"a\", 1, BOLD\nEND", 3, "expected a menu item option, found 'BOLD'"},
      {"1 MENU\nBEGIN\n MENUITEM \"a\", 1,, CHECKED\nEND", 3, "expected a menu item option, found ','"},
      {"1 MENU\nBEGIN\n POPUP \"a\"\n BEGIN\n  MENUITEM \"b\", 2\nEND", 6, "MENU of line 1 has no END"},
      {"1 MENU\nBEGIN\n" + Repeated("POPUP \"p\" BEGIN\n", 20), 18, "menus nested too deeply"},
      {"1 MENU\nBEGIN\n POPUP \"a\"\n BEGIN\n", 5, "POPUP of line 3 has no END"},
      {"1 DIALOG 0, 0, 10\nBEGIN\nEND", 2, "expected ',' after the dialog's width"},
      {"1 DIALOG 0, 0, -10, 10\nBEGIN\nEND", 1, "width -10 is negative"},
      {"1 DIALOG 0, 0, 40000, 10\nBEGIN\nEND", 1, "width 40000 does not fit in 16 bits"},
      {"1 DIALOG 0, 0, 10, 10\nSIZE 4\nBEGIN\nEND", 2, "expected BEGIN or a DIALOG option, found 'SIZE'"},
      {"1 DIALOG 0, 0, 10, 10, 5\nBEGIN\nEND", 1, "expected BEGIN or a DIALOG option, found ','"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n BUTTON \"a\", 1, 0, 0, 1, 1\nEND", 3, "expected a control statement or END"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n EDITTEXT 70000, 0, 0, 1, 1\nEND", 3, "does not fit in 16 bits; use DIALOGEX"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n CONTROL \"a\", 1, 0, 0, 0, 1, 1\nEND", 3, "expected a class name, found '0'"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n CONTROL \"a\", 1, \"\", 0, 0, 0, 1, 1\nEND", 3, "class name is empty"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"a\", 1, 0, 0, 1\nEND", 4, "expected ',' after the control's width"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"a\", 1, 0, 0, 1, 1, WS_NOPE\nEND", 3, "'WS_NOPE' is not defined"},
      {"1 DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP |\nBEGIN\nEND", 3, "expected a number or a name, found 'BEGIN'"},
      {"1 DIALOG 0, 0, 10, 10\nSTYLE (WS_POPUP\nBEGIN\nEND", 3, "expected ')' to close the expression"},
      {"1 DIALOGEX 0, 0, 10, 10\nFONT 8, \"A\", 400, 0, 300\nBEGIN\nEND", 2, "character set 300 is beyond 255"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"a\", 1, 0, 0, 1, 1\n", 4, "DIALOG of line 1 has no END"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\nEND\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\nEND", 4, "duplicate DIALOG id 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    if (c.line == 0) {
      EXPECT_NO_THROW(Parse(c.script)) << "ids are unique per kind, not across kinds";
      continue;
    }
    try {
      Parse(c.script);
      ADD_FAILURE() << "no error";
    } catch (const RcError& e) {
      // The name Parse gives to every script text.
      EXPECT_EQ(e.File(), "test.rc");
      EXPECT_EQ(e.Line(), c.line) << e.what();
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.what();
    }
  }
}

// A RIFF wave of the given chunks; riffSize 0 gives the true one.
std::string Riff(const std::vector<std::pair<std::string, std::string>>& chunks, std::uint32_t riffSize = 0) {
  // Writes a number as four bytes, lowest first, on any host.
  auto le32 = [](std::uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  // The RIFF size counts this tag and the chunks but not the 8 bytes before it, so it equals the
  // file's length less 8.
  std::string body = "WAVE";
  for (const auto& [id, data] : chunks) {
    body += id + le32(static_cast<std::uint32_t>(data.size())) + data;
    // Chunks start at even offsets. The padding byte is not part of the size written before the
    // data: "abc" is stored with size 3 and takes 4 bytes.
    if (data.size() % 2 == 1) body += '\0';
  }
  // With a 16-byte format, "abc" and 8 bytes of data the body is 4 + 24 + 12 + 16 = 56 bytes, so
  // the file has 64.
  return "RIFF" + le32(riffSize != 0 ? riffSize : static_cast<std::uint32_t>(body.size())) + body;
}

// The good file carries an extra LIST chunk of odd length. It must be stepped over with its
// padding to reach the data, and still be present in the stored bytes.
TEST_F(ResourceKinds, WaveKeepsAWaveFileByteForByteAndRefusesWhatIsNotOne) {
  // Sixteen bytes are long enough for a format chunk; the case with the 5 bytes of "short" is
  // refused.
  const std::string format(16, '\x01');
  const std::string good = Riff({{"fmt ", format}, {"LIST", "abc"}, {"data", "12345678"}});
  const auto write = [this](const std::string& name, const std::string& bytes) {
    WriteBytes(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  };
  write("good.wav", good);
  const ResourceScript script = Parse("301 WAVE \"good.wav\"\n7 WAVE DISCARDABLE \"good.wav\"\n");
  ASSERT_EQ(script.waves.size(), 2u);
  // Ordered by id again, not by place in the script.
  EXPECT_EQ(script.waves[0].id, 7u);
  EXPECT_EQ(script.waves[1].id, 301u);
  EXPECT_EQ(std::string(script.waves[1].bytes.begin(), script.waves[1].bytes.end()), good);

  // In the last case the header takes 12 bytes and the format chunk 24, so the data chunk starts
  // at 36 and its size field at 40. Cutting there and adding four bytes of 0x7f gives it a length
  // far beyond the file.
  const struct {
    std::string bytes;
    const char* message;
  } faults[] = {
      {"RIFX" + good.substr(4), "no RIFF WAVE header"},
      {good.substr(0, 10), "no RIFF WAVE header"},
      {Riff({{"fmt ", format}, {"data", "12"}}, 999), "its RIFF size is not the file's"},
      {good + "xx", "its RIFF size is not the file's"},
      {Riff({{"fmt ", format}}), "no data chunk"},
      {Riff({{"data", "12"}}), "its data come before its format"},
      {Riff({{"fmt ", "short"}, {"data", "12"}}), "its format chunk is too short"},
      {Riff({{"fmt ", format}, {"data", "12"}}).substr(0, 40) + "\x7f\x7f\x7f\x7f", "a chunk runs past the end"},
  };
  int n = 0;
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.message);
    std::string bytes = fault.bytes;
    // Keep the RIFF size true unless the case is about it.
    if (std::string(fault.message).find("RIFF") == std::string::npos && bytes.size() >= 8) {
      // Needed by the case that replaces the data chunk's size: its file is 44 bytes long, so the
      // field must say 36. With the old value the size check could answer first and hide the fault
      // under test.
      const auto size = static_cast<std::uint32_t>(bytes.size() - 8);
      for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
    const std::string name = "bad" + std::to_string(n++) + ".wav";
    write(name, bytes);
    try {
      Parse("\n301 WAVE \"" + name + "\"");
      ADD_FAILURE() << "no error";
    } catch (const RcError& e) {
      EXPECT_EQ(e.Line(), 2);
      EXPECT_NE(e.Message().find(fault.message), std::string::npos) << e.what();
    }
  }
}

// An enhanced metafile of a header and the given records, each (type, body),
// with the end record last unless the case leaves it out.
std::string ResourceKindsMetafile(const std::vector<std::pair<std::uint32_t, std::string>>& records, bool end = true) {
  auto le32 = [](std::uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  std::string body;
  // Starts at 1 because the header is itself counted as a record.
  std::uint32_t count = 1;
  for (const auto& [type, data] : records) {
    // A record's size includes its own type and size fields, hence the 8. The data is not padded,
    // which lets a case make a size that is not a multiple of 4.
    body += le32(type) + le32(static_cast<std::uint32_t>(8 + data.size())) + data;
    ++count;
  }
  if (end) {
    // The end record: type 14, size 20, no palette entries, their offset 16, and its size repeated
    // in the last field.
    body += le32(14) + le32(20) + le32(0) + le32(16) + le32(20);
    ++count;
  }
  // Adds up to the 88 bytes it announces. The total file size lies at offset 48 and the record
  // count at 52; the faults below rely on such offsets.
  std::string header = le32(1) + le32(88) + std::string(32, '\0') + le32(0x464D4520) + le32(0x10000) +
                       le32(static_cast<std::uint32_t>(88 + body.size())) + le32(count) + le32(1) +
                       std::string(12, '\0') + le32(640) + le32(480) + le32(160) + le32(120);
  return header + body;
}

// The keyword is matched without regard to case, as the two spellings in the script show. The good
// file is 88 + 24 + 20 = 132 bytes in 3 records.
TEST_F(ResourceKinds, EnhMetaFileKeepsAMetafileByteForByteAndRefusesWhatIsNotOne) {
  const std::string rectangle(16, '\x02');
  const std::string good = ResourceKindsMetafile({{43, rectangle}});
  const auto write = [this](const std::string& name, const std::string& bytes) {
    WriteBytes(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  };
  write("good.emf", good);
  const ResourceScript script = Parse("3014 EnhMetaFile \"good.emf\"\n3013 ENHMETAFILE DISCARDABLE \"good.emf\"\n");
  ASSERT_EQ(script.enhMetaFiles.size(), 2u);
  EXPECT_EQ(script.enhMetaFiles[0].id, 3013u);
  EXPECT_EQ(script.enhMetaFiles[1].id, 3014u);
  EXPECT_EQ(std::string(script.enhMetaFiles[1].bytes.begin(), script.enhMetaFiles[1].bytes.end()), good);
  // Metafiles go to their own list and leave the other file kind empty.
  EXPECT_TRUE(script.waves.empty());

  std::string wrongCount = good;
  // The low byte of the record count, 9 in place of 3.
  wrongCount[52] = 9;
  std::string shortHeader = good;
  // The low byte of the header's size, 80 in place of 88, so the next record would start 8 bytes
  // early, inside the header's last fields. The case therefore asks only for a message about "a
  // record".
  shortHeader[4] = 80;
  // Each entry breaks one rule: "abc" gives a record of 8 + 3 = 11 bytes, no whole number of
  // 4-byte words, and the 8 bytes added to the good file make it 140 long while its header still
  // says 132.
  const struct {
    std::string bytes;
    const char* message;
  } faults[] = {
      {good.substr(0, 60), "no enhanced metafile header"},
      {"X" + good.substr(1), "no enhanced metafile header"},
      {good + std::string(8, '\0'), "its size is not the file's"},
      {ResourceKindsMetafile({{43, "abc"}}), "a record's size is not whole words"},
      {ResourceKindsMetafile({{43, rectangle}}, false), "it does not end with the end record"},
      {ResourceKindsMetafile({{1, rectangle}}), "a second header"},
      {wrongCount, "its record count is not the file's"},
      {shortHeader, "a record"},
  };
  int n = 0;
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.message);
    const std::string name = "bad" + std::to_string(n++) + ".emf";
    write(name, fault.bytes);
    try {
      Parse("\n3013 EnhMetaFile \"" + name + "\"");
      ADD_FAILURE() << "no error";
    } catch (const RcError& e) {
      EXPECT_EQ(e.Line(), 2);
      // The first text is common to all refusals of this kind; the second names the rule that was
      // broken.
      EXPECT_NE(e.Message().find("is not an enhanced metafile"), std::string::npos) << e.what();
      EXPECT_NE(e.Message().find(fault.message), std::string::npos) << e.what();
    }
  }
}

// Lookup depends on the table being in order, so a name added in the wrong place must fail here
// instead of going unfound. LBS_STANDARD is a combined value: 0x1 + 0x2 + 0x200000 + 0x800000 =
// 0xA00003.
TEST(BuiltInNames, AreSortedForTheirSearchAndHoldThePublicValues) {
  EXPECT_TRUE(BuiltInNamesAreSorted());
  const struct {
    const char* name;
    std::uint32_t value;
  } cases[] = {{"WS_POPUP", 0x80000000}, {"WS_EX_CLIENTEDGE", 0x200}, {"DS_MODALFRAME", 0x80}, {"VK_F12", 0x7B},
               {"IDCANCEL", 2},          {"LBS_STANDARD", 0xA00003}};
  for (const auto& c : cases) {
    // ASSERT, because the next line reads the optional's value.
    ASSERT_TRUE(BuiltInValue(c.name).has_value()) << c.name;
    EXPECT_EQ(*BuiltInValue(c.name), c.value) << c.name;
  }
  EXPECT_FALSE(BuiltInValue("WS_NOPE").has_value());
  // Names are matched with their case, unlike the ENHMETAFILE keyword.
  EXPECT_FALSE(BuiltInValue("ws_popup").has_value());
}
