// The round-trip harness's map window: a real main frame, the map document
// template and CPlexarView, a document opened through them with the
// program's own controller of the structure operations and the real
// Branches masters; and what the checks read of a document: its native
// bytes, a reopened copy, a readable dump of its model and its error cells.
// Free of GoogleTest, so that the fuzz target drives the same window.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

#include "app/controls/CChildFrame.h"
#include "app/controls/CFontCombo.h"
#include "app/controls/CTextNoteBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/CArchiveStream.h"
#include "core/CDrawing.h"
#include "core/CMapStyle.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "libraries/CBuiltInLibraries.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CFormatMap.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/IMapCommandHost.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/ISymbolTable.h"
#include "objects/shape/CTextBlock.h"
#include "outline/COutlineFrame.h"
#include "outline/COutlineView.h"
#include "outline/COutlineViewOpener.h"
#include "outline/grid/CGridCross.h"
#include "platform/base/CFile.h"
#include "platform/base/CMemFile.h"
#include "platform/shell/Resources.h"
#include "resources/resource.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CMDIFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "view/commands/CMapCommandHost.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace round_trip {

using Bytes = std::vector<BYTE>;

// The Branches masters, read once per process from the folder the build
// puts them in.
inline CBuiltInLibraries& SharedLibraries(const char* folder) {
  static CBuiltInLibraries* libraries = [folder] {
    auto* made = new CBuiltInLibraries(folder);
    made->LoadBuiltInLibraries();
    return made;
  }();
  return *libraries;
}

// The body and the chunk stream, as a saved file holds both.
inline Bytes NativeBytes(CPlexarDoc& document) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  ar.SetDocument(&document);
  if (!document.SerializeBody(ar)) return {};
  document.SerializeChunks(ar);
  ar.Flush();
  Bytes bytes(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// Everything the file keeps of a model that a reader can compare, one line
// per object: pages, objects with their ids, parents and groups, every cell
// with its formula and value, texts with their runs, links.
inline void DumpObject(std::ostringstream& out, CMapObject* object, int depth) {
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << typeid(*object).name() << " id "
      << object->GetObjectId() << " type " << object->GetElementType();
  if (CMapObject* parent = object->GetParent()) out << " parent " << parent->GetObjectId();
  const CDoubleRect& extent = object->m_ExtentRect;
  out << " children " << object->m_Children.GetSize() << " extent " << extent.left << " " << extent.right << " "
      << extent.top << " " << extent.bottom << "\n";
  std::vector<CCell*> cells;
  object->CollectCells(cells);
  // Line ends, which an object makes on first use, are listed as it reads
  // them whether it has made them or not.
  const CLineEndCells& ends = object->PeekLineEnds();
  const CCell* endCells[] = {&ends.BeginX, &ends.BeginY, &ends.EndX, &ends.EndY};
  std::erase_if(cells, [&endCells](const CCell* cell) { return std::ranges::find(endCells, cell) != std::end(endCells); });
  out << std::string(static_cast<std::size_t>(depth) * 2 + 2, ' ') << "cells";
  for (const CCell* cell : cells)
    out << " [" << static_cast<const char*>(cell->GetFormula()) << "=" << static_cast<const char*>(cell->GetValueText())
        << "]";
  out << " ends";
  for (const CCell* cell : endCells)
    out << " [" << static_cast<const char*>(cell->GetFormula()) << "=" << static_cast<const char*>(cell->GetValueText())
        << "]";
  out << "\n";
  if (auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0))) {
    out << std::string(static_cast<std::size_t>(depth) * 2 + 2, ' ') << "text \""
        << static_cast<const char*>(block->GetText()) << "\" runs";
    for (int r = 0; r < block->m_Character.GetSize(); ++r) {
      out << " (" << (block->m_Character[r] != nullptr ? block->m_Character[r]->m_EndPosition : -1) << ")";
    }
    std::vector<CCell*> textCells;
    block->CollectCells(textCells);
    for (CCell* cell : textCells) out << " [" << static_cast<const char*>(cell->GetValueText()) << "]";
    out << "\n";
  }
  if (object->m_pHyperlink != nullptr) {
    const CHyperlink& link = *object->m_pHyperlink;
    // The page a link names by its place in the page list, as the file
    // keeps it: an open numbers the pages by their places again, so a page
    // moved by Reorder comes back with another id and the same place.
    CDrawing* drawing = object->m_pPageContext != nullptr ? object->m_pPageContext->GetDrawing() : nullptr;
    const int page = drawing != nullptr ? drawing->FindPageIndex(link.m_PageId) : link.m_PageId;
    out << std::string(static_cast<std::size_t>(depth) * 2 + 2, ' ') << "link " << link.m_Kind << " \""
        << static_cast<const char*>(link.m_Target) << "\" page at " << page << " flag " << link.m_LinkFlag
        << " at " << link.m_OpenAtPage << " \"" << static_cast<const char*>(link.m_PageName) << "\"\n";
  }
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (CMapObject* member = object->GetMember(i)) DumpObject(out, member, depth + 1);
}

