// The captionless list of commands a frame opens from a tool-bar drop-down
// button: pointing shows an item's prompt in the owner's status bar, a click
// posts the item's command to the owner, and any key or click closes it.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageMap.h"

class CDC;

class CPopupMenuWnd : public CWnd {
 public:
  struct Item {
    UINT commandId = 0;  // 0 is a separator
    int width = 0;
    int height = 0;
    UINT flags = 0;  // kItemHot while the item is under the mouse
  };
  static constexpr UINT kItemHot = 0x0001;

  CPopupMenuWnd();
  // A popup whose window still exists is destroyed first; its owner is told
  // ("Close popup") as on every other way the window goes.
  ~CPopupMenuWnd() override;

  // Lays out the ids (0 a separator) and shows the popup, not activated,
  // with its bottom-left outer corner at the screen point (x, y). Once the
  // window exists the object frees itself when the window is destroyed; on
  // FALSE no window was made and the caller still owns the object.
  virtual BOOL Popup(CWnd* owner, int x, int y, const UINT* ids, int count);
  // Draws one item in rect; state carries kItemHot. Nothing is drawn outside
  // rect.
  virtual void DrawItem(const CRect& rect, UINT commandId, CDC* dc, UINT state);
  virtual void MeasureItem(Item& item);
  // Appends the ids to the list (it never replaces) and returns the width of
  // the list.
  virtual int SetItems(const UINT* ids, int count);
  // Posts the hot item's command to the owner; nothing for no hot item or a
  // separator.
  virtual void Execute();
  virtual void InvalidateItem(int index);
  virtual void GetItemRect(int index, CRect* rect) const;
  // The item at a point of the client area, -1 none.
  virtual int HitTest(int x, int y) const;

  // Called by the owner for every message of the thread while the popup is
  // open: keys and clicks close it, a click or a release over it runs the
  // hot item first. TRUE when the message is used up.
  BOOL PreTranslateMessage(MSG* msg) override;

  int GetItemCount() const { return static_cast<int>(m_Items.size()); }
  const Item& GetItem(int index) const { return m_Items[static_cast<size_t>(index)]; }
  int GetHotItem() const { return m_HotItem; }
  int GetItemHeight() const { return m_ItemHeight; }
  int GetListWidth() const { return m_ListWidth; }
  int GetListHeight() const { return m_ListHeight; }

  // The text after the first line break of the command's string, or the
  // whole string when it has none.
  static CString ShortName(UINT commandId);
 protected:
  void OnPaint();
  void OnMouseMove(UINT flags, CPoint point);
  void OnMouseLeave();
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  void OnClose();
  void OnDestroy();
  LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcPaint(WPARAM wParam, LPARAM lParam);
  void PostNcDestroy() override;

  // Posts the close request once; later requests and the messages after it
  // are left alone.
  void RequestClose();
  void SetPrompt(UINT commandId);
  CFont& MenuFont() { return m_Font; }
  HWND OwnerHandle() const { return m_hOwner; }

  DECLARE_MESSAGE_MAP()

 protected:
  BOOL m_bAutoDelete = TRUE;
  std::vector<Item> m_Items;
  int m_ItemHeight = 0;
  int m_ListWidth = 0;
  int m_ListHeight = 0;
  int m_HotItem = -1;

 private:
  void TellOwnerClosed();

  CFont m_Font;
  BOOL m_bTracking = FALSE;
  bool m_bClosing = false;
  bool m_bOwnerTold = false;
  HWND m_hOwner = nullptr;
};
