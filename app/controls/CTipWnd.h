// The program's own tool-tip pop-up: a view asks it to show a text at a
// screen point; it appears 500 ms later beside the point, sized to the text,
// kept on the screen and off the pointer, and goes at the next key or
// left or right button press or when the view hides it.
#pragma once

#include "platform/base/CString.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageMap.h"

class CTipWnd : public CWnd {
 public:
  static constexpr UINT_PTR kShowTimer = 1;
  static constexpr UINT kShowDelay = 500;
  static constexpr int kMaxChars = 1000;

  CTipWnd();
  ~CTipWnd() override;

  // The hidden pop-up, owned by the view.
  BOOL Create(CWnd* view);
  void ShowTip(const CString& text, POINT screenPoint, BOOL multiLine);
  void Hide();
  // Called with every message the view pre-translates.
  void RelayEvent(const MSG* msg);

  // The text as shown: at most kMaxChars bytes, never ending inside a
  // double-byte character, with runs of line breaks cut to two and "..."
  // after a cut. multiLine is set when the text has any line break.
  static CString MakeDisplayText(const CString& text, BOOL* multiLine);

  const CString& GetText() const { return m_text; }
  // Where the next timer tick places the tip, less the final offset of 10.
  POINT GetOrigin() const { return m_origin; }
  CSize GetTipSize() const { return CSize(m_measuredRect.Width(), m_measuredRect.Height()); }

  void OnPaint();
  void OnTimer(UINT_PTR id);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CString m_text;
  COLORREF m_background;
  CFont m_font;
  CRect m_textRect;
  CRect m_measuredRect;
  POINT m_origin{-1, -1};
  POINT m_lastPoint{-1, -1};
  INT_PTR m_timerId = -1;
  BOOL m_multiLine = FALSE;
};
