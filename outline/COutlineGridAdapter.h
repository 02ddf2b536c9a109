// What the outline grid asks of the map: a row's topic, its children, text
// and expanded state, and the structure commands on the selected topics,
// which go through the map operations of the topics' drawing.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/UiTypes.h"

class CGridCrossRow;
class CMapObject;
class CMapOperations;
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

  // ---- Mouse and the outline view ----
  // The current row changed (topic null) or a topic's note is asked for;
  // nothing without an active outline view.
  void OnNoteRequest(CMapObject* topic);
  bool HitIndicator(int row, int column, POINT point, const RECT& cell);
  void ClickIndicator(int row, int column);
  void UpdateCellTip(int row, int column, POINT point, const RECT& cell);
  void HideTip();

  // ---- Editor notifications, forwarded to the active outline view ----
  int OnEditReturn(NMHDR* header, LRESULT* result);
  int OnEditSelChange(NMHDR* header, LRESULT* result);
  int OnEditChange();
  int OnEditRequestResize(NMHDR* header, LRESULT* result);
  int OnEditProtected(NMHDR* header, LRESULT* result);

  CTipWnd* m_pTipWnd = nullptr;

 private:
  static CMapOperations* OperationsOf(CMapObject* topic);
};
