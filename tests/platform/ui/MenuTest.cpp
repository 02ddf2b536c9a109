// Menus: item operations by command and position, menus from templates,
// stale handles, menu bars (layout, mouse and keyboard), and popup menus
// with update handlers and owner-drawn items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell/Resources.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageLoop.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiRaster.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/menus/CMenu.h"
#include "platform/ui/menus/MenuBar.h"

namespace {

using Prompt = UiTestDriver::Prompt;

// CheckMenuRadioItem is given kLeft to kRight as a range of commands, so the three Align ids have
// to stay consecutive and in menu order.
constexpr UINT kNew = 100;
constexpr UINT kOpen = 101;
constexpr UINT kSave = 102;
constexpr UINT kLeft = 200;
constexpr UINT kCenter = 201;
constexpr UINT kRight = 202;

// The returned length, not a terminator, decides how much of the uninitialised buffer is read. A
// length of 0 gives an empty string, so a missing item and an item without text look alike here.
// The buffer has 64 bytes, so keep test texts shorter than that.
std::string Text(HMENU menu, UINT item, UINT flags) {
  char buffer[64];
  const int length = GetMenuString(menu, item, buffer, sizeof buffer, flags);
  return std::string(buffer, static_cast<size_t>(length));
}

// File: New, Open, separator, Align (Left, Center, Right), Save.
HMENU MakeFileMenu() {
  // The positions are part of what the tests rely on: New 0, Open 1, the separator 2, Align 3,
  // Save 4. The caller gets ownership of the returned menu and has to destroy it, or hand it to an
  // object or a bar that does.
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, kNew, "&New");
  AppendMenu(file, MF_STRING, kOpen, "&Open...\tCtrl+O");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  HMENU align = CreatePopupMenu();
  AppendMenu(align, MF_STRING, kLeft, "&Left");
  AppendMenu(align, MF_STRING, kCenter, "&Center");
  AppendMenu(align, MF_STRING, kRight, "&Right");
  // With MF_POPUP the id parameter carries the popup's handle. From here on the popup belongs to
  // the File menu and is destroyed with it.
  AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(align), "&Align");
  AppendMenu(file, MF_STRING, kSave, "&Save");
  return file;
}

