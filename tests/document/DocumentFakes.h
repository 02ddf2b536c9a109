// Fakes of what the document reaches above it (the application, views,
// message boxes, progress windows, the page-tab bar), small models and a
// folder of files, for the tests of the document's open, save and views.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CPodArray.h"
#include "document/CPendingViewState.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/IProgressStepper.h"
#include "platform/base/IPrompt.h"
#include "platform/shell/Resources.h"
#include "platform/ui/framework/CView.h"

namespace docfakes {

// The message boxes the model shows, with the program's string table in
// place so that texts by id read as the user sees them.
struct ScriptedPrompt : IPrompt {
  ScriptedPrompt() : previous(SetPrompt(this)) { AfxSetResourceTables(&TessivoResourceTables()); }
  ~ScriptedPrompt() override {
    AfxSetResourceTables(nullptr);
    SetPrompt(previous);
  }
  ScriptedPrompt(const ScriptedPrompt&) = delete;
  ScriptedPrompt& operator=(const ScriptedPrompt&) = delete;
  int ShowMessage(const CString& text, const CString& caption, UINT) override {
    shown.push_back({static_cast<const char*>(text), static_cast<const char*>(caption)});
    if (answers.empty()) return 1;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  struct Shown {
    std::string text;
    std::string caption;
  };
  IPrompt* previous;
  std::vector<Shown> shown;
  // The buttons chosen, in order; OK (1) once they run out.
  std::vector<int> answers;
};

// The fonts of the main window's font-name box.
struct FakeFontBox : IFontNameBox {
  struct Item {
    CString face;
    int charset;
    DWORD marks;
  };
  FakeFontBox() = default;
  explicit FakeFontBox(std::vector<Item> list) : items(std::move(list)) {}
  int GetCount() override { return static_cast<int>(items.size()); }
  CString GetFace(int index) override { return items[index].face; }
  int GetCharset(int index) override { return items[index].charset; }
  DWORD GetMarks(int index) override { return items[index].marks; }
  void SetMarks(int index, DWORD marks) override { items[index].marks = marks; }
  int Find(const CString& face, int charset) override {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].face == face && items[i].charset == charset) return static_cast<int>(i);
    return -1;
  }
  int AddFont(const CString& face, int charset, DWORD marks) override {
    items.push_back({face, charset, marks});
    return static_cast<int>(items.size()) - 1;
  }
  std::vector<Item> items;
};

// The application while it is installed.
struct FakeApplication : IDocumentApplication {
  FakeApplication() : previous(SetDocumentApplication(this)) {}
  ~FakeApplication() override { SetDocumentApplication(previous); }
  FakeApplication(const FakeApplication&) = delete;
  FakeApplication& operator=(const FakeApplication&) = delete;
  int GetOpeningState() override { return openingState; }
  void RegisterOpenDocument(CPlexarDoc* document) override { registered.push_back(document); }
  void UnregisterDocument(CPlexarDoc*) override {}
  int GetDocumentCount() override { return static_cast<int>(documents.size()); }
  CDocument* GetDocument(int index) override { return documents[index]; }
  IFontNameBox* GetFontNameCombo() override { return fontBox; }
  const CPrinterMetrics& GetPrinterMetrics() override { return printer; }
  void SerializeFileList(CArchive&) override {}
  void SetStatusPaneText(int pane, const CString& text) override {
    statusPanes.push_back(std::to_string(pane) + "=" + static_cast<const char*>(text));
  }
  void SetNextFramePlacement(const RECT& normal, UINT) override { nextPlacements.push_back(normal); }
  void AddRestoredFrame(CWnd* frame, int stackingIndex) override { restoredFrames.push_back({frame, stackingIndex}); }
  CMapDragState* GetMapDragState() override { return dragState; }

