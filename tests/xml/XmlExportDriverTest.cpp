// The XML export from the command to the closed file: the dialogs, the
// refusals, and failures that leave the previous file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "document/XmlExport.h"
#include "objects/picture/CRasterPictureObject.h"
#include "platform/shell/Resources.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/xml/XmlWriterFixture.h"
#include "xml/writer/CXmlExportWriter.h"

namespace {

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the export usable for one test: it installs the writer and the resource tables, scripts
// the dialogs and message boxes, and provides a folder of its own. The destructor undoes the
// global settings.
class XmlExportDriverTest : public XmlWriterTest {
 protected:
  XmlExportDriverTest() {
    char pattern[] = "/tmp/xmlexport-XXXXXX";
    m_Folder = mkdtemp(pattern);
    // The registration holds a pointer to a member of this fixture. The previous writer is kept so
    // the destructor can put it back before m_Writer is destroyed.
    m_Previous = SetXmlDocumentWriter(&m_Writer);
    AfxSetResourceTables(&TessivoResourceTables());
  }
  ~XmlExportDriverTest() override {
    SetXmlDocumentWriter(m_Previous);
    AfxSetResourceTables(nullptr);
    std::system(("rm -rf " + externaltools::Quote(m_Folder)).c_str());
  }
  std::string File(const std::string& name) const { return m_Folder + "/" + name; }
  std::string Listing() const { return externaltools::Run("ls -A " + externaltools::Quote(m_Folder)); }

  // The next file dialog: what it proposed, then name typed and button.
  void AnswerDialog(const std::string& name, INT_PTR button) {
    // Each call queues one answer, so a test that expects the dialog twice calls this twice, in
    // order. The name and button are captured by value because the handler runs after this
    // function has returned.
    m_Driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [this, name, button](HWND dialog, const CString&) -> INT_PTR {
      char proposed[300] = {};
      // The proposal is read before the name is typed over it, so tests can check what the dialog
      // offered.
      GetDlgItemText(dialog, kFileDialogNameField, proposed, sizeof proposed);
      m_Proposals.push_back(proposed);
      // An empty name leaves the proposal in the field.
      if (!name.empty()) SetDlgItemText(dialog, kFileDialogNameField, name.c_str());
      return button;
    });
  }

  // A page with a shape and a picture, so the file holds every table.
  void FillDocument() {
    CMapPage* page = AddPage("Page-1");
    auto* shape = Add<CShapeObject>(page, 1);
    shape->m_TextBlock->TheText.SetText("Topic");
    AddRun(shape, 5, 0);
    const std::uint32_t pixels[1] = {0x123456};
    Add<CRasterPictureObject>(page, 2)->m_Bitmap = MakeTestBitmap(1, 1, pixels);
    AddPage("Page-2");
  }

  UiTestDriver m_Driver;
  prompt_support::ScriptedPrompt m_Prompt{IDOK};
  CXmlExportWriter m_Writer;
  IXmlDocumentWriter* m_Previous = nullptr;
  std::vector<std::string> m_Proposals;
  std::string m_Folder;
};

}  // namespace

TEST_F(XmlExportDriverTest, WithoutAPathTheScopeProposesUntitledAndCancelWritesNothing) {
  // Counted before and after, so a path that leaves the wait cursor on is noticed, on cancel as
  // well as on success.
  const int cursors = AfxGetWaitCursorCount();
  AnswerDialog("", IDCANCEL);
  CXMLArch scope;
  // A null path asks for a file name through the dialog. Cancelling returns FALSE and does not
  // throw.
  EXPECT_FALSE(scope.ExportXmlDocument(m_Document.get(), nullptr));
  ASSERT_EQ(m_Proposals.size(), 1u);
  EXPECT_EQ(m_Proposals[0], "untitled.pxx");
  EXPECT_EQ(AfxGetWaitCursorCount(), cursors);

  AnswerDialog(File("chosen.pxx"), IDOK);
  EXPECT_TRUE(scope.ExportXmlDocument(m_Document.get(), nullptr));
  // The folder holds nothing but this file, so the cancelled attempt before it wrote nothing there
  // either.
  EXPECT_EQ(Listing(), "chosen.pxx\n");
  EXPECT_EQ(AfxGetWaitCursorCount(), cursors);
}

