// The library bar in a frame: its layout and scroll range, opening the same
// file twice, exchanging items, the wheel, closing with Cancel, tool tips,
// drags within and between libraries and onto the bar, the two drag timers,
// the commands and the sizing edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "dialogs/CLibraryPropertyDialogs.h"
#include "export/raster/DibFiles.h"
#include "export/raster/DibUtils.h"
#include "core/PathsAndLinks.h"
#include "libraries/CLibraryItem.h"
#include "libraries/COpenFileDialog.h"
#include "libraries/CShapeLibrary.h"
#include "librarybar/CLibraryBar.h"
#include "librarybar/LibraryObjectData.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/gdi/CBitmap.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/Resources.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "resources/resource.h"
#include "tests/support/ScriptedDialog.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

using prompt_support::ScriptedPrompt;

// Each instance owns a directory of its own. The process id keeps test processes that run at the
// same time apart, and the object's address keeps instances within one process apart.
struct LibraryBarFolder {
  LibraryBarFolder() {
    path = std::filesystem::temp_directory_path() /
           ("tessivo-librarybar-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(path);
  }
  ~LibraryBarFolder() {
    // The overload with an error code reports a failure instead of throwing. An exception leaving
    // a destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string File(const std::string& name) const { return (path / name).string(); }
  std::filesystem::path path;
};

// A COLORREF keeps red in its lowest byte, while a 32-bit bitmap pixel keeps blue there, so the
// channels are reassembled in the other order. RGB(255, 0, 0) is 0x0000FF as a COLORREF and
// becomes the pixel 0xFF0000.
void LibraryBarSolidIcon(CBitmap& bitmap, COLORREF color) {
  const std::uint32_t pixel = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  std::vector<std::uint32_t> pixels(CShapeLibrary::IconSize * CShapeLibrary::IconSize, pixel);
  bitmap.CreateBitmap(CShapeLibrary::IconSize, CShapeLibrary::IconSize, 1, 32, pixels.data());
}

// A library file of items named by names, each with an icon of its own.
void WriteLibraryBarFile(const std::string& path, const std::vector<std::string>& names) {
  CShapeLibrary library;
  library.m_Title = PathFileTitle(path.c_str());
  int shade = 0;
  for (const std::string& name : names) {
    auto* group = new CGroupObject;
    // Nothing here sets m_Name, yet the tests find these texts there once the file has been
    // opened. Changing this field changes the names that the order checks compare.
    group->Extras().m_DblClickText = name.c_str();
    group->Extras().m_Description = ("The " + name).c_str();
    CBitmap icon;
    LibraryBarSolidIcon(icon, RGB(shade, 255 - shade, 40));
    // 37 and 256 have no common factor, so 256 items pass before a shade repeats. The shades run
    // 0, 37, 74 and so on to 222, and the eighth item wraps round to 3.
    shade = (shade + 37) % 256;
    // Position -1 appends, which keeps the items in the order of names.
    library.AddItem(group, -1, &icon);
  }
  // A failed ASSERT leaves this helper but not its caller, and it compiles only in a function
  // returning void. Open() therefore still runs OpenLibrary after a failed save.
  ASSERT_EQ(1, library.SaveToFile(path.c_str()));
}

// A null library gives an empty list, so a comparison with the expected names fails as an ordinary
// check instead of crashing the test.
std::vector<std::string> LibraryBarNames(const CShapeLibrary* library) {
  std::vector<std::string> names;
  if (library == nullptr) return names;
  for (int i = 0; i < library->GetItemCount(); ++i) names.push_back(library->GetItem(i)->m_Name.Str());
  return names;
}

// The names are single characters counted up from 'A'. Above 26 they run on past 'Z': Letters(30)
// ends with '^'. That is enough for tests that count items and rows.
std::vector<std::string> Letters(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(std::string(1, static_cast<char>('A' + i)));
  return names;
}

// The members are destroyed in reverse order, so the bar goes before the frame that is its parent,
// and both go before the application object. The folder is deleted before the bar's destructor
// runs, which is why TearDown closes the libraries first.
class LibraryBar : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resource tables are set before any window is created and are cleared last in TearDown,
    // so they are in place for the whole life of the frame and the bar.
    AfxSetResourceTables(&TessivoResourceTables());
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                 nullptr));
    m_app.m_pMainWnd = &m_frame;
    ASSERT_TRUE(m_bar.Create("Libraries", &m_frame, 182, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT));
  }
  void TearDown() override {
    // Several tests leave a changed library behind, and closing one asks a question. The scripted
    // prompt is set up with IDNO, the answer that lets a library close without being saved.
    m_bar.QueryCloseAll();
    m_bar.DestroyWindow();
    m_app.m_pMainWnd = nullptr;
    AfxSetResourceTables(nullptr);
  }
  // A bar whose item area holds columns x rows icon cells.
  void SizeForCells(int columns, int rows) {
    // Both sums add 10 spare pixels, less than one cell, so rounding down still gives exactly the
    // requested columns and rows. For 3 columns the width is 19 + scroll + 3 cells + 10.
    const int scroll = ::GetSystemMetrics(SM_CYHSCROLL);
    const int width = 10 + scroll + 1 + 8 + columns * CLibraryBar::kIconCell + 10;
    // Each open library takes up one caption, so the height depends on how many are open. Call
    // this after opening the libraries, or the item area comes out too low for the rows.
    const int height = 22 + m_bar.GetLibraryCount() * m_bar.GetCaptionHeight() + rows * CLibraryBar::kIconCell + 10;
    m_bar.MoveWindow(0, 0, width, height);
  }
  std::string Open(const std::string& name, const std::vector<std::string>& items) {
    const std::string path = m_folder.File(name);
    WriteLibraryBarFile(path, items);
    // EXPECT is used because the ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(m_bar.OpenLibrary(path.c_str()));
    return path;
  }
  // The point is in the bar's client coordinates and belongs to the current library's layout at
  // the moment of the call. A negative dx gives a point in the item's first half and a positive
  // one a point in its second half, which decides where a drop inserts.
  CPoint ItemPoint(int item, int dx = 0) {
    CPoint centre = m_bar.GetItemRect(item).CenterPoint();
    centre.x += dx;
    return centre;
  }
  // The pointer is looked up on each call, because opening, closing or hovering over a caption can
  // make another library current.
  CShapeLibrary* Current() { return m_bar.GetLibrary(m_bar.GetCurrentLibrary()); }

  CWinApp m_app;
  UiTestDriver m_driver;
  CFrameWnd m_frame;
  CLibraryBar m_bar;
  LibraryBarFolder m_folder;
  ScriptedPrompt m_prompt{IDNO};
};

