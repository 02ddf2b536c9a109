// The tool bar of the main frame's bars: the framework's tool bar with
// drop-down buttons whose choices open as a column of images, buttons that
// ask the frame for a popup tool bar, controls embedded in separator slots,
// and the editing keys of an embedded edit field kept from the frame's
// accelerators.
#pragma once

#include <memory>
#include <vector>

#include "app/controls/CImagePopupWnd.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CImageList.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/bars/CToolBar.h"

// One drop-down button: its index in the bar and its choices, one image
// and one command each.
struct CDropDownInfo {
  int button = -1;
  // Images 15 pixels high; grey RGB(192, 192, 192) is transparent.
  std::unique_ptr<CImageList> images;
  // Parallel to the images; empty until set.
  std::vector<UINT> commands;
};

class CToolBarEasy : public CToolBar {
  DECLARE_DYNAMIC(CToolBarEasy)

 public:
  // Button style bit of a button that asks its frame for a popup tool bar.
  static constexpr UINT kPopupButtonStyle = 0x0010;
  // Posted to the main window when Tab or Enter is pressed in an embedded
  // edit field.
  static constexpr UINT kEditDoneMessage = 0x0400 + 256;

  CToolBarEasy();
  ~CToolBarEasy() override;

  // The framework's extended creation; then drop-down arrows of their own,
  // the 8-point control font and the (hidden) image popup.
  BOOL Create(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect borders, UINT id);
  // The buttons' 16 by 16 images from a bitmap strip; false when the
  // bitmap cannot be loaded.
  BOOL LoadImages(UINT bitmapId);
  // Makes a button a drop-down button whose choices are the imageWidth-wide
  // images of a bitmap strip; a button that already is one is left alone.
  void AddDropDown(int button, UINT bitmapId, int imageWidth);
  void SetDropDownCommands(int button, const UINT* commands, int count);
  void SetButtonPopup(UINT command);
  // Buttons with this command keep the framework's own mouse handling.
  void AddPlainCommand(UINT command);
  // Puts a new control (made and owned by the bar) in the separator slot
  // the button becomes, as wide as rect and centred in the slot's height.
  // Null when it cannot be created.
  CWnd* InsertControl(const CRuntimeClass* runtimeClass, LPCTSTR title, const RECT& rect, int button, UINT id,
                      DWORD style);

  // The drop-down button takes command and shows choice image of its
  // images, unless a press is under way or it already carries the command.
  void SetDropDownImage(UINT command, int button, int image);
  // The first drop-down button with the command among its choices takes
  // it and its image; false when none has it.
  BOOL SelectDropDownCommand(UINT command);
  // Releases a button left pressed while the frame showed its popup.
  void ResetPopupButton();
  // The first button (not a separator) at a client point; -1 none.
  virtual int HitTest(int x, int y) const;

  BOOL PreTranslateMessage(MSG* msg) override;

  int GetPressedButton() const { return m_pressedButton; }
  BOOL IsDropDownOpen() const { return m_dropDownOpen; }
  BOOL IsPopupToolBarOpen() const { return m_popupToolBarOpen; }
  CImagePopupWnd& GetImagePopup() { return m_imagePopup; }
  const CDropDownInfo* FindDropDown(int button) const;
  CFont& GetControlFont() { return m_controlFont; }
  const std::vector<std::unique_ptr<CWnd>>& GetControls() const { return m_controls; }

 protected:
  CSize LayoutItemSize(int index) const override;
  BOOL IsWrapPoint(int index) const override;
  void OnItemsMoved(const std::vector<CRect>& before) override;

  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  LRESULT OnCancelMode(WPARAM wParam, LPARAM lParam);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  bool IsPlainCommand(UINT command) const;
  bool IsControlSlot(int index) const;
  CWnd* FindControl(UINT id) const;
  // Where the bar's messages go: its frame, else its owner or parent.
  CWnd* MessageTarget() const;
  void SetPressed(int index, bool pressed);
  // The drop-down button takes command; with newFace its face becomes
  // choice image of its images.
  void SetChoice(const CDropDownInfo& info, UINT command, int image, bool newFace);
  void SendPopupToolbar(int index);
  void ClosePopup();

  std::vector<UINT> m_plainCommands;
  CFont m_controlFont;
  std::vector<CDropDownInfo> m_dropDowns;
  CImagePopupWnd m_imagePopup;
  BOOL m_dropDownOpen = FALSE;
  BOOL m_popupToolBarOpen = FALSE;
  int m_pressedButton = -1;
  std::vector<std::unique_ptr<CWnd>> m_controls;
  std::unique_ptr<CImageList> m_buttonImages;
};