// The steps share one menu and build on each other: the inserts shift positions and the last
// change replaces Save, so position checks have to stay ahead of them.
TEST(Menu, ItemsAnswerByCommandAndByPosition) {
  HMENU file = MakeFileMenu();
  HMENU align = GetSubMenu(file, 3);
  ASSERT_TRUE(IsMenu(align));
  EXPECT_EQ(GetMenuItemCount(file), 5);
  EXPECT_EQ(GetMenuItemID(file, 1), kOpen);
  // A separator answers with id 0, while a popup item answers -1, the same value as position 9,
  // which lies past the end of this five-item menu.
  EXPECT_EQ(GetMenuItemID(file, 2), 0u);
  EXPECT_EQ(GetMenuItemID(file, 3), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuItemID(file, 9), static_cast<UINT>(-1));
  EXPECT_EQ(Text(file, kOpen, MF_BYCOMMAND), "&Open...\tCtrl+O");
  EXPECT_EQ(Text(file, 3, MF_BYPOSITION), "&Align");
  EXPECT_EQ(Text(file, kCenter, MF_BYCOMMAND), "&Center") << "commands are found in popups";
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
  // For a popup item the byte above the flags holds its item count, so Align with its three items
  // answers 0x300 together with MF_POPUP.
  EXPECT_EQ(GetMenuState(file, 3, MF_BYPOSITION), (3u << 8) | MF_POPUP);
  EXPECT_EQ(GetMenuState(file, 999, MF_BYCOMMAND), static_cast<UINT>(-1));

  struct Step {
    const char* what;
    DWORD result;
    DWORD expectedResult;
    UINT item;
    UINT expectedState;
  };
  // The five calls run before the table is checked, so the expected states are those left after
  // the whole series. That is why the first row expects New unchecked although its call checked
  // it: the second call has cleared the mark by then.
  const DWORD checked = CheckMenuItem(file, kNew, MF_BYCOMMAND | MF_CHECKED);
  const DWORD unchecked = CheckMenuItem(file, kNew, MF_BYCOMMAND | MF_UNCHECKED);
  const DWORD grayed = EnableMenuItem(file, 4, MF_BYPOSITION | MF_GRAYED);
  const DWORD disabled = EnableMenuItem(file, kLeft, MF_BYCOMMAND | MF_DISABLED);
  // MF_BYCOMMAND is zero, so 999 is still looked up as a command when the flag is left out. A
  // missing item is reported as -1, which can't be mistaken for an old state.
  const DWORD missing = CheckMenuItem(file, 999, MF_CHECKED);
  const Step steps[] = {
      {"check returns the old state", checked, MF_UNCHECKED, kNew, MF_UNCHECKED},
      {"uncheck returns checked", unchecked, MF_CHECKED, kNew, MF_UNCHECKED},
      {"gray by position", grayed, MF_ENABLED, kSave, MF_GRAYED},
      {"disable in a popup", disabled, MF_ENABLED, kLeft, MF_DISABLED},
      {"missing item", missing, static_cast<DWORD>(-1), kOpen, MF_STRING},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.result, s.expectedResult) << s.what;
    EXPECT_EQ(GetMenuState(file, s.item, MF_BYCOMMAND), s.expectedState) << s.what;
  }

  // The arguments are first, last and the item to mark. By command this marks Center; the next
  // call takes positions 0 to 2 and marks position 2, so the mark moves from Center to Right. The
  // later checks mask with MF_CHECKED to leave the radio type bit out of the comparison.
  ASSERT_TRUE(CheckMenuRadioItem(align, kLeft, kRight, kCenter, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(align, kCenter, MF_BYCOMMAND), MF_CHECKED | MFT_RADIOCHECK);
  ASSERT_TRUE(CheckMenuRadioItem(align, 0, 2, 2, MF_BYPOSITION));
  EXPECT_EQ(GetMenuState(align, kCenter, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(GetMenuState(align, kRight, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);

  // Inserting by command puts the new item in front of the named one: Recent takes position 1 and
  // Open moves to 2.
  ASSERT_TRUE(InsertMenu(file, kOpen, MF_BYCOMMAND | MF_STRING, 103, "&Recent"));
  EXPECT_EQ(GetMenuItemID(file, 1), 103u);
  // Position -1 means the end. The menu now has 5 + 2 = 7 items, so Exit is found at position 6.
  ASSERT_TRUE(InsertMenu(file, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING, 104, "E&xit"));
  EXPECT_EQ(GetMenuItemID(file, GetMenuItemCount(file) - 1), 104u);
  EXPECT_FALSE(InsertMenu(file, 999, MF_BYCOMMAND, 105, "Nowhere"));
  // Modifying replaces the id, the text and the state together. The gray set on Save earlier is
  // gone, the state is MF_CHECKED alone, and command 102 can't be found any more.
  ASSERT_TRUE(ModifyMenu(file, kSave, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 106, "Save &As..."));
  EXPECT_EQ(Text(file, 106, MF_BYCOMMAND), "Save &As...");
  EXPECT_EQ(GetMenuState(file, 106, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(file, kSave, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_TRUE(DestroyMenu(file));
  EXPECT_FALSE(IsMenu(align)) << "popups go with their menu";
}

// RemoveMenu takes the item out but leaves its popup alive, so the same handle can be appended
// again; DeleteMenu destroys the popup along with the item.
TEST(Menu, RemoveKeepsThePopupAndDeleteDestroysIt) {
  HMENU file = MakeFileMenu();
  HMENU align = GetSubMenu(file, 3);
  ASSERT_TRUE(RemoveMenu(file, 3, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(align));
  EXPECT_EQ(GetMenuItemCount(file), 4);
  // Four items were left at positions 0 to 3, so the popup comes back at position 4, the one
  // deleted next.
  ASSERT_TRUE(AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(align), "&Align"));
  ASSERT_TRUE(DeleteMenu(file, 4, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(align));
  EXPECT_FALSE(AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(align), "gone")) << "a stale popup is refused";
  // A menu that held itself as a popup would make a loop for whatever walks or destroys the tree.
  EXPECT_FALSE(AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "itself"));
  DestroyMenu(file);
}

// The second menu is created straight after the first is destroyed, the moment at which a freed
// handle could be handed out again. The failure value depends on the call: FALSE, -1, 0 or a null
// pointer.
TEST(Menu, StaleHandlesFailCleanlyAndAreNeverReused) {
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, kNew, "&New");
  ASSERT_TRUE(DestroyMenu(menu));
  HMENU next = CreatePopupMenu();
  EXPECT_NE(next, menu);
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(-1));
  EXPECT_FALSE(AppendMenu(menu, MF_STRING, kOpen, "Open"));
  EXPECT_EQ(CheckMenuItem(menu, kNew, MF_CHECKED), static_cast<DWORD>(-1));
  EXPECT_EQ(GetMenuString(menu, kNew, nullptr, 0, MF_BYCOMMAND), 0);
  EXPECT_EQ(CMenu::FromHandle(menu), nullptr);
  EXPECT_FALSE(IsMenu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(0x12345678))));
  // The append through the stale handle must not have landed in the new menu.
  EXPECT_EQ(GetMenuItemCount(next), 0);
  DestroyMenu(next);
}

// The handle is kept outside the inner scope so that it can be tested after the object's
// destructor has destroyed the menu.
TEST(Menu, ObjectOwnsItsMenuAndTemporaryObjectsFollowTheHandle) {
  HMENU handle = nullptr;
  {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    handle = menu.m_hMenu;
    EXPECT_EQ(CMenu::FromHandle(handle), &menu);
    HMENU sub = CreatePopupMenu();
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub");
    // No CMenu was attached to this popup, so GetSubMenu supplies a temporary object for it. The
    // permanent lookup still finds nothing, which tells the two kinds apart.
    CMenu* temporary = menu.GetSubMenu(0);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->m_hMenu, sub);
    EXPECT_EQ(CMenu::FromHandlePermanent(sub), nullptr);
  }
  EXPECT_FALSE(IsMenu(handle));
  CMenu detached;
  ASSERT_TRUE(detached.CreateMenu());
  // Detach gives the menu up: the object's destructor leaves it alone, and the test has to destroy
  // it.
  HMENU kept = detached.Detach();
  EXPECT_TRUE(IsMenu(kept));
  DestroyMenu(kept);
}

