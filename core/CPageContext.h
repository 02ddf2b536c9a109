// CPageContext: binds one page of a drawing to what shows, prints, exports
// or edits it: page-to-device mapping, batch edits, and the door to the
// page's reference registry.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "core/CDoublePoint.h"
#include "core/CBitmapDevice.h"
#include "core/CDoubleRect.h"
#include "core/CFormulaEngine.h"
#include "core/CGdiOutputDevice.h"
#include "core/PageEditStamp.h"
#include "platform/base/CArray.h"
#include "platform/base/CGeometry.h"
#include "platform/base/WinTypes.h"

class CCell;
class CCharRun;
class CDrawing;
class CMapObject;
class CMapObjectArray;
class CMapPage;
class COutputDevice;
class CReferenceRegistry;

using CCellVector = std::vector<CCell*>;

class CPageContext {
 public:
  CPageContext();
  CPageContext(const CPageContext&) = delete;
  CPageContext& operator=(const CPageContext&) = delete;

  // ---- The mapping interface, in slot order; export contexts override it ----
  virtual ~CPageContext();
  virtual void SetOutputMode(int mode) { m_OutputMode = mode; }
  virtual int GetOutputMode() const { return m_OutputMode; }
  virtual double DeviceToPageLength(double* length, double angle) const;
  virtual CDoubleRect DeviceToPageRect(RECT rect) const;
  virtual CDoublePoint& DeviceToPageSize(CDoublePoint& size) const;
  virtual CPoint& DeviceToPageSize(CPoint& size) const;
  virtual CDoublePoint& DeviceToPagePoint(CDoublePoint& point) const;
  virtual double DeviceToPageX(double* value) const { return *value * m_UnitsPerPixelX; }
  virtual double DeviceToPageY(double* value) const { return *value * m_UnitsPerPixelY; }
  virtual double PageToDeviceLength(double* length, double angle) const;
  virtual RECT PageToDeviceRect(double left, double right, double top, double bottom) const;
  virtual POINT PageToDevicePoint(const CDoublePoint& point) const;
  virtual CDoublePoint& PageToDeviceSize(CDoublePoint& size) const;
  virtual CPoint& PageToDeviceSize(CPoint& size) const;
  virtual CDoublePoint PageToDevicePointD(double x, double y) const;
  virtual double TenthMmToPixelsX(double* value) const { return *value * m_ResolutionX; }
  virtual double TenthMmToPixelsY(double* value) const { return *value * m_ResolutionY; }
  virtual double PageToPixelsX(double* value) const { return *value * m_PixelsPerUnitX; }
  virtual double PageToPixelsY(double* value) const { return *value * m_PixelsPerUnitY; }
  // All zero: no clipping.
  virtual RECT GetClipRect() const { return RECT{}; }
  virtual double GetPageWidth() const;
  virtual double GetPageHeight() const;
  virtual CDoublePoint* GetPageCentre(CDoublePoint* centre) const;
  // An export context keeps an extent and a device origin of its own; the
  // base's page is the drawing's and starts at the page origin.
  virtual void SetPageWidth(double width) {}
  virtual void SetPageHeight(double height) {}
  virtual void FitOriginToObject(CMapObject* object) {}
  virtual CDoublePoint GetDeviceOrigin() const { return CDoublePoint(0.0, 0.0); }

  // ---- Model seams: what cells, formulas and objects call ----
  // Null while no page is current.
  virtual CMapPage* GetCurrentPage() const { return m_pCurrentPage; }
  virtual CDrawing* GetDrawing() const { return m_pDrawing; }
  // The pairs of old and new object ids while objects are duplicated or
  // pasted; null otherwise.
  virtual const CObjectIdCopyTable* GetCopyTable() const { return m_pCopyTable.get(); }
  virtual void UnregisterReferencesOf(CCell* cell, CMapObject* object);
  // Reports a changed cell to the batch of the object's page; 0 when the
  // cell was taken into this pass already.
  virtual int CellChanged(CCell* cell, CMapObject* object);
  // Reports a cell whose value its own formula has just given (a formula
  // written or restored and evaluated): its readers follow as CellChanged
  // has them, but where a value given by a caller stands for the rest of
  // the batch, this one is read again when a source of it changes later in
  // the batch, as a separate batch would read it.
  int FormulaCellChanged(CCell* cell, CMapObject* object);
  // Answers the id's position in the free list, -1 without a page.
  virtual int AddFreeId(int id, CMapObject* object);
  virtual void RemoveFreeId(int id, CMapObject* object);

