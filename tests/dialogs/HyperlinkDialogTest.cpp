// The HyperLink dialog run modally with a scripted user: what each kind
// enables, the text carried between kinds, validation, the page names of a
// linked map, Browse for files and the browser, a dropped address, the
// bounded reading of dragged text, and help.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/CHyperlinkDialog.h"
#include "document/LoadText.h"
#include "platform/base/CMemFile.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/shell/ProgramStarter.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "resources/resource.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/DocumentFixture.h"
#include "tests/support/HelpWindow.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// Acts as the user of a running hyperlink dialog, checking the controls while it is open and its
// fields after it has closed. Make prepares a dialog with the fixture's two pages, Run queues the
// user's steps and enters DoModal, and small helpers read or click controls by id. Warnings end up
// in a scripted prompt and program starts in a recording starter, which the fixture installs and
// removes, so no browser is really launched. Linked maps are saved into a temporary folder, and
// drags are played by calling the dialog's drag handlers with prepared data.
class HyperlinkRecordingStarter : public IProgramStarter {
 public:
  // Stores the program and its arguments as one list with the program first, so an argument
  // containing blanks remains a single element and can be told from two. The preset answer is
  // returned in place of a start: 0 for success, or an error number such as ENOENT.
  int Start(const std::string& program, const std::vector<std::string>& arguments) override {
    std::vector<std::string> call{program};
    call.insert(call.end(), arguments.begin(), arguments.end());
    calls.push_back(call);
    return answer;
  }
  std::vector<std::vector<std::string>> calls;
  int answer = 0;
};

