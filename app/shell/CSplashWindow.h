// The program's picture, shown while the main frame is made: it goes after
// 750 milliseconds or at the first key or mouse press, which it swallows.
#pragma once

#include "platform/gdi/CBitmap.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageMap.h"

class CSplashWindow : public CWnd {
 public:
  static constexpr UINT_PTR kCloseTimer = 1;
  static constexpr UINT kCloseDelay = 750;

  // Start-up passes whether the command line allows a splash (not for
  // embedding or automation).
  static void EnableSplashScreen(BOOL enable);
  // Shows the splash over parent unless it is disabled or already shown.
  static void ShowSplashScreen(CWnd* parent);
  // Called before any other handling of each message; TRUE when the splash
  // took the message (a key or mouse press while it shows).
  static BOOL PreTranslateAppMessage(MSG* msg);
  // The splash shown now; null when none.
  static CSplashWindow* GetShown();

  void HideSplashScreen();

 protected:
  CSplashWindow() = default;
  ~CSplashWindow() override;
  BOOL Create(CWnd* parent);
  int OnCreate(LPCREATESTRUCT createStruct);
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

 private:
  CBitmap m_bitmap;
};