  // ---- Life and scale ----
  void SetCurrentPage(CMapPage* page) { m_pCurrentPage = page; }
  CMapPage* GetPreviousPage() const { return m_pPreviousPage; }
  void SetDrawing(CDrawing* drawing) { m_pDrawing = drawing; }
  void InitResolution();
  // Derives the mapping factors from the resolution, the zoom and the
  // drawing scale; owners call it after changing any of them.
  void UpdateScale();
  // The page area being drawn: a view sets it before a paint and empties it
  // afterwards; between paints it is the dirty rectangle edits widen.
  void SetOutputTargets(CDoubleRect area) { m_DirtyRect = area; }
  const CDoubleRect& GetDrawnArea() const { return m_DirtyRect; }
  COutputDevice* GetOutputDevice() const { return m_pOutputDevice.get(); }
  // The context owns the device it is given.
  void SetOutputDevice(std::unique_ptr<COutputDevice> device) { m_pOutputDevice = std::move(device); }
  CGdiOutputDevice* GetSpareDevice() { return &m_SpareDevice; }
  // The handle image strip (rows of 16-pixel cells, mask in column 0) in a
  // memory device, loaded from the resources on first use; null while the
  // resource cannot be loaded.
  CGdiOutputDevice* GetHandleStrip();
  // The link icon (mask at x 0..9, image at x 10..19; rows 0..9 the plain
  // link, 10..19 the Internet link) and the 10 x 10 note icon, each in a
  // memory device loaded from the resources on first use; null while the
  // resource cannot be loaded.
  CGdiOutputDevice* GetLinkIcon();
  CGdiOutputDevice* GetNoteIcon();
  // 13 while the view edits connection points, 0 otherwise.
  int GetInteractionMode() const { return m_InteractionMode; }
  void SetInteractionMode(int mode) { m_InteractionMode = mode; }
  // Set by the document while an Undo or Redo step is replayed.
  bool IsReplaying() const { return m_Replaying; }
  void SetReplaying(bool replaying) { m_Replaying = replaying; }
  void SetAllPagesMode(bool on) { m_AllPagesMode = on; }
  bool IsAllPagesMode() const { return m_AllPagesMode; }

  double GetZoom() const { return m_Zoom; }
  // The objects' snap areas widen by a distance the zoom and the
  // resolution set.
  void SetZoom(double zoom) {
    if (!(zoom == m_Zoom)) CPageEditStamp::Bump();
    m_Zoom = zoom;
  }
  double GetScalePerZoom() const { return m_ScalePerZoom; }
  double GetResolutionX() const { return m_ResolutionX; }
  double GetResolutionY() const { return m_ResolutionY; }
  double GetBaseResolutionY() const { return m_BaseResolutionY; }
  // Printing replaces the screen's resolution with the printer's.
  void SetResolution(double x, double y) {
    if (!(x == m_ResolutionX)) CPageEditStamp::Bump();
    m_ResolutionX = x;
    m_ResolutionY = y;
  }
  // How many device pixels one pixel of a fill pattern covers: the printer's
  // resolution over the screen's, rounded, while printing; 1 on screen.
  int GetPatternMagnification() const;
  int GetScreenDpiX() const { return m_ScreenDpiX; }
  int GetScreenDpiY() const { return m_ScreenDpiY; }
  double GetUnitsPerPixelX() const { return m_UnitsPerPixelX; }
  double GetUnitsPerPixelY() const { return m_UnitsPerPixelY; }
  double GetPixelsPerUnitX() const { return m_PixelsPerUnitX; }
  double GetPixelsPerUnitY() const { return m_PixelsPerUnitY; }
  double GetPixelsPerTenthMmX() const { return m_PixelsPerTenthMmX; }
  double GetPixelsPerTenthMmY() const { return m_PixelsPerTenthMmY; }
  void SetWindowOrigin(double x, double y) { m_WindowOrigin = {x, y}; }
  CDoublePoint GetWindowOrigin() const { return m_WindowOrigin; }
  void SetPageOrigin(double x, double y) { m_PageOrigin = {x, y}; }
  CDoublePoint GetPageOrigin() const { return m_PageOrigin; }
  void SetPageOffset(double x, double y) { m_PageOffset = {x, y}; }
  CDoublePoint GetPageOffset() const { return m_PageOffset; }