class CHyperlinkDialogTest : public DocumentTest {
 protected:
  CHyperlinkDialogTest() {
    AfxSetResourceTables(&TessivoResourceTables());
    m_main = CHelpWindow::Create();
    EXPECT_NE(m_main, nullptr);
    m_app.m_pMainWnd = m_main;
    m_pages.Add("Page-1");
    m_pages.Add("Page-2");
    // The starter is set for the whole program but belongs to this fixture, so the destructor must
    // take it out again.
    SetProgramStarter(&m_starter);
  }
  ~CHyperlinkDialogTest() override {
    // Has to happen before m_starter is destroyed, or the program would be left with a pointer to
    // a dead object.
    SetProgramStarter(nullptr);
    m_app.m_pMainWnd = nullptr;
    m_main->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  // A dialog given this document's two pages.
  std::unique_ptr<CHyperlinkDialog> Make(int kind, const char* target = "") {
    auto dialog = std::make_unique<CHyperlinkDialog>();
    dialog->m_LinkKind = kind;
    dialog->m_Target = target;
    dialog->m_PageCount = m_pages.GetSize();
    // The dialog gets a pointer to the fixture's list and must not outlive the fixture. The count
    // set above has to match that list.
    dialog->m_pPageNames = &m_pages;
    return dialog;
  }

  INT_PTR Run(CHyperlinkDialog& dialog, const std::function<INT_PTR(HWND)>& user) {
    // Capturing by reference works because the answer is used up inside DoModal, while the
    // callback still exists.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) { return user(hwnd); });
    return dialog.DoModal();
  }

  static HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
  static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(Item(dialog, id)) != FALSE; }
  static bool Checked(HWND dialog, int id) { return ::SendMessage(Item(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  static void Click(HWND dialog, int id) { ::SendMessage(Item(dialog, id), BM_CLICK, 0, 0); }
  // Reads at most 511 characters, which leaves room for the temporary paths shown in the target
  // edit.
  static std::string Text(HWND dialog, int id) {
    char text[512] = {};
    ::GetDlgItemText(dialog, id, text, sizeof text);
    return text;
  }
  static void SetText(HWND dialog, int id, const std::string& text) { ::SetDlgItemText(dialog, id, text.c_str()); }
  static int ListCount(HWND dialog, int id) { return static_cast<int>(::SendMessage(Item(dialog, id), CB_GETCOUNT, 0, 0)); }
  // Gives -1 when no entry is selected, the value the combo box itself reports.
  static int ListSelection(HWND dialog, int id) {
    return static_cast<int>(::SendMessage(Item(dialog, id), CB_GETCURSEL, 0, 0));
  }
  // As the edit getting the focus tells the dialog.
  static void FocusTarget(HWND dialog) {
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_LINK_TARGET, EN_SETFOCUS),
                  reinterpret_cast<LPARAM>(Item(dialog, IDC_LINK_TARGET)));
  }

  // A map file with the pages named.
  std::string WriteMap(const char* name, std::vector<const char*> pages) {
    // Saving through a document gives a genuine map file. The pages are added in the order given,
    // and the dialog is expected to list them in that order.
    CPlexarDoc* document = NewDocument();
    for (const char* page : pages) docfakes::AddPage(document->m_Drawing, page);
    const std::string path = m_folder.File(name);
    EXPECT_TRUE(document->OnSaveDocument(path.c_str()));
    return path;
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  CHelpWindow* m_main = nullptr;
  // Lent to the dialogs by pointer, see Make.
  CStringArray m_pages;
  // Collects the text and caption of every warning it answers. Tests that loop over cases clear
  // these lists at the start of each round.
  prompt_support::ScriptedPrompt m_prompt{IDOK};
  HyperlinkRecordingStarter m_starter;
  docfakes::TemporaryFolder m_folder;
};

TEST_F(CHyperlinkDialogTest, EachKindEnablesItsControlsOnOpeningAndByItsButton) {
  struct Case {
    int kind;
    int button;
    // Whether the target edit, the Browse button, the list of this document's pages, Go To and the
    // box for a page of the linked document are enabled, in that order.
    bool edit, browse, pageList, goTo, documentPage;
  } cases[] = {
      {1, IDC_LINK_DOCUMENT, true, true, false, true, true},  {2, IDC_LINK_PROGRAM, true, true, false, true, false},
      {3, IDC_LINK_INTERNET, true, true, false, true, false}, {4, IDC_LINK_PAGE, false, false, true, true, false},
      {-1, IDC_LINK_NONE, false, false, false, false, false},
  };
  // Shared by both runs below, so opening with a kind and clicking its button are held to the same
  // state.
  auto expect = [](HWND hwnd, const Case& c) {
    EXPECT_TRUE(Checked(hwnd, c.button));
    EXPECT_EQ(Enabled(hwnd, IDC_LINK_TARGET), c.edit);
    EXPECT_EQ(Enabled(hwnd, IDC_LINK_BROWSE), c.browse);
    EXPECT_EQ(Enabled(hwnd, IDC_LINK_PAGE_LIST), c.pageList);
    EXPECT_EQ(Enabled(hwnd, IDC_LINK_GO_TO), c.goTo);
    EXPECT_EQ(Enabled(hwnd, IDC_LINK_USE_DOCUMENT_PAGE), c.documentPage);
    // Holds for every kind here: even where kind 1 enables the box, it starts unchecked, and the
    // list of names stays disabled until it is ticked.
    EXPECT_FALSE(Checked(hwnd, IDC_LINK_USE_DOCUMENT_PAGE));
    EXPECT_FALSE(Enabled(hwnd, IDC_LINK_DOCUMENT_PAGES));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto opened = Make(c.kind, "x");
    Run(*opened, [&](HWND hwnd) {
      expect(hwnd, c);
      return IDCANCEL;
    });
    // The same state reached from another kind by the button.
    auto clicked = Make(c.kind == 3 ? 2 : 3, "x");
    // The dialog was opened with kind 3, or with kind 2 when 3 itself is under test, so the click
    // really changes the kind.
    Run(*clicked, [&](HWND hwnd) {
      Click(hwnd, c.button);
      expect(hwnd, c);
      return IDCANCEL;
    });
  }
}

TEST_F(CHyperlinkDialogTest, TypedTextCarriesOverToAnotherKindAndTheCurrentKindBringsBackTheTarget) {
  auto dialog = Make(3, "http://given.example/");
  Run(*dialog, [&](HWND hwnd) {
    SetText(hwnd, IDC_LINK_TARGET, "typed.pxd");
    // Changing the kind keeps the typed text and also makes it the kept target, which the second
    // click below relies on.
    Click(hwnd, IDC_LINK_DOCUMENT);
    EXPECT_EQ(Text(hwnd, IDC_LINK_TARGET), "typed.pxd");
    SetText(hwnd, IDC_LINK_TARGET, "other.pxd");
    // This button is already the current one. Clicking it again throws away the newer typing and
    // restores typed.pxd.
    Click(hwnd, IDC_LINK_DOCUMENT);
    EXPECT_EQ(Text(hwnd, IDC_LINK_TARGET), "typed.pxd") << "the kept target, not the newer typing";
    return IDCANCEL;
  });
}

TEST_F(CHyperlinkDialogTest, AnEmptyTargetIsRefusedOnlyForKindsThatNeedOne) {
  // Kinds 1, 2 and 3 need a target; 4 and -1 do not. Go To is tried once on each side and must
  // follow the same rule as OK.
  struct Case {
    int kind;
    bool goTo;
    bool accepted;
  } cases[] = {{3, true, false}, {1, false, false}, {2, false, false}, {4, false, true}, {-1, false, true}, {4, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.goTo ? " Go To" : " OK"));
    m_prompt.texts.clear();
    m_prompt.captions.clear();
    auto dialog = Make(c.kind);
    bool stayed = false;
    const INT_PTR result = Run(*dialog, [&](HWND hwnd) {
      Click(hwnd, c.goTo ? IDC_LINK_GO_TO : IDOK);
      // Lets pending messages run, so that a dialog which accepted the click has really gone
      // before its window is looked at.
      m_driver.Pump();
      stayed = ::IsWindow(hwnd) && ::IsWindowVisible(hwnd);
      // An accepted click has already ended the dialog. A refused one leaves it open, and the
      // IDCANCEL below then closes it, which is how the result tells the two apart.
      if (!stayed) return IDOK;
      return IDCANCEL;
    });
    if (c.accepted) {
      EXPECT_TRUE(m_prompt.texts.empty());
      EXPECT_EQ(result, IDOK);
      // Go To and OK both end with IDOK, so m_GoTo is what tells the caller which button was used.
      EXPECT_EQ(dialog->m_GoTo, c.goTo ? 1 : 0);
    } else {
      EXPECT_TRUE(stayed);
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_EQ(m_prompt.texts, std::vector<std::string>{LoadText(IDS_LINK_TARGET_MISSING).Str()});
      EXPECT_EQ(m_prompt.captions, std::vector<std::string>{"Warning"});
      // A refused Go To must not leave the flag set.
      EXPECT_EQ(dialog->m_GoTo, 0);
    }
  }
}

TEST_F(CHyperlinkDialogTest, PageNamesComeFromAMapFileOnlyAndThePageFlagOnlyWithAName) {
  // The upper-case extension checks that a map is recognised whatever the case of its letters.
  const std::string map = WriteMap("plan.PXD", {"Start", "Details"});
  // Saved in the same way and holding a page, yet not listed, because the extension is not that of
  // a map.
  const std::string templ = WriteMap("plan.pxt", {"Start"});
  // Has the right extension but 64 bytes of filler as content, so listing must cope with a file
  // that cannot be read as a map.
  const std::string damaged = m_folder.File("damaged.pxd");
  docfakes::TemporaryFolder::Write(damaged, std::string(64, 'x'));
  struct Case {
    std::string target;
    int listed;
    bool stored;
  } cases[] = {{map, 2, true}, {templ, 0, false}, {damaged, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto dialog = Make(1, c.target.c_str());
    // A marker that shows whether OK overwrote the stored name.
    dialog->m_LinkPageName = "old name";
    const INT_PTR result = Run(*dialog, [&](HWND hwnd) {
      Click(hwnd, IDC_LINK_USE_DOCUMENT_PAGE);
      EXPECT_TRUE(Checked(hwnd, IDC_LINK_USE_DOCUMENT_PAGE));
      EXPECT_EQ(ListCount(hwnd, IDC_LINK_DOCUMENT_PAGES), c.listed);
      // With no names found the box can still be ticked, but the list stays disabled.
      EXPECT_EQ(Enabled(hwnd, IDC_LINK_DOCUMENT_PAGES), c.listed > 0);
      if (c.listed > 0) {
        // The first page is preselected. The second is then picked, so that the stored name comes
        // from the user's choice.
        EXPECT_EQ(Text(hwnd, IDC_LINK_DOCUMENT_PAGES), "Start");
        ::SendMessage(Item(hwnd, IDC_LINK_DOCUMENT_PAGES), CB_SETCURSEL, 1, 0);
      }
      Click(hwnd, IDOK);
      return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    // A ticked box without a name is not stored: the flag goes back as 0 and the old name is left
    // alone.
    EXPECT_EQ(dialog->m_UseLinkPage, c.stored ? 1 : 0);
    EXPECT_EQ(dialog->m_LinkPageName, CString(c.stored ? "Details" : "old name"));
  }
}

TEST_F(CHyperlinkDialogTest, AStoredPageOfTheLinkedMapIsShownAndClickingIntoTheEditClearsIt) {
  const std::string map = WriteMap("plan.pxd", {"Start", "Details"});
  auto dialog = Make(1, map.c_str());
  dialog->m_UseLinkPage = 1;
  // The second page, so that showing it cannot be mistaken for the default choice of the first.
  dialog->m_LinkPageName = "Details";
  Run(*dialog, [&](HWND hwnd) {
    EXPECT_TRUE(Checked(hwnd, IDC_LINK_USE_DOCUMENT_PAGE));
    EXPECT_TRUE(Enabled(hwnd, IDC_LINK_DOCUMENT_PAGES));
    EXPECT_EQ(Text(hwnd, IDC_LINK_DOCUMENT_PAGES), "Details");
    // Sends the notification directly rather than moving the real focus, which makes the step
    // independent of where the focus was.
    FocusTarget(hwnd);
    EXPECT_FALSE(Checked(hwnd, IDC_LINK_USE_DOCUMENT_PAGE));
    EXPECT_FALSE(Enabled(hwnd, IDC_LINK_DOCUMENT_PAGES));
    return IDCANCEL;
  });
}

TEST_F(CHyperlinkDialogTest, APageThatIsGoneSelectsNothingAndOkGivesNoPage) {
  auto dialog = Make(4);
  // -1 stands for a linked page that no longer exists. OK must hand it back unchanged and not fall
  // back to the first page.
  dialog->m_SelectedPage = -1;
  Run(*dialog, [&](HWND hwnd) {
    EXPECT_EQ(ListSelection(hwnd, IDC_LINK_PAGE_LIST), -1);
    Click(hwnd, IDOK);
    return IDOK;
  });
  EXPECT_EQ(dialog->m_SelectedPage, -1);
  EXPECT_EQ(dialog->m_LinkKind, 4);

  // Left at its default, the selection is the first page, index 0; picking the second gives 1.
  auto chosen = Make(4);
  Run(*chosen, [&](HWND hwnd) {
    EXPECT_EQ(ListSelection(hwnd, IDC_LINK_PAGE_LIST), 0);
    ::SendMessage(Item(hwnd, IDC_LINK_PAGE_LIST), CB_SETCURSEL, 1, 0);
    Click(hwnd, IDOK);
    return IDOK;
  });
  EXPECT_EQ(chosen->m_SelectedPage, 1);
}

TEST_F(CHyperlinkDialogTest, BrowseShowsAProgramQuotedRefusesAQuoteInItsPathAndKeepsTheCurrentFolder) {
  const std::string tool = m_folder.File("tool");
  // A file name with a double quote in it. Programs are shown between quotes, so such a name could
  // not be written there without ending the quoted part early.
  const std::string odd = m_folder.File("odd\"tool");
  docfakes::TemporaryFolder::Write(tool, "#!/bin/sh\n");
  docfakes::TemporaryFolder::Write(odd, "#!/bin/sh\n");
  ::SetCurrentDirectory("/tmp");
  // A document's path is shown as it is, a program's in quotes. The refused choice leaves the
  // earlier text, before, in the edit.
  struct Case {
    int kind;
    std::string chosen, shown;
    bool refused;
  } cases[] = {{1, tool, tool, false}, {2, tool, "\"" + tool + "\"", false}, {2, odd, "before", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.chosen);
    m_prompt.texts.clear();
    auto dialog = Make(c.kind, "before");
    // Differs from the current folder set above, so a file dialog that moved the program there
    // would be noticed at the end.
    dialog->m_InitialDir = m_folder.path.c_str();
    std::string shown;
    Run(*dialog, [&](HWND hwnd) {
      // Queued inside the running dialog and before the click, since the click does not return
      // until the file dialog has closed.
      m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&](HWND fileDialog, const CString&) -> INT_PTR {
        ::SetDlgItemText(fileDialog, kFileDialogNameField, c.chosen.c_str());
        return IDOK;
      });
      Click(hwnd, IDC_LINK_BROWSE);
      shown = Text(hwnd, IDC_LINK_TARGET);
      return IDCANCEL;
    });
    EXPECT_EQ(shown, c.shown);
    if (c.refused)
      EXPECT_EQ(m_prompt.texts, std::vector<std::string>{LoadText(IDS_LINK_PROGRAM_QUOTED).Str()});
    else
      EXPECT_TRUE(m_prompt.texts.empty());
    char after[512] = {};
    ::GetCurrentDirectory(sizeof after, after);
    // The chosen file lies in another folder, but the program's current folder must be the same as
    // before.
    EXPECT_EQ(std::string(after), "/tmp");
  }
  ::ResetCurrentDirectoryForTesting();
}

TEST_F(CHyperlinkDialogTest, BrowseForAnAddressStartsTheBrowserWithTheAddressAsItsOneArgument) {
  const std::string browser = m_folder.File("browser");
  // Marked executable below so that it looks like a usable browser. The recording starter keeps it
  // from being run.
  docfakes::TemporaryFolder::Write(browser, "#!/bin/sh\n");
  ::chmod(browser.c_str(), 0700);
  auto dialog = Make(3, "http://x.example/");
  dialog->m_BrowserPath = browser.c_str();
  // Contains a blank and a semicolon, which a command line put together as text could split. It
  // must arrive as one argument.
  dialog->m_SearchAddress = "https://search.example/?q=a b;c";
  Run(*dialog, [&](HWND hwnd) {
    Click(hwnd, IDC_LINK_BROWSE);
    // The first click succeeds with answer 0; from here on the starter reports a missing file.
    m_starter.answer = ENOENT;
    Click(hwnd, IDC_LINK_BROWSE);
    EXPECT_TRUE(::IsWindow(hwnd)) << "a failed start leaves the dialog open";
    return IDCANCEL;
  });
  // Expected twice, as a failed start is recorded too. The address is the search address, not the
  // target the dialog was opened with.
  const std::vector<std::string> call{browser, "https://search.example/?q=a b;c"};
  EXPECT_EQ(m_starter.calls, (std::vector<std::vector<std::string>>{call, call}));
  // Both messages come from the second click: the system's text for the error first, then the
  // dialog's own.
  EXPECT_EQ(m_prompt.texts, (std::vector<std::string>{std::strerror(ENOENT), LoadText(IDS_LINK_BROWSER_FAILED).Str()}));
}

// Offers text as a drag does.
class DraggedText {
 public:
  // The block is exactly as long as the bytes given, and no terminator is added. A caller who
  // wants one counts it in: the 15 characters of "just some words" are passed with length 16.
  explicit DraggedText(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    m_source = new COleDataSource;
    // The block is handed over to the source here and is not freed by this class.
    m_source->CacheGlobalData(CF_TEXT, block);
    data.Attach(m_source, TRUE);
  }
  ~DraggedText() {
    // The data object lets go of the source first; only then is the reference held since its
    // creation given up.
    data.Release();
    m_source->InternalRelease();
  }
  // A copy would give up the same reference a second time.
  DraggedText(const DraggedText&) = delete;
  DraggedText& operator=(const DraggedText&) = delete;
  COleDataObject data;

 private:
  // Reference counted, so it is released and not deleted.
  COleDataSource* m_source;
};

TEST_F(CHyperlinkDialogTest, DroppingAnAddressSwitchesToInternetAndOnlyOkTakesIt) {
  auto dialog = Make(1, "plan.pxd");
  const INT_PTR result = Run(*dialog, [&](HWND hwnd) {
    {
      // The inner block ends this drag and releases its data before the next one begins.
      DraggedText words(std::string("just some words", 16));
      // Text without an address is turned down on entering, and moving on inside the dialog must
      // give the same answer.
      EXPECT_EQ(dialog->OnDragEnter(&words.data, 0, CPoint(5, 5)), DROPEFFECT_NONE);
      EXPECT_EQ(dialog->OnDragOver(&words.data, 0, CPoint(6, 6)), DROPEFFECT_NONE);
      dialog->OnDragLeave();
    }
    DraggedText address(std::string("see www.example.org", 20));
    EXPECT_EQ(dialog->OnDragEnter(&address.data, 0, CPoint(5, 5)), DROPEFFECT_COPY);
    EXPECT_EQ(dialog->OnDragOver(&address.data, 0, CPoint(6, 6)), DROPEFFECT_COPY);
    // The drop is answered with false even though the address is taken, as the checks below show.
    EXPECT_FALSE(dialog->OnDrop(&address.data, DROPEFFECT_COPY, CPoint(6, 6)));
    // Lets messages posted by the drop run before the controls are read.
    m_driver.Pump();
    EXPECT_TRUE(Checked(hwnd, IDC_LINK_INTERNET));
    EXPECT_FALSE(Checked(hwnd, IDC_LINK_DOCUMENT));
    // Just the address is taken from the dragged text; the word in front of it is dropped.
    EXPECT_EQ(Text(hwnd, IDC_LINK_TARGET), "www.example.org");
    EXPECT_EQ(dialog->m_Target, CString("plan.pxd")) << "the fields change only on OK";
    EXPECT_TRUE(dialog->m_DroppedText.IsEmpty());
    Click(hwnd, IDOK);
    return IDOK;
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog->m_LinkKind, 3);
  EXPECT_EQ(dialog->m_Target, CString("www.example.org"));
}

TEST_F(CHyperlinkDialogTest, DraggedTextIsReadWithinItsBlockAndAStreamWithin255Characters) {
  // Nine characters without a closing zero, so reading on to a terminator would run past the
  // array.
  const char unterminated[] = {'w', 'w', 'w', '.', 'a', '.', 'o', 'r', 'g'};
  EXPECT_EQ(CHyperlinkDialog::TextOfDroppedBlock(unterminated, sizeof unterminated), CString("www.a.org"));
  // The other limit: within five bytes the text ends at the zero after two characters.
  EXPECT_EQ(CHyperlinkDialog::TextOfDroppedBlock("ab\0cd", 5), CString("ab"));
  // A null block gives an empty text whatever length comes with it.
  EXPECT_TRUE(CHyperlinkDialog::TextOfDroppedBlock(nullptr, 4).IsEmpty());

  const std::string long_text(300, 'x');
  CMemFile stream;
  stream.Write(long_text.data(), static_cast<UINT>(long_text.size()));
  // Writing leaves the position at the end, from where there would be nothing to read.
  stream.SeekToBegin();
  // Of the 300 characters written, 255 are kept.
  EXPECT_EQ(CHyperlinkDialog::TextOfDroppedStream(stream).GetLength(), 255);

  // A dragged block without a terminator, through the drag handler.
  auto dialog = Make(3, "");
  Run(*dialog, [&](HWND) {
    DraggedText block(std::string(unterminated, sizeof unterminated));
    EXPECT_EQ(dialog->OnDragEnter(&block.data, 0, CPoint(1, 1)), DROPEFFECT_COPY);
    // The text found on entering is held in the dialog until the drop, so it is checked here
    // without dropping.
    EXPECT_EQ(dialog->m_DroppedText, CString("www.a.org"));
    return IDCANCEL;
  });
}

TEST_F(CHyperlinkDialogTest, HelpAsksTheMainWindowForContext19) {
  auto dialog = Make(3, "x");
  Run(*dialog, [&](HWND hwnd) {
    Click(hwnd, 57670);
    return IDCANCEL;
  });
  // One click, one request; the count would show a request sent twice.
  EXPECT_EQ(m_main->requests, 1);
  EXPECT_EQ(m_main->info.dwContextId, 19u);
}

}  // namespace
