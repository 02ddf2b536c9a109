// What the outline grid asks of the map: a row's topic, its children, text
// and expanded state, and the structure commands on the selected topics,
// which go through the map operations of the topics' drawing.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/UiTypes.h"

class CDC;
class CGdiOutputDevice;
class CGridCrossRow;
class CMapObject;
class CMapOperations;
class COutlineView;
class CTipWnd;

class COutlineGridAdapter {
 public:
  // ---- Tree and text ----
  // Children come from the topic's arranged order, which the arranging
  // itself brings up to date; each call may re-sort them, so callers hold
  // no child array across calls. GetChildren copies the order once.
  int GetChildCount(CGridCrossRow* row);
  void GetChild(CGridCrossRow* row, CGridCrossRow* other, int index);
  void GetChildren(CGridCrossRow* row, std::vector<CMapObject*>& children);
  bool IsExpanded(CGridCrossRow* row);
  void SetExpanded(CGridCrossRow* row, bool expanded);
  void GetItemText(CGridCrossRow* row, CString& text);
  // resolution 0 means the active outline view's screen resolution; 20
  // (height) and 0 (width) when there is no active outline view.
  int GetItemHeight(CGridCrossRow* row, int resolution);
  int GetItemTextWidth(CGridCrossRow* row, int resolution);
  void GetItemTextExtent(CGridCrossRow* row, int resolution, RECT* rect);
  // GetItemTextWidth at widthResolution and GetItemHeight at
  // heightResolution from one look at the topic's text.
  void GetItemTextSize(CGridCrossRow* row, int widthResolution, int heightResolution, int* width, int* height);

  // ---- Structure commands ----
  // Each reaches the map operations through the first topic's drawing and
  // does nothing without them.
  CMapObject* AddTopic(CMapObject* reference, bool asSubtopic);
  void RemoveTopics(CMapObject** topics, int count);
  void MoveTopicsUp(CMapObject** topics, int count);
  void MoveTopicsDown(CMapObject** topics, int count);
  void OutdentTopics(CMapObject** topics, int count);
  void IndentTopics(CMapObject** topics, int count);
  bool MoveTopicsTo(CMapObject* target, int flag, CMapObject** topics, int count);

  // ---- Drawing ----
  // The view's background (the "AppColor" setting).
  COLORREF GetBackgroundColor();
  // The 13 x 13 button of bitmap 22000: left half collapsed, right half
  // expanded; drawn transparently.
  void DrawExpandButton(CGdiOutputDevice* device, int left, int top, int right, int bottom, CGridCrossRow* row);
  // Column 0 the note, column 1 the hyperlink, column 2 the symbol icons.
  void DrawIndicator(CGridCrossRow* row, int column, CGdiOutputDevice* device, int left, int top, int right,
                     int bottom);
  // Draws the topic's number at the rectangle's left and moves the left
  // edge past it and a 2 mm gap; resolution 0 is the view's.
  void DrawAutoNumber(CGridCrossRow* row, CGdiOutputDevice* device, RECT* rect, int resolution);
  void DrawItemText(CGridCrossRow* row, CGdiOutputDevice* device, const RECT& rect);
  // Copies w x h of source at (sx, sy) to (x, y), keeping the destination
  // wherever the source has the colour key.
  static void DrawTransparent(CGdiOutputDevice* device, int x, int y, CDC* source, int sx, int sy, int w, int h,
                              COLORREF key);
  // The symbol-strip icon of a symbol of that element type; -1 for none.
  static int SymbolIconIndex(int elementType);

  // ---- Print blocks of a row ----
  // (0, 0, w, h) of the block laid out to the width; all zero when the
  // topic has none. The note and link texts are measured in the outline's
  // screen font, as the map object lays them out.
  void MeasureLinkText(CGridCrossRow* row, int resolution, RECT* rect, int width);
  void MeasureNoteText(CGridCrossRow* row, int resolution, RECT* rect, int width);
  void MeasureSymbols(CGridCrossRow* row, int resolution, RECT* rect);
  void DrawLinkText(CGridCrossRow* row, CGdiOutputDevice* device, const RECT& rect);
  void DrawNoteText(CGridCrossRow* row, CGdiOutputDevice* device, const RECT& rect);
  void DrawSymbols(CGridCrossRow* row, CGdiOutputDevice* device, const RECT& rect);

  // ---- Mouse and the outline view ----
  // The current row changed (topic null) or a topic's note is asked for;
  // nothing without an active outline view.
  void OnNoteRequest(CMapObject* topic);
  // Whether the point is on the note (column 0) or hyperlink (column 1)
  // indicator, the 10 x 10 square centred in the cell.
  bool HitIndicator(CGridCrossRow* row, int column, POINT point, const RECT& cell);
  void ClickIndicator(CGridCrossRow* row, int column);
  // Follows the topic's hyperlink through its document's map view.
  void OpenTopicLink(CMapObject* topic);
  // The tip for the point (the note, the link's tip, a symbol's text),
  // shown in the tip window or, when empty, the tip hidden; answers it.
  CString UpdateCellTip(CGridCrossRow* row, int column, POINT point, const RECT& cell);
  void HideTip();

  // ---- Editor notifications, forwarded to the active outline view ----
  int OnEditReturn(NMHDR* header, LRESULT* result);
  int OnEditSelChange(NMHDR* header, LRESULT* result);
  int OnEditChange();
  int OnEditRequestResize(NMHDR* header, LRESULT* result);
  int OnEditProtected(NMHDR* header, LRESULT* result);

  CTipWnd* m_pTipWnd = nullptr;

  // The outline view whose grid this adapter serves: notices and the
  // screen resolution come from it, whichever window is active. Without
  // one, the active outline view stands in.
  void SetOutlineView(COutlineView* view) { m_pOutlineView = view; }
  COutlineView* GetOutlineView() const;

 private:
  COutlineView* m_pOutlineView = nullptr;
  static CMapOperations* OperationsOf(CMapObject* topic);
  static CString SymbolTip(CMapObject* topic, POINT point, const RECT& cell);
};