  // Clips the device segment to -16000..16000 in place; 0 when nothing of
  // it is left, else 1 after drawing it on the output device when asked.
  int DrawClippedLine(POINT& a, POINT& b, bool draw);

  // ---- Batch edit ----
  void BeginBatchEdit(CMapPage* page);
  // Recalculates, lays out and refreshes the pages of the batch and
  // returns to the page that was current before it. An exception from the
  // recalculation reaches the caller after every page of the batch was
  // closed and the previous page restored.
  void EndBatchEdit();
  // ---- Shapes fitting their text ----
  // Recalculates what the innermost open batch edit collected so far and
  // leaves that batch open, on the pages it runs on; the batch stack is as
  // it was afterwards, also when the recalculation throws. Without an open
  // batch it only recalculates, as EndBatchEdit would.
  void RecalculateOpenBatch();
  void SetPendingLayout(CMapObject* object);
  CMapObject* GetPendingLayout() const;
  void SetPendingViewUpdate(int pending);
  int GetPendingViewUpdate() const;
  void MarkObjectChanged(CMapObject* object);

  // ---- Registry and page routing: the page that holds the object ----
  CMapPage* PageOf(CMapObject* object) const;
  // The registry of that page; null on a context without a page.
  CReferenceRegistry* RegistryOf(CMapObject* object) const;
  // As RegistryOf, but null when that page is already gone: what an object
  // being deleted may still reach.
  CReferenceRegistry* LiveRegistryOf(CMapObject* object) const;
  // Whether a context has not been destroyed yet.
  static bool IsLive(const CPageContext* context);
  void InvalidateConnectors(CMapObject* target);
  // The same, and appends the connectors glued to the target.
  void InvalidateConnectors(CMapObject* target, CMapObjectArray& connectors);
  void AddConnection(CMapObject* connector, CMapObject* target);
  void RemoveConnectionsTo(CMapObject* target);
  void PruneConnectors(CMapObject* target, int value);
  void RemoveConnection(CMapObject* connector, CMapObject* target, int ends);
  void DetachConnectionPoint(CMapObject* target, int index);
  bool IsCellUntouched(CCell* cell, CMapObject* object);
  void ForgetChangedCell(CCell* cell, CMapObject* object);
  void UnregisterCell(CCell* cell, CMapObject* object, bool invalidate);
  void UnregisterReferencesOfCells(const CCellVector& cells, CMapObject* object);
  void UnregisterCells(const CCellVector& cells, CMapObject* object, bool invalidate);
  void CopyDependents(CMapObject* object, const CCellVector& cells, CCell* source);
  // The objects joined to a (to b) by lines glued as a whole at both ends.
  void CollectGluedNeighbours(CMapObject* objectA, CMapObjectArray& arrayA, CMapObject* objectB,
                              CMapObjectArray& arrayB);
  int GetConnectedObjects(CMapObject* object, CMapObjectArray& objects);
  void GetConnectorsOf(CMapObject* object, CMapObjectArray& connectors);

