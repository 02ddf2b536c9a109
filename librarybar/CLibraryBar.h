// The docking bar of the shape libraries the user opened: a stack of library
// captions over an item area that shows the current library's items as
// icons or names. Items are dragged out onto maps and into libraries, map
// selections and items are dropped in, and the library commands act on it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/PathsAndLinks.h"
#include "document/DragScrollTarget.h"
#include "document/Workspace.h"
#include "librarybar/CDropTargetBar.h"
#include "platform/base/CString.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/CScrollBar.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "view/commands/LibraryItemSource.h"
#include "view/mapview/CAutoScrollWnd.h"

class CCmdUI;
class CDC;
class CFontMap;
class CLibraryItemInfo;
class CMapObject;
class CShapeLibrary;
class CLibraryItem;
class CPlexarView;
struct CServedLibraryItem;
struct CPasteItemData;

class CLibraryBar : public CDropTargetBar,
                    public IWorkspaceLibraryBar,
                    public ILibraryItemSource,
                    public ILibrarySelection,
                    public IAutoScrollRows,
                    public IDragScrollTarget {
  DECLARE_DYNAMIC(CLibraryBar)

 public:
  // The private drop effects between the program's windows.
  static constexpr DROPEFFECT kEffectDrawing = 0x10;
  static constexpr DROPEFFECT kEffectCopy = 0x40;
  static constexpr DROPEFFECT kEffectMove = 0x80;
  static constexpr DROPEFFECT kOfferedEffects = 0xC2;
  // Tool ids of the items start here.
  static constexpr UINT kToolIdBase = 100000;
  static constexpr UINT kScrollBarId = 101;
  static constexpr int kIconCell = 33;
  static constexpr int kItemAreaColour = 0x32A23B;
  static constexpr UINT kHoverDelay = 250;
  static constexpr UINT kScrollPeriod = 150;
  // The three sizes of m_BarSizes.
  enum { kHorzDock = 0, kVertDock = 1, kFloating = 2 };

  CLibraryBar();
  ~CLibraryBar() override;

  // The bar's window: its CBRS_ bits are the bar style; only WS_CHILD and
  // WS_VISIBLE make the window.
  virtual BOOL Create(LPCTSTR title, CWnd* parentFrame, UINT id, DWORD style);

  // ---- the libraries ----
  // Makes an open library of the same file current, or opens the file as a
  // new current library; shows the bar. TRUE when a library is current.
  virtual BOOL OpenLibrary(LPCTSTR path);
  BOOL HasCurrentLibrary(BOOL itemNeeded) override;
  CMapObject* GetSelectedItemShape();
  const CFontMap* GetCurrentLibraryFontMap() override;
  // A new item of the object before the selected item (or last), selected;
  // the bar takes the object and the icon on success (the index), neither
  // on -1 (hidden bar, no current library).
  int AddItemFromSelection(std::unique_ptr<CMapObject>& object, HBITMAP icon, const CFontMap* fonts);
  BOOL ReplaceSelectedItem(std::unique_ptr<CMapObject>& object, CFontMap& fonts) override;
  void SetItemTexts(int item, const CString& name, const CString& prompt);
  BOOL GetItemToolTip(int item, CString& text) const;
  BOOL IsToolTipItem(int item) const;
  virtual CString GetLibraryFileName(int index) const;
  CShapeLibrary* GetLibrary(int index) const;
  virtual int GetLibraryCount() const { return static_cast<int>(m_Libraries.size()); }
  int GetCurrentLibrary() const { return m_CurrentLibrary; }
  int GetSelectedIndex() const { return m_SelectedItem; }
  int GetTextMode() const { return m_TextMode; }
  int GetScrollPosition() const { return m_FirstVisible / (m_Columns > 0 ? m_Columns : 1); }
  int GetFirstVisibleItem() const { return m_FirstVisible; }
  int GetColumns() const { return m_Columns; }
  int GetVisibleRows() const { return m_VisibleRows; }
  // The largest scroll position for the current layout.
  int GetScrollLimit() const;
  virtual BOOL SaveModifiedLibrary(int index);
  // Yes/No/Cancel for every changed library; FALSE at the first Cancel,
  // with every library still open. TRUE once all are closed.
  BOOL QueryCloseAll();
  // One row per wheel message; FALSE when that would leave the range.
  BOOL ScrollByWheel(UINT flags, short delta);
  void ScrollByStep(int horizontal, int vertical);
  BOOL IsScreenPointOver(CPoint screenPoint) const;
  // A new record of the selected item (its icon, name and prompt).
  std::unique_ptr<CLibraryItemInfo> MakeItemInfo();

  // ---- the commands ----
  void NewLibrary(const CString& basePath);
  void OnOpenLibrary();
  void SaveLibrary(int index);
  void SaveLibraryAs();
  void CloseCurrentLibrary();
  void CloseAll();
  void EditLibraryProperties();
  void EditItemProperties();
  void ChangeItemIcon();
  void RemoveSelectedItem();
  void CutSelectedItem();
  void CopySelectedItem();
  void EditSelectedItem();
  void ShowAsIcons();
  void ShowAsText();

  // ---- drag and drop ----
  BOOL OnDrop(COleDataObject* data, DROPEFFECT dropEffect, CPoint point) override;
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
  void OnDragLeave() override;
  DROPEFFECT OnDragScroll(DWORD keyState, CPoint point) override;
  BOOL CanAcceptData(COleDataObject* data) override;
  void StartItemDrag();
  // The first map view of the first open document, which makes the object
  // a drag out carries; null when no document is open or it has no map
  // view.
  static CPlexarView* FindDragOutView();
  // A drag of the selected item made by view and served by a server item
  // of its document; the effect the drop answered.
  DROPEFFECT DragThroughServerItem(CPlexarView* view);
  // The selected item's record (name, prompt, icon) as it travels.
  CServedLibraryItem SelectedItemRecord();
  // The selected item in the layout of the library-object format: a new
  // block the caller owns, null when there is no item or it could not be
  // written (the user has been told).
  HGLOBAL RenderSelectedItem();
  DROPEFFECT GetDropEffect(DWORD keyState);
  BOOL MakeDragImage(COleDataObject* data);
  void DrawDragImage(CPoint point, int mode);
  // Adds the data as an item at the selection; TRUE only when one was added.
  BOOL AcceptDroppedData(COleDataObject* data);
  int HitTestInsertPosition(CPoint point) const;
  void SetSelectedItem(int index);
  BOOL IsInScrollZone(CPoint point) const;
  void OnDragHoverTimer();
  void OnDragScrollTimer();
  int GetAcceptedKind() const { return m_AcceptedKind; }
  const CBitmap& GetDragImage() const { return m_DragImage; }

  // ---- layout, painting, hit tests ----
  void LayoutAreas();
  void UpdateLayout();
  void DrawBar(CDC* dc);
  int HitTestCaption(CPoint point) const;
  int HitTestItem(CPoint point) const;
  CRect GetItemRect(int item) const;
  CRect GetCaptionRect(int library) const;
  int GetCellWidth() const;
  int GetCellHeight() const;
  const CRect& GetItemArea() const { return m_ItemArea; }
  const CRect& GetCaptionArea() const { return m_CaptionArea; }
  int GetCaptionHeight() const { return m_CaptionHeight; }
  int GetTextRowHeight() const { return m_TextRowHeight; }
  // Docked at the top or bottom.
  BOOL IsHorzDocked() const;
  int GetDockSide() const { return m_DockSide; }
  // The width of the status bar's first pane before the bar widened it.
  int GetSavedPaneWidth() const { return m_SavedPaneWidth; }

  // ---- docking and sizing ----
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  CSize CalcDynamicLayout(int length, DWORD mode) override;
  void SnapBarSize(CSize& size) const;
  void StartTracking();
  void StopTracking(BOOL accept);
  void DrawTracker(const CRect& rect);
  void AdjustTrackPoint(CPoint& point) const;
  // Moves the tracker toward the adjusted pointer, snapped to cells.
  void MoveTracker(CPoint point);
  BOOL IsTracking() const { return m_Tracking; }
  const CRect& GetTrackerRect() const { return m_TrackerRect; }
  const CRect& GetSizingEdge() const { return m_SizingEdge; }

  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const;
  BOOL PreTranslateMessage(MSG* msg) override;

  // ---- interfaces for the layers below ----
  CControlBar* GetControlBar() override { return this; }
  SIZE GetBarSize(int index) override;
  BYTE GetBarFlag() override { return m_BarFlag; }
  CLibraryItem* GetSelectedItem() override;
  BOOL AddItemFromSelection(std::unique_ptr<CMapObject>& object, CFontMap& fonts, CBitmap* icon) override;
  HBITMAP CopySelectedItemIcon() override;
  std::optional<LibraryTemplateInfo> SelectedTemplate() const override;
  void ScrollStep(int unused, int delta) override { ScrollByStep(unused, delta); }
  void OnDragScrollTick() override { OnDragScrollTimer(); }
  void OnDragScrollDelay(int) override { OnDragHoverTimer(); }

  // The horizontal dock, vertical dock and floating sizes, as a workspace
  // stores them.
  SIZE m_BarSizes[3] = {{150, 150}, {150, 150}, {150, 150}};
  SIZE m_MinSize = {30, 30};
  BYTE m_BarFlag = 0;

  // The clipboard format of library items, registered once per process.
  static CLIPFORMAT LibraryObjectFormat();
  // "Plexar Drawing", or 0 while the document has not registered it.
  static CLIPFORMAT DrawingFormat();

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnClose();
  void OnPaint();
  LRESULT OnNcPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcHitTest(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcLButtonDown(WPARAM wParam, LPARAM lParam);
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  LRESULT OnWindowPosChanged(WPARAM wParam, LPARAM lParam);
  void OnSize(UINT type, int cx, int cy);
  void OnVScroll(UINT code, UINT position, CWnd* scrollBar);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnMButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnMouseLeave();
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
  void OnCaptureChanged(CWnd* window);
  void OnContextMenu(CWnd* window, CPoint point);
  void OnFloatLibraryBar();
  void OnUpdateGetObject(CCmdUI* cmdUI);
  void OnUpdateShowAsIcon(CCmdUI* cmdUI);
  void OnUpdateShowAsText(CCmdUI* cmdUI);

 private:
  // Shows the bar through the frame that docks it (delayed).
  void ShowThroughFrame(BOOL show);
  // The dock side, the areas and the scroll bar after a move or resize;
  // the first row shows again.
  void OnPositionChanged();
  void SelectItem(int item);
  void InvalidateItem(int item);
  void SetScrollRange(int position);
  // Scrolls to position (clamped by the caller); repaints the item area.
  void ApplyScrollPosition(int position, BOOL erase);
  void KillDragTimers();
  void DeleteDragBitmaps();
  void ShowContextMenu(CPoint screenPoint);
  void SetBarCursor(UINT cursorId);
  // The data of the drag or drop, read through the checked reader; null
  // when there is none or it is damaged. embedded is set for flag bit 0.
  std::unique_ptr<CPasteItemData> ReadDroppedData(COleDataObject* data, bool& embedded);

  CRect m_SizingEdge;
  CRect m_TrackerRect;
  CRect m_ClientRect;
  CRect m_CaptionArea;
  CRect m_ItemArea;
  int m_DockSide = 59420;
  CPoint m_TrackOrigin{0, 0};
  BOOL m_Tracking = FALSE;
  // The tracking locked window updates of this frame's window.
  HWND m_LockedFrame = nullptr;
  BOOL m_InFrameChange = FALSE;
  int m_EdgeWidth = 5;
  int m_CaptionHeight = 0;
  int m_TextRowHeight = 0;
  BOOL m_StatusPanePending = TRUE;
  CFont m_BarFont;
  int m_TextMode = 0;
  int m_CurrentLibrary = 0;
  int m_SelectedItem = -1;
  std::vector<std::unique_ptr<CShapeLibrary>> m_Libraries;
  int m_Columns = 0;
  int m_VisibleRows = 0;
  int m_FirstVisible = 0;
  int m_SavedPaneWidth = 200;
  CScrollBar m_ScrollBar;
  // Drag image state.
  CPoint m_LastDragPoint{0, 0};
  CSize m_ImageHotspot{0, 0};
  CSize m_ImageSize{0, 0};
  CBitmap m_Background;
  CBitmap m_DragImage;
  BOOL m_BackgroundStale = FALSE;
  CPoint m_MouseDownPoint{0, 0};
  int m_AcceptedKind = 0;
  int m_DragSourceLibrary = -1;
  int m_DragSourceItem = -1;
  // The library object the drag started from, to find it again after the
  // hover switch changed the current library.
  const CShapeLibrary* m_DragSourceObject = nullptr;
  COleDataSource m_DragDataSource;
  UINT m_HoverTimer = 0;
  UINT m_ScrollTimer = 0;
  int m_NewLibraryCounter = 0;
  // Set between the key and the menu message of one Shift+F10, so that the
  // menu opens once whichever arrives first.
  BOOL m_MenuFromKey = FALSE;
  BOOL m_MenuFromMessage = FALSE;

  DECLARE_MESSAGE_MAP()
};
