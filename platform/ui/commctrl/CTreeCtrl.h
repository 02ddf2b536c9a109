// CTreeCtrl: the tree view's wrapper.
#pragma once

#include "platform/ui/commctrl/CCommonCtrl.h"
#include "platform/ui/commctrl/CommCtrl.h"

// Declares a typed interface to a tree-view window, addressing items by opaque HTREEITEM handles.
// Navigation and selection helpers are inline and differ only in the TVGN_ code they hand to
// GetNextItem or Select. Overloads with loose arguments lead to those taking a struct, which send
// the message. A caller creates the window, inserts items and keeps the returned handles for later
// calls.
class CEdit;
class CImageList;

class CTreeCtrl : public CCommonCtrl {
  DECLARE_DYNAMIC(CTreeCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Items. Every member taking an item fails (null, zero, FALSE or an empty
  // text) for a handle whose item was deleted.
  HTREEITEM InsertItem(LPTVINSERTSTRUCT insert);
  // Only the fields named in mask are used; to attach data at insertion, include TVIF_PARAM and
  // pass lParam.
  HTREEITEM InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                       LPARAM lParam, HTREEITEM parent, HTREEITEM insertAfter);
  // With the defaults the item goes to the end of the top level; pass a returned handle as parent
  // to nest.
  HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM insertAfter = TVI_LAST);
  HTREEITEM InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM insertAfter = TVI_LAST);
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();
  UINT GetCount() const;

  // Relations
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  BOOL ItemHasChildren(HTREEITEM item) const;
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  // Starts from the view and not from an item, hence the null handle; continue with
  // GetNextVisibleItem.
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
  HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
  // The caret item is the selected one, the same code SelectItem sets.
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }

  // Fields
  BOOL GetItem(TVITEM* item) const;
  BOOL SetItem(TVITEM* item);
  // TVIF_HANDLE need not be in mask; the function adds it.
  BOOL SetItem(HTREEITEM item, UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask,
               LPARAM lParam);
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, LPCTSTR text);
  // Both references are written only when the result is TRUE.
  BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
  UINT GetItemState(HTREEITEM item, UINT stateMask) const;
  // To clear a bit, name it in stateMask and leave it out of state: (0, TVIS_BOLD) removes bold.
  BOOL SetItemState(HTREEITEM item, UINT state, UINT stateMask);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  // A null rect gives FALSE. With textOnly the rectangle covers the label alone, otherwise the
  // whole line.
  BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;

  // Expansion, selection, view
  BOOL Expand(HTREEITEM item, UINT code);
  BOOL Select(HTREEITEM item, UINT code);
  BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
  // Marks a drop target without moving the selection; pass null to remove the mark.
  BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
  BOOL SelectSetFirstVisible(HTREEITEM item) { return Select(item, TVGN_FIRSTVISIBLE); }
  BOOL EnsureVisible(HTREEITEM item);
  HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
  HTREEITEM HitTest(TVHITTESTINFO* hit) const;
  UINT GetVisibleCount() const;
  UINT GetIndent() const;
  void SetIndent(UINT indent);
  SHORT GetItemHeight() const;
  SHORT SetItemHeight(SHORT height);
  COLORREF SetBkColor(COLORREF color);
  COLORREF SetTextColor(COLORREF color);
  CImageList* GetImageList(int kind) const;
  CImageList* SetImageList(CImageList* images, int kind);  // the previous list
  BOOL SortChildren(HTREEITEM item);
  // The struct names the parent whose children are sorted, so there is no item argument.
  BOOL SortChildrenCB(TVSORTCB* sort);

  // Label editing
  CEdit* EditLabel(HTREEITEM item);
  CEdit* GetEditControl() const;
  BOOL EndEditLabelNow(BOOL cancel);
};

