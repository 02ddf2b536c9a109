// Documents through their template: creation with frame and view, saving
// through the safe path, load errors, and the save prompt on closing.
#include "tests/platform/ui/FrameworkFixture.h"

#include "platform/base/HeapTuning.h"

namespace fw {
namespace {

// A view whose window refuses to be created.
class CRefusingView : public CNoteView {
  DECLARE_DYNCREATE(CRefusingView)

 protected:
  int OnCreate(LPCREATESTRUCT cs) {
    CView::OnCreate(cs);
    // A result of -1 from the WM_CREATE handler makes the window's creation fail. The base handler
    // has run by then, so the failure comes after the view's normal set-up.
    return -1;
  }
  DECLARE_MESSAGE_MAP()
};
// The template is given a runtime class and creates the view from it, so the class has to support
// dynamic creation.
IMPLEMENT_DYNCREATE(CRefusingView, CNoteView)
BEGIN_MESSAGE_MAP(CRefusingView, CNoteView)
  ON_WM_CREATE()
END_MESSAGE_MAP()

class FrameworkDocument : public FrameworkTest {
 protected:
  FrameworkDocument() {
    m_app.AddDocTemplate(new CSingleDocTemplate(kNoteTypeId, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame),
                                                RUNTIME_CLASS(CNoteView)));
    // The 4 is the length of the recent-file list, which the save test reads.
    m_app.LoadStdProfileSettings(4);
  }
  // OnFileNew hands back no document, so the new one is fetched as the first document of the first
  // template. The result is null when that template has none, which is why the callers assert on
  // it before use.
  CNoteDoc* NewNote() {
    m_app.OnFileNew();
    POSITION pos = m_app.GetFirstDocTemplatePosition();
    CDocTemplate* docTemplate = m_app.GetNextDocTemplate(pos);
    POSITION docPos = docTemplate->GetFirstDocPosition();
    return static_cast<CNoteDoc*>(docPos ? docTemplate->GetNextDoc(docPos) : nullptr);
  }
};

TEST_F(FrameworkDocument, NewDocumentGetsFrameViewAndTitles) {
  CNoteDoc* doc = NewNote();
  ASSERT_NE(doc, nullptr);
  auto* view = static_cast<CNoteView*>(FirstView(doc));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetDocument(), doc);
  CFrameWnd* frame = view->GetParentFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CNoteFrame)));
  EXPECT_EQ(m_app.m_pMainWnd, frame);
  EXPECT_EQ(frame->GetActiveView(), view);
  EXPECT_EQ(frame->GetActiveDocument(), doc);
  EXPECT_EQ(view->m_initialUpdates, 1);
  EXPECT_STREQ(doc->GetTitle(), "Note");
  // The caption joins the template's window title, "Notes", with the document's title, "Note".
  EXPECT_STREQ(m_driver.WindowText(frame->GetSafeHwnd()), "Notes - Note");
  EXPECT_EQ(m_driver.Pixel(view->GetSafeHwnd(), 5, 5), RGB(0, 0, 255)) << "the view paints through OnDraw";
}

TEST_F(FrameworkDocument, SavesAndReopensThroughTheArchive) {
  CNoteDoc* doc = NewNote();
  ASSERT_NE(doc, nullptr);
  doc->m_text = "hello";
  doc->SetModifiedFlag();
  const std::string path = PathOf("a.tnt");
  ASSERT_TRUE(doc->DoSave(path.c_str()));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_STREQ(doc->GetPathName(), path.c_str());
  EXPECT_STREQ(doc->GetTitle(), "a.tnt");
  EXPECT_STREQ((*m_app.GetRecentFileList())[0], path.c_str());

  EXPECT_EQ(m_app.OpenDocumentFile(path.c_str()), doc) << "an open document is not opened twice";

  // The text is cleared in the same object, so the "hello" found after the next open has been read
  // from the file.
  doc->OnNewDocument();
  EXPECT_TRUE(doc->m_text.IsEmpty());
  CDocument* reopened = m_app.OpenDocumentFile(path.c_str());
  ASSERT_EQ(reopened, doc) << "a single-document program reuses its document";
  EXPECT_STREQ(doc->m_text, "hello");
}

