// Registration of the rich-edit window classes and the procedure that routes their messages to each window's state.
#include <map>
#include <memory>

#include "platform/ui/Cursors.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WndWidget.h"
#include "platform/ui/richedit/CRichEditCtrl.h"
#include "platform/ui/richedit/RichEditState.h"

namespace {

using ui::richedit::CRichEditState;

// Shared ownership keeps a control alive while one of its messages runs,
// even when a notification handler destroys its window meanwhile.
std::map<HWND, std::shared_ptr<CRichEditState>>& States() {
  static std::map<HWND, std::shared_ptr<CRichEditState>> states;
  return states;
}

QWidget* MakeRichEdit(HWND window, QWidget* parent, Qt::WindowFlags flags) {
  States()[window] = std::make_shared<CRichEditState>(window);
  return new WndWidget(window, parent, flags);
}

const char* const kClassNames[] = {"RichEdit", "RichEdit20A"};

}  // namespace

BOOL AfxInitRichEdit() {
  static bool registered = false;
  if (registered) return TRUE;
  for (const char* name : kClassNames) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &AfxRichEditWindowProc;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = name;
    if (!RegisterClass(&wc)) return FALSE;
    ui::RegisterWidgetFactory(name, &MakeRichEdit);
  }
  registered = true;
  return TRUE;
}

LRESULT AfxRichEditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<CRichEditState> state;
  if (auto it = States().find(window); it != States().end()) {
    if (IsWindow(window)) state = it->second;
    else States().erase(it);
  }
  if (!state) return DefWindowProc(window, message, wParam, lParam);
  LRESULT result = 0;
  if (!state->Handle(message, wParam, lParam, &result)) result = DefWindowProc(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) States().erase(window);
  return result;
}
