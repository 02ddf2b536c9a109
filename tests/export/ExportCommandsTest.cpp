// The export commands over a map window with scripted dialogs: which writer
// a name reaches, what the option dialogs open with and hand on, what they
// remember for the next export, the picture presets, and the drawing
// exports of a document without a map view.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "document/CPlexarDoc.h"
#include "document/CVectorExportOptions.h"
#include "export/pictures/CPicturePropDialog.h"
#include "export/pictures/CVectorPropDialogs.h"
#include "export/pictures/ExportCommands.h"
#include "platform/base/Paths.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "resources/resource.h"
#include "tests/export/PictureExportSupport.h"
#include "tests/support/ScriptedDialog.h"

namespace {

using picture_export::PictureExportFixture;

// Picture writers that record what they were asked to write.
struct RecordingWriters : CPictureExportServices {
  struct Call {
    std::string writer;
    std::string file;
    int mode = -1;
    int width = 0;
    int height = 0;
    int originalSize = -1;
    int bitCount = 0;
    double zoom = 0;
    int quality = 0;
    std::string description;
    CVectorExportOptions vector;
    std::vector<int> pages;
  };
  BOOL ExportBmp(CPlexarDoc&, const CString& path, CPictureExportRequest& request) override {
    return Record("bmp", path, &request);
  }
  BOOL ExportJpeg(CPlexarDoc&, const CString& path, CPictureExportRequest& request, int quality) override {
    Record("jpeg", path, &request);
    calls.back().quality = quality;
    return TRUE;
  }
  BOOL ExportGif(CPlexarDoc&, const CString& path, CPictureExportRequest& request, IProgressStepper*,
                 const COLORREF*) override {
    return Record("gif", path, &request);
  }
  BOOL ExportPng(CPlexarDoc&, const CString& path, CPictureExportRequest& request) override {
    return Record("png", path, &request);
  }
  BOOL ExportTiff(CPlexarDoc&, const CString& path, CPictureExportRequest& request) override {
    return Record("tiff", path, &request);
  }
  BOOL ExportTga(CPlexarDoc&, const CString& path, CPictureExportRequest& request) override {
    return Record("tga", path, &request);
  }
  BOOL ExportEmf(CPlexarDoc&, const CString& path, const CString& description,
                 CPictureExportRequest& request) override {
    Record("emf", path, &request);
    calls.back().description = static_cast<const char*>(description);
    return TRUE;
  }
  BOOL ExportHtml(CPlexarDoc&, LPCTSTR path) override { return Record("html", path, nullptr); }
  void ExportEps(CPlexarDoc&, const CString& path, const CVectorExportOptions& options) override {
    RecordVector("eps", path, options);
  }
  void ExportPdfFile(CPlexarDoc&, const CString& path, const CVectorExportOptions& options) override {
    RecordVector("pdf", path, options);
  }
  BOOL Record(const char* writer, const CString& path, const CPictureExportRequest* request) {
    Call call;
    call.writer = writer;
    call.file = static_cast<const char*>(PathFileName(path));
    if (request != nullptr) {
      call.mode = request->m_Mode;
      call.width = request->m_Width;
      call.height = request->m_Height;
      call.originalSize = request->m_OriginalSize;
      call.bitCount = request->m_BitCount;
      call.zoom = request->m_Zoom;
    }
    calls.push_back(call);
    return TRUE;
  }
  void RecordVector(const char* writer, const CString& path, const CVectorExportOptions& options) {
    Record(writer, path, nullptr);
    calls.back().vector = options;
    calls.back().vector.pageIndexes = nullptr;
    for (int i = 0; i < options.pageCount; ++i) calls.back().pages.push_back(options.pageIndexes[i]);
  }
  std::vector<Call> calls;
};

// Picture Properties takes its view at construction, so it gets a script
// of its own in place of CScriptedDialog.
class ScriptedPictureDialog : public CPicturePropDialog {
 public:
  using Script = std::function<INT_PTR(CPicturePropDialog&)>;
  explicit ScriptedPictureDialog(Script script) : CPicturePropDialog(nullptr), m_script(std::move(script)) {}
  INT_PTR DoModal() override { return m_script(*this); }