TEST_F(LibraryBar, TheScrollRangeCountsWholeRowsBeyondTheVisibleOnes) {
  // The limit is the number of rows, rounded up, less the 2 visible ones, and not below 0. 7 items
  // fill 3 rows and give 1; 9 items still fill 3 rows; 10 items need a fourth and give 2.
  struct Case {
    int items;
    int limit;
  };
  // 3 columns x 2 rows.
  for (const Case& c : {Case{2, 0}, Case{6, 0}, Case{7, 1}, Case{9, 1}, Case{10, 2}}) {
    Open("range" + std::to_string(c.items) + ".pxl", Letters(c.items));
    SizeForCells(3, 2);
    ASSERT_EQ(m_bar.GetColumns(), 3);
    ASSERT_EQ(m_bar.GetVisibleRows(), 2);
    EXPECT_EQ(m_bar.GetScrollLimit(), c.limit) << c.items;
    // Closing before the next round keeps one caption in the bar and makes the next file the
    // current library.
    m_bar.CloseCurrentLibrary();
  }
}

TEST_F(LibraryBar, WithoutLibrariesOnlyTheBackgroundIsPaintedAndNothingScrolls) {
  SizeForCells(3, 2);
  EXPECT_TRUE(m_bar.GetItemArea().IsRectEmpty());
  EXPECT_EQ(m_bar.GetScrollLimit(), 0);
  // With no library there is nothing to move, and the wheel function answers FALSE as it does at
  // the end of a range.
  EXPECT_FALSE(m_bar.ScrollByWheel(0, -120));
  m_bar.UpdateWindow();
  EXPECT_EQ(m_driver.Pixel(m_bar.m_hWnd, 20, 20), ::GetSysColor(COLOR_BTNFACE));
  Open("one.pxl", Letters(2));
  m_bar.UpdateWindow();
  const CRect area = m_bar.GetItemArea();
  EXPECT_EQ(m_driver.Pixel(m_bar.m_hWnd, area.left + 6, area.bottom - 8), static_cast<COLORREF>(CLibraryBar::kItemAreaColour));
  // The outermost of the four frames.
  EXPECT_EQ(m_driver.Pixel(m_bar.m_hWnd, area.left, area.top + 10), RGB(255, 255, 255));
  // The frame is white on the left and black on the right, so one sample on each side is needed to
  // tell it from a plain border.
  EXPECT_EQ(m_driver.Pixel(m_bar.m_hWnd, area.right - 1, area.top + 10), RGB(0, 0, 0));
}