  IDocumentApplication* previous;
  int openingState = 0;
  std::vector<CPlexarDoc*> registered;
  std::vector<CDocument*> documents;
  IFontNameBox* fontBox = nullptr;
  CPrinterMetrics printer;
  // "pane=text" for each status-bar pane set.
  std::vector<std::string> statusPanes;
  // What a workspace's windows handed over, in order.
  std::vector<RECT> nextPlacements;
  std::vector<std::pair<CWnd*, int>> restoredFrames;
  CMapDragState* dragState = nullptr;
};

// The progress windows the model opens, and what each was told.
struct RecordingProgress : IProgressWindows {
  struct Window {
    int lower = 0;
    int upper = 0;
    std::string text;
    bool open = true;
  };
  struct Stepper : IProgressStepper {
    explicit Stepper(Window* w) : window(w) {}
    ~Stepper() override { window->open = false; }
    void SetRange(int lower, int upper) override {
      window->lower = lower;
      window->upper = upper;
    }
    void SetText(const CString& text) override { window->text = static_cast<const char*>(text); }
    void StepIt() override {}
    Window* window;
  };
  RecordingProgress() : previous(SetProgressWindows(this)) {}
  ~RecordingProgress() override { SetProgressWindows(previous); }
  RecordingProgress(const RecordingProgress&) = delete;
  RecordingProgress& operator=(const RecordingProgress&) = delete;
  std::unique_ptr<IProgressStepper> Open(HWND__*) override {
    windows.push_back(std::make_unique<Window>());
    return std::make_unique<Stepper>(windows.back().get());
  }
  IProgressWindows* previous;
  std::vector<std::unique_ptr<Window>> windows;
};

// The page-tab bar of a map frame.
struct FakeLayerBar : ILayerBar {
  BOOL AddTab(const CString& name, int, BOOL) override {
    tabs.push_back(static_cast<const char*>(name));
    return addAnswer;
  }
  void RemoveTab(int index) override {
    if (index >= 0 && index < static_cast<int>(tabs.size())) tabs.erase(tabs.begin() + index);
  }
  int GetTabCount() override { return static_cast<int>(tabs.size()); }
  void RenameTab(int index, const CString& name) override {
    if (index >= static_cast<int>(names.size())) names.resize(index + 1);
    names[index] = static_cast<const char*>(name);
  }
  void SelectTab(int index) override { selected = index; }
  std::vector<std::string> names;
  int selected = -1;
  // The tabs added and not removed, and what AddTab answers.
  std::vector<std::string> tabs;
  BOOL addAnswer = TRUE;
};

// A map view that records what the document asks of it. It shows `shown`
// through `context`; its selection is a plain list.
class RecordingMapView : public CView, public IDocMapView {
 public:
  void OnDraw(CDC*) override {}
  // Tests own their views.
  void PostNcDestroy() override {}
  CMapObject* GetShownObject() override { return shown; }
  CPageContext* GetPageContext() override { return context; }
  int GetPageIndex() override { return pageIndex; }
  ILayerBar* GetLayerBar() override { return layerBar; }
  void InvalidateView() override { ++invalidated; }
  int RepaintDirtyRect() override { return 0; }
  void UpdateScrollBars() override { ++scrollBarUpdates; }
  void ApplyLoadedViewSettings() override {
    auto* document = static_cast<CPlexarDoc*>(GetDocument());
    tookState = document->m_pPendingViewState != nullptr;
    delete document->m_pPendingViewState;
    document->m_pPendingViewState = nullptr;
  }
  void SetUpPage(int index) override { calls.push_back("SetUpPage " + std::to_string(index)); }
  void GoToPage(int index) override {
    calls.push_back("GoToPage " + std::to_string(index));
    if (drawing != nullptr) progressWhileLaidOut = drawing->m_pLoadProgress != nullptr;
  }
  void GetViewState(CPendingViewState&) override {}
  int ClearSelection(int code) override {
    clearCodes.push_back(code);
    if (code == -1) selection.clear();
    return 0;
  }
  void AddToSelection(CMapObject* object, int, int) override {
    selection.push_back(object);
    ++added;
  }
  void RemoveFromSelection(CMapObject* object, int) override { std::erase(selection, object); }
  int GetSelectionCount() override { return static_cast<int>(selection.size()); }
  CMapObject* GetPrimarySelection() override { return selection.empty() ? nullptr : selection.front(); }
  int FindInSelection(CMapObject* object) override {
    for (size_t i = 0; i < selection.size(); ++i)
      if (selection[i] == object) return static_cast<int>(i);
    return -1;
  }
  void ReplaceInSelection(CMapObject* oldObject, CMapObject* newObject) override {
    for (CMapObject*& each : selection)
      if (each == oldObject) each = newObject;
  }
  void SelectPoint(int a, int b, int c, CMapObject* object, int kind) override {
    points.push_back({object, CSelectedPoint{a, b, c}, kind});
  }
  void RecalcSelectionBounds() override {}
  void ValidatePointSelection(CMapObject*) override {}
  void UpdateZoomLimits() override {}
  void PrepareAllPages() override {}
  void RefitOutput() override {}
  void SetRefitPending() override { refitPending = true; }
  BOOL IsEditingText() override { return FALSE; }
  BOOL EndTextEdit(BOOL, BOOL) override { return FALSE; }
  void RefreshPageViews() override {}