TEST(Menu, LoadsFromTheCompiledTemplate) {
  // A popup row points to its child rows and gives their count, so the tables are written from the
  // innermost popup outwards. The counts are typed by hand and have to change with the rows: 2 for
  // Align, 3 for File, 1 for the bar.
  static const ResourceMenuItem alignItems[] = {
      {MF_STRING | MF_CHECKED, kLeft, "&Left", nullptr, 0},
      {MF_STRING | MF_GRAYED, kRight, "&Right", nullptr, 0},
  };
  static const ResourceMenuItem fileItems[] = {
      {MF_STRING, kNew, "&New", nullptr, 0},
      {MF_SEPARATOR, 0, "", nullptr, 0},
      {MF_POPUP, 0, "&Align", alignItems, 2},
  };
  static const ResourceMenuItem bar[] = {{MF_POPUP, 0, "&File", fileItems, 3}};
  static const ResourceMenu menus[] = {{267, bar, 1}};
  ResourceTables tables;
  tables.menus = menus;
  tables.menuCount = 1;
  AfxSetResourceTables(&tables);
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(267));
  EXPECT_FALSE(menu.LoadMenu(267)) << "an attached object takes no second menu";
  CMenu missing;
  EXPECT_FALSE(missing.LoadMenu(999));
  // The tables are a local variable, so the registered pointer is cleared before the test ends.
  // The queries below therefore read the loaded menu with no tables set.
  AfxSetResourceTables(nullptr);
  CMenu* file = menu.GetSubMenu(0);
  ASSERT_NE(file, nullptr);
  CString text;
  file->GetMenuString(2, text, MF_BYPOSITION);
  EXPECT_EQ(text, CString("&Align"));
  EXPECT_EQ(file->GetMenuState(1, MF_BYPOSITION), MF_SEPARATOR);
  // A lookup by command from the bar goes down two levels, through File into Align.
  EXPECT_EQ(menu.GetMenuState(kLeft, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(menu.GetMenuState(kRight, MF_BYCOMMAND), MF_GRAYED);
}

TEST(Menu, WindowMenuBar) {
  UiTestDriver driver;
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
  HMENU bar = CreateMenu();
  EXPECT_EQ(GetMenu(frame.m_hWnd), nullptr);
  ASSERT_TRUE(SetMenu(frame.m_hWnd, bar));
  EXPECT_EQ(GetMenu(frame.m_hWnd), bar);
  EXPECT_TRUE(DrawMenuBar(frame.m_hWnd));
  // The bar is destroyed while the window still has it set. The window then answers with no menu,
  // and setting the stale handle again is refused.
  DestroyMenu(bar);
  EXPECT_EQ(GetMenu(frame.m_hWnd), nullptr) << "a destroyed menu is no longer the bar";
  EXPECT_FALSE(SetMenu(frame.m_hWnd, bar));
}

// An owner whose update handlers check New, gray Save, and record commands.
class CMenuOwner : public CWnd {
 public:
  std::vector<UINT> commands;
  // Copied after the size has been filled in, so an entry holds the fields the menu passed in as
  // well as the owner's answer.
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<std::pair<HMENU, UINT>> initialised;  // popup, its index
  // When false, the measure and draw handlers return FALSE as if the owner did not handle them,
  // which leaves the work to the menu object's own overrides.
  bool drawOwnerItems = true;

 protected:
  LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam) {
    initialised.emplace_back(reinterpret_cast<HMENU>(wParam), LOWORD(lParam));
    // This runs the update handlers for the popup's items. The TRUE grays commands that have no
    // handler, which is why Center comes out gray without an update handler of its own.
    AfxUpdateMenuPopup(this, reinterpret_cast<HMENU>(wParam), TRUE);
    return 0;
  }
  LRESULT OnMeasureItem(WPARAM, LPARAM lParam) {
    if (!drawOwnerItems) return FALSE;
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    item->itemWidth = 40;
    item->itemHeight = 12;
    measured.push_back(*item);
    return TRUE;
  }
  LRESULT OnDrawItem(WPARAM, LPARAM lParam) {
    if (!drawOwnerItems) return FALSE;
    drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  void OnNew() { commands.push_back(kNew); }
  void OnOpen() { commands.push_back(kOpen); }
  void OnLeft() { commands.push_back(kLeft); }
  void OnUpdateNew(CCmdUI* ui) { ui->SetCheck(1); }
  void OnUpdateSave(CCmdUI* ui) { ui->Enable(FALSE); }
  // Save has a command handler, but its update handler grays it. A kSave in the record would mean
  // that a gray item had got through.
  void OnSave() { commands.push_back(kSave); }
  DECLARE_MESSAGE_MAP()
};

// Center and Right are left out of the map on purpose for the tests: without a handler the update
// pass grays them.
BEGIN_MESSAGE_MAP(CMenuOwner, CWnd)
  ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
  ON_MESSAGE(WM_MEASUREITEM, OnMeasureItem)
  ON_MESSAGE(WM_DRAWITEM, OnDrawItem)
  ON_COMMAND(kNew, OnNew)
  ON_COMMAND(kOpen, OnOpen)
  ON_COMMAND(kSave, OnSave)
  ON_COMMAND(kLeft, OnLeft)
  ON_UPDATE_COMMAND_UI(kNew, OnUpdateNew)
  ON_UPDATE_COMMAND_UI(kSave, OnUpdateSave)
END_MESSAGE_MAP()

class PopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr));
    // The menu object takes ownership and destroys the menu in its destructor, so the fixture
    // needs no TearDown.
    ASSERT_TRUE(m_menu.Attach(MakeFileMenu()));
  }
  // Declared first, so the driver exists before the window and the menu and is destroyed after
  // them.
  UiTestDriver m_driver;
  CMenuOwner m_owner;
  CMenu m_menu;
};

