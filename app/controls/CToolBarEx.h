// The self-drawn tool bar of the in-place frame: its own button records in
// one row, flat buttons with hot tracking, a gripper that rolls the bar up
// to a thin strip, and the same drop-down choices, popup-tool-bar buttons
// and embedded controls as the main frame's tool bars.
#pragma once

#include <memory>
#include <vector>

#include "app/controls/CImagePopupWnd.h"
#include "app/controls/CToolBarEasy.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CImageList.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/commctrl/CToolTipCtrl.h"
#include "platform/ui/commctrl/CommCtrl.h"

// One element of the bar: a button, a separator or a control slot.
struct CToolExButton {
  UINT nID = 0;  // command; a control slot's control id; 0 for a separator
  UINT nStyle = 0;
  UINT nFlags = 0;
  int nExtraWidth = 0;  // added after the element in the layout
  int iImage = 0;       // image index; a separator's width
};

class CToolBarEx;

// The command state of one button as update handlers set it.
class CToolExCmdUI : public CCmdUI {
 public:
  explicit CToolExCmdUI(CToolBarEx* bar) : m_bar(bar) {}
  void Enable(BOOL on = TRUE) override;
  void SetCheck(int check = 1) override;
  void SetRadio(BOOL on = TRUE) override;
  void SetText(LPCTSTR) override {}

 private:
  CToolBarEx* m_bar;
};

class CToolBarEx : public CControlBar {
  DECLARE_DYNAMIC(CToolBarEx)

 public:
  // Element styles.
  static constexpr UINT kStyleHot = 0x01;
  static constexpr UINT kStyleButton = 0x04;
  static constexpr UINT kStyleSeparator = 0x08;
  static constexpr UINT kStyleCheckBox = 0x10;
  static constexpr UINT kStyleChecked = 0x40;
  static constexpr UINT kStylePressed = 0x80;
  static constexpr UINT kStyleDisabled = 0x100;
  // Element flags.
  static constexpr UINT kFlagDropDown = 0x02;  // an arrow part 15 pixels wide
  static constexpr UINT kFlagPopup = 0x10;     // opens a popup tool bar
  // The ternary raster operation D ^ (S & (P ^ D)): the pattern where the
  // source is set, the destination elsewhere.
  static constexpr DWORD kRopDSPDxax = 0x00E20746;

  static constexpr int kArrowWidth = 15;
  static constexpr int kFixedWidth = 32676;
  static constexpr int kHeight = 27;
  static constexpr int kRolledHeight = 10;

  CToolBarEx();
  ~CToolBarEx() override;

  // The window that gets the bar's commands and prompts; the parent when
  // none is set. Set it before Create.
  void SetOwner(CWnd* owner) { m_pOwner = owner; }
  CWnd* GetBarOwner() const;

  BOOL Create(CWnd* parent, DWORD style, UINT id);
  // The button images, 16 pixels wide, from a bitmap strip; false when the
  // bitmap cannot be loaded.
  BOOL LoadImages(UINT bitmapId);
  // One element per id: a button taking the next image, or (0) a
  // separator of the default gap. With no ids the bar stays empty.
  BOOL SetButtons(const UINT* ids, int count);

  int GetCount() const override { return static_cast<int>(m_buttons.size()); }
  int CommandToIndex(UINT command) const;
  UINT GetItemID(int index) const;
  UINT GetButtonStyle(int index) const;
  const CToolExButton& GetButton(int index) const { return m_buttons[static_cast<size_t>(index)]; }
  void SetButtonInfo(int index, UINT command, UINT style, int image);
  // Stores a changed style and repaints the button; a pressed button that
  // stays pressed is left as it is.
  void SetButtonStyle(int index, UINT style);