TEST_F(LibraryBar, ResizingReturnsToTheFirstRowWhileAModeChangeKeepsThePositionInProportion) {
  Open("many.pxl", Letters(30));
  SizeForCells(3, 2);
  // 30 items in 3 columns make 10 rows, of which 2 are visible, so the limit is 8. Four wheel
  // steps lead to row 4, whose first item is 4 * 3 = 12.
  ASSERT_EQ(m_bar.GetScrollLimit(), 8);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(m_bar.ScrollByWheel(0, -120));
  EXPECT_EQ(m_bar.GetFirstVisibleItem(), 12);
  m_bar.ShowAsIcons();
  // The bar already shows icons, so the range stays at 8 and the position in proportion is again
  // 4.
  EXPECT_EQ(m_bar.GetScrollPosition(), 4);
  SizeForCells(3, 3);
  // With 3 visible rows the limit is 7, so position 4 would still be valid. The return to 0 comes
  // from the resize itself and not from clamping.
  EXPECT_EQ(m_bar.GetScrollPosition(), 0);
  EXPECT_EQ(m_bar.GetFirstVisibleItem(), 0);
}

TEST_F(LibraryBar, TheSameFileOpensOnceAlsoUnderAnotherSpelling) {
  const std::string path = Open("same.pxl", {"A", "B"});
  // Joining paths does not normalise them, so the "." stays in the string and the two spellings
  // differ as text although they name one file.
  const std::string other = (m_folder.path / "." / "same.pxl").string();
  // Opening a file that is already open counts as success and adds no second library.
  EXPECT_TRUE(m_bar.OpenLibrary(other.c_str()));
  EXPECT_TRUE(m_bar.OpenLibrary(path.c_str()));
  EXPECT_EQ(m_bar.GetLibraryCount(), 1);
  EXPECT_EQ(CShapeLibrary::LibraryFolder(), GetDirectoryPart(path.c_str()));
}

TEST_F(LibraryBar, ShiftCtrlClickExchangesTwoItemsAndTheSelectionStaysAtItsPlace) {
  Open("swap.pxl", {"A", "B", "C"});
  SizeForCells(3, 2);
  m_driver.Click(m_bar.m_hWnd, ItemPoint(0));
  ASSERT_EQ(m_bar.GetSelectedIndex(), 0);
  // Shift and Ctrl together exchange the clicked item with the selected one. The selection belongs
  // to the place, so index 0 stays selected although it now holds C.
  m_driver.Click(m_bar.m_hWnd, ItemPoint(2), UiTestDriver::Button::Left, MK_SHIFT | MK_CONTROL);
  EXPECT_EQ(LibraryBarNames(Current()), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(m_bar.GetSelectedIndex(), 0);
  EXPECT_TRUE(Current()->IsModified());
}

TEST_F(LibraryBar, TheWheelScrollsOneRowAndAnswersFalseAtTheEnds) {
  Open("wheel.pxl", Letters(9));
  SizeForCells(3, 2);
  EXPECT_FALSE(m_bar.ScrollByWheel(0, 120));
  // 9 items make 3 rows with 2 visible, so the limit is 1. Three notches in one call are cut to
  // that single row, and the answer is TRUE because the bar did move.
  EXPECT_TRUE(m_bar.ScrollByWheel(0, -360));
  EXPECT_EQ(m_bar.GetFirstVisibleItem(), 3);
  EXPECT_FALSE(m_bar.ScrollByWheel(0, -120));
  // The wheel message a map view hands on.
  CRect window;
  m_bar.GetWindowRect(&window);
  // The message carries the wheel distance in the high word of wParam and the pointer in screen
  // coordinates, hence the window rectangle.
  m_bar.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(120)), MAKELPARAM(window.left + 5, window.top + 5));
  EXPECT_EQ(m_bar.GetFirstVisibleItem(), 0);
  // A step count beyond the range stops at the last row, and a count of 0 moves nothing.
  m_bar.ScrollByStep(0, 5);
  EXPECT_EQ(m_bar.GetFirstVisibleItem(), 3);
  m_bar.ScrollByStep(0, 0);
  EXPECT_EQ(m_bar.GetFirstVisibleItem(), 3);
}

