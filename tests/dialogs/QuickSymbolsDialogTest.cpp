// The Quick Symbols dialog run modally with a scripted user over the build's
// Codes library: what each button stores in the quick-symbol table at once,
// and what OK and Cancel keep.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "app/controls/CImageGridStatic.h"
#include "dialogs/CQuickSymbolsDialog.h"
#include "libraries/CShapeLibrary.h"
#include "libraries/QuickSymbols.h"
#include "mapstructure/BuiltInLibraries.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/support/InstalledBuiltInLibraries.h"

namespace {

// Runs each case in a fresh dialog that Run creates, with one scripted turn that types, presses
// buttons and clicks grid cells. What the dialog did is judged by comparing the complete
// quick-symbol table, an index-to-text map in which symbols at their default have no entry. That
// table outlives the dialogs, which lets a case check what a second opening shows, and obliges the
// fixture to empty it before and after each test. The Codes library must be loaded first, as it
// supplies the symbols.
std::string TextOf(HWND dialog, int id) {
  char text[512] = {};
  ::GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

void Press(HWND dialog, int id) { ::SendMessage(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

class QuickSymbolsDialog : public ::testing::Test {
 protected:
  // The members are built before this body, so m_libraries is already in place when the Codes
  // library is asked for.
  QuickSymbolsDialog() {
    AfxSetResourceTables(&TessivoResourceTables());
    RestoreAllQuickSymbolTexts();
    // The grid shows the Codes icons; a library built without them gets
    // plain ones here.
    CShapeLibrary* codes = GetCodesLibrary();
    if (codes != nullptr && codes->m_ItemImages.GetImageCount() == 0) {
      for (int i = 0; i < codes->GetItemCount(); ++i) {
        CBitmap icon;
        // Each icon is one plain colour of 29 by 29 pixels, 841 values, with the index added so
        // that icons differ: symbol 2 gets 0x0033669B.
        std::vector<std::uint32_t> pixels(29 * 29, 0x00336699u + static_cast<std::uint32_t>(i));
        icon.CreateBitmap(29, 29, 1, 32, pixels.data());
        codes->m_ItemImages.Add(&icon, static_cast<CBitmap*>(nullptr));
      }
    }
  }
  // The table is emptied even when a test stopped halfway, so stored texts cannot leak into the
  // next one.
  ~QuickSymbolsDialog() override {
    RestoreAllQuickSymbolTexts();
    AfxSetResourceTables(nullptr);
  }

  // The dialog lives only for this call, so whatever a later Run shows must have come from the
  // table. Capturing user by reference is sound because DoModal finishes before Run returns.
  INT_PTR Run(const std::function<INT_PTR(HWND)>& user) {
    CQuickSymbolsDialog dialog(nullptr);
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) { return user(hwnd); });
    return dialog.DoModal();
  }

  // Clicks symbol index in the grid.
  void ClickSymbol(HWND dialog, int index) {
    HWND grid = ::GetDlgItem(dialog, IDC_QUICK_SYMBOL_GRID);
    auto* control = dynamic_cast<CImageGridStatic*>(CWnd::FromHandle(grid));
    // A failed ASSERT leaves only this helper; the calling test continues with the old symbol
    // still chosen.
    ASSERT_NE(control, nullptr);
    // The control itself is asked for the cell, so the test does not depend on the grid's columns
    // or cell size.
    m_driver.Click(grid, control->GetCellRect(index).CenterPoint());
  }

  std::string Default(int index) { return GetDefaultSymbolText(index).Str(); }

  // Declared first, so the libraries are destroyed last, after the application and the driver.
  InstalledBuiltInLibraries m_libraries;
  UiTestDriver m_driver;
  CWinApp m_app;
};

TEST_F(QuickSymbolsDialog, OkStoresTheTypedTextAndCancelStoresNothing) {
  ASSERT_TRUE(m_libraries.Loaded());
  // Without this, the comparisons below would also hold for two empty texts, which is what TextOf
  // returns when a read fails.
  ASSERT_FALSE(Default(0).empty());
  EXPECT_EQ(IDOK, Run([&](HWND dialog) {
              EXPECT_EQ(Default(0), TextOf(dialog, IDC_QUICK_SYMBOL_TEXT)) << "symbol 0 first, with its default";
              EXPECT_EQ(Default(0), TextOf(dialog, IDC_QUICK_SYMBOL_DEFAULT));
              ::SetDlgItemText(dialog, IDC_QUICK_SYMBOL_TEXT, "Bright idea");
              return IDOK;
            }));
  EXPECT_EQ((std::map<int, CString>{{0, "Bright idea"}}), GetQuickSymbolTable());

  EXPECT_EQ(IDCANCEL, Run([&](HWND dialog) {
              EXPECT_EQ("Bright idea", TextOf(dialog, IDC_QUICK_SYMBOL_TEXT));
              ::SetDlgItemText(dialog, IDC_QUICK_SYMBOL_TEXT, "Typed only");
              return IDCANCEL;
            }));
  EXPECT_EQ((std::map<int, CString>{{0, "Bright idea"}}), GetQuickSymbolTable());
}

// An empty text is a stored value of its own and does not mean "use the default": the table holds
// an entry for symbol 0 and the lookup returns "".
TEST_F(QuickSymbolsDialog, ApplyStoresAtOnceAlsoAnEmptyTextThatCancelKeeps) {
  ASSERT_TRUE(m_libraries.Loaded());
  Run([&](HWND dialog) {
    ::SetDlgItemText(dialog, IDC_QUICK_SYMBOL_TEXT, "");
    Press(dialog, IDC_QUICK_SYMBOL_APPLY);
    // Checked while the dialog is still open, so it must be the button that stored the text and
    // not the closing.
    EXPECT_EQ((std::map<int, CString>{{0, ""}}), GetQuickSymbolTable());
    return IDCANCEL;
  });
  EXPECT_EQ((std::map<int, CString>{{0, ""}}), GetQuickSymbolTable());
  EXPECT_EQ("", GetQuickSymbolText(0));
}

TEST_F(QuickSymbolsDialog, RestoreShowsTheDefaultAndRestoreAllStaysAfterCancel) {
  ASSERT_TRUE(m_libraries.Loaded());
  SetQuickSymbolText(0, "Mine");
  SetQuickSymbolText(5, "Also mine");
  Run([&](HWND dialog) {
    EXPECT_EQ("Mine", TextOf(dialog, IDC_QUICK_SYMBOL_TEXT));
    Press(dialog, IDC_QUICK_SYMBOL_RESTORE);
    EXPECT_EQ(Default(0), TextOf(dialog, IDC_QUICK_SYMBOL_TEXT));
    // Restore removes the entry of symbol 0 instead of storing the default text under it, and
    // leaves symbol 5 alone.
    EXPECT_EQ((std::map<int, CString>{{5, "Also mine"}}), GetQuickSymbolTable());
    // Moves to a symbol that still has its own text, so that Restore All has something visible to
    // change.
    ClickSymbol(dialog, 5);
    EXPECT_EQ("Also mine", TextOf(dialog, IDC_QUICK_SYMBOL_TEXT));
    Press(dialog, IDC_QUICK_SYMBOL_RESTORE_ALL);
    EXPECT_EQ(Default(5), TextOf(dialog, IDC_QUICK_SYMBOL_TEXT));
    return IDCANCEL;
  });
  EXPECT_TRUE(GetQuickSymbolTable().empty());
}

// OK stores for the symbol chosen at that moment only. "Typed for 0" is dropped when symbol 3 is
// clicked, which is why the final table has an entry for 3 and none for 0.
TEST_F(QuickSymbolsDialog, ChoosingAnotherSymbolDiscardsWhatWasTypedForTheFirst) {
  ASSERT_TRUE(m_libraries.Loaded());
  SetQuickSymbolText(3, "Three");
  Run([&](HWND dialog) {
    ::SetDlgItemText(dialog, IDC_QUICK_SYMBOL_TEXT, "Typed for 0");
    ClickSymbol(dialog, 3);
    EXPECT_EQ("Three", TextOf(dialog, IDC_QUICK_SYMBOL_TEXT));
    EXPECT_EQ(Default(3), TextOf(dialog, IDC_QUICK_SYMBOL_DEFAULT));
    ::SetDlgItemText(dialog, IDC_QUICK_SYMBOL_TEXT, "New three");
    return IDOK;
  });
  EXPECT_EQ((std::map<int, CString>{{3, "New three"}}), GetQuickSymbolTable());
}

}  // namespace