inline std::string DumpModel(CPlexarDoc& document) {
  std::ostringstream out;
  CDrawing& drawing = document.m_Drawing;
  for (int p = 0; p < drawing.GetPageCount(); ++p) {
    CMapPage* page = drawing.GetPage(p);
    out << "page " << p << " \"" << static_cast<const char*>(drawing.GetPageName(p)) << "\"\n";
    if (page != nullptr && page->GetRootGroup() != nullptr) DumpObject(out, page->GetRootGroup(), 1);
  }
  return out.str();
}

// Where two dumps first part, with a line of context each side.
inline std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, la));
    const bool moreB = static_cast<bool>(std::getline(b, lb));
    if (!moreA && !moreB) return "";
    if (!moreA || !moreB || la != lb) {
      std::ostringstream out;
      out << "line " << line << ":\n  expected: " << (moreA ? la : "<end>") << "\n  actual:   " << (moreB ? lb : "<end>");
      return out.str();
    }
  }
}

// The cells whose value is not valid ("#ERROR!"), by object id and place.
inline void CollectErrorCells(CMapObject* object, std::vector<std::string>& out) {
  std::vector<CCell*> cells;
  object->CollectCells(cells);
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (!cells[i]->HasState(CellValid))
      out.push_back(std::to_string(object->GetObjectId()) + "/" + std::to_string(i) + " " +
                    static_cast<const char*>(cells[i]->GetFormula()));
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (CMapObject* member = object->GetMember(i)) CollectErrorCells(member, out);
}

inline std::vector<std::string> ErrorCells(CPlexarDoc& document) {
  std::vector<std::string> out;
  for (int p = 0; p < document.m_Drawing.GetPageCount(); ++p) {
    CMapPage* page = document.m_Drawing.GetPage(p);
    if (page != nullptr && page->GetRootGroup() != nullptr) CollectErrorCells(page->GetRootGroup(), out);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A scratch folder removed with everything in it when the value goes.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/roundtrip-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr) m_path = buffer.data();
  }
  ~ScratchFolder() {
    if (m_path.empty()) return;
    for (const std::string& name : m_files) ::unlink((m_path + "/" + name).c_str());
    ::rmdir(m_path.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string File(const std::string& name) {
    if (std::find(m_files.begin(), m_files.end(), name) == m_files.end()) m_files.push_back(name);
    return m_path + "/" + name;
  }

 private:
  std::string m_path;
  std::vector<std::string> m_files;
};

// Writes bytes into the scratch folder's file name; answers its path.
inline std::string WriteFile(const Bytes& bytes, ScratchFolder& scratch, const std::string& name = "reopen.pxd") {
  const std::string path = scratch.File(name);
  CFile file;
  if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) return path;
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file.Close();
  return path;
}

