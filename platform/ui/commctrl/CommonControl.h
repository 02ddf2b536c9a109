// The state behind one common-control window (private to the layer): each
// class keeps its own, made on the window's first message and dropped with
// the window.
#pragma once

#include <memory>

#include "platform/base/CString.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"

namespace ui::commctrl {

class Control {
 public:
  explicit Control(HWND window) : m_hwnd(window) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Handles a message of the class; false leaves it to DefWindowProc.
  virtual bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
  HFONT Font() const { return m_font; }
  void SetFont(HFONT font) { m_font = font; }

 protected:
  HWND Hwnd() const { return m_hwnd; }
  DWORD Style() const;
  HWND Parent() const;
  UINT Id() const;
  // Sends WM_NOTIFY with the header filled in to target (the parent when null).
  LRESULT Notify(NMHDR& header, UINT code, HWND target = nullptr) const;
  void Redraw() const;
  RECT Client() const;
  // Measures in the control's font; the height is kept per font.
  SIZE TextExtent(const CString& text) const;
  int FontHeight() const;
  HFONT m_font = nullptr;

 private:
  HWND m_hwnd;
  mutable HFONT m_measuredFont = nullptr;
  mutable int m_fontHeight = -1;
};

std::unique_ptr<Control> MakeProgress(HWND window);
std::unique_ptr<Control> MakeTrackBar(HWND window);
std::unique_ptr<Control> MakeUpDown(HWND window);
std::unique_ptr<Control> MakeToolTip(HWND window);
std::unique_ptr<Control> MakeTreeView(HWND window);
std::unique_ptr<Control> MakeTabControl(HWND window);
std::unique_ptr<Control> MakeListView(HWND window);
std::unique_ptr<Control> MakeDateTimePicker(HWND window);

// Drawing helpers shared by the controls' painters.
void FillSolid(HDC dc, const RECT& rect, COLORREF color);
void DrawEdge3d(HDC dc, const RECT& rect, bool raised);

}  // namespace ui::commctrl
