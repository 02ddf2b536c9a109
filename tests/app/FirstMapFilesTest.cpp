// A new user's first map leaves the program as files: Save As names the
// map's type and adds its extension, File > Open then lists the map, Page
// Setup runs the printer setup, and the landscape map prints onto one
// landscape sheet of a PDF file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"
#include "document/CPlexarDoc.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/Printer.h"
#include "platform/ui/CCmdTarget.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "tests/app/NewMapFixture.h"
#include "tests/app/ProgramSupport.h"
#include "view/mapview/CPlexarView.h"

namespace {

using Prompt = UiTestDriver::Prompt;
using Filters = std::vector<std::pair<std::string, std::string>>;

// The description and patterns of each type a running file dialog lists.
Filters FiltersOf(HWND host) {
  Filters filters;
  auto* dialog = dynamic_cast<CFileDialog*>(CWnd::FromHandlePermanent(GetDlgItem(host, 0)));
  if (dialog == nullptr || dialog->m_ofn.lpstrFilter == nullptr) return filters;
  for (const char* p = dialog->m_ofn.lpstrFilter; *p != '\0';) {
    const std::string text = p;
    p += text.size() + 1;
    const std::string patterns = p;
    p += patterns.size() + (*p != '\0' ? 1 : 0);
    filters.emplace_back(text, patterns);
  }
  return filters;
}

class FirstMapFiles : public program::NewMapFixture {
 protected:
  FirstMapFiles() : NewMapFixture("first-map-files") {}

  // Answers the next file dialog with a name typed into its name field and
  // a type (from 1) picked in its type list; keeps what the dialog listed.
  void AnswerFileDialog(const std::string& name, int type, Filters* listed) {
    m_driver.AnswerNext(Prompt::FileDialog, [name, type, listed](HWND host, const CString&) -> INT_PTR {
      if (listed != nullptr) *listed = FiltersOf(host);
      if (name.empty()) return IDCANCEL;
      SetDlgItemText(host, kFileDialogNameField, name.c_str());
      if (type > 0) FileDialogSelectType(host, type);
      return IDOK;
    });
  }
  void Command(UINT id) {
    m_frame->SendMessage(WM_COMMAND, id);
    m_driver.Pump();
  }
  std::string InFiles(const std::string& name) const { return (m_session.Files() / name).string(); }

};

TEST_F(FirstMapFiles, SaveAsListsTheDocumentTypesAndAddsTheChosenTypesExtension) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Filters listed;
  AnswerFileDialog(InFiles("map1"), 0, &listed);
  Command(ID_FILE_SAVE_AS);
  const Filters types = {{"Plexar Files (*.pxd)", "*.pxd"},
                         {"Plexar Template Files (*.pxt)", "*.pxt"},
                         {"Plexar Workspace Files (*.pxw)", "*.pxw"},
                         {"Windows Bitmap (*.bmp)", "*.bmp"},
                         {"JPEG Files (*.jpg)", "*.jpg"},
                         {"GIF Files (*.gif)", "*.gif"},
                         {"PNG Files (*.png)", "*.png"},
                         {"Enhanced Metafiles (*.emf)", "*.emf"},
                         {"Encapsulated PostScript file (*.eps)", "*.eps"},
                         {"TIFF Files (*.tif, *.tiff)", "*.tif; *tiff"},
                         {"TARGA Files (*.tga)", "*.tga"},
                         {"Portable document format (*.pdf)", "*.pdf"},
                         {"PowerPoint Files (*.ppt)", "*.ppt"},
                         {"HTML Documents (*.html)", "*.html"},
                         {"Text Outlines (*.txt)", "*.txt"},
                         {"RTF Outlines (*.rtf)", "*.rtf"},
                         {"HTML Outlines (*.html)", "*.html"}};
  EXPECT_EQ(listed, types);
  EXPECT_TRUE(std::filesystem::exists(InFiles("map1.pxd")));
  EXPECT_FALSE(std::filesystem::exists(InFiles("map1")));
  EXPECT_EQ(m_document->GetPathName(), CString(InFiles("map1.pxd").c_str()));
  EXPECT_FALSE(m_document->IsModified());

  // The template type writes a template under its own extension, and the
  // map keeps its file.
  AnswerFileDialog(InFiles("plan"), 2, nullptr);
  Command(ID_FILE_SAVE_AS);
  EXPECT_TRUE(std::filesystem::exists(InFiles("plan.pxt")));
  EXPECT_EQ(m_document->GetPathName(), CString(InFiles("map1.pxd").c_str()));

  // A name ending in ".pxx" exports the map through the XML writer, which
  // start-up registered; the map keeps its file.
  AnswerFileDialog(InFiles("plan.pxx"), 1, nullptr);
  Command(ID_FILE_SAVE_AS);
  ASSERT_TRUE(std::filesystem::exists(InFiles("plan.pxx")));
  EXPECT_GT(std::filesystem::file_size(InFiles("plan.pxx")), 0u);
  EXPECT_EQ(m_document->GetPathName(), CString(InFiles("map1.pxd").c_str()));