// The script runs at the point where the popup would show. Reading the item states inside it,
// rather than after the call, is what proves that the update handlers came first.
TEST_F(PopupMenuTest, UpdateHandlersRunBeforeTheMenuShowsAndTheChoiceIsPosted) {
  UINT newState = 0;
  UINT saveState = 0;
  UINT centerState = 0;
  CString items;
  m_driver.AnswerNext(Prompt::PopupMenu, [&](HWND owner, const CString& texts) -> INT_PTR {
    EXPECT_EQ(owner, m_owner.m_hWnd);
    items = texts;
    newState = m_menu.GetMenuState(kNew, MF_BYCOMMAND);
    saveState = m_menu.GetMenuState(kSave, MF_BYCOMMAND);
    centerState = m_menu.GetMenuState(kCenter, MF_BYCOMMAND);
    return kOpen;
  });
  EXPECT_TRUE(m_menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, 10, 10, &m_owner));
  EXPECT_EQ(newState, MF_CHECKED);
  EXPECT_EQ(saveState, MF_GRAYED);
  EXPECT_EQ(centerState, MF_GRAYED) << "popups are updated too; no one handles Center";
  // A script gets one line per item, with a separator as a dash. Align appears by its own text,
  // without the three items inside it.
  EXPECT_EQ(items, CString("&New\n&Open...\tCtrl+O\n-\n&Align\n&Save"));
  EXPECT_TRUE(m_owner.commands.empty()) << "the command is posted, not sent";
  // The chosen command waits in the message queue until the loop runs, so the record fills here.
  m_driver.Pump();
  EXPECT_EQ(m_owner.commands, std::vector<UINT>{kOpen});
}

TEST_F(PopupMenuTest, ReturnCommandAndRefusedChoices) {
  struct Case {
    INT_PTR answer;
    UINT expected;
  };
  // Left has a handler and is accepted even though it sits in a nested popup. Save is gray through
  // its update handler, Center is gray for want of a handler, 999 is not in the menu, and 0 means
  // that nothing was chosen; these four give 0.
  const Case cases[] = {{kLeft, kLeft}, {kSave, 0}, {kCenter, 0}, {999, 0}, {0, 0}};
  for (const Case& c : cases) {
    m_driver.AnswerNext(Prompt::PopupMenu, [&](HWND, const CString&) -> INT_PTR { return c.answer; });
    // With TPM_RETURNCMD the BOOL result carries the command id, hence the cast.
    EXPECT_EQ(static_cast<UINT>(m_menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &m_owner)), c.expected) << c.answer;
  }
  m_driver.Pump();
  EXPECT_TRUE(m_owner.commands.empty()) << "TPM_RETURNCMD sends no command";
  EXPECT_EQ(m_menu.TrackPopupMenu(0, 0, 0, &m_owner), TRUE) << "nothing chosen: no script, no one to ask";
  EXPECT_FALSE(::TrackPopupMenu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1)), 0, 0, 0, 0, m_owner.m_hWnd, nullptr));
}