  struct Point {
    CMapObject* object;
    CSelectedPoint point;
    int kind;
  };
  CMapObject* shown = nullptr;
  CPageContext* context = nullptr;
  CDrawing* drawing = nullptr;
  int pageIndex = 0;
  ILayerBar* layerBar = nullptr;
  std::vector<CMapObject*> selection;
  std::vector<int> clearCodes;
  std::vector<Point> points;
  std::vector<std::string> calls;
  int added = 0;
  int invalidated = 0;
  int scrollBarUpdates = 0;
  bool tookState = false;
  bool refitPending = false;
  bool progressWhileLaidOut = false;
};

// An outline view that records the items it is asked to refresh.
class RecordingOutlineView : public CView, public IDocOutlineView {
 public:
  void OnDraw(CDC*) override {}
  void PostNcDestroy() override {}
  CMapObject* GetCurrentObject() override { return current; }
  void SetCurrentObject(CMapObject* object) override { current = object; }
  BOOL ShowsObject(CMapObject* object) override { return current == object; }
  void AppendRefreshItem(CMapObject* object) override { refreshItems.push_back(object); }
  void RefreshOutline(BOOL) override {}
  CMapObject* current = nullptr;
  std::vector<CMapObject*> refreshItems;
};

// ---- Small models ----

// A page with an empty root group, appended to the drawing.
inline CMapPage* AddPage(CDrawing& drawing, const char* name) {
  auto* page = new CMapPage;
  page->SetRootGroup(new CGroupObject);
  page->SetName(name);
  drawing.AddPage(page);
  return page;
}

// Gives the drawing count fresh pages, "P0" onwards with their page values
// set, whose roots draw through context, the first one current.
inline void ReplacePages(CDrawing& drawing, CPageContext& context, int count = 1) {
  while (drawing.GetPageCount() > 0) {
    CMapPage* page = drawing.GetPage(0);
    drawing.RemovePage(page);
    delete page;
  }
  context.SetDrawing(&drawing);
  for (int i = 0; i < count; ++i) {
    CMapPage* page = AddPage(drawing, ("P" + std::to_string(i)).c_str());
    page->SetPageValue(i);
    page->GetRootGroup()->SetPageContext(&context);
  }
  context.SetCurrentPage(drawing.GetPage(0));
}

// A new member appended to a group, the group set as its owner.
template <class T = CGroupObject>
T* AddMember(CMapObject* group, T* member = new T) {
  static_cast<CGroupObject*>(group)->AddChild(member);
  member->SetGroup(group);
  return member;
}

// A folder of its own, removed with everything in it.
struct TemporaryFolder {
  TemporaryFolder() {
    char pattern[] = "/tmp/tessivo-docXXXXXX";
    if (mkdtemp(pattern) != nullptr) path = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  std::string File(const char* name) const { return path + "/" + name; }
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Write(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  std::string path;
};

}  // namespace docfakes