// What the main frame gives the map view's commands: the note window the
// note commands write through, the font name box of the text bar with two
// faces, and the map styles the settings hold. Stands in only for the
// frame's windows; the commands themselves are the view's.
class FrameServices : public IPlexarApplication {
 public:
  static constexpr UINT kFontComboId = 1187;
  // The faces the font box offers, the map's own first.
  static const char* Face(int number) {
    static const char* const faces[] = {"Arial", "Times New Roman", "Courier New"};
    return faces[static_cast<std::size_t>(number) % 3];
  }
  // The built-in map styles the settings hold, by their index.
  static int StyleIndex(int number) {
    static const int styles[] = {0, 3, 7, 12, 19};
    return styles[static_cast<std::size_t>(number) % 5];
  }
  static constexpr int kStyleCount = 5;

  FrameServices() : m_previous(SetPlexarApplication(this)) {
    CFormatMap& styles = GetFormatMap();
    m_savedStyleCount = styles.GetCount();
    for (int i = 0; i < kStyleCount; ++i) {
      CMapStyle style;
      style.SetBuiltIn(StyleIndex(i));
      styles.SetStyle(style);
    }
  }
  ~FrameServices() override {
    Destroy();
    SetPlexarApplication(m_previous);
  }
  FrameServices(const FrameServices&) = delete;
  FrameServices& operator=(const FrameServices&) = delete;

  // The font box on the main frame, once there is one.
  void CreateFontBox(CWnd* frame) {
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT | CBS_OWNERDRAWFIXED |
                        CBS_HASSTRINGS;
    m_fontBox = std::make_unique<CFontCombo>();
    if (!m_fontBox->Create(style, CRect(0, 0, 200, 200), frame, kFontComboId)) {
      m_fontBox.reset();
      return;
    }
    for (int i = 0; i < 3; ++i) m_fontBox->AddFont(Face(i), ANSI_CHARSET, CFontItem::kTrueType);
  }
  void Destroy() {
    if (m_noteBar.GetSafeHwnd() != nullptr) m_noteBar.DestroyWindow();
    if (m_fontBox != nullptr && m_fontBox->GetSafeHwnd() != nullptr) m_fontBox->DestroyWindow();
    m_fontBox.reset();
    // The styles this window added go again: tests share the process.
    CFormatMap& styles = GetFormatMap();
    while (styles.GetCount() > m_savedStyleCount) styles.RemoveAt(styles.GetCount() - 1);
  }

  CDocument* OpenFileByType(LPCTSTR, LPCTSTR, BOOL) override { return nullptr; }
  BOOL CheckBrowser() override { return FALSE; }
  void OpenHelpFile(const CString&) override {}
  void AddFrame(CFrameWnd*) override {}
  void RemoveFrame(CFrameWnd*) override {}
  CApplicationFlags& GetApplicationFlags() override { return m_flags; }
  CTextNoteBar* GetTextNoteBar() override { return &m_noteBar; }
  CFontCombo* GetFontNameCombo() override { return m_fontBox.get(); }

  CTextNoteBar& NoteBar() { return m_noteBar; }

 private:
  CApplicationFlags m_flags;
  CTextNoteBar m_noteBar;
  std::unique_ptr<CFontCombo> m_fontBox;
  int m_savedStyleCount = 0;
  IPlexarApplication* m_previous;
};

// The map window. One per process is enough: each sequence opens a
// document of its own in it and closes it at the end.
class MapWindow {
 public:
  static constexpr UINT kMapTypeId = 111;

