// Find and Replace: finds a text in the objects of maps (and the text notes
// of topics) on one page or all pages, in the current document, in native
// documents its hyperlinks name or in every native document of a folder,
// and replaces one match at a time or all of them, each change an undo step.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/dialogs/CDialog.h"

class CDlgControl;
class CMapObject;
class CPageContext;
class CPlexarDoc;
class CHyperlink;
class IDocMapView;

// One document of the search list. The entry owns a document it read
// without a window (m_bShown 0) and deletes it with itself; a shown
// document belongs to the application.
class CSearchEntry {
 public:
  CSearchEntry() = default;
  ~CSearchEntry();
  CSearchEntry(const CSearchEntry&) = delete;
  CSearchEntry& operator=(const CSearchEntry&) = delete;

  CPlexarDoc* m_pDoc = nullptr;
  int m_bShown = 0;
  // Full path of the document's file, compared to find duplicates.
  CString m_strPath;
  // m_nPage names the page where the search of the document starts.
  int m_bHasPage = 0;
  int m_nPage = -1;
  // The linked-page order of the search, kept while other documents are
  // searched.
  CDWordArray m_SavedOrder;
};

// The full, tidied path of path ("." and ".." removed, relative parts
// taken against the current folder); empty for an empty path.
CString NormalizeSearchPath(const CString& path);

class CMapFindReplaceDialog : public CDialog {
 public:
  static constexpr UINT IDD = 427;
  // The registry key of the options and the placement.
  static constexpr const char* kRegistryKey = "Software\\Brightfold\\Plexar\\Tessivo";
  static constexpr int kHistoryLimit = 10;

  // view: the map view the dialog searches for, or null when no map window
  // is active (the dialog then searches folders only).
  CMapFindReplaceDialog(IDocMapView* view, CWnd* parent);
  ~CMapFindReplaceDialog() override;
  CMapFindReplaceDialog(const CMapFindReplaceDialog&) = delete;
  CMapFindReplaceDialog& operator=(const CMapFindReplaceDialog&) = delete;

  // For tests: the next openings in this run count as the first one.
  static void ResetFirstOpening();

  // ---- the commands ----
  void OnFindNext();
  void OnReplace();
  void OnReplaceAll();
  void OnBrowse();
  // The common body of the three commands.
  void RunCommand(BOOL findOnly, BOOL replaceAll);

  // ---- matching ----
  // The byte index of the first match of pattern at or after start
  // (backwards: the last one starting before start), or -1. Matches begin
  // and end on character boundaries of the code page; without Match Case
  // both texts are compared upper-cased in that page. Bytes from 0x80 are
  // word characters for Whole Word.
  static int FindInText(const CString& text, const CString& pattern, int start, BOOL matchCase, BOOL wholeWord,
                        BOOL backwards, UINT codePage = 0);

  // ---- history lists (the boxes' items) ----
  void AddToHistory(CDlgControl* box, const CString& text, int limit);
  // The history text of the three boxes: thirty lines, each ended by a line
  // feed; a line feed inside an item is stored as a blank.
  static CString BuildHistoryText(const CStringArray& find, const CStringArray& replace, const CStringArray& path);
  // Splits a history text into the three lists; only the first thirty
  // lines count.
  static void SplitHistoryText(const CString& text, CStringArray& find, CStringArray& replace, CStringArray& path);

  // ---- the options ----
  void LoadOptions();
  void SaveOptions();
  void LoadPlacement();
  void SavePlacement();
  // The placement's top-left corner moved so that a window of the size lies
  // inside the work area.
  static POINT ClampIntoWorkArea(POINT topLeft, SIZE size, const RECT& workArea);

  CString m_strFind;
  CString m_strReplace;
  CString m_strPath;
  int m_bWholeWord = 0;
  int m_bMatchCase = 0;
  int m_bSearchLinked = 0;
  int m_bInFolder = 0;
  int m_bSubfolders = 0;
  int m_bBackwards = 0;
  int m_bTextNotes = 0;
  int m_bAllPages = 0;

  // ---- search state ----
  int m_bFoundInRound = 0;
  int m_nReplaced = 0;
  int m_nTextPos = -1;
  CMapObject* m_pCurrentObject = nullptr;
  int m_nDocIndex = -1;
  int m_nNotePos = -1;
  int m_nPage = 0;
  int m_nStartPage = 0;
  int m_nOrderIndex = -1;
  CDWordArray m_PageOrder;
  int m_nCollapsedHeight = 0;
  int m_nFullHeight = 0;
  std::vector<std::unique_ptr<CSearchEntry>> m_Documents;
  IDocMapView* m_pView = nullptr;

  // ---- the document list ----
  // Appends an entry for every native document of folder (and of its
  // subfolders, depth first after the folder's own files); answers how
  // many the folder itself gave.
  int ScanFolder(const CString& folder, BOOL withSubfolders);
  // A new entry for the native document at path, open or read without a
  // window; null when it cannot be searched.
  CSearchEntry* OpenForSearch(const CString& path, BOOL hasPage, const CString& pageName);
  // Offers a hyperlink met during the search to the list.
  void AddLinkedDocument(const CHyperlink& link);
  void DestroyDocuments();

  // ---- searching ----
  // 1 when a match was shown or replaced; 0 when the document is finished.
  int SearchDocument(CSearchEntry& entry, BOOL findOnly, BOOL replaceAll);
  // Brings the entry's document on screen at m_nPage; 0 when it cannot be.
  int ShowEntry(CSearchEntry& entry, IDocMapView*& view, CMapObject*& pageRoot, BOOL replaceAll);

  // For tests: a replacement fails (as when memory runs out) once this
  // many more have been made; -1 never.
  static int s_nFailReplacementAfter;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnPaint();
  void OnFindSelChange();
  void OnFindEditChange();
  void OnPathSelChange();
  void OnPathEditChange();
  void OnInFolder();
  DECLARE_MESSAGE_MAP()

 private:
  enum Control {
    kFind,
    kReplace,
    kPath,
    kWholeWord,
    kMatchCase,
    kSearchLinked,
    kInFolder,
    kSubfolders,
    kBrowse,
    kFindNext,
    kReplaceOne,
    kReplaceAll,
    kBackwards,
    kTextNotes,
    kAllPages,
    kControlCount
  };

  void UpdateLayout(BOOL findEmpty, BOOL pathEmpty, BOOL inFolder);
  CString BoxText(Control box) const;
  CString SelectedItemText(Control box) const;
  void DeleteControls();
  // A new entry for the view's document, appended; false when none could be.
  bool AppendViewEntry(IDocMapView* view);
  void ClearMark(IDocMapView* view);

  // The search within one document.
  struct Walk;
  CMapObject* PageRoot(CSearchEntry& entry, IDocMapView* view);
  int ChangePage(CSearchEntry& entry, Walk& walk);
  void ShowMatch(IDocMapView* view, CMapObject* object, int noteStart, int noteLength);
  bool ReplaceInText(CPlexarDoc* document, IDocMapView* view, CMapObject* object, int position, bool ownStep);
  bool ReplaceInNote(CPlexarDoc* document, CMapObject* object, int position, bool ownStep);
  bool ReplaceAllInObject(CSearchEntry& entry, IDocMapView*& view, CMapObject*& root, CMapObject* object);
  void EndDocumentView(CSearchEntry& entry, IDocMapView* view);
  bool ReplacementFails();

  CDlgControl* m_controls[kControlCount] = {};
  // Set when a replacement failed during the running Replace All.
  bool m_bReplaceFailed = false;
};
