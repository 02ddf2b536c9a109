// A small document program for the framework tests: a note document with
// its view and frame, resources for two document types, a temporary
// folder and an in-memory registry.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/menus/MenuApi.h"
#include "tests/platform/shell/ScopedRegistryStore.h"
#include "tests/platform/ui/FrameworkTexts.h"

namespace fw {

// Gives the framework tests a complete program in miniature, whose command handlers leave a trace
// instead of doing work. A command sent to a window travels through the message maps, and the
// handler that takes it appends a word to one shared log, which a test then compares with the
// order it expects. Documents also keep a live count, so a test can tell that closing really
// destroyed them. The test base class installs the string, menu and accelerator tables before a
// derived fixture loads a frame, and takes the window down before it removes them.
constexpr UINT kMainFrameId = 100;
constexpr UINT kNoteTypeId = 200;
constexpr UINT kSketchTypeId = 300;
constexpr UINT kViewCommand = 5000;
constexpr UINT kDocCommand = 5001;
constexpr UINT kFrameCommand = 5002;
constexpr UINT kAppCommand = 5003;
constexpr UINT kDisabledCommand = 5004;
constexpr UINT kSharedCommand = 5005;  // handled by the view and the frame
constexpr UINT kSketchCommand = 5100;
// Written ahead of the text when a note is stored and compared first when one is loaded, so a file
// of another kind is refused before its text is read.
constexpr int kNoteMagic = 0x45544F4E;

// Who handled what, in order.
inline std::vector<std::string>& Log() {
  // One log for the whole process; the FrameworkTest constructor empties it, so entries never
  // carry over into the next test.
  static std::vector<std::string> log;
  return log;
}

// Goes up in the CNoteDoc constructor and down in its destructor. Nothing resets it between tests,
// so a document left alive in one test would still be counted in the next.
inline int& LiveDocuments() {
  static int count = 0;
  return count;
}

class CNoteDoc : public CDocument {
  DECLARE_DYNCREATE(CNoteDoc)

 public:
  CNoteDoc() { ++LiveDocuments(); }
  ~CNoteDoc() override { --LiveDocuments(); }

  // Loading must read in the order storing wrote: the magic number, then the text. Both failures
  // leave as a CArchiveException, so the caller of Serialize has to handle them.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << kNoteMagic;
      // Thrown after the magic number has gone into the archive, so the failure strikes a save
      // that is already partly written.
      if (m_failWhileStoring) throw CArchiveException(CArchiveException::generic);
      ar << m_text;
    } else {
      int magic = 0;
      ar >> magic;
      if (magic != kNoteMagic) throw CArchiveException(CArchiveException::badSchema);
      ar >> m_text;
    }
  }
  void DeleteContents() override { m_text.Empty(); }

  CString m_text;
  bool m_failWhileStoring = false;

 protected:
  void OnDocCommand() { Log().push_back("doc"); }
  void OnSharedCommand() { Log().push_back("doc-shared"); }
  // Keeps the command's menu item disabled; OnDisabled logs a line so that a test can notice if
  // the command runs all the same.
  void OnUpdateDisabled(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }
  void OnDisabled() { Log().push_back("disabled ran"); }

  DECLARE_MESSAGE_MAP()
};

class CNoteView : public CView {
  DECLARE_DYNCREATE(CNoteView)

 public:
  void OnDraw(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    // A solid fill of the whole client area gives a known colour at any visible point of the view.
    dc->FillSolidRect(&client, RGB(0, 0, 255));
  }
  void OnInitialUpdate() override {
    ++m_initialUpdates;
    CView::OnInitialUpdate();
  }
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override {
    m_lastHint = hint;
    ++m_updates;
    CView::OnUpdate(sender, hint, hintObject);
  }

  int m_initialUpdates = 0;
  int m_updates = 0;
  // Starts at -1 so that a view that has not been updated differs from one updated with hint 0.
  LPARAM m_lastHint = -1;

 protected:
  void OnViewCommand() { Log().push_back("view"); }
  void OnSharedCommand() { Log().push_back("view-shared"); }

  DECLARE_MESSAGE_MAP()
};

class CNoteFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CNoteFrame)

 protected:
  void OnFrameCommand() { Log().push_back("frame"); }
  void OnSharedCommand() { Log().push_back("frame-shared"); }

  DECLARE_MESSAGE_MAP()
};

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("Test App") {}

 protected:
  void OnAppCommand() { Log().push_back("app"); }

  DECLARE_MESSAGE_MAP()
};

