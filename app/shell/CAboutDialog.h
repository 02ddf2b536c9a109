// The About box: the program's picture, its version, a picture roll that
// stands still for five seconds and then scrolls, and two links to the
// program's web pages.
#pragma once

#include <memory>

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/controls/CStatic.h"
#include "platform/ui/dialogs/CDialog.h"

class CPlexarApp;

// A static that leaves its background alone, so it shows what lies behind.
class CNoEraseStatic : public CStatic {
 protected:
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
};

// A static that stands for a web page: the hand cursor over it, and a click
// on it opens the page.
class CLinkStatic : public CNoEraseStatic {
 public:
  void SetPage(UINT addressId) { m_addressId = addressId; }
  // point in the dialog's client coordinates; TRUE when it lies on the link.
  BOOL ContainsPoint(CWnd* dialog, CPoint point) const;
  // Shows the hand when the point lies on the link.
  void OnPointerMove(CWnd* dialog, CPoint point);
  // Opens the page when the point lies on the link; TRUE then.
  BOOL OnPointerPress(CWnd* dialog, CPoint point);

 private:
  UINT m_addressId = 0;
};

// The roll of the About box, drawn over an existing static by a timer of
// its own.
class CAboutAnimationWnd : public CWnd {
 public:
  static constexpr UINT_PTR kTimer = 1;
  static constexpr int kStillFor = 5000;
  // The ground the roll is drawn on, which fills the uncovered band.
  static constexpr COLORREF kGround = RGB(59, 162, 50);

  CAboutAnimationWnd(CWnd* dialog, UINT controlId);
  ~CAboutAnimationWnd() override;
  // FALSE when the picture cannot be loaded.
  BOOL SetPicture(UINT period, UINT bitmapId);
  void Animate(BOOL on);
  // One timer step: the stillness, then one row up, re-entering from below.
  void Step();
  void Paint();

  int GetOffset() const { return m_offset; }
  int GetElapsed() const { return m_elapsed; }

 private:
  static void OnTick(HWND window, UINT message, UINT_PTR id, DWORD time);

  UINT m_period = 20;
  int m_offset = 0;
  int m_elapsed = 0;
  CBitmap m_picture;
  UINT_PTR m_timer = 0;
};

class CAboutDialog : public CDialog {
 public:
  CAboutDialog();
  ~CAboutDialog() override;

  CAboutAnimationWnd* GetAnimation() const { return m_animation.get(); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // Every static control paints on the dialog's white.
  LRESULT OnCtlColorStatic(WPARAM dc, LPARAM control);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  std::unique_ptr<CAboutAnimationWnd> m_animation;
  CNoEraseStatic m_version;
  CNoEraseStatic m_label;
  CLinkStatic m_productLink;
  CLinkStatic m_siteLink;
  CBrush m_white;
};