TEST_F(FrameworkDocument, FailedSaveLeavesTheOldFileWhole) {
  CNoteDoc* doc = NewNote();
  ASSERT_NE(doc, nullptr);
  const std::string path = PathOf("keep.tnt");
  doc->m_text = "first";
  ASSERT_TRUE(doc->DoSave(path.c_str()));
  // The file's bytes are kept from the good save, to be compared after the failing one.
  const std::string before = ReadAll(path);

  doc->m_text = "second";
  doc->SetModifiedFlag();
  doc->m_failWhileStoring = true;
  CString shown;
  // The answer has to be queued before the save, because the message box opens and is answered
  // inside DoFileSave.
  AnswerMessage(IDOK, &shown);
  EXPECT_FALSE(doc->DoFileSave());
  EXPECT_STREQ(shown, "Failed to save document.");
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_TRUE(doc->IsModified());
  int files = 0;
  // Regular files in the test's folder are counted, so a result of 1 means keep.tnt alone.
  for (const auto& entry : std::filesystem::directory_iterator(m_folder)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST_F(FrameworkDocument, LoadErrorsReportTheFrameworkTexts) {
  const std::string wrongType = PathOf("wrong.tnt");
  // The explicit length of 6 keeps the zero bytes, at which a plain literal would end.
  WriteAll(wrongType, std::string("\x01\x02\x03\x04\x00\x00", 6));
  const std::string truncated = PathOf("short.tnt");
  WriteAll(truncated, std::string("NOTE\x09\x00", 6));
  struct Case {
    std::string path;
    const char* text;
  };
  const Case cases[] = {
      {wrongType, "Unexpected file format."},
      {truncated, "Unexpected file format."},
      {PathOf("missing.tnt"), "The file could not be found."},
  };
  for (const Case& c : cases) {
    CString shown;
    AnswerMessage(IDOK, &shown);
    // No document has been opened in this test, so each attempt makes a new one. The checks below
    // require that the failure removes it and leaves no main window.
    EXPECT_EQ(m_app.OpenDocumentFile(c.path.c_str()), nullptr) << c.path;
    // The reason is searched for within the message, so other text around it does not matter.
    EXPECT_NE(std::string(shown).find(c.text), std::string::npos) << c.path << ": " << shown;
    EXPECT_EQ(LiveDocuments(), 0) << "the document made for the file goes again";
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
  }
}

TEST_F(FrameworkDocument, ClosingAsksToSaveChanges) {
  CNoteDoc* doc = NewNote();
  ASSERT_NE(doc, nullptr);
  // The handle is kept by value, so IsWindow can be asked after the close without touching the
  // frame object.
  const HWND frame = m_app.m_pMainWnd->GetSafeHwnd();
  doc->m_text = "unsaved";
  doc->SetModifiedFlag();

  CString prompt;
  AnswerMessage(IDCANCEL, &prompt);
  // SendMessage returns after the close has been handled, prompt included, so the result of Cancel
  // can be checked at once.
  SendMessage(frame, WM_CLOSE, 0, 0);
  EXPECT_STREQ(prompt, "Save changes to Note?");
  ASSERT_TRUE(IsWindow(frame)) << "Cancel keeps the window";
  EXPECT_EQ(LiveDocuments(), 1);

  // Yes with no file name asks for one, then saves there.
  const std::string path = PathOf("saved.tnt");
  // Two answers are queued for one close: Yes to the question about saving, then a name for the
  // file dialog that follows because the note has no path.
  AnswerMessage(IDYES);
  m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&](HWND dialog, const CString&) -> INT_PTR {
    SetDlgItemText(dialog, kFileDialogNameField, path.c_str());
    return IDOK;
  });
  SendMessage(frame, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(LiveDocuments(), 0);
  EXPECT_NE(ReadAll(path).find("unsaved"), std::string::npos);
}

TEST_F(FrameworkDocument, NoDiscardsAndUnmodifiedClosesSilently) {
  CNoteDoc* doc = NewNote();
  ASSERT_NE(doc, nullptr);
  doc->SetModifiedFlag();
  AnswerMessage(IDNO);
  SendMessage(m_app.m_pMainWnd->GetSafeHwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(LiveDocuments(), 0);

  doc = NewNote();
  ASSERT_NE(doc, nullptr);
  bool asked = false;
  // This answer is meant to stay unused. Were the prompt shown, the flag would be set and Cancel
  // would keep the document alive, so both checks below would fail.
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString&) -> INT_PTR {
    asked = true;
    return IDCANCEL;
  });
  doc->OnFileClose();
  EXPECT_FALSE(asked);
  EXPECT_EQ(LiveDocuments(), 0);
}

// A closed document's memory goes back to the system at the next idle
// turn, once, and not in the middle of the close.
TEST_F(FrameworkDocument, ClosingGivesTheHeapBackAtTheNextIdleTurn) {
  // Takes up a request that may be pending from earlier work in the process, so the test starts
  // with none.
  ReturnFreedHeapIfAsked();
  CNoteDoc* doc = NewNote();
  ASSERT_NE(doc, nullptr);
  m_app.OnIdle(0);
  m_app.OnIdle(1);
  EXPECT_FALSE(ReturnFreedHeapIfAsked()) << "an open document asks for nothing";

  doc->OnFileClose();
  ASSERT_EQ(LiveDocuments(), 0);
  // True means that the close left a request behind and had not yet carried it out. The call
  // carries it out and clears it, so the second one returns false.
  EXPECT_TRUE(ReturnFreedHeapIfAsked());
  EXPECT_FALSE(ReturnFreedHeapIfAsked()) << "asked once, done once";

  doc = NewNote();
  ASSERT_NE(doc, nullptr);
  doc->OnFileClose();
  // This time the idle turns come between the close and the check, and they use up the request
  // that the direct call found above.
  m_app.OnIdle(0);
  m_app.OnIdle(1);
  EXPECT_FALSE(ReturnFreedHeapIfAsked()) << "the idle turn has done it";
}

