// Fuzz target: bytes read as a ".pxx" XML document through the parser, the
// reader frame and the document builders, into a document of its own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/controls/PlexarApplication.h"
#include "document/CPlexarDoc.h"
#include "platform/base/IPrompt.h"
#include "xml/reader/CXmlImportBuilder.h"
#include "xml/reader/XmlParserBinding.h"
#include "xml/writer/CXmlOutputStream.h"

namespace {

// Writes the input to a file in a fresh folder, parses it into a document, and removes the file
// and any logs again. The import state carries this application to the builder, which can ask it
// for a new document; the application owns the documents it hands out.
class CFuzzApplication : public IPlexarApplication {
 public:
  CDocument* OpenFileByType(LPCTSTR, LPCTSTR, BOOL) override { return nullptr; }
  BOOL CheckBrowser() override { return FALSE; }
  void OpenHelpFile(const CString&) override {}
  void AddFrame(CFrameWnd*) override {}
  void RemoveFrame(CFrameWnd*) override {}
  CApplicationFlags& GetApplicationFlags() override { return flags; }
  CDocument* NewFromStartTemplate() override {
    documents.push_back(std::make_unique<CPlexarDoc>());
    // The vector owns the document, so it must not also delete itself.
    documents.back()->m_bAutoDelete = FALSE;
    documents.back()->CreateDefaultPage();
    return documents.back().get();
  }
  CApplicationFlags flags;
  std::vector<std::unique_ptr<CPlexarDoc>> documents;
};

// Answers every question with No, so no template outside the file's folder
// is ever opened.
class CFuzzPrompt : public IPrompt {
 public:
  int ShowMessage(const CString&, const CString&, UINT) override { return 7; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  static CFuzzPrompt prompt;
  SetPrompt(&prompt);
  char folder[] = "/tmp/xmlfuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 0;
  const std::string path = std::string(folder) + "/input.pxx";
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  XmlParseLog().SetFolder(folder);
  {
    // The application is declared first and so destroyed last, after the frame, builder and state
    // that refer to it or its documents.
    CFuzzApplication application;
    CXmlImportState state;
    state.application = &application;
    state.importPath = path;
    CXmlImportBuilder builder(state);
    CXmlReaderFrame frame(builder, state.statistics);
    // The frame is constructed over the builder, so the builder can learn of the frame only
    // afterwards.
    builder.SetFrame(&frame);
    InitXmlSaxTable();
    ParseXmlFile(frame, path.c_str());
    if (XmlParseLog().IsOpen()) XmlParseLog().CloseLog();
    // The parser binding must be released after every parse, malformed input included.
    if (XmlParserBound()) std::abort();
  }
  XmlParseLog().SetFolder(std::string());
  std::remove(path.c_str());
  std::remove((std::string(folder) + "/_xmlparse.log").c_str());
  // rmdir removes only an empty folder, so each log name from 0xmlparse.log to 9xmlparse.log is
  // tried.
  for (char name = '0'; name <= '9'; ++name) {
    std::string other = std::string(folder) + "/" + name + "xmlparse.log";
    std::remove(other.c_str());
  }
  rmdir(folder);
  SetPrompt(nullptr);
  return 0;
}
