// File > Send from a framework document: the saved file itself, or a copy
// in a folder of its own for a modified or untitled document, with the
// document and the main window as they were afterwards.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/FrameworkMail.h"
#include "tests/platform/ui/FrameworkFixture.h"
#include "tests/platform/ui/ShellTestSupport.h"

// A child forked from a process with the toolkit's threads running holds
// allocations of those threads that look lost to the leak checker; the
// child that the exit test forks skips that check.
namespace {
bool g_forkedChild = false;
}  // namespace
extern "C" int __lsan_is_turned_off() { return g_forkedChild ? 1 : 0; }

namespace fw {
namespace {

// Records each composer run with the attachment's bytes as the composer
// would find them, and whether the main window was enabled meanwhile.
class ReadingSpawner : public RecordingSpawner {
 public:
  int Run(const std::vector<std::string>& argv) override {
    attached = argv.size() == 4 ? ReadWholeFile(argv[3]) : std::string();
    if (CWnd* main = AfxGetMainWnd()) mainEnabledMeanwhile = ::IsWindowEnabled(main->GetSafeHwnd()) != FALSE;
    return RecordingSpawner::Run(argv);
  }
  std::string attached;
  bool mainEnabledMeanwhile = true;
};

class FrameworkMail : public FrameworkTest {
 protected:
  FrameworkMail() {
    m_app.AddDocTemplate(new CSingleDocTemplate(kNoteTypeId, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame),
                                                RUNTIME_CLASS(CNoteView)));
    m_spawner.installed = {"xdg-email"};
  }
  ~FrameworkMail() override { AfxDiscardMailedCopy(); }
  CNoteDoc* NewNote() {
    m_app.OnFileNew();
    POSITION pos = m_app.GetFirstDocTemplatePosition();
    CDocTemplate* docTemplate = m_app.GetNextDocTemplate(pos);
    POSITION docPos = docTemplate->GetFirstDocPosition();
    return static_cast<CNoteDoc*>(docPos ? docTemplate->GetNextDoc(docPos) : nullptr);
  }
  ReadingSpawner m_spawner;
};

TEST_F(FrameworkMail, ASavedDocumentIsMailedAsItsOwnFile) {
  CNoteDoc* doc = NewNote();
  ASSERT_NE(doc, nullptr);
  doc->m_text = "saved";
  const std::string path = PathOf("a.tnt");
  ASSERT_TRUE(doc->DoSave(path.c_str()));
  doc->OnFileSendMail();
  ASSERT_EQ(1u, m_spawner.runs.size());
  EXPECT_EQ(path, m_spawner.runs[0][3]);
  EXPECT_FALSE(m_spawner.mainEnabledMeanwhile);
  EXPECT_TRUE(::IsWindowEnabled(m_app.m_pMainWnd->GetSafeHwnd()));
}

// The copy carries the title and the template's extension, and the
// document keeps its (missing) path, title and modified flag. The composer
// may read the copy after the call returned, so it stays until the next
// send, whatever that one mails.
TEST_F(FrameworkMail, AModifiedUntitledDocumentIsMailedAsACopyKeptUntilTheNextSend) {
  CNoteDoc* doc = NewNote();
  ASSERT_NE(doc, nullptr);
  doc->m_text = "unsaved";
  doc->SetModifiedFlag(TRUE);
  doc->OnFileSendMail();
  ASSERT_EQ(1u, m_spawner.runs.size());
  const std::string attached = m_spawner.runs[0][3];
  EXPECT_EQ("Note.tnt", std::filesystem::path(attached).filename().string());
  EXPECT_NE(std::string::npos, m_spawner.attached.find("unsaved"));
  EXPECT_NE(std::string::npos, ReadWholeFile(attached).find("unsaved"));
  EXPECT_TRUE(doc->GetPathName().IsEmpty());
  EXPECT_STREQ("Note", doc->GetTitle());
  EXPECT_TRUE(doc->IsModified());

  doc->m_text = "second";
  doc->OnFileSendMail();
  ASSERT_EQ(2u, m_spawner.runs.size());
  const std::string second = m_spawner.runs[1][3];
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(attached).parent_path()));
  EXPECT_NE(std::string::npos, ReadWholeFile(second).find("second"));

  const std::string path = PathOf("a.tnt");
  ASSERT_TRUE(doc->DoSave(path.c_str()));
  doc->OnFileSendMail();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(second).parent_path()));
  EXPECT_TRUE(std::filesystem::exists(path));
}

// A copy still kept when the process ends is removed by its exit; the
// child mails from a spool folder of the test's own.
TEST_F(FrameworkMail, TheProcessExitRemovesTheLastMailedCopy) {
  const std::string spool = PathOf("spool");
  ASSERT_TRUE(std::filesystem::create_directory(spool));
  CNoteDoc* doc = NewNote();
  ASSERT_NE(doc, nullptr);
  doc->SetModifiedFlag(TRUE);
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        g_forkedChild = true;
        setenv("TMPDIR", spool.c_str(), 1);
        doc->OnFileSendMail();
        // Leaving early would mean no copy was made and prove nothing.
        if (m_spawner.runs.size() != 1 || m_spawner.runs[0][3].rfind(spool + "/", 0) != 0 ||
            !std::filesystem::exists(m_spawner.runs[0][3]))
          std::_Exit(3);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
  EXPECT_TRUE(std::filesystem::is_empty(spool));
}

TEST_F(FrameworkMail, OnlyRealFailuresAreReported) {
  EXPECT_FALSE(AfxMailResultIsFailure(SUCCESS_SUCCESS));
  EXPECT_FALSE(AfxMailResultIsFailure(MAPI_USER_ABORT));
  EXPECT_FALSE(AfxMailResultIsFailure(MAPI_E_LOGIN_FAILURE));
  EXPECT_TRUE(AfxMailResultIsFailure(MAPI_E_FAILURE));
  EXPECT_TRUE(AfxMailResultIsFailure(MAPI_E_ATTACHMENT_NOT_FOUND));

  CNoteDoc* doc = NewNote();
  ASSERT_NE(doc, nullptr);
  doc->SetModifiedFlag(TRUE);
  m_spawner.exitStatus = 4;
  CString shown;
  AnswerMessage(IDOK, &shown);
  doc->OnFileSendMail();
  EXPECT_STREQ("Send Mail failed to send message.", shown);
}

}  // namespace
}  // namespace fw
