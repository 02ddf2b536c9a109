// Every resource kind compiled by tessivo-rc from a script, found and loaded back through the shell layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Dib.h"
#include "platform/shell/Resources.h"
#include "tests/platform/shell/script/kinds.h"

namespace {

// The lookups take only an id and no table, so the tables are installed before each test and
// removed after it; otherwise they would still be in place for tests that follow.
class CompiledResources : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetResourceTables(&TessivoResourceTables()); }
  void TearDown() override { AfxSetResourceTables(nullptr); }
};

// The comparison is strict, so a duplicate id fails as well as a wrong order. Starting at index 1
// lets an empty table or one with a single entry pass without reading outside it.
template <typename Entry>
void ExpectAscendingIds(const Entry* table, size_t count) {
  for (size_t i = 1; i < count; ++i) EXPECT_LT(table[i - 1].id, table[i].id) << "at index " << i;
}

}  // namespace

TEST_F(CompiledResources, EachKindIsSortedAndFoundByIdAlone) {
  const ResourceTables& t = TessivoResourceTables();
  // The counts are exact, so adding a resource of one of these kinds to the script means changing
  // its number here.
  EXPECT_EQ(t.stringCount, 1u);
  EXPECT_EQ(t.bitmapCount, 2u);
  EXPECT_EQ(t.cursorCount, 2u);
  EXPECT_EQ(t.iconCount, 1u);
  EXPECT_EQ(t.acceleratorCount, 2u);
  EXPECT_EQ(t.menuCount, 2u);
  EXPECT_EQ(t.dialogCount, 2u);
  // Strings and icons have one entry each and so no order to check.
  ExpectAscendingIds(t.bitmaps, t.bitmapCount);
  ExpectAscendingIds(t.cursors, t.cursorCount);
  ExpectAscendingIds(t.accelerators, t.acceleratorCount);
  ExpectAscendingIds(t.menus, t.menuCount);
  ExpectAscendingIds(t.dialogs, t.dialogCount);

  for (UINT id : {IDB_SWATCH, IDB_STRIP}) {
    // Stops the test on a null result, as the next line reads through the pointer.
    ASSERT_NE(AfxFindResourceBitmap(id), nullptr) << id;
    EXPECT_EQ(AfxFindResourceBitmap(id)->id, id);
  }
  for (UINT id : {IDC_CORNER, IDC_SECOND}) EXPECT_NE(AfxFindResourceCursor(id), nullptr) << id;
  EXPECT_NE(AfxFindResourceIcon(IDI_BADGE), nullptr);
  // The same id names different resources of different kinds.
  ASSERT_NE(AfxFindResourceMenu(IDR_MAIN), nullptr);
  ASSERT_NE(AfxFindResourceAccelerators(IDR_MAIN), nullptr);
  EXPECT_EQ(AfxFindResourceMenu(IDR_CONTEXT)->id, static_cast<UINT>(IDR_CONTEXT));
  EXPECT_NE(AfxFindResourceDialog(IDD_EMPTY), nullptr);

  // The list includes 0 and the largest 16-bit value. A search that settled for the nearest entry
  // instead of an exact match would fail here.
  const UINT absent[] = {0, 1, 119, 121, 299, 301, 65535};
  for (UINT id : absent) {
    EXPECT_EQ(AfxFindResourceBitmap(id), nullptr) << id;
    EXPECT_EQ(AfxFindResourceCursor(id), nullptr) << id;
    EXPECT_EQ(AfxFindResourceMenu(id), nullptr) << id;
    EXPECT_EQ(AfxFindResourceDialog(id), nullptr) << id;
  }
  // Cursors and icons share the ResourceImage type but not their ids: a cursor's id finds no icon,
  // and the other way round.
  EXPECT_EQ(AfxFindResourceIcon(IDC_CORNER), nullptr);
  EXPECT_EQ(AfxFindResourceCursor(IDI_BADGE), nullptr);

  CString hello;
  EXPECT_TRUE(hello.LoadString(IDS_HELLO));
  EXPECT_EQ(hello, "Hello");
}

TEST_F(CompiledResources, LoadBitmapGivesThePicturesPixels) {
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadBitmap(IDB_SWATCH));
  BITMAP info{};
  ASSERT_NE(bitmap.GetBitmap(&info), 0);
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 2);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap* old = dc.SelectObject(&bitmap);
  // The four pixels all have different colours, so a picture flipped or mirrored while loading
  // would be noticed.
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 255, 0));
  EXPECT_EQ(dc.GetPixel(0, 1), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 255, 255));
  // Puts the earlier bitmap back, so that the next SelectObject returns that one again and not
  // this test's picture.
  dc.SelectObject(old);

  CBitmap strip;
  ASSERT_TRUE(strip.LoadBitmap(IDB_STRIP));
  old = dc.SelectObject(&strip);
  // Red, green and blue differ within each pixel, so swapped channels would show.
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(dc.GetPixel(2, 0), RGB(70, 80, 90));
  // Needed before the test ends: strip is declared after dc and is destroyed first, and it must
  // not still be selected then.
  dc.SelectObject(old);

  CBitmap missing;
  EXPECT_FALSE(missing.LoadBitmap(IDB_SWATCH + 1));
}

