// The application's lists of open documents and frames, and the start-up
// document mark that lets an untouched blank document give way to the
// first document read from a file.
#include <gtest/gtest.h>

#include <memory>

#include "app/shell/CAppOptions.h"
#include "app/shell/CPlexarApp.h"
#include "platform/ui/framework/CFrameWnd.h"

namespace {

class DocumentList : public ::testing::Test {
 protected:
  void SetUp() override { AfxGetAppOptions() = CAppOptions(); }

  // A document that has registered itself, as a new or opened one does.
  CPlexarDoc* Register(const char* path, BOOL modified = FALSE) {
    m_documents.push_back(std::make_unique<CPlexarDoc>());
    CPlexarDoc* document = m_documents.back().get();
    if (path != nullptr) document->SetPathName(path, FALSE);
    document->SetModifiedFlag(modified);
    m_app.RegisterOpenDocument(document);
    return document;
  }

  CPlexarApp m_app;
  std::vector<std::unique_ptr<CPlexarDoc>> m_documents;
};

TEST_F(DocumentList, RegistersAsTheDocumentAndWindowApplication) {
  EXPECT_EQ(GetDocumentApplication(), &m_app);
  EXPECT_EQ(GetPlexarApplication(), &m_app);
  EXPECT_EQ(m_app.GetOpeningState(), -1);
  EXPECT_EQ(m_app.GetApplicationFlags().insertMode, 1);
  EXPECT_EQ(m_app.GetPrinterMetrics().orientation, 1);
  EXPECT_EQ(m_app.GetPrinterMetrics().scale, 100);
}

TEST_F(DocumentList, KeepsCreationOrderOnceEachAndForgetsDestroyedDocuments) {
  CPlexarDoc* first = Register(nullptr);
  CPlexarDoc* second = Register("/tmp/second.pxd");
  m_app.RegisterOpenDocument(first);
  ASSERT_EQ(m_app.GetDocumentCount(), 2);
  EXPECT_EQ(m_app.GetDocument(0), first);
  EXPECT_EQ(m_app.GetDocument(1), second);
  EXPECT_EQ(m_app.GetDocument(2), nullptr);
  EXPECT_EQ(m_app.GetDocument(-1), nullptr);

  m_documents.front().reset();
  ASSERT_EQ(m_app.GetDocumentCount(), 1);
  EXPECT_EQ(m_app.GetDocument(0), second);
}

// The mark survives only a document read from a file while the first
// document is the untouched blank one; any document going away clears it.
TEST_F(DocumentList, StartupMarkGivesWayOnlyToAFileOverAnUntouchedBlank) {
  struct Case {
    const char* blankPath;
    BOOL blankModified;
    const char* openedPath;
    BOOL keepsMark;
  };
  const Case cases[] = {
      {nullptr, FALSE, "/tmp/opened.pxd", TRUE},
      {nullptr, TRUE, "/tmp/opened.pxd", FALSE},
      {"/tmp/saved.pxd", FALSE, "/tmp/opened.pxd", FALSE},
      {nullptr, FALSE, nullptr, FALSE},
  };
  for (const Case& c : cases) {
    m_documents.clear();
    Register(c.blankPath, c.blankModified);
    m_app.m_StartupDocumentMark = TRUE;
    Register(c.openedPath);
    EXPECT_EQ(m_app.m_StartupDocumentMark, c.keepsMark) << (c.blankPath ? c.blankPath : "blank") << " "
                                                         << c.blankModified;
  }
  m_app.m_StartupDocumentMark = TRUE;
  m_documents.pop_back();
  EXPECT_FALSE(m_app.m_StartupDocumentMark);
}

TEST_F(DocumentList, FramesLeaveTheListAndTheRestoredOrder) {
  CFrameWnd first;
  CFrameWnd second;
  m_app.AddFrame(&first);
  m_app.AddFrame(&second);
  m_app.AddFrame(&first);
  m_app.AddRestoredFrame(&first, 3);
  ASSERT_EQ(m_app.GetFrames().size(), 2u);
  m_app.RemoveFrame(&first);
  ASSERT_EQ(m_app.GetFrames().size(), 1u);
  EXPECT_EQ(m_app.GetFrames().front(), &second);
  EXPECT_TRUE(m_app.m_WindowOrder.empty());
}

}  // namespace
