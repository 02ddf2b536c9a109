// The outline's in-place text editor: a rich-edit control over a topic's
// text cell that shows the text with its character and paragraph runs and
// writes every change back into the topic's text block at once, through the
// document's undo list, so the map and Undo see each keystroke. It also
// carries out the text-format commands on the open edit.
#pragma once

#include <memory>
#include <vector>

#include "outline/grid/CInPlaceEditor.h"
#include "platform/base/CString.h"
#include "platform/ui/richedit/RichEditMessages.h"

class CCharRun;
class CCmdUI;
class CGdiOutputDevice;
class CMapObject;
class CMapPage;
class CParaRun;
class CPlexarDoc;
class CRichEditEx;
class CRtfDocument;
class CTextBlock;
class CWnd;
class IOutlineEditorHost;
struct CParaFormatChange;
struct CTextFormatChange;

class COutlineTextEditor : public CInPlaceEditor {
 public:
  static constexpr UINT kControlId = 1144;
  static constexpr int kResizeRequested = 2;

  COutlineTextEditor();
  ~COutlineTextEditor() override;
  COutlineTextEditor(const COutlineTextEditor&) = delete;
  COutlineTextEditor& operator=(const COutlineTextEditor&) = delete;

  // Creates the control's window in parent (the grid host window) for the
  // view; once, when the view creates its grid.
  BOOL Create(CWnd* parent, IOutlineEditorHost* view);

  // ---- the grid's editor operations ----
  // Delete and Backspace delete in the control, Enter ends and Escape
  // cancels the grid's edit, the arrows move the caret: each consumed, so
  // that nobody handles the key a second time. End is not consumed.
  bool OnKey(int key) override;
  int BeginEdit(RECT* cell, int row, int column, int typedChar) override;
  int EndEdit() override;
  int PrepareEdit() override { return 0; }
  // Changes are written back as they happen.
  int CommitEdit() override { return 0; }

  // Opens over the rectangle (host window coordinates) on object's text;
  // false when the object has no text block or refuses text editing.
  bool BeginEditAt(int left, int top, int right, int bottom, CMapObject* object, int typedChar);

  // ---- the control's notifications, forwarded by the view ----
  void OnReturn() {}
  void OnSelChange(SELCHANGE* change);
  void OnChange();
  // Whether the control is visible.
  bool OnRequestResize();
  void OnProtected(ENPROTECTED* request, LRESULT* result);

  // Writes the pending change back (with checkHyperlink, a text that is an
  // address makes the topic a linked one) in a step of its own unless one
  // is open.
  void Commit(bool checkHyperlink, bool commitStep);
  void WriteBack(int start, int oldEnd, int newEnd, bool recordEnd);
  // Gives the block's runs in [start, end) (editor positions) the formats
  // the control shows there; new lines of text split paragraph runs.
  void ApplyTextToBlock(int start, int end, const CString& text);
  void FitToText();
  // A text-block cell of the edited topic changed (99 to 104).
  void OnBlockCellChanged(int cellId, double value);

  // ---- undo and redo of the edited text (the view forwards them) ----
  // Freezes the control while a step changes the edited text.
  void OnUndoTextBegin();
  // Replaces the block's byte range [start, end) as the control shows it.
  void OnUndoTextReplace(const CString& text, int start, int end);
  // A paragraph value (92 to 95) of the change's byte range in the control.
  void OnUndoParagraphFormat(int code, const CParaFormatChange& change);
  // Ends the freeze: the runs of [start, end) shown again when reformat is
  // set, the range selected (a caret at the end for a negative end).
  // Without an open edit the topic's row is opened instead.
  void OnUndoTextEnd(CMapObject* topic, int start, int end, bool reformat);
  // Shows the block's paragraph runs, vertical alignment, margins and
  // background again after an undo step changed them under the open edit.
  void Relayout();

  // ---- text formats (the format commands) ----
  void ApplyFormatChange(const CTextFormatChange* change);
  void BeginFormatUndo(int start, int end);
  void EndFormatUndo(int start, int end);
  void StepFontSize(bool larger);
  void ToggleStyle(DWORD mask, DWORD bit);
  void UpdateStyleCheck(CCmdUI* ui, DWORD mask, DWORD bit);
  void SetAlignment(int alignment);
  void UpdateFontBoxes();
  // A character attribute {value, mask} by the three ways: the insertion
  // format (caretFormat) at an empty selection, the selected range with
  // undo, or the whole text of every selected topic.
  void ApplyCharAttribute(int value, DWORD mask, CHARFORMAT& caretFormat);
  void SetTextBackgroundValue(int value, bool refreshEditorOnly);

  // ---- conversions ----
  int LengthToTwips(double tenthsOfMm) const;
  int PointsToTwips(int points) const;
  int TwipsToPoints(int twips) const;
  int PointsToPixels(int points) const;
  int PointsToTwipsClamped(int points) const;
  void CharRunToCharFormat(CHARFORMAT* format, const CCharRun* run, DWORD mask) const;
  void ParaRunToParaFormat(PARAFORMAT* format, const CParaRun* run) const;

  // ---- state ----
  bool IsEditing() const { return m_pObject != nullptr; }
  CMapObject* GetEditedObject() const { return m_pObject; }
  CTextBlock* GetEditedTextBlock() const;
  CRichEditEx* GetRichEdit() const { return m_pRichEdit.get(); }
  IOutlineEditorHost* GetHost() const { return m_pView; }
  // The control's text with its formats, for crossing between its
  // positions (UTF-16 units) and the block's byte positions.
  CRtfDocument EditorDocument() const;
  // The selected topics in row order (the edited one excluded from nothing).
  void GetSelectedTopics(std::vector<CMapObject*>& topics) const;

  CMapObject* m_pObject = nullptr;
  CHARFORMAT m_cf{};
  PARAFORMAT m_pf{};
  int m_nLogPixelsX = 96;
  int m_nLogPixelsY = 96;
  int m_nResizeState = 0;
  double m_dScaleX = 0.4;
  double m_dScaleY = 0.4;

 private:
  CPlexarDoc* Document() const;
  CMapPage* OutlinePage() const;
  void UpdateBackground(int flag);
  void SetFormatRect();
  void ReadSelectionFormat();
  void RecordEditorRange(int code, int start, int end, int formatFlag);
  void PushEditInProgress();
  void KeepPointInView(POINT pt, const RECT* area);
  int TextRight(int left) const;
  bool IsOpen() const;

  std::unique_ptr<CRichEditEx> m_pRichEdit;
  std::unique_ptr<CGdiOutputDevice> m_pOutputDevice;
  IOutlineEditorHost* m_pView = nullptr;
  CWnd* m_pParent = nullptr;
  // The page whose batch a format change began.
  CMapPage* m_pBatchPage = nullptr;
};
