// A test that starts the program as a user does, with the start dialog
// switched off, and keeps its first new map: the document, its view and the
// main frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"
#include "document/CPlexarDoc.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/app/ProgramSupport.h"
#include "view/mapview/CPlexarView.h"

namespace program {

class NewMapFixture : public ::testing::Test {
 protected:
  explicit NewMapFixture(const std::string& sessionName) : m_session(sessionName) {}
  ~NewMapFixture() override { EndProgram(m_app, m_driver); }

  void Start() {
    m_session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
    m_app = std::make_unique<CPlexarApp>();
    const char* argv[] = {"tessivo"};
    m_app->SetCommandLine(1, argv);
    ASSERT_TRUE(m_app->InitInstance());
    m_driver.Pump();
    ASSERT_EQ(m_app->GetOpenDocuments().size(), 1u);
    m_document = m_app->GetOpenDocuments().front();
    m_view = dynamic_cast<CPlexarView*>(FirstView(m_document));
    ASSERT_NE(m_view, nullptr);
    m_frame = m_app->GetMainFrame();
    ASSERT_NE(m_frame, nullptr);
  }

  // Saves the map as name among the session's files, closes it and opens
  // the file again; null when the save or the open fails.
  CPlexarDoc* SaveCloseAndReopen(const std::string& name) {
    const std::string path = (m_session.Files() / name).string();
    if (!m_document->OnSaveDocument(path.c_str())) return nullptr;
    m_document->OnCloseDocument();
    m_document = nullptr;
    m_view = nullptr;
    m_driver.Pump();
    return dynamic_cast<CPlexarDoc*>(m_app->OpenDocumentFile(path.c_str()));
  }

  UiTestDriver m_driver;
  PrivateSession m_session;
  std::unique_ptr<CPlexarApp> m_app;
  CPlexarDoc* m_document = nullptr;
  CPlexarView* m_view = nullptr;
  CMainFrame* m_frame = nullptr;
};

}  // namespace program
