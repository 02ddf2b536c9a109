// tessivo-samples: writes the maps of the program folder's "Samples" at
// build time. The program itself runs, offscreen and with a profile of its
// own: each map is a new blank map (File New) whose view makes its central
// theme and builds the topics from an indented outline, as the outline
// import does, and the document's own save writes it; so the samples are
// what a user would get, in the file format of this very build.
//   tessivo-samples PROGRAM_FOLDER OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/AppInfo.h"
#include "platform/base/Paths.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "view/mapview/CPlexarView.h"

namespace {

struct Sample {
  const char* file;
  // Lines of the outline; leading tabs give the level, ">>Note: " lines
  // are the note of the topic above.
  std::vector<const char*> lines;
};

const Sample kSamples[] = {
    {"Getting Started",
     {
         "Welcome",
         "\tAdd topics",
         "\t\tEnter adds a topic beside the selected one",
         "\t\tShift+Enter adds a subtopic below it",
         "\t\t>>Note: Start typing to give the new topic its text; Enter keeps it.",
         "\tArrange",
         "\t\tDrag a topic to move it",
         "\t\tThe Map Management bar arranges the whole map",
         "\tFormat",
         "\t\tMap styles",
         "\t\tFonts and colours",
         "\tShare",
         "\t\tPrint or export a picture",
         "\t\tExport an outline",
         "\tHelp",
         "\t\tF1 opens the help",
     }},
    {"Project Plan",
     {
         "Project",
         "\tGoals",
         "\t\tWhat must be true at the end",
         "\t\tHow we know",
         "\tPeople",
         "\t\tOwner",
         "\t\tReviewers",
         "\tSchedule",
         "\t\tStart",
         "\t\tMilestones",
         "\t\t\tFirst draft",
         "\t\t\tReview",
         "\t\tDelivery",
         "\tRisks",
         "\t\tTime",
         "\t\tCost",
         "\t\t>>Note: List each risk with the step that lowers it.",
     }},
};

// The program with a script: at its first idle turn it makes the samples,
// then leaves through App Exit as a user would.
class CSampleWriter : public CPlexarApp {
 public:
  explicit CSampleWriter(std::filesystem::path output) : m_output(std::move(output)) {}

  BOOL OnIdle(LONG count) override {
    const BOOL more = CPlexarApp::OnIdle(count);
    if (count > 0 || m_done) return more;
    m_done = true;
    m_ok = WriteSamples();
    if (CMainFrame* frame = GetMainFrame()) frame->PostMessage(WM_COMMAND, ID_APP_EXIT);
    return more;
  }

  bool Succeeded() const { return m_ok; }

 private:
  bool WriteSamples() {
    CMainFrame* frame = GetMainFrame();
    if (frame == nullptr) return Fail("no main window");
    for (const Sample& sample : kSamples) {
      const size_t before = GetOpenDocuments().size();
      frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
      if (GetOpenDocuments().size() != before + 1) return Fail("File New made no map");
      CPlexarDoc* document = GetOpenDocuments().back();
      POSITION position = document->GetFirstViewPosition();
      auto* view = position != nullptr ? dynamic_cast<CPlexarView*>(document->GetNextView(position)) : nullptr;
      if (view == nullptr || view->FindOrMakeCentralTheme(TRUE) == nullptr) return Fail("no central theme");
      // The outline as the import reads it: lines end in CR.
      CString outline;
      for (size_t i = 0; i < sample.lines.size(); ++i) outline += CString(i > 0 ? "\r" : "") + sample.lines[i];
      view->BuildMapFromIndentedText(outline);
      CMapObject* theme = document->FindCentralTheme();
      if (theme == nullptr || theme->m_Children.GetSize() == 0) return Fail(std::string("no topics in ") + sample.file);
      const std::filesystem::path map = m_output / (std::string(sample.file) + ".pxd");
      if (!document->OnSaveDocument(PathFromNative(map.string()))) return Fail("cannot save " + map.string());
      document->SetModifiedFlag(FALSE);
    }
    return true;
  }

  bool Fail(const std::string& message) {
    std::cerr << "tessivo-samples: " << message << "\n";
    return false;
  }

  std::filesystem::path m_output;
  bool m_done = false;
  bool m_ok = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tessivo-samples PROGRAM_FOLDER OUTPUT_FOLDER\n";
    return 2;
  }
  const std::filesystem::path program = std::filesystem::absolute(argv[1]);
  const std::filesystem::path output = std::filesystem::absolute(argv[2]);
  std::error_code error;
  std::filesystem::create_directories(output, error);
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("tessivo-samples-" + std::to_string(::getpid()));
  std::filesystem::remove_all(work, error);
  std::filesystem::create_directories(work, error);
  // A profile of its own: no start dialog to wait for a person.
  const std::filesystem::path config = work / "config";
  std::filesystem::create_directories(config / "tessivo", error);
  std::ofstream(config / "tessivo" / "registry.txt")
      << "[HKEY_CURRENT_USER\\Software\\Brightfold\\Tessivo\\Default values]\n\"ShowStartDlg\"=dword:00000000\n";
  const std::filesystem::path runtime = work / "runtime";
  std::filesystem::create_directories(runtime, error);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, error);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // The desktop entries a start writes stay in the scratch folder too.
  setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  AfxSetModuleFolderForTesting(program.c_str());

  int code = 1;
  {
    CSampleWriter app(output);
    const char* arguments[] = {"tessivo"};
    code = AfxWinMain(1, arguments);
    if (!app.Succeeded()) code = 1;
  }
  std::filesystem::remove_all(work, error);
  return code;
}