TEST_F(FrameworkDocument, FileOpenAsksForTheFileWithTheTemplatesFilter) {
  CNoteDoc* doc = NewNote();
  ASSERT_NE(doc, nullptr);
  doc->m_text = "kept";
  const std::string path = PathOf("picked.tnt");
  ASSERT_TRUE(doc->DoSave(path.c_str()));
  // The document is reset, so the text and path checked at the end come from the file picked in
  // the dialog.
  doc->OnNewDocument();
  CString caption;
  m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&](HWND dialog, const CString& shown) -> INT_PTR {
    caption = shown;
    SetDlgItemText(dialog, kFileDialogNameField, path.c_str());
    return IDOK;
  });
  m_app.OnFileOpen();
  EXPECT_STREQ(caption, "Open");
  EXPECT_STREQ(doc->m_text, "kept");
  EXPECT_STREQ(doc->GetPathName(), path.c_str());
}

TEST_F(FrameworkDocument, ReadOnlyFileSavesUnderANewName) {
  CNoteDoc* doc = NewNote();
  ASSERT_NE(doc, nullptr);
  const std::string locked = PathOf("locked.tnt");
  ASSERT_TRUE(doc->DoSave(locked.c_str()));
  // Read-only by its bits, which hold even for root.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
  const std::string other = PathOf("other.tnt");
  // The save cannot go to the locked file, so DoFileSave asks for a name, and the one typed here
  // becomes the document's path.
  m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&](HWND dialog, const CString&) -> INT_PTR {
    SetDlgItemText(dialog, kFileDialogNameField, other.c_str());
    return IDOK;
  });
  doc->SetModifiedFlag();
  EXPECT_TRUE(doc->DoFileSave());
  EXPECT_STREQ(doc->GetPathName(), other.c_str());
}

TEST(FrameworkDocumentCreation, AViewThatFailsLeavesNoDocumentOrFrame) {
  UiTestDriver driver;
  ScopedRegistryStore registry;
  AfxSetResourceTables(&TestResources());
  {
    // The fixture is not used here because its constructor registers a template whose view can be
    // created. The inner block ends the app's life before the resource tables are withdrawn.
    CTestApp app;
    auto* docTemplate = new CSingleDocTemplate(kNoteTypeId, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame),
                                               RUNTIME_CLASS(CRefusingView));
    app.AddDocTemplate(docTemplate);
    CString shown;
    driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
      shown = text;
      return IDOK;
    });
    // A null path asks for a new, empty document. The failure shows one message and must leave
    // nothing behind: no document, no main window and no entry in the template's list.
    EXPECT_EQ(docTemplate->OpenDocumentFile(nullptr), nullptr);
    EXPECT_STREQ(shown, "Failed to create empty document.");
    EXPECT_EQ(LiveDocuments(), 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(docTemplate->GetFirstDocPosition(), nullptr);
  }
  AfxSetResourceTables(nullptr);
}

TEST_F(FrameworkDocument, UpdateAllViewsSkipsTheSender) {
  CNoteDoc* doc = NewNote();
  ASSERT_NE(doc, nullptr);
  auto* view = static_cast<CNoteView*>(FirstView(doc));
  // The count so far is taken as the base, since updates may already have reached the view while
  // it was created.
  const int before = view->m_updates;
  doc->UpdateAllViews(view, 7);
  EXPECT_EQ(view->m_updates, before);
  // With no sender to skip, the document's single view is updated once and receives the hint 7.
  doc->UpdateAllViews(nullptr, 7);
  EXPECT_EQ(view->m_updates, before + 1);
  EXPECT_EQ(view->m_lastHint, 7);
}

TEST_F(FrameworkDocument, TemplateStringsAndTypeMatching) {
  POSITION pos = m_app.GetFirstDocTemplatePosition();
  CDocTemplate* docTemplate = m_app.GetNextDocTemplate(pos);
  struct Field {
    CDocTemplate::DocStringIndex index;
    const char* text;
  };
  const Field fields[] = {{CDocTemplate::windowTitle, "Notes"},          {CDocTemplate::docName, "Note"},
                          {CDocTemplate::filterName, "Note Files (*.tnt)"}, {CDocTemplate::filterExt, ".tnt"},
                          {CDocTemplate::regFileTypeName, "Test Note"}};
  for (const Field& f : fields) {
    CString text;
    EXPECT_TRUE(docTemplate->GetDocString(text, f.index));
    EXPECT_STREQ(text, f.text);
  }
  CDocument* match = nullptr;
  // The extension is matched without regard to case, so ".TNT" fits the template's ".tnt". Another
  // extension is not turned away but rated as a foreign file that may be tried.
  EXPECT_EQ(docTemplate->MatchDocType("C:\\x\\y.TNT", match), CDocTemplate::yesAttemptNative);
  EXPECT_EQ(docTemplate->MatchDocType("y.txt", match), CDocTemplate::yesAttemptForeign);
}

}  // namespace
}  // namespace fw