// Bitmaps are loaded through the installed tables, so once these are gone LoadBitmap fails just as
// the lookups return null. TearDown then clears the tables a second time, which has to work too.
TEST_F(CompiledResources, RemovedTablesTakeTheBitmapLoaderWithThem) {
  AfxSetResourceTables(nullptr);
  CBitmap bitmap;
  EXPECT_FALSE(bitmap.LoadBitmap(IDB_SWATCH));
  EXPECT_EQ(AfxFindResourceMenu(IDR_MAIN), nullptr);
  EXPECT_EQ(AfxFindResourceAccelerators(IDR_MAIN), nullptr);
}

TEST_F(CompiledResources, CursorsAndIconsAreDibsWithHotSpots) {
  const ResourceImage* corner = AfxFindResourceCursor(IDC_CORNER);
  const ResourceImage* second = AfxFindResourceCursor(IDC_SECOND);
  const ResourceImage* badge = AfxFindResourceIcon(IDI_BADGE);
  // All three are read below, so one missing image ends the test here.
  ASSERT_TRUE(corner && second && badge);
  EXPECT_EQ(corner->width, 4);
  EXPECT_EQ(corner->hotX, 0);
  EXPECT_EQ(corner->hotY, 0);
  EXPECT_EQ(second->hotX, 1);
  EXPECT_EQ(second->hotY, 1);
  EXPECT_EQ(badge->width, 3);
  EXPECT_EQ(badge->height, 2);
  // An icon's hot spot is its centre, rounded down: 3 / 2 and 2 / 2 both give 1.
  EXPECT_EQ(badge->hotX, 1);
  EXPECT_EQ(badge->hotY, 1);

  const auto view = ParsePackedDib(corner->dib, corner->bytes);
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->layout.width, 4);
  EXPECT_EQ(view->layout.height, 4);
  // Four rows of four pixels at four bytes each, 64 bytes in all. The pointers below rely on this
  // size, hence ASSERT.
  ASSERT_EQ(view->bitsBytes, 4u * 4 * 4);
  // Bottom-up rows: the first row stored is the picture's last, all four
  // pixels drawn; the top row has only its first pixel drawn.
  const BYTE* bottom = view->bits;
  // A row takes 16 bytes, so the picture's top row, stored last, starts at byte 48.
  const BYTE* top = view->bits + 3 * 16;
  // The fourth byte of each pixel is its alpha: 255 where the picture is drawn, 0 where it is not.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(bottom[x * 4 + 3], 255) << x;
  EXPECT_EQ(top[3], 255);
  EXPECT_EQ(top[4 + 3], 0);
}

TEST_F(CompiledResources, ImagePixelsComeTopDownWithAlpha) {
  std::vector<std::uint32_t> pixels;
  // Each value is alpha, red, green, blue from the highest byte down. The last pixel keeps its
  // white although its alpha is 0, so colours are not multiplied by alpha.
  ASSERT_TRUE(AfxResourceImagePixels(*AfxFindResourceCursor(IDC_SECOND), &pixels));
  // swatch.png: red, green / blue, white with alpha 0.
  EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF}));

  // A copy of the descriptor, so the compiled table itself stays unchanged.
  ResourceImage damaged = *AfxFindResourceCursor(IDC_SECOND);
  damaged.bytes -= 1;  // one byte short of the last pixel
  EXPECT_FALSE(AfxResourceImagePixels(damaged, &pixels));
  // The vector still held four pixels from the successful call; a failed one must empty it and not
  // leave the old picture behind.
  EXPECT_TRUE(pixels.empty());
  // Starts from the intact entry again, so that the width is the only thing wrong.
  damaged = *AfxFindResourceCursor(IDC_SECOND);
  damaged.width = 3;  // disagrees with the header
  EXPECT_FALSE(AfxResourceImagePixels(damaged, &pixels));
}

TEST_F(CompiledResources, AcceleratorTablesHoldTheirEntries) {
  const ResourceAccelerators* main = AfxFindResourceAccelerators(IDR_MAIN);
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->count, 2u);
  EXPECT_EQ(main->entries[0].fVirt, FVIRTKEY | FCONTROL);
  EXPECT_EQ(main->entries[0].key, 'O');
  EXPECT_EQ(main->entries[0].cmd, ID_FILE_OPEN);
  EXPECT_EQ(main->entries[1].fVirt, FVIRTKEY | FSHIFT | FNOINVERT);
  EXPECT_EQ(main->entries[1].key, 0x72);  // VK_F3
  const ResourceAccelerators* context = AfxFindResourceAccelerators(IDR_CONTEXT);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->count, 1u);
  // Without FVIRTKEY the key is a character code, not a virtual key. F is the sixth letter, so
  // Ctrl+F is 6 and needs no FCONTROL flag.
  EXPECT_EQ(context->entries[0].fVirt, 0);
  EXPECT_EQ(context->entries[0].key, 6);  // Ctrl+F as a character

  const ACCEL* entries = nullptr;
  size_t count = 0;
  ASSERT_TRUE(AfxLoadAcceleratorResource(IDR_MAIN, &entries, &count));
  // The caller gets a pointer into the compiled table, not a copy, so there is nothing to free.
  EXPECT_EQ(entries, main->entries);
  EXPECT_EQ(count, 2u);
  EXPECT_FALSE(AfxLoadAcceleratorResource(IDR_MAIN + 5, &entries, &count));
}

