// The document: one open map. It owns the drawing (pages, fonts, palette,
// undo list), reads and writes the native file and the framework archive,
// keeps the print settings and tells its views of changes. Views, frames and
// the application are reached through document/DocumentServices.h.
#pragma once
#include <memory>
#include <vector>
#include "core/CDrawing.h"
#include "core/IArchiveDocument.h"
#include "core/IDrawingOwner.h"
#include "core/IPageDocument.h"
#include "platform/gdi/CBitmap.h"
#include "platform/ui/framework/ole/COleServerDoc.h"

class CArchiveStream;
class CFontMap;
class CMapObjectArray;
class CSortedIntMap;
class IDocMapView;
class IDocOutlineView;
class IFontNameBox;
class ILayerBar;
struct CPendingViewState;

// The document's print settings, edited by Document Properties and stored
// packed in the native file.
struct CPrintSettings {
  BYTE placementMethod = 1;
  BYTE justification = 2;
  BYTE orientation = 1;
  WORD printScale = 100;
  int margin = 0;
  BYTE cuttingMarks = 0;
};

class CPlexarDoc : public COleServerDoc,
                   public IArchiveDocument,
                   public IPageDocument,
                   public IDrawingOwner {
  DECLARE_DYNCREATE(CPlexarDoc)

 public:
  CPlexarDoc();
  ~CPlexarDoc() override;

  CDrawing* GetDrawing() override { return &m_Drawing; }

  // ---- IArchiveDocument, IDrawingOwner ----
  CDocument* GetFrameworkDocument() override { return this; }
  bool HasDocTemplate() override { return GetDocTemplate() != nullptr; }
  CMapOperations* GetMapOperations() override { return m_pMapOperations; }
  CString GetTitle() const override { return m_strTitle; }
  CString GetPathName() const override { return m_strPathName; }

  // ---- Document object: members, new, open, save, load completion ----
  void InitMembers();
  void SetTitle(LPCTSTR title) override;
  void DeleteContents() override {}
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR pathName) override;
  BOOL OnSaveDocument(LPCTSTR pathName) override;
  virtual void PreparePages();
  virtual void CreateDefaultPage();
  void OnDocumentLoaded(BOOL opened);
  CString GetPageName(int index) const;
  ILayerBar* GetLayerBar(IDocMapView* view);
  // Ends in-place text editing in the active map view before a save.
  void CommitTextEdit();
  // The process-wide folder of the last document opened or saved.
  void RememberDocumentFolder();
  static const CString& GetLastDocumentFolder();

  // ---- Views of the document ----
  // Null for views of other kinds.
  static IDocMapView* AsMapView(CView* view);
  static IDocOutlineView* AsOutlineView(CView* view);
  IDocMapView* GetFirstMapView() const;
  void RedrawAllViews(BOOL refit, BOOL renumber);
  void UpdateAllScrollBars() override;
  void UpdateViewSelections(CMapObject* object) override;

  // ---- Native file body ----
  BOOL SerializeBody(CArchiveStream& ar);

  // ---- Chunk stream ----
  virtual void SerializeChunks(CArchiveStream& ar);

  // ---- Fonts ----
  void CollectUsedFonts(CFontMap& fonts);
  void MergeLoadedFonts(CFontMap& fonts);

  // ---- Print settings and page metrics ----
  CPageMetrics GetPageMetrics() override;
  void GetTileCounts(int& across, int& down) override;
  double GetMinimumPrintMargin() override;
  int GetPrintSize() override;
  double GetDrawingScale() override;
  BYTE ChooseOrientation();

  // ---- Framework archive ----
  void Serialize(CArchive& ar) override;

  // ---- Template information and compound storage ----
  BOOL IsStorageDocument(LPCTSTR pathName);
  BOOL OpenStorageFile(LPCTSTR pathName);
  BOOL ResetRootStorage();
  void SaveOleObjectImages();
  void RestoreOleObjectImages();

  // ---- Members ----
  CString m_LastPath;
  COLORREF m_GridColor = 0;
  COLORREF m_BackgroundColor = 0xFFFFFF;
  BOOL m_DefaultBackground = TRUE;
  CDrawing m_Drawing;
  CBitmap m_Bitmaps[3];
  int m_PageCounter = 0;
  int m_MeasureUnit = 0;
  CPendingViewState* m_pPendingViewState = nullptr;
  BOOL m_GridShown = TRUE;
  BOOL m_PageBreaksShown = TRUE;
  BOOL m_LoadedFromFile[2] = {FALSE, FALSE};
  BOOL m_PendingNewStorage = FALSE;
  BOOL m_OpenFromStorage = FALSE;
  CPrintSettings m_PrintSettings;
  CMapOperations* m_pMapOperations = nullptr;

 protected:
  // ---- Display toggles ----
  void OnViewGrid();

  DECLARE_MESSAGE_MAP()
};