// Resources: titles and document strings of the main frame and the two
// document types, and a menu for each.
inline const ResourceTables& TestResources() {
  // The frame's and the types' strings, then the framework's texts, which a
  // program's string table carries.
  static const std::vector<ResourceString> strings = [] {
    // A document string holds seven fields separated by line breaks, among them the base of new
    // titles, the file filter and the extension. The sketch string begins with a line break
    // because its first field is empty; dropping that break would shift the later fields by one.
    std::vector<ResourceString> all = {
        {kMainFrameId, "Test App"},
        {kNoteTypeId, "Notes\nNote\nNote\nNote Files (*.tnt)\n.tnt\nTest.Note\nTest Note"},
        {kSketchTypeId, "\nSketch\nSketch\nSketch Files (*.tsk)\n.tsk\nTest.Sketch\nTest Sketch"},
    };
    all.insert(all.end(), std::begin(kFrameworkTexts), std::end(kFrameworkTexts));
    return all;
  }();
  // The menu tables refer to one another by pointer and carry their item counts by hand. They are
  // static so that the pointers stay valid, and adding an item means raising the count in the bar
  // that uses the array.
  static const ResourceMenuItem mainFile[] = {{MF_STRING, ID_FILE_NEW, "&New", nullptr, 0},
                                              {MF_STRING, ID_APP_EXIT, "E&xit", nullptr, 0}};
  static const ResourceMenuItem noteFile[] = {{MF_STRING, ID_FILE_SAVE, "&Save", nullptr, 0},
                                              {MF_STRING, ID_FILE_CLOSE, "&Close", nullptr, 0},
                                              {MF_STRING, ID_FILE_MRU_FIRST, "Recent File", nullptr, 0}};
  // The last item's ID, 5999, has no entry in the fixture's message maps, which gives tests a
  // command that none of these classes handles.
  static const ResourceMenuItem noteEdit[] = {{MF_STRING, kViewCommand, "&View", nullptr, 0},
                                              {MF_STRING, kDisabledCommand, "&Disabled", nullptr, 0},
                                              {MF_STRING, 5999, "&Nobody", nullptr, 0}};
  static const ResourceMenuItem sketchItems[] = {{MF_STRING, kSketchCommand, "&Sketch", nullptr, 0}};
  static const ResourceMenuItem window[] = {{MF_STRING, ID_WINDOW_CASCADE, "&Cascade", nullptr, 0},
                                            {MF_STRING, ID_WINDOW_TILE_HORZ, "&Tile", nullptr, 0}};
  static const ResourceMenuItem mainBar[] = {{MF_POPUP, 0, "&File", mainFile, 2},
                                             {MF_POPUP, 0, "&Window", window, 2}};
  static const ResourceMenuItem noteBar[] = {{MF_POPUP, 0, "&File", noteFile, 3},
                                             {MF_POPUP, 0, "&Edit", noteEdit, 3},
                                             {MF_POPUP, 0, "&Window", window, 2}};
  static const ResourceMenuItem sketchBar[] = {{MF_POPUP, 0, "&Sketch", sketchItems, 1},
                                               {MF_POPUP, 0, "&Window", window, 2}};
  static const ResourceMenu menus[] = {{kMainFrameId, mainBar, 2}, {kNoteTypeId, noteBar, 3},
                                       {kSketchTypeId, sketchBar, 2}};
  // Ctrl+E stands for kViewCommand while the note type's accelerators are in use.
  static const ACCEL noteKeys[] = {{FVIRTKEY | FCONTROL, 'E', static_cast<WORD>(kViewCommand)}};
  static const ResourceAccelerators accelerators[] = {{kNoteTypeId, noteKeys, 1}};
  static ResourceTables tables = [] {
    ResourceTables t;
    t.accelerators = accelerators;
    t.acceleratorCount = 1;
    // Points into the static vector above, which is not changed after it is built; growing it
    // later could move the strings and leave this pointer dangling.
    t.strings = strings.data();
    t.stringCount = strings.size();
    t.menus = menus;
    t.menuCount = 3;
    return t;
  }();
  return tables;
}

// The texts of a popup's items and whether each is grayed.
inline std::vector<std::string> MenuTexts(HMENU popup) {
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(popup); ++i) {
    char buffer[128] = {};
    // Reads by position because a separator has no useful ID; it comes back as an empty string.
    // Texts longer than 127 characters are cut to fit the buffer.
    GetMenuString(popup, static_cast<UINT>(i), buffer, sizeof buffer, MF_BYPOSITION);
    texts.emplace_back(buffer);
  }
  return texts;
}

class FrameworkTest : public ::testing::Test {
 protected:
  FrameworkTest() {
    AfxSetResourceTables(&TestResources());
    Log().clear();
    char pattern[] = "/tmp/fwtestXXXXXX";
    // mkdtemp replaces the X characters in place, which is why the pattern is a writable array. If
    // it fails, m_folder stays empty and the destructor removes nothing.
    if (mkdtemp(pattern)) m_folder = pattern;
  }
  ~FrameworkTest() override {
    // The window goes first, while m_app and the resource tables still exist. The IsWindow test
    // skips a window whose handle is already gone.
    if (CWnd* main = m_app.m_pMainWnd; main && IsWindow(main->GetSafeHwnd())) main->DestroyWindow();
    m_app.m_pMainWnd = nullptr;
    AfxSetResourceTables(nullptr);
    std::error_code ignored;
    // The error_code form reports a failed removal without throwing, which would end the process
    // if it escaped a destructor.
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
  }

  std::string PathOf(const char* name) const { return m_folder + "/" + name; }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteAll(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes can be read back
    // right after the call.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Answers the next message box, keeping its text.
  void AnswerMessage(INT_PTR answer, CString* text = nullptr) {
    // The handler keeps the bare pointer, so the caller's CString must still exist when the
    // message box appears. Call this before the action that shows the box.
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [answer, text](HWND, const CString& shown) -> INT_PTR {
      if (text) *text = shown;
      return answer;
    });
  }
  static CView* FirstView(CDocument* document) {
    POSITION pos = document ? document->GetFirstViewPosition() : nullptr;
    return pos ? document->GetNextView(pos) : nullptr;
  }

  // Members are built in this order and destroyed in reverse, so the application lives entirely
  // within the lifetime of the driver and the in-memory registry.
  UiTestDriver m_driver;
  ScopedRegistryStore m_registry;
  CTestApp m_app;
  std::string m_folder;
};

}  // namespace fw
