// The common dialogs as scripts answer them: file names, filters and the
// checks on them, several files at once, colours and fonts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/Paths.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/CColorDialog.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/CFontDialog.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace {

using Prompt = UiTestDriver::Prompt;

// Runs modal dialogs without a user: a test queues its answers with the driver, then calls
// DoModal, which runs them while the dialog is open. An answer reads or fills the dialog's fields
// through its window handle and returns the button that closes it. Where one run raises several
// prompts, the answers are queued in the order the prompts appear. File tests work in a fresh
// temporary folder holding a.txt and b.txt, kept both as a native path for creating files and as
// the converted path the dialogs use.
class CommonDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tessivo-filedialog-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_native = pattern;
    m_folder = PathFromNative(m_native);
    std::ofstream(m_native + "/a.txt") << "a";
    std::ofstream(m_native + "/b.txt") << "b";
  }
  // Removal is recursive, so files a test adds itself, such as notes, go too.
  void TearDown() override { std::filesystem::remove_all(m_native); }

  // Answers the next file dialog by typing names and picking a filter.
  void Choose(const char* names, int filterIndex = 0, INT_PTR button = IDOK) {
    // The answer runs later, inside DoModal, when this call has returned; hence the capture by
    // value. Only the pointer to the names is copied, so the text must live until then, as string
    // literals do.
    m_driver.AnswerNext(Prompt::FileDialog, [=](HWND dialog, const CString&) -> INT_PTR {
      SetDlgItemText(dialog, kFileDialogNameField, names);
      // Filters count from 1, which leaves 0 free to mean that the type field stays as the dialog
      // filled it.
      if (filterIndex) SetDlgItemInt(dialog, kFileDialogTypeField, static_cast<UINT>(filterIndex), FALSE);
      return button;
    });
  }
  // Records the next message box's text and answers it.
  void ExpectMessage(CString* text, INT_PTR answer) {
    // The pointer is kept until the box appears, so the caller's string must outlive the DoModal
    // call.
    m_driver.AnswerNext(Prompt::MessageBox, [=](HWND, const CString& shown) -> INT_PTR {
      *text = shown;
      return answer;
    });
  }

  UiTestDriver m_driver;
  std::string m_native;
  CString m_folder;
};

