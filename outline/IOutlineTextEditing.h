// What the outline view asks of its in-place text editor: making its
// control, whether a topic is open, fitting the control to the text, the
// control itself and the run conversions with which the view keeps an open
// editor in step while Undo and Redo change the text under it.
#pragma once

#include "outline/grid/CInPlaceEditor.h"
#include "platform/base/RichEditTypes.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/UiTypes.h"

class CCharRun;
class CMapObject;
class COutlineView;
class CParaRun;
class CRichEditEx;
class CWnd;

class IOutlineTextEditing : public CInPlaceEditor {
 public:
  // Makes the control's window inside parent (the grid's host window);
  // once, when the view makes its grid.
  virtual BOOL Create(CWnd* parent, COutlineView* view) = 0;
  // The topic whose text is open; null while the editor is closed.
  virtual CMapObject* GetEditedObject() const = 0;
  // The rich-edit control; null before Create.
  virtual CRichEditEx* GetRichEdit() = 0;
  // Sizes the control to the open text and the edited row to the control.
  virtual void FitToText() = 0;
  virtual void CharRunToCharFormat(CHARFORMAT* format, CCharRun* run, DWORD mask) = 0;
  virtual void ParaRunToParaFormat(PARAFORMAT* format, CParaRun* run) = 0;
  virtual int PointsToTwips(int points) = 0;
  // The control's notifications, as the grid's host hands them on.
  virtual int OnReturn(NMHDR* header, LRESULT* result) = 0;
  virtual int OnSelChange(NMHDR* header, LRESULT* result) = 0;
  virtual int OnChange() = 0;
  virtual int OnRequestResize(NMHDR* header, LRESULT* result) = 0;
  virtual int OnProtected(NMHDR* header, LRESULT* result) = 0;
};

// Makes the outline's editor; each outline view makes one when it is
// constructed. Without a maker registered the view has no editor and its
// topic texts cannot be edited in place.
using OutlineTextEditorMaker = IOutlineTextEditing* (*)();
// Answers the maker registered before; null unregisters.
OutlineTextEditorMaker SetOutlineTextEditorMaker(OutlineTextEditorMaker maker);
OutlineTextEditorMaker GetOutlineTextEditorMaker();