  explicit MapWindow(const char* branchesFolder) {
    AfxSetResourceTables(&TessivoResourceTables());
    m_previousLibraries = SetBuiltInLibraries(&SharedLibraries(branchesFolder));
    // The symbols by number, as the program has them after its start.
    m_previousSymbolTable = GetSymbolTable();
    SetSymbolTable(&SharedLibraries(branchesFolder));
    m_previousFactory = CPlexarDoc::SetMapOperationsFactory(nullptr);
    CMapOperations::RegisterWithDocuments();
    m_previousHost = SetMapCommandHost(&m_host);
    m_template = new CMultiDocTemplate(kMapTypeId, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CChildFrame),
                                       RUNTIME_CLASS(CPlexarView));
    m_app.AddDocTemplate(m_template);
    // The outline window beside the map's, as the program registers it.
    m_outlineTemplate = new CMultiDocTemplate(IDR_OUTLINETYPE, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(COutlineFrame),
                                              RUNTIME_CLASS(COutlineView));
    m_app.AddDocTemplate(m_outlineTemplate);
    m_outlineOpener.SetTemplate(m_outlineTemplate);
    m_previousOutlineOpener = SetOutlineViewOpener(&m_outlineOpener);
    m_main = new CMDIFrameWnd;
    m_ready = m_main->LoadFrame(kMapTypeId - 1) != FALSE;
    m_app.m_pMainWnd = m_main;
    m_main->MoveWindow(0, 0, 1200, 900);
    m_main->ShowWindow(SW_SHOW);
    m_frameServices.CreateFontBox(m_main);
  }
  ~MapWindow() {
    m_app.CloseAllDocuments(FALSE);
    m_frameServices.Destroy();
    m_main->DestroyWindow();
    m_app.m_pMainWnd = nullptr;
    SetOutlineViewOpener(m_previousOutlineOpener);
    CPlexarDoc::SetMapOperationsFactory(m_previousFactory);
    SetMapCommandHost(m_previousHost);
    SetSymbolTable(m_previousSymbolTable);
    SetBuiltInLibraries(m_previousLibraries);
    AfxSetResourceTables(nullptr);
  }
  MapWindow(const MapWindow&) = delete;
  MapWindow& operator=(const MapWindow&) = delete;

  // Whether the frame and the Branches masters are there to work with.
  bool Ready() { return m_ready && GetBuiltInLibraries()->GetBranchesLibrary() != nullptr; }

  // A new map document in a window of its own, and its view.
  CPlexarDoc* OpenMap(CPlexarView** view) {
    auto* document = static_cast<CPlexarDoc*>(m_template->OpenDocumentFile(nullptr));
    *view = nullptr;
    if (document == nullptr) return nullptr;
    POSITION position = document->GetFirstViewPosition();
    if (position != nullptr) *view = dynamic_cast<CPlexarView*>(document->GetNextView(position));
    return document;
  }
  // The file opened as the program opens one, in a window of its own; null
  // when the open refused it.
  CPlexarDoc* OpenFile(const std::string& path) {
    return static_cast<CPlexarDoc*>(m_template->OpenDocumentFile(path.c_str()));
  }
  void CloseAll() { m_app.CloseAllDocuments(FALSE); }

  UiTestDriver& Driver() { return m_driver; }
  FrameServices& Frame() { return m_frameServices; }
  CWnd* MainWindow() { return m_main; }
  // The picture the Picture step inserts; none unless a caller names one.
  std::string m_PicturePath;
  // The program folder whose "ZuduDaze" holds the topical sets the Central
  // Theme chooser lists; none unless a caller names one.
  std::string m_ProgramFolder;

 private:
  UiTestDriver m_driver;
  FrameServices m_frameServices;
  CWinApp m_app;
  CMultiDocTemplate* m_template = nullptr;
  CMultiDocTemplate* m_outlineTemplate = nullptr;
  COutlineViewOpener m_outlineOpener;
  IOutlineViewOpener* m_previousOutlineOpener = nullptr;
  CMDIFrameWnd* m_main = nullptr;
  bool m_ready = false;
  IBuiltInLibraries* m_previousLibraries = nullptr;
  ISymbolTable* m_previousSymbolTable = nullptr;
  CPlexarDoc::MapOperationsFactory m_previousFactory;
  CMapCommandHost m_host;
  IMapCommandHost* m_previousHost = nullptr;
};

}  // namespace round_trip