 private:
  Script m_script;
};

class ExportCommandsFixture : public PictureExportFixture {
 protected:
  void SetUp() override {
    PictureExportFixture::SetUp();
    if (HasFatalFailure()) return;
    SetExportServices(&m_writers);
    ResetPictureExportSettingsForTesting();
  }
  void TearDown() override {
    CDialogFactory<CPicturePropDialog>::SetMake(nullptr);
    ScriptDialog<CEpsPropDialog>(nullptr);
    ScriptDialog<CPdfPropDialog>(nullptr);
    ResetPictureExportSettingsForTesting();
    PictureExportFixture::TearDown();
  }
  // The Picture dialog as the command filled it, each time it opens; the
  // script's change is applied before OK.
  void AnswerPictureDialogs(std::function<void(CPicturePropDialog&)> change, INT_PTR button = IDOK) {
    ScriptedPictureDialog::Script script = [this, change, button](CPicturePropDialog& dialog) -> INT_PTR {
      m_opened.push_back({dialog.m_ObjectsMode, dialog.m_Width, dialog.m_Height, dialog.m_OriginalSize,
                          dialog.m_UseZoom, dialog.m_BitCount, dialog.m_Quality, dialog.m_ShowPreview,
                          dialog.m_FormatCode, dialog.m_pPage == Page()});
      if (change) change(dialog);
      return button;
    };
    CDialogFactory<CPicturePropDialog>::SetMake(
        [script]() -> std::unique_ptr<CPicturePropDialog> { return std::make_unique<ScriptedPictureDialog>(script); });
  }
  struct Opened {
    int mode, width, height, originalSize, useZoom, bitCount, quality, showPreview, formatCode;
    bool currentPage;
  };