TEST_F(LibraryBar, CancelOnTheSecondOfThreeChangedLibrariesKeepsAllOpenTheFirstSaved) {
  for (const char* name : {"x.pxl", "y.pxl", "z.pxl"}) {
    Open(name, {"A"});
    Current()->SetModified(TRUE);
  }
  // The questions come in library order. IDYES saves x, IDCANCEL at y ends the round, and z stays
  // open as well. No library is closed until every question has been answered without a cancel, so
  // the saved x also remains open.
  m_prompt.answers = {IDYES, IDCANCEL};
  EXPECT_FALSE(m_bar.QueryCloseAll());
  EXPECT_EQ(m_bar.GetLibraryCount(), 3);
  EXPECT_FALSE(m_bar.GetLibrary(0)->IsModified());
  EXPECT_TRUE(m_bar.GetLibrary(1)->IsModified());
  m_prompt.answers = {IDNO, IDNO, IDNO};
  EXPECT_TRUE(m_bar.QueryCloseAll());
  EXPECT_EQ(m_bar.GetLibraryCount(), 0);
}

TEST_F(LibraryBar, ToolTipsNameTheItemWithAmpersandsDoubledAndThePromptGoesToTheMessageBar) {
  Open("tips.pxl", {"Q&A", "B"});
  SizeForCells(3, 2);
  CString text;
  EXPECT_TRUE(m_bar.GetItemToolTip(0, text));
  // A tool tip takes a single ampersand as a prefix mark and would not show it, so the name has to
  // arrive with the ampersand doubled.
  EXPECT_EQ(text, "Q&&A");
  EXPECT_FALSE(m_bar.GetItemToolTip(2, text));
  EXPECT_TRUE(m_bar.IsToolTipItem(1));
  EXPECT_FALSE(m_bar.IsToolTipItem(2));
  TOOLINFO info{};
  // The tool id is 100000 plus the item's index, so item 1 gives 100001. A point outside the items
  // gives -1.
  EXPECT_EQ(m_bar.OnToolHitTest(ItemPoint(1), &info), 100001);
  EXPECT_EQ(info.uId, 100001u);
  EXPECT_EQ(m_bar.OnToolHitTest(CPoint(1, 1), &info), -1);
}

TEST_F(LibraryBar, ShiftF10OpensTheMenuOnceWhicheverOfKeyAndMenuMessageComesFirst) {
  Open("menu.pxl", {"A"});
  SizeForCells(3, 2);
  int menus = 0;
  auto count = [&menus](HWND, const CString&) -> INT_PTR {
    ++menus;
    return 0;
  };
  MSG key{m_bar.m_hWnd, WM_KEYDOWN, VK_F10, 0, 0, {0, 0}};
  // Position -1, -1 is how Windows marks a context menu asked for from the keyboard rather than
  // with the mouse.
  MSG menu{m_bar.m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_bar.m_hWnd), MAKELPARAM(-1, -1), 0, {0, 0}};
  MSG keyUp{m_bar.m_hWnd, WM_KEYUP, VK_F10, 0, 0, {0, 0}};
  for (bool keyFirst : {true, false}) {
    menus = 0;
    // Two answers are queued because each round opens two menus: one for the key and menu message
    // together, one for the later menu message alone. A second menu from the pair would show up as
    // a count of 2 at the first check.
    m_driver.AnswerNext(UiTestDriver::Prompt::PopupMenu, count);
    m_driver.AnswerNext(UiTestDriver::Prompt::PopupMenu, count);
    // The keys are held through the frame, whose messages the bar does not see.
    m_driver.KeyDown(m_frame.m_hWnd, VK_SHIFT);
    m_driver.KeyDown(m_frame.m_hWnd, VK_F10);
    EXPECT_TRUE(m_bar.PreTranslateMessage(keyFirst ? &key : &menu));
    EXPECT_TRUE(m_bar.PreTranslateMessage(keyFirst ? &menu : &key));
    EXPECT_EQ(menus, 1) << keyFirst;
    m_driver.KeyUp(m_frame.m_hWnd, VK_F10);
    m_driver.KeyUp(m_frame.m_hWnd, VK_SHIFT);
    // The driver sent its key releases to the frame, so the bar is handed this one directly. It
    // ends the pairing of key and menu message, and the next menu message counts as a new request.
    m_bar.PreTranslateMessage(&keyUp);
    // A menu message of its own opens the menu again.
    EXPECT_TRUE(m_bar.PreTranslateMessage(&menu));
    EXPECT_EQ(menus, 2) << keyFirst;
  }
}