  // Gives a button an arrow whose choices are the imageWidth-wide images
  // of a bitmap strip; a button that has one already is left alone.
  void AddDropDown(int button, UINT bitmapId, int imageWidth);
  void SetDropDownCommands(int button, const UINT* commands, int count);
  void SetButtonPopup(UINT command);
  // Puts a new control (made and owned by the bar) in a slot as wide as
  // rect, centred in the button height; null when it cannot be made.
  CWnd* InsertControl(const CRuntimeClass* runtimeClass, LPCTSTR title, const RECT& rect, int button, UINT id,
                      DWORD style);
  // Releases the button left pressed while the frame showed its popup.
  void ResetPopupButton();
  void SetRolled(BOOL rolled);
  BOOL IsRolled() const { return m_bRolled; }

  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  // Refreshes one button's state from the owner frame (else the parent
  // frame) and its automatic-disable setting.
  void UpdateButtonCmdUI(int index);

  virtual void GetItemRect(int index, LPRECT rect) const;
  // The button (never a separator) at a client point; -1 none.
  virtual int HitTest(int x, int y) const;
  // The button under a client point as a tool: its rectangle, its command
  // as id and the prompt callback; -1 when there is none.
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const;

  int GetPressedButton() const { return m_iPressed; }
  int GetHotButton() const { return m_iHot; }
  int GetGripperWidth() const { return m_nGripperWidth; }
  BOOL IsDropDownOpen() const { return m_bDropDownOpen; }
  BOOL IsPopupToolBarOpen() const { return m_bPopupToolBarOpen; }
  CImagePopupWnd& GetImagePopup() { return m_imagePopup; }
  const CDropDownInfo* FindDropDown(int button) const;
  CFont& GetControlFont() { return m_controlFont; }
  const std::vector<std::unique_ptr<CWnd>>& GetControls() const { return m_controls; }
  // Null until the bar has CBRS_TOOLTIPS and the mouse first comes by.
  CToolTipCtrl* GetToolTips() { return m_toolTip.GetSafeHwnd() ? &m_toolTip : nullptr; }

  // Mouse messages also go to the tool tips, while the bar has CBRS_TOOLTIPS.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void DoPaint(CDC* dc) override;
  void DrawButton(CDC* dc, int x, int y, int image, UINT style, UINT flags);
  // Shows the image's shape in shadow colour with a highlight edge.
  void DrawDisabled(CDC* dc, int x, int y, int width, int height);

  void OnMouseLeave();
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  LRESULT OnCancelMode(WPARAM wParam, LPARAM lParam);
  // Idle updates ask the owner frame, else the frame the bar docks in.
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  CRect InsideRect() const;
  int ElementWidth(const CToolExButton& button) const;
  void InvalidateButton(int index);
  void SendToOwner(UINT message, WPARAM wParam, LPARAM lParam);
  void SendPopupToolbar(int index);
  void SetHot(int index);
  // One tool a button, its command the id and its rectangle the area; the
  // owner gives the texts.
  void RefreshTools();

  CWnd* m_pOwner = nullptr;
  std::vector<CToolExButton> m_buttons;
  int m_nDefaultGap = 8;
  std::vector<CDropDownInfo> m_dropDowns;
  CImagePopupWnd m_imagePopup;
  COLORREF m_clrShadow;
  COLORREF m_clrLight;
  COLORREF m_clrFace;
  COLORREF m_clrHighlight;
  BOOL m_bDropDownOpen = FALSE;
  int m_nGripperWidth = 10;
  int m_nButtonWidth = 22;
  int m_nButtonHeight = 22;
  int m_nImageWidth = 16;
  int m_nImageHeight = 15;
  int m_iPressed = -1;
  int m_iHot = -1;
  CImageList m_images;
  CBitmap m_arrow;
  CFont m_controlFont;
  BOOL m_bRolled = FALSE;
  BOOL m_bPopupToolBarOpen = FALSE;
  std::vector<std::unique_ptr<CWnd>> m_controls;
  BOOL m_bLeaveTracking = FALSE;
  CToolTipCtrl m_toolTip;
  std::vector<UINT> m_toolIds;
  // The buttons moved or changed their commands since the tools were made.
  bool m_toolsStale = true;
};