  RecordingWriters m_writers;
  std::vector<Opened> m_opened;
};

class ExportPicture : public ExportCommandsFixture {};
class ExportVectorCommands : public ExportCommandsFixture {};

// The first export opens with the start values (all objects, as nothing
// is selected); what OK gives becomes the next export's values, each
// format taking the depth and quality that are its own.
TEST_F(ExportPicture, FirstExportOpensWithTheDefaultsAndTheAnswersAreRemembered) {
  AnswerPictureDialogs([](CPicturePropDialog& dialog) {
    dialog.m_Width = 320;
    dialog.m_Height = 240;
    dialog.m_OriginalSize = 0;
    dialog.m_UseZoom = 0;
    dialog.m_ShowPreview = 0;
    if (dialog.m_FormatCode == CPicturePropDialog::kFormatBmpPng) dialog.m_BitCount = 8;
    if (dialog.m_FormatCode == CPicturePropDialog::kFormatJpeg) dialog.m_Quality = 40;
  });
  for (const char* name : {"one.png", "two.jpg", "three.gif", "four.emf", "five.tga", "six.jpg"})
    ASSERT_TRUE(m_document->ExportPicture(PathOf(name).c_str())) << name;

  ASSERT_EQ(m_opened.size(), 6u);
  const Opened& first = m_opened[0];
  EXPECT_EQ(first.mode, 1);
  EXPECT_EQ(first.width, 200);
  EXPECT_EQ(first.height, 200);
  EXPECT_EQ(first.originalSize, 1);
  EXPECT_EQ(first.useZoom, 1);
  EXPECT_EQ(first.bitCount, 24);
  EXPECT_EQ(first.showPreview, 1);
  EXPECT_EQ(first.formatCode, CPicturePropDialog::kFormatBmpPng);
  EXPECT_TRUE(first.currentPage);
  // The JPEG dialog: remembered size and switches, no depth, quality 75.
  const Opened& second = m_opened[1];
  EXPECT_EQ(second.width, 320);
  EXPECT_EQ(second.originalSize, 0);
  EXPECT_EQ(second.useZoom, 0);
  EXPECT_EQ(second.showPreview, 0);
  EXPECT_EQ(second.bitCount, 0);
  EXPECT_EQ(second.quality, 75);
  EXPECT_EQ(second.formatCode, CPicturePropDialog::kFormatJpeg);
  EXPECT_EQ(m_opened[2].formatCode, CPicturePropDialog::kFormatFixedDepth);
  EXPECT_EQ(m_opened[5].quality, 40);

  const struct {
    const char* writer;
    int bitCount;
  } expected[] = {{"png", 8}, {"jpeg", 24}, {"gif", 8}, {"emf", 8}, {"tga", 8}, {"jpeg", 24}};
  ASSERT_EQ(m_writers.calls.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const RecordingWriters::Call& call = m_writers.calls[i];
    EXPECT_EQ(call.writer, expected[i].writer);
    EXPECT_EQ(call.bitCount, expected[i].bitCount);
    EXPECT_EQ(call.width, 320);
    EXPECT_EQ(call.height, 240);
    EXPECT_EQ(call.originalSize, 0);
    EXPECT_DOUBLE_EQ(call.zoom, 1.0);
  }
  EXPECT_EQ(m_writers.calls[1].quality, 40);
  EXPECT_EQ(m_writers.calls[3].description, "Plexar-four.emf");
}

// With something selected the remembered selection mode is kept.
TEST_F(ExportPicture, TheSelectionModeIsKeptWhileSomethingIsSelected) {
  CShapeObject* box = AddBox(500, 400, 200, 100);
  m_view->AddToSelection(box, 1, 1);
  AnswerPictureDialogs(nullptr);
  ASSERT_TRUE(m_document->ExportPicture(PathOf("picture.bmp").c_str()));
  ASSERT_EQ(m_opened.size(), 1u);
  EXPECT_EQ(m_opened[0].mode, 2);
  ASSERT_EQ(m_writers.calls.size(), 1u);
  EXPECT_EQ(m_writers.calls[0].mode, 2);
}

// The upper-cased text after the last dot picks the writer; a name of no
// known type writes nothing.
TEST_F(ExportPicture, TheExtensionPicksTheWriter) {
  AnswerPictureDialogs(nullptr);
  const struct {
    const char* name;
    const char* writer;
  } cases[] = {{"a.tiff", "tiff"}, {"a.TIF", "tiff"}, {"a.JPG", "jpeg"}, {"a.Png", "png"},
               {"a.htm", "html"},  {"a.html", "html"}, {"a.dxf", ""},     {"noextension", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_writers.calls.clear();
    m_document->ExportPicture(PathOf(c.name).c_str());
    if (*c.writer == '\0') {
      EXPECT_TRUE(m_writers.calls.empty());
    } else {
      ASSERT_EQ(m_writers.calls.size(), 1u);
      EXPECT_EQ(m_writers.calls[0].writer, c.writer);
      EXPECT_EQ(m_writers.calls[0].file, c.name);
    }
  }
  EXPECT_TRUE(m_prompt.texts.empty());
}

// The presets open the Graphic File dialog on their entry; one past the
// eight entries shows the last. The entry chosen there is remembered.
TEST_F(ExportPicture, PresetsOpenTheGraphicFileDialogOnTheirEntry) {
  const struct {
    UINT id;
    DWORD shown;
  } cases[] = {{33354, 1}, {33355, 2}, {33356, 3}, {33357, 4}, {33358, 5}, {33360, 7}, {33361, 8}, {33362, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    DWORD shown = 0;
    m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&shown](HWND host, const CString&) -> INT_PTR {
      auto* dialog = dynamic_cast<CFileDialog*>(CWnd::FromHandlePermanent(GetDlgItem(host, 0)));
      if (dialog != nullptr) shown = dialog->m_ofn.nFilterIndex;
      return IDCANCEL;
    });
    m_document->OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr);
    m_driver.Pump();
    EXPECT_EQ(shown, c.shown);
  }
  EXPECT_TRUE(m_writers.calls.empty());

  AnswerPictureDialogs(nullptr);
  const std::string name = PathOf("chosen.png");
  m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [name](HWND host, const CString&) -> INT_PTR {
    SetDlgItemText(host, kFileDialogNameField, name.c_str());
    FileDialogSelectType(host, 4);
    return IDOK;
  });
  m_document->OnExportPicture();
  ASSERT_EQ(m_writers.calls.size(), 1u);
  EXPECT_EQ(m_writers.calls[0].writer, "png");
  EXPECT_EQ(RememberedPictureExportSettings().typeIndex, 4);
}