// The desktop's dialog shows each type's patterns once, whether or not the
// program's description already names them.
TEST(FileDialogFilterName, NamesThePatternsOnce) {
  // The second case shows that patterns are compared without regard to case and that the trailing
  // space goes. In the fourth the description names one of two patterns, which is not enough, so
  // the full list is added after it.
  const struct {
    const char* description;
    const char* patterns;
    const char* shown;
  } cases[] = {
      {"Plexar Files (*.pxd)", "*.pxd", "Plexar Files (*.pxd)"},
      {"Plexar Files (*.PXD) ", "*.pxd", "Plexar Files (*.PXD)"},
      {"All Plexar Files", "*.pxd;*.pxt", "All Plexar Files (*.pxd *.pxt)"},
      {"Pictures (*.png)", "*.png;*.bmp", "Pictures (*.png) (*.png *.bmp)"},
      {"All Files", "*.*", "All Files (*.*)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileDialogFilterName(c.description, c.patterns), CString(c.shown)) << c.description;
}

TEST_F(CommonDialogTest, OpenTakesANameInTheStartFolderWithTheDefaultExtensionAndFilter) {
  // The filter string holds pairs of description and pattern split by bars, with a double bar at
  // the end; the second pair is the one chosen below.
  CFileDialog dialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Text (*.txt)|*.txt|All (*.*)|*.*||");
  dialog.m_ofn.lpstrInitialDir = m_folder;
  CString title;
  CString prefilledType;
  // Capturing by reference works here because the locals live in the same scope as the DoModal
  // call that runs the answer.
  m_driver.AnswerNext(Prompt::FileDialog, [&](HWND window, const CString& caption) -> INT_PTR {
    title = caption;
    char buffer[8];
    GetDlgItemText(window, kFileDialogTypeField, buffer, sizeof buffer);
    prefilledType = buffer;
    // The typed name lacks an extension and differs in case from a.txt on disk. It becomes A.txt
    // through the default extension and must still pass the check that the file exists.
    SetDlgItemText(window, kFileDialogNameField, "A");
    SetDlgItemInt(window, kFileDialogTypeField, 2, FALSE);
    return IDOK;
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(title, CString("Open"));
  // No filter index was set beforehand, so the dialog starts on the first one.
  EXPECT_EQ(prefilledType, CString("1"));
  EXPECT_TRUE(PathEqualNoCase(dialog.GetPathName(), PathCombine(m_folder, "A.txt")));
  EXPECT_EQ(dialog.GetFileName(), CString("A.txt"));
  EXPECT_EQ(dialog.GetFileExt(), CString("txt"));
  EXPECT_EQ(dialog.GetFileTitle(), CString("A"));
  EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u);
  // The offset is the index of the name's first character, which equals the directory's length
  // with its closing separator counted.
  EXPECT_EQ(dialog.m_ofn.nFileOffset, static_cast<WORD>(PathDirectory(dialog.GetPathName()).GetLength()));
}

// A file without an extension that exists is opened as named; only a
// name that is not there takes the default extension.
TEST_F(CommonDialogTest, OpenKeepsAnExistingNameWithoutExtension) {
  std::ofstream(m_native + "/notes") << "n";
  CFileDialog dialog(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT);
  dialog.m_ofn.lpstrInitialDir = m_folder;
  // Quotes separate several names in one field. The first exists as typed and stays bare; the
  // second does not, so it turns into a.txt.
  Choose("\"notes\" \"a\"");
  ASSERT_EQ(dialog.DoModal(), IDOK);
  std::vector<CString> names;
  // GetNextPathName moves the position on and sets it to null after the last name, so the loop
  // needs no step of its own.
  for (POSITION p = dialog.GetStartPosition(); p;) names.push_back(PathFileName(dialog.GetNextPathName(p)));
  EXPECT_EQ(names, (std::vector<CString>{"notes", "a.txt"}));
}

TEST_F(CommonDialogTest, MissingFileIsReportedAndTheDialogStaysOpen) {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST);
  dialog.m_ofn.lpstrInitialDir = m_folder;
  CString message;
  // One DoModal call uses up all three answers: the missing name, the message box it causes, and
  // the second name given to the dialog that stayed open.
  Choose("missing.txt");
  ExpectMessage(&message, IDOK);
  Choose("b.txt");
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(message, CString("missing.txt\nFile not found.\nCheck the file name and try again."));
  EXPECT_EQ(dialog.GetFileName(), CString("b.txt"));
}

TEST_F(CommonDialogTest, SeveralFilesComeBackFolderFirstAndOneByOne) {
  // The dialog reads this buffer as the prefilled name and later writes the result into it, so it
  // starts zeroed and has to outlive the dialog's use of it.
  std::vector<char> buffer(1024, '\0');
  CFileDialog dialog(TRUE, "pxl", "*.pxl", OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT);
  dialog.m_ofn.lpstrFile = buffer.data();
  dialog.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.m_ofn.lpstrInitialDir = m_folder;
  Choose("\"a.txt\" \"b.txt\"");
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // Reading stops at the first null, which ends the folder; nFileOffset then leads past that null
  // to the first name.
  EXPECT_EQ(CString(buffer.data()), m_folder) << "the folder, then each name";
  EXPECT_EQ(CString(buffer.data() + dialog.m_ofn.nFileOffset), CString("a.txt"));
  std::vector<CString> paths;
  for (POSITION p = dialog.GetStartPosition(); p;) paths.push_back(dialog.GetNextPathName(p));
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_TRUE(PathEqualNoCase(paths[0], PathCombine(m_folder, "a.txt")));
  EXPECT_TRUE(PathEqualNoCase(paths[1], PathCombine(m_folder, "b.txt")));
}

TEST_F(CommonDialogTest, NamesThatDoNotFitTheBufferCancelTheDialog) {
  // The two names with their nulls already take 12 bytes, before the folder is counted, so 8
  // cannot hold the result. The buffer must then stay empty rather than hold a cut list.
  char small[8] = "";
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
  dialog.m_ofn.lpstrFile = small;
  dialog.m_ofn.nMaxFile = sizeof small;
  dialog.m_ofn.lpstrInitialDir = m_folder;
  Choose("\"a.txt\" \"b.txt\"");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(small[0], '\0');
}

TEST_F(CommonDialogTest, SavingOverAFileAsksFirst) {
  struct Case {
    INT_PTR replace;
    const char* second;  // what the script answers after a No
    INT_PTR expected;
  };
  // Yes accepts a.txt. No returns to the dialog, where c.txt is free and raises no second
  // question. No without a further answer ends in a cancel.
  const Case cases[] = {{IDYES, nullptr, IDOK}, {IDNO, "c.txt", IDOK}, {IDNO, nullptr, IDCANCEL}};
  for (const Case& c : cases) {
    CFileDialog dialog(FALSE, "txt", "untitled", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    dialog.m_ofn.lpstrInitialDir = m_folder;
    CString question;
    // The default extension makes this a.txt, which SetUp created, so the overwrite question
    // follows.
    Choose("a");
    ExpectMessage(&question, c.replace);
    if (c.second) Choose(c.second);
    EXPECT_EQ(dialog.DoModal(), c.expected) << c.replace;
    EXPECT_EQ(question, CString("a.txt already exists.\nDo you want to replace it?"));
    if (c.expected == IDOK) {
      EXPECT_EQ(dialog.GetFileName(), CString(c.second ? c.second : "a.txt"));
    }
  }
}

TEST_F(CommonDialogTest, CancelledOrUnansweredFileDialogsReturnCancel) {
  CFileDialog answered(TRUE);
  // A name is typed as well, to show that the button decides and not the contents of the field.
  Choose("a.txt", 0, IDCANCEL);
  EXPECT_EQ(answered.DoModal(), IDCANCEL);
  // Nothing is queued for this dialog or the folder picker below; both must come back as cancelled
  // instead of waiting for input.
  CFileDialog unanswered(FALSE);
  EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
  CString folder = "unchanged";
  EXPECT_FALSE(AfxBrowseForFolder(nullptr, "Choose folder", m_folder, &folder));
  EXPECT_EQ(folder, CString("unchanged"));
}

TEST_F(CommonDialogTest, FolderPickerReturnsTheFolderTheScriptNames) {
  CString folder;
  CString initial;
  // The folder picker is answered as a file dialog, through the same name field.
  m_driver.AnswerNext(Prompt::FileDialog, [&](HWND window, const CString& title) -> INT_PTR {
    EXPECT_EQ(title, CString("Choose folder"));
    char buffer[260];
    // Read before it is overwritten, since the field holds the start folder only until the answer
    // replaces it.
    GetDlgItemText(window, kFileDialogNameField, buffer, sizeof buffer);
    initial = buffer;
    SetDlgItemText(window, kFileDialogNameField, "C:\\Maps");
    return IDOK;
  });
  ASSERT_TRUE(AfxBrowseForFolder(nullptr, "Choose folder", m_folder, &folder));
  EXPECT_EQ(initial, m_folder);
  EXPECT_EQ(folder, CString("C:\\Maps"));
}

TEST_F(CommonDialogTest, ColorDialogKeepsTheChoiceOnlyOnOk) {
  CColorDialog dialog(RGB(1, 2, 3), CC_FULLOPEN);
  // The constructor adds CC_RGBINIT by itself when the initial colour is not zero.
  EXPECT_EQ(dialog.m_cc.Flags, CC_FULLOPEN | CC_RGBINIT);
  EXPECT_EQ(CColorDialog(0).m_cc.Flags & CC_RGBINIT, 0u) << "black is no initial colour";
  m_driver.AnswerNext(Prompt::ModalDialog, [](HWND window, const CString&) -> INT_PTR {
    // FromHandle gives back the object attached to the window, so the cast reaches the very dialog
    // the test is running.
    auto* self = static_cast<CColorDialog*>(CWnd::FromHandle(window));
    self->SetCurrentColor(RGB(200, 100, 50));
    self->m_cc.lpCustColors[3] = RGB(9, 9, 9);
    return IDOK;
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetColor(), RGB(200, 100, 50));
  EXPECT_EQ(CColorDialog::GetSavedCustomColors()[3], RGB(9, 9, 9));
  m_driver.AnswerNext(Prompt::ModalDialog, [](HWND window, const CString&) -> INT_PTR {
    auto* self = static_cast<CColorDialog*>(CWnd::FromHandle(window));
    self->SetCurrentColor(RGB(0, 0, 255));
    // The cancelled run changes both the current colour and a saved one; the checks below expect
    // both back at the values accepted earlier.
    self->m_cc.lpCustColors[3] = RGB(1, 1, 1);
    return IDCANCEL;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetColor(), RGB(200, 100, 50));
  EXPECT_EQ(CColorDialog::GetSavedCustomColors()[3], RGB(9, 9, 9));
}

TEST_F(CommonDialogTest, FontDialogReturnsTheLogFontAndRefusesSizesOutOfRange) {
  LOGFONT initial{};
  initial.lfHeight = -16;  // 12 points at 96 dpi
  initial.lfWeight = FW_NORMAL;
  std::strcpy(initial.lfFaceName, "Arial");
  CFontDialog dialog(&initial, CF_EFFECTS | CF_SCREENFONTS | CF_LIMITSIZE);
  dialog.m_cf.nSizeMin = 6;
  dialog.m_cf.nSizeMax = 72;
  // GetSize answers in tenths of a point: 16 * 72 / 96 is 12 points, hence 120.
  EXPECT_EQ(dialog.GetSize(), 120);
  CString refusal;
  m_driver.AnswerNext(Prompt::ModalDialog, [](HWND window, const CString&) -> INT_PTR {
    auto* self = static_cast<CFontDialog*>(CWnd::FromHandle(window));
    self->m_lf.lfHeight = -200;  // 150 points
    return IDOK;
  });
  // The size of 150 points exceeds the maximum of 72, so a message box comes up next and the
  // dialog then asks again. The third answer is the one that is accepted.
  ExpectMessage(&refusal, IDOK);
  m_driver.AnswerNext(Prompt::ModalDialog, [](HWND window, const CString&) -> INT_PTR {
    auto* self = static_cast<CFontDialog*>(CWnd::FromHandle(window));
    self->m_lf.lfHeight = -32;
    self->m_lf.lfWeight = FW_BOLD;
    self->m_lf.lfUnderline = 1;
    std::strcpy(self->m_lf.lfFaceName, "Times New Roman");
    self->m_cf.rgbColors = RGB(255, 0, 0);
    return IDOK;
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(refusal, CString("Size must be between 6 and 72 points."));
  // A height of -32 gives 32 * 72 / 96 = 24 points, inside the limits.
  EXPECT_EQ(dialog.GetSize(), 240);
  EXPECT_EQ(dialog.GetFaceName(), CString("Times New Roman"));
  EXPECT_TRUE(dialog.IsBold());
  EXPECT_TRUE(dialog.IsUnderline());
  EXPECT_FALSE(dialog.IsItalic());
  EXPECT_EQ(dialog.GetColor(), RGB(255, 0, 0));

  // The next answer edits m_lf of this same object, so a copy is needed to see that cancelling
  // puts it back.
  const LOGFONT before = dialog.m_lf;
  m_driver.AnswerNext(Prompt::ModalDialog, [](HWND window, const CString&) -> INT_PTR {
    static_cast<CFontDialog*>(CWnd::FromHandle(window))->m_lf.lfItalic = 1;
    return IDCANCEL;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.m_lf.lfItalic, before.lfItalic);
  EXPECT_EQ(dialog.GetSize(), 240);
}

}  // namespace