// ---- drag and drop ----

TEST_F(LibraryBar, AMoveWithinOneLibraryPutsTheItemBeforeTheTargetAndRemovesTheOldCopy) {
  Open("move.pxl", {"A", "B", "C", "D"});
  SizeForCells(4, 2);
  const HWND bar = m_bar.m_hWnd;
  // Dragged from D onto the first half of B.
  const CPoint target = ItemPoint(1, -8);
  // The steps are queued before the button goes down, because the last MouseMove starts the drag
  // and does not return until it has ended. The checks after it already see the result.
  m_driver.DuringDrag([&] { m_driver.MouseMove(bar, target, MK_LBUTTON); });
  m_driver.DuringDrag([&] { m_driver.MouseMove(bar, CPoint(target.x + 1, target.y), MK_LBUTTON); });
  m_driver.DuringDrag([&] { m_driver.MouseUp(bar, CPoint(target.x + 1, target.y)); });
  m_driver.MouseDown(bar, ItemPoint(3));
  m_driver.MouseMove(bar, CPoint(ItemPoint(3).x - 10, ItemPoint(3).y), MK_LBUTTON);
  // Inserting D before B gives A, D, B, C, D, which shifts the old copy from index 3 to 4.
  // Removing by the index from before the insertion would delete C instead.
  EXPECT_EQ(LibraryBarNames(Current()), (std::vector<std::string>{"A", "D", "B", "C"}));
  EXPECT_EQ(m_bar.GetSelectedIndex(), 1);
}

TEST_F(LibraryBar, DropsAppendBelowTheItemsAndOnTheLastItemsSecondHalf) {
  Open("append.pxl", {"A", "B", "C"});
  SizeForCells(4, 3);
  struct Case {
    CPoint point;
    int insert;
  };
  const CRect area = m_bar.GetItemArea();
  // The first half of an item gives its own index and the second half the next one. Behind the
  // last of the three items that would be 3, which is answered as -1, the value for appending, as
  // is the free space below the items.
  for (const Case& c : {Case{ItemPoint(0, -8), 0}, Case{ItemPoint(0, 8), 1}, Case{ItemPoint(2, -8), 2},
                        Case{ItemPoint(2, 8), -1}, Case{CPoint(area.left + 10, area.bottom - 10), -1}}) {
    EXPECT_EQ(m_bar.HitTestInsertPosition(c.point), c.insert) << c.point.x << "," << c.point.y;
  }
}

TEST_F(LibraryBar, CtrlCopiesIntoTheLibraryReachedByRestingOnItsCaption) {
  Open("first.pxl", {"P", "Q"});
  Open("second.pxl", {"A", "B", "C"});
  SizeForCells(4, 2);
  const HWND bar = m_bar.m_hWnd;
  const CPoint firstCaption = m_bar.GetCaptionRect(0).CenterPoint();
  // From an item of "second" to the caption of "first", which becomes
  // current after 250 ms, then onto the second half of first's last item.
  auto dragToFirst = [&](int item, UINT keys) {
    // The first drag leaves "first" current, so each run has to bring "second" back before
    // ItemPoint can find the item to drag.
    m_driver.Click(bar, m_bar.GetCaptionRect(1).CenterPoint());
    ASSERT_EQ(m_bar.GetCurrentLibrary(), 1);
    const CPoint from = ItemPoint(item);
    m_driver.DuringDrag([&, keys] { m_driver.MouseMove(bar, CPoint(firstCaption.x - 6, firstCaption.y), MK_LBUTTON | keys); });
    m_driver.DragWait(1);
    m_driver.DuringDrag([&, keys] { m_driver.MouseMove(bar, firstCaption, MK_LBUTTON | keys); });
    // The wait must be longer than the 250 ms hover time, or the caption would not yet have
    // switched the library.
    m_driver.DragWait(300);
    // The target is worked out inside the step, when "first" is already current. Computed while
    // queueing, it would come from the layout of "second". The offset of 8 lands in the last
    // item's second half, so the drop appends.
    m_driver.DuringDrag([&, keys] {
      const int last = m_bar.GetLibrary(0)->GetItemCount() - 1;
      m_driver.MouseMove(bar, ItemPoint(last, 8), MK_LBUTTON | keys);
    });
    m_driver.DuringDrag([&, keys] {
      const int last = m_bar.GetLibrary(0)->GetItemCount() - 1;
      m_driver.MouseUp(bar, ItemPoint(last, 9), UiTestDriver::Button::Left, keys);
    });
    m_driver.MouseDown(bar, from, UiTestDriver::Button::Left, keys);
    m_driver.MouseMove(bar, CPoint(from.x + 10, from.y), MK_LBUTTON | keys);
    EXPECT_EQ(m_bar.GetCurrentLibrary(), 0);
  };
  // Item 1 of "second" is B. With Ctrl it is added to "first" and also stays where it was.
  dragToFirst(1, MK_CONTROL);
  EXPECT_EQ(LibraryBarNames(m_bar.GetLibrary(0)), (std::vector<std::string>{"P", "Q", "B"}));
  EXPECT_EQ(LibraryBarNames(m_bar.GetLibrary(1)), (std::vector<std::string>{"A", "B", "C"}));
  // Without Ctrl the item leaves the library it came from, although the
  // hover made another library current.
  dragToFirst(2, 0);
  EXPECT_EQ(LibraryBarNames(m_bar.GetLibrary(0)), (std::vector<std::string>{"P", "Q", "B", "C"}));
  EXPECT_EQ(LibraryBarNames(m_bar.GetLibrary(1)), (std::vector<std::string>{"A", "B"}));
}