TEST_F(CompiledResources, MenusAreTreesOfItems) {
  const ResourceMenu* menu = AfxFindResourceMenu(IDR_MAIN);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->itemCount, 2u);
  const ResourceMenuItem& file = menu->items[0];
  // MF_POPUP marks an item that opens a submenu, with its children in items and itemCount. A plain
  // command has an id and a null items pointer instead.
  EXPECT_EQ(file.flags, MF_POPUP);
  EXPECT_STREQ(file.text, "&File");
  ASSERT_EQ(file.itemCount, 3u);
  // The ampersand and the tab with the shortcut text are stored as written; nothing is split off.
  EXPECT_STREQ(file.items[0].text, "&Open...\tCtrl+O");
  EXPECT_EQ(file.items[0].id, static_cast<UINT>(ID_FILE_OPEN));
  EXPECT_EQ(file.items[0].items, nullptr);
  EXPECT_EQ(file.items[1].flags, MF_SEPARATOR);
  // A submenu can carry further flags beside MF_POPUP and still has its own children.
  EXPECT_EQ(file.items[2].flags, MF_POPUP | MF_GRAYED);
  ASSERT_EQ(file.items[2].itemCount, 1u);
  EXPECT_EQ(file.items[2].items[0].flags, MF_DISABLED);
  EXPECT_STREQ(file.items[2].items[0].text, "(none)");
  // An item of the top level can be a command too: it has an id and opens no submenu.
  EXPECT_EQ(menu->items[1].flags, MF_HELP);
  EXPECT_EQ(menu->items[1].id, static_cast<UINT>(ID_EDIT_FIND));
}

TEST_F(CompiledResources, DialogTemplatesHoldTheirControlsInTabOrder) {
  const ResourceDialog* find = AfxFindResourceDialog(IDD_FIND);
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->extended);
  // DS_SETFONT tells that the template names a font, the one checked below.
  EXPECT_EQ(find->style, DS_MODALFRAME | 0x80000000u | 0x00080000u | 0x00C00000u | DS_SETFONT);
  EXPECT_STREQ(find->caption, "Find");
  EXPECT_STREQ(find->faceName, "MS Sans Serif");
  EXPECT_EQ(find->pointSize, 8);
  EXPECT_EQ(find->weight, 400);
  EXPECT_EQ(find->cx, 200);
  EXPECT_EQ(find->menuId, 0u);
  EXPECT_STREQ(find->className, "");
  // The loop below reads one control for each of the five expected rows, so a different count must
  // stop the test here.
  ASSERT_EQ(find->controlCount, 5u);
  // The style bits that all the expected controls have in common.
  const DWORD child = 0x40000000 | 0x10000000;
  const struct {
    const char* className;
    const char* text;
    int id;
    DWORD style;
  } expected[] = {
      {"Static", "Fi&nd what:", -1, child | SS_LEFT | 0x00020000},
      {"Edit", "", IDC_FIND_WHAT, child | ES_AUTOHSCROLL | 0x00800000 | 0x00010000},
      {"Button", "Find Next", 1, child | BS_DEFPUSHBUTTON | 0x00010000},
      {"Button", "Cancel", 2, child | BS_PUSHBUTTON | 0x00010000},
      {"Static", "", -1, child | SS_ICON},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const ResourceDialogControl& c = find->controls[i];
    EXPECT_STREQ(c.className, expected[i].className);
    EXPECT_STREQ(c.text, expected[i].text);
    EXPECT_EQ(c.id, expected[i].id);
    EXPECT_EQ(c.style, expected[i].style);
  }
  // An icon control names its picture by number: its text is empty, and imageId counts only when
  // hasImageId is set.
  EXPECT_TRUE(find->controls[4].hasImageId);
  EXPECT_EQ(find->controls[4].imageId, static_cast<UINT>(IDI_BADGE));

  const ResourceDialog* empty = AfxFindResourceDialog(IDD_EMPTY);
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->extended);
  EXPECT_EQ(empty->controlCount, 0u);
  // A dialog without controls has a null pointer here, so code that walks the controls must go by
  // the count.
  EXPECT_EQ(empty->controls, nullptr);
  EXPECT_EQ(empty->x, 10);
}