  // ---- Drawing-wide operations ----
  void BeginCopyTable();
  void EndCopyTable() { m_pCopyTable.reset(); }
  CObjectIdCopyTable* GetCopyTableForWriting() { return m_pCopyTable.get(); }
  int GetNearestColorIndex(COLORREF colour) const;
  int FindPageIndexForOutput(int pageId) const;
  // Test 1 hidden, 2 locked, 3 visible and not locked.
  bool TestLayer(int layer, int test) const;
  double GetBranchSpacing() const;
  void SetArrangeMode(int mode);
  void SetMainTopicOrder(int order);
  int GetAverageCharWidth(const CCharRun* run) const;

  // The context that closed the last batch edit, or that a view or the
  // document made current; formula functions reach the device through it.
  static CPageContext* GetCurrent();
  static void SetCurrent(CPageContext* context);

  // ---- Held for the views ----
  // The page area the next repaint covers (all zero is empty); during a
  // paint, the area being drawn (GetDrawnArea).
  CDoubleRect m_DirtyRect;
  // The view's client rectangle in device pixels; lines that span the whole
  // view (guides) run across it.
  RECT m_ClientRect{};
  // Widens the dirty rectangle by rect: an empty one takes rect as it is.
  void AddDirtyRect(const CDoubleRect& rect) { m_DirtyRect.Union(m_DirtyRect, rect); }
  // While set (left differs from right and top from bottom), the bounds
  // tests report every candidate as hit.
  CDoubleRect m_HitRect;
  bool IsHitRectSet() const { return m_HitRect.left != m_HitRect.right && m_HitRect.top != m_HitRect.bottom; }
  // Mode 1 the layer is not visible, 2 locked, 3 either; other modes and
  // layers outside 0..8 are neither.
  int IsLayerBlocked(int layer, int mode) const;
  // The map view's "Glue On / Off" and the guide switch (off while a vector
  // picture is imported); both on by default.
  int m_GlueOn = 1;
  int m_GuidesOn = 1;
  // The tool code in force (ToolSelect ..., core/ToolsAndDragModes.h).
  int m_Tool = 0;
  // The focus members picked inside selected groups, filled at the start
  // of every drag and emptied at its end.
  CArray<CMapObject*, CMapObject*> m_DragList;
  // What a mouse drag in the view is doing; 0 while none runs. Kept apart
  // from the tool: a drag's code tests both.
  int GetDragMode() const { return m_DragMode; }
  // A drag's start and end close what it worked out from the page.
  void SetDragMode(int mode) {
    if (mode != m_DragMode) CPageEditStamp::Bump();
    m_DragMode = mode;
  }
  // The rectangle of the last drag, in page units.
  const CDoubleRect& GetDragRect() const { return m_DragRect; }
  void SetDragRect(const CDoubleRect& rect) { m_DragRect = rect; }
  // 0, 1 or 2: what the choice of a drag's carried object reads.
  int GetModeValue() const { return m_ModeValue; }
  void SetModeValue(int value) { m_ModeValue = value; }
  // Printer pixels per screen pixel while printing; 1 otherwise.
  int GetPrinterRatio() const { return m_PrinterRatio; }
  void SetPrinterRatio(int ratio) { m_PrinterRatio = ratio; }
  // The screen's mapping kept while printing or previewing replaces it.
  struct CSavedMapping {
    CDoublePoint pageOrigin;
    CDoublePoint windowOrigin;
    double resolutionX = 0.0;
    double resolutionY = 0.0;
    double zoom = 1.0;
  };
  void SaveMapping() { m_SavedMapping = {m_PageOrigin, m_WindowOrigin, m_ResolutionX, m_ResolutionY, m_Zoom}; }
  const CSavedMapping& GetSavedMapping() const { return m_SavedMapping; }
  // The six page-context settings a document saves with its view, in the
  // order the file stores them.
  static constexpr int kViewSettingCount = 6;
  int GetViewSetting(int index) const {
    return index >= 0 && index < kViewSettingCount ? m_ViewSettings[index] : 0;
  }
  void SetViewSetting(int index, int value) {
    if (index >= 0 && index < kViewSettingCount) m_ViewSettings[index] = value;
  }
  // The objects that the current selection picked inside groups, in the
  // order picked. The map view fills the list when a drag starts and
  // empties it when the drag ends or leaves the view; glue searches walk it
  // after the owning group's members.
  int GetFocusMemberCount() const { return m_ViewObjects.GetSize(); }
  CMapObject* GetFocusMember(int index) const {
    return index >= 0 && index < m_ViewObjects.GetSize() ? static_cast<CMapObject*>(m_ViewObjects[index]) : nullptr;
  }
  void AddFocusMember(CMapObject* object) { m_ViewObjects.Add(object); }
  void ClearFocusMembers() { m_ViewObjects.RemoveAll(); }
  // An object being deleted leaves the list wherever it stands in it.
  void RemoveFocusMember(const CMapObject* object) {
    for (int i = m_ViewObjects.GetSize() - 1; i >= 0; --i)
      if (m_ViewObjects[i] == object) m_ViewObjects.RemoveAt(i);
  }