TEST_F(LibraryBar, DataWithAnEmbeddedObjectIsRefusedAndADropThatAddsNothingDeletesNothing) {
  Open("refuse.pxl", {"A", "B"});
  SizeForCells(4, 2);
  // The flag word with bit 0 set, then nothing an object reader could use.
  const std::vector<BYTE> embedded = {1, 0, 0, 0, 9, 9, 9, 9};
  // The first four bytes are the flag word, lowest byte first. The second block has no flag set
  // and just one byte after it, too little for an object, so it fails at reading instead of at the
  // flag.
  for (const std::vector<BYTE>& bytes : {embedded, std::vector<BYTE>{0, 0, 0, 0, 7}}) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    auto* source = new COleDataSource;
    source->CacheGlobalData(CLibraryBar::LibraryObjectFormat(), block);
    COleDataObject data;
    data.Attach(source, TRUE);
    source->InternalRelease();
    // The message belongs to embedded objects alone. The unreadable block is turned down without
    // one, so no answer is queued for it.
    if (bytes[0] == 1) {
      m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& what) -> INT_PTR {
        EXPECT_EQ(what, "Can not put OLE object to a library");
        return IDOK;
      });
    }
    // The drop is offered as a move, the case in which a source item could be removed. The
    // unchanged list shows that nothing was added and nothing was taken away.
    EXPECT_FALSE(m_bar.OnDrop(&data, CLibraryBar::kEffectMove, ItemPoint(0)));
    EXPECT_EQ(LibraryBarNames(Current()), (std::vector<std::string>{"A", "B"}));
  }
}

TEST_F(LibraryBar, RestingNearTheBottomScrollsOneRowEvery150MsUntilTheEnd) {
  Open("scroll.pxl", Letters(20));
  SizeForCells(4, 2);
  // 20 items in 4 columns make 5 rows, and with 2 visible the limit is 3.
  ASSERT_EQ(m_bar.GetScrollLimit(), 3);
  const CRect area = m_bar.GetItemArea();
  const CPoint nearBottom(area.left + 20, area.bottom - 4);
  ASSERT_TRUE(m_bar.IsInScrollZone(nearBottom));
  const HWND bar = m_bar.m_hWnd;
  m_driver.DuringDrag([&] { m_driver.MouseMove(bar, CPoint(nearBottom.x + 6, nearBottom.y), MK_LBUTTON | MK_CONTROL); });
  m_driver.DragWait(1);
  m_driver.DuringDrag([&] { m_driver.MouseMove(bar, nearBottom, MK_LBUTTON | MK_CONTROL); });
  // 160 ms is just past one 150 ms interval, so a single row has scrolled. The further 600 ms
  // would allow about four more steps, but the position stops at the limit of 3.
  m_driver.DragWait(160);
  m_driver.DuringDrag([&] { EXPECT_EQ(m_bar.GetScrollPosition(), 1); });
  m_driver.DragWait(600);
  m_driver.DuringDrag([&] { EXPECT_EQ(m_bar.GetScrollPosition(), 3); });
  // Escape ends the drag without a drop, so the library still has its 20 items. The key is
  // released after the drag has returned.
  m_driver.DuringDrag([&] { m_driver.KeyDown(bar, VK_ESCAPE); });
  m_driver.MouseDown(bar, ItemPoint(0), UiTestDriver::Button::Left, MK_CONTROL);
  m_driver.MouseMove(bar, ItemPoint(0, 10), MK_LBUTTON | MK_CONTROL);
  m_driver.KeyUp(bar, VK_ESCAPE);
  EXPECT_EQ(Current()->GetItemCount(), 20);
}