// A menu object that measures and draws its own owner-drawn items.
class CSwatches : public CMenu {
 public:
  std::vector<ULONG_PTR> drawnData;
  std::vector<COLORREF> backgrounds;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override {
    item->itemWidth = 100;
    item->itemHeight = 20;
  }
  // The rectangle has to end at 100 by 20 for both items, although the second lies lower in the
  // menu, so the coordinates are relative to the item and not to the menu.
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    drawnData.push_back(item->itemData);
    // The middle of the 100 by 20 item. Nothing is drawn in this method, so the pixel shows the
    // background the item was handed.
    backgrounds.push_back(CDC::FromHandle(item->hDC)->GetPixel(50, 10));
    EXPECT_EQ(item->rcItem.right, 100);
    EXPECT_EQ(item->rcItem.bottom, 20);
    EXPECT_NE(item->hDC, nullptr);
  }
};

// The first half tracks a bare handle and the owner does the work. The second half has the owner
// decline, so that the CMenu overrides are used.
TEST_F(PopupMenuTest, OwnerDrawnItemsAreMeasuredAndDrawnThroughTheOwnerOrTheMenu) {
  HMENU popup = CreatePopupMenu();
  // Commands the owner handles, so that the update pass leaves them enabled.
  AppendMenu(popup, MF_OWNERDRAW, kNew, reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(0xA1)));
  // For an owner-drawn item the text parameter is a plain number, not a string. It comes back as
  // itemData, here 0xB2.
  AppendMenu(popup, MF_OWNERDRAW | MF_CHECKED, kOpen, reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(0xB2)));
  m_driver.AnswerNext(Prompt::PopupMenu, [](HWND, const CString&) -> INT_PTR { return kOpen; });
  EXPECT_EQ(::TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, m_owner.m_hWnd, nullptr), static_cast<BOOL>(kOpen));
  ASSERT_EQ(m_owner.measured.size(), 2u);
  EXPECT_EQ(m_owner.measured[1].CtlType, ODT_MENU);
  EXPECT_EQ(m_owner.measured[1].itemID, kOpen);
  EXPECT_EQ(m_owner.measured[1].itemData, 0xB2u);
  ASSERT_EQ(m_owner.drawn.size(), 2u);
  EXPECT_EQ(m_owner.drawn[1].itemState & ODS_CHECKED, ODS_CHECKED);
  // The width of 40 is the one the owner gave when it measured the item, so the measured size
  // reaches the drawing.
  EXPECT_EQ(m_owner.drawn[1].rcItem.right, 40);
  // For menu items hwndItem holds the menu's handle rather than a window.
  EXPECT_EQ(m_owner.drawn[1].hwndItem, reinterpret_cast<HWND>(popup));
  DestroyMenu(popup);

  m_owner.drawOwnerItems = false;
  CSwatches swatches;
  ASSERT_TRUE(swatches.CreatePopupMenu());
  // The owner has no handlers for 310 and 311, so the update pass grays them; they are drawn all
  // the same. The separator between them is not owner-drawn and adds nothing to the record, which
  // leaves 7 and 8.
  swatches.AppendMenu(MF_OWNERDRAW, 310, reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(7)));
  swatches.AppendMenu(MF_SEPARATOR);
  swatches.AppendMenu(MF_OWNERDRAW, 311, reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(8)));
  m_driver.AnswerNext(Prompt::PopupMenu, [](HWND, const CString&) -> INT_PTR { return 0; });
  swatches.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &m_owner);
  EXPECT_EQ(swatches.drawnData, (std::vector<ULONG_PTR>{7, 8}));
  // Each item is drawn in colour on the menu's background.
  EXPECT_EQ(swatches.backgrounds, (std::vector<COLORREF>(2, ::GetSysColor(COLOR_MENU))));
}

// A frame whose bar is File (the menu above) and Edit (Undo), recording
// its client sizes, highlighted items and keys.
class CBarOwner : public CMenuOwner {
 public:
  // The raw message parameters: the low word of the first names the item, its high word holds the
  // flags, and the second is the menu's handle.
  std::vector<std::pair<WPARAM, LPARAM>> selects;
  // Keys that reached the window. A key that the selected bar takes for itself is missing here,
  // which is how the tests tell where it went.
  std::vector<UINT> keys;
  // Stays at -1, a height no layout gives, until the first size message arrives.
  int clientHeight = -1;