// EPS: the options of one page of the view, both pattern flags from the
// one box, and what OK gave offered the next time.
TEST_F(ExportVectorCommands, EpsHandsOnOnePageAndRemembersBothPatternFlags) {
  std::vector<std::vector<int>> opened;
  ScriptDialog<CEpsPropDialog>([&opened](CEpsPropDialog& dialog) -> INT_PTR {
    opened.push_back({dialog.m_ObjectsMode, dialog.m_AiPatternsShown, dialog.m_EmbedFonts, dialog.m_SelectionPresent});
    dialog.m_ObjectsMode = 1;
    dialog.m_AiPatternsShown = 1;
    dialog.m_AiPatterns[0] = dialog.m_AiPatterns[1] = 1;
    dialog.m_EmbedFonts = 1;
    return IDOK;
  });
  ASSERT_TRUE(m_document->ExportPicture(PathOf("map.eps").c_str()));
  ASSERT_TRUE(m_document->ExportPicture(PathOf("again.EPS").c_str()));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(opened[1], (std::vector<int>{1, 1, 1, 0}));
  ASSERT_EQ(m_writers.calls.size(), 2u);
  const RecordingWriters::Call& call = m_writers.calls[0];
  EXPECT_EQ(call.writer, "eps");
  EXPECT_EQ(call.file, "map.eps");
  EXPECT_EQ(call.vector.mode, 1);
  EXPECT_EQ(call.vector.background, 0xFFFFFFu);
  EXPECT_EQ(call.pages, std::vector<int>{m_view->GetPageIndex()});
  EXPECT_EQ(call.vector.option1, 1);
  EXPECT_EQ(call.vector.option2, 1);
  EXPECT_EQ(call.vector.option3, 1);
  EXPECT_EQ(call.vector.option4, 1);
}

// PDF: a remembered selection mode with nothing selected opens as the
// whole page; the pages chosen go to the driver in list order.
TEST_F(ExportVectorCommands, PdfWithoutASelectionOpensAsWholePage) {
  RememberedPictureExportSettings().pdfObjectsMode = 2;
  std::vector<std::vector<int>> opened;
  ScriptDialog<CPdfPropDialog>([&opened](CPdfPropDialog& dialog) -> INT_PTR {
    opened.push_back({dialog.m_ObjectsMode, dialog.m_SelectionPresent, static_cast<int>(dialog.m_PageNames.GetSize())});
    dialog.m_pSelectedPages[0] = 0;
    dialog.m_SelectedPageCount = 1;
    dialog.m_EmbedFonts = 1;
    return IDOK;
  });
  ASSERT_TRUE(m_document->ExportPdf(PathOf("map.pdf").c_str()));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (std::vector<int>{0, 0, m_document->m_Drawing.GetPageCount()}));
  ASSERT_EQ(m_writers.calls.size(), 1u);
  EXPECT_EQ(m_writers.calls[0].writer, "pdf");
  EXPECT_EQ(m_writers.calls[0].pages, std::vector<int>{0});
  EXPECT_EQ(m_writers.calls[0].vector.option1, 1);
  EXPECT_EQ(RememberedPictureExportSettings().pdfEmbedFonts, 1);
}

// A document shown only in outlines offers no drawing export, and one
// reached all the same (Save As to a picture) says the format is not
// available and writes nothing. Presentations and outlines without their
// writers say the same.
TEST_F(ExportVectorCommands, WithoutAMapViewOrAWriterTheFormatIsNotAvailable) {
  EnableRecorder withView;
  m_document->OnUpdateDrawingExport(&withView);
  EXPECT_TRUE(withView.enabled);

  CPlexarDoc outlineOnly;
  outlineOnly.m_bAutoDelete = FALSE;
  EnableRecorder withoutView;
  withoutView.enabled = TRUE;
  outlineOnly.OnUpdateDrawingExport(&withoutView);
  EXPECT_FALSE(withoutView.enabled);

  AnswerPictureDialogs(nullptr);
  EXPECT_FALSE(outlineOnly.ExportPicture(PathOf("x.png").c_str()));
  EXPECT_FALSE(outlineOnly.ExportPdf(PathOf("x.pdf").c_str()));
  EXPECT_FALSE(m_document->ExportPowerPoint(PathOf("x.ppt").c_str()));
  EXPECT_FALSE(m_services.ExportOutline(*m_document, 0, PathOf("x.txt").c_str()));
  EXPECT_TRUE(m_opened.empty());
  EXPECT_TRUE(m_writers.calls.empty());
  ASSERT_EQ(m_prompt.texts.size(), 4u);
  for (const std::string& text : m_prompt.texts) EXPECT_EQ(text.find("This file format is not available."), 0u) << text;
  for (const char* name : {"x.png", "x.pdf", "x.ppt", "x.txt"}) EXPECT_FALSE(Exists(PathOf(name))) << name;
}

}  // namespace
