// The brainstorming dialog: ideas typed quickly into a tree, reordered and
// re-parented by keys, saved and reopened as a text outline, timed by a
// countdown, and turned into map objects by Generate Map for its caller.
#pragma once

#include <cstdint>
#include <memory>

#include "dialogs/IconButtons.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/commctrl/CToolTipCtrl.h"
#include "platform/ui/commctrl/CTreeCtrl.h"
#include "platform/ui/dialogs/CDialog.h"

class CMapObject;
class CMapObjectArray;
class CPlexarDoc;
class CStdioFile;
class CTopicTree;
class CTopicTreeNode;

// The countdown length in seconds stored as "BRAINSTORMTIME"; 540 when
// missing or not a 4-byte binary value.
DWORD ReadBrainstormTime();
void WriteBrainstormTime(DWORD seconds);

class CBrainstormDialog : public CDialog {
 public:
  static constexpr UINT IDD = 295;
  static constexpr UINT_PTR kCountdownTimer = 1000;

  CBrainstormDialog(CWnd* parent, CPlexarDoc* document);
  ~CBrainstormDialog() override;
  CBrainstormDialog(const CBrainstormDialog&) = delete;
  CBrainstormDialog& operator=(const CBrainstormDialog&) = delete;

  // The tree Generate Map built, for the caller to own; null without one.
  CTopicTree* DetachTopicTree();

  // The outline file: reads path in place of the tree (FALSE, changing
  // nothing, when it cannot be read); writes the tree to the file name,
  // asking for one first when there is none (FALSE when nothing was saved).
  BOOL ReadOutline(const CString& path);
  BOOL WriteOutline();
  void WriteOutlineItem(HTREEITEM item, int depth, CString& out);
  // Makes the map objects of item's children under node.
  void BuildBranches(CTopicTreeNode* node, HTREEITEM item, CMapObjectArray& made, BOOL topLevel);
  // Copies item with its subtree as the last child of parent after
  // insertAfter (TVI_FIRST, TVI_LAST or a child), deletes the old one and
  // answers the copy.
  HTREEITEM MoveItem(HTREEITEM item, HTREEITEM parent, HTREEITEM insertAfter);

  // The topic commands, on the selected item.
  void OnAddTopic();
  void OnAddSubtopic();
  void OnRemoveTopic();
  void DeleteBackwards();
  void OnMoveLeft();
  void OnMoveRight();
  void OnMoveUp();
  void OnMoveDown();
  void OnOpenOutline();
  void OnSaveOutline();
  void OnTimerButton();

  CTreeCtrl& GetTree() { return m_Tree; }
  BOOL IsSaved() const { return m_bSaved; }
  BOOL IsTimerRunning() const { return m_bTimerRunning; }
  const CString& GetFileName() const { return m_FileName; }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  void OnHelpCommand();
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  LRESULT OnReEdit(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Asks to save unsaved changes; FALSE when the user cancelled (or a save
  // that was asked for failed).
  BOOL QuerySaved();
  void StartTimer();
  void StopTimer();
  void ShowTime(std::int64_t seconds);
  void ShowColons(BOOL shown);
  void UpdateCaption();
  void MarkUnsaved() { m_bSaved = FALSE; }
  void EditItem(HTREEITEM item);
  void EndEdit();
  void DeleteItem(HTREEITEM item, HTREEITEM selectAfter);
  CMapObject* MakeRootTopic();

  CPlexarDoc* m_pDocument;
  CTreeCtrl m_Tree;
  CToolTipCtrl m_ToolTips;
  CIconButtons m_Icons;
  std::unique_ptr<CTopicTree> m_pTopicTree;
  std::int64_t m_Deadline = 0;
  CString m_FileName;
  BOOL m_bTimerRunning = FALSE;
  BOOL m_bBlink = TRUE;
  BOOL m_bReEdit = FALSE;
  BOOL m_bSaved = TRUE;
};