TEST_F(LibraryBar, TheTextModeDragImageIsTheNameOnTheHighlightColour) {
  Open("text.pxl", {"Alpha"});
  SizeForCells(4, 2);
  m_bar.ShowAsText();
  m_bar.SetSelectedItem(0);
  // The item passes through the same data format as in a real drag, so the image is made from the
  // rendered data and not from the bar's selection.
  HGLOBAL block = m_bar.RenderSelectedItem();
  ASSERT_NE(block, nullptr);
  auto* source = new COleDataSource;
  source->CacheGlobalData(CLibraryBar::LibraryObjectFormat(), block);
  COleDataObject data;
  data.Attach(source, TRUE);
  source->InternalRelease();
  ASSERT_TRUE(m_bar.CanAcceptData(&data));
  ASSERT_TRUE(m_bar.MakeDragImage(&data));
  BITMAP info{};
  m_bar.GetDragImage().GetBitmap(&info);
  EXPECT_GT(info.bmWidth, 10);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  // SelectObject takes a non-const bitmap, but the test just reads a pixel. The old bitmap is
  // selected again afterwards, so that the drag image is not left selected in a context that is
  // being destroyed.
  CBitmap* old = dc.SelectObject(const_cast<CBitmap*>(&m_bar.GetDragImage()));
  EXPECT_EQ(dc.GetPixel(0, 0), ::GetSysColor(COLOR_HIGHLIGHT));
  dc.SelectObject(old);
}

// ---- commands ----

TEST_F(LibraryBar, NewCountsOnSkippingOpenNamesAndNeverGoesBack) {
  // The base has no number. The open Untitled1 makes the new libraries 2 and 3, and once 3 is
  // closed the next one is still 4.
  const CString base = PathCombine(m_folder.path.string().c_str(), "Untitled");
  Open("Untitled1.pxl", {"A"});
  m_bar.NewLibrary(base);
  m_bar.NewLibrary(base);
  EXPECT_EQ(PathFileName(m_bar.GetLibraryFileName(1)), "Untitled2.pxl");
  EXPECT_EQ(PathFileName(m_bar.GetLibraryFileName(2)), "Untitled3.pxl");
  EXPECT_EQ(m_bar.GetLibrary(2)->m_Title, "Untitled3");
  // The library has a file name to show but no file of its own yet.
  EXPECT_FALSE(m_bar.GetLibrary(2)->HasOwnFile());
  m_bar.CloseCurrentLibrary();
  m_bar.NewLibrary(base);
  EXPECT_EQ(PathFileName(m_bar.GetLibraryFileName(m_bar.GetLibraryCount() - 1)), "Untitled4.pxl");
}

TEST_F(LibraryBar, RemoveSelectsTheNewLastItemOrNone) {
  Open("remove.pxl", {"A", "B", "C"});
  SizeForCells(4, 2);
  m_bar.SetSelectedItem(2);
  // The answer is queued first because RemoveSelectedItem asks for confirmation and waits for it.
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [](HWND, const CString&) -> INT_PTR { return IDYES; });
  m_bar.RemoveSelectedItem();
  EXPECT_EQ(LibraryBarNames(Current()), (std::vector<std::string>{"A", "B"}));
  // Index 2 no longer exists once C is gone, so the selection moves back to 1. Removing the sole
  // item of a library leaves -1, no selection.
  EXPECT_EQ(m_bar.GetSelectedIndex(), 1);
  Open("only.pxl", {"A"});
  m_bar.SetSelectedItem(0);
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [](HWND, const CString&) -> INT_PTR { return IDYES; });
  m_bar.RemoveSelectedItem();
  EXPECT_EQ(m_bar.GetSelectedIndex(), -1);
}