 protected:
  CPtrArray m_ViewObjects;
  int m_DragMode = 0;
  CDoubleRect m_DragRect;
  int m_ModeValue = 0;
  int m_PrinterRatio = 1;
  CSavedMapping m_SavedMapping;
  int m_ViewSettings[kViewSettingCount] = {1, 0, 1, 0, 0, 1};
  // ox and oy: the window and page origins together.
  double OriginX() const { return m_WindowOrigin.x + m_PageOrigin.x; }
  double OriginY() const { return m_WindowOrigin.y + m_PageOrigin.y; }
  double ScaleValue() const;
  // How far off its frame the segment test finds a point of an object's
  // outline follows this: a change is an edit of what a drag snaps to.
  void SetScalePerZoom(double value) {
    if (!(value == m_ScalePerZoom)) CPageEditStamp::Bump();
    m_ScalePerZoom = value;
  }
  static double MapLength(double length, double angle, double factorX, double factorY);
  // The pages that a batch runs on.
  std::vector<CMapPage*> BatchPages() const;
  // Records the old value of a drawing-wide setting in the open undo step.
  void RecordDrawingSetting(int kind, int oldValue);

  std::unique_ptr<CObjectIdCopyTable> m_pCopyTable;
  CMapPage* m_pCurrentPage = nullptr;
  CMapPage* m_pPreviousPage = nullptr;
  CDrawing* m_pDrawing = nullptr;
  std::unique_ptr<COutputDevice> m_pOutputDevice;
  CGdiOutputDevice m_SpareDevice;
  int m_ScreenDpiX = 96;
  int m_ScreenDpiY = 96;
  double m_BaseResolutionX = 0.4;
  double m_BaseResolutionY = 0.4;
  double m_ResolutionX = 0.4;
  double m_ResolutionY = 0.4;
  double m_UnitsPerPixelX = 2.5;
  double m_UnitsPerPixelY = 2.5;
  double m_PixelsPerUnitX = 0.4;
  double m_PixelsPerUnitY = 0.4;
  double m_PixelsPerTenthMmX = 0.4;
  double m_PixelsPerTenthMmY = 0.4;
  double m_PixelsPerTenthMmXCopy = 0.4;
  double m_ScalePerZoom = 1.0;
  double m_Zoom = 1.0;
  CDoublePoint m_WindowOrigin;
  CDoublePoint m_PageOrigin;
  CDoublePoint m_PageOffset;
  int m_OutputMode = 0;
  int m_InteractionMode = 0;
  bool m_Replaying = false;
  bool m_AllPagesMode = false;

 private:
  // One open batch edit: the page to return to and the pages it began a
  // batch on, which its end closes again whatever changed in between.
  struct BatchFrame {
    bool switchedPage = false;
    CMapPage* returnPage = nullptr;
    std::vector<CMapPage*> pages;
  };

  std::vector<BatchFrame> m_BatchFrames;

  struct HandleStrip;
  std::unique_ptr<HandleStrip> m_pHandleStrip;
  std::unique_ptr<CBitmapDevice> m_pLinkIcon;
  std::unique_ptr<CBitmapDevice> m_pNoteIcon;
};