 protected:
  LRESULT OnMenuSelect(WPARAM wParam, LPARAM lParam) {
    selects.emplace_back(wParam, lParam);
    return 0;
  }
  void OnKeyDown(UINT key, UINT, UINT) { keys.push_back(key); }
  void OnSize(UINT, int, int height) { clientHeight = height; }
  DECLARE_MESSAGE_MAP()
};

// The base map is CMenuOwner's, so the command, update and popup handlers there still apply to the
// frame.
BEGIN_MESSAGE_MAP(CBarOwner, CMenuOwner)
  ON_MESSAGE(WM_MENUSELECT, OnMenuSelect)
  ON_WM_KEYDOWN()
  ON_WM_SIZE()
END_MESSAGE_MAP()

constexpr UINT kUndo = 300;
const CString kFileTexts("&New\n&Open...\tCtrl+O\n-\n&Align\n&Save");
const CString kEditTexts("&Undo\tCtrl+Z");

class MenuBarTest : public ::testing::Test {
 protected:
  // The bar is built but not set on the frame, so that a test can look at the window without it
  // first. File is item 0 and Edit item 1; ItemPoint and the recorded popup indexes count the same
  // way.
  void SetUp() override {
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr));
    m_frame.SetFocus();
    m_bar = CreateMenu();
    m_file = MakeFileMenu();
    m_edit = CreatePopupMenu();
    AppendMenu(m_edit, MF_STRING, kUndo, "&Undo\tCtrl+Z");
    AppendMenu(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_file), "&File");
    AppendMenu(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_edit), "&Edit");
  }
  void TearDown() override {
    // The bar is taken off a window that still exists before it is destroyed. DestroyMenu takes
    // the File and Edit popups along, so they are not destroyed separately.
    if (IsWindow(m_frame.m_hWnd)) SetMenu(m_frame.m_hWnd, nullptr);
    DestroyMenu(m_bar);
  }
  // The middle of a bar item, in client coordinates (the bar is above them).
  POINT ItemPoint(int item) {
    // The item rectangles and the client rectangle share the frame's coordinates, so subtracting
    // the client's corner gives client coordinates. The y comes out negative: a bar from 0 to 20
    // above a client area starting at 20 would give 10 - 20 = -10.
    const ui::WndRecord* r = ui::Find(m_frame.m_hWnd);
    const std::vector<RECT> items = ui::MenuBarItemRects(*r);
    EXPECT_GT(items.size(), static_cast<size_t>(item));
    const RECT& box = items.at(static_cast<size_t>(item));
    return POINT{(box.left + box.right) / 2 - r->client.left, (box.top + box.bottom) / 2 - r->client.top};
  }
  // The item texts of the next popup that opens, or "none".
  void ExpectNextPopup(CString* seen, INT_PTR choice = 0) {
    *seen = "none";
    // The script runs after this helper has returned, so it holds the caller's pointer and a copy
    // of the choice. The string pointed to has to outlive the popup or the queued script.
    m_driver.AnswerNext(Prompt::PopupMenu, [seen, choice](HWND, const CString& texts) -> INT_PTR {
      *seen = texts;
      return choice;
    });
  }
  UiTestDriver m_driver;
  CBarOwner m_frame;
  HMENU m_bar = nullptr;
  HMENU m_file = nullptr;
  HMENU m_edit = nullptr;
};

TEST_F(MenuBarTest, TheBarTakesItsHeightFromTheClientArea) {
  const HWND frame = m_frame.m_hWnd;
  const int bar = GetSystemMetrics(SM_CYMENU);
  RECT client;
  RECT window;
  GetWindowRect(frame, &window);
  ASSERT_TRUE(SetMenu(frame, m_bar));
  GetClientRect(frame, &client);
  // The window is 200 high and loses just the bar's height; the width stays at the full 300.
  EXPECT_EQ(client.bottom, 200 - bar);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(m_frame.clientHeight, 200 - bar) << "the frame lays out its bars again";
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  EXPECT_EQ(origin.y, window.top + bar);
  // A point halfway down the bar, in screen coordinates, as the hit test message expects them.
  const POINT onBar{window.left + 5, window.top + bar / 2};
  EXPECT_EQ(m_frame.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(onBar.x, onBar.y)), HTMENU);

  // Another menu keeps the bar; none removes it.
  HMENU other = CreateMenu();
  AppendMenu(other, MF_STRING, kUndo, "&Undo");
  ASSERT_TRUE(SetMenu(frame, other));
  EXPECT_TRUE(DrawMenuBar(frame));
  GetClientRect(frame, &client);
  EXPECT_EQ(client.bottom, 200 - bar);
  ASSERT_TRUE(SetMenu(frame, nullptr));
  GetClientRect(frame, &client);
  EXPECT_EQ(client.bottom, 200);
  EXPECT_EQ(m_frame.clientHeight, 200);
  // Without a bar there is nothing to draw, and the call reports that.
  EXPECT_FALSE(DrawMenuBar(frame));
  DestroyMenu(other);
}