TEST_F(LibraryBar, CloseAllWithOneCancelLeavesThatLibraryCurrent) {
  for (const char* name : {"a.pxl", "b.pxl", "c.pxl"}) {
    Open(name, {"A"});
    Current()->SetModified(TRUE);
  }
  // From the last to the first: c goes, b is kept, a goes.
  m_prompt.answers = {IDNO, IDCANCEL, IDNO};
  // Unlike QueryCloseAll, a cancel here keeps just the library it was given for, and the round
  // goes on with the next one.
  m_bar.CloseAll();
  ASSERT_EQ(m_bar.GetLibraryCount(), 1);
  EXPECT_EQ(PathFileName(m_bar.GetLibraryFileName(0)), "b.pxl");
  EXPECT_EQ(m_bar.GetCurrentLibrary(), 0);
}

TEST_F(LibraryBar, PropertiesConfirmedUnchangedStillMarkTheLibraryChanged) {
  Open("props.pxl", {"A"});
  ASSERT_FALSE(Current()->IsModified());
  ScriptDialog<CLibPropDialog>([](CLibPropDialog& dialog) -> INT_PTR {
    EXPECT_EQ(dialog.m_Title, "props");
    return IDOK;
  });
  m_bar.EditLibraryProperties();
  // The script would otherwise stay in place for later dialogs of this type and refer to a test
  // that is over.
  ScriptDialog<CLibPropDialog>(nullptr);
  EXPECT_TRUE(Current()->IsModified());
  EXPECT_EQ(Current()->m_Title, "props");
}

TEST_F(LibraryBar, ChangeIconTakesABitmapWhateverTheCaseOfItsExtensionAndRefusesOthers) {
  Open("icons.pxl", {"A"});
  m_bar.SetSelectedItem(0);
  CBitmap red;
  LibraryBarSolidIcon(red, RGB(255, 0, 0));
  // A bitmap file written by the program's own writer.
  const std::string bmp = m_folder.File("RED.BMP");
  HGLOBAL dib = BitmapToDib(red, nullptr);
  ASSERT_NE(dib, nullptr);
  ASSERT_TRUE(WriteBmpFile(bmp.c_str(), dib) != 0);
  GlobalFree(dib);
  const std::string png = m_folder.File("red.png");
  // The .png file holds the same bytes as the valid bitmap, so its refusal comes from the
  // extension and not from the contents.
  std::filesystem::copy_file(bmp, png);
  m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&](HWND host, const CString&) -> INT_PTR {
    FileDialogHighlight(host, png.c_str());
    return IDOK;
  });
  CString shown;
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& what) -> INT_PTR {
    shown = what;
    return IDOK;
  });
  m_bar.ChangeItemIcon();
  EXPECT_EQ(shown, "Unable to change icon.");
  EXPECT_FALSE(Current()->IsModified());
  m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&](HWND host, const CString&) -> INT_PTR {
    FileDialogHighlight(host, bmp.c_str());
    return IDOK;
  });
  m_bar.ChangeItemIcon();
  // The extension .BMP in capitals is accepted. No message box answer is queued for this round,
  // since a successful change shows none.
  EXPECT_TRUE(Current()->IsModified());
}

// The using declaration makes OnFolderChange public here, so the test can call it without a dialog
// on the screen.
struct LibraryBarFolderProbe : COpenFileDialog {
  LibraryBarFolderProbe() : COpenFileDialog(TRUE, "pxl", "plain.pxl", 0, "", nullptr) {}
  using COpenFileDialog::OnFolderChange;
};

TEST_F(LibraryBar, TheOpenDialogRemembersTheFolderShownAndNoneForAPathWithoutSeparator) {
  LibraryBarFolderProbe dialog;
  dialog.m_LastFolder = "C:\\Old\\";
  // The dialog's name, plain.pxl, has no separator and so no folder part. The old folder is
  // replaced by an empty one rather than kept.
  dialog.OnFolderChange();
  EXPECT_EQ(dialog.m_LastFolder, "");
  const std::string folder = m_folder.path.string();
  m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&](HWND host, const CString&) -> INT_PTR {
    FileDialogOpenFolder(host, folder.c_str());
    // The dialog is cancelled on purpose: the folder is remembered when it is shown, not when a
    // file is accepted. The stored text ends with the separator.
    return IDCANCEL;
  });
  dialog.DoModal();
  EXPECT_EQ(dialog.m_LastFolder, (folder + "/").c_str());
}

}  // namespace
