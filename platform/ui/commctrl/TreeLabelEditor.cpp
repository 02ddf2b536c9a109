// The tree view's label editor: an edit control that reports Enter,
// Escape and the loss of focus to the tree.
#include "platform/ui/commctrl/TreeLabelEditor.h"

#include <vector>

#include "platform/shell/ResourceTypes.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/CEdit.h"

namespace ui::commctrl {
namespace {

class LabelEdit : public CEdit {
 public:
  explicit LabelEdit(std::function<void(bool)> onEnd) : m_onEnd(std::move(onEnd)) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
      End(wParam == VK_ESCAPE);
      return 0;
    }
    // The characters of those keys must not reach the text.
    if (message == WM_CHAR && (wParam == '\r' || wParam == 0x1B)) return 0;
    const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
    if (message == WM_KILLFOCUS) End(false);
    return result;
  }

 private:
  void End(bool cancel) {
    if (!m_onEnd) return;
    auto onEnd = std::move(m_onEnd);
    m_onEnd = nullptr;
    onEnd(cancel);
  }
  std::function<void(bool)> m_onEnd;
};

// Editors whose window may still be in one of its own messages.
std::vector<std::unique_ptr<TreeLabelEditor>>& Retired() {
  static std::vector<std::unique_ptr<TreeLabelEditor>> retired;
  return retired;
}

}  // namespace

std::unique_ptr<TreeLabelEditor> TreeLabelEditor::Open(HWND tree, const RECT& rect, const CString& text, HFONT font,
                                                       std::function<void(bool cancel)> onEnd) {
  std::unique_ptr<TreeLabelEditor> editor(new TreeLabelEditor());
  editor->m_edit = std::make_unique<LabelEdit>(std::move(onEnd));
  CWnd* parent = CWnd::FromHandle(tree);
  if (!parent || !editor->m_edit->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, rect, parent, 1)) {
    return nullptr;
  }
  const HWND window = editor->m_edit->m_hWnd;
  if (font) SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetWindowText(window, text);
  return editor;
}

void TreeLabelEditor::Show() {
  const HWND window = Window();
  if (!IsWindow(window)) return;
  ShowWindow(window, SW_SHOW);
  SetFocus(window);
  m_edit->SetSel(0, -1);
}

TreeLabelEditor::~TreeLabelEditor() = default;

HWND TreeLabelEditor::Window() const { return m_edit ? m_edit->m_hWnd : nullptr; }

CString TreeLabelEditor::Text() const {
  CString text;
  if (m_edit && IsWindow(m_edit->m_hWnd)) m_edit->GetWindowText(text);
  return text;
}

UINT TreeLabelEditor::ReapMessage() {
  static const UINT message = RegisterWindowMessage("TessivoTreeLabelEditorRetired");
  return message;
}

void TreeLabelEditor::Reap() { Retired().clear(); }

void TreeLabelEditor::Retire(HWND tree, std::unique_ptr<TreeLabelEditor> editor) {
  if (!editor) return;
  const HWND window = editor->Window();
  if (IsWindow(window)) ShowWindow(window, SW_HIDE);
  Retired().push_back(std::move(editor));
  // The posted message runs after every message on the stack has returned.
  PostMessage(tree, ReapMessage(), 0, 0);
}

}  // namespace ui::commctrl