TEST_F(MenuBarTest, TheBarIsPaintedAboveTheClientArea) {
  ASSERT_TRUE(SetMenu(m_frame.m_hWnd, m_bar));
  m_driver.Pump();
  const ui::WndRecord* r = ui::Find(m_frame.m_hWnd);
  ASSERT_TRUE(r && r->frame);
  const std::vector<RECT> items = ui::MenuBarItemRects(*r);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_LT(items[0].right, items[1].right);
  // The frame's pixels are addressed in the same coordinates as the item rectangles, so no client
  // offset is taken off here.
  auto pixel = [&](int x, int y) { return gdi::ToColorRef(r->frame->Row(y)[x]); };
  const COLORREF menu = GetSysColor(COLOR_MENU);
  EXPECT_EQ(pixel(items[1].right + 20, items[1].top + 2), menu) << "past the items, the bar is empty";
  bool text = false;
  // One pixel in File's box that differs from the menu colour is enough, so the test does not
  // depend on the font's shapes.
  for (int y = items[0].top; y < items[0].bottom; ++y) {
    for (int x = items[0].left; x < items[0].right; ++x) text = text || pixel(x, y) != menu;
  }
  EXPECT_TRUE(text) << "File is written on the bar";
}

TEST_F(MenuBarTest, AClickOnAnItemOpensItsPopupAfterTheUpdateHandlers) {
  ASSERT_TRUE(SetMenu(m_frame.m_hWnd, m_bar));
  UINT newState = 0;
  UINT saveState = 0;
  CString texts;
  m_driver.AnswerNext(Prompt::PopupMenu, [&](HWND, const CString& items) -> INT_PTR {
    texts = items;
    newState = GetMenuState(m_file, kNew, MF_BYCOMMAND);
    saveState = GetMenuState(m_file, kSave, MF_BYCOMMAND);
    return kOpen;
  });
  // The popup opens and closes within the click, so the texts and states can be checked before the
  // loop runs; the command itself needs the Pump below.
  m_driver.Click(m_frame.m_hWnd, ItemPoint(0));
  EXPECT_EQ(texts, kFileTexts);
  EXPECT_EQ(newState, MF_CHECKED);
  EXPECT_EQ(saveState, MF_GRAYED);
  ASSERT_FALSE(m_frame.initialised.empty());
  EXPECT_EQ(m_frame.initialised[0], std::make_pair(m_file, 0u));
  m_driver.Pump();
  EXPECT_EQ(m_frame.commands, std::vector<UINT>{kOpen});

  // The second item opens its own popup; a gray one opens nothing.
  ExpectNextPopup(&texts);
  m_driver.Click(m_frame.m_hWnd, ItemPoint(1));
  EXPECT_EQ(texts, kEditTexts);
  EXPECT_EQ(m_frame.initialised.back(), std::make_pair(m_edit, 1u));
  EnableMenuItem(m_bar, 1, MF_BYPOSITION | MF_GRAYED);
  // An opened popup would add to this record through the frame's init handler, so an unchanged
  // size shows that the click on the gray item opened nothing.
  const size_t opened = m_frame.initialised.size();
  m_driver.Click(m_frame.m_hWnd, ItemPoint(1));
  EXPECT_EQ(m_frame.initialised.size(), opened);
}

TEST_F(MenuBarTest, HighlightedItemsReachTheOwner) {
  ASSERT_TRUE(SetMenu(m_frame.m_hWnd, m_bar));
  m_driver.AnswerNext(Prompt::PopupMenu, [](HWND, const CString&) -> INT_PTR { return kLeft; });
  m_driver.Click(m_frame.m_hWnd, ItemPoint(0));
  const HMENU align = GetSubMenu(m_file, 3);
  // An item that opens a popup is named by its index and a command by its id. Choosing Left
  // reports File on the bar, then Left in Align; the last entry, with flags 0xFFFF and no menu,
  // says that the menu has closed.
  const std::vector<std::pair<WPARAM, LPARAM>> expected{
      {MAKEWPARAM(0, MF_POPUP | MF_HILITE), reinterpret_cast<LPARAM>(m_bar)},
      {MAKEWPARAM(kLeft, MF_HILITE), reinterpret_cast<LPARAM>(align)},
      {MAKEWPARAM(0, 0xFFFF), 0},
  };
  EXPECT_EQ(m_frame.selects, expected);
}