  // File > Open's first type lists the map.
  Filters opened;
  AnswerFileDialog("", 0, &opened);
  Command(ID_FILE_OPEN);
  ASSERT_FALSE(opened.empty());
  EXPECT_NE(opened.front().second.find("*.pxd"), std::string::npos) << opened.front().second;
}

// The picture types of Save As go through the picture export that start-up
// registered: Picture Properties opens, and OK writes a PNG file.
TEST_F(FirstMapFiles, SaveAsAPictureWritesItThroughPictureProperties) {
  ASSERT_NO_FATAL_FAILURE(Start());
  AnswerFileDialog(InFiles("plan.png"), 7, nullptr);
  CString asked;
  m_driver.AnswerNext(Prompt::ModalDialog, [&asked](HWND, const CString& what) -> INT_PTR {
    asked = what;
    return IDOK;
  });
  Command(ID_FILE_SAVE_AS);
  EXPECT_EQ(asked, CString("Picture Properties"));
  std::FILE* file = std::fopen(InFiles("plan.png").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char signature[8] = {};
  EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
  std::fclose(file);
  EXPECT_EQ(signature[1], 'P');
  EXPECT_EQ(signature[2], 'N');
  EXPECT_EQ(signature[3], 'G');
  EXPECT_TRUE(m_document->GetPathName().IsEmpty());
}

TEST_F(FirstMapFiles, SaveOfANewMapAsksForAMapName) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Filters listed;
  AnswerFileDialog(InFiles("first"), 0, &listed);
  Command(ID_FILE_SAVE);
  EXPECT_EQ(listed, (Filters{{"Plexar Files (*.pxd)", "*.pxd"}}));
  EXPECT_TRUE(std::filesystem::exists(InFiles("first.pxd")));
  EXPECT_EQ(m_document->GetPathName(), CString(InFiles("first.pxd").c_str()));
}

TEST_F(FirstMapFiles, PageSetupRunsThePrinterSetup) {
  ASSERT_NO_FATAL_FAILURE(Start());
  AFX_CMDHANDLERINFO handler{};
  EXPECT_TRUE(m_frame->OnCmdMsg(ID_FILE_PRINT_SETUP, CN_COMMAND, nullptr, &handler)) << "the menu item is greyed";
  CString asked;
  m_driver.AnswerNext(Prompt::ModalDialog, [&asked](HWND, const CString& what) -> INT_PTR {
    asked = what;
    return IDCANCEL;
  });
  Command(ID_FILE_PRINT_SETUP);
  EXPECT_EQ(asked, CString("Print Setup"));
}

// Page Setup opens on the sheet the map prints on: a landscape map shows a
// landscape sheet even when the printer's default is portrait, and a
// cancel leaves the map's orientation, so it still prints onto landscape
// sheets.
TEST_F(FirstMapFiles, PageSetupOpensOnTheMapsOrientationAndACancelKeepsIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(m_document->m_Drawing.IsLandscape());
  ASSERT_EQ(m_document->GetOrientation(), 2);
  DEVMODE mode{};
  ASSERT_TRUE(GetPrinterDefaults(kPdfPrinterName, &mode));
  ASSERT_EQ(mode.dmOrientation, DMORIENT_PORTRAIT);
  m_app->SelectPrinter(CreateDevNamesHandle(kPdfPrinterDriver, kPdfPrinterName, "FILE:", true),
                       CreateDevModeHandle(mode));
  m_app->UpdatePrinterMetrics(FALSE);
  m_document->SetOrientation(2);
  int shown = 0;
  m_driver.AnswerNext(Prompt::ModalDialog, [this, &shown](HWND, const CString&) -> INT_PTR {
    shown = m_app->GetPrinterMetrics().orientation;
    return IDCANCEL;
  });
  Command(ID_FILE_PRINT_SETUP);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(m_document->GetOrientation(), 2);
}

// pdfinfo's value of a field ("Pages", "Page size"), empty when the program
// is missing or the field is not there.
std::string PdfInfo(const std::string& path, const std::string& field) {
  const std::string command = "pdfinfo '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string value;
  char line[512];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    const std::string text = line;
    if (text.rfind(field + ":", 0) != 0) continue;
    value = text.substr(field.size() + 1);
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of("\n ") + 1);
  }
  pclose(pipe);
  return value;
}

TEST_F(FirstMapFiles, LandscapeMapPrintsOntoOneLandscapeSheet) {
  if (system("command -v pdfinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdfinfo is not installed";
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(m_document->m_Drawing.IsLandscape()) << "the new map's page is landscape";
  DEVMODE mode{};
  ASSERT_TRUE(GetPrinterDefaults(kPdfPrinterName, &mode));
  m_app->SelectPrinter(CreateDevNamesHandle(kPdfPrinterDriver, kPdfPrinterName, "FILE:", true),
                       CreateDevModeHandle(mode));

  m_driver.AnswerNext(Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return IDOK; });
  const std::string pdf = InFiles("map.pdf");
  AnswerFileDialog(pdf, 0, nullptr);
  m_view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  m_driver.Pump();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
  const std::string size = PdfInfo(pdf, "Page size");
  double width = 0;
  double height = 0;
  ASSERT_EQ(std::sscanf(size.c_str(), "%lf x %lf", &width, &height), 2) << size;
  EXPECT_GT(width, height) << size;
}

}  // namespace