TEST_F(XmlExportDriverTest, TheCommandAppendsTheExtensionAndWritesAValidFile) {
  FillDocument();
  AnswerDialog(File("map"), IDOK);
  m_Document->OnExportXml();
  EXPECT_TRUE(m_Prompt.texts.empty());
  const std::string path = File("map.pxx");
  ASSERT_EQ(Listing(), "map.pxx\n");
  const std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(bytes.rfind("<?xml version='1.0' encoding='utf-8' ?>\r\n\r\n<PlexarDocument Version='101'>\r\n", 0), 0u);

  // A second export writes the same file again, root at column 0.
  ASSERT_TRUE(m_Document->ExportXml(File("again.PXX").c_str()));
  // Equal bytes mean that the first export left nothing behind in the writer, such as an
  // indentation level. The upper-case extension is accepted as it stands, without a second one
  // being added.
  EXPECT_EQ(ReadFileBytes(File("again.PXX")), bytes);

  if (externaltools::Have("xmllint")) {
    int status = -1;
    externaltools::Run("xmllint --noout " + externaltools::Quote(path) + " 2>&1", &status);
    // The tool runs again only when the check fails, to put its messages into the report.
    EXPECT_EQ(status, 0) << externaltools::Run("xmllint --noout " + externaltools::Quote(path) + " 2>&1");
  }
  const std::string python = externaltools::PythonWith("xml.etree.ElementTree");
  if (!python.empty()) {
    const std::string counts = externaltools::Run(
        python + " -c \"import sys, xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot(); "
                 "print(len(r.findall('Pages/Page')), len(r.findall('Pages/Page/Shapes/Shape')), "
                 "len(r.findall('Resources/ResData')), r.find('Pages/Page/Shapes/Shape/Text/TheText').text)\" " +
        externaltools::Quote(path));
    // Two pages, two shapes since the picture counts as one, a single resource for the bitmap, and
    // the text of the first shape.
    EXPECT_EQ(counts, "2 2 1 Topic\n");
  }
}

TEST_F(XmlExportDriverTest, AReadOnlyTargetIsRefusedAndTheDialogComesBack) {
  const std::string locked = File("locked.pxx");
  std::ofstream(locked) << "old";
  chmod(locked.c_str(), 0444);
  // For root, access reports success in spite of mode 0444. That case is not skipped, so the
  // refusal is expected there too.
  if (access(locked.c_str(), W_OK) == 0 && geteuid() != 0) GTEST_SKIP() << "cannot make a read-only file here";
  AnswerDialog(locked, IDOK);
  // The refusal opens the dialog again, so a second answer must be waiting; cancelling it ends the
  // export.
  AnswerDialog("", IDCANCEL);
  EXPECT_FALSE(m_Document->ExportXml(nullptr));
  ASSERT_EQ(m_Prompt.texts.size(), 1u);
  EXPECT_EQ(m_Prompt.texts[0], "The File " + locked + " is read only.");
  EXPECT_EQ(m_Prompt.captions[0], "Save As");
  EXPECT_EQ(m_Proposals.size(), 2u);
  EXPECT_EQ(ReadFileBytes(locked), "old");
}

TEST_F(XmlExportDriverTest, AMissingFolderIsAProblemAndLeavesNoFile) {
  const int cursors = AfxGetWaitCursorCount();
  // The document's own method turns the failure into a message and FALSE, whereas the scope called
  // directly at the end of this test lets ErrOpenFile through to its caller.
  EXPECT_FALSE(m_Document->ExportXml(File("missing/map.pxx").c_str()));
  ASSERT_EQ(m_Prompt.texts.size(), 1u);
  EXPECT_EQ(m_Prompt.texts[0], "Problem in export!");
  EXPECT_EQ(m_Prompt.types[0] & 0xF0u, 0x10u);  // the stop icon
  EXPECT_EQ(Listing(), "");
  EXPECT_EQ(AfxGetWaitCursorCount(), cursors);
  CXMLArch scope;
  EXPECT_THROW(scope.ExportXmlDocument(m_Document.get(), File("missing/map.pxx").c_str()), ErrOpenFile);
}

TEST_F(XmlExportDriverTest, AWriteFailureInTheMiddleKeepsThePreviousFile) {
  FillDocument();
  // Enough text that the file outgrows the limit after its first writes.
  for (int i = 0; i < 200; ++i) Add<CShapeObject>(Drawing().GetPage(0), 10 + i);
  const std::string path = File("map.pxx");
  // The old content has a known size and pattern, so a truncated or partly overwritten file would
  // be detected.
  const std::string previous(5000, 'p');
  std::ofstream(path, std::ios::binary) << previous;

  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Writing past the file size limit raises SIGXFSZ, which ends the process by default. While it
  // is ignored, the write fails with an error that the export has to handle.
  void (*savedSignal)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit lowered = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  lowered.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &lowered);
  const int cursors = AfxGetWaitCursorCount();
  const BOOL written = m_Document->ExportXml(path.c_str());
  // The limit and the signal handler apply to the whole process, so both are restored before the
  // checks, whose failure could otherwise leave the test early with them still changed.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedSignal);

  EXPECT_FALSE(written);
  ASSERT_EQ(m_Prompt.texts.size(), 1u);
  EXPECT_EQ(m_Prompt.texts[0], "Problem in export!");
  EXPECT_EQ(ReadFileBytes(path), previous);
  // The partly written output must be gone too, not just kept away from the target name.
  EXPECT_EQ(Listing(), "map.pxx\n");
  EXPECT_EQ(AfxGetWaitCursorCount(), cursors);
}