TEST_F(MenuBarTest, AltWithAMnemonicOpensItsPopup) {
  ASSERT_TRUE(SetMenu(m_frame.m_hWnd, m_bar));
  // X is the mnemonic of neither item, so its popup text stays "none".
  const struct {
    UINT key;
    CString texts;
  } cases[] = {{'F', kFileTexts}, {'E', kEditTexts}, {'X', "none"}};
  for (const auto& c : cases) {
    CString texts;
    ExpectNextPopup(&texts);
    m_driver.KeyDown(m_frame.m_hWnd, VK_MENU);
    m_driver.PressKey(m_frame.m_hWnd, c.key);
    m_driver.KeyUp(m_frame.m_hWnd, VK_MENU);
    m_driver.Pump();
    EXPECT_EQ(texts, c.texts) << static_cast<char>(c.key);
    // An unused script would answer the next popup that opens, and it points to a string that ends
    // with this turn of the loop, so it is taken out of the queue.
    if (texts == "none") UiTestDriver::NextScriptedAnswer(Prompt::PopupMenu, nullptr);
  }
  // Letting go of Alt after Alt and a letter must not count as a lone Alt. If it did, the bar
  // would be selected and would take this key.
  m_driver.PressKey(m_frame.m_hWnd, 'A');
  EXPECT_EQ(m_frame.keys, std::vector<UINT>{'A'}) << "Alt with a key selects no bar";
}

TEST_F(MenuBarTest, AltGrIsNoAltAndSelectsNoBar) {
  // AltGr only picks a key's third character (a dead circumflex, €):
  // the keys after it still go to the window.
  ASSERT_TRUE(SetMenu(m_frame.m_hWnd, m_bar));
  m_driver.TapAltGr(m_frame.m_hWnd);
  m_driver.PressKey(m_frame.m_hWnd, 'A');
  EXPECT_EQ(m_frame.keys, std::vector<UINT>{'A'});
}

// One frame goes through the ways into and out of the selected bar. The key record is not cleared
// between them, so the expected lists grow from A to A, B and then A, B, D.
TEST_F(MenuBarTest, F10OrALoneAltSelectsTheBarForTheKeyboard) {
  ASSERT_TRUE(SetMenu(m_frame.m_hWnd, m_bar));
  CString texts;
  ExpectNextPopup(&texts);
  // F10 selects the first item, File, without opening it. Right moves on to Edit, and Return opens
  // that.
  m_driver.PressKey(m_frame.m_hWnd, VK_F10);
  m_driver.PressKey(m_frame.m_hWnd, VK_RIGHT);
  EXPECT_TRUE(m_frame.keys.empty()) << "the selected bar takes the keys";
  m_driver.PressKey(m_frame.m_hWnd, VK_RETURN);
  EXPECT_EQ(texts, kEditTexts);

  ExpectNextPopup(&texts);
  // Alt pressed and released with no key in between selects the bar. It starts at File again,
  // although Edit was the last item opened, and Down opens the selected item.
  m_driver.PressKey(m_frame.m_hWnd, VK_MENU);
  m_driver.PressKey(m_frame.m_hWnd, VK_DOWN);
  EXPECT_EQ(texts, kFileTexts);

  // Escape leaves the bar; keys go to the window again.
  m_driver.PressKey(m_frame.m_hWnd, VK_F10);
  m_driver.PressKey(m_frame.m_hWnd, VK_ESCAPE);
  m_driver.PressKey(m_frame.m_hWnd, 'A');
  EXPECT_EQ(m_frame.keys, std::vector<UINT>{'A'});

  // A letter while the bar is selected opens the item it is the mnemonic of.
  ExpectNextPopup(&texts);
  m_driver.PressKey(m_frame.m_hWnd, VK_F10);
  m_driver.PressKey(m_frame.m_hWnd, 'E');
  EXPECT_EQ(texts, kEditTexts);
  // The E before went to the bar and is not recorded. The popup ended without a choice and the bar
  // let go, so B reaches the window.
  m_driver.PressKey(m_frame.m_hWnd, 'B');
  EXPECT_EQ(m_frame.keys, (std::vector<UINT>{'A', 'B'}));

  // Keys for another window (a dialog that opened) let go of the bar.
  m_driver.PressKey(m_frame.m_hWnd, VK_F10);
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  other.SetFocus();
  // The bar is still selected when the focus moves. C belongs to the other window and is missing
  // from the frame's record; D arrives there because the selection has ended.
  m_driver.PressKey(other.m_hWnd, 'C');
  m_frame.SetFocus();
  m_driver.PressKey(m_frame.m_hWnd, 'D');
  EXPECT_EQ(m_frame.keys, (std::vector<UINT>{'A', 'B', 'D'}));
}

}  // namespace
