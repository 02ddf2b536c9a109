// The Paste Special and Insert Object dialogs as scripts answer them: what
// the chosen entry pastes as, nothing asked when the clipboard offers no
// entry, and objects that cannot be made here.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/GlobalMemory.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/ole/COleClientItem.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/OleDialogs.h"

namespace {

using Prompt = UiTestDriver::Prompt;

// Puts a one-byte block on the clipboard for each format, since the dialogs are tested on which
// formats exist and not on their content. The source owns the blocks, and the clipboard's
// reference keeps the source after the release here.
void Offer(std::initializer_list<UINT> formats) {
  auto* source = new COleDataSource;
  for (UINT format : formats) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 1);
    std::memset(GlobalLock(block), 'x', 1);
    GlobalUnlock(block);
    source->CacheGlobalData(static_cast<CLIPFORMAT>(format), block);
  }
  source->SetClipboard();
  source->InternalRelease();
}

class OleDialogs : public ::testing::Test {
 protected:
  // Keeps the formats of one test from showing up as entries in the next.
  void TearDown() override { COleDataSource::ClearClipboard(); }
  // Answers the next dialog with the 1-based entry and the link switch.
  void Choose(UINT index, bool link) {
    // The answer is stored now and runs later inside DoModal, after this function has returned, so
    // index and link are captured by value.
    m_driver.AnswerNext(Prompt::ModalDialog, [=](HWND window, const CString&) -> INT_PTR {
      ::SetDlgItemInt(window, kPasteSpecialChoiceField, index, FALSE);
      ::SetDlgItemInt(window, kPasteSpecialLinkField, link ? 1 : 0, FALSE);
      return IDOK;
    });
  }
  UiTestDriver m_driver;
};

// The link switch is on in rows 2 and 4 as well, yet Object pastes normally and the bitmap as a
// static picture; here only the Link entry becomes a link.
TEST_F(OleDialogs, TheChosenEntryDecidesHowItIsPasted) {
  const UINT own = RegisterClipboardFormat("Test Own Format");
  const UINT linkSource = RegisterClipboardFormat("Link Source");
  const UINT embedded = RegisterClipboardFormat("Embedded Object");
  Offer({own, linkSource, embedded, CF_DIB});
  struct Case {
    UINT index;
    bool link;
    UINT format;
    COlePasteSpecialDialog::Selection selection;
  };
  // Listed: own, Object, Link, Device Independent Bitmap.
  const Case cases[] = {
      {1, false, own, COlePasteSpecialDialog::pasteOther},
      {2, true, embedded, COlePasteSpecialDialog::pasteNormal},
      {3, true, linkSource, COlePasteSpecialDialog::pasteLink},
      {4, true, CF_DIB, COlePasteSpecialDialog::pasteStatic},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.index);
    COlePasteSpecialDialog dialog;
    // Added before the standard formats so that it is entry 1, and the rows count from there.
    dialog.AddFormat(own, TYMED_HGLOBAL, 0, FALSE, FALSE);
    dialog.AddStandardFormats(TRUE);
    Choose(each.index, each.link);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetSelectedFormat(), each.format);
    EXPECT_EQ(dialog.GetSelectionType(), each.selection);
    COleClientItem item;
    // A valid choice still yields no object: the dialog reports what was picked, and CreateItem
    // fails for each kind.
    EXPECT_FALSE(dialog.CreateItem(&item));
  }
}

TEST_F(OleDialogs, NothingToOfferOrAChoiceOutOfRangeIsACancel) {
  COlePasteSpecialDialog dialog;
  dialog.AddStandardFormats(TRUE);
  Offer({CF_DIB});
  // Only the bitmap is listed, so entry 2 does not exist. The script answers IDOK, but the dialog
  // turns that into a cancel and selects no format.
  Choose(2, false);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetSelectedFormat(), 0u);

  // Text is not among the entries this dialog was given, so its list stays empty.
  Offer({CF_TEXT});
  bool asked = false;
  m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND, const CString&) -> INT_PTR {
    asked = true;
    return IDOK;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // The cancel came without the dialog being shown, so the waiting answer was not used.
  EXPECT_FALSE(asked);
}

// The link switch counts only together with the file switch: "0" and "1" still means a new item.
TEST_F(OleDialogs, InsertObjectReportsTheChoiceButMakesNoObject) {
  struct Case {
    const char* fromFile;
    const char* link;
    COleInsertDialog::Selection selection;
  };
  const Case cases[] = {
      {"0", "1", COleInsertDialog::createNewItem},
      {"1", "0", COleInsertDialog::insertFromFile},
      {"1", "1", COleInsertDialog::linkToFile},
  };
  for (const Case& each : cases) {
    COleInsertDialog dialog;
    // Capturing by reference works here because DoModal runs the answer within the same pass of
    // the loop.
    m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
      ::SetDlgItemText(window, kInsertObjectFromFileField, each.fromFile);
      ::SetDlgItemText(window, kInsertObjectLinkField, each.link);
      ::SetDlgItemText(window, kInsertObjectFileField, "/tmp/a.bin");
      return IDOK;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetSelectionType(), each.selection);
    // The path is reported as typed, even in the first row, where a new item is chosen and no file
    // is used.
    EXPECT_EQ(dialog.GetPathName(), CString("/tmp/a.bin"));
    COleClientItem item;
    EXPECT_FALSE(dialog.CreateItem(&item));
  }
}

}  // namespace
