// The data of the undo actions that put back a figure's points (15), a
// connection point (19), the pin (37), the in-place editor's range (89, 90),
// a hyperlink (121, 122) and an object's name and note (125).
#pragma once

#include <memory>
#include <vector>

#include "core/CUndoAction.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CHyperlink;

constexpr int UndoEditFigure = 15;
constexpr int UndoMoveConnectionPoint = 19;
constexpr int UndoActionRun = 36;
constexpr int UndoSetPin = 37;
constexpr int UndoFreezeEditor = 89;
constexpr int UndoRestoreEditor = 90;
constexpr int UndoRemoveHyperlink = 121;
constexpr int UndoEditHyperlink = 122;
constexpr int UndoInformation = 125;

// 15: the selected points move by the offset once every section's closed
// flag is as recorded.
class CFigureEditUndoRecord : public CUndoRecord {
 public:
  struct Point {
    int section;
    int row;
    // 0 the row's X and Y, 1 its second pair, 2 and above its third.
    int kind;
  };

  double m_Dx = 0.0;
  double m_Dy = 0.0;
  std::vector<Point> m_Points;
  std::vector<BYTE> m_Closed;
};

// 19 (connection point index) and 37 (no index): a page point.
class CPointUndoRecord : public CUndoRecord {
 public:
  CPointUndoRecord(double x, double y, int index) : m_X(x), m_Y(y), m_Index(index) {}
  double m_X;
  double m_Y;
  int m_Index;
};

// 89 and 90: the editor's range and the view that edits, by its handle in
// the document's view handle table; a closed view's handle names nothing.
class CEditorRangeUndoRecord : public CUndoRecord {
 public:
  int m_Start = 0;
  int m_End = 0;
  short m_Reformat = 0;
  short m_PageIndex = 0;
  int m_ViewHandle = 0;
};

// 121 and 122: the hyperlink the target gets back (none for no link); owned
// until applying hands it to the object.
class CHyperlinkUndoRecord : public CUndoRecord {
 public:
  explicit CHyperlinkUndoRecord(std::unique_ptr<CHyperlink> link);
  ~CHyperlinkUndoRecord() override;
  void ReleaseAppliedObjects() override;

  std::unique_ptr<CHyperlink> m_Link;
};

// 125: the object's name and its note.
class CInformationUndoRecord : public CUndoRecord {
 public:
  CInformationUndoRecord(const CString& name, const CString& description)
      : m_Name(name), m_Description(description) {}
  CString m_Name;
  CString m_Description;
};
